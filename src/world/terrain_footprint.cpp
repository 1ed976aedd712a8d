/*
 * Judges uneven ground from terrain heights. For a footprint, the two lines of points beyond each
 * edge are folded into an EdgeBand, the range of levels that suits the slope there, and the
 * footprint's average height is accepted if one band holds it. A single tile is tested on its own,
 * from its four corner heights.
 */
#include "world/terrain_footprint.h"

#include "world/world_grids.h"

#include <cstdlib>

namespace {

struct EdgeBand
{
    int32_t low = -8191;
    int32_t high = 8191;
    bool run = false;
    bool found = false;

    // Narrows the band to levels within the tolerance of both the inner height and the slope
    // continued one step inwards: inner 1000 and outer 900 continue to 1100, leaving 940..1160. A
    // point that would empty the band breaks the run and leaves the band as it was. The edge
    // counts once two points in a row fit, or one if it is a single cell long.
    void Take(int32_t inner, int32_t outer, bool singlePoint)
    {
        const int32_t e = GroundLevelTolerance;
        const int32_t extrapolated = 2 * inner - outer;
        int32_t low2 = low;
        if (inner - e > low2)
            low2 = inner - e;
        if (extrapolated - e > low2)
            low2 = extrapolated - e;
        int32_t high2 = high;
        if (inner + e < high2)
            high2 = inner + e;
        if (extrapolated + e < high2)
            high2 = extrapolated + e;
        if (low2 > high2) {
            run = false;
            return;
        }
        low = low2;
        high = high2;
        if (run || singlePoint)
            found = true;
        run = true;
    }
    bool Holds(int32_t level) const { return found && low <= level && level <= high; }
};

int32_t H(int32_t x, int32_t y)
{
    return HeightGrid.Get(x, y);
}

} // namespace

int32_t CalcFootprintGroundLevel(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const WorldRect& world, int32_t& level,
                                 int32_t& second)
{
    second = 0;
    // The edges are read from two points before the footprint to three past it, so those must lie
    // inside the world.
    if (y0 - 2 < world.y0 || x0 - 2 < world.x0 || x1 + 3 >= world.x1 || y1 + 3 >= world.y1)
        return 0;
    if (x1 < x0 || y1 < y0)
        return 0;
    EdgeBand top, bottom, left, right;
    for (int32_t x = x0; x <= x1; ++x) {
        top.Take(H(x, y0 - 1), H(x, y0 - 2), x0 == x1);
        bottom.Take(H(x, y1 + 2), H(x, y1 + 3), x0 == x1);
    }
    for (int32_t y = y0; y <= y1; ++y) {
        left.Take(H(x0 - 1, y), H(x0 - 2, y), y0 == y1);
        right.Take(H(x1 + 2, y), H(x1 + 3, y), y0 == y1);
    }
    if (!top.found && !bottom.found && !left.found && !right.found)
        return 0;
    int64_t sum = 0;
    int64_t count = 0;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            sum += H(x, y);
            ++count;
        }
    const int32_t average = int32_t(sum / count);
    for (const EdgeBand* edge : {&top, &bottom, &left, &right})
        if (edge->Holds(average)) {
            level = average;
            return 1;
        }
    return 0;
}

int32_t IsTileSlopeAcceptable(int32_t h0, int32_t h1, int32_t h2, int32_t h3)
{
    const int32_t h[4] = {h0, h1, h2, h3};
    int32_t lo = h0, top = h0;
    for (int32_t v : h) {
        lo = v < lo ? v : lo;
        top = v > top ? v : top;
    }
    if (top - lo > TileHeightSpreadLimit)
        return 0;
    int pattern = 0;
    for (int i = 0; i < 4; ++i)
        if (std::abs(h[i] - lo) <= std::abs(h[i] - top))
            pattern |= 1 << i;
    // The halving rounds an odd sum down, so the choice of diagonal can decide a borderline tile.
    // Corners 80, 0, 81, 1 give pattern 10 and a twist of |1 - 160| = 159, which passes; the other
    // formula would give 161.
    int32_t twist;
    switch (pattern) {
    case 0:
    case 2:
    case 7:
    case 8:
    case 13:
    case 15:
        twist = std::abs(h0 + h2 - 2 * ((h1 + h3) >> 1));
        break;
    default:
        twist = std::abs(h1 + h3 - 2 * ((h0 + h2) >> 1));
        break;
    }
    return twist <= TileTwistLimit ? 1 : 0;
}
