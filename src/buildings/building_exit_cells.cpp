// Exit and entrance cells of the buildings near a cell.
#include "buildings/building_exit_cells.h"

#include "buildings/building.h"
#include "world/world_grids.h"

namespace {

// Compares the cell with the exit cell first and the inner exit point second; both are worked out
// from the building's present position and facing.
bool KeepsCell(CBuilding& building, int32_t x, int32_t y, int32_t layer)
{
    CPoint3 point;
    uint8_t direction = 0;
    building.GetExitCell(point, direction);
    if ((point.x >> kCellShift) == x && (point.y >> kCellShift) == y && (point.z >> kLayerShift) == layer)
        return true;
    building.GetInnerExitPoint(point, direction);
    return (point.x >> kCellShift) == x && (point.y >> kCellShift) == y && (point.z >> kLayerShift) == layer;
}

bool BlockKeepsCell(int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t layer)
{
    // The visitor answers false once kept is set, because a further visit would overwrite the
    // match.
    bool kept = false;
    ForEachInSector(sx, sy, [&](CGameObject* entry) {
        auto* building = dynamic_cast<CBuilding*>(entry);
        kept = building && KeepsCell(*building, x, y, layer);
        return !kept;
    });
    return kept;
}

} // namespace

int32_t IsBuildingExitCell(int32_t x, int32_t y, int32_t layer, const int32_t rect[4])
{
    if (!CCellWordGrid::Contains(x, y))
        return 0;
    const int32_t sx = x / kSectorSize, sy = y / kSectorSize;
    // Which neighbouring sector the cell touches, 0 for none: with 4 cells to a sector, x = 8
    // gives -1, x = 9 gives 0 and x = 11 gives 1.
    const int32_t ox = x % kSectorSize == 0 ? -1 : x % kSectorSize == kSectorSize - 1 ? 1 : 0;
    const int32_t oy = y % kSectorSize == 0 ? -1 : y % kSectorSize == kSectorSize - 1 ? 1 : 0;
    if (BlockKeepsCell(sx, sy, x, y, layer))
        return 1;
    // A building in the next block may keep a cell on this block's edge.
    const int32_t blocks[3][2] = {{ox, 0}, {0, oy}, {ox, oy}};
    for (const auto& offset : blocks) {
        // Offset (0, 0) is the cell's own sector, tested above; only a corner cell has three
        // different neighbours.
        if (offset[0] == 0 && offset[1] == 0)
            continue;
        const int32_t bx = sx + offset[0], by = sy + offset[1];
        const int32_t cx = bx * kSectorSize, cy = by * kSectorSize;
        // The neighbour's top-left cell must lie in the world rectangle before its sector is
        // walked.
        if (cx >= rect[0] && cx < rect[2] && cy >= rect[1] && cy < rect[3] && BlockKeepsCell(bx, by, x, y, layer))
            return 1;
    }
    return 0;
}
