// The cell side of passive objects: occupancy with the mesh's heights, the bridge and flat cell writers, the
// minimap's object layer, and removal.
#include "objectclasses/passive.h"

#include "objectclasses/piece_joining.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "vehicles/vehicle.h"
#include "world/world.h"

#include <algorithm>

namespace {

constexpr int kMovementWord = 38; // vehicle record byte 152: bits 3-5 the movement class
constexpr int32_t kAmphibious = 8;
constexpr int32_t kSinkingDamage = 32767;

void UpdateWorldArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer)
{
    if (CWorld* world = GetSessionTables().currentWorld)
        world->UpdateArea(x0, y0, x1, y1, layer);
}

bool IsLiquidKind(int32_t kind)
{
    return kind >= kKindWaterFirst && kind <= kKindWaterLast;
}

} // namespace

int32_t MeshCellHeight(const CMesh* mesh, int32_t i, int32_t j, int32_t quarter)
{
    // A table of fewer than 16 entries cannot be indexed by cell and counts as no height.
    if (!mesh || mesh->heightProfile.size() < 16)
        return 0;
    // The table is laid out as the model stands, which is a quarter turn's footprint (the mesh's footprint
    // of turn 1, unshifted). Turned footprints are shifted to their top-left cell, so a cell is found by
    // turning the model's cells the way the mesh turns its footprint; for a full 4 by 4 footprint this is
    // T[4i + 3 - j], T[4j + i], T[4(3 - i) + j], T[4(3 - j) + 3 - i] for quarters 0 to 3.
    static constexpr int kTurns[4] = {3, 0, 1, 2};
    // Bit 0x8000 is column 0, row 0, and the bits run row by row to 0x0001 at column 3, row 3.
    const uint32_t pattern = mesh->footprint[1] & 0xFFFF;
    if (pattern == 0)
        return 0;
    const int turns = kTurns[quarter & 3];
    int32_t turned[16][2] = {};
    int32_t minColumn = 0, minRow = 0;
    for (int32_t cell = 0; cell < 16; ++cell) {
        int32_t x = cell % 4, y = cell / 4;
        for (int t = 0; t < turns; ++t) {
            // One turn takes (x, y) to (-y, x), so the old x must be kept for the second
            // assignment. Cell (1, 0) becomes (0, 1).
            const int32_t oldX = x;
            x = -y;
            y = oldX;
        }
        turned[cell][0] = x;
        turned[cell][1] = y;
        if (pattern & (0x8000u >> cell)) {
            // Turning makes coordinates negative, and the smallest ones shift them back. In a full
            // footprint at quarter 0, cell (3, 0) becomes (0, -3); with minRow -3 it answers for i
            // 0, j 0, which is table entry 3.
            minColumn = std::min(minColumn, x);
            minRow = std::min(minRow, y);
        }
    }
    for (int32_t cell = 0; cell < 16; ++cell)
        if ((pattern & (0x8000u >> cell)) && turned[cell][0] - minColumn == i && turned[cell][1] - minRow == j)
            return mesh->heightProfile[size_t(cell)];
    return 0;
}

void CPassive::SetCellOccupancy(int32_t level, int32_t x, int32_t y, int32_t layer, int32_t direction)
{
    // A single -1 among the three replaces all of them with the object's own values; direction is
    // handled on its own further down.
    if (x == -1 || y == -1 || layer == -1) {
        x = GetCellX();
        y = GetCellY();
        layer = GetLayer();
    }
    // Tested before the flat piece, so a type with both bits is written as a bridge. Both writers
    // work on one cell and ignore layer and direction.
    if (IsBridgePiece()) {
        WriteBridgeCell(level != 0, x, y);
        return;
    }
    if (IsFlatPiece()) {
        WriteFlatCell(level != 0, x, y);
        return;
    }
    if (layer != 0 && layer != 1)
        return;
    const uint8_t turn = direction == -1 ? orientation[kDirection] : uint8_t(direction);
    // An object without cells still gets its minimap marks; only the cell grid and the area update
    // are left out.
    const bool occupies = !(GetKindBits() & kNoCells);
    const int32_t shade = GetMapShade();
    // The box starts inside out so that the first visited cell sets all four sides; if none is
    // visited, left stays above right and no area is updated. A single cell at x 10 gives left 9
    // and right 12.
    CellRect box{x + 4, y + 4, x - 4, y - 4};
    ForEachFootprintCell(x, y, turn, [&](int32_t cx, int32_t cy, int32_t i, int32_t j) {
        if (occupies) {
            const int32_t first = mesh && !mesh->heightProfile.empty() ? mesh->heightProfile[0] : 0;
            // The direction divided by 64 is the quarter, 0 to 3. A single-cell object uses the
            // table's first height whichever way it is turned.
            const int32_t height = singleCell ? first : MeshCellHeight(mesh, i, j, turn / 64);
            ::SetCellOccupancy(level, cx, cy, layer, level != 0 ? height : 0);
        }
        ShowCellOnMinimap(shade, cx, cy, layer, level != 0 ? 1 : 0);
        box.left = std::min(box.left, cx - 1);
        box.top = std::min(box.top, cy - 1);
        box.right = std::max(box.right, cx + 2);
        box.bottom = std::max(box.bottom, cy + 2);
    });
    if (occupies && box.left < box.right)
        UpdateWorldArea(box.left, box.top, box.right, box.bottom, layer);
}

void CPassive::WriteBridgeCell(bool occupy, int32_t x, int32_t y)
{
    if (!CCellWordGrid::Contains(x, y))
        return;
    uint32_t& word = CellGrid.At(x, y);
    const int32_t terrain = HeightGrid.Get(x, y);
    // Only the low 13 bits are taken as the liquid's height.
    const int32_t liquid = LiquidGrid.Get(x, y) & 0x1FFF;
    if (occupy) {
        word = (word & ~kCellKindMask) | uint32_t(kKindBridge);
        WorldMapUpdateCell(1, x, y, 0);
        FloorGrid.At(0, x, y) = position.z;
        // The clearance is counted from the higher of ground and liquid: a deck at 600 over
        // terrain 200 and liquid 350 gives 250.
        SetTallCell(1, x, y, int32_t(position.z) - std::max(terrain, liquid));
        ShowCellOnMinimap(GetMapShade(), x, y, 0, 1);
    } else {
        // The kind held before the bridge is not remembered but worked out anew: dry (0) where the
        // terrain reaches the liquid's height, else the first water kind.
        word = (word & ~kCellKindMask) | uint32_t(terrain >= liquid ? 0 : kKindWaterFirst);
        WorldMapUpdateCell(1, x, y, 0);
        FloorGrid.At(0, x, y) = uint16_t(terrain);
        SetTallCell(0, x, y, 0);
        ShowCellOnMinimap(GetMapShade(), x, y, 0, 0);
    }
    UpdateWorldArea(x - 1, y - 1, x + 2, y + 2, 0);
}

void CPassive::WriteFlatCell(bool occupy, int32_t x, int32_t y)
{
    if (!CCellWordGrid::Contains(x, y))
        return;
    // The base class version must be named: for a flat piece the virtual call would come back here
    // without end.
    CMapObject::SetCellOccupancy(occupy ? kOccupancyStructure : 0, x, y, 0, -1);
    FloorGrid.At(0, x, y) = occupy ? position.z : HeightGrid.Get(x, y);
    ShowCellOnMinimap(GetMapShade(), x, y, 0, occupy ? 1 : 0);
    UpdateWorldArea(x - 1, y - 1, x + 2, y + 2, 0);
}

void CPassive::ShowOnMinimap(int32_t show)
{
    const int32_t shade = GetMapShade();
    const int32_t layer = GetLayer();
    ForEachFootprintCell(
        GetCellX(), GetCellY(), orientation[kDirection],
        [&](int32_t cx, int32_t cy, int32_t, int32_t) { ShowCellOnMinimap(shade, cx, cy, layer, show); });
}

void CPassive::UpdateFootprint()
{
    // A bridge piece rewrites its joins from its height and end direction instead of using the
    // base class footprint.
    if (IsBridgePiece()) {
        WriteBridgeJoins(GetCellX(), GetCellY(), position.z, endDirection);
        return;
    }
    if (GetKindBits() & kNoCells)
        return;
    CMapObject::UpdateFootprint();
}

void CPassive::RemoveFromMap(int32_t mode)
{
    // The base class removal may drop the last reference, and the object is still used after it;
    // this one keeps it alive to the end.
    AddRef();
    const bool wasOnMap = (flags & kGameObjectOnMap) != 0;
    CMapObject::RemoveFromMap(mode);
    if (wasOnMap) {
        // The cell is freed before the vehicle is looked for, so TakeDownVehicleOnCell reads the
        // kind of the ground or water underneath, no longer that of the bridge.
        SetCellOccupancy(0, -1, -1, -1, -1);
        if (IsBridgePiece())
            TakeDownVehicleOnCell();
    }
    Release();
}

void CPassive::TakeDownVehicleOnCell()
{
    const int32_t x = GetCellX();
    const int32_t y = GetCellY();
    CMapObject* found = nullptr;
    // The first search takes an object whose own cell is the bridge's, on layer 0. Going through
    // GetCarrier means that cargo leads to what carries it.
    ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* entry) {
        auto* object = dynamic_cast<CMapObject*>(entry->GetCarrier());
        if (!object || object == this || object->GetCellX() != x || object->GetCellY() != y || object->GetLayer() != 0)
            return true;
        found = object;
        return false;
    });
    if (!found) {
        // Nothing is centred on the cell, so the neighbours are searched for a vehicle whose own
        // cell lies beside the bridge but which also stands on it.
        for (int32_t cy = y - 1; cy <= y + 1 && !found; ++cy)
            for (int32_t cx = x - 1; cx <= x + 1 && !found; ++cx) {
                if (!CCellWordGrid::Contains(cx, cy))
                    continue;
                ForEachInSector(cx / kSectorSize, cy / kSectorSize, [&](CGameObject* entry) {
                    auto* vehicle = dynamic_cast<CVehicle*>(entry->GetCarrier());
                    if (!vehicle || vehicle->GetCellX() != cx || vehicle->GetCellY() != cy ||
                        !IsKindOf(vehicle->GetClassId(), kKindVehicle))
                        return true;
                    if (vehicle->IsOnCell(x, y, 0) != 1 && !(cx == x && cy == y))
                        return true;
                    found = vehicle;
                    return false;
                });
            }
    }
    // The first search accepts any map object, so one that is no vehicle ends the work here
    // without damage.
    if (!found || !IsKindOf(found->GetClassId(), kKindVehicle))
        return;
    const CRecordField* record = found->GetTypeRecord();
    const bool amphibious = record && (record->Word(kMovementWord) & 0x38) == kAmphibious;
    // An amphibious vehicle stays unharmed when the cell turned back to liquid, but not over dry
    // ground.
    if (amphibious && IsLiquidKind(CellKind(CellGrid.Get(x, y))))
        return;
    // The damage may destroy the vehicle, so a reference is held until TakeDamage has returned.
    found->AddRef();
    found->TakeDamage(position, 0, kSinkingDamage, 3);
    found->Release();
}
