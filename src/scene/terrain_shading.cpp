/*
 * Computes a shading factor per cell from the slope between its neighbours' heights. An update
 * clips the changed area to the world, zeroes the border lines it touches, and then fills the
 * cells inside them.
 */
#include "scene/terrain_shading.h"

#include "world/world.h"

#include <algorithm>
#include <cmath>

float TerrainShading[256 * 256];

namespace {

float H(int32_t x, int32_t y)
{
    return float(HeightGrid.Get(x, y));
}

void ZeroColumn(int32_t x, int32_t y0, int32_t y1)
{
    for (int32_t y = std::max(y0, 0); y <= y1 && y < 256; ++y)
        if (x >= 0 && x < 256)
            TerrainShading[y * 256 + x] = 0;
}

void ZeroRow(int32_t y, int32_t x0, int32_t x1)
{
    for (int32_t x = std::max(x0, 0); x <= x1 && x < 256; ++x)
        if (y >= 0 && y < 256)
            TerrainShading[y * 256 + x] = 0;
}

} // namespace

int32_t UpdateTerrainShading(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t skip)
{
    if (skip)
        return 1;
    const int32_t wx0 = world.left, wy0 = world.top, wx1 = world.right, wy1 = world.bottom;
    int32_t first = std::max(x0 + 1, wx0 + 1), last = std::min(x1 - 1, wx1 - 1);
    int32_t firstRow = std::max(y0 + 1, wy0 + 1), lastRow = std::min(y1 - 1, wy1 - 1);
    // Reaching the world's edge zeroes that line and moves the bound inward, so the loop below
    // does not overwrite the zeros. Columns go first and cover the corners.
    if (first == wx0 + 1)
        ZeroColumn(first++, firstRow, lastRow);
    if (last == wx1 - 1)
        ZeroColumn(last--, firstRow, lastRow);
    if (firstRow == wy0 + 1)
        ZeroRow(firstRow++, first, last);
    if (lastRow == wy1 - 1)
        ZeroRow(lastRow--, first, last);
    for (int32_t x = std::max(first, 0); x < last && x < 256; ++x)
        for (int32_t y = std::max(firstRow, 0); y < lastRow && y < 256; ++y) {
            const float gx = H(x + 1, y) - H(x - 1, y), gy = H(x, y + 1) - H(x, y - 1);
            // 65536 is 256 squared: flat ground gives 1 / 256, a difference of 256 along one axis
            // about 1 / 362, and the root is never zero.
            TerrainShading[y * 256 + x] = 1.0f / std::sqrt(gx * gx + gy * gy + 65536.0f);
        }
    return 1;
}
