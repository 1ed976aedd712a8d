/*
 * Runs container carriers through load and unload cycles in a small test world and compares the
 * states they pass with fixed lists. A test places stations, gives the carrier a source or
 * destination, issues a command, then steps Update to a chosen state or lets RunToIdle collect the
 * states up to the closing 0. Order matters: moving a carrier drops its buildings, so they are set
 * again after a Relocate. Later tests check that the dock's service slot is freed, that a carrier
 * survives saving and loading, and that script natives give the same results as direct calls.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/native_call_fixture.h"
#include "fixtures/shuttle_fixture.h"
#include "objectclasses/hold_equipment.h"
#include "objectclasses/passive.h"
#include "objects/mode_table.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "vehicles/container_carrier.h"

#include <gtest/gtest.h>

#include <vector>

namespace container_carrier_test {

using States = std::vector<int32_t>;

// Adds nothing to ShuttleTest except a suite name.
class ContainerCarrier : public ShuttleTest
{
};

// One cell serves both docks. The pit at (10, 10) has its second entry at (11, 12), and the vat at
// (11, 10) has its first entry there, so loading and unloading both start without a drive between
// them.
TEST_F(ContainerCarrier, CarriesAContainerFromAMineToARefinery)
{
    // Side by side, the pit's second entry is the vat's first: the carrier trades without driving.
    CBuilding* pit = Station("Pit", 10, 10);
    CBuilding* vat = Station("Vat", 11, 10);
    Stock(pit);
    // The pointer is kept before the transfer so that the later comparisons prove the same object
    // moves from pit to carrier to vat, not a replacement.
    CGameObject* box = pit->GetHeldObject(0);
    CVehicle10C00101* carrier = Carrier(11, 12);
    ASSERT_EQ(carrier->SetSource(pit), 1);
    ASSERT_EQ(carrier->SetDestination(vat), 1);
    EXPECT_EQ(carrier->GetPointA().y, 12) << "entries two cells south of the building";

    carrier->LoadFromSource();
    EXPECT_EQ(carrier->commandState, kContainerStateAtSource) << "turns to the dock first";
    EXPECT_EQ(carrier->IsLoading(), 1);
    EXPECT_EQ(RunToIdle(carrier), (States{25, 27, 28, 29, 30, 0}));
    EXPECT_EQ(carrier->IsHolding(), 1);
    EXPECT_EQ(carrier->holdEquipment->heldObjects[0], box);
    EXPECT_EQ(pit->GetHeldObject(0), nullptr);
    EXPECT_EQ(carrier->docked, 0u) << "the service slot is given back after the transfer";
    EXPECT_EQ(carrier->dockBuilding, nullptr);
    EXPECT_EQ(carrier->orientation[kDirection], 64) << "faces along the dock";

    carrier->UnloadToDestination();
    EXPECT_EQ(carrier->IsUnloading(), 1);
    // Each unload state is the matching load state plus 8: 25 becomes 33, 27 becomes 35, and 30
    // becomes 38.
    EXPECT_EQ(RunToIdle(carrier), (States{33, 35, 36, 37, 38, 0}));
    EXPECT_EQ(carrier->IsHolding(), 0);
    EXPECT_EQ(vat->GetHeldObject(0), box);
    EXPECT_EQ(carrier->IsCommandFree(), 1);
}

TEST_F(ContainerCarrier, SourcesAndDestinationsByBuildingType)
{
    // Stands far from the row of stations, which run from x = 2 to x = 30 at y = 2.
    CVehicle10C00101* carrier = Carrier(30, 30);
    const struct
    {
        const char* type;
        bool enemy;
        int32_t source;
        // Both columns hold the exact return value expected: 1 for accepted, 0 for refused. The
        // two Pit rows differ only in the enemy flag, so the last one shows that the side alone is
        // enough to refuse a building that otherwise fits.
        int32_t destination;
    } cases[] = {
        {"Pit", false, 1, 0},  {"Vat", false, 0, 1},  {"Combo", false, 1, 1}, {"Hub", false, 1, 1},
        {"Port", false, 0, 1}, {"Shed", false, 0, 0}, {"Bare", false, 0, 0},  {"Pit", true, 0, 0},
    };
    int x = 2;
    for (const auto& c : cases) {
        CBuilding* building = Station(c.type, x, 2, c.enemy ? secondPart : nullptr);
        x += 4;
        EXPECT_EQ(carrier->SetSource(building), c.source) << c.type << (c.enemy ? " (enemy)" : "");
        EXPECT_EQ(carrier->SetDestination(building), c.destination) << c.type << (c.enemy ? " (enemy)" : "");
        // A refusal leaves the earlier building in place, so both are cleared here to start the
        // next row from an empty carrier.
        carrier->SetSource(nullptr);
        carrier->SetDestination(nullptr);
    }
    EXPECT_EQ(carrier->SetSource(carrier), 0) << "not a building";
    CBuilding* pit = Station("Pit", 40, 40);
    ASSERT_EQ(carrier->SetSource(pit), 1);
    EXPECT_EQ(carrier->SetSource(Station("Bare", 44, 40)), 0);
    EXPECT_EQ(carrier->GetSource(), pit) << "a refused building keeps the previous one";
    // The flag is cleared by hand, so nothing tells the carrier about it. GetSource notices when
    // it is asked and also nulls the stored pointer, which is why the getter is checked before the
    // field.
    pit->flags &= ~kGameObjectInPlay;
    EXPECT_EQ(carrier->GetSource(), nullptr) << "a building that left the game is dropped";
    EXPECT_EQ(carrier->sourceBuilding, nullptr);
}

// Commands are refused one after another on the same carrier. A refused command must leave state 0
// and nothing pending, otherwise the next step would start from a busy vehicle.
TEST_F(ContainerCarrier, CommandsThatCannotStartLeaveTheVehicleIdle)
{
    CBuilding* pit = Station("Pit", 10, 10);
    CBuilding* vat = Station("Vat", 20, 10);
    Stock(pit);
    // Taking a vehicle off the map stops its work and forgets its buildings: they are set after each move.
    auto trade = [&](CVehicle10C00101* carrier) {
        carrier->SetSource(pit);
        carrier->SetDestination(vat);
    };
    CVehicle10C00101* carrier = Carrier(15, 15);
    trade(carrier);
    carrier->LoadFromSource();
    EXPECT_EQ(carrier->commandState, 0) << "away from the dock";
    // (21, 12) is the vat's second entry, one east and two south of (20, 10). The position is now
    // right for unloading, so only the missing load can stop the command.
    carrier->Relocate(21, 12, 0, 0);
    trade(carrier);
    carrier->UnloadToDestination();
    EXPECT_EQ(carrier->commandState, 0) << "nothing held";
    carrier->LoadFromGround(3, 3, 0);
    EXPECT_EQ(carrier->commandState, 0) << "no container there";
    // x = 300 lies beyond the level's edge. The command must be dropped before it is stored, so
    // the command slot is still free afterwards.
    carrier->LoadFromGround(300, 3, 0);
    EXPECT_EQ(carrier->IsCommandFree(), 1) << "outside the level nothing is set";
    carrier->Relocate(10, 12, 0, 0);
    trade(carrier);
    Stock(vat);
    // The container goes straight into the equipment without a cycle. The carrier stands on the
    // pit's first entry with a stocked source, so being full is the one reason left to refuse.
    carrier->holdEquipment->PutLoad(vat->GetHeldObject(0));
    carrier->LoadFromSource();
    EXPECT_EQ(carrier->commandState, 0) << "already holding";
    EXPECT_EQ(carrier->flags & kObjectHolding, 0u);
    // The carrier still holds its container here, so this refusal is not the "nothing held" case
    // from above.
    carrier->SetDestination(nullptr);
    carrier->UnloadToDestination();
    EXPECT_EQ(carrier->commandState, 0) << "no destination";
}

TEST_F(ContainerCarrier, ALoadGivenDuringTheLoadClosesItAndApproachesAgain)
{
    CBuilding* pit = Station("Pit", 10, 10);
    Stock(pit);
    CVehicle10C00101* carrier = Carrier(10, 12);
    carrier->SetSource(pit);
    carrier->LoadFromSource();
    // The limit of 200 updates keeps a carrier that never gets there from hanging the test; the
    // assertion after the loop then reports it.
    for (int i = 0; i < 200 && carrier->commandState != kContainerStateLoading; ++i)
        carrier->Update();
    ASSERT_EQ(carrier->commandState, kContainerStateLoading);
    EXPECT_EQ(carrier->docked, 1u);
    // The second command is stored, not run: the command slot stays taken until the state machine
    // reaches a point where it can accept it.
    carrier->LoadFromSource();
    EXPECT_EQ(carrier->IsCommandFree(), 0) << "waits for the state machine";
    // The command is taken when the load animation ends: the container stays in the pit, the arm closes and
    // the carrier turns to the dock again for a new cycle.
    EXPECT_EQ(RunToIdle(carrier), (States{28, 31, 25, 27, 28, 29, 30, 0}));
    EXPECT_EQ(carrier->IsHolding(), 1);
}

TEST_F(ContainerCarrier, OtherCommandsAbortTheCycleAndThenRun)
{
    CBuilding* pit = Station("Pit", 10, 10);
    CVehicle10C00101* carrier = Carrier(10, 12);
    carrier->SetSource(pit);
    carrier->LoadFromSource();
    // The pit is deliberately left unstocked, so the carrier docks and then stays in the waiting
    // state instead of loading.
    for (int i = 0; i < 200 && carrier->commandState != kContainerStateWaitSource; ++i)
        carrier->Update();
    ASSERT_EQ(carrier->commandState, kContainerStateWaitSource) << "the pit has no container: it waits";
    carrier->Update();
    EXPECT_EQ(carrier->commandState, kContainerStateWaitSource);
    carrier->TurnToFacing(128);
    EXPECT_EQ(carrier->IsCommandFree(), 0) << "the turn waits for state 0";
    // Two updates are needed: the first takes the waiting state to aborted, the second ends the
    // abort and starts the stored turn.
    carrier->Update();
    EXPECT_EQ(carrier->commandState, kContainerStateAborted);
    carrier->Update();
    EXPECT_EQ(carrier->commandState, kVehicleStateTurning) << "state 41 finishes and the turn starts";
    EXPECT_EQ(carrier->GetSource(), pit);

    // A slot another carrier took keeps this one waiting until it lapses after 400 ticks.
    Stock(pit);
    pit->ReserveServiceSlot();
    // Lets the turn finish first, so that the load command below meets an idle carrier.
    RunToIdle(carrier);
    carrier->LoadFromSource();
    for (int i = 0; i < 100; ++i)
        carrier->Update();
    EXPECT_EQ(carrier->commandState, kContainerStateWaitSource);
    // Update does not advance this counter, so the 100 updates above cannot age the reservation. A
    // slot reserved at tick T is still taken at T + 400 and lapses at T + 401.
    GetSessionTables().tickCounter += 400;
    carrier->Update();
    EXPECT_EQ(carrier->commandState, kContainerStateWaitSource) << "400 ticks: still taken";
    GetSessionTables().tickCounter += 1;
    EXPECT_EQ(RunToIdle(carrier).back(), 0);
    EXPECT_EQ(carrier->IsHolding(), 1);
}

TEST_F(ContainerCarrier, PicksAContainerOffTheGround)
{
    CPassive* box = Container(12, 12);
    CVehicle10C00101* carrier = Carrier(12, 11);
    carrier->Relocate(12, 11, 0, 64);
    // The x call does the search and the y getter, which takes no arguments, reports the row that
    // search found. Read y right after its x call, before another search. Here the carrier
    // occupies (12, 11), so the answer is (12, 13).
    EXPECT_EQ(carrier->GetContainerApproachX(12, 12, 0), 12);
    EXPECT_EQ(CVehicle10C00101::GetContainerApproachY(), 13) << "the carrier stands in front: the free cell behind";
    EXPECT_EQ(carrier->GetContainerApproachX(13, 12, 0), 0) << "no container there";
    // Starting at -1 makes an output that FindCell fails to write show up in the checks below.
    int32_t fx = -1, fy = -1, fl = -1;
    EXPECT_TRUE(carrier->FindCell(12, 12, 0, fx, fy, fl));
    EXPECT_EQ(fx, 12);
    EXPECT_EQ(fy, 13);
    EXPECT_EQ(fl, 0);
    EXPECT_EQ(carrier->FindNearestContainer(), nullptr) << "no sight range";

    carrier->LoadFromGround(12, 12, 0);
    EXPECT_EQ(carrier->commandState, kContainerStateAtSource);
    EXPECT_EQ(carrier->sourceKind, kContainerSourceGround);
    // A ground load skips state 27, which loads from a building pass through.
    EXPECT_EQ(RunToIdle(carrier), (States{25, 28, 29, 30, 0}));
    EXPECT_EQ(carrier->holdEquipment->heldObjects[0], box);
    // The container must leave the map in both ways: its own flag is cleared and a lookup of its
    // cell finds nothing.
    EXPECT_EQ(box->flags & kGameObjectOnMap, 0u);
    EXPECT_EQ(FindContainerAt(12, 12, 0), nullptr);
    EXPECT_EQ(carrier->orientation[kDirection], 0) << "turned to the container's dock facing";
}

TEST_F(ContainerCarrier, OwnerChangeToAnEnemyForgetsBothBuildings)
{
    CBuilding* pit = Station("Pit", 10, 10);
    CBuilding* vat = Station("Vat", 20, 10);
    CVehicle10C00101* carrier = Carrier(10, 12);
    carrier->SetSource(pit);
    carrier->SetDestination(vat);
    carrier->LoadFromSource();
    for (int i = 0; i < 200 && carrier->commandState != kContainerStateWaitSource; ++i)
        carrier->Update();
    // Unlike a new command, which waits for the next Update, the change of side aborts the cycle
    // at once, so the state is checked without stepping.
    carrier->ChangePlayer(secondPart);
    EXPECT_EQ(carrier->commandState, kContainerStateAborted);
    EXPECT_EQ(carrier->sourceBuilding, nullptr);
    EXPECT_EQ(carrier->destinationBuilding, nullptr);
}

// A flier uses a different entry from a ground vehicle: the building's own cell (10, 10) instead
// of (10, 12). The load command is tried from both cells, and only the air entry starts it.
TEST_F(ContainerCarrier, AFlierLandsOnTheAirEntryToLoad)
{
    CBuilding* pit = Station("Pit", 10, 10);
    Stock(pit);
    CVehicle10C00101* carrier = Carrier(10, 12, "SkyLifter");
    ASSERT_TRUE(carrier->IsFlyer());
    pit->position.z = carrier->position.z; // stand the pit on the ground the carrier stands on
    carrier->SetSource(pit);
    EXPECT_EQ(carrier->GetPointA(), (CPoint3{10, 10, 0})) << "the air entry, on the building";
    carrier->LoadFromSource();
    EXPECT_EQ(carrier->commandState, 0) << "not over the air entry";
    carrier->Relocate(10, 10, 0, 0);
    // The Relocate above took the carrier off the map and dropped its source, so the pit has to be
    // set again.
    carrier->SetSource(pit);
    carrier->LoadFromSource();
    EXPECT_EQ(carrier->commandState, kContainerStateAtSource);
    EXPECT_EQ(RunToIdle(carrier, 600), (States{25, 27, 28, 29, 30, 0}));
    EXPECT_EQ(carrier->IsHolding(), 1);
    EXPECT_EQ(carrier->flags & kVehicleLandingHeight, 0u) << "the landing height is cleared at the dock";
}

TEST_F(ContainerCarrier, LeavingTheMapWhileDockedFreesTheServiceSlot)
{
    CBuilding* pit = Station("Pit", 10, 10);
    Stock(pit);
    CVehicle10C00101* carrier = Carrier(10, 12);
    carrier->SetSource(pit);
    carrier->LoadFromSource();
    // Stops in the middle of the load, when the slot is held on both sides: docked on the carrier
    // and serviceSlotBusy on the pit. Removal has to clear both.
    for (int i = 0; i < 200 && carrier->commandState != kContainerStateLoading; ++i)
        carrier->Update();
    ASSERT_EQ(carrier->docked, 1u);
    EXPECT_EQ(pit->serviceSlotBusy, 1u);
    carrier->RemoveFromMap(1);
    EXPECT_EQ(pit->serviceSlotBusy, 0u) << "the next carrier need not wait 400 ticks";
    EXPECT_EQ(carrier->docked, 0u);
    EXPECT_EQ(carrier->dockBuilding, nullptr);
}

TEST_F(ContainerCarrier, ModeTableAndSavedForm)
{
    CVehicle10C00101* carrier = Carrier(-1, -1);
    CModeTable table;
    carrier->FillModeTable(table);
    // Entries counted from 1 as the record names them.
    EXPECT_EQ(table.Get(26 - 1), 5);
    // Get counts from 0, so record entry 27 is read at index 26.
    EXPECT_EQ(table.Get(27 - 1), 5);
    EXPECT_EQ(table.Get(49 - 1), 6);
    for (int32_t entry : {30, 31, 36, 37})
        EXPECT_EQ(table.Get(entry - 1), 7) << entry;

    CBuilding* pit = Make("Pit", firstPart);
    carrier->SetSource(pit);
    // Saved forms carry reference counts: the carrier's must be the building's only one.
    made.pop_back();
    // The pit stays alive through the reference SetSource took, so it can still be written to
    // below.
    pit->Release();
    // The vehicle's own form is under test; its side would bring the whole session into the archive.
    carrier->player = nullptr;
    pit->player = nullptr;
    // The fields get values that differ from one another where they could be mixed up, such as 7,
    // 9 and 1 for the cell, so a swapped or skipped field in the saved form fails a check.
    carrier->sourceKind = kContainerSourceGround;
    carrier->containerCell[0] = 7;
    carrier->containerCell[1] = 9;
    carrier->containerCell[2] = 1;
    carrier->sourceDock = CPoint3{0x1280, 0x0A80, 0x2000};
    carrier->destinationDock = CPoint3{1, 2, 3};
    carrier->docked = 1;
    carrier->dockFacing = 0xA0;
    carrier->dockHeight = 0x1234;
    carrier->commandState = kContainerStateTaking;
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(carrier).IsUsable());
    CArchive& in = saved.Reader();
    CVehicle10C00101* loaded = nullptr;
    in.ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    objects.push_back(loaded);
    EXPECT_NE(loaded->holdEquipment, nullptr);
    // One building was set and the other was not, so both a real reference and a null one go
    // through the archive.
    ASSERT_NE(loaded->sourceBuilding, nullptr);
    EXPECT_EQ(loaded->destinationBuilding, nullptr);
    EXPECT_EQ(loaded->sourceKind, kContainerSourceGround);
    EXPECT_EQ(loaded->containerCell[0], 7);
    EXPECT_EQ(loaded->containerCell[1], 9);
    EXPECT_EQ(loaded->containerCell[2], 1);
    EXPECT_EQ(loaded->sourceDock, (CPoint3{0x1280, 0x0A80, 0x2000}));
    EXPECT_EQ(loaded->destinationDock, (CPoint3{1, 2, 3}));
    EXPECT_EQ(loaded->docked, 1u);
    EXPECT_EQ(loaded->dockFacing, 0xA0);
    EXPECT_EQ(loaded->dockHeight, 0x1234);
    EXPECT_EQ(loaded->commandState, kContainerStateTaking);
    EXPECT_EQ(loaded->GetActiveByte() & 0x04, 0x04);
}

TEST_F(ContainerCarrier, ScriptNativesActOnTheCarrier)
{
    // Declared first so that it outlives each native call in the test.
    SScriptNativesGuard natives;
    CBuilding* pit = Station("Pit", 10, 10);
    CBuilding* vat = Station("Vat", 11, 10);
    Stock(pit);
    Container(20, 20);
    CVehicle10C00101* carrier = Carrier(11, 12);
    const uint32_t h = NativeHandle(carrier);
    EXPECT_EQ(CallNative(196, {h, NativeHandle(vat)}), 0) << "SetTarget0: a refinery is no source";
    EXPECT_EQ(CallNative(196, {h, NativeHandle(pit)}), 1);
    EXPECT_EQ(uint32_t(CallNative(195, {h})), NativeHandle(pit)) << "GetTarget0";
    EXPECT_EQ(CallNative(191, {h, NativeHandle(vat)}), 1) << "SetTarget1";
    EXPECT_EQ(uint32_t(CallNative(190, {h})), NativeHandle(vat));
    const CPoint3 source = carrier->GetPointA(), destination = carrier->GetPointB();
    // Each pair is a native's index and the coordinate it must return. The indices run downwards:
    // 194, 193, 192 for the source's x, y, z and 189, 188, 187 for the destination's.
    const int32_t docks[][2] = {{194, source.x},      {193, source.y},      {192, source.z},
                                {189, destination.x}, {188, destination.y}, {187, destination.z}};
    for (const auto& [index, expected] : docks)
        EXPECT_EQ(CallNative(uint32_t(index), {h}), expected) << index << ": the dock point, not the building's cell";
    EXPECT_EQ(CallNative(186, {h, 20, 20, 0}), 20) << "a container lies there: the approach cell x";
    // Nothing stands north of this container, so the approach cell is (20, 19); in the ground
    // pickup test the carrier blocks that side and the south cell is given instead.
    EXPECT_EQ(CallNative(185, {h, 20, 20, 0}), 19) << "the approach cell north of it";
    EXPECT_EQ(CallNative(186, {h, 21, 20, 0}), 0);
    EXPECT_EQ(CallNative(197, {h}), 0) << "holds nothing";
    // The command natives are judged by their effect on the carrier; their return values are not
    // looked at.
    CallNative(202, {h}); // LoadFromSource
    EXPECT_EQ(carrier->commandState, kContainerStateAtSource);
    EXPECT_EQ(CallNative(199, {h}), 1) << "IsLoading";
    EXPECT_EQ(CallNative(198, {h}), 0) << "IsUnloading";
    RunToIdle(carrier);
    EXPECT_EQ(CallNative(197, {h}), 1);
    CallNative(201, {h}); // UnloadToDestination
    EXPECT_EQ(CallNative(198, {h}), 1);
    RunToIdle(carrier);
    EXPECT_EQ(CallNative(197, {h}), 0);
    EXPECT_NE(vat->GetHeldObject(0), nullptr);
}

} // namespace
