/*
 * Exercises the construction vehicle one operation at a time: choosing a mode, planning a line of
 * cells, finding where to stand, stepping through pieces, saving, and being driven by script
 * natives. The fixture writes small type records, makes builders from them and hands them back at
 * the end of the test. The tests set modes, states, grid cells and positions by hand instead of
 * ticking the vehicle, so the order of calls carries the meaning: a mode comes before its line,
 * because setting a mode cancels the line already there. Results are read from the builder's
 * fields and from the line printed as text.
 */
#include "fixtures/active_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/native_call_fixture.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/world_player.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/vehicle_work_queries.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture that supplies the types through ExtraTypes and owns the builders. A test takes plain
// pointers from Builder and must not release them, since TearDown does that for whatever is in the
// builders list.
class Builders : public ActiveTest
{
protected:
    // "Digger" builds walls of "Brick" (cost 25) and bridges of "Span" (cost 40); "Mason" builds walls of the
    // building "Tower"; "Hut" is a building of side 1 and "Shed" one of side 2.
    std::string ExtraTypes() const override
    {
        // Each "class" line applies to the records after it, and its first number is the side: 1
        // for Hut and Tower, 2 for Shed. The numbered pairs set single words of a record; word 4
        // of Brick and Span is the price, while words 49 and 51 of a builder name its wall and
        // bridge types.
        std::string s = "class 1 1\n";
        s += "record \"Digger\"\n" +
             ParTypeWords(
                 kBuilderVehicleClassId, 81, "Meshes\\Digger",
                 {{14, "200"}, {31, "40"}, {49, "\"Brick\""}, {51, "\"Span\""}, {60, "32"}, {65, "5"}, {66, "1"}});
        // Mason leaves out word 51, so it has no bridge type and its bridge price comes out as 0.
        s += "record \"Mason\"\n" +
             ParTypeWords(kBuilderVehicleClassId, 81, "Meshes\\Mason", {{14, "200"}, {49, "\"Tower\""}});
        s += "class 0 6\n";
        s += "record \"Brick\"\n" + ParTypeWords(0x201, 24, "Meshes\\Brick", {{4, "25"}, {21, "2"}});
        s += "record \"Span\"\n" + ParTypeWords(0x201, 24, "Meshes\\Span", {{4, "40"}, {21, "256"}});
        s += "class 1 4\n";
        s += "record \"Hut\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Hut", {{14, "100"}, {31, "18"}});
        s += "record \"Tower\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Tower", {{14, "100"}, {31, "27"}});
        s += "class 2 4\n";
        s += "record \"Shed\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Shed", {{14, "100"}, {31, "18"}});
        return s;
    }
    void SetUp() override
    {
        // The base set-up has to run first, because the players whose race is set next come from
        // it. The races match the sides of the records, so a builder of the first player may build
        // a Hut but not a Shed.
        ActiveTest::SetUp();
        first->race = 1;
        second->race = 2;
    }
    void TearDown() override
    {
        // Each builder, made or loaded, is the test's alone once it has let go of what it works on.
        for (CBuilderVehicle* builder : builders) {
            // Detach must come before the count is checked: the expected count of 1 is the
            // reference held by the test itself, which the Release below gives up. All of this
            // happens before the base fixture is taken down.
            builder->Detach();
            EXPECT_EQ(builder->refCount, 1);
            builder->Release();
        }
        ActiveTest::TearDown();
    }

    // Makes a builder for the first player and records it for TearDown. It gets a position but is
    // not put on the map, so its cell shows no occupancy of its own.
    CBuilderVehicle* Builder(const char* type, int x, int y, int layer = 0)
    {
        auto* builder = new CBuilderVehicle;
        EXPECT_TRUE(builder->InitFromType(ParDatabase().FindId(type)));
        builder->SetPlayer(firstPart);
        // A cell is 256 units wide and 128 is its middle, so cell 10 gives 10 * 256 + 128 = 2688.
        // The layer sits above bit 13 of z, with 2048 in the lower bits.
        builder->position = CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), uint16_t(layer << 13 | 2048)};
        builders.push_back(builder);
        return builder;
    }

    // Prints cells as "x,y:z " with a space after the last one too, so expected strings must end
    // in a space. In a wall line z is the result of the cell's test: 1 if it can be built on, 0 if
    // it failed.
    static std::string Cells(const CPoint3Array& cells)
    {
        std::string out;
        for (const CPoint3& cell : cells)
            out += std::to_string(cell.x) + "," + std::to_string(cell.y) + ":" + std::to_string(cell.z) + " ";
        return out;
    }

    std::vector<CBuilderVehicle*> builders;
};

TEST_F(Builders, ANewBuilderKnowsWhetherItsWallsAreBuildings)
{
    CBuilderVehicle* digger = Builder("Digger", 10, 10);
    CBuilderVehicle* mason = Builder("Mason", 12, 10);
    // The flag follows from the type named in word 49: Brick is a plain piece, Tower a building
    // record.
    EXPECT_EQ(digger->wallIsBuilding, 0);
    EXPECT_EQ(mason->wallIsBuilding, 1);
    EXPECT_EQ(digger->workCounter, -1);
    EXPECT_EQ(digger->GetBuildMode(), kBuildNone);
    EXPECT_EQ(digger->GetLinePieceCost(kOrderBuildWall), 25);
    EXPECT_EQ(digger->GetLinePieceCost(kOrderBuildWideBridge), 40);
    EXPECT_EQ(digger->GetLinePieceCost(kOrderBuildNarrowBridge), 40);
    EXPECT_EQ(digger->GetLinePieceCost(kOrderConvertCells), 0);
    EXPECT_EQ(mason->GetLinePieceCost(kOrderBuildWideBridge), 0) << "no bridge type";
}

TEST_F(Builders, BuildModesAreSetOnlyFromTwoToNineAndAlwaysCancel)
{
    CBuilderVehicle* digger = Builder("Digger", 10, 10);
    struct Case
    {
        int32_t value;
        int32_t expected;
    };
    // One builder serves all the cases, so each pass starts again with a wall mode, a line of four
    // cells and the working state. Values 2 and 9 are the ends of the accepted range; 1 and 10 lie
    // just outside it and leave mode 0.
    for (const Case& c : {Case{1, 0}, Case{10, 0}, Case{0, 0}, Case{-3, 0}, Case{2, 2}, Case{9, 9}}) {
        digger->SetBuildMode(kBuildWall);
        ASSERT_EQ(digger->SetBuildLine(12, 10, 0, 15, 10, 0), 1);
        digger->SetState(kBuilderStateWorking);
        digger->SetBuildMode(c.value);
        EXPECT_EQ(digger->GetBuildMode(), c.expected) << c.value;
        EXPECT_EQ(digger->line.GetSize(), 0) << c.value;
        EXPECT_EQ(digger->GetState(), kBuilderStateFinishing) << "the work ends with its end animation";
        // Back to idle, so that the next pass does not begin in the finishing state.
        digger->SetState(0);
    }
}

TEST_F(Builders, CancellingAWallKeepsTheModeButEmptiesTheLine)
{
    CBuilderVehicle* digger = Builder("Digger", 10, 10);
    digger->SetBuildMode(kBuildWall);
    ASSERT_EQ(digger->SetBuildLine(12, 10, 0, 15, 10, 0), 1);
    EXPECT_EQ(Cells(digger->line), "12,10:1 13,10:1 14,10:1 15,10:1 ");
    EXPECT_EQ(digger->HasWorkLeft(), 1);
    EXPECT_EQ(digger->GetWorkTargetX(), 12);
    // The state decides how the cancel ends: from facing the site it leads to the cancelled state,
    // whereas a builder at work, as in the test above, goes on to its end animation.
    digger->SetState(kBuilderStateFaceSite);
    EXPECT_EQ(digger->IsBuilding(), 1);
    digger->CancelBuilding();
    EXPECT_EQ(digger->GetBuildMode(), kBuildWall);
    EXPECT_EQ(digger->line.GetSize(), 0);
    EXPECT_EQ(digger->GetState(), kBuilderStateCancelled);
    EXPECT_EQ(digger->IsBuilding(), 0);
    EXPECT_EQ(digger->HasWorkLeft(), 0);
    EXPECT_EQ(digger->pieceIndex, -1);
}

TEST_F(Builders, OperationsRefuseCellsOffTheMapAndTheWrongLayer)
{
    CBuilderVehicle* digger = Builder("Digger", 10, 10);
    const int32_t hut = ParDatabase().FindId("Hut");
    // Each call breaks one rule: x below 0, y of 64 on a map whose cells run from 0 to 63, layer
    // 2, directions 4 and -1 outside 0 to 3, and a building of the other side.
    digger->SetBuildingSite(-1, 10, 0, 0, hut);
    digger->SetBuildingSite(20, 64, 0, 0, hut);
    digger->SetBuildingSite(20, 20, 2, 0, hut);
    digger->SetBuildingSite(20, 20, 0, 4, hut);
    digger->SetBuildingSite(20, 20, 0, -1, hut);
    digger->SetBuildingSite(20, 20, 0, 1, ParDatabase().FindId("Shed"));
    EXPECT_EQ(digger->GetBuildMode(), kBuildNone);
    EXPECT_EQ(digger->building, nullptr);

    digger->SetBuildMode(kBuildTrench);
    EXPECT_EQ(digger->CanWorkFrom(64, 10, 0), 0);
    EXPECT_EQ(digger->SetBuildLine(12, 10, 1, 15, 10, 0), 0) << "a trench is dug from the surface";
    // The start cell is good here; the far end at x 70 is enough to refuse the whole line.
    EXPECT_EQ(digger->SetBuildLine(12, 10, 0, 70, 10, 0), 0);
    EXPECT_EQ(digger->AddBuildPoint(12, 10, 1), 0);
    EXPECT_EQ(digger->CanBuildAt(12, 10, 1), 0);
    digger->SetBuildMode(kBuildNarrowTunnel);
    EXPECT_EQ(digger->SetBuildLine(12, 10, 0, 15, 10, 0), 0) << "a tunnel lies on layer 1";
    EXPECT_EQ(digger->line.GetSize(), 0);

    digger->SetBuildingSite(20, 20, 0, 2, hut);
    EXPECT_EQ(digger->GetBuildMode(), kBuildBuilding);
    // Directions are quarter turns of 64 units, so 2 becomes 128.
    EXPECT_EQ(digger->siteDirection, 128);
    ASSERT_NE(digger->building, nullptr);
    EXPECT_EQ(digger->site, digger->building) << "a type without a site type is its own site";
    EXPECT_EQ(digger->IsBuildSiteReady(), 0) << "the site is not on the map yet";
    EXPECT_FALSE(IsBuildSiteReady(*digger));
}

TEST_F(Builders, PointsAndTunnelLines)
{
    CBuilderVehicle* digger = Builder("Digger", 10, 10);
    // The cell must be spoiled before the points are added, because its test result is stored in
    // the line at that moment.
    CellGrid.At(13, 10) = kKindLavaShore;
    digger->SetBuildMode(kBuildWall);
    EXPECT_EQ(digger->AddBuildPoint(13, 10, 0), 0) << "a failing cell does not start a line";
    EXPECT_EQ(digger->AddBuildPoint(12, 10, 0), 1);
    EXPECT_EQ(digger->AddBuildPoint(13, 10, 0), 1) << "but it is appended to one";
    EXPECT_EQ(Cells(digger->line), "12,10:1 13,10:0 ");
    EXPECT_EQ(digger->SetBuildLine(14, 10, 0, 15, 10, 0), 1) << "a second stretch goes behind the first";
    EXPECT_EQ(Cells(digger->line), "12,10:1 13,10:0 14,10:1 15,10:1 ");
    // The step drops the finished cell 12 and then the failed cell 13, stopping at 14. The cell
    // remembered as last is 12, the one worked on, not the skipped one.
    EXPECT_EQ(digger->NextWorkPiece(), 1) << "the failing cell is skipped";
    EXPECT_EQ(Cells(digger->line), "14,10:1 15,10:1 ");
    EXPECT_EQ(digger->lastCell, (CPoint3{12, 10, 1}));
    CPoint3Array remaining;
    EXPECT_TRUE(GetRemainingCells(*digger, remaining));
    EXPECT_EQ(Cells(remaining), "14,10:1 15,10:1 ");

    // The change of mode also clears the wall cells left over, so the tunnel line starts empty.
    digger->SetBuildMode(kBuildNarrowTunnel);
    for (int x = 12; x <= 15; ++x)
        CellGrid.At(x, 20) = kCellTunnelLevel;
    EXPECT_EQ(digger->SetBuildLine(12, 20, 1, 15, 20, 1), 0) << "every cell is dug already";
    EXPECT_EQ(digger->line.GetSize(), 0);
    // With only cell 14 still undug, the work starts at index 2 of the cells 12, 13, 14 and 15.
    CellGrid.At(14, 20) = 0;
    EXPECT_EQ(digger->SetBuildLine(12, 20, 1, 15, 20, 1), 1);
    EXPECT_EQ(digger->pieceIndex, 2);
    EXPECT_EQ(digger->GetWorkTargetX(), 14);
    EXPECT_EQ(digger->GetWorkTargetLayer(), 1);
    // The builder stands on layer 1 beside the undug cell, so its own cell 13 is the work cell.
    digger->position = CPoint3{13 * 256 + 128, 20 * 256 + 128, 1 << 13 | 2048};
    EXPECT_EQ(digger->CanWorkHere(), 1);
    EXPECT_EQ(digger->FindWorkCell(), 13);
    EXPECT_EQ(digger->GetWorkCellLayer(), 1);
    // Cell 15 is dug already, so no piece follows 14 and the line is emptied.
    EXPECT_EQ(digger->NextWorkPiece(), 0);
    EXPECT_EQ(digger->line.GetSize(), 0);
}

TEST_F(Builders, AHandOverToAnEnemyStopsTheWorkAndToAnAllyKeepsIt)
{
    CBuilderVehicle* digger = Builder("Digger", 10, 10);
    digger->SetBuildingSite(20, 20, 0, 1, ParDatabase().FindId("Hut"));
    ASSERT_NE(digger->site, nullptr);
    // The player is made its own friend, so handing the builder to the same player goes through
    // the friendly case. The second player is not added and counts as an enemy.
    firstPart->friends |= firstPart->sideMask;
    digger->ChangePlayer(firstPart);
    EXPECT_EQ(digger->GetBuildMode(), kBuildBuilding);
    EXPECT_NE(digger->site, nullptr);
    digger->ChangePlayer(secondPart);
    EXPECT_EQ(digger->GetBuildMode(), kBuildNone);
    EXPECT_EQ(digger->site, nullptr);
    EXPECT_EQ(digger->building, nullptr);
}

// A bridge along x over columns 12 to 15 whose pieces stand at 11 to 13; the far end is 16.
void LayBridge(CBuilderVehicle& builder)
{
    // The mode is set first because it would empty the line. The cells are then added directly,
    // without the checks of SetBuildLine: indexes 0 to 5 hold x 11 to 16, with z 2 at both ends
    // and 1 between.
    builder.SetBuildMode(kBuildNarrowBridge);
    for (int x = 11; x <= 16; ++x)
        builder.line.Add(CPoint3{uint16_t(x), 10, uint16_t(x == 11 || x == 16 ? 2 : 1)});
    for (int x = 11; x <= 13; ++x)
        CellGrid.At(x, 10) = kKindBridge;
    for (int x = 14; x <= 15; ++x)
        CellGrid.At(x, 10) = 9;
}

TEST_F(Builders, BridgeStepsFindTheStandCellAndTheEndRamp)
{
    CBuilderVehicle* digger = Builder("Digger", 12, 10);
    LayBridge(*digger);
    CPoint3 stand;
    EXPECT_EQ(digger->FindBridgeStandCell(6, stand), 0) << "past the line";
    // Index 3 is the cell at x 14, so the builder stands on the piece at index 2, x 13. When that
    // piece is taken there is no other choice and the search fails.
    ASSERT_EQ(digger->FindBridgeStandCell(3, stand), 1);
    EXPECT_EQ(stand, (CPoint3{13, 10, 0})) << "the piece laid before";
    CellGrid.At(13, 10) = WithCellOccupancy(kKindBridge, 0, 2);
    ASSERT_EQ(digger->FindBridgeStandCell(3, stand), 0) << "taken by another vehicle";
    CellGrid.At(13, 10) = kKindBridge;
    ASSERT_EQ(digger->FindBridgeStandCell(0, stand), 1);
    EXPECT_EQ(stand, (CPoint3{12, 10, 0})) << "beside the first cell: the vehicle's own cell is nearest";
    // From (9, 9) the neighbour (10, 10) of the first cell is nearest. Once it is taken, the free
    // cell (11, 9) wins.
    digger->position = CPoint3{9 * 256 + 128, 9 * 256 + 128, 2048};
    ASSERT_EQ(digger->FindBridgeStandCell(0, stand), 1);
    EXPECT_EQ(stand, (CPoint3{10, 10, 0}));
    CellGrid.At(10, 10) = WithCellOccupancy(0, 0, 2);
    ASSERT_EQ(digger->FindBridgeStandCell(0, stand), 1);
    EXPECT_EQ(stand, (CPoint3{11, 9, 0})) << "a free cell before a nearer taken one";
    digger->position = CPoint3{12 * 256 + 128, 10 * 256 + 128, 2048};

    // Index 1 is x 12. Cells 12 and 13 hold pieces, so the index moves on to 3, x 14, the first
    // cell without one.
    digger->pieceIndex = 1;
    EXPECT_EQ(digger->SkipBuiltCells(), 1);
    EXPECT_EQ(digger->pieceIndex, 3) << "cells that hold pieces are skipped";

    // The last piece is down; the end ramp waits.
    CellGrid.At(14, 10) = kKindBridge;
    CellGrid.At(15, 10) = kKindBridge;
    CellGrid.At(16, 10) = kKindBridge;
    digger->position = CPoint3{15 * 256 + 128, 10 * 256 + 128, 2048};
    // These fields are set by hand to the point where the deck is complete and NextBridgeStep has
    // to start the end ramp instead of another piece.
    digger->endRampPending = 1;
    digger->endSide = 3;
    digger->lastCell = CPoint3{16, 10, 3};
    HeightChange change;
    change.x = 17;
    change.y = 10;
    change.kind = 1;
    digger->heightChanges.Add(change);
    change.y = 11;
    digger->heightChanges.Add(change);
    EXPECT_EQ(digger->NextBridgeStep(), 1);
    EXPECT_EQ(digger->line.GetSize(), 0) << "the plan is freed";
    EXPECT_EQ(digger->endRamp, 1);
    EXPECT_EQ(digger->endRampPending, 0);
    EXPECT_EQ(digger->rampEntryCount, 2);
    EXPECT_EQ(digger->workCounter, 100);
    EXPECT_EQ(digger->workCellX, 16) << "from the end piece beside it";
    EXPECT_EQ(digger->rampFacing, 32) << "toward smaller x, less the type's offset";
    // The expected area reaches 3 cells below the lowest changed cell and 4 above the highest: x
    // 17 gives 14 to 21, and y 10 to 11 gives 7 to 15.
    EXPECT_EQ(digger->refreshArea[0], 14);
    EXPECT_EQ(digger->refreshArea[1], 7);
    EXPECT_EQ(digger->refreshArea[2], 21);
    EXPECT_EQ(digger->refreshArea[3], 15);
    EXPECT_EQ(digger->GetWorkTargetX(), 16) << "during the end ramp the work cell";
    EXPECT_EQ(digger->GetWorkTargetY(), 10);
    EXPECT_EQ(digger->HasWorkLeft(), 1);
    EXPECT_EQ(digger->NextBridgeStep(), 0) << "nothing left";
}

TEST_F(Builders, TheSavedFormRoundTripsAMidRampBridge)
{
    CBuilderVehicle* digger = Builder("Digger", 12, 10);
    digger->SetBuildingSite(20, 20, 0, 3, ParDatabase().FindId("Hut"));
    auto* hut = dynamic_cast<CActive*>(digger->building);
    ASSERT_NE(hut, nullptr);
    // The building is saved along with the builder, so its link to a player is cleared as well.
    hut->player = nullptr;
    // Written directly, because SetBuildMode would cancel the work that was just set up.
    digger->mode = kBuildNarrowBridge;
    for (int x = 11; x <= 16; ++x)
        digger->line.Add(CPoint3{uint16_t(x), 10, uint16_t(x == 11 || x == 16 ? 2 : 1)});
    // The entries differ in every field but y and target, and carry negative numbers, so a
    // mixed-up order or a lost sign shows. The last one, i = 2, has step -4, delta -298 and done
    // -40.
    for (int i = 0; i < 3; ++i) {
        HeightChange change;
        change.x = uint8_t(17 + i);
        change.y = 10;
        change.kind = uint8_t(1 + i % 2);
        change.step = int8_t(-2 - i);
        change.delta = -300 + i;
        change.done = -20 * i;
        change.target = 0;
        digger->heightChanges.Add(change);
    }
    digger->line.Add(CPoint3{17, 10, 2});
    digger->endRamp = 1;
    digger->rampEntryCount = 3;
    digger->workCounter = 57;
    digger->refreshArea[0] = 14;
    digger->refreshArea[3] = 15;
    digger->startSide = 2;
    digger->endSide = 3;
    digger->deckHeight = 2100;
    digger->pieceIndex = 4;
    digger->animStep = -1;
    // A z with all bits set must come back whole; read as a signed 16-bit number it is -1.
    digger->lastCell = CPoint3{16, 10, 0xFFFF};
    digger->player = nullptr; // the vehicle's own form is under test, not its side
    MemoryArchive first;
    first.Writer().WriteObject(digger);
    CStreamable* loaded = nullptr;
    first.Reader().ReadObject(loaded);
    auto* copy = dynamic_cast<CBuilderVehicle*>(loaded);
    ASSERT_NE(copy, nullptr);
    // The loaded copy joins the list, so TearDown also checks that nothing else holds it.
    builders.push_back(copy);
    EXPECT_EQ(copy->mode, kBuildNarrowBridge);
    EXPECT_EQ(copy->siteDirection, 192);
    ASSERT_NE(copy->building, nullptr);
    EXPECT_EQ(copy->site, copy->building) << "one object, read once";
    ASSERT_EQ(copy->heightChanges.GetSize(), 3);
    EXPECT_EQ(copy->heightChanges[2].step, -4);
    EXPECT_EQ(copy->heightChanges[2].delta, -298);
    EXPECT_EQ(copy->heightChanges[2].done, -40);
    EXPECT_EQ(copy->rampEntryCount, 3);
    EXPECT_EQ(copy->refreshArea[3], 15);
    EXPECT_EQ(copy->startSide, 2);
    EXPECT_EQ(copy->endSide, 3);
    EXPECT_EQ(int16_t(copy->lastCell.z), -1);
    EXPECT_EQ(Cells(copy->line), Cells(digger->line));
    EXPECT_EQ(copy->GetWorkTargetX(), digger->GetWorkTargetX());
    MemoryArchive second;
    second.Writer().WriteObject(copy);
    second.Reader();
    // Saving the copy again must give the same bytes, which also covers saved fields that are not
    // compared one by one above.
    EXPECT_EQ(std::vector<uint8_t>(first.Bytes(), first.Bytes() + first.Size()),
              std::vector<uint8_t>(second.Bytes(), second.Bytes() + second.Size()));

    // Cut short anywhere, the form fails without harm.
    for (int32_t cut = first.Size() - 1; cut > first.Size() - 200; cut -= 7) {
        // A fresh archive for each cut. The cuts take 1, 8, 15 and so on up to 197 bytes off the
        // end, 29 lengths in all.
        MemoryArchive shortened;
        shortened.Writer().Write(first.Bytes(), cut);
        CStreamable* partial = nullptr;
        CArchive& in = shortened.Reader();
        in.ReadObject(partial);
        EXPECT_NE(in.GetState(), 0) << cut;
        EXPECT_EQ(partial, nullptr) << "a refused read hands out nothing; cut at " << cut;
    }
}

// The construction natives reach the real builder: its mode, its line and its work target.
TEST_F(Builders, ScriptNativesActOnTheBuilder)
{
    // Declared first so that it lives for the whole test, since CallNative reaches the functions
    // by number.
    SScriptNativesGuard natives;
    CBuilderVehicle* digger = Builder("Digger", 10, 10);
    const uint32_t h = NativeHandle(digger);
    CallNative(277, {h, uint32_t(kBuildWall)}); // SetBuildKind
    EXPECT_EQ(digger->GetBuildMode(), kBuildWall);
    EXPECT_EQ(CallNative(276, {h}), kBuildWall);
    // After the handle come x, y and layer of the start, then the same three of the end.
    ASSERT_EQ(CallNative(270, {h, 12, 10, 0, 15, 10, 0}), 1) << "SetBuildLine";
    EXPECT_EQ(Cells(digger->line), "12,10:1 13,10:1 14,10:1 15,10:1 ");
    EXPECT_EQ(CallNative(263, {h}), 1) << "HasBuildWork";
    EXPECT_EQ(CallNative(266, {h}), 12);
    EXPECT_EQ(CallNative(265, {h}), 10);
    // Compared with the direct call rather than a fixed number, so the check is that the native
    // passes its arguments and result through unchanged.
    EXPECT_EQ(CallNative(268, {h, 12, 12, 0}), digger->CanBuildAt(12, 12, 0));
    CallNative(267, {h}); // ClearBuildPoints
    EXPECT_EQ(digger->line.GetSize(), 0);
    EXPECT_EQ(CallNative(264, {h}), 1) << "IsBuildDone";
    EXPECT_EQ(digger->GetBuildMode(), kBuildWall) << "clearing the points keeps the kind";
    digger->SetState(kBuilderStateWorking);
    EXPECT_EQ(CallNative(279, {h}), 1) << "IsBuilding";
    // Ends the state that was set by hand before TearDown detaches the builder.
    digger->SetState(0);
}

} // namespace
