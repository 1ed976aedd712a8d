/*
 * Turns integer vectors into byte angles and cheap distances without floating point. Both angle
 * functions divide the smaller component by the larger, so SlopeAngle only sees slopes from 0 to
 * 1, and then count the result from a quarter-turn axis. The distance functions work on magnitudes
 * alone, so signs do not matter.
 */
#include "vehicles/angles.h"

#include "foundation/math_tables.h"

#include <cstdlib>
#include <utility>

namespace {

// T((a x 256) / b) for 0 <= a <= b, b > 0: the angle of the slope a / b.
int32_t SlopeAngle(int64_t a, int64_t b)
{
    int64_t index = a * 256 / b;
    if (index < 0)
        index = 0;
    if (index > 256)
        index = 256;
    return ArctangentTable[size_t(index)];
}

} // namespace

uint8_t DirectionByte(int32_t dx, int32_t dy)
{
    if (dy == 0)
        return dx >= 0 ? 64 : 192;
    if (dx == 0)
        return dy > 0 ? 128 : 0;
    // Widened to 64 bits, so that the later multiplication by 256 cannot overflow.
    const int64_t ax = std::llabs(dx);
    const int64_t ay = std::llabs(dy);
    int32_t angle;
    if (dx > 0 && dy < 0)
        angle = ay < ax ? 64 - SlopeAngle(ay, ax) : SlopeAngle(ax, ay);
    else if (dx > 0)
        angle = ay < ax ? 64 + SlopeAngle(ay, ax) : 128 - SlopeAngle(ax, ay);
    else if (dy > 0)
        angle = ax <= ay ? 128 + SlopeAngle(ax, ay) : 192 - SlopeAngle(ay, ax);
    else
        angle = ax > ay ? 192 + SlopeAngle(ay, ax) : 256 - SlopeAngle(ax, ay);
    // Just west of north the slope angle can be 0, and the mask turns 256 into heading 0.
    return uint8_t(angle & 255);
}

int8_t ElevationByte(int32_t dz, int32_t h)
{
    if (dz == 0)
        return 0;
    if (h <= 0)
        return dz > 0 ? 64 : -64;
    const int64_t up = std::llabs(dz);
    int32_t pitch = up < h ? SlopeAngle(up, h) : 64 - SlopeAngle(h, up);
    return int8_t(dz > 0 ? pitch : -pitch);
}

int32_t ApproxDistance2(int32_t dx, int32_t dy)
{
    int32_t ax = std::abs(dx);
    int32_t ay = std::abs(dy);
    return ax > ay ? ax + ay / 2 : ay + ax / 2;
}

int32_t ApproxDistance3(int32_t dx, int32_t dy, int32_t dz)
{
    int32_t a = std::abs(dx);
    int32_t b = std::abs(dy);
    int32_t c = std::abs(dz);
    // Sort descending: a >= b >= c.
    if (a < b)
        std::swap(a, b);
    if (b < c)
        std::swap(b, c);
    if (a < b)
        std::swap(a, b);
    // For (3, 4, 12) this is 12 + 2 + 0 = 14, against a true length of 13.
    return a + b / 2 + c / 4;
}
