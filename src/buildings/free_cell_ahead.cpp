/*
 * Projects a point ahead with the sine and cosine tables, then tests that cell and widening square
 * rings around it until one is free. A cell must lie in both the rectangle and the grid, have no
 * occupant on the layer and have a terrain class other than 255.
 */
#include "buildings/free_cell_ahead.h"

#include "foundation/math_tables.h"
#include "objects/map_object.h"
#include "vehicles/vehicle.h"
#include "world/world_grids.h"

#include <cmath>
#include <cstdlib>

namespace {

bool IsFree(int32_t x, int32_t y, int32_t layer, const CellRect& rect)
{
    // The bounds come first because the grid reads below need a cell inside the map.
    if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom || !CellGrid.Contains(x, y))
        return false;
    return CellOccupancy(CellGrid.Get(x, y), layer) == 0 && TerrainClassOfKind(CellKindAt(x, y, layer)) != 255;
}

} // namespace

bool FindFreeCellAhead(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t distance,
                       const CellRect& rect, CPoint3& out)
{
    // Direction 0 points toward -y and 64 toward +x.
    const int32_t cx = x + int32_t(std::lround(SinTable[direction] * float(distance)));
    const int32_t cy = y - int32_t(std::lround(CosTable[direction] * float(distance)));
    for (int32_t ring = 0; ring <= 10; ++ring)
        for (int32_t j = -ring; j <= ring; ++j)
            for (int32_t i = -ring; i <= ring; ++i) {
                // Only the ring's border is tested, as smaller rings have covered the inside.
                if (std::abs(i) != ring && std::abs(j) != ring)
                    continue;
                if (IsFree(cx + i, cy + j, layer, rect)) {
                    // Written only on success; within a ring the lowest y wins, then the lowest x.
                    out = CPoint3{uint16_t(cx + i), uint16_t(cy + j), uint16_t(layer)};
                    return true;
                }
            }
    return false;
}
