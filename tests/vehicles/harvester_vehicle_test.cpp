/*
 * Drives a resource-digging vehicle tick by tick and checks its dig cycle, deliveries, resource
 * search, saved form, dust effects and script natives. Most tests write resource amounts into
 * DetailGrid, create the vehicle with the fixture's Harvester, give an order and call Update until
 * commandState is back at 0. The states passed through, the loads and the docked flag are then
 * compared with values counted by hand. A delivery needs its calls in order: SetDelivery, a move
 * onto the point that GetPointB then returns, and only then DeliverLoads.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/native_call_fixture.h"
#include "fixtures/shuttle_fixture.h"
#include "objectclasses/attached_effect_services.h"
#include "objectclasses/object_80401.h"
#include "objects/mode_table.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/saved_game.h"
#include "vehicles/harvester_vehicle.h"
#include "vehicles/trail_emitter_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace harvester_vehicle_test {

using States = std::vector<int32_t>;

class ResourceHarvester : public ShuttleTest
{
protected:
    void SetUp() override
    {
        ShuttleTest::SetUp();
        // Eight units make one load, so a cell of 200 units still holds 176 after the three loads
        // that fill a vehicle.
        ResourcesPerContainer() = 8;
        // Every sector explored by both sides.
        for (int row = 0; row < 64; ++row)
            for (int column = 0; column < 64; ++column)
                SectorFogMask(0, row, column) = 0;
    }

    // Searches every report played since the list was last cleared, so a test with several cases
    // has to clear talksPlayed before each one.
    bool Heard(int32_t talk) const
    {
        return std::find(firstPart->talksPlayed.begin(), firstPart->talksPlayed.end(), talk) !=
               firstPart->talksPlayed.end();
    }
};

// The expected states are 15 lowering, 16 digging, 17 raising and 0 idle. The order itself sets
// the first of them, before any Update.
TEST_F(ResourceHarvester, DigsLoadsUntilFullOneEveryIntervalThenRaisesTheTool)
{
    DetailGrid.At(10, 10) = 200;
    CVehicle4C00101* digger = Harvester(10, 10);
    digger->HarvestHere();
    EXPECT_EQ(digger->commandState, kHarvesterStateLowering);
    EXPECT_EQ(digger->IsHarvesting(), 1);
    std::vector<int> digTicks;
    States states{digger->commandState};
    // The limit of 200 ticks ends the loop if the state machine never comes to rest. A correct
    // cycle makes its last dig in tick 34.
    for (int tick = 1; tick <= 200 && digger->commandState != 0; ++tick) {
        const int before = digger->loads;
        digger->Update();
        if (digger->loads != before)
            digTicks.push_back(tick);
        // Only changes between two ticks are noted, so a state entered and left within one Update
        // would not show up in the list.
        if (states.back() != digger->commandState)
            states.push_back(digger->commandState);
    }
    EXPECT_EQ(states, (States{15, 16, 17, 0}));
    // Lowering takes 3 ticks, the timer starts in the 4th and runs 10 ticks a dig.
    EXPECT_EQ(digTicks, (std::vector<int>{14, 24, 34}));
    EXPECT_EQ(digger->loads, 3);
    EXPECT_EQ(digger->IsFullyLoaded(), 1);
    EXPECT_EQ(DetailGrid.Get(10, 10), 200 - 3 * 8);
    EXPECT_EQ(digger->animation[2], 0) << "the tool rests again";
    EXPECT_FALSE(Heard(kReportAreaExhausted));

    // The cell still holds 176 units here, so the full load is the only ground for refusing the
    // order.
    digger->HarvestHere();
    EXPECT_EQ(digger->commandState, 0) << "full: no new cycle";
}

TEST_F(ResourceHarvester, APoorCellGivesOneLoadAndReportsOnlyAnEmptyArea)
{
    // dx and dy place a second cell with 1 unit beside the one being dug. The report stays away
    // while that cell is at most 2 columns and 2 rows off: (2, 2) still counts, (3, 0) and (0, -3)
    // do not.
    const struct
    {
        int dx, dy;
        bool report;
    } cases[] = {{0, 0, true}, {2, 2, false}, {-2, 0, false}, {3, 0, true}, {0, -3, true}};
    // Each case moves 8 columns on, so units left by an earlier case stay out of reach. The
    // closest are at column 37, 5 columns from the last dig at 42.
    int32_t x = 10;
    for (const auto& c : cases) {
        firstPart->talksPlayed.clear();
        // Five units are less than a load of 8, yet the dig yields one whole load and leaves the
        // cell at 0, not below it.
        DetailGrid.At(x, 20) = 5;
        // With both offsets 0 the write would hit the dug cell itself and turn its 5 units into 1.
        if (c.dx || c.dy)
            DetailGrid.At(x + c.dx, 20 + c.dy) = 1;
        CVehicle4C00101* digger = Harvester(x, 20);
        digger->HarvestHere();
        RunToIdle(digger);
        EXPECT_EQ(digger->loads, 1) << c.dx << "," << c.dy;
        EXPECT_EQ(DetailGrid.Get(x, 20), 0);
        EXPECT_EQ(Heard(kReportAreaExhausted), c.report) << c.dx << "," << c.dy;
        x += 8;
    }
    EXPECT_EQ(IsAreaExhausted(0, 0), 1) << "clipped at the map's corner";
}

TEST_F(ResourceHarvester, DigRefusalsAndTheStateQueries)
{
    CVehicle4C00101* digger = Harvester(10, 10);
    digger->HarvestHere();
    EXPECT_EQ(digger->commandState, 0) << "no resources here";
    EXPECT_EQ(digger->flags & kObjectHolding, 0u);
    // With 50 units under the tool the cell no longer stands in the way, so the refusal below can
    // only come from the 3 loads.
    DetailGrid.At(10, 10) = 50;
    digger->loads = 3;
    digger->HarvestHere();
    EXPECT_EQ(digger->commandState, 0) << "at capacity";

    // The state is written directly and no Update runs, so both queries have to answer from
    // commandState alone. State 14 belongs to neither group, though its neighbours 13 and 15 count
    // as harvesting.
    const struct
    {
        int32_t state, harvesting, delivering;
    } cases[] = {{13, 1, 0}, {14, 0, 0}, {15, 1, 0}, {16, 1, 0}, {17, 1, 0}, {18, 0, 1}, {19, 0, 1}, {24, 0, 1}};
    for (const auto& c : cases) {
        digger->commandState = c.state;
        EXPECT_EQ(digger->IsHarvesting(), c.harvesting) << c.state;
        EXPECT_EQ(digger->IsDeliveringLoads(), c.delivering) << c.state;
    }
    digger->commandState = 0;
}

TEST_F(ResourceHarvester, DeliversAfterSixtyTicksALoad)
{
    CBuilding* vat = Station("Tank", 20, 10);
    // The dock point depends on the delivery building, so the vehicle is created without a real
    // cell and put on the map once SetDelivery has been accepted.
    CVehicle4C00101* digger = Harvester(-1, -1);
    ASSERT_EQ(digger->SetDelivery(vat), 1);
    const CPoint3 dock = digger->GetPointB();
    ASSERT_EQ(digger->MoveToCell(dock.x, dock.y, dock.z, 0, 1), 1);
    digger->loads = 2;
    digger->DeliverLoads();
    EXPECT_EQ(digger->commandState, kHarvesterStateAtDock);
    EXPECT_EQ(digger->IsDeliveringLoads(), 1);
    int inHandOver = 0;
    States states{digger->commandState};
    for (int i = 0; i < 400 && digger->commandState != 0; ++i) {
        digger->Update();
        // Counts the ticks that end in the hand-over, including the one that enters it: 2 loads at
        // 60 ticks plus 1 makes 121.
        inHandOver += digger->commandState == kHarvesterStateHandOver;
        if (states.back() != digger->commandState)
            states.push_back(digger->commandState);
    }
    EXPECT_EQ(states, (States{19, 21, 22, 23, 0}));
    EXPECT_EQ(inHandOver, 2 * 60 + 1) << "60 ticks a load after the tick that entered the hand-over";
    EXPECT_EQ(digger->loads, 0);
    EXPECT_EQ(vat->refineryContainers, 2);
    // The door request and the docked flag go together: both have to be given back at the end of a
    // delivery.
    EXPECT_TRUE(vat->IsDoorRequestClear());
    EXPECT_EQ(digger->docked, 0u);
}

TEST_F(ResourceHarvester, ADeliveryBuildingThatLeavesEndsTheDeliveryAndKeepsTheLoads)
{
    CBuilding* tank = Station("Tank", 20, 10);
    CVehicle4C00101* digger = Harvester(-1, -1);
    ASSERT_EQ(digger->SetDelivery(tank), 1);
    const CPoint3 dock = digger->GetPointB();
    ASSERT_EQ(digger->MoveToCell(dock.x, dock.y, dock.z, 0, 1), 1);
    digger->loads = 2;
    digger->DeliverLoads();
    for (int i = 0; i < 200 && digger->commandState != kHarvesterStateHandOver; ++i)
        digger->Update();
    ASSERT_EQ(digger->commandState, kHarvesterStateHandOver);
    // Only the in-play flag goes; the building object still exists. A single Update has to notice
    // this, drop the pointer and end the delivery. The hand-over has barely begun, so both loads
    // are still aboard.
    tank->flags &= ~kGameObjectInPlay;
    digger->Update();
    EXPECT_EQ(digger->commandState, 0);
    EXPECT_EQ(digger->loads, 2);
    EXPECT_EQ(digger->deliveryBuilding, nullptr);
    EXPECT_EQ(digger->docked, 0u);

    digger->DeliverLoads();
    EXPECT_EQ(digger->commandState, 0) << "no delivery building";
}

TEST_F(ResourceHarvester, LeavingTheMapWhileDockedGivesTheDockBack)
{
    CBuilding* tank = Station("Tank", 20, 10);
    CVehicle4C00101* digger = Harvester(-1, -1);
    ASSERT_EQ(digger->SetDelivery(tank), 1);
    const CPoint3 dock = digger->GetPointB();
    ASSERT_EQ(digger->MoveToCell(dock.x, dock.y, dock.z, 0, 1), 1);
    digger->loads = 1;
    digger->DeliverLoads();
    for (int i = 0; i < 200 && digger->commandState != kHarvesterStateHandOver; ++i)
        digger->Update();
    // During the hand-over the vehicle holds the dock, and the building's door request stands for
    // as long as it does.
    ASSERT_EQ(digger->docked, 1u);
    EXPECT_FALSE(tank->IsDoorRequestClear());
    // No Update follows, so the removal itself has to release the door request and clear docked.
    digger->RemoveFromMap(1);
    EXPECT_TRUE(tank->IsDoorRequestClear());
    EXPECT_EQ(digger->docked, 0u);
}

TEST_F(ResourceHarvester, DeliveryBuildingsByTypeAndFlags)
{
    CVehicle4C00101* digger = Harvester(30, 30);
    // Tank appears twice with only the owner changed, which shows that an accepted type is still
    // refused when it belongs to the other side.
    const struct
    {
        const char* type;
        bool enemy;
        int32_t accepted;
    } cases[] = {{"Pit", false, 0}, {"Vat", false, 1},  {"Port", false, 1}, {"Combo", false, 1},
                 {"Hub", false, 1}, {"Shed", false, 0}, {"Tank", false, 1}, {"Tank", true, 0}};
    int x = 2;
    for (const auto& c : cases) {
        CBuilding* building = Station(c.type, x, 2, c.enemy ? secondPart : nullptr);
        x += 4;
        EXPECT_EQ(digger->SetDelivery(building), c.accepted) << c.type << (c.enemy ? " (enemy)" : "");
        if (c.accepted) {
            EXPECT_EQ(digger->GetDelivery(), building);
        }
    }
    // This is the first Tank, the last building accepted; the enemy one after it was refused.
    CGameObject* kept = digger->GetDelivery();
    EXPECT_EQ(digger->SetDelivery(Station("Shed", 50, 50)), 0);
    EXPECT_EQ(digger->GetDelivery(), kept) << "a refused building keeps the previous one";
    // Null also returns 0, but unlike a refused building it clears the delivery that was set
    // before.
    EXPECT_EQ(digger->SetDelivery(nullptr), 0);
    EXPECT_EQ(digger->GetDelivery(), nullptr);
}

// A sector is 4 by 4 cells, so a cell's sector is its coordinates divided by 4. The vehicle at
// (30, 30) is in sector (7, 7), which puts cell (34, 29) one ring out and cell (22, 30) two rings
// out.
TEST_F(ResourceHarvester, ResourceSearchWalksRingsOfExploredSectors)
{
    CVehicle4C00101* digger = Harvester(30, 30);
    int32_t x = 0, y = 0, layer = 0;
    // The coordinates are filled in even when the result is 0, so a caller has to look at the
    // return value to know whether anything was found.
    EXPECT_EQ(digger->FindResource(x, y, layer), 0);
    EXPECT_EQ(x, 30) << "nothing found: the own cell";
    EXPECT_EQ(y, 30);

    DetailGrid.At(34, 29) = 4; // sector (8, 7): the first ring
    DetailGrid.At(22, 30) = 4; // sector (5, 7): the second ring
    EXPECT_EQ(digger->FindResource(x, y, layer), 1);
    EXPECT_EQ(CPoint3(uint16_t(x), uint16_t(y), uint16_t(layer)), (CPoint3{34, 29, 0}));
    // The mask takes row before column: 7, 8 is the sector written (8, 7) above. Setting the
    // side's bit hides it from that side.
    SectorFogMask(0, 7, 8) = firstPart->sideMask;
    EXPECT_EQ(digger->FindResource(x, y, layer), 1) << "an unexplored sector is skipped";
    EXPECT_EQ(x, 22);
    CellGrid.At(22, 30) = WithCellOccupancy(CellGrid.Get(22, 30), 0, 2);
    EXPECT_EQ(digger->FindResource(x, y, layer), 0) << "an occupied cell is not taken";
    // The vehicle itself stands on this cell, so an occupancy test here would rule out the very
    // ground under its tool.
    DetailGrid.At(30, 30) = 1;
    EXPECT_EQ(digger->FindResource(x, y, layer), 1) << "the own cell first, whatever stands there";
    EXPECT_EQ(x, 30);
}

TEST_F(ResourceHarvester, RingSearchNeverScansTheRingThatReachesTheLevelEdge)
{
    // A level of 3 by 3 sectors searched from the middle one: the outer ring meets the edge on every side
    // and the search ends before scanning it.
    world->left = 0;
    world->top = 0;
    world->right = 12;
    world->bottom = 12;
    // Cell (1, 1) is in sector (0, 0) and the start (6, 6) in sector (1, 1). The first ring covers
    // sectors 0 to 2 on both axes, which are also the first and last sectors of a level 12 cells
    // wide.
    DetailGrid.At(1, 1) = 9;
    CPoint3 found;
    EXPECT_FALSE(FindResourceCell(*firstPart, 6, 6, found));
    // One sector wider on the right: the search grows on and finds it when scanning the left column.
    world->right = 16;
    EXPECT_TRUE(FindResourceCell(*firstPart, 6, 6, found));
    EXPECT_EQ(found, (CPoint3{1, 1, 0}));
    // A single-sector level tests only the start cell.
    world->right = 4;
    world->bottom = 4;
    // Cell (2, 2) shares its sector with the resource at (1, 1), yet the resource is not found,
    // because the other cells of the start sector are not looked at.
    EXPECT_FALSE(FindResourceCell(*firstPart, 2, 2, found));
    EXPECT_TRUE(FindResourceCell(*firstPart, 1, 1, found));
}

TEST_F(ResourceHarvester, OtherCommandsRaiseTheToolFirst)
{
    DetailGrid.At(10, 10) = 200;
    CVehicle4C00101* digger = Harvester(10, 10);
    digger->HarvestHere();
    // Twenty ticks fall between the first load in tick 14 and the second due in tick 24, which is
    // why exactly one load is left at the end.
    for (int i = 0; i < 20; ++i)
        digger->Update();
    ASSERT_EQ(digger->commandState, kHarvesterStateDigging);
    digger->TurnToFacing(64);
    // The dig loop's animation runs out before the state machine sees the turn.
    for (int i = 0; i < 5 && digger->commandState == kHarvesterStateDigging; ++i)
        digger->Update();
    EXPECT_EQ(digger->commandState, kHarvesterStateRaising) << "the turn aborts the dig";
    // The list begins with the state the vehicle is already in, so 17 comes first and the turn
    // follows only after it.
    EXPECT_EQ(RunToIdle(digger), (States{17, kVehicleStateTurning, 0}));
    EXPECT_EQ(digger->loads, 1);
    EXPECT_EQ(digger->IsCommandFree(), 1) << "the turn started once the tool was up";
}

TEST_F(ResourceHarvester, ModeTableHarvestPointAndSavedForm)
{
    CVehicle4C00101* digger = Harvester(-1, -1);
    CModeTable table;
    digger->FillModeTable(table);
    // Entries counted from 1 as the record names them.
    EXPECT_EQ(table.Get(6 - 1), 4);
    for (int32_t entry : {32, 33, 38, 39})
        EXPECT_EQ(table.Get(entry - 1), 7) << entry;
    EXPECT_FALSE(digger->HasPointA()) << "a new harvester has no harvest point";
    digger->SetHarvestPoint(5, 6, 1);
    EXPECT_TRUE(digger->HasPointA());
    // The call is refused as a whole: neither the valid y nor the layer 0 is taken over.
    digger->SetHarvestPoint(500, 6, 0);
    EXPECT_EQ(digger->GetPointA(), (CPoint3{5, 6, 1})) << "outside the level: unchanged";
    digger->SetTaskState(2);
    EXPECT_FALSE(digger->HasPointA());
    // Task state 2 has just cleared the point, so it is set again for the saved form, which is
    // checked for it after loading.
    digger->SetHarvestPoint(5, 6, 1);

    CBuilding* tank = Make("Tank", firstPart);
    ASSERT_EQ(digger->SetDelivery(tank), 1);
    // Saved forms carry reference counts: the harvester's must be the building's only one.
    made.pop_back();
    // The fixture has let go of the tank, so this gives up the fixture's reference. The one taken
    // by SetDelivery keeps the building alive.
    tank->Release();
    digger->player = nullptr;
    tank->player = nullptr;
    digger->loads = 2;
    // Minus one here and in animStep shows that a negative value keeps its sign through saving and
    // loading.
    digger->digTimer = -1;
    digger->animCountdown = 7;
    digger->animStep = -1;
    digger->docked = 1;
    digger->deliveryDock = CPoint3{0x1480, 0x0C80, 0x2010};
    digger->dockFacing = 0x40;
    digger->dockHeight = 0x2010;
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(digger).IsUsable());
    CArchive& in = saved.Reader();
    CVehicle4C00101* loaded = nullptr;
    in.ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    objects.push_back(loaded);
    EXPECT_NE(loaded->deliveryBuilding, nullptr);
    EXPECT_EQ(loaded->loads, 2);
    EXPECT_EQ(loaded->digTimer, -1);
    EXPECT_EQ(loaded->animCountdown, 7);
    EXPECT_EQ(loaded->animStep, -1);
    EXPECT_EQ(loaded->docked, 1u);
    EXPECT_EQ(loaded->deliveryDock, (CPoint3{0x1480, 0x0C80, 0x2010}));
    EXPECT_EQ(loaded->dockFacing, 0x40);
    EXPECT_EQ(loaded->dockHeight, 0x2010);
    EXPECT_EQ(loaded->harvestPoint, (CPoint3{5, 6, 1}));
    EXPECT_EQ(loaded->GetActiveByte() & 0x20, 0x20);
}

// The real particle emitters for one test; the suites' defaults come back after it.
struct RealEmitters
{
    // The member is initialised before the constructor body runs, so the emitter ops are kept
    // before InstallEmitterMakers can change them.
    RealEmitters() : saved(GetTrailEmitterOps()) { InstallEmitterMakers(); }
    ~RealEmitters()
    {
        SetAttachedEffectMaker(nullptr);
        SetTrailHandlers(TrailHandlers());
        SetTrailEmitterOps(saved);
    }
    TrailEmitterOps saved;
};

TEST_F(ResourceHarvester, DustFollowsTheToolWhileItDigs)
{
    // As a local object it is undone when the test body ends, also when a failed ASSERT leaves the
    // body early.
    RealEmitters emitters;
    // The argument is evaluated before the call, so the id of Dust is looked up in the database
    // present before this installation.
    InstallBuildingTestDatabase({}, ShuttleTypes(ParDatabase().FindId("Dust")));
    DetailGrid.At(10, 10) = 200;
    CVehicle4C00101* digger = Harvester(10, 10, "DustyDigger");
    // Points 36 and 37 lie 64 units to either side of the middle. Coordinates are unsigned 16-bit
    // values, so -64 is stored as 65472.
    GiveMesh(*digger, 1, 0, 0, {{36, CPoint3{64, 0, 0}}, {37, CPoint3{uint16_t(-64), 0, 0}}})->actionFrames = 20;
    digger->HarvestHere();
    for (int i = 0; i < 10 && digger->commandState != kHarvesterStateDigging; ++i)
        digger->Update();
    ASSERT_EQ(digger->commandState, kHarvesterStateDigging);
    for (CGameObject* effect : digger->digEffects) {
        auto* emitter = dynamic_cast<CObject80401*>(effect);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->followTarget, digger);
        EXPECT_EQ(emitter->emitterFlags & 0x21, 0x21) << "loops and takes the harvester's player mask";
    }
    EXPECT_NE(digger->digEffects[0]->position, digger->digEffects[1]->position) << "at the two mesh points";
    CGameObject* first = digger->digEffects[0];
    // Suspend drops the vehicle's hold on the emitter. The extra reference keeps the object valid,
    // so that its phase can still be read afterwards.
    first->AddRef();
    digger->Suspend();
    EXPECT_EQ(digger->digEffects[0], nullptr);
    EXPECT_EQ(digger->digEffects[1], nullptr);
    EXPECT_EQ(static_cast<CObject80401*>(first)->emitterPhase, kEmitterFinished) << "stopped";
    first->Release();
    digger->Resume();
    EXPECT_NE(digger->digEffects[0], nullptr) << "digging again";
    RunToIdle(digger);
    EXPECT_EQ(digger->digEffects[0], nullptr) << "the raised tool has no dust";
}

TEST_F(ResourceHarvester, AFlierDescendsOntoTheCellFirst)
{
    DetailGrid.At(10, 10) = 200;
    CVehicle4C00101* hopper = Harvester(10, 10, "Hopper");
    ASSERT_TRUE(hopper->IsFlyer());
    hopper->HarvestHere();
    EXPECT_EQ(hopper->commandState, kHarvesterStateDescend);
    EXPECT_EQ(hopper->IsHarvesting(), 1);
    const States states = RunToIdle(hopper, 600);
    // Only the first and the last state are fixed here; the three loads below show that the
    // digging took place in between.
    EXPECT_EQ(states.front(), kHarvesterStateDescend);
    EXPECT_EQ(states.back(), 0);
    EXPECT_EQ(hopper->loads, 3);
}

TEST_F(ResourceHarvester, ScriptNativesActOnTheHarvester)
{
    SScriptNativesGuard natives;
    CBuilding* tank = Station("Tank", 20, 10);
    CVehicle4C00101* digger = Harvester(30, 30);
    const uint32_t h = NativeHandle(digger);
    DetailGrid.At(34, 29) = 6;
    // This call does the search and has to come first: natives 162, 161 and 160 then give the x, y
    // and layer of the point it found.
    EXPECT_EQ(CallNative(163, {h}), 1) << "FindTargetPoint";
    EXPECT_EQ(CallNative(162, {h}), 34);
    EXPECT_EQ(CallNative(161, {h}), 29);
    EXPECT_EQ(CallNative(160, {h}), 0);
    EXPECT_EQ(CallNative(172, {h, NativeHandle(Station("Pit", 2, 2))}), 0) << "SetTargetObject: no delivery";
    EXPECT_EQ(CallNative(172, {h, NativeHandle(tank)}), 1);
    EXPECT_EQ(uint32_t(CallNative(171, {h})), NativeHandle(tank));
    const CPoint3 dock = digger->GetPointB();
    EXPECT_EQ(CallNative(168, {h}), dock.x) << "the delivery dock point, not the building's cell";
    EXPECT_EQ(CallNative(167, {h}), dock.y);
    EXPECT_EQ(CallNative(166, {h}), dock.z);
    CallNative(170, {h, 5, 6, 1}); // SetTaskPoint
    EXPECT_EQ(digger->GetPointA(), (CPoint3{5, 6, 1}));
    CallNative(169, {h}); // SetTaskState2
    EXPECT_FALSE(digger->HasPointA());
    EXPECT_EQ(CallNative(164, {h}), 0) << "HasCargo";
    digger->loads = 3;
    EXPECT_EQ(CallNative(165, {h}), 1) << "IsCargoFull";
    digger->loads = 0;
    // HarvestHere refuses an empty cell or a full vehicle, so the cell gets units and the loads go
    // back to 0 before the native is called.
    DetailGrid.At(30, 30) = 50;
    CallNative(176, {h}); // HarvestHere
    EXPECT_EQ(digger->commandState, kHarvesterStateLowering);
    EXPECT_EQ(CallNative(174, {h}), 1) << "IsHarvesting";
    EXPECT_EQ(CallNative(173, {h}), 0) << "IsDeliveringLoads";
}

} // namespace
