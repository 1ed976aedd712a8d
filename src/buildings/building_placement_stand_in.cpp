// The least of the buildings' place tests, until the building placement code answers them: the footprint must lie
// on free buildable ground inside the owner's world (a tunnel entrance on the tunnel level), a water base needs
// water beside its body, and an add-on needs a free cell beside the building it attaches to. Every possible
// place answers 3; power is not looked at.
#include "buildings/building.h"
#include "buildings/building_free_place.h"
#include "objects/footprint.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/record_field.h"
#include "players/world_player.h"
#include "world/world.h"
#include "world/world_grids.h"

namespace {

// Answers whether an object can stand on given map cells, with 3 for yes and 0 for no.
// FindFreePlace and SearchFreePlace lead to TestBody, which walks the turned footprint and puts
// each cell to BodyCellFree; a water base takes the way through TestWaterBasePlace, which also
// looks for water around the body. The add-on tests work on a single cell and look for the
// building next to it. World bounds come from the object's owner and cell contents from the shared
// CellGrid, which is only read here, so an answer holds only until the grid changes.
constexpr int32_t kWordBuildingKind = 31;
constexpr int32_t kKindWaterBase = 7;
constexpr int32_t kKindTunnelEntrance = 25;

// An object without a type record gets kind 0, which matches neither the water base nor the tunnel
// entrance.
int32_t TypeBuildingKind(CGameObject& object)
{
    const CRecordField* record = object.GetTypeRecord();
    return record ? record->Word(kWordBuildingKind) : 0;
}

CWorld* WorldOf(CGameObject& object)
{
    CWorldPlayer* player = object.GetPlayer();
    return player ? player->GetWorld() : nullptr;
}

bool IsWaterKind(int32_t kind)
{
    return kind >= kKindWaterFirst && kind <= kKindWaterLast;
}

bool IsBuildableKind(int32_t kind, bool waterBase)
{
    return kind == 0 || kind == 2 || kind == 4 || kind == 7 || (waterBase && kind == kKindLavaShore);
}

// The body cells of the object's footprint, turned, with the anchor at (x, y): false as soon as `accept` fails.
template <class Accept> bool ForEachBodyCell(CGameObject& object, int32_t x, int32_t y, int32_t rotation, Accept accept)
{
    auto* mapObject = dynamic_cast<CMapObject*>(&object);
    // Only the two low bits of the rotation count, scaled to a byte direction: 1 gives 64, 3 gives
    // 192, and 5 gives 64 again.
    const uint32_t word = mapObject ? mapObject->GetDirectionMask(uint8_t((rotation & 3) * 64)) : 0;
    bool any = false;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            if (!FootprintHasCell(word, row, column))
                continue;
            any = true;
            // Shifts the mask so that its anchor lies on (x, y): with the anchor at column 1, row
            // 2, the mask cell at column 3, row 2 is tested at (x + 2, y).
            if (!accept(x - FootprintAnchorColumn(word) + column, y - FootprintAnchorRow(word) + row))
                return false;
        }
    // A footprint without a single cell fails, so an object with no body is not taken for one that
    // fits.
    return any;
}

bool BodyCellFree(const CWorld& world, int32_t x, int32_t y, int32_t layer, bool waterBase, int32_t exceptX,
                  int32_t exceptY, int32_t exceptLayer)
{
    // The right and bottom bounds are exclusive: with left 0 and right 64, x may run from 0 to 63.
    if (x < world.left || x >= world.right || y < world.top || y >= world.bottom)
        return false;
    const uint32_t word = CellGrid.Get(x, y);
    if (layer == 1) {
        if (!(word & kCellTunnelLevel))
            return false;
    } else if (!IsBuildableKind(CellKind(word), waterBase)) {
        return false;
    }
    // The excepted cell is excused from the occupancy test alone; the bounds and ground tests
    // above still apply to it.
    return CellOccupancy(word, layer) == 0 || (x == exceptX && y == exceptY && layer == exceptLayer);
}

uint8_t TestBody(CGameObject& object, const CPoint3& cell, int32_t rotation, int32_t exceptX, int32_t exceptY,
                 int32_t exceptLayer)
{
    const CWorld* world = WorldOf(object);
    const int32_t layer = cell.z;
    // Layer 1 is open to the tunnel entrance only, and an object without an owner has no world to
    // be placed in.
    if (!world || layer > 1 || (layer == 1 && TypeBuildingKind(object) != kKindTunnelEntrance))
        return 0;
    const bool waterBase = TypeBuildingKind(object) == kKindWaterBase;
    const bool free = ForEachBodyCell(object, cell.x, cell.y, rotation, [&](int32_t x, int32_t y) {
        return BodyCellFree(*world, x, y, layer, waterBase, exceptX, exceptY, exceptLayer);
    });
    return free ? 3 : 0;
}

} // namespace

uint8_t FindFreePlace(CGameObject& object, const CPoint3& cell, int32_t rotation, int32_t)
{
    if (TypeBuildingKind(object) == kKindWaterBase) {
        CPoint3 unused;
        return TestWaterBasePlace(object, cell, rotation, 0, 0, unused);
    }
    // The three -1 values stand for no excepted cell, so every body cell has to be unoccupied.
    return TestBody(object, cell, rotation, -1, -1, -1);
}

uint8_t SearchFreePlace(CGameObject& object, int32_t rotation, const CPoint3& cell, int32_t, int32_t flag,
                        int32_t hasBuilder, int32_t bx, int32_t by, int32_t blayer)
{
    // A water base gets no excepted cell even with a builder, because its own test takes none.
    if (!hasBuilder || TypeBuildingKind(object) == kKindWaterBase)
        return FindFreePlace(object, cell, rotation, flag);
    return TestBody(object, cell, rotation, bx, by, blayer);
}

uint8_t TestBuildingCell(CGameObject& building, CGameObject& object, int32_t x, int32_t y, int32_t layer, int32_t,
                         int32_t)
{
    const CWorld* world = WorldOf(object);
    if (!world || layer < 0 || layer > 1 || x < world->left || x >= world->right || y < world->top ||
        y >= world->bottom)
        return 0;
    const uint32_t word = CellGrid.Get(x, y);
    if (CellOccupancy(word, layer) != 0 ||
        (layer == 0 ? !IsBuildableKind(CellKind(word), false) : !(word & kCellTunnelLevel)))
        return 0;
    static const int32_t kSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& step : kSteps) {
        CMapObject* found = nullptr;
        GetObjectAtCell(x + step[0], y + step[1], layer, found);
        // The found object is compared before its reference is given back. Only the four straight
        // neighbours count, so a building touching at a corner does not.
        const bool beside = found == &building;
        if (found)
            found->Release();
        if (beside)
            return 3;
    }
    return 0;
}

uint8_t TestAddOnPlace(CGameObject& object, const CPoint3& cell)
{
    CMapObject* building = nullptr;
    GetObjectAtCell(cell.x, cell.y, cell.z, building);
    if (!building)
        return 0;
    const uint8_t result = TestBuildingCell(*building, object, cell.x, cell.y, cell.z, 0, 0);
    // The reference is held through the test, which compares the neighbours with this building's
    // address.
    building->Release();
    return result;
}

uint8_t TestWaterBasePlace(CGameObject& object, const CPoint3& cell, int32_t rotation, int32_t, int32_t, CPoint3& out)
{
    // Written before the tests, so the caller finds the cell in `out` even when the answer is 0.
    out = cell;
    if (cell.z != 0 || TestBody(object, cell, rotation, -1, -1, -1) == 0)
        return 0;
    // Open water must touch the body on some side.
    bool water = false;
    ForEachBodyCell(object, cell.x, cell.y, rotation, [&](int32_t x, int32_t y) {
        static const int32_t kSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        for (const auto& step : kSteps)
            if (CCellWordGrid::Contains(x + step[0], y + step[1]) &&
                IsWaterKind(CellKind(CellGrid.Get(x + step[0], y + step[1]))))
                water = true;
        // Keeps the walk going over the whole body; the result is carried by `water`, not by the
        // return value.
        return true;
    });
    return water ? 3 : 0;
}

// Hands out the building's own array, not a copy; an object that is no CBuilding gives null.
CObjectArray* GetConnectedBuildings(CGameObject& building)
{
    auto* own = dynamic_cast<CBuilding*>(&building);
    return own ? own->networkConsumers : nullptr;
}
