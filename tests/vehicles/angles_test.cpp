/*
 * Checks the conversion of offsets into byte angles, with 256 steps to a full turn, and the cheap
 * distance estimates. Exact cases are written with T, a lookup in the arctangent table, while a
 * sweep over many offsets is held against std::atan2, so its expectation does not rest on that
 * table.
 */
#include "foundation/math_tables.h"
#include "vehicles/angles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace angles_test {

// The index is the smaller offset over the larger in 256ths, rounded down: 1 to 10 gives 256 / 10
// = 25, and equal offsets give 256.
int T(int i)
{
    return ArctangentTable[size_t(i)];
}

TEST(Angles, DirectionByteOfAxesAndQuadrants)
{
    struct Case
    {
        int dx, dy, expected;
    };
    const Case cases[] = {
        {0, 0, 64},
        {5, 0, 64},
        {-5, 0, 192},
        {0, 5, 128},
        {0, -5, 0},
        {10, -1, 64 - T(25)},
        {1, -10, T(25)},
        {10, 10, 128 - T(256)},
        {10, 1, 64 + T(25)},
        {1, 10, 128 - T(25)},
        {-1, 10, 128 + T(25)},
        {-10, 10, 128 + T(256)},
        {-10, 1, 192 - T(25)},
        {-10, -1, 192 + T(25)},
        {-10, -10, 256 - T(256)},
        {-1, -10, 256 - T(25)},
        {-1, -1000, 0}, // 256 - T(0) wraps to 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectionByte(c.dx, c.dy), uint8_t(c.expected)) << c.dx << ", " << c.dy;
}

TEST(Angles, DirectionByteFollowsTheTrueAngleWithinOneStep)
{
    for (int dx = -40; dx <= 40; dx += 3)
        for (int dy = -40; dy <= 40; dy += 7) {
            if (dx == 0 && dy == 0)
                continue;
            double turns = std::atan2(double(dx), double(-dy)) / (2 * M_PI);
            int expected = int(std::lround(turns * 256)) & 255;
            // The difference is taken modulo 256, so byte 255 against an expected 0 gives 255 and
            // counts as one step apart.
            int diff = (int(DirectionByte(dx, dy)) - expected + 256) & 255;
            EXPECT_TRUE(diff <= 1 || diff >= 255) << dx << ", " << dy;
        }
}

TEST(Angles, ElevationByte)
{
    EXPECT_EQ(ElevationByte(0, 0), 0);
    EXPECT_EQ(ElevationByte(5, 0), 64);
    EXPECT_EQ(ElevationByte(-5, 0), -64);
    EXPECT_EQ(ElevationByte(10, 10), 64 - T(256));
    EXPECT_EQ(ElevationByte(10, 10), 32);
    EXPECT_EQ(ElevationByte(1, 10), T(25));
    EXPECT_EQ(ElevationByte(-1, 10), -T(25));
    EXPECT_EQ(ElevationByte(10, 1), 64 - T(25));
    EXPECT_EQ(ElevationByte(-10, 1), T(25) - 64);
}

TEST(Angles, CheapDistances)
{
    EXPECT_EQ(ApproxDistance2(3, -7), 8);
    EXPECT_EQ(ApproxDistance2(-7, 3), 8);
    EXPECT_EQ(ApproxDistance2(0, 0), 0);
    EXPECT_EQ(ApproxDistance3(1, 2, 4), 5);
    EXPECT_EQ(ApproxDistance3(-4, 1, -2), 5);
    EXPECT_EQ(ApproxDistance3(256, 0, 0), 256);
    // Equal offsets show the rounding: 3 + 3 / 2 + 3 / 4 is 3 + 1 + 0 in whole numbers.
    EXPECT_EQ(ApproxDistance3(3, 3, 3), 3 + 1 + 0);
    EXPECT_EQ(DirectionEighth(33), 32);
    EXPECT_EQ(DirectionEighth(31), 0);
}

} // namespace
