/*
 * Applies single edits of ground, tunnel and bridge work to the shared map grids. A CTerrainWork
 * holds just a world and a layer, so an edit is there for the next read of the grid. WriteHeight
 * and MarkWorked change one point and tell the minimap, but leave the world's recomputation to the
 * caller, who calls Refresh once for a whole batch; DigTunnelCell refreshes by itself.
 * RepairJoinsAt works on the cell words directly, and the look, edge and direction helpers only
 * compute.
 */
#include "vehicles/terrain_work.h"

#include "world/minimap.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kMinimapHeightChange = 2;
constexpr int32_t kMinimapSurfaceChange = 8;
constexpr int32_t kMinimapCellChange = 1;
constexpr int32_t kTunnelDigDepth = 512;
constexpr int32_t kLookGroupSize = 16;

} // namespace

int32_t SurfaceCode(int32_t x, int32_t y)
{
    return TerrainGrid.Get(x, y) & 7;
}

bool CTerrainWork::Contains(int32_t x, int32_t y) const
{
    return world_ ? world_->Contains(x, y) : CHeightGrid::Contains(x, y);
}

bool CTerrainWork::IsShown() const
{
    return world_ && GetWorldMapWorld() == world_;
}

int32_t CTerrainWork::Height(int32_t x, int32_t y) const
{
    return layer_ == 1 ? kGroundLevel : HeightGrid.Get(x, y);
}

// The point is the corner shared by the cells x-1..x and y-1..y, so point (5, 5) asks cells (4,
// 4), (5, 4), (4, 5) and (5, 5).
bool CTerrainWork::IsPinned(int32_t x, int32_t y) const
{
    for (int32_t cy = y - 1; cy <= y; ++cy)
        for (int32_t cx = x - 1; cx <= x; ++cx)
            if (CellOccupancy(CellGrid.Get(cx, cy), layer_) == 4)
                return true;
    return false;
}

bool CTerrainWork::WriteHeight(int32_t x, int32_t y, int32_t h, int32_t limit) const
{
    // Clamping comes before the limit test, so the difference is measured with the value that
    // would be stored. With limit 64 a change of 63 is written and one of 64 refused.
    h = std::clamp(h, 0, 0xFFFF);
    if (!Contains(x, y) || (limit > 0 && std::abs(h - Height(x, y)) >= limit))
        return false;
    HeightGrid.At(x, y) = uint16_t(h);
    if (IsShown())
        WorldMapUpdateArea(kMinimapHeightChange, x, y, 0);
    // An occupied cell keeps its standing height, and so does a bridge cell on layer 0, whose
    // floor is not the ground below it.
    const uint32_t word = CellGrid.Get(x, y);
    if (CellOccupancy(word, layer_) == 0 && (layer_ != 0 || CellKind(word) != kKindBridge))
        FloorGrid.At(layer_, x, y) = uint16_t(h);
    return true;
}

void CTerrainWork::MarkWorked(int32_t x, int32_t y) const
{
    if (!Contains(x, y))
        return;
    uint8_t& flags = TerrainGrid.At(x, y);
    // 0xFB clears bit 2 and the code 3 sets bits 0 and 1, so the low three bits become 3 whatever
    // they were: 6 (110) turns into 010, then 011. The upper bits stay.
    flags = uint8_t((flags & 0xFB) | kWorkedSurfaceCode);
    if (IsShown())
        WorldMapUpdateArea(kMinimapSurfaceChange, x, y, 0);
}

void CTerrainWork::Refresh(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer) const
{
    if (world_)
        world_->UpdateArea(x0, y0, x1, y1, layer);
}

namespace {

bool IsPassable(int32_t x, int32_t y, int32_t layer)
{
    const uint32_t word = CellGrid.Get(x, y);
    return layer == 0 ? CellKind(word) < 8 : (word & (1u << (18 + layer))) != 0;
}

} // namespace

void RepairJoinsAt(int32_t x, int32_t y, int32_t layer)
{
    if ((layer != 0 && layer != 1) || IsPassable(x, y, layer))
        return;
    // Each neighbour in the order N, NE, E, SE, S, SW, W, NW, and the cell and edge bit that hold its join.
    struct Join
    {
        int8_t dx, dy;
        int8_t holderDx, holderDy;
        int8_t edge;
    };
    // A join is stored once, in one of the two cells: each cell holds its own N, NE, W and NW
    // joins. The join to the east is therefore the west bit of the eastern neighbour, and the one
    // to the south the north bit of the southern.
    static constexpr Join kJoins[8] = {
        {0, -1, 0, 0, kEdgeNorth},    {1, -1, 0, 0, kEdgeNorthEast},  {1, 0, 1, 0, kEdgeWest},
        {1, 1, 1, 1, kEdgeNorthWest}, {0, 1, 0, 1, kEdgeNorth},       {-1, 1, -1, 1, kEdgeNorthEast},
        {-1, 0, 0, 0, kEdgeWest},     {-1, -1, 0, 0, kEdgeNorthWest},
    };
    for (const Join& join : kJoins)
        if (IsPassable(x + join.dx, y + join.dy, layer) &&
            (CellGrid.Get(x + join.holderDx, y + join.holderDy) & CellEdgeBit(layer, join.edge)))
            return;
    // Reached only when no join was found, so at most one bit is set.
    for (const Join& join : kJoins)
        if (IsPassable(x + join.dx, y + join.dy, layer)) {
            CellGrid.At(x + join.holderDx, y + join.holderDy) |= CellEdgeBit(layer, join.edge);
            return;
        }
}

int32_t TunnelLook(int32_t base, int32_t index, int32_t count, bool wide)
{
    const int32_t first = wide ? 2 : 1, last = wide ? count - 3 : count - 2;
    const int32_t variant = index >= first && index <= last ? index % 4 : 0;
    // A base near the end of its group would otherwise name the first tiles of the next group.
    const int32_t group = base - base % kLookGroupSize;
    // The sum wraps inside the group: base 30 is tile 14 of the group at 16, and variant 3 gives
    // 17 % 16 = 1, hence look 17.
    return group + (base % kLookGroupSize + variant) % kLookGroupSize;
}

void DigTunnelCell(const CTerrainWork& work, int32_t x, int32_t y, int32_t look)
{
    if (!work.Contains(x, y))
        return;
    uint32_t& word = CellGrid.At(x, y);
    // The test must come before the bit is set: a second dig of the same cell then changes only
    // its look and does not sink the floor by another 512.
    if (!(word & kCellTunnelLevel))
        FloorGrid.At(1, x, y) = uint16_t(std::max(FloorGrid.Get(1, x, y) - kTunnelDigDepth, 0));
    word |= kCellTunnelLevel;
    TunnelGrid.At(x, y) = uint8_t(look);
    if (work.IsShown())
        WorldMapUpdateArea(kMinimapCellChange, x, y, 1);
    work.Refresh(x - 1, y - 1, x + 2, y + 2, 1);
}

bool GetBridgeEdge(int32_t x, int32_t y, int32_t code, bool towardSpan, CPoint3 out[2])
{
    // The edge at the cell's low side (its own x or y) or its high side (x + 1 or y + 1).
    bool high = false;
    switch (code) {
    case 0: // runs toward y + 1: land at y - 1
    case 2: // toward x + 1
        high = towardSpan;
        break;
    case 1:
    case 3:
        high = !towardSpan;
        break;
    default:
        return false;
    }
    // For cell (5, 5) and code 0 the edge toward the span is (5, 6)-(6, 6) and the land edge (5,
    // 5)-(6, 5); code 1 swaps the two.
    const int32_t offset = high ? 1 : 0;
    if (code <= 1) {
        out[0] = CPoint3{uint16_t(x), uint16_t(y + offset), 0};
        out[1] = CPoint3{uint16_t(x + 1), uint16_t(y + offset), 0};
    } else {
        out[0] = CPoint3{uint16_t(x + offset), uint16_t(y), 0};
        out[1] = CPoint3{uint16_t(x + offset), uint16_t(y + 1), 0};
    }
    return true;
}

int32_t MainDirectionCode(int32_t dx, int32_t dy)
{
    // A tie goes to the y axis: (3, 3) gives 0, and (0, 0) falls through to 1.
    if (std::abs(dy) < std::abs(dx))
        return dx >= 1 ? 2 : 3;
    return dy >= 1 ? 0 : 1;
}

int32_t PairDirectionCode(const CPoint3& a, const CPoint3& b, int32_t dx, int32_t dy)
{
    if (a.y == b.y)
        return dy >= 1 ? 0 : 1;
    if (a.x == b.x)
        return dx >= 1 ? 2 : 3;
    return -1;
}
