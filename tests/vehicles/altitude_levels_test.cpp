// Altitude levels: reserving levels over a cell, the band arithmetic of the level plan, a flier's range of
// levels and the byte a planned band writes.
#include "fixtures/air_fixture.h"
#include "objects/map_cells.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

namespace altitude_levels_test {

uint16_t Band(std::initializer_list<int> levels)
{
    uint16_t band = 0;
    for (int level : levels)
        band = uint16_t(band | (1u << level));
    return band;
}

using AltitudeLevels = AirTest;

TEST_F(AltitudeLevels, HoldSetsAndClearsTheLevelsWithTheirMarginHeldToTheColumn)
{
    struct Case
    {
        int from, to, margin;
        uint16_t bits;
    };
    const Case cases[] = {
        {13, 14, 1, 0x7000}, // bits 12-14 only: nothing spills into bit 15
        {0, 0, 1, 0x0003},   {5, 3, 1, 0x007C}, {4, 4, 0, 0x0010}, {14, 14, 2, 0x7000}, {-3, -2, 1, 0x0000},
    };
    for (const Case& c : cases) {
        AirMarkGrid.At(5, 5) = 0x8000;
        HoldAltitudeLevels(1, 5, 5, c.from, c.to, c.margin);
        EXPECT_EQ(AirMarkGrid.Get(5, 5), uint16_t(0x8000 | c.bits)) << c.from << ".." << c.to << " +-" << c.margin;
        HoldAltitudeLevels(0, 5, 5, c.from, c.to, c.margin);
        EXPECT_EQ(AirMarkGrid.Get(5, 5), 0x8000) << "clearing leaves the hovering bit";
    }
}

TEST_F(AltitudeLevels, NearestLevelSearchesUpFirst)
{
    EXPECT_EQ(NearestLevel(Band({2, 6}), 4), 6) << "at equal distance the higher level is found first";
    EXPECT_EQ(NearestLevel(Band({2, 5}), 4), 5);
    EXPECT_EQ(NearestLevel(Band({2, 7}), 4), 2);
    EXPECT_EQ(NearestLevel(Band({0}), 14), 0);
    EXPECT_EQ(NearestLevel(0, 4), -1);
}

TEST_F(AltitudeLevels, BandArithmetic)
{
    // Widening adds the free neighbours of the band whose margin is free too.
    int32_t changed = 0;
    EXPECT_EQ(WidenLevelBand(Band({5}), 0, changed, 1), Band({4, 5, 6}));
    EXPECT_EQ(changed, 1);
    changed = 0;
    EXPECT_EQ(WidenLevelBand(Band({5}), Band({7}), changed, 1), Band({4, 5}));
    changed = 0;
    EXPECT_EQ(WidenLevelBand(Band({5}), Band({3, 7}), changed, 1), Band({5}));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(WidenLevelBand(Band({14}), 0, changed, 1), Band({13, 14})) << "levels past 14 count as free";

    // Reachable: levels with three free levels around that the previous band reaches within one, risen.
    EXPECT_EQ(ReachableLevels(Band({4}), 0, 0, 1, 1), Band({3, 4, 5}));
    EXPECT_EQ(ReachableLevels(Band({4}), 0, 2, 1, 1), Band({1, 2, 3})) << "the next cell lies two levels higher";
    EXPECT_EQ(ReachableLevels(Band({4}), Band({5}), 0, 1, 1), Band({3})) << "4 and 5 have a blocked neighbour";
    EXPECT_EQ(ReachableLevels(Band({0}), 0, 0, 1, 1), Band({0, 1}));
    EXPECT_EQ(ReachableLevels(0, 0, 0, 1, 1), 0);

    // The shortest run from one band through another into a third.
    EXPECT_EQ(ShortestLevelSpan(Band({2}), Band({2, 3, 4, 5}), Band({5})), Band({2, 3, 4, 5}));
    EXPECT_EQ(ShortestLevelSpan(Band({2, 6}), Band({2, 3, 4, 5, 6}), Band({4})), Band({2, 3, 4}));
    EXPECT_EQ(ShortestLevelSpan(Band({6}), Band({3, 4, 5, 6}), Band({3})), Band({3, 4, 5, 6})) << "downwards";
    EXPECT_EQ(ShortestLevelSpan(Band({2}), Band({2, 4}), Band({4})), 0) << "a gap breaks the run";
}

TEST_F(AltitudeLevels, APlannedBandEntersHighAndLeavesLowUnlessRising)
{
    EXPECT_EQ(AltitudeByteOfBand(Band({3, 4, 5}), false), 0x46);
    EXPECT_EQ(AltitudeByteOfBand(Band({3, 4, 5}), true), 0x64);
    EXPECT_EQ(AltitudeByteOfBand(Band({0}), false), 0x11);
    EXPECT_EQ(AltitudeByteOfBand(0, false), 0);
}

TEST_F(AltitudeLevels, AFliersRangeOfLevels)
{
    CVehicle* flier = Vehicle("Glider", 5, 5);
    CVehicle* rover = Vehicle("Rover", 6, 5);
    struct Case
    {
        uint64_t queue;
        int level;
        int expected;
    };
    const Case cases[] = {
        {3, -1, 0},   {3, 0, 1},    {3, 2, 1},    {3, 3, 0},    // only the current level: everything below it
        {0x53, 0, 0}, {0x53, 1, 1}, {0x53, 5, 1}, {0x53, 6, 0}, // current 3, next 5: 1 ... 5
        {0x35, 1, 1}, {0x35, 6, 0}, {0x11, 1, 1}, {0x11, 2, 0}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        flier->altitudeQueue = c.queue;
        EXPECT_EQ(flier->IsInAltitudeRange(c.level), c.expected) << std::hex << c.queue << std::dec << " " << c.level;
        rover->altitudeQueue = c.queue;
        EXPECT_EQ(rover->IsInAltitudeRange(c.level), 0) << "ground vehicles fly at no level";
    }
}

TEST_F(AltitudeLevels, TheLevelLookupFindsTheFlierHoldingALevel)
{
    CVehicle* low = Hovering("Glider", 9, 9, 1);
    CVehicle* high = Hovering("Glider", 9, 9, 5);
    CMapObject* found = nullptr;
    NextMarkedObjectInCell(9, 9, 2, found);
    EXPECT_EQ(found, low);
    ReleaseRef(found);
    NextMarkedObjectInCell(9, 9, 6, found);
    EXPECT_EQ(found, high);
    ReleaseRef(found);
    NextMarkedObjectInCell(9, 9, 9, found);
    EXPECT_EQ(found, nullptr);

    // Leaving the grid gives back a flier's levels but not those another flier there holds too.
    high->altitudeQueue = 0x44; // now at level 3, covering 2 to 4
    low->RemoveFromMap(1);
    EXPECT_EQ(AirMarkGrid.Get(9, 9) & 0x0003, 0) << "levels 0 and 1 were the low flier's alone";
    EXPECT_NE(AirMarkGrid.Get(9, 9) & 0x0004, 0) << "the high flier still covers level 2";
}

} // namespace
