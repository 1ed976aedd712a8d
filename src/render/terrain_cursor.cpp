/*
 * Splits a cell's quad along the diagonal from corner 0 to corner 3, tests the cursor against each
 * triangle and keeps the smallest depth sum.
 */
#include "render/terrain_cursor.h"

namespace {

bool Inside(float n, float a, float b, float c, int32_t yAxisDown)
{
    if (yAxisDown)
        return n < 0 && a <= 0 && b <= 0 && c <= 0;
    return n > 0 && a >= 0 && b >= 0 && c >= 0;
}

int32_t Take(float& best, float sum)
{
    // A negative best means no hit yet, so reset it below zero before a new search. On equal sums
    // the earlier cell stays.
    if (best >= 0 && best <= sum)
        return 0;
    best = sum;
    return 1;
}

} // namespace

int32_t TerrainCursorTest(float cx, float cy, float& best, const float* p0, const float* p1, const float* p2,
                          const float* p3, int32_t yAxisDown, int32_t picking)
{
    if (!picking)
        return 0;
    const float x0 = p0[0], y0 = p0[1], x1 = p1[0], y1 = p1[1], x2 = p2[0], y2 = p2[1], x3 = p3[0], y3 = p3[1];
    {
        // With y down, corners 0 (0,0), 1 (0,10), 3 (10,10) and cursor (2,6) give n -100, a -20, b
        // -40, c -40: inside.
        const float n = (y3 - y1) * (x1 - x0) - (y1 - y0) * (x3 - x1);
        const float a = (y1 - y0) * (x0 - cx) - (x1 - x0) * (y0 - cy);
        const float b = (y3 - y1) * (x1 - cx) - (x3 - x1) * (y1 - cy);
        const float c = (x3 - cx) * (y0 - y3) - (y3 - cy) * (x0 - x3);
        if (Inside(n, a, b, c, yAxisDown))
            return Take(best, p3[2] + p0[2] + p1[2]);
    }
    const float n = (y2 - y3) * (x3 - x0) - (y3 - y0) * (x2 - x3);
    const float a = (x0 - cx) * (y3 - y0) - (y0 - cy) * (x3 - x0);
    const float b = (x3 - cx) * (y2 - y3) - (y3 - cy) * (x2 - x3);
    const float c = (x2 - cx) * (y0 - y2) - (y2 - cy) * (x0 - x2);
    if (Inside(n, a, b, c, yAxisDown))
        return Take(best, p3[2] + p0[2] + p2[2]);
    return 0;
}
