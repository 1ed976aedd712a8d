/*
 * Drives vehicles through their life on a small map: placing, commands, waiting, holding,
 * registration, suspension, change of owner, docking and saving. Commands go in through the
 * SetCommand family, Update moves the state on, and the tests read back the state, the goal fields
 * and the occupancy kept in the shared cell grid. The fixture compiles its own types into the
 * global database and attaches a fake script to its vehicles. Objects made by its helpers go into
 * one list, which the teardown first takes off the map and then releases. Dock handlers are global
 * too, so they are saved before a test and put back after it.
 */
#include "buildings/vehicle_dock_services.h"
#include "fixtures/active_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/object_fixture.h"
#include "fixtures/par_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "objects/mode_table.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "script/script_module.h"
#include "shell/session_tables.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/vehicle.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vehicle_test {

// Vehicle types: "Truck" (ground, terrain time 40 everywhere), "Heli" (flying class 24, animation kind 2),
// "Lifter" (ground, record words 32 and 35 set), "Hauler" (word 37 set); a supply centre "Centre" (building
// type 8).
std::string VehicleTypes()
{
    // emplace never overwrites, so the words a type names win over the defaults: Lifter keeps 5 in
    // word 32 and gets 40 in word 33. A word left out is therefore not zero, which is why Lifter
    // has to give word 37 as "0".
    auto times = [](std::map<int, std::string> words) {
        for (int w = 31; w <= 37; ++w)
            words.emplace(w, "40");
        words.emplace(14, "200");
        return words;
    };
    std::string s = "class 1 1\n";
    s += "record \"Truck\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Truck", times({{38, "0"}}));
    // Word 38 holds the class and the animation kind together: 24 + 2 = 26.
    s += "record \"Heli\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Heli", times({{38, "26"}}));
    s += "record \"Lifter\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Lifter", times({{32, "5"}, {35, "5"}, {37, "0"}}));
    s += "record \"Hauler\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Hauler", times({{37, "7"}}));
    s += "class 1 3\n";
    s += "record \"Centre\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Centre", {{14, "500"}, {31, "8"}});
    return s;
}

class Vehicles : public ActiveTest
{
protected:
    void SetUp() override
    {
        ActiveTest::SetUp();
        // Taken before a test can install handlers of its own; the teardown puts this copy back.
        installedDocks = GetVehicleDockHandlers();
        // The database is emptied and compiled again with the shared test types and the vehicle
        // types in one source, before any object looks up its type.
        ParDatabase().Clear();
        CompileTestPar(TestParSource() + VehicleTypes(), ParDatabase());
        BuildOrderDescriptors();
        scripts = new FakeUnitScripts();
        module = scripts->AddModule(1, FakeScriptProgram());
        OpenAllEdges(0, 0, 64, 64, 0);
    }
    void TearDown() override
    {
        SetVehicleDockHandlers(installedDocks);
        // Two passes, so that leaving the map happens while all the objects are still alive. A
        // vehicle may already have left by itself, as after a fault in its update, hence the flag
        // test.
        for (CGameObject* object : objects) {
            if (object->flags & kGameObjectOnMap)
                object->RemoveFromMap(1);
        }
        for (CGameObject* object : objects)
            ReleaseRef(object);
        objects.clear();
        // The scripts go after the vehicles, which were given a module that belongs to them.
        delete scripts;
        ActiveTest::TearDown();
    }

    // A negative x leaves the vehicle off the map, for tests that place it themselves. The list
    // takes over the reference from new, so tests must not release the result. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    CVehicle* Vehicle(const char* type, int32_t x, int32_t y, CWorldPlayer* owner = nullptr)
    {
        auto* vehicle = new CVehicle();
        EXPECT_TRUE(vehicle->InitFromType(ParDatabase().FindId(type)));
        vehicle->SetPlayer(owner ? owner : firstPart);
        vehicle->SetScript(module);
        objects.push_back(vehicle);
        if (x >= 0) {
            EXPECT_EQ(vehicle->MoveToCell(x, y, 0, 0, 1), 1);
        }
        return vehicle;
    }

    CFakeObject* Centre(int32_t x, int32_t y)
    {
        auto* centre = new CFakeObject(0x10101);
        EXPECT_TRUE(centre->InitFromType(ParDatabase().FindId("Centre")));
        // Set before the placing, so that it already holds when the centre takes its place on the
        // map.
        centre->singleCell = 1;
        centre->MoveToCell(x, y, 0, 0, 1);
        objects.push_back(centre);
        return centre;
    }

    static int32_t Occupancy(int32_t x, int32_t y) { return CellOccupancy(CellGrid.Get(x, y), 0); }

    FakeUnitScripts* scripts = nullptr;
    CScriptModule* module = nullptr;
    std::vector<CGameObject*> objects;
    VehicleDockHandlers installedDocks;
};

TEST_F(Vehicles, PlacingSetsTheCellAndTheGoal)
{
    CVehicle* truck = Vehicle("Truck", 10, 12);
    EXPECT_EQ(Occupancy(10, 12), 2);
    EXPECT_EQ(truck->goalCellX, 10);
    EXPECT_EQ(truck->goalCellY, 12);
    EXPECT_EQ(truck->goalFlags, 0xFF0C) << "facing 0, layer 0";
    EXPECT_EQ(truck->stepCurve, 255);
    EXPECT_EQ(truck->MoveToCell(10, 12, 0, 0, 1), 0) << "a taken cell";
    SetCellKinds(20, 20, {"b"});
    // The vehicle is made off the map because the helper expects its own placing to succeed, and
    // here the placing must fail.
    EXPECT_EQ(Vehicle("Truck", -1, -1)->MoveToCell(20, 20, 0, 0, 1), 0) << "a cell kind no vehicle enters";
    CVehicle* heli = Vehicle("Heli", 11, 12);
    EXPECT_NE(heli->flags & kVehicleLanded, 0u);
    // This differs from the truck's 0xFF0C only in the two lowest bits, which are 3 for the landed
    // flier and 0 for the truck.
    EXPECT_EQ(heli->goalFlags, 0xFF0F);
    ASSERT_NE(firstPart->units, nullptr);
    // Three vehicles were made, but the one refused at (20, 20) never got onto the map and is not
    // counted.
    EXPECT_EQ(firstPart->units->GetSize(), 2) << "placed vehicles join their side's list once";
}

TEST_F(Vehicles, CommandsLeadToTheirStates)
{
    struct Case
    {
        const char* type;
        uint16_t code;
        int32_t state; // after the command is set on an idle vehicle
        int32_t after; // after the next update
    } cases[] = {
        {"Truck", 2, 2, 0},  {"Truck", 3, 2, 0},  {"Truck", 8, 2, 0}, {"Truck", 9, 3, 0}, {"Truck", 10, 2, 0},
        {"Truck", 11, 0, 0}, {"Truck", 12, 0, 0}, {"Heli", 4, 2, 2},  {"Heli", 11, 2, 0}, {"Heli", 12, 0, 0},
    };
    // Each case gets a new vehicle in its own column of row 30, from 2 to 11, so no case finds its
    // cell taken or inherits a state.
    int32_t column = 2;
    for (const Case& c : cases) {
        CVehicle* vehicle = Vehicle(c.type, column++, 30);
        vehicle->SetCommandAtWithCount(c.code, 5, 6, 0, 64);
        EXPECT_EQ(vehicle->GetState(), c.state) << c.type << " " << c.code;
        EXPECT_FALSE(vehicle->IsCommandPending()) << "every command 2 to 12 is taken, even without effect";
        // Without a route a ground move ends where the vehicle stands on the next update; a flier takes off.
        vehicle->Update();
        EXPECT_EQ(vehicle->GetState(), c.after) << c.type << " " << c.code;
    }
    // Move goals and the options of the pairs.
    CVehicle* truck = Vehicle("Truck", 40, 40);
    truck->SetCommandAt(3, 7, 8, 1);
    EXPECT_EQ(truck->goalCellX, 7);
    EXPECT_EQ(truck->goalCellY, 8);
    // The mask keeps bits 1 to 3, 8 and 9. Of these only bit 9 (0x200) and bit 1 (0x002) may be
    // set, which gives 0x202.
    EXPECT_EQ(truck->goalFlags & 0x30E, 0x202) << "options 241: bit 9 only of the option bits; layer bit 1";
    EXPECT_NE(truck->goalFlags & 0x800, 0) << "no decision limit";
    // Ends the first move, so that the next command finds an idle vehicle and is started at once
    // instead of staying pending.
    truck->Update();
    truck->SetCommandAtWithCount(8, 7, 8, 0, 2);
    // The limit is stored from bit 12 up: 2 x 0x1000 = 0x2000. Bit 11, the mark for no limit, has
    // to be clear, and the mask 0xF800 covers it as well.
    EXPECT_EQ(truck->goalFlags & 0xF800, 0x2000) << "decision limit 2";
    CVehicle* heli = Vehicle("Heli", 41, 40);
    heli->SetCommandAt(6, 7, 8, 3);
    EXPECT_EQ(heli->goalFlags & 3, 2) << "fliers fly 6 at level 2";
}

TEST_F(Vehicles, StopOnAStandingVehicleEndsOnTheNextUpdate)
{
    CVehicle* truck = Vehicle("Truck", 10, 10);
    // The cell (1, 1) passed along is ignored by command 10: the goal becomes the cell the vehicle
    // stands on.
    truck->SetCommandAt(10, 1, 1, 0);
    EXPECT_EQ(truck->GetState(), 2);
    EXPECT_EQ(truck->goalCellX, 10);
    EXPECT_EQ(truck->goalCellY, 10);
    truck->Update();
    EXPECT_EQ(truck->GetState(), 0);
}

TEST_F(Vehicles, AMoveGivenWhileWaitingStartsAfterTheWait)
{
    CVehicle* truck = Vehicle("Truck", 10, 10);
    // A wait of 2 lasts through two updates, and the third one starts the move. Until then the
    // command stays pending and the state stays 1.
    truck->Wait(2);
    truck->SetCommandAt(2, 20, 21, 0);
    EXPECT_EQ(truck->GetState(), 1);
    EXPECT_TRUE(truck->IsCommandPending());
    truck->Update();
    truck->Update();
    EXPECT_EQ(truck->GetState(), 1);
    truck->Update();
    EXPECT_EQ(truck->GetState(), 2) << "the wait is over and the move starts";
    EXPECT_EQ(truck->goalCellX, 20);
}

TEST_F(Vehicles, HoldingMarksTheCell)
{
    CVehicle* truck = Vehicle("Truck", 10, 10);
    // As with the hold by order, 0 sets the hold and 1 lifts it.
    truck->SetHold(0);
    EXPECT_EQ(Occupancy(10, 10), 3);
    truck->SetHold(1);
    EXPECT_EQ(Occupancy(10, 10), 2);
    // The flag is set directly to stand for an order's hold. SetHold(1) then lifts only the
    // vehicle's own hold, so the cell keeps its 3.
    truck->flags |= kVehicleHeldByOrder;
    truck->SetHold(0);
    truck->SetHold(1);
    EXPECT_EQ(Occupancy(10, 10), 3) << "held by order keeps the mark";
}

TEST_F(Vehicles, OccupancyIsRebuiltOnRegistration)
{
    struct Case
    {
        uint32_t flags;
        int32_t occupancy;
    } cases[] = {{0, 2}, {kObjectHolding, 3}, {kVehicleHeldByOrder, 3}, {kVehicleMoving, 1}};
    for (const Case& c : cases) {
        CVehicle* truck = Vehicle("Truck", 10, 10);
        truck->flags |= c.flags;
        // The cell's occupancy is wiped first, so the value read afterwards can only come from the
        // registration.
        CellGrid.At(10, 10) = WithCellOccupancy(CellGrid.Get(10, 10), 0, 0);
        truck->pathQueue = 0x123456;
        truck->RegisterObjectId();
        EXPECT_EQ(Occupancy(10, 10), c.occupancy) << std::hex << c.flags;
        // The first step sits at the low end of the queue: of 0x123456 only the final 6 is kept,
        // and the later steps are dropped.
        EXPECT_EQ(truck->pathQueue, (uint64_t(1) << 58) | 6) << "the first direction with bit 58";
        truck->RemoveFromMap(0);
        // The cell has to be free again, since the next case places its vehicle on the same one.
        EXPECT_EQ(Occupancy(10, 10), 0);
    }
    // An empty queue has no first step to keep: it stays empty instead of becoming a step north of the vehicle's
    // own.
    CVehicle* idle = Vehicle("Truck", 10, 10);
    idle->pathQueue = idle->savedPathQueue = 0;
    idle->RegisterObjectId();
    EXPECT_EQ(idle->pathQueue, 0u);
    EXPECT_EQ(idle->savedPathQueue, 0u);
    idle->RemoveFromMap(0);
    // A vehicle crossing into the next cell holds that one too.
    CVehicle* truck = Vehicle("Truck", 10, 10);
    // Both flags are needed for this case. The queue's first step, 1 for east, tells the
    // registration which neighbour to mark, and leaving the map must free both cells.
    truck->flags |= kVehicleMoving | kVehicleCrossing;
    truck->pathQueue = 1; // east
    truck->RegisterObjectId();
    EXPECT_EQ(Occupancy(11, 10), 1);
    truck->RemoveFromMap(0);
    EXPECT_EQ(Occupancy(11, 10), 0);
    EXPECT_EQ(Occupancy(10, 10), 0);
}

// Registration after a load lists a vehicle its side had lost from its lists, but not one still driving out of
// the building that made it: that one joins when it is out, as in the game that was saved.
TEST_F(Vehicles, RegistrationListsAVehicleUnlessItIsStillInABuilding)
{
    auto listed = [&](CVehicle* vehicle) {
        // The side hands out the address of its list pointer, and either may be null, so both are
        // tested before the list is walked.
        CObjectArray** units = firstPart->GetUnitList();
        if (units && *units)
            for (int32_t i = 0; i < (*units)->GetSize(); ++i)
                if ((**units)[i] == vehicle)
                    return true;
        return false;
    };
    for (const bool inBuilding : {false, true}) {
        CVehicle* truck = Vehicle("Truck", 10, 10);
        // Placing the vehicle listed it, so it is taken out by hand to get the state of a side
        // that has lost it.
        firstPart->RemoveObject(truck, 0);
        ASSERT_FALSE(listed(truck));
        if (inBuilding)
            truck->flags |= kVehicleInBuilding;
        truck->RegisterObjectId();
        EXPECT_EQ(listed(truck), !inBuilding) << "in a building: " << inBuilding;
        truck->flags &= ~kVehicleInBuilding;
        truck->RemoveFromMap(0);
    }
}

TEST_F(Vehicles, FlierIsDestroyedInsteadOfSuspendedInTheAir)
{
    CVehicle* landed = Vehicle("Heli", 10, 10);
    landed->Suspend();
    EXPECT_NE(landed->flags & kGameObjectSuspended, 0u);
    EXPECT_GT(landed->GetHP(), 0);

    CVehicle* flying = Vehicle("Heli", 12, 10);
    // The vehicle was placed landed; a filled altitude queue alone is enough for it to count as
    // flying here.
    flying->altitudeQueue = 0x22;
    flying->Suspend();
    EXPECT_EQ(flying->flags & kGameObjectSuspended, 0u);
    EXPECT_LE(flying->GetHP(), 0);

    CVehicle* truck = Vehicle("Truck", 14, 10);
    // The counterpart on the ground: being on the move does not stop a truck from being suspended.
    truck->flags |= kVehicleMoving;
    truck->Suspend();
    EXPECT_NE(truck->flags & kGameObjectSuspended, 0u);
}

TEST_F(Vehicles, OwnerChangeStopsOnlyForAnotherSide)
{
    CPlayer* third = CreatePlayer(2, 3, 0, 0, 0, "Third");
    // The alliance is made in both directions, so that neither side sees the other as an enemy
    // when the truck changes hands.
    first->AddAllies(third->sideMask);
    third->AddAllies(first->sideMask);
    CVehicle* toAlly = Vehicle("Truck", 10, 10);
    toAlly->SetState(3);
    toAlly->ChangePlayer(third->GetWorldPlayer(0));
    EXPECT_EQ(toAlly->GetState(), 3) << "an ally takes it over moving";
    EXPECT_EQ(toAlly->player, third->GetWorldPlayer(0));

    CVehicle* toEnemy = Vehicle("Truck", 12, 10);
    // State 3 is the one the turn command leads to. An enemy taking over replaces it with state 2,
    // with the vehicle's own cell as the goal.
    toEnemy->SetState(3);
    toEnemy->ChangePlayer(secondPart);
    EXPECT_EQ(toEnemy->GetState(), 2) << "stops at the next cell";
    EXPECT_EQ(toEnemy->goalCellX, 12);
    EXPECT_EQ(scripts->CallKeys(toEnemy).back(), "f7");

    CVehicle* landing = Vehicle("Heli", 14, 10);
    // State 6 is where a flier waits on a supply centre. A change of side sends it on to state 7
    // rather than to the stop in state 2.
    landing->SetState(6);
    landing->ChangePlayer(secondPart);
    EXPECT_EQ(landing->GetState(), 7);
}

TEST_F(Vehicles, FlierLandsOnASupplyCentreAndWaitsUntilItServes)
{
    Centre(20, 20);
    CVehicle* heli = Vehicle("Heli", 20, 20);
    CVehicle* truck = Vehicle("Truck", 21, 20);
    truck->SetCommand(12);
    EXPECT_EQ(truck->GetState(), 0) << "ground vehicles do not land";
    CVehicle* away = Vehicle("Heli", 22, 20);
    away->SetCommand(12);
    EXPECT_EQ(away->GetState(), 0) << "no supply centre below";

    heli->SetCommand(12);
    EXPECT_EQ(heli->GetState(), 4);
    EXPECT_NE(heli->flags & kVehicleLandingHeight, 0u);
    // It turns to the centre's exit facing (hopping up and touching down again), then docks.
    for (int i = 0; i < 1000 && heli->GetState() == 4; ++i)
        heli->Update();
    EXPECT_EQ(heli->GetState(), 6);
    EXPECT_NE(heli->flags & kVehicleLanded, 0u);
    EXPECT_EQ(heli->flags & kVehicleLandingHeight, 0u);
    EXPECT_EQ(heli->dockWait, kDockWaitTicks);

    static int served = 0;
    static bool serving = false;
    // The handlers capture nothing and reach these through static storage, which keeps its values
    // if the test is repeated in one process, so both are reset.
    served = 0;
    serving = false;
    VehicleDockHandlers handlers;
    handlers.isServing = [](CGameObject&) { return serving; };
    handlers.service = [](CGameObject&, CGameObject&) { ++served; };
    SetVehicleDockHandlers(handlers);
    // Twenty updates count the wait down to 0. Only the update after that asks the centre, and a
    // refusal starts the full wait again.
    for (int i = 0; i < 20; ++i)
        heli->Update();
    EXPECT_EQ(heli->dockWait, 0);
    heli->Update();
    EXPECT_EQ(heli->GetState(), 6) << "a centre that cannot serve keeps the flier";
    EXPECT_EQ(heli->dockWait, kDockWaitTicks);
    serving = true;
    // This loop runs 21 times: 20 updates for the new wait and one in which the centre serves. A
    // count of exactly 1 shows that the flier is not served twice.
    for (int i = 0; i <= 20; ++i)
        heli->Update();
    EXPECT_EQ(served, 1);
    EXPECT_EQ(heli->GetState(), 0);
}

TEST_F(Vehicles, ModeTableFollowsTheRecord)
{
    // The record names entries counted from 1; the table holds them from category 0, the plain ground.
    CModeTable plain;
    // Truck does not name word 37 and so gets the default 40, which fills entry 2. Lifter sets the
    // word to 0 and leaves that entry at 0.
    Vehicle("Truck", 10, 10)->FillModeTable(plain);
    EXPECT_EQ(plain.Get(2 - 1), 8) << "word 148 set";
    CModeTable crane;
    Vehicle("Lifter", 11, 10)->FillModeTable(crane);
    EXPECT_EQ(crane.Get(1 - 1), 8);
    EXPECT_EQ(crane.Get(51 - 1), 8);
    EXPECT_EQ(crane.Get(19 - 1), 9);
    EXPECT_EQ(crane.Get(4 - 1), 8);
    EXPECT_EQ(crane.Get(2 - 1), 0) << "entry 2 only with word 148";
    EXPECT_EQ(crane.Get(11 - 1), 2) << "no weapon";
    // An unfilled table gives the starting values. Category 0 starts at 0, so the 8 that Lifter
    // has there comes from FillModeTable.
    CModeTable fresh;
    EXPECT_EQ(fresh.Get(0), 0);
    EXPECT_EQ(fresh.Get(6), 2);
    EXPECT_EQ(fresh.Get(44), 2);
    EXPECT_EQ(fresh.Get(45), 0);
    CVehicle* armed = Vehicle("Hauler", 12, 10);
    // With equipment present, Hauler is the contrast to Lifter, whose entry 11 stays at 2 for want
    // of a weapon.
    armed->equipmentFlags = 1;
    CModeTable hauler;
    armed->FillModeTable(hauler);
    EXPECT_EQ(hauler.Get(2 - 1), 8);
    EXPECT_EQ(hauler.Get(44 - 1), 9);
    EXPECT_EQ(hauler.Get(19 - 1), 2);
    EXPECT_EQ(hauler.Get(48 - 1), 15);
}

TEST_F(Vehicles, AFaultInTheUpdateTakesTheVehicleOutOfTheGame)
{
    CVehicle* truck = Vehicle("Truck", 10, 10);
    // The world shrinks away from the vehicle's cell: the update's check fails.
    const int32_t right = world->right;
    // The truck stands in column 10, beyond the new right edge of 8. State 2 makes the update work
    // on its movement, where the cell is checked.
    world->right = 8;
    truck->SetState(2);
    EXPECT_EQ(truck->Update(), 1);
    // Put back before the checks, so that the teardown works with the real world size whatever
    // they find. The truck itself stays valid because the fixture's list still holds a reference.
    world->right = right;
    EXPECT_EQ(truck->flags & (kGameObjectInPlay | kGameObjectOnMap), 0u);
    EXPECT_EQ(firstPart->units ? firstPart->units->GetSize() : 0, 0);
}

TEST_F(Vehicles, SavedFormRoundTripsToIdenticalBytes)
{
    CVehicle* truck = Vehicle("Truck", 10, 10);
    // The fields get values that differ from one another, some of them negative, so that swapped
    // fields or a lost sign would show in the copy.
    truck->pathQueue = 0x0102030405060708ull;
    truck->altitudeQueue = 0x1112;
    truck->savedPathQueue = 0x2122;
    truck->stepEnd = CPoint3{1, 2, 3};
    truck->stepDelta[1] = -5;
    truck->lean = -3;
    truck->reserved = 77;
    truck->makeWayCost = -9;
    CVehicle* heli = Vehicle("Heli", 11, 10);
    truck->SetAssignedObject(heli);
    // The vehicles' own forms are under test; their side would bring the whole session into the archive.
    truck->player = nullptr;
    heli->player = nullptr;
    MemoryArchive first;
    first.Writer().WriteObject(truck);
    CStreamable* loaded = nullptr;
    first.Reader().ReadObject(loaded);
    auto* copy = dynamic_cast<CVehicle*>(loaded);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pathQueue, truck->pathQueue);
    EXPECT_EQ(copy->stepDelta[1], -5);
    EXPECT_EQ(copy->reserved, 77u);
    // The assigned vehicle is saved along with the truck, so the copy must come back with an
    // object of its own to point to.
    CGameObject* assigned = copy->GetAssignedObject();
    ASSERT_NE(assigned, nullptr);
    // The saved counts are the holders' (the original's include the map's and the side's): a copy saves the bytes
    // its own copy saves.
    MemoryArchive second;
    second.Writer().WriteObject(copy);
    CStreamable* reloaded = nullptr;
    second.Reader().ReadObject(reloaded);
    auto* again = dynamic_cast<CVehicle*>(reloaded);
    ASSERT_NE(again, nullptr);
    MemoryArchive third;
    third.Writer().WriteObject(again);
    // The archive is switched to reading before its bytes are compared, as the second one was.
    third.Reader();
    EXPECT_EQ(std::vector<uint8_t>(third.Bytes(), third.Bytes() + third.Size()),
              std::vector<uint8_t>(second.Bytes(), second.Bytes() + second.Size()));
    again->Release();
    // The test holds the copy, the copy holds the object assigned to it; both go with the copy.
    EXPECT_EQ(copy->refCount, 1);
    // A count above 1 would mean that loading left an extra reference behind, and the objects
    // would outlive the release below.
    EXPECT_EQ(assigned->refCount, 1);
    copy->Release();
}

} // namespace vehicle_test
