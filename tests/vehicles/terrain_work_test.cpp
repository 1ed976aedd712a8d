/*
 * Runs the terrain work of builder vehicles and the editor's tunnel digging on a small world and
 * compares the grids with expected values. A test gives a vehicle a build mode and a line of
 * cells; each piece is then checked, started and stepped until the step answers 0, and
 * NextWorkPiece moves on along the line. Some tests call the planning or join helpers directly
 * instead. Results are read back from the height, cell, floor and tunnel grids, often as text. The
 * runs of a test share these grids, so runs that are compared lie on rows well apart.
 */
#include "vehicles/terrain_work_fixture.h"

#include "editor/classic_random.h"
#include "editor/line_tools.h"
#include "vehicles/line_plans.h"
#include "vehicles/terrain_work.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace terrain_work_test {

// Writes each change as "x,y:kind>target" with a space after it, in array order. An expected
// string must therefore end with a space, and it fixes the order of the points as well as their
// values.
std::string Changes(const CHeightChangeArray& changes)
{
    std::string out;
    for (const HeightChange& change : changes)
        out += std::to_string(change.x) + "," + std::to_string(change.y) + ":" + std::to_string(change.kind) + ">" +
               std::to_string(change.target) + " ";
    return out;
}

std::vector<CPoint3> Cells(std::initializer_list<CPoint3> cells)
{
    return cells;
}

class TerrainWork : public TerrainWorkTest
{
};

// The trench plan around the first line cell: what comes before and after it decides the kinds, the world's
// edges and the inner corner of a staircase leave points out. Flat ground at 2048: trench points go to 1888
// inside and 1968 at the ends, banks to 2176 and 2112.
TEST_F(TerrainWork, TrenchPlansByNeighboursEdgesAndStaircases)
{
    struct Case
    {
        const char* name;
        std::vector<CPoint3> line;
        // The cell dug just before the first line cell, which tells where the trench comes from. A
        // default point stands for no such cell.
        CPoint3 last;
        // The cell before the last one; it matters where two turns follow each other. With (19,19)
        // here and (19,20) as last, the turn down at (20,20) has its second row at (20,19) and a
        // bank at (20,18); without it the second row is (21,20) and no bank is planned.
        CPoint3 previous;
        // Kinds 0 and 1 are the line's own points, 2 and 3 the second row, 4 and 5 the banks, the
        // even one inside the trench and the odd one at its ends. From a mean of 2048 the targets
        // are 160 or 80 lower for the trench and 128 or 64 higher for the banks.
        const char* expected;
    };
    const CPoint3 none{};
    // A single cell is laid out as if the line ran along y: second row at x + 1, banks at x - 1
    // and x + 2. At x 63 the points 64 and 65 fall off the world, which leaves (63,20) and the
    // bank (62,20). The staircase start has no bank at (19,20), because the later cell (19,19)
    // runs along x and has its second row there.
    const std::vector<Case> cases = {
        {"one cell", Cells({{20, 20, 1}}), none, none, "20,20:1>1968 21,20:3>1968 19,20:5>2112 22,20:5>2112 "},
        {"at the right edge", Cells({{63, 20, 1}}), none, none, "63,20:1>1968 62,20:5>2112 "},
        {"one in from the right edge", Cells({{62, 20, 1}}), none, none, "62,20:1>1968 63,20:3>1968 61,20:5>2112 "},
        {"at the bottom edge along x", Cells({{20, 63, 1}, {21, 63, 1}}), none, none, "20,63:1>1968 20,62:5>2112 "},
        {"start of a staircase", Cells({{20, 20, 1}, {20, 19, 1}, {19, 19, 1}}), none, none,
         "20,20:1>1968 21,20:3>1968 22,20:5>2112 "},
        {"inside along y",
         Cells({{20, 20, 1}, {20, 21, 1}}),
         {20, 19, 1},
         none,
         "20,20:0>1888 21,20:2>1888 19,20:4>2176 22,20:4>2176 "},
        {"end along y",
         Cells({{20, 20, 1}}),
         {20, 19, 1},
         none,
         "20,20:1>1968 21,20:3>1968 19,20:5>2112 22,20:5>2112 "},
        {"end along x",
         Cells({{20, 20, 1}}),
         {19, 20, 1},
         none,
         "20,20:1>1968 20,21:3>1968 20,19:5>2112 20,22:5>2112 "},
        {"turn toward smaller x",
         Cells({{20, 20, 1}, {19, 20, 1}}),
         {20, 19, 1},
         none,
         "20,20:0>1888 21,20:2>1888 22,20:4>2176 "},
        {"turn toward larger x", Cells({{20, 20, 1}, {21, 20, 1}}), {20, 19, 1}, none, "20,20:0>1888 19,20:4>2176 "},
        {"inside along x",
         Cells({{20, 20, 1}, {21, 20, 1}}),
         {19, 20, 1},
         none,
         "20,20:0>1888 20,21:2>1888 20,19:4>2176 20,22:4>2176 "},
        {"down a stair after a stair",
         Cells({{20, 20, 1}, {20, 21, 1}}),
         {19, 20, 1},
         {19, 19, 1},
         "20,20:0>1888 20,19:2>1888 20,18:4>2176 "},
        {"down a stair", Cells({{20, 20, 1}, {20, 21, 1}}), {19, 20, 1}, none, "20,20:0>1888 21,20:2>1888 "},
        {"up from a turn",
         Cells({{20, 20, 1}, {20, 19, 1}}),
         {19, 20, 1},
         none,
         "20,20:0>1888 20,21:2>1888 20,22:4>2176 "},
        {"staircase inside along x",
         Cells({{20, 20, 1}, {19, 20, 1}, {19, 19, 1}}),
         {21, 20, 1},
         none,
         "20,20:0>1888 20,21:2>1888 20,22:4>2176 "},
    };
    CBuilderVehicle* digger = Builder(10, 10);
    digger->SetBuildMode(kBuildTrench);
    for (const Case& c : cases) {
        digger->line.SetSize(0);
        for (const CPoint3& cell : c.line)
            digger->line.Add(cell);
        digger->lastCell = c.last;
        digger->previousCell = c.previous;
        // The plan is called without StartGroundPiece, so the counter is set by hand to the 20
        // ticks of a trench cell.
        digger->workCounter = 20;
        digger->PlanTrenchHeightChanges();
        EXPECT_EQ(Changes(digger->heightChanges), c.expected) << c.name;
    }
}

// Points that may not change, or need not, are left out; the mean of the rest sets the targets.
TEST_F(TerrainWork, TrenchFilterLeavesOutPinnedWetWorkedAndFarPoints)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        const char* expected;
    };
    // A building on cell (22,19) pins point (22,20) because that point is one of the cell's
    // corners. A point dropped for being high or deep enough still counts in the mean: with a bank
    // at 2300 it is (3 * 2048 + 2300) / 4 = 2111, so the trench goes to 2031, and the bank target
    // of 2175 is already exceeded. Liquid at 1980 stands above the trench target 1968 and drops
    // the point, while 1950 does not.
    const std::vector<Case> cases = {
        {"a building pins a point", [] { CellGrid.At(22, 19) = WithCellOccupancy(0, 0, 4); },
         "20,20:1>1968 21,20:3>1968 19,20:5>2112 "},
        {"surface code 1", [] { TerrainGrid.At(19, 20) = 1; }, "20,20:1>1968 21,20:3>1968 22,20:5>2112 "},
        {"a water cell", [] { CellGrid.At(21, 20) = 9; }, "20,20:1>1968 19,20:5>2112 22,20:5>2112 "},
        {"under liquid", [] { LiquidGrid.At(20, 20) = 2100; }, "21,20:3>1968 19,20:5>2112 22,20:5>2112 "},
        {"liquid above the target", [] { LiquidGrid.At(21, 20) = 1980; }, "20,20:1>1968 19,20:5>2112 22,20:5>2112 "},
        {"liquid below the target", [] { LiquidGrid.At(21, 20) = 1950; },
         "20,20:1>1968 21,20:3>1968 19,20:5>2112 22,20:5>2112 "},
        {"a bank already high", [] { HeightGrid.At(22, 20) = 2300; }, "20,20:1>2031 21,20:3>2031 19,20:5>2175 "},
        {"a trench already deep", [] { HeightGrid.At(20, 20) = 1700; }, "21,20:3>1881 19,20:5>2025 22,20:5>2025 "},
    };
    CBuilderVehicle* digger = Builder(10, 10);
    digger->SetBuildMode(kBuildTrench);
    // The cases change the shared grids, so each starts from flat, dry, free ground again;
    // otherwise the liquid or the occupied cell of one case would drop points in the next. It has
    // to run before the case's own preparation.
    auto reset = [] {
        HeightGrid.Fill(2048);
        CellGrid.Fill(0);
        LiquidGrid.Fill(0);
        TerrainGrid.Fill(2);
    };
    for (const Case& c : cases) {
        reset();
        c.prepare();
        digger->line.SetSize(0);
        digger->line.Add(CPoint3{20, 20, 1});
        digger->lastCell = CPoint3{};
        digger->workCounter = 20;
        digger->PlanTrenchHeightChanges();
        EXPECT_EQ(Changes(digger->heightChanges), c.expected) << c.name;
    }
    // Every point left out: the piece does not start.
    reset();
    LiquidGrid.At(20, 20) = LiquidGrid.At(21, 20) = LiquidGrid.At(19, 20) = LiquidGrid.At(22, 20) = 3000;
    EXPECT_EQ(digger->StartGroundPiece(), 0);
}

TEST_F(TerrainWork, ATrenchIsDugStepByStepAndTheSameTwice)
{
    std::vector<CBuilderVehicle*> diggers = {Builder(18, 20), Builder(18, 40)};
    for (CBuilderVehicle* digger : diggers) {
        // Positions have 256 units to a cell, so the shift gives the cell row. Each digger works
        // on its own row, and the second trench is the first one moved by 20 rows.
        const int32_t y = digger->position.y >> 8;
        digger->SetBuildMode(kBuildTrench);
        ASSERT_EQ(digger->SetBuildLine(20, y, 0, 24, y, 0), 1);
        EXPECT_EQ(RunWork(*digger), 5);
        EXPECT_EQ(digger->line.GetSize(), 0);
        EXPECT_EQ(digger->heightChanges.GetSize(), 0);
        EXPECT_EQ(digger->workCounter, -1);
    }
    EXPECT_EQ(GridText(16, 17, 30, 25), GridText(16, 37, 30, 45)) << "two runs leave the same ground";
    // The trench runs along x at y 20; its second row is y 21, its banks y 19 and 22.
    EXPECT_LT(HeightGrid.Get(22, 20), 2048 - 100);
    EXPECT_LT(HeightGrid.Get(22, 21), 2048 - 100);
    EXPECT_GT(HeightGrid.Get(22, 19), 2048 + 100);
    EXPECT_GT(HeightGrid.Get(22, 22), 2048 + 100);
    EXPECT_EQ(HeightGrid.Get(22, 23), 2048);
    EXPECT_EQ(SurfaceCode(22, 20), kWorkedSurfaceCode);
    EXPECT_EQ(SurfaceCode(22, 23), 2);
    EXPECT_EQ(FloorGrid.Get(0, 22, 20), HeightGrid.Get(22, 20)) << "the standing height follows a free cell";
}

// The vehicle stands on the bank of the trench it digs; its cell turns too steep to pass, yet it keeps a way
// out to a passable neighbour.
TEST_F(TerrainWork, AVehicleOnItsFreshTrenchKeepsAWayOut)
{
    CBuilderVehicle* digger = Builder(21, 19);
    digger->SetBuildMode(kBuildTrench);
    ASSERT_EQ(digger->SetBuildLine(20, 20, 0, 22, 20, 0), 1);
    // The cycle is written out here because RunWork would move the vehicle to its work cell before
    // each piece, and this test needs it to stay on the bank at (21,19).
    do {
        ASSERT_EQ(digger->CheckGroundPiece(), 1);
        ASSERT_EQ(digger->StartGroundPiece(), 2);
        while (digger->GroundWorkStep()) {
        }
    } while (digger->NextWorkPiece());
    const uint32_t own = CellGrid.Get(21, 19);
    ASSERT_GE(CellKind(own), 8) << "the bank cell is too steep now";
    ASSERT_LT(CellKind(CellGrid.Get(21, 18)), 8);
    EXPECT_TRUE(own & CellEdgeBit(0, kEdgeNorth)) << "joined to its northern neighbour";
}

// Work along the world's last column and row writes no height, cell word, flag or tile beyond the world.
TEST_F(TerrainWork, WorkAlongTheWorldsEdgeStaysInside)
{
    // Collects column 64 and row 64, the first ones past the cells 0 to 63, from six grids.
    // Comparing the text from before and after shows any write that slipped over the edge, such as
    // the second row of a trench along x 63, which would lie at x 64.
    auto outside = [] {
        std::string out;
        for (int32_t i = 0; i <= 64; ++i)
            for (auto [x, y] : {std::pair{64, i}, std::pair{i, 64}})
                out += std::to_string(HeightGrid.Get(x, y)) + std::to_string(CellGrid.Get(x, y)) +
                       std::to_string(TerrainGrid.Get(x, y)) + std::to_string(TileGrid.Get(x, y)) +
                       std::to_string(TunnelGrid.Get(x, y)) + std::to_string(FloorGrid.Get(1, x, y)) + " ";
        return out;
    };
    const std::string before = outside();
    CBuilderVehicle* digger = Builder(61, 18);
    digger->SetBuildMode(kBuildTrench);
    ASSERT_EQ(digger->SetBuildLine(63, 20, 0, 63, 24, 0), 1);
    RunWork(*digger);
    EXPECT_LT(HeightGrid.Get(63, 22), 2048) << "the last column is dug";
    CBuilderVehicle* other = Builder(20, 61);
    other->SetBuildMode(kBuildTrench);
    ASSERT_EQ(other->SetBuildLine(20, 63, 0, 24, 63, 0), 1);
    RunWork(*other);
    // Gives the wide tunnel an existing tunnel cell to start from, right before its first cell at
    // x 59.
    CellGrid.At(58, 40) |= kCellTunnelLevel;
    EXPECT_EQ(DigWideTunnel(*world, 59, 40, 63, 40, 16), 1);
    EXPECT_TRUE(CellGrid.Get(63, 40) & kCellTunnelLevel);
    EXPECT_EQ(outside(), before);
}

TEST_F(TerrainWork, AnInterruptedTrenchPieceIsPlannedAgainFromThePresentHeights)
{
    CBuilderVehicle* digger = Builder(18, 20);
    digger->SetBuildMode(kBuildTrench);
    ASSERT_EQ(digger->SetBuildLine(20, 20, 0, 20, 20, 0), 1);
    EXPECT_EQ(RunPiece(*digger, 5), 2);
    // A trench cell starts at 20 ticks and five steps were taken, which leaves 15.
    EXPECT_EQ(digger->workCounter, 15);
    EXPECT_LT(HeightGrid.Get(20, 20), 2048);
    digger->RefreshTerrainWork();
    // The vehicle comes back to the same piece: it digs on from where it stopped to the same depth.
    RunPiece(*digger);
    EXPECT_EQ(digger->NextWorkPiece(), 0);
    const int32_t interrupted = HeightGrid.Get(20, 20);
    CBuilderVehicle* other = Builder(18, 40);
    other->SetBuildMode(kBuildTrench);
    ASSERT_EQ(other->SetBuildLine(20, 40, 0, 20, 40, 0), 1);
    RunWork(*other);
    // The second plan takes its mean from ground that is already partly dug and banked, so its
    // targets can differ a little from those of an uninterrupted piece. Hence a tolerance of 40
    // instead of equal heights.
    EXPECT_LE(std::abs(interrupted - HeightGrid.Get(20, 40)), 40);
}

// A patch point 600 above its surroundings lies beyond the levelling's reach; one 100 above is brought down to
// the mean of the points that need work.
TEST_F(TerrainWork, LevellingLeavesOutliersAndFlattensThePatch)
{
    CBuilderVehicle* dozer = Builder(18, 20);
    dozer->SetBuildMode(kBuildFlatTerrain);
    HeightGrid.At(21, 20) = 2048 + 600;
    HeightGrid.At(20, 21) = 2048 + 100;
    HeightGrid.At(21, 21) = 2048 + 60;
    ASSERT_EQ(dozer->SetBuildLine(20, 20, 0, 20, 20, 0), 1);
    ASSERT_EQ(dozer->CheckGroundPiece(), 1);
    // Mean of the 16 points around: (13 * 2048 + 2648 + 2148 + 2108) / 16 = 2095.
    EXPECT_EQ(dozer->flattenMask, 0b0101) << "points (20,20) and (20,21): 47 and 53 off the mean";
    EXPECT_EQ(dozer->flattenHeight, (2048 + 2148) / 2);
    // The ticks are the factor 64 times the summed distance of the chosen points from 2098, over
    // 256: 64 * 100 / 256 = 25. The step is the largest distance from the mean, 53, divided by
    // these ticks, which is 2 in whole numbers. 25 steps of 2 are just the 50 each point has to
    // move.
    EXPECT_EQ(dozer->workCounter, 64 * (50 + 50) / 256);
    EXPECT_EQ(dozer->flattenStep, 53 / 25);
    ASSERT_EQ(dozer->StartGroundPiece(), 2);
    while (dozer->GroundWorkStep()) {
    }
    EXPECT_EQ(HeightGrid.Get(20, 20), 2098);
    EXPECT_EQ(HeightGrid.Get(20, 21), 2098);
    EXPECT_EQ(HeightGrid.Get(21, 20), 2648) << "the outlier stays";
    EXPECT_EQ(HeightGrid.Get(21, 21), 2108) << "close enough to the mean";
    EXPECT_EQ(dozer->flattenMask, 0);
    EXPECT_EQ(dozer->workCounter, -1);

    // Nothing left to level: the check fails.
    dozer->line.SetSize(0);
    ASSERT_EQ(dozer->SetBuildLine(30, 30, 0, 30, 30, 0), 1);
    EXPECT_EQ(dozer->CheckGroundPiece(), 0);
    dozer->line.SetSize(0);
    EXPECT_EQ(dozer->CheckGroundPiece(), 0) << "an empty line";
}

// Look numbers keep to their group of 16: a narrow line varies all but its ends, a wide one from its third
// cell to its third-last.
TEST_F(TerrainWork, TunnelLooksByIndexWidthAndGroup)
{
    struct Case
    {
        int32_t base;
        int32_t count;
        bool wide;
        const char* expected;
    };
    // A varied cell gets the base plus its index modulo 4, wrapped inside the group of 16: base 30
    // at index 2 would be 32 and becomes 16. The other cells show the base itself. A wide line of
    // 5 varies only index 2, hence the single 18; one of 8 varies indices 2 to 5, giving 18 19 16
    // 17.
    for (const Case& c : {Case{16, 5, false, "16 17 18 19 16 "}, Case{16, 5, true, "16 16 18 16 16 "},
                          Case{16, 8, true, "16 16 18 19 16 17 16 16 "}, Case{30, 5, false, "30 31 16 17 30 "},
                          Case{0, 2, false, "0 0 "}, Case{48, 1, true, "48 "}}) {
        std::string looks;
        for (int32_t i = 0; i < c.count; ++i)
            looks += std::to_string(TunnelLook(c.base, i, c.count, c.wide)) + " ";
        EXPECT_EQ(looks, c.expected) << c.base << " " << c.count << " " << c.wide;
    }
}

TEST_F(TerrainWork, ATunnelIsDugCellByCellWithItsLooks)
{
    CellGrid.At(20, 30) |= kCellTunnelLevel; // the entrance
    FloorGrid.At(1, 20, 30) = 2048;
    CBuilderVehicle* miner = Builder(20, 30, 1);
    miner->SetBuildMode(kBuildNarrowTunnel);
    ASSERT_EQ(miner->SetBuildLine(21, 30, 1, 25, 30, 1), 1);
    EXPECT_EQ(RunWork(*miner), 5);
    std::string looks, floors;
    for (int32_t x = 21; x <= 25; ++x) {
        looks += std::to_string(TunnelGrid.Get(x, 30)) + " ";
        floors += std::to_string(FloorGrid.Get(1, x, 30)) + " ";
        EXPECT_TRUE(CellGrid.Get(x, 30) & kCellTunnelLevel);
    }
    EXPECT_EQ(looks, "16 17 18 19 16 ");
    EXPECT_EQ(floors, "2048 2048 2048 2048 2048 ");

    // The editor digs the same line the same way; a dug cell is not lowered again.
    CellGrid.At(20, 40) |= kCellTunnelLevel;
    FloorGrid.At(1, 20, 40) = 2048;
    // The last argument is the first look, 16 as in the Digger type; another value would make the
    // two tunnels differ in their tunnel bytes.
    EXPECT_EQ(DigNarrowTunnel(*world, 21, 40, 25, 40, 16), 1);
    EXPECT_EQ(GridText(19, 29, 27, 32), GridText(19, 39, 27, 42));
    EXPECT_EQ(DigNarrowTunnel(*world, 21, 40, 25, 40, 16), 1);
    EXPECT_EQ(FloorGrid.Get(1, 22, 40), 2048);
    // A wide tunnel, by the vehicle and by the editor.
    for (int32_t y : {14, 24}) {
        // A wide tunnel covers three rows, so its entrance needs the rows above and below the line
        // as well.
        for (int32_t dy = -1; dy <= 1; ++dy) {
            CellGrid.At(20, y + dy) |= kCellTunnelLevel;
            FloorGrid.At(1, 20, y + dy) = 2048;
        }
    }
    CBuilderVehicle* wide = Builder(20, 14, 1);
    wide->SetBuildMode(kBuildWideTunnel);
    ASSERT_EQ(wide->SetBuildLine(21, 14, 1, 25, 14, 1), 1);
    EXPECT_EQ(RunWork(*wide), 10);
    EXPECT_EQ(DigWideTunnel(*world, 21, 24, 25, 24, 16), 1);
    EXPECT_EQ(GridText(19, 12, 27, 17), GridText(19, 22, 27, 27));
    // Two untouched areas would also compare equal; look 18, which only the third of five cells
    // gets, proves that the tunnel was dug.
    EXPECT_NE(GridText(19, 12, 27, 17).find("/t18 "), std::string::npos) << "a middle cell's look";

    // Rock ends the tunnel for good.
    CellGrid.At(20, 50) |= kCellTunnelLevel;
    TunnelGrid.At(23, 50) = kTunnelRockByte;
    // The call still answers 1 although the rock at x 23 stops it: x 22 is dug and x 24 is not.
    EXPECT_EQ(DigNarrowTunnel(*world, 21, 50, 25, 50, 16), 1);
    EXPECT_TRUE(CellGrid.Get(22, 50) & kCellTunnelLevel);
    EXPECT_FALSE(CellGrid.Get(24, 50) & kCellTunnelLevel);
}

TEST_F(TerrainWork, EditorTunnelLooksComeFromTheMaskAndGroup)
{
    CClassicRandom random;
    for (int i = 0; i < 50; ++i) {
        // Mask 0x0012 has bits 1 and 4 set, and group 2 starts at 2 * 16 = 32, so only 33 and 36
        // may come up. Fifty draws give both a chance to appear. An empty mask has nothing to pick
        // and answers -1.
        const int32_t look = PickTunnelLook(0x0012, 2, random);
        EXPECT_TRUE(look == 33 || look == 36) << look;
    }
    EXPECT_EQ(PickTunnelLook(0, 1, random), -1);
    // Bit 15 of the last group, 3, gives 3 * 16 + 15 = 63.
    EXPECT_EQ(PickTunnelLook(0x8000, 9, random), 63) << "a group beyond the dug looks is kept to the last";
}

// The cell words as the conversion leaves them (the world's derivation, which would follow, is held back).
TEST_F(TerrainWork, ConvertingACellByLayer)
{
    world->worldFlags |= CWorld::kHoldUpdates;
    CBuilderVehicle* digger = Builder(19, 20);
    digger->SetBuildMode(kBuildConvertCell);
    ASSERT_EQ(digger->AddBuildPoint(20, 20, 0), 1);
    EXPECT_EQ(digger->CheckGroundPiece(), 1);
    ASSERT_EQ(digger->StartGroundPiece(), 2);
    // The cell word already changes at the start of the piece; the 10 ticks that follow only let
    // the work time pass.
    EXPECT_EQ(CellKind(CellGrid.Get(20, 20)), 4);
    EXPECT_EQ(digger->workCounter, 10);
    int32_t ticks = 0;
    while (digger->GroundWorkStep())
        ++ticks;
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(digger->workCounter, -1);
    EXPECT_EQ(digger->StartGroundPiece(), 0) << "a converted cell is not converted again";

    CBuilderVehicle* miner = Builder(20, 31, 1);
    miner->SetBuildMode(kBuildConvertCell);
    CellGrid.At(20, 30) |= kCellTunnelLevel;
    // On layer 1 the conversion closes the tunnel cell instead of changing the kind of the ground
    // above it.
    miner->line.Add(CPoint3{20, 30, 1});
    ASSERT_EQ(miner->StartGroundPiece(), 2);
    EXPECT_FALSE(CellGrid.Get(20, 30) & kCellTunnelLevel) << "the tunnel cell is closed";
    miner->line.SetSize(0);
    EXPECT_EQ(miner->StartGroundPiece(), 0);
}

// A vehicle whose cell is no longer passable keeps one join to a passable neighbour; the join of a diagonal
// or southern neighbour is held by that neighbour.
TEST_F(TerrainWork, TheVehicleKeepsAJoinToAPassableNeighbour)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> passable; // neighbour offsets
        // The neighbour offset of the cell whose word holds the join. A join between two cells is
        // one bit in one of them: north, north-east, west and north-west lie in the vehicle's own
        // cell, the other four in the neighbour under the opposite direction. East of (20,20) is
        // thus the west bit of (21,20).
        int holderDx, holderDy;
        uint32_t bit;
    };
    // Neighbours are tried clockwise from north, which the cases with two passable cells show:
    // north wins over east, north-east over south, south-east over west, and west over north-west.
    const std::vector<Case> cases = {
        {"north first", {{0, -1}, {1, 0}}, 0, 0, CellEdgeBit(0, kEdgeNorth)},
        {"north-east", {{1, -1}, {0, 1}}, 0, 0, CellEdgeBit(0, kEdgeNorthEast)},
        {"east", {{1, 0}}, 1, 0, CellEdgeBit(0, kEdgeWest)},
        {"south-east", {{1, 1}, {-1, 0}}, 1, 1, CellEdgeBit(0, kEdgeNorthWest)},
        {"south", {{0, 1}}, 0, 1, CellEdgeBit(0, kEdgeNorth)},
        {"south-west", {{-1, 1}}, -1, 1, CellEdgeBit(0, kEdgeNorthEast)},
        {"west", {{-1, 0}, {-1, -1}}, 0, 0, CellEdgeBit(0, kEdgeWest)},
        {"north-west", {{-1, -1}}, 0, 0, CellEdgeBit(0, kEdgeNorthWest)},
    };
    for (const Case& c : cases) {
        for (int y = 18; y <= 22; ++y)
            for (int x = 18; x <= 22; ++x)
                CellGrid.At(x, y) = 11;
        for (auto [dx, dy] : c.passable)
            CellGrid.At(20 + dx, 20 + dy) = 0;
        RepairJoinsAt(20, 20, 0);
        EXPECT_EQ(CellGrid.Get(20 + c.holderDx, 20 + c.holderDy) & 0xF0, c.bit) << c.name;
        uint32_t others = 0;
        for (int y = 18; y <= 22; ++y)
            for (int x = 18; x <= 22; ++x)
                others += (x != 20 + c.holderDx || y != 20 + c.holderDy) ? CellGrid.Get(x, y) & 0xF0 : 0;
        EXPECT_EQ(others, 0u) << c.name;
        // A join that already exists is kept as the only one.
        RepairJoinsAt(20, 20, 0);
        EXPECT_EQ(CellGrid.Get(20 + c.holderDx, 20 + c.holderDy) & 0xF0, c.bit) << c.name;
    }
    // A passable cell needs no join.
    CellGrid.At(20, 20) = 0;
    CellGrid.At(20, 19) = 0;
    CellGrid.At(20, 20) &= ~0xF0u;
    RepairJoinsAt(20, 20, 0);
    EXPECT_EQ(CellGrid.Get(20, 20) & 0xF0, 0u);
}

} // namespace

namespace terrain_work_test {

// Through the work cycle itself: the vehicle stands on the map within reach of every cell of the line, each
// piece a command, ticked until the cycle is over.
TEST_F(TerrainWork, TheWorkCycleDigsTheSameTrenchAsThePieceSteps)
{
    auto heights = [](int32_t y0) {
        std::string out;
        for (int32_t y = y0; y < y0 + 6; ++y)
            for (int32_t x = 17; x < 27; ++x)
                out += std::to_string(HeightGrid.Get(x, y)) + "/" + std::to_string(SurfaceCode(x, y)) + " ";
        return out;
    };
    CBuilderVehicle* cycled = Builder(21, 22);
    // The vehicle stands on row 22, which becomes a bank of its own trench, and must stay in reach
    // of the whole line while the ground below it rises.
    ASSERT_EQ(cycled->MoveToCell(21, 22, 0, 0, 1), 1);
    cycled->SetBuildMode(kBuildTrench);
    ASSERT_EQ(cycled->SetBuildLine(20, 20, 0, 23, 20, 0), 1);
    int32_t pieces = 0;
    do {
        ASSERT_EQ(cycled->CanWorkHere(), 1);
        // BuildLinePiece gives the command, ProcessCommand takes it up, and Update runs it until
        // the state is back at 0. The limit of 1000 ticks turns a cycle that never ends into a
        // failure instead of a hang.
        cycled->BuildLinePiece();
        cycled->ProcessCommand();
        int32_t ticks = 0;
        for (; cycled->GetState() != 0 && ticks < 1000; ++ticks)
            cycled->Update();
        ASSERT_LT(ticks, 1000);
        ++pieces;
    } while (cycled->NextWorkPiece());
    EXPECT_EQ(pieces, 4);

    CBuilderVehicle* stepped = Builder(21, 42);
    stepped->SetBuildMode(kBuildTrench);
    ASSERT_EQ(stepped->SetBuildLine(20, 40, 0, 23, 40, 0), 1);
    RunWork(*stepped);
    // Makes sure that a trench was dug at all, since two flat areas would pass the comparison
    // below too.
    EXPECT_LT(HeightGrid.Get(21, 20), 2048 - 100);
    EXPECT_EQ(heights(18), heights(38));
}

} // namespace
