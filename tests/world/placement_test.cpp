// The placement tool: every kind through its states, checked as text dumps of the mark fields.
#include "fixtures/placement_fixture.h"
#include "fixtures/player_fixture.h"
#include "gameview/game_view_services.h"
#include "gameview/placement_view.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "world/placement.h"
#include "world/placement_marks.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace placement_test {

// Builds the dump of an area without marks: height rows of width dots, each closed by a line
// break. DumpMarks leaves out its right and bottom edge, so (28, 28, 33, 33) compares with
// Blank(5, 5). Two layers dumped one after the other compare with one Blank of twice the height.
std::string Blank(int width, int height)
{
    std::string row(size_t(width), '.');
    std::string out;
    for (int i = 0; i < height; ++i)
        out += row + "\n";
    return out;
}

// A square of 2 x 2 cells whose anchor is its top left cell, the same for every turn.
void GiveSquareFootprint(CGameObject& object)
{
    // Each word holds the footprint for one turn as rows of four bits from bit 15 down. Bits 15
    // and 14 are the two cells of the top row, bits 11 and 10 the two cells below them. The same
    // word for every turn keeps the body still when the tests rotate it.
    CMesh* mesh = GiveMesh(object, 1, 0, 0);
    for (uint32_t& word : mesh->footprint)
        word = (1u << 15) | (1u << 14) | (1u << 11) | (1u << 10);
}

TEST_F(PlacementTest, AnAssemblyPointFollowsTheCursorAndLeavesWithTheClick)
{
    // The first argument is a mask of allowed layers: bit 0 for the surface, bit 1 for the
    // tunnels, so 3 allows both.
    placement->BeginMark(3, kMarkAssembly);
    EXPECT_EQ(placement->GetState(), kPlaceFollowing);
    EXPECT_TRUE(placement->IsFollowingCursor());
    EXPECT_EQ(placement->Update(20, 20, 0, 0, -1), 1);
    EXPECT_EQ(GetCellMarkAt(20, 20, 0), kMarkAssembly);

    // The mark is wiped by hand so that a second write by Update would show. With a fourth
    // argument of 0 and an unchanged cell, Update must return early with its stored result.
    SetCellMarkAt(20, 20, 0, 0);
    EXPECT_EQ(placement->Update(20, 20, 0, 0, -1), 1) << "the same cell answers the stored result";
    EXPECT_EQ(GetCellMarkAt(20, 20, 0), 0) << "and writes nothing";

    EXPECT_EQ(placement->Update(21, 20, 0, 0, -1), 1);
    EXPECT_EQ(DumpMarks(19, 20, 23, 21, 0), "..f.\n");
    // The cursor stays on its cell while the cover changes, so the next Update passes 1 as its
    // fourth argument. That forces a new test; with 0 the stored 1 would come back.
    Cover(21, 20, 0);
    EXPECT_EQ(placement->Update(21, 20, 0, 1, -1), 0) << "a covered cell";
    // The click ends an assembly point even though the last Update answered 0. A building behaves
    // differently: its click is refused while the footprint fails.
    EXPECT_EQ(placement->Finish(21, 20, 0), 1);
    EXPECT_EQ(placement->GetState(), kPlaceIdle);
    EXPECT_EQ(DumpMarks(19, 20, 23, 21, 0), "....\n");

    // Mark value 0 tests the cover and writes no mark.
    placement->BeginMark(3, 0);
    EXPECT_EQ(placement->Update(30, 30, 0, 0, -1), 1);
    EXPECT_EQ(DumpMarks(28, 28, 33, 33, 0), Blank(5, 5));
    placement->Clear();
    EXPECT_EQ(placement->GetState(), kPlaceIdle);
}

TEST_F(PlacementTest, AWallLineTakesTwoClicksAndShowsBadCells)
{
    // The occupied cell lies in the middle of the coming line, to show that one bad cell changes
    // its own mark but not the result of the line.
    CellGrid.Set(23, 24, WithCellOccupancy(0, 0, 1));
    placement->BeginLine(1, 31);
    // State 2 waits for the first point and state 3 for the second. Neither counts as following
    // the cursor; a single-point placement does that in state kPlaceFollowing.
    EXPECT_EQ(placement->GetState(), 2);
    EXPECT_FALSE(placement->IsFollowingCursor());
    EXPECT_EQ(placement->Update(20, 24, 0, 0, -1), 1);
    EXPECT_EQ(placement->Finish(20, 24, 0), 0) << "the first click goes on";
    EXPECT_EQ(placement->GetState(), 3);
    EXPECT_EQ(placement->Update(25, 24, 0, 0, -1), 1);
    // Dumps print mark 0 as a dot, 1 to 9 as digits and 10 upwards as letters from a. So k is 20
    // and l is 21, the good and bad marks of order code 31. The l is at index 5 of a row starting
    // at column 18, which is the occupied column 23.
    EXPECT_EQ(DumpMarks(18, 23, 28, 26, 0), "..........\n"
                                            "..kkklkk..\n"
                                            "..........\n");
    // The line turns: the old cells are withdrawn.
    EXPECT_EQ(placement->Update(20, 27, 0, 0, -1), 1);
    EXPECT_EQ(DumpMarks(18, 23, 28, 29, 0), "..........\n"
                                            "..k.......\n"
                                            "..k.......\n"
                                            "..k.......\n"
                                            "..k.......\n"
                                            "..........\n");
    // Surface only: the tunnel layer shows nothing.
    EXPECT_EQ(placement->Update(20, 27, 1, 1, -1), 0);
    // Both layers are dumped, 10 by 6 cells each. Moving the cursor to a layer that is not allowed
    // must also withdraw the line drawn on the surface before.
    EXPECT_EQ(DumpMarks(18, 23, 28, 29, 0) + DumpMarks(18, 23, 28, 29, 1), Blank(10, 12));
    EXPECT_EQ(placement->Update(22, 24, 0, 1, -1), 1);
    EXPECT_EQ(placement->Finish(22, 24, 0), 1);
    EXPECT_EQ(placement->GetState(), kPlaceIdle);
    EXPECT_EQ(DumpMarks(18, 23, 28, 29, 0), Blank(10, 6));
    CPoint3 a, b;
    // The two points outlive the placement: they are still readable after the second click has
    // returned the state to idle.
    placement->GetRect(a, b);
    EXPECT_EQ(a, (CPoint3{20, 24, 0}));
    EXPECT_EQ(b, (CPoint3{22, 24, 0}));
}

TEST_F(PlacementTest, AMineAreaFollowsItsSecondCorner)
{
    // Kind 9 is water. This one cell inside the area gets the bad mark 28, shown as s, while its
    // neighbours get 27, shown as r, and the area as a whole still answers 1.
    SetCellKinds(22, 21, {"9"});
    placement->BeginArea(3, 37);
    EXPECT_EQ(placement->Update(20, 20, 0, 0, -1), 1);
    EXPECT_EQ(placement->Finish(20, 20, 0), 0);
    EXPECT_EQ(placement->Update(23, 22, 0, 0, -1), 1);
    EXPECT_EQ(DumpMarks(18, 18, 25, 24, 0), ".......\n"
                                            ".......\n"
                                            "..rrrr.\n"
                                            "..rrsr.\n"
                                            "..rrrr.\n"
                                            ".......\n");
    // The first corner stays at (20, 20) and the second moves up and left of it. The rectangle has
    // to be sorted before drawing: columns 18 to 20 and rows 19 to 20, three by two cells. The
    // cells of the former rectangle lose their marks.
    EXPECT_EQ(placement->Update(18, 19, 0, 0, -1), 1) << "the corners in the other order";
    EXPECT_EQ(DumpMarks(18, 18, 25, 24, 0), ".......\n"
                                            "rrr....\n"
                                            "rrr....\n"
                                            ".......\n"
                                            ".......\n"
                                            ".......\n");
    EXPECT_EQ(placement->Finish(18, 19, 0), 1);
    EXPECT_EQ(DumpMarks(18, 18, 25, 24, 0), Blank(7, 6));
}

TEST_F(PlacementTest, ABridgeShowsItsStartPlacesThenItsCells)
{
    // A river two cells wide in columns 24 and 25.
    for (int y = 16; y < 48; ++y)
        SetCellKinds(24, y, {"99"});
    // The view's limits are inclusive, unlike those of the dumps. Start places are searched only
    // inside the view, so it must reach both banks, columns 23 and 26.
    SetGameViewCells(20, 20, 27, 23);
    // Beginning a bridge already draws the start places, before any Update. State 6 waits for the
    // first bank and state 7 for the opposite one.
    placement->BeginNarrowBridge(1);
    EXPECT_EQ(placement->GetState(), 6);
    EXPECT_EQ(DumpMarks(20, 20, 28, 24, 0), "...m..m.\n"
                                            "...m..m.\n"
                                            "...m..m.\n"
                                            "...m..m.\n");
    EXPECT_EQ(placement->Update(24, 21, 0, 0, -1), 0) << "water starts no bridge";
    EXPECT_EQ(placement->Update(23, 21, 0, 0, -1), 1);
    EXPECT_EQ(placement->Finish(23, 21, 0), 0);
    EXPECT_EQ(placement->GetState(), 7);
    EXPECT_EQ(DumpMarks(20, 20, 28, 24, 0), Blank(8, 4)) << "the start places are withdrawn";
    EXPECT_EQ(placement->Update(26, 21, 0, 0, -1), 1);
    // The two ends on land show 22, printed as m, and the two water cells between them show 23,
    // printed as n.
    EXPECT_EQ(DumpMarks(20, 20, 28, 24, 0), "........\n"
                                            "...mnnm.\n"
                                            "........\n"
                                            "........\n");
    // Cover works on sectors of 4 x 4 cells. The sector of (26, 21) spans columns 24 to 27, so the
    // cells 24, 25 and 26 change to 24, printed as o. Column 23 belongs to the next sector and
    // keeps its m.
    Cover(26, 21, 0);
    EXPECT_EQ(placement->Update(26, 21, 0, 1, -1), 0) << "a covered second point";
    EXPECT_EQ(DumpMarks(20, 21, 28, 22, 0), "...mooo.\n") << "the covered sector's cells show 24";
    // As with the assembly point, the second click closes the bridge although the last Update
    // answered 0, and the marks go with it.
    EXPECT_EQ(placement->Finish(26, 21, 0), 1);
    EXPECT_EQ(DumpMarks(20, 20, 28, 24, 0), Blank(8, 4));
}

TEST_F(PlacementTest, ATunnelStartFailsOnlyUnderFourCoveredSectors)
{
    // A dug row: the row south of it is where tunnels may start.
    for (int x = 16; x < 40; ++x)
        CellGrid.Set(x, 27, kCellTunnelLevel);
    // Mask 2 allows the tunnel layer alone, so these calls pass layer 1 and the surface is refused
    // further down.
    placement->BeginNarrowTunnel(2);
    EXPECT_EQ(placement->Update(21, 28, 1, 0, -1), 1);
    Cover(21, 28, 1); // the sector of (20..23, 28..31) holds all four cells
    EXPECT_EQ(placement->Update(21, 28, 1, 1, -1), 0);
    // Column 20 is the first of its sector, so the cell to its left, column 19, falls into the
    // sector of columns 16 to 19. One uncovered cell among the four tested is enough for a start.
    EXPECT_EQ(placement->Update(20, 28, 1, 1, -1), 1) << "the cell left of it lies in an uncovered sector";
    // Row 30 has no dug cell next to it, as the dug row is 27. This refusal comes from the missing
    // connection and not from the cover, since column 20 has just passed that test.
    EXPECT_EQ(placement->Update(20, 30, 1, 1, -1), 0) << "nothing dug beside it";
    // The cursor returns to an accepted start before the click, which then moves the placement
    // from state 10 to 11 and answers 0 because a second point is still due.
    EXPECT_EQ(placement->Update(20, 28, 1, 1, -1), 1);
    EXPECT_EQ(placement->Finish(20, 28, 1), 0);
    EXPECT_EQ(placement->GetState(), 11);
    EXPECT_EQ(placement->Update(26, 28, 1, 0, -1), 1) << "the second point's cover is not tested";
    // The tunnel runs from column 20 to 26 with mark 25, printed as p. It is drawn on layer 1 and
    // leaves the surface blank.
    EXPECT_EQ(DumpMarks(19, 28, 28, 29, 1), ".ppppppp.\n");
    EXPECT_EQ(DumpMarks(19, 28, 28, 29, 0), ".........\n");
    EXPECT_EQ(placement->Update(26, 28, 0, 1, -1), 0) << "the surface is not allowed";
    EXPECT_EQ(DumpMarks(19, 28, 28, 29, 1), ".........\n");
    EXPECT_EQ(placement->Finish(26, 28, 1), 1);
}

TEST_F(PlacementTest, ABuildingFootprintFollowsTurnsAndRefusesImpossiblePlaces)
{
    placement->BeginObject(TypeIdOf("Factory"), 3);
    CGameObject* held = placement->GetHeldObject();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetPlayer(), firstPart);
    // The held object gets a known shape before the first Update, so that the dumps below do not
    // depend on the factory's own mesh.
    GiveSquareFootprint(*held);

    EXPECT_EQ(placement->Update(24, 24, 0, 0, -1), 1);
    // The stored result is not the same number as the return value: Update answers 1 here while
    // GetResult gives 3.
    EXPECT_EQ(placement->GetResult(), 3);
    // The four body cells show 9. The b, mark 11, lies outside the body above the anchor; after
    // one turn it gives way to c, mark 12, to the right of the body's top row.
    EXPECT_EQ(DumpMarks(23, 23, 27, 27, 0), ".b..\n"
                                            ".99.\n"
                                            ".99.\n"
                                            "....\n");
    // Rotate redraws the footprint at the last cell by itself; no Update is needed between the
    // turn and the dump.
    placement->Rotate();
    EXPECT_EQ(placement->GetRotation(), 1);
    EXPECT_EQ(DumpMarks(23, 23, 27, 27, 0), "....\n"
                                            ".99c\n"
                                            ".99.\n"
                                            "....\n");
    placement->Rotate();
    placement->Rotate();
    placement->Rotate();
    EXPECT_EQ(placement->GetRotation(), 0) << "four turns come back";
    EXPECT_EQ(DumpMarks(23, 23, 27, 27, 0), ".b..\n"
                                            ".99.\n"
                                            ".99.\n"
                                            "....\n");

    // An occupied body cell: a failed footprint, and a click there does nothing.
    CellGrid.Set(25, 25, WithCellOccupancy(0, 0, 1));
    EXPECT_EQ(placement->Update(24, 24, 0, 1, -1), 0);
    EXPECT_EQ(DumpMarks(23, 23, 27, 27, 0), ".b..\n"
                                            ".66.\n"
                                            ".66.\n"
                                            "....\n");
    // A refused click keeps the state, so the player can move on and try another cell with the
    // same held object.
    EXPECT_EQ(placement->Finish(24, 24, 0), 0);
    EXPECT_EQ(placement->GetState(), kPlaceFollowing);

    // Only a tunnel entrance stands on the tunnel layer.
    EXPECT_EQ(placement->Update(30, 30, 1, 1, -1), 0);
    EXPECT_EQ(DumpMarks(23, 23, 33, 33, 0) + DumpMarks(23, 23, 33, 33, 1), Blank(10, 20));

    EXPECT_EQ(placement->Update(30, 30, 0, 1, -1), 1);
    // The turn comes after the last Update and must still reach the result, which is why rotation
    // 1 is expected below.
    placement->Rotate();
    EXPECT_EQ(placement->Finish(30, 30, 0), 1);
    EXPECT_EQ(placement->GetState(), kPlaceIdle);
    EXPECT_EQ(placement->GetHeldObject(), nullptr);
    EXPECT_EQ(DumpMarks(23, 23, 33, 33, 0), Blank(10, 10));
    int32_t typeId = 0, rotation = 0;
    CPoint3 point;
    // The result is taken after the placement has become idle and dropped its held object, so
    // type, point and rotation have to be stored apart from that object.
    placement->TakeResult(typeId, point, rotation);
    EXPECT_EQ(typeId, TypeIdOf("Factory"));
    EXPECT_EQ(point, (CPoint3{30, 30, 0}));
    EXPECT_EQ(rotation, 1);
}

TEST_F(PlacementTest, TheResultOfAnotherKindHasNoRotation)
{
    placement->BeginObject(TypeIdOf("Factory"), 3);
    GiveSquareFootprint(*placement->GetHeldObject());
    placement->Update(30, 30, 0, 1, -1);
    // This leaves rotation 1 behind in a placement that is then cleared. It must not leak into the
    // result of the assembly point that follows.
    placement->Rotate();
    placement->Clear();
    EXPECT_EQ(placement->GetHeldObject(), nullptr);
    placement->BeginMark(3, kMarkAssembly);
    placement->Update(31, 30, 0, 1, -1);
    EXPECT_EQ(placement->Finish(31, 30, 0), 1);
    // The starting value 7 proves that TakeResult writes the rotation: an untouched variable would
    // fail the check for 0.
    int32_t typeId = 0, rotation = 7;
    CPoint3 point;
    placement->TakeResult(typeId, point, rotation);
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(point, (CPoint3{31, 30, 0}));
}

TEST_F(PlacementTest, AnAddOnIsTestedAgainstItsBuilding)
{
    CBuilding* plant = PlaceOneCell("Plant", 30, 30);
    // Only the building is passed in. The add-on's type follows from it: a Plant yields a
    // Generator as the held object.
    placement->BeginAddOn(plant, 1);
    ASSERT_NE(placement->GetHeldObject(), nullptr);
    EXPECT_EQ(placement->GetHeldObject()->GetTypeId(), TypeIdOf("Generator"));
    EXPECT_EQ(placement->Update(31, 30, 0, 0, -1), 1);
    // Column 33 is three cells from the plant at column 30. The cell is free, but the add-on must
    // touch its building, so the cell shows the failed mark 6.
    EXPECT_EQ(placement->Update(33, 30, 0, 0, -1), 0) << "not beside the plant";
    EXPECT_EQ(DumpMarks(29, 30, 35, 31, 0), "....6.\n");
    // Mask 1 keeps the add-on on the surface. Row 31 does touch the plant, so the layer alone
    // decides here, and the same cell passes on layer 0 two steps later.
    EXPECT_EQ(placement->Update(30, 31, 1, 0, -1), 0) << "surface only";
    EXPECT_EQ(DumpMarks(29, 30, 35, 32, 0) + DumpMarks(29, 30, 35, 32, 1), Blank(6, 4));
    EXPECT_EQ(placement->Update(30, 31, 0, 0, -1), 1);
    EXPECT_EQ(DumpMarks(29, 30, 35, 32, 0), "......\n"
                                            ".9....\n");
    EXPECT_EQ(placement->Finish(30, 31, 0), 1);
    EXPECT_EQ(DumpMarks(29, 30, 35, 32, 0), Blank(6, 2));
}

TEST_F(PlacementTest, BeginOrderPlacementPicksTheKindAndLayersOfTheCode)
{
    struct Case
    {
        int32_t code;
        uint8_t kind;
        uint8_t state;
    };
    // The state is the one right after the begin call: 1 for a single point, an even number for a
    // kind with two points. Its second point then uses the next number, such as 6 and 7 for the
    // narrow bridge.
    const Case cases[] = {{251, kPlaceMark, 1},      {29, kPlaceLine, 2},          {95, kPlaceLine, 2},
                          {32, kPlaceDoubleLine, 2}, {33, kPlaceWideBridge, 4},    {34, kPlaceNarrowBridge, 6},
                          {35, kPlaceWideTunnel, 8}, {36, kPlaceNarrowTunnel, 10}, {38, kPlaceArea, 2},
                          {115, kPlaceArea, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each pass begins on top of the placement left by the pass before, without a Clear
        // between them, so a begin call must replace whatever is active.
        ASSERT_TRUE(BeginOrderPlacement(c.code));
        EXPECT_EQ(placement->GetKind(), c.kind);
        EXPECT_EQ(placement->GetState(), c.state);
    }
    // The last table entry is still active here. It is cleared so that the order without a
    // placement meets an idle tool.
    placement->Clear();
    EXPECT_FALSE(BeginOrderPlacement(7)) << "a move needs no placement";
    // The wall's layers are the surface's: the tunnel layer shows no line.
    ASSERT_TRUE(BeginOrderPlacement(31));
    placement->Update(20, 20, 0, 1, -1);
    // The first click is needed because a line has two points; the Update after it would draw the
    // line if the layer were allowed.
    placement->Finish(20, 20, 0);
    EXPECT_EQ(placement->Update(22, 20, 1, 1, -1), 0);
    placement->Clear();
}

TEST_F(PlacementTest, OrderMarkParametersByCode)
{
    struct Case
    {
        int32_t code;
        int32_t testSwitch, testFlags, ok, bad;
    };
    // The marks are the ones seen in the dumps of other tests: code 31 gives 20 and 21, printed as
    // k and l, and code 37 gives 27 and 28, printed as r and s. Code 7 needs no placement and gets
    // 1 for both marks with the test switched off.
    const Case cases[] = {{29, 1, 24, 18, 19}, {30, 1, 24, 16, 17}, {31, 1, 17, 20, 21}, {293, 1, 17, 20, 21},
                          {32, 1, 17, 16, 17}, {37, 1, 5, 27, 28},  {40, 1, 5, 27, 28},  {7, 0, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const OrderMarkParams params = placement->GetOrderMarkParams(c.code);
        EXPECT_EQ(params.testSwitch, c.testSwitch);
        EXPECT_EQ(params.testFlags, c.testFlags);
        EXPECT_EQ(params.okMark, c.ok);
        EXPECT_EQ(params.badMark, c.bad);
    }
    // Mine layers of the selection: an amphibious layer adds water; a dead entry leaves the selection.
    CTestUnit* amphibious = MakeUnit(firstPart, "Tank", 0x8c00101);
    CTestUnit* dead = MakeUnit(firstPart, "Tank", 0x8c00101);
    // Clearing the initialized flag makes the unit count as dead while its memory stays valid, so
    // the selection can still hold it.
    dead->flags &= ~kGameObjectInitialized;
    CObjectArray selection;
    selection.Add(amphibious);
    selection.Add(dead);
    SelectObjects(selection);
    // The query for code 38 reads the selection and also removes its dead entries. The size check
    // therefore has to follow it: two units were selected and one is left.
    EXPECT_EQ(placement->GetOrderMarkParams(38).testFlags, 5);
    EXPECT_EQ(GetCurrentSelection().GetSize(), 1);
    // The flag is restored and the selection emptied before the units are released, so that no
    // released unit stays selected.
    dead->flags |= kGameObjectInitialized;
    selection.SetSize(0);
    SelectObjects(selection);
    amphibious->Release();
    dead->Release();
}

TEST_F(PlacementTest, ThePowerNetworkDrawsInnerOverOuterDiscs)
{
    PlaceOneCell("SmallPlant", 30, 30);
    placement->TogglePowerNetwork();
    // Switching the display on gathers one entry for each plant with its two radii. Drawing the
    // inner discs over the outer ones gives 4 in the middle and 5 in the ring around it.
    ASSERT_EQ(placement->GetPowerEntries().size(), 1u);
    EXPECT_EQ(placement->GetPowerEntries()[0].inner, 2);
    EXPECT_EQ(placement->GetPowerEntries()[0].outer, 4);
    EXPECT_EQ(DumpMarks(25, 25, 36, 36, 0), "...........\n"
                                            "....555....\n"
                                            "..5555555..\n"
                                            "..5544455..\n"
                                            ".554444455.\n"
                                            ".554444455.\n"
                                            ".554444455.\n"
                                            "..5544455..\n"
                                            "..5555555..\n"
                                            "....555....\n"
                                            "...........\n");
    // The discs fit a distance of the larger offset plus half the smaller one, rounded down.
    // Offsets (2, 1) give 2 + 0 = 2, inside the inner radius; (2, 2) give 2 + 1 = 3, outside it;
    // (2, 4) give 5, which is beyond the outer radius of 4.
    EXPECT_EQ(GetCellMarkAt(32, 31, 0), kMarkPowerInner) << "distance 2";
    EXPECT_EQ(GetCellMarkAt(32, 32, 0), kMarkPowerOuter) << "distance 3";
    placement->TogglePowerNetwork();
    EXPECT_EQ(DumpMarks(25, 25, 36, 36, 0), Blank(11, 11));

    // Equal radii draw one disc of the inner mark; a disc is cut at the world's edge.
    PlaceOneCell("Solar", 1, 1);
    placement->TogglePowerNetwork();
    EXPECT_EQ(DumpMarks(0, 0, 6, 6, 0), "44444.\n"
                                        "44444.\n"
                                        "44444.\n"
                                        "4444..\n"
                                        "444...\n"
                                        "......\n");
    placement->TogglePowerNetwork();

    // The race is changed while the display is off, since the entries are gathered when it is
    // switched on.
    first->race = 3;
    placement->TogglePowerNetwork();
    EXPECT_TRUE(placement->GetPowerEntries().empty()) << "the third side has no power network";
    placement->TogglePowerNetwork();
}

TEST_F(PlacementTest, TheTunnelOverlayShowsUncoveredTunnelCells)
{
    for (int x = 18; x < 26; ++x)
        CellGrid.Set(x, 21, kCellTunnelLevel);
    // The covered sector spans columns 16 to 19, which hides the dug cells 18 and 19. The dump
    // starts at column 16, so the first t, mark 29, stands at index 4, column 20.
    Cover(18, 21, 1);
    placement->ToggleTunnelOverlay();
    EXPECT_TRUE(placement->IsTunnelOverlayOn());
    // The tunnel cells lie on layer 1, but the overlay draws their marks on the surface field.
    EXPECT_EQ(DumpMarks(16, 20, 28, 23, 0), "............\n"
                                            "....tttttt..\n"
                                            "............\n");
    placement->ToggleTunnelOverlay();
    EXPECT_EQ(DumpMarks(16, 20, 28, 23, 0), Blank(12, 3));
}

TEST_F(PlacementTest, WaterBasePlacesAreCachedUntilTheFootprintTurns)
{
    for (int y = 16; y < 48; ++y)
        SetCellKinds(24, y, {"99"});
    SetGameViewCells(21, 20, 28, 21);
    // The cache of tested cells is shared by all placements, so it is emptied first; otherwise
    // cells tested earlier could pass for tested here.
    ClearWaterBaseTested();

    // This global switch is read when the object is begun, so it has to be set before BeginObject.
    DrawWaterBasePlaces = 0;
    placement->BeginObject(TypeIdOf("Dock"), 3);
    EXPECT_FALSE(IsWaterBaseTested(22, 20)) << "switched off: nothing tested";
    EXPECT_EQ(DumpMarks(21, 20, 29, 22, 0), Blank(8, 2));
    placement->Clear();

    DrawWaterBasePlaces = 1;
    // Begin tests the cells in view at once, with the mesh the dock has at that moment. The
    // one-cell footprint given below comes too late for this pass.
    placement->BeginObject(TypeIdOf("Dock"), 3);
    CMesh* mesh = GiveMesh(*placement->GetHeldObject(), 1, 0, 0);
    for (uint32_t& word : mesh->footprint)
        word = 0x8000u;
    EXPECT_TRUE(IsWaterBaseTested(22, 20));
    EXPECT_EQ(DumpMarks(21, 20, 29, 22, 0), Blank(8, 2)) << "tested before the footprint was known";
    placement->Rotate(); // a turn clears the cache: everything is tested again
    EXPECT_TRUE(IsWaterBaseTested(22, 20));
    // A single water column with no quay, exit or level ring passes no shipyard's full test: nothing is marked.
    EXPECT_EQ(DumpMarks(21, 20, 29, 22, 0), Blank(8, 2));
    EXPECT_FALSE(IsWaterBaseTested(30, 30)) << "outside the view";
    placement->Clear();
    EXPECT_EQ(DumpMarks(21, 20, 29, 22, 0), Blank(8, 2));
}

TEST_F(PlacementTest, TheSelectionRectangleByTypeLayerAndProjection)
{
    // The first argument draws with 1 and withdraws with 0. The corners are passed in reverse
    // order and must be sorted. The last argument is the type: 1 draws mark 2 over columns 20 to
    // 22 and rows 20 to 21.
    placement->MarkSelectionRect(1, CPoint3{22, 21, 0}, CPoint3{20, 20, 0}, 0, 1);
    EXPECT_EQ(DumpMarks(19, 19, 24, 23, 0), ".....\n"
                                            ".222.\n"
                                            ".222.\n"
                                            ".....\n");
    placement->MarkSelectionRect(0, CPoint3{22, 21, 0}, CPoint3{20, 20, 0}, 0, 1);
    EXPECT_EQ(DumpMarks(19, 19, 24, 23, 0), Blank(5, 4));

    // The points still carry layer 0, so the marks on layer 1 show that the current view layer
    // decides where the rectangle goes.
    SetCurrentViewLayer(1);
    placement->MarkSelectionRect(1, CPoint3{20, 20, 0}, CPoint3{20, 20, 0}, 0, 2);
    // Types 0, 1 and 2 draw the mark one above their number, as 2 gives 3 just before. Type 7 is
    // outside that range and falls back to mark 1.
    placement->MarkSelectionRect(1, CPoint3{21, 20, 0}, CPoint3{21, 20, 0}, 0, 7);
    EXPECT_EQ(DumpMarks(20, 20, 22, 21, 1), "31\n");
    EXPECT_EQ(DumpMarks(20, 20, 22, 21, 0), "..\n");
    placement->MarkSelectionRect(0, CPoint3{20, 20, 0}, CPoint3{21, 20, 0}, 0, 0);

    SetCurrentViewLayer(0);
    // This option switches from the plain cell rectangle to the projected band, which also depends
    // on the camera angle. A full turn is 256, so the 32 below is an eighth.
    SetInterfaceOptionBit8(true);
    // The projected band with the camera turned an eighth of a turn: a diamond of cells around the corners.
    placement->MarkSelectionRect(1, CPoint3{21, 20, 0}, CPoint3{21, 20, 0}, 32, 0);
    EXPECT_EQ(DumpMarks(19, 18, 24, 23, 0), ".....\n"
                                            ".....\n"
                                            "..1..\n"
                                            ".....\n"
                                            ".....\n");
    placement->MarkSelectionRect(0, CPoint3{21, 20, 0}, CPoint3{21, 20, 0}, 32, 0);
    placement->MarkSelectionRect(1, CPoint3{20, 19, 0}, CPoint3{22, 21, 0}, 0, 0);
    EXPECT_EQ(DumpMarks(19, 18, 24, 23, 0), ".....\n"
                                            ".111.\n"
                                            ".111.\n"
                                            ".111.\n"
                                            ".....\n")
        << "with the camera unturned the band is the cell rectangle";
}

TEST_F(PlacementTest, WithdrawingTheBridgeStartPlacesRestoresTheOverlays)
{
    for (int x = 18; x < 26; ++x)
        CellGrid.Set(x, 21, kCellTunnelLevel);
    placement->ToggleTunnelOverlay();
    for (int y = 16; y < 48; ++y)
        SetCellKinds(24, y, {"99"});
    SetGameViewCells(20, 20, 27, 23);
    // This mark belongs to neither the overlay nor the bridge. It shows how the withdrawal works:
    // the marks in the view are wiped and the overlay is drawn again, so this one is lost.
    SetCellMarkAt(21, 22, 0, 1); // some other mark in the view
    placement->BeginWideBridge(1);
    // In the middle row the bank at column 23 covers a tunnel mark, so the t there is overwritten.
    // After Clear it must be back, while column 26, which never had one, must be empty.
    EXPECT_EQ(DumpMarks(20, 20, 28, 23, 0), "...m..m.\n"
                                            "tttmttm.\n"
                                            ".1.m..m.\n");
    placement->Clear();
    EXPECT_EQ(DumpMarks(20, 20, 28, 23, 0), "........\n"
                                            "tttttt..\n"
                                            "........\n");
}

TEST_F(PlacementTest, TheTickRefreshesOnlyAfterItsCountdown)
{
    for (int y = 16; y < 48; ++y)
        SetCellKinds(24, y, {"99"});
    SetGameViewCells(20, 20, 27, 20);
    placement->BeginNarrowBridge(1);
    EXPECT_EQ(DumpMarks(20, 20, 28, 22, 0), "...m..m.\n"
                                            "........\n");
    placement->Tick(); // the countdown was 0: refreshes, the next refresh comes 11 ticks later
    // The view grows by one row right after a refresh. The ten ticks that follow only count down
    // and must leave row 21 unmarked; the eleventh searches the new view and marks it.
    SetGameViewCells(20, 20, 27, 21);
    for (int i = 0; i < 10; ++i)
        placement->Tick();
    EXPECT_EQ(DumpMarks(20, 20, 28, 22, 0), "...m..m.\n"
                                            "........\n");
    placement->Tick();
    EXPECT_EQ(DumpMarks(20, 20, 28, 22, 0), "...m..m.\n"
                                            "...m..m.\n")
        << "the moved view's start places";
    placement->Clear();
}

} // namespace

namespace placement_test {

TEST_F(PlacementTest, SurfaceOnlyPlacementsShowNothingOnTheTunnelLayer)
{
    for (int y = 16; y < 48; ++y)
        SetCellKinds(24, y, {"99"});
    struct Case
    {
        const char* name;
        void (*begin)(CPlacement&);
        int firstX;
    };
    // The lambdas capture nothing and therefore convert to the plain function pointer of the
    // table. The bridge must start on the bank at column 23; the line and the area can start
    // anywhere free.
    const Case cases[] = {
        {"double line", [](CPlacement& p) { p.BeginDoubleLine(1, 32); }, 20},
        {"area", [](CPlacement& p) { p.BeginArea(1, 38); }, 20},
        {"wide bridge", [](CPlacement& p) { p.BeginWideBridge(1); }, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view ends at column 21, short of the bank at 23, so the bridge has no start places
        // in it and the dumps show just the placement itself.
        SetGameViewCells(20, 20, 21, 21);
        c.begin(*placement);
        placement->Update(c.firstX, 21, 0, 1, -1);
        EXPECT_EQ(placement->Finish(c.firstX, 21, 0), 0);
        // The second point is first tried on the tunnel layer. Nothing may be drawn on either
        // layer there; the same point on the surface then has to show marks.
        EXPECT_EQ(placement->Update(27, 22, 1, 1, -1), 0);
        EXPECT_EQ(DumpMarks(18, 18, 30, 26, 0) + DumpMarks(18, 18, 30, 26, 1), Blank(12, 16));
        EXPECT_NE(placement->Update(27, 22, 0, 1, -1), 0) << "the surface shows the placement";
        EXPECT_NE(DumpMarks(18, 18, 30, 26, 0), Blank(12, 8));
        EXPECT_EQ(placement->Finish(27, 22, 0), 1);
        EXPECT_EQ(DumpMarks(18, 18, 30, 26, 0), Blank(12, 8)) << "withdrawn by the second click";
    }
}

TEST_F(PlacementTest, ADoubleLineAndAWideTunnelAreTwoCellsWide)
{
    placement->BeginDoubleLine(1, 32);
    placement->Update(20, 24, 0, 0, -1);
    placement->Finish(20, 24, 0);
    EXPECT_EQ(placement->Update(24, 24, 0, 0, -1), 1);
    const std::string doubleLine = DumpMarks(18, 22, 27, 27, 0);
    // The test leaves the exact shape open. It asks that no mark other than g, the good mark 16 of
    // code 32, appears, and that there are enough of them: five columns, 20 to 24, times two cells
    // make at least 10.
    EXPECT_EQ(doubleLine.find_first_not_of(".g\n"), std::string::npos) << doubleLine;
    EXPECT_GE(std::count(doubleLine.begin(), doubleLine.end(), 'g'), 10) << doubleLine;
    placement->Clear();
    EXPECT_EQ(DumpMarks(18, 22, 27, 27, 0), Blank(9, 5));

    // A dug column west of the new tunnel.
    for (int y = 20; y < 30; ++y)
        CellGrid.Set(19, y, kCellTunnelLevel);
    placement->BeginWideTunnel(3);
    EXPECT_EQ(placement->Update(20, 24, 1, 0, -1), 1);
    EXPECT_EQ(placement->Finish(20, 24, 1), 0);
    EXPECT_EQ(placement->GetState(), 9);
    EXPECT_EQ(placement->Update(24, 24, 1, 0, -1), 1);
    const std::string tunnel = DumpMarks(18, 22, 27, 27, 1);
    EXPECT_EQ(tunnel.find_first_not_of(".p\n"), std::string::npos) << tunnel;
    EXPECT_GE(std::count(tunnel.begin(), tunnel.end(), 'p'), 10) << tunnel;
    // Clear between the two clicks must withdraw the half-finished tunnel from layer 1 too.
    placement->Clear();
    EXPECT_EQ(DumpMarks(18, 22, 27, 27, 1), Blank(9, 5));
}

TEST_F(PlacementTest, ClearWithdrawsTheAssemblyPointAndEveryKind)
{
    placement->BeginMark(3, kMarkAssembly);
    placement->Update(20, 20, 0, 0, -1);
    placement->Clear();
    EXPECT_EQ(GetCellMarkAt(20, 20, 0), 0);
    EXPECT_EQ(placement->GetState(), kPlaceIdle);

    placement->BeginAddOn(PlaceOneCell("Plant", 30, 30), 3);
    placement->Update(31, 30, 0, 0, -1);
    EXPECT_EQ(GetCellMarkAt(31, 30, 0), 9);
    placement->Clear();
    EXPECT_EQ(GetCellMarkAt(31, 30, 0), 0);
    EXPECT_EQ(placement->GetHeldObject(), nullptr);
    // Finish answers 0 while another click is due or the place is refused, so an idle placement
    // answers 1 and no caller waits for a further click.
    EXPECT_EQ(placement->Finish(31, 30, 0), 1) << "an idle placement has nothing to finish";
}

TEST_F(PlacementTest, ForgettingTheWorldDropsTheHeldObject)
{
    placement->BeginObject(TypeIdOf("Factory"), 3);
    ASSERT_NE(placement->GetHeldObject(), nullptr);
    // The held object belongs to the world being dropped. The placement must let go of it and
    // become idle without a call to Clear, or it would keep a pointer into a world that is gone.
    placement->ForgetWorld(world);
    EXPECT_EQ(placement->GetHeldObject(), nullptr);
    EXPECT_EQ(placement->GetState(), kPlaceIdle);
}

} // namespace
