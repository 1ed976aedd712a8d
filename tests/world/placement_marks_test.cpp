// Placement marks and the cell tests, checked as text dumps of the mark fields.
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "fixtures/map_fixture.h"
#include "fixtures/object_fixture.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "world/placement_marks.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace placement_marks_test {

// One row a line: '.' no mark, 1-9, then a (10) to v (31).
std::string DumpMarks(int left, int top, int right, int bottom, int layer)
{
    std::string out;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const int mark = GetCellMarkAt(x, y, layer);
            // Letters continue after 9, so 17 prints as 'h', 20 as 'k' and 31, the highest mark,
            // as 'v'. Each mark takes one character, which keeps columns in the text aligned with
            // cells.
            out += mark == 0 ? '.' : mark < 10 ? char('0' + mark) : char('a' + mark - 10);
        }
        out += '\n';
    }
    return out;
}

// Adds to what the array already holds. The third value of a point is no height here: depending on
// the test it is a pass flag, a class or a layer.
void Cells(CPoint3Array& out, std::initializer_list<CPoint3> points)
{
    for (const CPoint3& p : points)
        out.Add(p);
}

// Gives each test empty mark fields and a world that covers only part of the map, so that cells
// outside the world can be checked as well. The bounds follow from the border: 16 + 2 + 1 = 19 and
// 31 - 2 - 1 = 28, both included.
class PlacementMarks : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetMapSpace();
        world = std::make_unique<CWorld>();
        ASSERT_TRUE(world->CreateGrids(16, 16, 16, 16)); // cells 16..31
        world->border = 2;                               // placement bounds 19..28
    }
    void TearDown() override
    {
        // The world goes before the shared map space is reset, the reverse of the order in SetUp.
        world.reset();
        ResetMapSpace();
    }
    std::string Dump(int layer = 0) { return DumpMarks(16, 16, 32, 32, layer); }

    std::unique_ptr<CWorld> world;
};

TEST_F(PlacementMarks, TheFrameTableFillsItsFirst31Entries)
{
    // A value the fill does not produce in the checked entries, so that an entry left alone can be
    // told from one that was written. Entries 0 to 30 are filled and 31 has to keep its 99.
    for (uint32_t& entry : MarkFrameTable)
        entry = 99;
    FillMarkFrameTable();
    EXPECT_EQ(MarkFrameTable[0], 0u);
    EXPECT_EQ(MarkFrameTable[3], 5u);
    EXPECT_EQ(MarkFrameTable[9], 6u);
    EXPECT_EQ(MarkFrameTable[14], 6u);
    EXPECT_EQ(MarkFrameTable[27], 63u);
    EXPECT_EQ(MarkFrameTable[30], 7u);
    EXPECT_EQ(MarkFrameTable[31], 99u) << "the renderer's entries beyond stay";
}

TEST_F(PlacementMarks, MarksOfTheTwoLayersKeepToTheirBits)
{
    // The low bits hold other cell data, which marking must leave as it is. A mark is five bits
    // wide, from bit 22 for layer 0 and from bit 27 for layer 1; 31 sets all five, so a mark that
    // spilled over would show in the other layer.
    CellGrid.Set(20, 20, 0x0003F00Fu);
    SetCellMarkAt(20, 20, 0, 31);
    SetCellMarkAt(20, 20, 1, 17);
    EXPECT_EQ(CellGrid.Get(20, 20), 0x0003F00Fu | (31u << 22) | (17u << 27));
    SetCellMarkAt(20, 20, 0, 0);
    EXPECT_EQ(GetCellMarkAt(20, 20, 1), 17);
    EXPECT_EQ(CellGrid.Get(20, 20), 0x0003F00Fu | (17u << 27));
    SetCellMarkAt(-1, 20, 0, 5); // off the map: nothing
    EXPECT_EQ(GetCellMarkAt(-1, 20, 0), 0);
}

TEST_F(PlacementMarks, TheCellTestByFlags)
{
    // The word is a complete cell: the kind in its lowest bits, the occupancy of layer 0 from bit
    // 12 and that of layer 1 from bit 15. That is why occupied ground uses 1 << 12 and the
    // occupied tunnel 1 << 15.
    struct Case
    {
        const char* name;
        uint32_t word;
        uint8_t terrain;
        int layer;
        int flags;
        bool pass;
    };
    const uint32_t tunnel = kCellTunnelLevel;
    const Case cases[] = {
        {"free ground", 0x0, 0, 0, kCellTestGround, true},
        {"occupied ground", 1u << 12, 0, 0, kCellTestGround, false},
        {"bridge", kKindBridge, 0, 0, kCellTestGround, false},
        {"bridge counted free", kKindBridge, 0, 0, kCellTestGround | kCellTestBridgeFree, true},
        {"lava shore", kKindLavaShore, 0, 0, kCellTestGround, true},
        {"lava shore excluded", kKindLavaShore, 0, 0, kCellTestGround | kCellTestNoLavaShore, false},
        {"water for ground", 9, 0, 0, kCellTestGround, false},
        {"water for water", 9, 0, 0, kCellTestWater, true},
        {"no flags", 0x0, 0, 0, 0, false},
        {"tunnel layer with the level", tunnel | 12, 0, 1, kCellTestGround, true},
        {"tunnel layer without it", 0x0, 0, 1, kCellTestGround, false},
        {"tunnel layer occupied", tunnel | (1u << 15), 0, 1, kCellTestGround, false},
        {"excavation free", 0x0, 0, 0, kCellTestExcavation, true},
        {"excavation water", 8, 0, 0, kCellTestExcavation, false},
        {"excavation occupied", 2u << 12, 0, 0, kCellTestExcavation, false},
        {"excavation bridge", kKindBridge, 0, 0, kCellTestExcavation, false},
        {"excavation terrain 1", 0x0, 9, 0, kCellTestExcavation, false},
        {"excavation lava shore", kKindLavaShore, 0, 0, kCellTestExcavation | kCellTestNoLavaShore, false},
        {"excavation lava shore allowed", kKindLavaShore, 0, 0, kCellTestExcavation, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both grids are written for each case, so nothing of the previous one remains in the
        // cell.
        CellGrid.Set(22, 22, c.word);
        TerrainGrid.Set(22, 22, c.terrain);
        EXPECT_EQ(CellTest(*world, 22, 22, c.layer, 1, c.flags), c.pass);
        EXPECT_TRUE(CellTest(*world, 22, 22, c.layer, 0, c.flags)) << "switch 0: the bounds alone";
    }
    CellGrid.Set(22, 22, 0);
    // With the switch and flags at 0 only the bounds can refuse a cell. The pairs 18 and 19, 28
    // and 29 sit on either side of them.
    EXPECT_FALSE(CellTest(*world, 18, 22, 0, 0, 0)) << "the first column inside the border";
    EXPECT_TRUE(CellTest(*world, 19, 22, 0, 0, 0));
    EXPECT_TRUE(CellTest(*world, 28, 28, 0, 0, 0));
    EXPECT_FALSE(CellTest(*world, 29, 22, 0, 0, 0));
    EXPECT_FALSE(CellTest(*world, 22, 29, 0, 0, 0));
}

TEST_F(PlacementMarks, LineMarksShowBadOnFailedOrCoveredCells)
{
    // A cover entry stands for a sector of 4 by 4 cells, so index (6, 5) starts at cell (24, 20).
    // Its value is a set of side bits.
    SectorCoverGrid.At(0, 6, 5) = 0x0004; // cells 24..27 by 20..23 covered for side 4
    CPoint3Array line;
    Cells(line, {{20, 21, 1}, {21, 21, 0}, {24, 21, 1}, {25, 21, 1}});
    // 'k' is the good mark and 'l' the bad one. Cell 21 is bad through its own flag, cells 24 and
    // 25 only because the cover bit matches the side passed in.
    MarkLineCells(line, 0, kMarkWallOk, kMarkWallBad, 0x0004, true);
    EXPECT_EQ(DumpMarks(19, 21, 27, 22, 0), ".kl..ll.\n");
    EXPECT_EQ(DumpMarks(19, 21, 27, 22, 1), "........\n") << "the other layer is untouched";
    // Marking again replaces the earlier marks directly, with no need to withdraw them first.
    MarkLineCells(line, 0, kMarkWallOk, kMarkWallBad, 0x0002, true);
    EXPECT_EQ(DumpMarks(19, 21, 27, 22, 0), ".kl..kk.\n") << "another side sees through the cover";
    MarkLineCells(line, 0, kMarkWallOk, kMarkWallBad, 0x0004, false);
    EXPECT_EQ(DumpMarks(19, 21, 27, 22, 0), "........\n");
}

TEST_F(PlacementMarks, BridgeAndTunnelMarksByClass)
{
    SectorCoverGrid.At(1, 6, 5) = 0x0001;
    CPoint3Array cells;
    // The third value is the class. For bridges class 1 gives 'n', 2 gives 'm' and 3 gives 'o'.
    // Cell 24 has class 1 as well but lies in the covered sector and so gets 'o', the same mark as
    // class 3.
    Cells(cells, {{20, 20, 1}, {21, 20, 2}, {22, 20, 3}, {24, 20, 1}});
    MarkBridgeCells(cells, 1, 0x0001, true);
    EXPECT_EQ(DumpMarks(20, 20, 25, 21, 1), "nmo.o\n");
    MarkBridgeCells(cells, 1, 0x0001, false);
    // For tunnels class 1 gives 'p', and classes 2 and 3 share 'q'. The bridge marks on layer 1
    // were withdrawn just before, so the second dump also shows that tunnel marks stay on layer 0.
    MarkTunnelCells(cells, 0, true);
    EXPECT_EQ(DumpMarks(20, 20, 25, 21, 0), "pqq.p\n") << "tunnels have no cover test";
    EXPECT_EQ(DumpMarks(20, 20, 25, 21, 1), ".....\n");
}

TEST_F(PlacementMarks, AnAreaIsTheSameWithItsCornersInAnyOrderAndWithdrawsWhole)
{
    // The fifth text row is y 20, so the two 9s are water at cells (22, 20) and (23, 20).
    SetCellKinds(16, 16,
                 {"................", "................", "................", "................", "......99........",
                  "................"});
    SectorCoverGrid.At(0, 6, 5) = 0x0001;       // cells 24..27 by 20..23
    const std::string golden = "iiiiiiiiiiii\n" // above the bounds
                               "iihhhhhhhhhh\n"
                               "iihhhiiiiiih\n" // water, then the covered sector
                               "iihhhhhiiiih\n";
    // The same rectangle given from each of its four corners, so the marking has to sort the
    // coordinates itself.
    const int corners[4][4] = {{17, 18, 28, 21}, {28, 21, 17, 18}, {17, 21, 28, 18}, {28, 18, 17, 21}};
    for (const auto& c : corners) {
        // 17 prints as 'h' for a good cell and 18 as 'i' for a bad one. Columns 17 and 18 are bad
        // on every row because the bounds begin at 19.
        MarkArea(*world, c[0], c[1], c[2], c[3], 0, 1, kCellTestGround, 17, 18, 0x0001, true);
        EXPECT_EQ(DumpMarks(17, 18, 29, 22, 0), golden);
        MarkArea(*world, c[0], c[1], c[2], c[3], 0, 1, kCellTestGround, 17, 18, 0x0001, false);
        // Compares with a square outside the world, where nothing was marked, so the expected text
        // is simply 16 empty rows.
        EXPECT_EQ(DumpMarks(16, 16, 32, 32, 0), DumpMarks(0, 0, 16, 16, 0)) << "every cell cleared";
    }
    // Test switch 0: only the bounds and the cover.
    MarkArea(*world, 17, 20, 28, 20, 0, 0, 0, 1, 2, 0x0001, true);
    EXPECT_EQ(DumpMarks(17, 20, 29, 21, 0), "221111122221\n");
}

TEST_F(PlacementMarks, TheRemainingAreaOfASweep)
{
    // A = (20, 20), B = (24, 23), C = (22, 21).
    struct Case
    {
        int mode;
        const char* golden;
    };
    // The remaining area is the rest of the working point's own line, that point included, and the
    // lines still to come. Modes 0 to 3 sweep row by row: 0 right and down, 1 right and up, 2 left
    // and down, 3 left and up. Modes 4 to 7 sweep column by column: 4 down and right, 5 down and
    // left, 6 up and right, 7 up and left. Mode 8 marks nothing.
    const Case cases[] = {
        {0, ".....\n..111\n11111\n11111\n"}, {1, "11111\n..111\n.....\n.....\n"}, {2, ".....\n111..\n11111\n11111\n"},
        {3, "11111\n111..\n.....\n.....\n"}, {4, "...11\n..111\n..111\n..111\n"}, {5, "11...\n111..\n111..\n111..\n"},
        {6, "..111\n..111\n...11\n...11\n"}, {7, "111..\n111..\n11...\n11...\n"}, {8, ".....\n.....\n.....\n.....\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MarkRemainingArea(*world, 20, 20, 24, 23, 22, 21, c.mode, 0, 0, 0, 1, 2, 0, true);
        EXPECT_EQ(DumpMarks(20, 20, 25, 24, 0), c.golden);
        // Clears the whole world between cases, as marks left from one mode would show up in the
        // next dump.
        MarkArea(*world, 16, 16, 31, 31, 0, 0, 0, 0, 0, 0, false);
    }
    // The working point on the last row: nothing remains below it.
    MarkRemainingArea(*world, 20, 20, 24, 23, 22, 23, 0, 0, 0, 0, 1, 2, 0, true);
    EXPECT_EQ(DumpMarks(20, 20, 25, 24, 0), ".....\n.....\n.....\n..111\n");
}

TEST_F(PlacementMarks, OneCellResults)
{
    // Results 0 to 3 give marks 6 to 9. Values outside that range, here 4 and -1, fall back to 6.
    const int results[] = {0, 1, 2, 3, 4, -1};
    for (int i = 0; i < 6; ++i)
        MarkOneCell(20 + i, 20, 0, results[i], true);
    EXPECT_EQ(DumpMarks(20, 20, 26, 21, 0), "678966\n");
    MarkOneCell(21, 20, 0, 1, false);
    EXPECT_EQ(DumpMarks(20, 20, 26, 21, 0), "6.8966\n");
}

// An L of five cells: rows 0-2 of column 1 and row 2 columns 2-3, anchor row 1, column 1.
constexpr uint32_t kLFootprint = (1u << 28) | (1u << 30) | (1u << (15 - 1)) | (1u << (15 - 5)) | (1u << (15 - 9)) |
                                 (1u << (15 - 10)) | (1u << (15 - 11));

TEST_F(PlacementMarks, FootprintsByRotationWithTheirFrontMarker)
{
    // The footprint word already describes the turned shape, so the rotation leaves the cells
    // alone and only places the front marker: 'b' above for 0, 'c' to the right for 1, 'd' below
    // for 2 and 'e' to the left for 3. Rotation 5 puts 'b' diagonally off the upper left corner.
    CGameObject object;
    struct Case
    {
        int rotation;
        const char* golden;
    };
    // The anchor is at (22, 22): the box covers 21..24 by 21..24.
    const Case cases[] = {
        {0, "..b...\n..8...\n..8...\n..888.\n......\n"}, {1, "......\n..8...\n..8...\n..888c\n......\n"},
        {2, "......\n..8...\n..8...\n..888.\n...d..\n"}, {3, "......\n..8...\n.e8...\n..888.\n......\n"},
        {5, "......\n.b8...\n..8...\n..888.\n......\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        MarkFootprintWord(*world, object, kLFootprint, 22, 22, 0, c.rotation, 2, true);
        EXPECT_EQ(DumpMarks(20, 20, 26, 25, 0), c.golden);
        // Withdrawing needs the same footprint, place and rotation as marking, since the front
        // marker lies outside the footprint and is found again from the rotation.
        MarkFootprintWord(*world, object, kLFootprint, 22, 22, 0, c.rotation, 2, false);
        EXPECT_EQ(DumpMarks(16, 16, 32, 32, 0), DumpMarks(0, 0, 16, 16, 0)) << "withdrawn whole";
    }
}

TEST_F(PlacementMarks, AFrontMarkerOnADockingCellMovesOneFurther)
{
    // A mine with both docks: turned once (the slots then stand as given), its first docking cell is the front
    // cell of the L and its second lies outside the world, where nothing is marked.
    InstallTestWorld("class 1 4\nrecord \"Mine\"\n" +
                     ParTypeWords(0x10101, 82, "Meshes\\Mine", {{14, "10"}, {31, "9"}, {61, "1"}}));
    auto* mine = new CBuilding;
    mine->flags |= kGameObjectInitialized;
    ASSERT_TRUE(mine->InitFromType(ParDatabase().FindId("Mine")));
    // Positions are in 1/256 of a cell from the anchor: (3, 1) puts the first dock at (25, 23),
    // just right of the L, and (18, 0) puts the second at column 40, beyond the world.
    GiveMesh(*mine, 1, 0, 0, {{20, CPoint3{3 * 256, 256, 0}}, {21, CPoint3{18 * 256, 0, 0}}});
    MarkFootprintWord(*world, *mine, kLFootprint, 22, 22, 0, 1, 0, true);
    // The dock takes 'a' on the cell the front marker would have used, and the marker 'c' moves on
    // to column 26.
    EXPECT_EQ(DumpMarks(20, 20, 28, 25, 0), "........\n"
                                            "..6.....\n"
                                            "..6.....\n"
                                            "..666ac.\n"
                                            "........\n");
    mine->Release();
}

TEST_F(PlacementMarks, AFootprintPartlyOutsideTheWorldMarksOnlyItsInside)
{
    CGameObject object;
    // Anchor at (16, 17): box columns 15..18, rows 16..19; column 15 and the front row 15 lie outside.
    MarkFootprintWord(*world, object, 0xFFFFu | (1u << 28) | (1u << 30), 16, 17, 1, 0, 1, true);
    EXPECT_EQ(DumpMarks(16, 16, 20, 20, 1), "777.\n777.\n777.\n777.\n");
    EXPECT_EQ(DumpMarks(16, 16, 20, 20, 0), "....\n....\n....\n....\n");
    // An empty clipped box: the marker goes before box cell (0, 0).
    MarkFootprintWord(*world, object, 0, 24, 24, 0, 2, 1, true);
    EXPECT_EQ(DumpMarks(24, 24, 25, 26, 0), ".\nd\n");
}

// Lets a test set both flight answers by hand, without a flight model. By default the object
// stands on the ground.
class FlyingObject : public CGameObject
{
public:
    int32_t IsAirborne() override { return airborne; }
    int32_t IsAirborneAndIdle() override { return idle; }
    int32_t airborne = 0;
    int32_t idle = 0;
};

TEST_F(PlacementMarks, AnObjectsMarkFollowsItAndSkipsBusyFlyers)
{
    FlyingObject object;
    // The fractions 10 and 200 of 256 show that the cell is found by rounding down: 21 * 256 + 200
    // is still row 21.
    object.position = CPoint3{20 * 256 + 10, 21 * 256 + 200, 0};
    // Remembers where the last mark was put, so the next call can clear it after the object has
    // moved. The same instance has to be passed for as long as the mark is followed.
    MarkedCell cell;
    MarkObjectCell(object, cell, kMarkAttackTarget, true);
    EXPECT_EQ(GetCellMarkAt(20, 21, 0), kMarkAttackTarget);
    // Height 8192 puts the object on layer 1, so the old mark has to be cleared on a different
    // layer from the one the new mark goes to.
    object.position = CPoint3{22 * 256, 21 * 256, 8192};
    MarkObjectCell(object, cell, kMarkAttackTarget, true);
    EXPECT_EQ(GetCellMarkAt(20, 21, 0), 0) << "the old cell is cleared";
    EXPECT_EQ(GetCellMarkAt(22, 21, 1), kMarkAttackTarget);
    object.airborne = 1;
    object.position = CPoint3{23 * 256, 21 * 256, 0};
    MarkObjectCell(object, cell, kMarkAttackTarget, true);
    EXPECT_EQ(GetCellMarkAt(22, 21, 1), 0);
    EXPECT_EQ(GetCellMarkAt(23, 21, 0), 0) << "a flyer on its way is not marked";
    // The cell is recorded even though no mark was set, so the mark appears here once the flyer is
    // idle.
    EXPECT_EQ(cell.x, 23);
    object.idle = 1;
    MarkObjectCell(object, cell, kMarkAttackTarget, true);
    EXPECT_EQ(GetCellMarkAt(23, 21, 0), kMarkAttackTarget);
    MarkObjectCell(object, cell, kMarkAttackTarget, false);
    EXPECT_EQ(GetCellMarkAt(23, 21, 0), 0);
}

TEST_F(PlacementMarks, BoundedLineCellsUseTheirOwnLayer)
{
    CellGrid.Set(21, 20, kCellTunnelLevel);
    CPoint3Array cells;
    // Here the third value is the cell's layer. (20, 20) is free ground and (21, 20) has the
    // tunnel level, so both pass and show 'r'. (22, 20) lacks the level and (18, 20) lies before
    // the bounds, so both show 's'.
    Cells(cells, {{20, 20, 0}, {21, 20, 1}, {22, 20, 1}, {18, 20, 0}});
    MarkBoundedLine(*world, cells, 1, kCellTestGround, 27, 28, 0, true);
    EXPECT_EQ(DumpMarks(18, 20, 23, 21, 0), "s.r..\n");
    EXPECT_EQ(DumpMarks(18, 20, 23, 21, 1), "...rs\n");
    MarkBoundedLine(*world, cells, 1, kCellTestGround, 27, 28, 0, false);
    EXPECT_EQ(DumpMarks(18, 20, 23, 21, 0) + DumpMarks(18, 20, 23, 21, 1), ".....\n.....\n");
}

} // namespace
