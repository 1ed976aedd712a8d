/*
 * Checks how one ground level is found for a rectangle of cells, and which four corner heights
 * make an acceptable tile. The tests start from the flat ground of 2048 that ScopedMapSpace gives,
 * shape HeightGrid, then call CalcFootprintGroundLevel with both corner cells included. The return
 * value reports success, and the two results come back through references.
 */
#include "fixtures/map_fixture.h"
#include "world/world.h"

#include <gtest/gtest.h>

namespace terrain_footprint_test {

const WorldRect kWorld{0, 0, 64, 64};

TEST(TerrainFootprint, FlatGroundGivesItsOwnLevel)
{
    ScopedMapSpace map;
    // Neither start value is an expected result, so the checks below prove that both outputs were
    // written.
    int32_t level = -1, second = 7;
    EXPECT_EQ(CalcFootprintGroundLevel(10, 10, 12, 12, kWorld, level, second), 1);
    EXPECT_EQ(level, 2048);
    EXPECT_EQ(second, 0);
}

TEST(TerrainFootprint, TheFootprintMustKeepFromTheWorldsEdges)
{
    ScopedMapSpace map;
    int32_t level = -1, second = 0;
    // Limits for a 64-cell world: the low corner may be 2 but not 1, the high corner 60 but not
    // 61, since 61 + 3 = 64.
    EXPECT_EQ(CalcFootprintGroundLevel(2, 2, 4, 4, kWorld, level, second), 1) << "two cells inside works";
    level = -1;
    EXPECT_EQ(CalcFootprintGroundLevel(1, 5, 4, 8, kWorld, level, second), 0);
    EXPECT_EQ(CalcFootprintGroundLevel(5, 1, 8, 4, kWorld, level, second), 0);
    EXPECT_EQ(level, -1) << "no level stored on failure";
    EXPECT_EQ(CalcFootprintGroundLevel(50, 50, 60, 60, kWorld, level, second), 1) << "60 + 3 < 64";
    EXPECT_EQ(CalcFootprintGroundLevel(50, 50, 61, 60, kWorld, level, second), 0);
    EXPECT_EQ(CalcFootprintGroundLevel(50, 50, 60, 61, kWorld, level, second), 0);
}

TEST(TerrainFootprint, AOneCellWideFootprintIsFoundByASinglePoint)
{
    ScopedMapSpace map;
    // Every edge but the top is too steep: only a single point can find a band.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = uint16_t(2048 + (x % 2) * 600 + (y > 20 ? 700 : 0));
    for (int x = 0; x < 64; ++x) {
        HeightGrid.At(x, 8) = 2048;
        HeightGrid.At(x, 9) = 2048;
    }
    // The footprint's own cells are levelled too, so their average of 2048 agrees with the flat
    // rows 8 and 9 above it.
    for (int y = 10; y <= 12; ++y)
        HeightGrid.At(20, y) = 2048;
    int32_t level = 0, second = 0;
    EXPECT_EQ(CalcFootprintGroundLevel(20, 10, 20, 12, kWorld, level, second), 1);
    EXPECT_EQ(level, 2048);
}

TEST(TerrainFootprint, DisagreeingNeighbourPointsNeverFindAnEdge)
{
    ScopedMapSpace map;
    // Alternating rows and columns 400 apart around the footprint: neighbouring points never overlap.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = uint16_t(2048 + ((x + y) % 2) * 400);
    int32_t level = 0, second = 0;
    EXPECT_EQ(CalcFootprintGroundLevel(10, 10, 13, 13, kWorld, level, second), 0);
}

TEST(TerrainFootprint, AnAverageOutsideEveryFoundBandFails)
{
    ScopedMapSpace map;
    // The average becomes 2348 while the ring around it stays at 2048, so the bands found there
    // lie 300 too low.
    for (int y = 10; y <= 13; ++y)
        for (int x = 10; x <= 13; ++x)
            HeightGrid.At(x, y) = 2048 + 300; // a mound the surroundings do not agree with
    int32_t level = 0, second = 0;
    EXPECT_EQ(CalcFootprintGroundLevel(10, 10, 12, 12, kWorld, level, second), 0);
}

TEST(TerrainFootprint, ASlopeIsFollowedWithinTheTolerance)
{
    ScopedMapSpace map;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = uint16_t(1000 + x * 20);
    int32_t level = 0, second = 0;
    // Corner columns 20 and 22 stand at 1400 and 1440, which average 1420.
    EXPECT_EQ(CalcFootprintGroundLevel(20, 20, 22, 22, kWorld, level, second), 1);
    EXPECT_EQ(level, 1000 + 21 * 20) << "the average of corner columns 20 to 22";
}

TEST(TerrainFootprint, TileSlopes)
{
    // Corners go round the tile, so the twist compares the two diagonal sums: 160 + 160 against 0
    // + 0 is 320. The ramp gives 179 against 179, no twist at all. A single corner at 170 passes
    // the spread limit of 180 and is refused for its twist alone.
    EXPECT_EQ(IsTileSlopeAcceptable(2048, 2048, 2048, 2048), 1);
    EXPECT_EQ(IsTileSlopeAcceptable(0, 0, 180, 0), 0) << "a spread of 180 is refused";
    EXPECT_EQ(IsTileSlopeAcceptable(0, 179, 179, 0), 1) << "an even ramp of 179";
    EXPECT_EQ(IsTileSlopeAcceptable(160, 0, 160, 0), 0) << "twist 320";
    EXPECT_EQ(IsTileSlopeAcceptable(100, 0, 0, 0), 1) << "one raised corner twists by 100";
    EXPECT_EQ(IsTileSlopeAcceptable(170, 0, 0, 0), 0) << "by 170";
    EXPECT_EQ(IsTileSlopeAcceptable(0, 170, 0, 0), 0) << "the other diagonal the same";
}

} // namespace
