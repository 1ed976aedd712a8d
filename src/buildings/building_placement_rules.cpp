// The placement test: body cells, the ring around the body, docking cells (own and of buildings nearby), the
// common ground level, the slope under the first docking cell and the power supply; shipyards also need open
// water on one side, add-ons a host beside them. Every check only reads the grids.
#include "buildings/building.h"
#include "buildings/building_placement.h"

#include "objects/footprint.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "world/placement_marks.h"
#include "world/terrain_footprint.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

namespace {

// Slots 46 and 47 are the two ends of the line from which FindWaterSide reads a shipyard's water
// side; slot 47 also marks the docking cell of factories, teleports and passages.
constexpr int32_t kBuildingPlacementRulesSlotLaneFirst = 46;
constexpr int32_t kSlotExit = 47;
constexpr int32_t kBuildingPlacementRulesSlotTransportExit = 48;
constexpr int32_t kSlotDockA = 20;
constexpr int32_t kSlotDockB = 21;
constexpr int32_t kWordDockFlags = 61;
constexpr int32_t kBuildingPlacementRulesTunnelRock = 65;
constexpr int32_t kMaxRingStep = 48;

int32_t BuildingPlacementRulesWord(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

uint32_t BuildingPlacementRulesRecordType(const CGameObject& object)
{
    return uint32_t(BuildingPlacementRulesWord(object, kBuildingWordType));
}

// These types may cover resource cells, and TestPlacementExcept refuses them when they cover none.
bool IsMineType(uint32_t type)
{
    return type == kMine || type == kMineWithRefinery || type == kMineWithTransportBase;
}

// Left and top belong to the rectangle, right and bottom do not: with 0, 0, 64, 64 the cell 63 is
// inside and 64 is outside.
bool InRect(const int32_t rect[4], int32_t x, int32_t y)
{
    return x >= rect[0] && y >= rect[1] && x < rect[2] && y < rect[3];
}

bool IsBodyKind(int32_t kind, bool shipyard)
{
    return kind == 0 || kind == 2 || kind == 4 || kind == 7 || (shipyard && kind == 6);
}

bool BuildingPlacementRulesIsWaterKind(int32_t kind)
{
    return kind >= kKindWaterFirst && kind <= kKindWaterLast;
}

bool HasLowerLayer(int32_t x, int32_t y)
{
    return (CellGrid.Get(x, y) & kCellTunnelLevel) != 0;
}

// The cell under a mesh slot of an object standing at a point with a direction; false for a missing slot.
bool SlotCell(const CMesh* mesh, int32_t slot, const CPoint3& at, uint8_t direction, int32_t& x, int32_t& y)
{
    CPoint3 offset;
    if (!CMesh::GetSlotTransformed(mesh, slot, direction, offset))
        return false;
    // Offsets are 16-bit and may stand for negative values, so the sum has to wrap. A point at 640
    // with an offset of 65280 (-256) gives 65920, which wraps to 384 and lies in cell 1.
    x = uint16_t(at.x + offset.x) >> kCellShift;
    y = uint16_t(at.y + offset.y) >> kCellShift;
    return true;
}

CPoint3 CellCentre(int32_t x, int32_t y)
{
    // A cell is 256 units wide, so cell 3 has its centre at 896.
    return CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0};
}

// Cells of the body (footprint grid row r, column c) and of the ring, in the 8 by 8 grid whose row 1, column 1
// is the body's row 0, column 0; grid cell (r, c) lies on map cell (x + c - xo - 1, y + r - yo - 1).
struct Body
{
    uint32_t word = 0;
    int32_t originX = 0; // map x of grid column 0
    int32_t originY = 0;
    uint64_t body = 0;

    // The extra 1 makes room for the ring around the body. With x 10 and anchor column 1, originX
    // is 8, and the anchor, now in grid column 2, lands on map cell 10 again.
    Body(uint32_t footprint, int32_t x, int32_t y)
        : word(footprint), originX(x - FootprintAnchorColumn(footprint) - 1),
          originY(y - FootprintAnchorRow(footprint) - 1)
    {
        // Only the low 16 bits are the 4 by 4 body mask; the anchor is read from the whole word.
        body = ExpandNibbleMask(footprint & 0xFFFF);
    }
    // Made only when asked: most places the computer player tries fail on a body cell.
    uint64_t Ring() const { return ExpandFootprint(word & 0xFFFF) & ~body; }
    // The set cells row by row, each row left to right: the grid's bits from the top one down.
    template <class Visit> bool ForEach(uint64_t grid, Visit&& visit) const
    {
        while (grid) {
            // The top bit is row 0, column 0. A count of 10 leading zeros means row 1 (10 >> 3)
            // and column 2 (10 & 7).
            const int at = std::countl_zero(grid);
            grid &= ~(uint64_t(1) << (63 - at));
            // The first visit that answers false ends the walk, and the false is passed on; an
            // empty grid answers true.
            if (!visit(originX + (at & 7), originY + (at >> 3)))
                return false;
        }
        return true;
    }
    // Right and bottom lie one past the last cell, which is why CommonGroundLevel takes 1 off
    // them.
    CellRect Bounds() const
    {
        CellRect rect;
        GetFootprintBounds(body, originX, originY, rect);
        return rect;
    }
};

// The building's world rectangle; false without an owner on a world.
bool PlayableRect(const CBuilding& building, int32_t rect[4], int32_t& margin)
{
    // A prototype has to have an owner on a world even when it is not on the map itself, since the
    // limits come from there.
    const CWorld* world = building.player ? building.player->GetWorld() : nullptr;
    if (!world)
        return false;
    rect[0] = world->left, rect[1] = world->top, rect[2] = world->right, rect[3] = world->bottom;
    margin = world->border;
    return true;
}

// The body step's checks that read only the cell: its kind, and resource under anything but a mine or shipyard.
bool CellRefusesBody(uint32_t word, uint8_t resource, bool shipyard, bool mine)
{
    // CBodyCellFilter uses this same test. A rule added here reaches both, which keeps the quick
    // refusal in step with the full test.
    return !IsBodyKind(CellKind(word), shipyard) || (!shipyard && !mine && resource != 0);
}

// Steps shared by both tests: body cells with the kind set and the object rules.
bool BodyCellsPass(CBuilding& building, const Body& body, const int32_t rect[4], bool shipyard, int32_t ignoreObjects,
                   int32_t allowOneCell, const CPoint3& except, bool& anyResource)
{
    const uint32_t type = BuildingPlacementRulesRecordType(building);
    const bool mine = !shipyard && IsMineType(type);
    return body.ForEach(body.body, [&](int32_t x, int32_t y) {
        // The rectangle is tested before the grids are read at this cell.
        if (!InRect(rect, x, y))
            return false;
        const uint32_t word = CellGrid.Get(x, y);
        const uint8_t resource = DetailGrid.Get(x, y);
        if (CellRefusesBody(word, resource, shipyard, mine))
            return false;
        // ignoreObjects lifts only this check; kind, resource and docking cell rules still apply.
        // Without it, an occupied cell passes only if it is the one excepted cell and that cell is
        // on layer 0.
        if (CellOccupancy(word, 0) != 0 && !ignoreObjects) {
            if (!allowOneCell || x != except.x || y != except.y || except.z != 0)
                return false;
        }
        // Ground in front of another building's dock must stay free, or that building could no
        // longer be reached there.
        if (CBuilding::IsDockCellOfBuilding(x, y, 0, rect))
            return false;
        // A passage takes up both layers, so docking cells on layer 1 block it too.
        if (type == kPassage && CBuilding::IsDockCellOfBuilding(x, y, 1, rect))
            return false;
        // Only ever set to true here, so the caller has to start it as false.
        if (mine && resource != 0)
            anyResource = true;
        return true;
    });
}

// Ground level under the body's bounding box; false when none fits.
bool CommonGroundLevel(const Body& body, const int32_t rect[4], int32_t& level)
{
    // The level is worked out for the whole bounding box, including cells of the box that the body
    // leaves empty.
    const CellRect box = body.Bounds();
    const WorldRect world{rect[0], rect[1], rect[2], rect[3]};
    int32_t second = 0;
    level = 0;
    return CalcFootprintGroundLevel(box.left, box.top, box.right - 1, box.bottom - 1, world, level, second) != 0;
}

// Every ring cell lies inside the rectangle, and a building standing in one is within 48 of the level.
bool RingPasses(const Body& body, const int32_t rect[4], int32_t level)
{
    return body.ForEach(body.Ring(), [&](int32_t x, int32_t y) {
        if (!InRect(rect, x, y))
            return false;
        // Only structures limit the ring; units and empty cells pass at any height.
        if (CellOccupancy(CellGrid.Get(x, y), 0) != kOccupancyStructure)
            return true;
        CMapObject* found = nullptr;
        // The object found comes with a counted reference, so its height is compared before the
        // release below and no path returns in between.
        GetObjectAtCell(x, y, 0, found);
        bool ok = true;
        if (auto* other = dynamic_cast<CBuilding*>(found)) {
            // A carried building is compared by its baseHeight and not by its current z. With a
            // level of 100, a neighbour at 148 passes and one at 149 is refused.
            const int32_t height =
                other->buildingType == kCarriedBuilding ? other->baseHeight : int32_t(other->position.z);
            ok = std::abs(height - level) <= kMaxRingStep;
        }
        if (found)
            found->Release();
        return ok;
    });
}

// A builder raises the building from a cell beside its body, the cells its work-cell search looks at: a shipyard
// on a spit of shore with none of them ground to stand on would be ordered, paid for and never built.
bool HasBuilderCell(CBuilding& building, int32_t x, int32_t y, uint8_t direction, const int32_t rect[4], int32_t level)
{
    // The search writes the cell it finds here, but only its yes or no is used.
    int32_t found = -1;
    return building.FindFlatAdjacentCell(
        x, y, 0, direction, CPoint3{}, 0, level, -1, -1, found, [rect](int32_t cx, int32_t cy) {
            // Narrows the search to cells within the playable rectangle that hold no structure.
            return InRect(rect, cx, cy) && CellOccupancy(CellGrid.Get(cx, cy), 0) != kOccupancyStructure;
        });
}

} // namespace

uint8_t CBuilding::TestPlacement(const CPoint3& cell, int32_t quarter, int32_t ignoreObjects)
{
    return TestPlacementExcept(cell, quarter, ignoreObjects, 0, CPoint3{});
}

uint8_t CBuilding::TestPlacementExcept(const CPoint3& cell, int32_t quarter, int32_t ignoreObjects,
                                       int32_t allowOneCell, const CPoint3& except)
{
    // The record's type is used and not buildingType, so a building standing as a foreign one is
    // tested as what it was made to be.
    const uint32_t type = BuildingPlacementRulesRecordType(*this);
    const int32_t layer = cell.z;
    // Passages alone may be placed on layer 1.
    if (layer == 1 && type != kPassage)
        return kPlacementRefused;
    if (type == kShipyard)
        return TestShipyardPlacement(cell, quarter, ignoreObjects, allowOneCell, except);
    int32_t rect[4];
    int32_t margin = 0;
    if (!PlayableRect(*this, rect, margin))
        return kPlacementRefused;
    const int32_t x = cell.x, y = cell.y;
    // A quarter turn is 64 direction units. The mask keeps other values in range: a quarter of -1
    // becomes 3, which is direction 192.
    const uint8_t direction = uint8_t((quarter & 3) * 64);
    const Body body(GetDirectionMask(direction), x, y);

    bool anyResource = false;
    // The body test comes first because it turns down most places before the dearer ground level
    // and power searches.
    if (!BodyCellsPass(*this, body, rect, false, ignoreObjects, allowOneCell, except, anyResource))
        return kPlacementRefused;

    // A passage needs a second walk over its body for the lower layer; the walk above covered
    // layer 0.
    if (type == kPassage) {
        const bool ok = body.ForEach(body.body, [&](int32_t bx, int32_t by) {
            if (!InRect(rect, bx, by))
                return false;
            const uint32_t word = CellGrid.Get(bx, by);
            const bool lower = (word & kCellTunnelLevel) != 0;
            // Placed from below, each body cell must already have a lower level. Placed from
            // above, a cell without one is accepted unless its tunnel grid value is the one tested
            // next.
            if (layer == 1 && !lower)
                return false;
            if (!lower && TunnelGrid.Get(bx, by) == kBuildingPlacementRulesTunnelRock)
                return false;
            if (CellOccupancy(word, 1) != 0) {
                // The excepted cell counts here only when it is on layer 1, and ignoreObjects does
                // not lift this check.
                if (!allowOneCell || bx != except.x || by != except.y || except.z != 1)
                    return false;
            }
            return true;
        });
        if (!ok)
            return kPlacementRefused;
    }

    // Own docking cells, from the cell centre turned by the quarter.
    const CPoint3 centre = CellCentre(x, y);
    // Cells that must stay open for vehicles. No case below fills more than two entries, and the
    // first one is also used for the slope test.
    struct Dock
    {
        int32_t x, y, layer;
    } docks[3];
    int32_t dockCount = 0;
    int32_t dx = 0, dy = 0;
    // A slot that the mesh lacks adds no docking cell, and with none at all the slope test is
    // skipped. IsOwnDockCell picks slots by the same types, so a change here belongs there too.
    switch (type) {
    case kCivilFactory:
    case kMilitaryFactory:
    case kTeleport:
    case kCombinedFactory:
        if (SlotCell(mesh, kSlotExit, centre, direction, dx, dy))
            docks[dockCount++] = {dx, dy, 0};
        break;
    case kTransportCenter:
        if (SlotCell(mesh, kBuildingPlacementRulesSlotTransportExit, centre, direction, dx, dy))
            docks[dockCount++] = {dx, dy, 0};
        break;
    case kPassage:
        if (SlotCell(mesh, kSlotExit, centre, direction, dx, dy)) {
            docks[dockCount++] = {dx, dy, layer};
            // Where a lower level exists, the exit must be open on both layers: for layer 1 the
            // second entry is layer 0, and for layer 0 it is layer 1.
            if (layer == 1 || HasLowerLayer(dx, dy))
                docks[dockCount++] = {dx, dy, 1 - layer};
            else if (TunnelGrid.Get(dx, dy) == kBuildingPlacementRulesTunnelRock)
                return kPlacementRefused;
        }
        break;
    case kMine:
    case kRefinery:
    case kResourceTransportBase:
    case kMineWithRefinery:
    case kMineWithTransportBase:
        if (BuildingPlacementRulesWord(*this, kWordDockFlags) & 0x31) {
            if (SlotCell(mesh, kSlotDockA, centre, direction, dx, dy))
                docks[dockCount++] = {dx, dy, 0};
            if (SlotCell(mesh, kSlotDockB, centre, direction, dx, dy))
                docks[dockCount++] = {dx, dy, 0};
        }
        break;
    default:
        break;
    }
    for (int32_t i = 0; i < dockCount; ++i) {
        const uint32_t word = CellGrid.Get(docks[i].x, docks[i].y);
        // Only a structure blocks a docking cell; a unit standing there may drive off.
        if (CellOccupancy(word, docks[i].layer) == kOccupancyStructure)
            return kPlacementRefused;
        if (CellKindOnLayer(word, docks[i].layer) > 7)
            return kPlacementRefused;
    }

    // The ring test and the slope test both compare against this level, so it has to be found
    // before them.
    int32_t level = 0;
    if (!CommonGroundLevel(body, rect, level))
        return kPlacementRefused;
    if (!RingPasses(body, rect, level))
        return kPlacementRefused;
    // anyResource was gathered during the body walk: one resource cell under the body is enough
    // for a mine.
    if (IsMineType(type) && !anyResource)
        return kPlacementRefused;

    if (dockCount > 0) {
        // Corners on or inside the body's box (to one past its last cell) stand on the levelled ground.
        const CellRect box = body.Bounds();
        int32_t heights[4];
        static const int8_t kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            const int32_t cx = docks[0].x + kCorner[i][0], cy = docks[0].y + kCorner[i][1];
            // The box's right and bottom are one past the last cell, so the far edge counts as
            // inside. For a body on columns 10 and 11 and a dock at 12, corners at 12 take the new
            // level if their row fits, while those at 13 keep the height of the terrain.
            const bool inside = cx >= box.left && cx <= box.right && cy >= box.top && cy <= box.bottom;
            heights[i] = inside ? level : HeightGrid.Get(cx, cy);
        }
        if (!IsTileSlopeAcceptable(heights[0], heights[1], heights[2], heights[3]))
            return kPlacementRefused;
    }

    const int32_t need = BuildingPlacementRulesWord(*this, kBuildingWordPowerNeed);
    // A passage asks for twice its record's need: 10 becomes 20.
    return TestPowerSupply(cell, type == kPassage ? need * 2 : need);
}

// Finds the water side from the line between slots 46 and 47, numbered 0 up, 1 right, 2 down and 3
// left, and the body cell at the edge on that side. It answers false when the mesh lacks either
// slot, and then the outputs are not set.
bool CBuilding::FindWaterSide(int32_t quarter, int32_t& column, int32_t& row, int32_t& side)
{
    const uint8_t direction = uint8_t((quarter & 3) * 64);
    CPoint3 a, b;
    if (!CMesh::GetSlotTransformed(mesh, kBuildingPlacementRulesSlotLaneFirst, direction, a) ||
        !CMesh::GetSlotTransformed(mesh, kSlotExit, direction, b))
        return false;
    // The casts bring back the sign of offsets kept as unsigned 16-bit values, which the
    // comparisons below depend on.
    const int32_t ax = int16_t(a.x), ay = int16_t(a.y), bx = int16_t(b.x), by = int16_t(b.y);
    int32_t angle;
    // Angles run clockwise in 256 steps: 0 up, 64 right, 128 down, 192 left. If both slots fall on
    // the same point, this branch gives 64.
    if (ay == by)
        angle = bx >= ax ? 64 : 192;
    else if (ax == bx)
        angle = by >= ay ? 128 : 0;
    else
        angle = DirectionOfDelta(bx - ax, by - ay);
    // Each side covers a quarter around its axis: 225 to 255 and 0 to 32 give 0, 33 to 96 give 1,
    // 97 to 160 give 2, and 161 to 224 give 3.
    side = angle > 224 || angle < 33 ? 0 : angle <= 96 ? 1 : angle <= 160 ? 2 : 3;
    const uint32_t word = GetDirectionMask(direction);
    // The offsets come from the mesh file: keep the edge cell inside the 4 by 4 body grid.
    column = std::clamp(FootprintAnchorColumn(word) + (ax + 128) / 256, 0, 3);
    // Adding half a cell rounds to the nearest cell: with anchor row 1, an offset of 300 gives 428
    // / 256 = 1 and so row 2.
    row = std::clamp(FootprintAnchorRow(word) + (ay + 128) / 256, 0, 3);
    // Steps outward for as long as the next cell still belongs to the body, so the result is the
    // last cell before the water.
    switch (side) {
    case 0:
        while (row > 0 && FootprintHasCell(word, row - 1, column))
            --row;
        break;
    case 1:
        while (column < 3 && FootprintHasCell(word, row, column + 1))
            ++column;
        break;
    case 2:
        while (row < 3 && FootprintHasCell(word, row + 1, column))
            ++row;
        break;
    default:
        while (column > 0 && FootprintHasCell(word, row, column - 1))
            --column;
        break;
    }
    return true;
}

// Follows the general test with a water side added. The checks on water and distance come first,
// since they need only the footprint and a few cells; ground level, ring and builder cell follow,
// and the power answer is given last.
uint8_t CBuilding::TestShipyardPlacement(const CPoint3& cell, int32_t quarter, int32_t ignoreObjects,
                                         int32_t allowOneCell, const CPoint3& except)
{
    int32_t rect[4];
    int32_t margin = 0;
    if (!PlayableRect(*this, rect, margin))
        return kPlacementRefused;
    const int32_t x = cell.x, y = cell.y;
    const uint8_t direction = uint8_t((quarter & 3) * 64);
    const uint32_t word = GetDirectionMask(direction);
    const int32_t xo = FootprintAnchorColumn(word), yo = FootprintAnchorRow(word);
    int32_t column = 0, row = 0, side = 0;
    if (!FindWaterSide(quarter, column, row, side))
        return kPlacementRefused;

    // Indexed by the side from FindWaterSide, so the order must remain up, right, down, left.
    static const int8_t kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    bool water = false;
    for (int32_t i = 0; i < 4 && !water; ++i) {
        // For an upper or lower side the row is fixed and the columns are tried; for a left or
        // right side it is the other way round.
        const int32_t r = side == 0 || side == 2 ? row : i;
        const int32_t c = side == 0 || side == 2 ? i : column;
        if (!FootprintHasCell(word, r, c))
            continue;
        // The cell just outside the body. With x 10, column 2, anchor column 1 and side 1, this is
        // 10 + 2 - 1 + 1 = 12. One water cell along the edge is enough.
        const int32_t wx = x + c - xo + kStep[side][0], wy = y + r - yo + kStep[side][1];
        water = BuildingPlacementRulesIsWaterKind(CellKind(CellGrid.Get(wx, wy)));
    }
    if (!water)
        return kPlacementRefused;
    const int32_t ex = x + column - xo, ey = y + row - yo;
    // The edge cell needs more than this many cells to every limit. With a margin of 0 and a
    // rectangle from 0 to 64, ex may run from 4 to 59.
    const int32_t keep = 3 + margin;
    if (ex - rect[0] <= keep || rect[2] - 1 - ex <= keep || ey - rect[1] <= keep || rect[3] - 1 - ey <= keep)
        return kPlacementRefused;

    const Body body(word, x, y);
    bool anyResource = false;
    // In the shipyard form kind 6 is allowed and resource does not matter, so anyResource is not
    // looked at afterwards.
    if (!BodyCellsPass(*this, body, rect, true, ignoreObjects, allowOneCell, except, anyResource))
        return kPlacementRefused;
    int32_t dx = 0, dy = 0;
    if (SlotCell(mesh, kSlotExit, CellCentre(x, y), direction, dx, dy) &&
        CellOccupancy(CellGrid.Get(dx, dy), 0) == kOccupancyStructure)
        return kPlacementRefused;
    int32_t level = 0;
    // The order matters: the first call sets the level that the other two use.
    if (!CommonGroundLevel(body, rect, level) || !RingPasses(body, rect, level) ||
        !HasBuilderCell(*this, x, y, direction, rect, level))
        return kPlacementRefused;
    return TestPowerSupply(cell, BuildingPlacementRulesWord(*this, kBuildingWordPowerNeed));
}

// Looks for a host through the four side neighbours. It may be the neighbour itself, or the host
// of a neighbouring add-on of the same type, so add-ons can stand in a row away from their host.
CBuilding* CBuilding::FindHostForAddOn(int32_t x, int32_t y, int32_t layer)
{
    static const int8_t kAround[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    const int32_t ownType = typeId;
    for (const auto& step : kAround) {
        CMapObject* found = nullptr;
        GetObjectAtCell(x + step[0], y + step[1], layer, found);
        auto* neighbour = dynamic_cast<CBuilding*>(found);
        CBuilding* candidate = nullptr;
        // The test for a null player keeps a prototype without an owner from matching buildings
        // that have none either.
        if (neighbour && neighbour->player == player && player) {
            if (neighbour->typeId == ownType)
                candidate = dynamic_cast<CBuilding*>(neighbour->hostBuilding);
            else if (BuildingPlacementRulesWord(*neighbour, kBuildingWordAddOnType) == ownType)
                candidate = neighbour;
        }
        // Worked out while the neighbour is still held by its reference. The pointer returned
        // later carries no reference of its own, so the caller must not release it.
        const bool room = candidate && candidate->addOns.GetSize() < BuildingPlacementRulesWord(*candidate, kBuildingWordMaxAddOns);
        if (found)
            found->Release();
        // A full host does not end the search; the remaining neighbours are still tried.
        if (room)
            return candidate;
    }
    return nullptr;
}

uint8_t CBuilding::TestAddOnPlacement(const CPoint3& cell)
{
    CBuilding* host = FindHostForAddOn(cell.x, cell.y, cell.z);
    return host ? host->TestCell(this, cell.x, cell.y, cell.z, 0, 0) : uint8_t(kPlacementRefused);
}

uint8_t CBuilding::TestPowerSupply(const CPoint3& cell, int32_t need)
{
    // Generator add-ons need no network in reach and pass at once.
    const uint32_t type = BuildingPlacementRulesRecordType(*this);
    if (type == kGeneratorAddOn || type == kSolarAddOn)
        return kPlacementOk;
    const bool powerType = type >= kPowerPlant && type <= kAccumulator;
    if (!powerType && need == 0)
        return kPlacementOk;
    const CPoint3 centre = CellCentre(cell.x, cell.y);
    bool found = false;
    int32_t index = -1;
    // index starts at -1 and is carried from call to call, so each turn goes on to the next
    // network; resetting it in the loop would find the same one again.
    while (CBuilding* head = FindNetworkInReach(index, centre)) {
        found = true;
        // For these three types any network in reach is enough, whatever it can supply. Other
        // types need one network that covers the whole need by itself, as supplies are not added
        // up.
        if (type == kAccumulator || type == kPowerPlant || type == kSolarPowerPlant)
            return kPlacementOk;
        if (head->CanSupplyPower(need))
            return kPlacementOk;
    }
    if (found)
        return kPlacementPowerShort;
    // A power plant out of reach of every network is fine when the side has no network yet, since
    // it starts the first one; otherwise the answer warns that it would stand apart.
    if (type == kPowerPlant || type == kSolarPowerPlant) {
        CObjectArray* heads = player ? *player->GetPowerNetworkList() : nullptr;
        // Dead heads must go before the count, or a side that has lost its last network would
        // still get the warning.
        if (heads)
            DropDeadObjects(*heads);
        return heads && heads->GetSize() > 0 ? kPlacementNoPower : kPlacementOk;
    }
    return kPlacementNoPower;
}

// Tells whether a cell is one this building's vehicles dock at, using the same slots and types as
// the docking cells in TestPlacementExcept.
bool CBuilding::IsOwnDockCell(int32_t x, int32_t y, int32_t layer)
{
    if ((position.z >> kLayerShift) != layer)
        return false;
    // A site answers for the building it will become: type and mesh come from that building,
    // position and direction from the site. Without such a building there is no docking cell.
    CBuilding* subject = this;
    if (buildingType == kConstructionSite) {
        subject = dynamic_cast<CBuilding*>(baseBuilding);
        if (!subject || (subject->flags & 4))
            return false;
    }
    const uint32_t type = BuildingPlacementRulesRecordType(*subject);
    const uint8_t direction = orientation[kDirection];
    auto hits = [&](int32_t slot) {
        int32_t cx = 0, cy = 0;
        return SlotCell(subject->mesh, slot, position, direction, cx, cy) && cx == x && cy == y;
    };
    switch (type) {
    case kCivilFactory:
    case kMilitaryFactory:
    case kTeleport:
    case kPassage:
    case kCombinedFactory:
        return hits(kSlotExit);
    case kTransportCenter:
        return hits(kBuildingPlacementRulesSlotTransportExit);
    case kMine:
    case kRefinery:
    case kResourceTransportBase:
    case kMineWithRefinery:
    case kMineWithTransportBase:
        // The same flag test as in the placement test, so a building claims just the cells that
        // were checked for it.
        return (BuildingPlacementRulesWord(*subject, kWordDockFlags) & 0x31) && (hits(kSlotDockA) || hits(kSlotDockB));
    default:
        return false;
    }
}

// Searches only the 4 by 4 cell sector of the cell and the sectors it borders on, which relies on
// docking cells lying close to their building.
bool CBuilding::IsDockCellOfBuilding(int32_t x, int32_t y, int32_t layer, const int32_t rect[4])
{
    int32_t sectors[3][2];
    int32_t count = 0;
    const int32_t sx = x / 4, sy = y / 4;
    sectors[count][0] = sx, sectors[count][1] = sy, ++count;
    // A cell on a sector's edge adds the neighbour on that side, at most one per axis, so three
    // entries suffice. Cell (8, 5) lies in sector (2, 1); 8 % 4 is 0, which adds (1, 1), and 5 % 4
    // is 1, which adds nothing.
    if (x % 4 == 0 && InRect(rect, x - 1, y))
        sectors[count][0] = sx - 1, sectors[count][1] = sy, ++count;
    else if (x % 4 == 3 && InRect(rect, x + 1, y))
        sectors[count][0] = sx + 1, sectors[count][1] = sy, ++count;
    if (y % 4 == 0 && InRect(rect, x, y - 1))
        sectors[count][0] = sx, sectors[count][1] = sy - 1, ++count;
    else if (y % 4 == 3 && InRect(rect, x, y + 1))
        sectors[count][0] = sx, sectors[count][1] = sy + 1, ++count;
    for (int32_t i = 0; i < count; ++i) {
        // The visitor answers false on a match to stop the walk, so a false result means that a
        // docking cell was found.
        const bool goOn = ForEachInSector(sectors[i][0], sectors[i][1], [&](CGameObject* object) {
            auto* building = dynamic_cast<CBuilding*>(object);
            return !(building && building->IsOwnDockCell(x, y, layer));
        });
        if (!goOn)
            return true;
    }
    return false;
}

// Entry points for callers that hold any game object.

uint8_t SearchFreePlace(CGameObject& object, int32_t rotation, const CPoint3& cell, int32_t, int32_t flag,
                        int32_t hasBuilder, int32_t bx, int32_t by, int32_t blayer)
{
    auto* building = dynamic_cast<CBuilding*>(&object);
    if (!building)
        return kPlacementRefused;
    const CPoint3 except{uint16_t(bx), uint16_t(by), uint16_t(blayer)};
    return building->TestPlacementExcept(cell, rotation, flag, hasBuilder, except);
}

CBodyCellFilter::CBodyCellFilter(CGameObject& prototype)
{
    auto* building = dynamic_cast<CBuilding*>(&prototype);
    // The filter stays inactive for these, and Refuses then answers false, leaving the decision to
    // the full test.
    if (!building || BuildingPlacementRulesRecordType(*building) == kShipyard)
        return;
    active_ = true;
    resourceAllowed_ = IsMineType(BuildingPlacementRulesRecordType(*building));
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
        // The body TestPlacement builds for this quarter turn.
        const uint32_t word = building->GetDirectionMask(uint8_t(quarter * 64));
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                if (FootprintHasCell(word, row, column)) {
                    // Stored relative to the anchor, so Refuses only has to add the cell it tries.
                    // A 4 by 4 body has at most 16 cells, which is the room kept for each quarter.
                    cells_[quarter][count_[quarter]][0] = int8_t(column - FootprintAnchorColumn(word));
                    cells_[quarter][count_[quarter]][1] = int8_t(row - FootprintAnchorRow(word));
                    ++count_[quarter];
                }
    }
}

bool CBodyCellFilter::Refuses(int32_t x, int32_t y, int32_t rotation) const
{
    if (!active_)
        return false;
    const int32_t quarter = rotation & 3;
    for (int32_t i = 0; i < count_[quarter]; ++i) {
        const int32_t cx = x + cells_[quarter][i][0], cy = y + cells_[quarter][i][1];
        // Beyond the grid the full test decides.
        if (!CCellWordGrid::Contains(cx, cy))
            continue;
        const uint32_t word = CellGrid.Get(cx, cy);
        // An object in any body cell refuses, so the filter does not fit searches that ignore
        // objects or except a builder's cell.
        if (CellRefusesBody(word, DetailGrid.Get(cx, cy), false, resourceAllowed_) || CellOccupancy(word, 0) != 0)
            return true;
    }
    // False means only that the filter found nothing; docks, ring, ground level and power are
    // still untested.
    return false;
}

uint8_t FindFreePlace(CGameObject& object, const CPoint3& cell, int32_t rotation, int32_t flag)
{
    auto* building = dynamic_cast<CBuilding*>(&object);
    return building ? building->TestPlacement(cell, rotation, flag) : uint8_t(kPlacementRefused);
}

uint8_t TestBuildingCell(CGameObject& building, CGameObject& object, int32_t x, int32_t y, int32_t layer, int32_t a,
                         int32_t b)
{
    auto* host = dynamic_cast<CBuilding*>(&building);
    // Only the host has to be a building here; another kind of object reaches TestCell as a null
    // pointer.
    return host ? host->TestCell(dynamic_cast<CBuilding*>(&object), x, y, layer, a, b) : uint8_t(kPlacementRefused);
}

uint8_t TestAddOnPlace(CGameObject& object, const CPoint3& cell)
{
    auto* building = dynamic_cast<CBuilding*>(&object);
    return building ? building->TestAddOnPlacement(cell) : uint8_t(kPlacementRefused);
}

uint8_t TestWaterBasePlace(CGameObject& object, const CPoint3& cell, int32_t rotation, int32_t a, int32_t b,
                           CPoint3& except)
{
    auto* building = dynamic_cast<CBuilding*>(&object);
    return building ? building->TestShipyardPlacement(cell, rotation, a, b, except) : uint8_t(kPlacementRefused);
}
