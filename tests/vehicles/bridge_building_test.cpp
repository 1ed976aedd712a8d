/*
 * Builds bridges over a shaped river with CBuilderVehicle and checks the plan, the ground and the
 * pieces left behind. A test sets the build mode first and then calls SetBuildLine, which fills
 * the plan kept in the vehicle. After that RunPiece and NextWorkPiece alternate, or RunWork does
 * several pieces, from the start ramp over the deck pieces to the end ramp. The river's height
 * depends on x alone, so a bridge on one row can be compared as text with one built on another row
 * by a second vehicle, a reloaded one or the editor's line tools.
 */
#include "vehicles/terrain_work_fixture.h"

#include "editor/line_tools.h"
#include "fixtures/memory_archive.h"
#include "objects/par_database.h"
#include "players/world_player.h"
#include "vehicles/line_plans.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>

namespace bridge_building_test {

// A plan compared as one string has its count, order and values checked together, and a failed
// check prints the whole plan.
class BridgeBuilding : public TerrainWorkTest
{
protected:
    // A river along y: water (1950) over a bed at 1800 under grid points x 13 to 15. The left bank stands at
    // 2048 and rises to 2100 at its edge (x 11) above a steep bank at 2090 (x 12); the right bank is at 1990
    // (x 16) and 2000 beyond. A bridge from x 11 gets its deck at 2100 and lands on cell 15.
    void River()
    {
        ShapeGround(
            [](int32_t x, int32_t) {
                return x <= 10 ? 2048 : x == 11 ? 2100 : x == 12 ? 2090 : x <= 15 ? 1800 : x == 16 ? 1990 : 2000;
            },
            1950);
        Derive();
    }
    // Writes each cell as x,y:z. In the expected plans z is 2 for an end cell on a bank and 1 in
    // between, so a line that stops over the river ends in 1.
    static std::string Line(const CPoint3Array& cells)
    {
        std::string out;
        for (const CPoint3& cell : cells)
            out += std::to_string(cell.x) + "," + std::to_string(cell.y) + ":" + std::to_string(cell.z) + " ";
        return out;
    }
    // Writes each entry as x,y:kind/delta. In the plans below kind 1 brings a point to the deck,
    // 1990 + 110 = 2100, and kind 2 brings one down to 32 under it, 2090 - 22 = 2068.
    static std::string Changes(const CHeightChangeArray& changes)
    {
        std::string out;
        for (const HeightChange& change : changes)
            out += std::to_string(change.x) + "," + std::to_string(change.y) + ":" + std::to_string(change.kind) + "/" +
                   std::to_string(change.delta) + " ";
        return out;
    }
    // The line tools are given this one id and still place the other pieces: the wide bridge comes
    // out with Deck3, Deck5 and Deck6.
    int32_t Deck() const { return ParDatabase().FindId("Deck0"); }
};

TEST_F(BridgeBuilding, TheSetUpPlansTheLineSidesRampsAndFirstStandCell)
{
    River();
    CBuilderVehicle* digger = Builder(9, 10);
    digger->SetBuildMode(kBuildNarrowBridge);
    ASSERT_EQ(digger->SetBuildLine(11, 10, 0, 18, 10, 0), 1);
    EXPECT_EQ(Line(digger->line), "11,10:2 12,10:1 13,10:1 14,10:1 15,10:2 ") << "cut before the first cell outside";
    EXPECT_EQ(digger->deckHeight, 2100);
    EXPECT_EQ(digger->startSide, 2);
    EXPECT_EQ(digger->endSide, 3);
    EXPECT_EQ(Changes(digger->heightChanges), "11,10:1/0 11,11:1/0 12,10:2/-22 12,11:2/-22 16,10:1/110 16,11:1/110 ");
    // A narrow bridge touches two grid points at each x, so the start ramp has the four entries at
    // x 11 and 12, and the two at x 16 belong to the end ramp.
    EXPECT_EQ(digger->rampEntryCount, 4) << "the start ramp's entries come first";
    EXPECT_EQ(digger->startRamp, 1);
    EXPECT_EQ(digger->workCounter, 100);
    EXPECT_EQ((CPoint3{digger->workCellX, digger->workCellY, digger->workCellLayer}), (CPoint3{9, 10, 0}))
        << "beside the cell behind the bridge, the vehicle's own cell nearest";
    EXPECT_EQ(digger->rampFacing, 64) << "toward the approach cell";
    EXPECT_EQ(digger->refreshArea[0], 8);
    EXPECT_EQ(digger->refreshArea[3], 15);
    EXPECT_EQ(GridText(8, 8, 20, 13).find("/s3/"), std::string::npos) << "the set-up changes nothing on the map";

    // A line that never reaches the far bank has no landing and no end ramp.
    CBuilderVehicle* short_ = Builder(9, 30);
    short_->SetBuildMode(kBuildNarrowBridge);
    ASSERT_EQ(short_->SetBuildLine(11, 30, 0, 13, 30, 0), 1);
    EXPECT_EQ(Line(short_->line), "11,30:2 12,30:1 13,30:1 ");
    EXPECT_EQ(short_->endSide, -1);
    EXPECT_EQ(short_->heightChanges.GetSize(), short_->rampEntryCount);

    // Refusals leave no plan behind.
    CBuilderVehicle* refused = Builder(9, 40);
    refused->SetBuildMode(kBuildNarrowBridge);
    EXPECT_EQ(refused->SetBuildLine(13, 40, 0, 18, 40, 0), 0) << "a start in the water";
    EXPECT_EQ(refused->SetBuildLine(11, 40, 1, 18, 40, 0), 0) << "a bridge is built on the surface";
    for (int32_t y = 39; y <= 41; ++y)
        CellGrid.At(10, y) = 11; // nowhere to stand beside the approach cell
    EXPECT_EQ(refused->SetBuildLine(11, 40, 0, 18, 40, 0), 0) << "no stand cell for the start ramp";
    EXPECT_EQ(refused->line.GetSize(), 0);
    EXPECT_EQ(refused->heightChanges.GetSize(), 0);
    EXPECT_EQ(refused->HasWorkLeft(), 0);
    // The first vehicle still holds its unfinished plan on row 10, so a row that could otherwise
    // be built on is refused.
    ASSERT_EQ(digger->SetBuildLine(11, 20, 0, 18, 20, 0), 0) << "one bridge at a time";
}

// The whole bridge: start ramp, five pieces, end ramp. The editor's tool leaves the same ground and pieces on
// another row, and a second vehicle the same again.
TEST_F(BridgeBuilding, ANarrowBridgeIsBuiltWithBothRampsAsTheEditorBuildsIt)
{
    River();
    for (int32_t y : {10, 20}) {
        CBuilderVehicle* digger = Builder(9, y);
        digger->SetBuildMode(kBuildNarrowBridge);
        ASSERT_EQ(digger->SetBuildLine(11, y, 0, 18, y, 0), 1);
        EXPECT_EQ(RunWork(*digger), 7) << "start ramp, five pieces, end ramp";
        EXPECT_EQ(digger->HasWorkLeft(), 0);
        EXPECT_EQ(digger->heightChanges.GetSize(), 0);
    }
    // Each line gives the piece's name, its x and y counted from the corner of the window, its
    // turn, the deck height and the side. Cell 11 in a window from 8 reads as 3, so equal bridges
    // on different rows give equal text.
    EXPECT_EQ(PieceText(8, 10, 20, 11), "bridge Deck0 3, 0, 192, 2100, 2\n"
                                        "bridge Deck1 4, 0, 64, 2100, -1\n"
                                        "bridge Deck1 5, 0, 64, 2100, -1\n"
                                        "bridge Deck1 6, 0, 64, 2100, -1\n"
                                        "bridge Deck0 7, 0, 64, 2100, 3\n");
    EXPECT_EQ(HeightGrid.Get(12, 10), 2068) << "the bank toward the span lies 32 under the deck";
    EXPECT_EQ(HeightGrid.Get(16, 10), 2100) << "the far bank is raised to the deck";
    EXPECT_EQ(HeightGrid.Get(16, 11), 2100);
    EXPECT_EQ(HeightGrid.Get(16, 12), 1990);
    EXPECT_EQ(GridText(8, 9, 20, 12), GridText(8, 19, 20, 22)) << "two runs";
    EXPECT_EQ(PieceText(8, 10, 20, 11), PieceText(8, 20, 20, 21));

    EXPECT_EQ(PlaceNarrowLine(*world, 11, 30, 18, 30, Deck()), 1);
    EXPECT_EQ(PieceText(8, 10, 20, 11), PieceText(8, 30, 20, 31));
    EXPECT_EQ(GridText(8, 9, 20, 12), GridText(8, 29, 20, 32)) << "the editor's bridge";
    EXPECT_EQ(PlaceNarrowLine(*world, 13, 40, 18, 40, Deck()), 0) << "a plan that fails builds nothing";
    EXPECT_EQ(PieceText(8, 40, 20, 41), "");
}

TEST_F(BridgeBuilding, AWideBridgeEndsItsPiecesOnlyWithTheEndRamp)
{
    River();
    CBuilderVehicle* digger = Builder(9, 10);
    digger->SetBuildMode(kBuildWideBridge);
    ASSERT_EQ(digger->SetBuildLine(11, 10, 0, 18, 10, 0), 1);
    EXPECT_EQ(Line(digger->line), "11,10:2 11,9:2 12,10:1 12,9:1 13,10:1 13,9:1 14,10:1 14,9:1 15,10:2 15,9:2 ")
        << "cells in pairs side by side";
    // Two cells side by side touch y 9, 10 and 11, so x 11, 12 and 16 give nine entries; counting
    // the shared points at y 10 once for each cell would give twelve.
    EXPECT_EQ(Changes(digger->heightChanges),
              "11,10:1/0 11,11:1/0 12,10:2/-22 12,11:2/-22 11,9:1/0 12,9:2/-22 16,10:1/110 16,11:1/110 16,9:1/110 ")
        << "the grid point the two cells share is entered once";
    EXPECT_EQ(digger->startSide, 2);
    EXPECT_EQ(digger->endSide, 3);
    int32_t pieces = 0;
    while (!digger->endRamp && pieces < 20) {
        RunPiece(*digger);
        ++pieces;
        ASSERT_EQ(digger->NextWorkPiece(), 1);
    }
    // The end side is written by the end ramp's own work: a line ending in 3 is absent here and
    // present after the next RunPiece.
    EXPECT_EQ(PieceText(8, 9, 20, 13).find(", 3\n"), std::string::npos) << "no end side before the end ramp";
    RunPiece(*digger);
    EXPECT_EQ(digger->NextWorkPiece(), 0);
    EXPECT_EQ(PieceText(8, 9, 20, 13), "bridge Deck6 3, 0, 192, 2100, 2\n"
                                       "bridge Deck3 4, 0, 0, 2100, -1\n"
                                       "bridge Deck3 5, 0, 0, 2100, -1\n"
                                       "bridge Deck3 6, 0, 0, 2100, -1\n"
                                       "bridge Deck5 7, 0, 64, 2100, 3\n"
                                       "bridge Deck5 3, 1, 192, 2100, 2\n"
                                       "bridge Deck3 4, 1, 128, 2100, -1\n"
                                       "bridge Deck3 5, 1, 128, 2100, -1\n"
                                       "bridge Deck3 6, 1, 128, 2100, -1\n"
                                       "bridge Deck6 7, 1, 64, 2100, 3\n");
    EXPECT_EQ(HeightGrid.Get(16, 9), 2100);
    EXPECT_EQ(HeightGrid.Get(12, 9), 2068);

    EXPECT_EQ(PlaceWideLine(*world, 11, 30, 18, 30, Deck()), 1);
    EXPECT_EQ(PieceText(8, 9, 20, 13), PieceText(8, 29, 20, 33));
    EXPECT_EQ(GridText(8, 8, 20, 14), GridText(8, 28, 20, 34)) << "the editor's bridge";
}

// Saved in the middle of the end ramp and loaded, the vehicle finishes with the grid of an uninterrupted run.
TEST_F(BridgeBuilding, SavingMidRampAndLoadingEndsAsAnUninterruptedRun)
{
    River();
    CBuilderVehicle* whole = Builder(9, 10);
    whole->SetBuildMode(kBuildNarrowBridge);
    ASSERT_EQ(whole->SetBuildLine(11, 10, 0, 18, 10, 0), 1);
    RunWork(*whole);

    CBuilderVehicle* cut = Builder(9, 20);
    cut->SetBuildMode(kBuildNarrowBridge);
    ASSERT_EQ(cut->SetBuildLine(11, 20, 0, 18, 20, 0), 1);
    while (!cut->endRamp) {
        RunPiece(*cut);
        ASSERT_EQ(cut->NextWorkPiece(), 1);
    }
    // Stops the end ramp after 40 steps, with the counter down from 100 to 60, which leaves the
    // point at x 16 between its old 1990 and the deck.
    RunPiece(*cut, 40);
    EXPECT_EQ(cut->workCounter, 60);
    EXPECT_GT(HeightGrid.Get(16, 20), 1990);
    EXPECT_LT(HeightGrid.Get(16, 20), 2100);
    CWorldPlayer* owner = cut->player;
    cut->player = nullptr; // the vehicle's own form is saved here, not its side
    MemoryArchive archive;
    archive.Writer().WriteObject(cut);
    CStreamable* loaded = nullptr;
    archive.Reader().ReadObject(loaded);
    auto* copy = dynamic_cast<CBuilderVehicle*>(loaded);
    ASSERT_NE(copy, nullptr);
    builders.push_back(copy);
    copy->player = owner;
    EXPECT_EQ(copy->endRamp, 1);
    EXPECT_EQ(copy->rampEntryCount, cut->rampEntryCount);
    // BridgeWorkStep returns zero once the piece is done. The loaded copy goes on with the ramp
    // from its saved counter, without the piece being started again.
    while (copy->BridgeWorkStep()) {
    }
    EXPECT_EQ(copy->NextWorkPiece(), 0);
    EXPECT_EQ(GridText(8, 9, 20, 12), GridText(8, 19, 20, 22));
    EXPECT_EQ(PieceText(8, 10, 20, 11), PieceText(8, 20, 20, 21));
}

// Through the work cycle itself: the vehicle on the map drives to each work cell, each piece a command.
TEST_F(BridgeBuilding, TheWorkCycleBuildsTheBridgeThePieceStepsBuild)
{
    River();
    // Reads the heights at x 8 to 19 on three rows from y0, so y0 = 9 takes in the bridge's points
    // at y 10 and 11 and the untouched ones beside them.
    auto heights = [](int32_t y0) {
        std::string out;
        for (int32_t y = y0; y < y0 + 3; ++y)
            for (int32_t x = 8; x < 20; ++x)
                out += std::to_string(HeightGrid.Get(x, y)) + " ";
        return out;
    };
    CBuilderVehicle* cycled = Builder(9, 10);
    ASSERT_EQ(cycled->MoveToCell(9, 10, 0, 64, 1), 1);
    cycled->SetBuildMode(kBuildNarrowBridge);
    ASSERT_EQ(cycled->SetBuildLine(11, 10, 0, 18, 10, 0), 1);
    int32_t pieces = 0;
    do {
        // The order matters: FindWorkCell settles the cell that Relocate then uses, BuildLinePiece
        // gives the command and ProcessCommand takes it up. Updates run until the state is back at
        // 0, and only then is NextWorkPiece asked to move on.
        cycled->FindWorkCell();
        if (cycled->CanWorkHere() == 0)
            cycled->Relocate(cycled->workCellX, cycled->workCellY, 0, cycled->orientation[0]);
        ASSERT_EQ(cycled->CanWorkHere(), 1) << pieces;
        cycled->BuildLinePiece();
        cycled->ProcessCommand();
        int32_t ticks = 0;
        for (; cycled->GetState() != 0 && ticks < 2000; ++ticks)
            cycled->Update();
        ASSERT_LT(ticks, 2000);
        ++pieces;
    } while (cycled->NextWorkPiece() && pieces < 20);
    EXPECT_EQ(pieces, 7);

    CBuilderVehicle* stepped = Builder(9, 20);
    stepped->SetBuildMode(kBuildNarrowBridge);
    ASSERT_EQ(stepped->SetBuildLine(11, 20, 0, 18, 20, 0), 1);
    RunWork(*stepped);
    EXPECT_EQ(heights(9), heights(19));
    EXPECT_EQ(PieceText(8, 10, 20, 11), PieceText(8, 20, 20, 21));
    EXPECT_EQ(HeightGrid.Get(16, 10), 2100);
}

TEST_F(BridgeBuilding, ABridgeFromAnExistingPieceHasNoStartRamp)
{
    River();
    CBuilderVehicle* first = Builder(9, 10);
    first->SetBuildMode(kBuildNarrowBridge);
    ASSERT_EQ(first->SetBuildLine(11, 10, 0, 18, 10, 0), 1);
    RunWork(*first, 3); // the start ramp and the first two pieces
    first->CancelBuilding();
    ASSERT_EQ(CellKind(CellGrid.Get(12, 10)), kKindBridge);

    CBuilderVehicle* second = Builder(11, 10);
    second->SetBuildMode(kBuildNarrowBridge);
    ASSERT_EQ(second->SetBuildLine(12, 10, 0, 18, 10, 0), 1);
    EXPECT_EQ(second->startRamp, 0);
    EXPECT_EQ(second->rampEntryCount, 0);
    // The cell at index 0 already carries a piece of the first bridge, so the first one left to
    // build is at x 13.
    EXPECT_EQ(second->pieceIndex, 1) << "it begins with its second cell";
    EXPECT_EQ((CPoint3{second->workCellX, second->workCellY, 0}), (CPoint3{12, 10, 0})) << "on the piece";
    EXPECT_EQ(second->endSide, 3);
    RunWork(*second);
    EXPECT_EQ(HeightGrid.Get(12, 10), 2068) << "no ground levelled at its start";
    EXPECT_EQ(HeightGrid.Get(16, 10), 2100);
}

TEST_F(BridgeBuilding, AnEndRampPointAlreadyLowEnoughIsLeftAndMoneyWaitsRecordOnce)
{
    River();
    HeightGrid.At(15, 11) = 2090; // the far end's edge toward the span, higher than 32 under the deck at set-up
    CBuilderVehicle* digger = Builder(9, 10);
    digger->SetBuildMode(kBuildNarrowBridge);
    ASSERT_EQ(digger->SetBuildLine(11, 10, 0, 18, 10, 0), 1);
    EXPECT_NE(Changes(digger->heightChanges).find("15,11:2/-22"), std::string::npos);
    // Brings the vehicle to the far end cell, index 4 of the five in the line, with the start ramp
    // done and the last piece not yet begun.
    while (digger->pieceIndex < 4 || digger->startRamp) {
        RunPiece(*digger);
        ASSERT_EQ(digger->NextWorkPiece(), 1);
    }
    // No money for the far end piece: it waits, and waiting again records its cell once.
    firstPart->money = 0;
    StandOnWorkCell(*digger);
    // StartBridgePiece gives 1 while the money is missing and 2 once the piece has begun, so the
    // second call repeats the wait with nothing changed in between.
    EXPECT_EQ(digger->StartBridgePiece(), 1);
    EXPECT_EQ(digger->StartBridgePiece(), 1);
    firstPart->money = 1000;
    EXPECT_EQ(digger->StartBridgePiece(), 2);
    EXPECT_EQ(digger->lastCell, (CPoint3{15, 10, 3}));
    // A second record of the same cell would show up here. The cast reads z as a signed 16-bit
    // number, so a stored 65535 also compares equal to -1.
    EXPECT_EQ(int16_t(digger->previousCell.z), -1);
    while (digger->BridgeWorkStep()) {
    }
    ASSERT_EQ(digger->NextWorkPiece(), 1);
    ASSERT_EQ(digger->endRamp, 1);
    // This is already 8 below the target of 2068. Taking off the planned 22 regardless would give
    // 2038, so finding 2060 afterwards shows that the ramp goes by the ground as it is now, not
    // only by the plan.
    HeightGrid.At(15, 11) = 2060; // lowered meanwhile
    RunPiece(*digger);
    EXPECT_EQ(HeightGrid.Get(15, 11), 2060);
    EXPECT_EQ(HeightGrid.Get(16, 11), 2100);
}

} // namespace
