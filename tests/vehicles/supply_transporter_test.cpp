// The supply transporter: its home, loading through a real supply centre, the route, handing over, refunds,
// cutting a hand-over short, a flyer's serving height and its saved form.
#include "buildings/building.h"
#include "fixtures/memory_archive.h"
#include "fixtures/native_call_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/supply_vehicle_services.h"
#include "objectclasses/weapon.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/sapper_vehicle.h"
#include "vehicles/supply_transporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace supply_transporter_test {

// "Hauler" (ground, capacity 40, arm lowers to frame 3, lifts back to 0), "Lifter" (the same flying), "Truck" (a
// sapper holding 10), "Round" (price 10, 2 load units), "Rocket" (a missile), "Rifle" (a supplied weapon of six
// rounds), "Centre" (a supply centre), "Pad" (a silo for "Rocket").
std::string SupplyTypes()
{
    // The words that the tests calculate with are a type's price (word 4) and a round's load units
    // (word 23): filling an empty rifle takes six rounds, so it costs 6 * 10 = 60 and uses 6 * 2 =
    // 12 units of a transporter's 40.
    std::string s;
    s += "class 1 5\nrecord \"Round\"\n" + ParTypeWords(0x10401, 36, "Meshes\\Round", {{4, "10"}, {23, "2"}});
    s += "class 1 5\nrecord \"Rocket\"\n" + ParTypeWords(0x10401, 36, "Meshes\\Rocket", {{4, "50"}, {23, "5"}});
    s += "class 1 2\nrecord \"Rifle\"\n" +
         ParTypeWords(0x102, 37, "Meshes\\Gun",
                      {{4, "100"}, {14, "6"},  {15, "1"},         {16, "1"},  {17, "8"},  {18, "4"},
                       {19, "8"},  {20, "5"},  {23, "2"},         {24, "\"Round\""}, {26, "5"}, {28, "5"},
                       {29, "3"},  {30, "1"},  {31, "10"},        {32, "1"},  {34, "6"}});
    s += "class 1 4\n";
    s += "record \"Centre\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Centre", {{14, "500"}, {31, "8"}});
    s += "record \"Pad\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Pad", {{14, "500"}, {31, "20"}, {69, "\"Rocket\""}});
    // Both transporters share every word except 38, the movement: "0" makes the ground vehicle and
    // "24" the flyer. Any difference between a Hauler and a Lifter in the tests therefore comes
    // from the way they move.
    auto hauler = [](const char* name, const char* movement) {
        std::map<int, std::string> words = {{14, "200"}, {38, movement}, {49, "40"}, {51, "3"}, {52, "3"}, {53, "0"}};
        for (int w = 31; w <= 37; ++w)
            words[w] = "40";
        return std::string("record \"") + name + "\"\n" + ParTypeWords(0x1C00101, 54, "Meshes\\Hauler", words);
    };
    // Word numbers mean different things in different classes. Word 52 is the sapper's capacity
    // here, while in the transporter's record above it is one of the arm's frames.
    std::map<int, std::string> truck = {{14, "200"}, {38, "0"}, {52, "10"}, {58, "-1"}};
    for (int w = 31; w <= 37; ++w)
        truck[w] = "40";
    s += "class 1 1\n" + hauler("Hauler", "0") + hauler("Lifter", "24");
    s += "record \"Truck\"\n" + ParTypeWords(0x8C00101, 59, "Meshes\\Truck", truck);
    return s;
}

class SupplyTransporter : public WeaponTest
{
protected:
    std::string ExtraTypes() const override { return SupplyTypes(); }
    void SetUp() override
    {
        WeaponTest::SetUp();
        BuildOrderDescriptors();
        scripts = new FakeUnitScripts();
        module = scripts->AddModule(1, FakeScriptProgram());
        OpenAllEdges(0, 0, 64, 64, 0);
        Allow("Round", 5);
        // The money checks count from this 1000, so a change here must be carried into the
        // expected sums.
        firstPart->SetMoney(1000);
    }
    void TearDown() override
    {
        // Letting go happens in two passes because the objects refer to each other: a route holds
        // its targets and a transporter its centre. Every object is detached and off the map
        // before the first one is released, so none is freed while another in the list still works
        // with it.
        for (CGameObject* object : objects) {
            object->Detach();
            // Transporters made with a negative x were never put on the map, so the flag decides
            // whether there is anything to remove.
            if (object->flags & kGameObjectOnMap)
                object->RemoveFromMap(1);
        }
        for (CGameObject* object : objects)
            ReleaseRef(object);
        objects.clear();
        // The script modules go only after the objects, because the transporters were given a
        // module from here.
        delete scripts;
        WeaponTest::TearDown();
    }

    // Puts up a building directly, without a construction phase. The qualified MoveToCell call
    // runs the CMapObject placement whatever the building class may override. The list `objects`
    // keeps the reference from `new`, which TearDown releases.
    CBuilding* Building(const char* type, int32_t x, int32_t y)
    {
        auto* building = new CBuilding;
        building->flags |= kGameObjectInitialized;
        EXPECT_TRUE(building->InitFromType(Id(type))) << type;
        building->SetPlayer(firstPart);
        building->InitForPlayer(-1);
        building->CMapObject::MoveToCell(x, y, 0, 64, 1);
        building->active = 1;
        objects.push_back(building);
        return building;
    }

    // A negative x leaves the vehicle off the map, for tests that set its position themselves or
    // only save it. It joins `objects` before it is placed, so a failed placement still gets
    // cleaned up. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    CVehicle1C00101* Hauler(int32_t x, int32_t y, const char* type = "Hauler")
    {
        auto* hauler = new CVehicle1C00101();
        hauler->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(hauler->InitFromType(Id(type)));
        hauler->SetPlayer(firstPart);
        hauler->SetScript(module);
        objects.push_back(hauler);
        if (x >= 0) {
            EXPECT_EQ(hauler->MoveToCell(x, y, 0, 0, 1), 1);
        }
        return hauler;
    }

    // The load is written straight into the field, so a test chooses how much room is left: a load
    // of 7 out of 10 leaves room for 3.
    CVehicle8C00101* Truck(int32_t x, int32_t y, int32_t load)
    {
        auto* truck = new CVehicle8C00101();
        truck->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(truck->InitFromType(Id("Truck")));
        truck->SetPlayer(firstPart);
        truck->load = load;
        objects.push_back(truck);
        EXPECT_EQ(truck->MoveToCell(x, y, 0, 0, 1), 1);
        return truck;
    }

    // A unit with rifles in the given slots, each holding `rounds` of six.
    CArmedActive* Rifled(int32_t x, int32_t y, std::vector<int32_t> slots, int32_t rounds)
    {
        // With an empty slot list the unit stays unarmed. It comes from the base fixture's
        // PlaceArmed and is not added to `objects`, so this class's TearDown does not release it.
        CArmedActive* unit = PlaceArmed("Scout", firstPart, x, y);
        for (int32_t slot : slots)
            MountWeapon(unit, "Rifle", slot)->SetAmmunition(rounds);
        return unit;
    }

    // Gives null for an empty slot as well as for equipment that is no weapon, since dynamic_cast
    // passes null through.
    static CWeapon* RifleOf(CActive* unit, int32_t slot) { return dynamic_cast<CWeapon*>(unit->equipment[slot]); }

    // Each record reads slot code, supply type, amount. Slot code -1 addresses the target itself,
    // as for a sapper's load or a silo's missile, and 0 the weapon in its first slot.
    static SupplyEntry Entry(CGameObject* target, std::vector<SupplyRecord> records, int32_t requestValue = 0)
    {
        SupplyEntry entry;
        entry.target = target;
        entry.requestValue = requestValue;
        entry.records.items = std::move(records);
        return entry;
    }

    // Updates until the vehicle is idle (at most `limit` ticks); the states it passed, each once.
    std::vector<int32_t> RunToIdle(CVehicle1C00101* hauler, int limit = 200)
    {
        // The list begins with the state on entry, so an idle vehicle gives {0}. Only repeats in a
        // row are merged. A last element other than 0 means that the limit ran out before the
        // vehicle came to rest, which makes a stuck vehicle fail a comparison instead of hanging
        // the test.
        std::vector<int32_t> states{hauler->commandState};
        for (int i = 0; i < limit && hauler->commandState != 0; ++i) {
            ++GetSessionTables().tickCounter;
            hauler->Update();
            if (states.back() != hauler->commandState)
                states.push_back(hauler->commandState);
        }
        return states;
    }

    // Entries already served stay in the list and show up here as null.
    static std::vector<CGameObject*> Route(CVehicle1C00101* hauler)
    {
        std::vector<CGameObject*> out;
        for (int32_t i = 0; i < hauler->deliveries.GetSize(); ++i)
            out.push_back(hauler->deliveries[i].target);
        return out;
    }

    FakeUnitScripts* scripts = nullptr;
    CScriptModule* module = nullptr;
    std::vector<CGameObject*> objects;
};

// One transporter goes through two loadings: it buys for two units, serves the near one, gives up
// on the far one and gets the money back for what it still carries. Each stage builds on the state
// the one before left behind, so the steps cannot be reordered.
TEST_F(SupplyTransporter, LoadsAtHomeDeliversNearestFirstAndRefundsLeftovers)
{
    CBuilding* centre = Building("Centre", 10, 10);
    CVehicle1C00101* hauler = Hauler(11, 10);
    EXPECT_EQ(hauler->equipmentFlags & 0x10, 0x10);
    ASSERT_EQ(hauler->SetHome(centre), 1);
    EXPECT_EQ(centre->supplierCapacity, 40);
    // Positions count 256 to a cell, so 11 * 256 + 128 = 2944 is the middle of column 11.
    EXPECT_EQ(hauler->homePoint.x, 11 * 256 + 128) << "the free cell next to the centre nearest to the hauler";
    EXPECT_EQ(hauler->homeDirection, 192) << "facing the centre, to the west";

    // The far unit's request is entered first on purpose. A route that merely followed the order
    // of requests would start with `far` and fail the check below.
    CArmedActive* far = Rifled(20, 10, {0}, 0);
    CArmedActive* near = Rifled(12, 10, {0}, 0);
    centre->AddSupplyRequest(far, 0, 0);
    centre->AddSupplyRequest(near, 0, 0);
    EXPECT_TRUE(IsSupplierIdle(*hauler));

    hauler->LoadAtHome();
    EXPECT_EQ(hauler->commandState, kSupplyStateFacing);
    EXPECT_EQ(hauler->IsLoading(), 1);
    EXPECT_FALSE(IsSupplierIdle(*hauler));
    // 54 is the facing state checked above. Loading finishes by way of 57, whereas the hand-over
    // further down goes through 58, 59 and 60 instead.
    EXPECT_EQ(RunToIdle(hauler), (std::vector<int32_t>{54, 55, 57, 0}));
    EXPECT_EQ(Route(hauler), (std::vector<CGameObject*>{near, far}));
    EXPECT_EQ(hauler->currentIndex, 0);
    EXPECT_EQ(hauler->GetAssignedObject(), near);
    // Two empty rifles need 12 rounds: 12 * 2 = 24 load units, and 12 * 10 = 120 in money. The
    // side pays at loading, not at the hand-over.
    EXPECT_EQ(hauler->usedCapacity, 24);
    EXPECT_EQ(hauler->loadingCentre, centre);
    EXPECT_EQ(firstPart->GetMoney(), 1000 - 120);
    // Loading moves both requests from the centre's waiting list to those in service, where they
    // stay until they are served or given back.
    EXPECT_EQ(centre->requestsInService.GetSize(), 2);
    EXPECT_EQ(hauler->HasDeliveries(), 1);

    hauler->DeliverToTarget();
    EXPECT_EQ(hauler->IsDelivering(), 1);
    EXPECT_EQ(RunToIdle(hauler), (std::vector<int32_t>{54, 55, 58, 59, 60, 0}));
    EXPECT_EQ(RifleOf(near, 0)->ammunition, 6);
    // A served entry loses its target but keeps its place, so the indices of the later entries
    // stay valid and NextTarget moves on to 1.
    EXPECT_EQ(hauler->deliveries[0].target, nullptr);
    ASSERT_EQ(centre->requestsInService.GetSize(), 1) << "the served pair leaves the centre";
    EXPECT_EQ(centre->requestsInService[0].object, far);

    EXPECT_EQ(hauler->NextTarget(), 1);
    EXPECT_EQ(hauler->GetCurrentTarget(), far);
    hauler->LoadAtHome();
    EXPECT_EQ(hauler->commandState, 0) << "a route with own targets left is not given up for loading";
    EXPECT_EQ(hauler->currentIndex, 1);

    // Away from its target the transporter delivers nothing; the far unit's request goes back to the centre.
    hauler->DeliverToTarget();
    // The vehicle still stands in column 11 while `far` is in column 20, so the order ends at once
    // without a state change.
    EXPECT_EQ(hauler->commandState, 0);
    // The route ends here: the index drops to -1, and the unserved request moves from those in
    // service back to the waiting ones, so another loading could take it up.
    EXPECT_EQ(hauler->NextTarget(), 0);
    EXPECT_EQ(hauler->currentIndex, -1);
    EXPECT_EQ(centre->requestsInService.GetSize(), 0);
    ASSERT_EQ(centre->supplyRequests.GetSize(), 1);
    EXPECT_EQ(centre->supplyRequests[0].object, far);

    // Reloading refunds the six rounds never handed over; the far unit no longer needs them.
    RifleOf(far, 0)->SetAmmunition(6);
    hauler->LoadAtHome();
    RunToIdle(hauler);
    // The six rounds left on board bring back 6 * 10 = 60, which makes 940. Nothing new is bought
    // because the far unit's rifle was filled by hand, so the route comes out empty and the
    // transporter counts as idle again.
    EXPECT_EQ(firstPart->GetMoney(), 1000 - 120 + 60);
    EXPECT_EQ(hauler->deliveries.GetSize(), 0);
    EXPECT_EQ(hauler->usedCapacity, 0);
    EXPECT_TRUE(IsSupplierIdle(*hauler));
}

// The centre's work sends its idle transporter (order 42); the transporter's script answers by loading at home.
TEST_F(SupplyTransporter, TheCentreSendsItsIdleTransporterToLoad)
{
    // The fake program answers only event 42. It stands in for the script that would normally
    // decide what the transporter does once it is sent, and it replaces the plain module that
    // Hauler() assigned.
    FakeScriptProgram program;
    program.events[42] = [](CGameObject* owner, const std::vector<uint32_t>&) {
        dynamic_cast<CVehicle1C00101*>(owner)->LoadAtHome();
        return 0u;
    };
    CScriptModule* loader = scripts->AddModule(2, program);
    CBuilding* centre = Building("Centre", 10, 10);
    CVehicle1C00101* hauler = Hauler(11, 10);
    hauler->SetScript(loader);
    ASSERT_EQ(hauler->SetHome(centre), 1);
    CArmedActive* unit = Rifled(14, 10, {0}, 1);
    centre->AddSupplyRequest(unit, 0, 0);
    GetSessionTables().tickCounter = 1000;
    // A value of 100 afterwards is the test's sign that a transporter was sent. The counter is
    // zeroed before each call so that the 100 of the first call cannot pass for a second sending.
    centre->workCounter = 0;
    centre->SupplyCenterRoutine();
    EXPECT_EQ(centre->workCounter, 100) << "the transporter was sent";
    EXPECT_EQ(hauler->IsLoading(), 1);
    RunToIdle(hauler);
    ASSERT_EQ(hauler->deliveries.GetSize(), 1);
    EXPECT_EQ(hauler->GetCurrentTarget(), unit);
    // The rifle starts with one round of six, so five are loaded: 5 * 2 = 10 units.
    EXPECT_EQ(hauler->usedCapacity, 10) << "five rounds of 2 load units";
    EXPECT_FALSE(IsSupplierIdle(*hauler));
    centre->workCounter = 0;
    centre->SupplyCenterRoutine();
    EXPECT_NE(centre->workCounter, 100) << "no idle transporter left to send";
}

TEST_F(SupplyTransporter, CapacityAndRouteOrder)
{
    CVehicle1C00101* hauler = Hauler(10, 10);
    CTestActive* a = Place("Scout", firstPart, 13, 10);
    CTestActive* b = Place("Scout", firstPart, 10, 13);
    CTestActive* c = Place("Scout", firstPart, 11, 11);
    // The start value -1 shows that AddDelivery writes the remaining room. The load is the
    // caller's figure and is not worked out from the records, which is why empty records can take
    // up 30 units.
    int32_t room = -1;
    EXPECT_EQ(hauler->AddDelivery(Entry(a, {}), 30, room), 1);
    EXPECT_EQ(room, 10);
    // A refused entry changes nothing: the room stays at 40 - 30 = 10 and the list keeps its one
    // entry. The next call fits exactly, which shows that the limit itself is still allowed.
    EXPECT_EQ(hauler->AddDelivery(Entry(b, {}), 15, room), 0) << "over the capacity of 40";
    EXPECT_EQ(room, 10);
    EXPECT_EQ(hauler->deliveries.GetSize(), 1);
    EXPECT_EQ(hauler->AddDelivery(Entry(b, {}), 10, room), 1);
    EXPECT_EQ(room, 0);

    // c is nearest; from c, a and b lie at the same distance and keep their loading order, whatever the choice
    // of c moved past them.
    struct Case
    {
        std::vector<CGameObject*> loaded, route;
    };
    // The first case tells moving c forward from swapping it with the first entry. A swap would
    // turn {a, b, c} into {c, b, a}, and the tie between a and b would then keep that wrong order.
    // The expected {c, a, b} needs a and b to shift along by one.
    const Case cases[] = {{{a, b, c}, {c, a, b}}, {{b, a, c}, {c, b, a}}, {{c}, {c}}};
    for (const Case& test : cases) {
        int32_t capacity = 0;
        // Each case starts from an emptied route with the full capacity of 40 reported back, so
        // the loads of the case before do not count.
        hauler->ClearForLoading(capacity);
        EXPECT_EQ(capacity, 40);
        for (CGameObject* target : test.loaded)
            hauler->AddDelivery(Entry(target, {}), 1, room);
        hauler->StartRoute();
        EXPECT_EQ(Route(hauler), test.route);
        EXPECT_EQ(hauler->GetAssignedObject(), test.route[0]);
    }
    int32_t capacity = 0;
    hauler->ClearForLoading(capacity);
    // Starting an empty route is allowed: it leaves no current entry and drops the assigned object
    // of the last case.
    hauler->StartRoute();
    EXPECT_EQ(hauler->currentIndex, -1);
    EXPECT_EQ(hauler->GetAssignedObject(), nullptr);
}

// Calls DeliverCurrent directly for four kinds of target, without driving or moving the arm, so
// that only the sharing out of supplies is tested. What does not fit must stay in the entry's
// records.
TEST_F(SupplyTransporter, HandingOverFillsWhatHasRoomAndKeepsTheRest)
{
    CBuilding* centre = Building("Centre", 30, 30);
    CVehicle1C00101* hauler = Hauler(10, 10);
    hauler->SetHome(centre);
    // The field is set by hand instead of by a loading, so the test also adds the reference that
    // goes with it.
    hauler->loadingCentre = centre;
    centre->AddRef();
    const int32_t round = Id("Round"), rocket = Id("Rocket");

    CVehicle8C00101* truck = Truck(11, 10, 7);
    CArmedActive* unit = Rifled(11, 11, {0}, 4);
    // A holder in slot 1 whose own slot 0 carries a rifle: slot code 3.
    CTestActive* holder = Make("Scout", firstPart);
    ASSERT_EQ(unit->SetEquipment(holder, 1, 0), 1);
    CWeapon* inner = MountWeapon(holder, "Rifle", 0);
    inner->SetAmmunition(1);
    CBuilding* pad = Building("Pad", 9, 11);
    CArmedActive* plain = Rifled(9, 9, {}, 0);

    int32_t room = 0;
    // The load figures only have to stay within the capacity (5 + 9 + 1 + 2 = 17 of 40). They do
    // not match what the records would weigh.
    hauler->AddDelivery(Entry(truck, {{-1, round, 5}}), 5, room);
    hauler->AddDelivery(Entry(unit, {{0, round, 5}, {3, round, 4}}), 9, room);
    hauler->AddDelivery(Entry(pad, {{-1, rocket, 1}}), 1, room);
    hauler->AddDelivery(Entry(plain, {{-1, round, 2}, {2, round, 2}}), 2, room);
    for (CGameObject* target : {(CGameObject*)truck, (CGameObject*)unit, (CGameObject*)pad, (CGameObject*)plain})
        centre->AddSupplyRequest(target, 0, 0);

    struct Expect
    {
        std::vector<int32_t> amountsLeft;
    };
    // The truck takes 3 of 5 and leaves 2. The unit's own rifle goes from 4 to 6 and leaves 3,
    // while the inner one takes all 4 (1 + 4 = 5), so that record disappears. The silo takes its
    // only missile. The plain unit is no sapper and has no weapon in slot 2, so both its records
    // stay whole.
    const Expect expected[] = {{{2}}, {{3}}, {{}}, {{2, 2}}};
    for (int32_t i = 0; i < 4; ++i) {
        hauler->currentIndex = i;
        hauler->DeliverCurrent();
        std::vector<int32_t> left;
        for (const SupplyRecord& record : hauler->deliveries[i].records.items)
            left.push_back(record.amount);
        EXPECT_EQ(left, expected[i].amountsLeft) << "entry " << i;
        // The target is cleared even where supplies are left over: each target gets one hand-over
        // per route.
        EXPECT_EQ(hauler->deliveries[i].target, nullptr);
    }
    EXPECT_EQ(truck->load, 10) << "a sapper 3 short of its capacity takes 3 of 5";
    EXPECT_EQ(RifleOf(unit, 0)->ammunition, 6) << "2 of 5 fit";
    EXPECT_EQ(inner->ammunition, 5) << "slot code 3: slot 1's own equipment";
    EXPECT_EQ(pad->productType, uint32_t(rocket));
    EXPECT_EQ(pad->workState, 41u);
    // Ammunition for an empty slot does not create a weapon there.
    EXPECT_EQ(RifleOf(plain, 2), nullptr);
}

// Interrupts a hand-over in two ways, by a stop command and by the target leaving. In both cases
// the arm must come up again before the vehicle is idle, and no rounds may change hands.
TEST_F(SupplyTransporter, CuttingAHandOverShortLiftsTheArmWithoutDelivering)
{
    CVehicle1C00101* hauler = Hauler(10, 10);
    CArmedActive* unit = Rifled(11, 10, {0}, 0);
    int32_t room = 0;
    hauler->AddDelivery(Entry(unit, {{0, Id("Round"), 6}}), 12, room);
    hauler->StartRoute();
    hauler->DeliverToTarget();
    // The loop is capped so that a vehicle that never reaches the hand-over fails the ASSERT below
    // instead of running forever.
    for (int i = 0; i < 100 && hauler->commandState != kSupplyStateHandingOver; ++i)
        hauler->Update();
    ASSERT_EQ(hauler->commandState, kSupplyStateHandingOver);
    hauler->StopCommand();
    // Stopping does not go straight to idle. The service mode is cleared at once, but the vehicle
    // still passes through a state that lifts the arm.
    EXPECT_EQ(hauler->commandState, kSupplyStateLiftingThenEnd);
    EXPECT_EQ(hauler->serviceMode, kSupplyModeNone);
    EXPECT_EQ(RunToIdle(hauler).back(), 0);
    EXPECT_EQ(RifleOf(unit, 0)->ammunition, 0);
    // Because the entry keeps its target, the same route can be served again below without loading
    // anew.
    EXPECT_EQ(hauler->deliveries[0].target, unit) << "the entry stays for NextTarget or the next loading";

    // A target that moves off during the hand-over gets nothing either.
    hauler->DeliverToTarget();
    for (int i = 0; i < 100 && hauler->commandState != kSupplyStateHandingOver; ++i)
        hauler->Update();
    ASSERT_EQ(hauler->commandState, kSupplyStateHandingOver);
    // The unit jumps from (11, 10) to (20, 20) between two updates. The very next update has to
    // notice that, since the target is checked again during the hand-over and not only at its
    // start.
    unit->RemoveFromMap(0);
    unit->MoveToCell(20, 20, 0, 0, 1);
    hauler->Update();
    EXPECT_EQ(hauler->commandState, kSupplyStateLiftingThenEnd);
    EXPECT_EQ(RifleOf(unit, 0)->ammunition, 0);
}

TEST_F(SupplyTransporter, AFlyerServesAtMeshPointZeroPlus48)
{
    // The flyer stays off the map and its position is written directly, so only the calculation of
    // the serving point is tested, not the flight.
    CVehicle1C00101* lifter = Hauler(-1, -1, "Lifter");
    ASSERT_TRUE(lifter->IsFlyer());
    CArmedActive* unit = Rifled(12, 12, {0}, 0);
    int32_t room = 0;
    lifter->AddDelivery(Entry(unit, {{0, Id("Round"), 6}}), 12, room);
    lifter->StartRoute();
    CPoint3 hook;
    uint8_t direction = 0;
    unit->GetMeshPointPosition(hook, direction);
    EXPECT_EQ(lifter->GetTargetPointX(), hook.x >> 8);
    // GetTargetPointY is static and takes no vehicle, so it can only answer from shared state. Ask
    // for the column first and read the row right after it, before another transporter is asked.
    EXPECT_EQ(CVehicle1C00101::GetTargetPointY(), hook.y >> 8);

    uint16_t height = 0;
    lifter->position = CPoint3{uint16_t(13 * 256 + 10), uint16_t(12 * 256 + 10), hook.z};
    EXPECT_EQ(lifter->IsAtCurrentTarget(height), 0) << "not over the hook point's cell";
    // Anywhere within the hook point's cell will do: the offsets 10 and 200 differ, but both
    // coordinates still give cell 12. The height handed back is the hook's plus 48 and not the
    // flyer's own, which is set to hook.z here.
    lifter->position = CPoint3{uint16_t(12 * 256 + 10), uint16_t(12 * 256 + 200), hook.z};
    EXPECT_EQ(lifter->IsAtCurrentTarget(height), 1);
    EXPECT_EQ(height, hook.z + 48);
}

TEST_F(SupplyTransporter, AFlyerHandsOverHoveringAboveItsTarget)
{
    CArmedActive* unit = Rifled(12, 12, {0}, 0);
    // Unlike the ground vehicle, which serves from a cell beside its target, the flyer starts in
    // the unit's own cell. The states it passes are the same.
    CVehicle1C00101* lifter = Hauler(12, 12, "Lifter");
    int32_t room = 0;
    lifter->AddDelivery(Entry(unit, {{0, Id("Round"), 6}}), 12, room);
    lifter->StartRoute();
    lifter->DeliverToTarget();
    EXPECT_EQ(lifter->commandState, kSupplyStateFacing);
    EXPECT_EQ(RunToIdle(lifter, 400), (std::vector<int32_t>{54, 55, 58, 59, 60, 0}));
    CPoint3 hook;
    uint8_t direction = 0;
    unit->GetMeshPointPosition(hook, direction);
    EXPECT_EQ(lifter->deliveryHeight, hook.z + 48);
    EXPECT_EQ(RifleOf(unit, 0)->ammunition, 6);
}

// Only a supply centre of the vehicle's own side is accepted as home. Null, a silo and another
// side's centre are refused and leave the home unset.
TEST_F(SupplyTransporter, HomeRulesAndLosingTheHome)
{
    CBuilding* centre = Building("Centre", 10, 10);
    CBuilding* pad = Building("Pad", 20, 20);
    CBuilding* foreign = Building("Centre", 30, 10);
    foreign->SetPlayer(secondPart);
    CVehicle1C00101* hauler = Hauler(14, 10);
    int32_t x = 0, y = 0, layer = 0;
    hauler->GetHomePoint(x, y, layer);
    EXPECT_EQ(x, 14) << "without a home the home point is the vehicle's own position";
    EXPECT_EQ(hauler->SetHome(nullptr), 0);
    EXPECT_EQ(hauler->SetHome(pad), 0);
    EXPECT_EQ(hauler->SetHome(foreign), 0);
    EXPECT_EQ(hauler->GetHome(), nullptr);
    ASSERT_EQ(hauler->SetHome(centre), 1);
    // Setting the same home again succeeds but must not list the transporter twice, as the size
    // check below shows.
    EXPECT_EQ(hauler->SetHome(centre), 1);
    ASSERT_NE(centre->suppliers, nullptr);
    EXPECT_EQ(centre->suppliers->GetSize(), 1);
    hauler->GetHomePoint(x, y, layer);
    EXPECT_EQ(x, 11) << "the free cell beside the centre nearest to the hauler";

    // The centre goes to another side: the transporter loses its home and tells its script.
    scripts->calls.clear();
    centre->ChangePlayer(secondPart);
    EXPECT_EQ(hauler->GetHome(), nullptr);
    const std::vector<std::string> calls = scripts->CallKeys(hauler);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "f8"), calls.end());
}

// The script's natives reach the transporter: home, home point, loading, the route and its targets.
TEST_F(SupplyTransporter, ScriptNativesDriveTheTransporter)
{
    SScriptNativesGuard natives;
    CBuilding* centre = Building("Centre", 10, 10);
    CVehicle1C00101* hauler = Hauler(11, 10);
    CArmedActive* unit = Rifled(13, 10, {0}, 0);
    const uint32_t self = NativeHandle(hauler);
    // Native 251 gives the column of the home point and 250 its row. Vehicles and buildings go in
    // and come out as handles, which is why results naming an object are cast to uint32_t before
    // they are compared.
    EXPECT_EQ(CallNative(251, {self}), 11) << "without a home, its own cell";
    EXPECT_EQ(CallNative(253, {self, NativeHandle(centre)}), 1);
    EXPECT_EQ(uint32_t(CallNative(252, {self})), NativeHandle(centre));
    EXPECT_EQ(CallNative(251, {self}), 11);
    EXPECT_EQ(CallNative(250, {self}), 10);
    CallNative(258, {self});
    EXPECT_EQ(CallNative(256, {self}), 1) << "loading";
    EXPECT_EQ(CallNative(255, {self}), 0);
    // The loading started by native 258 is broken off so that the vehicle is free for the route
    // set up by hand below.
    hauler->StopCommand();

    int32_t room = 0;
    hauler->AddDelivery(Entry(unit, {{0, Id("Round"), 6}}), 12, room);
    hauler->StartRoute();
    EXPECT_EQ(CallNative(254, {self}), 1) << "deliveries left";
    EXPECT_EQ(uint32_t(CallNative(245, {self})), NativeHandle(unit));
    EXPECT_EQ(CallNative(244, {self}), 1) << "its own unit, on the map";
    EXPECT_EQ(CallNative(243, {self}), 0);
    // The vehicle is in column 11 and the unit in column 13, so the cell between them is the
    // serving place. Not having driven there yet, the vehicle gets 0 from native 238.
    EXPECT_EQ(CallNative(241, {self}), 12) << "served from the free cell beside it, nearest the hauler";
    EXPECT_EQ(CallNative(240, {self}), 10);
    EXPECT_EQ(CallNative(238, {self}), 0) << "not beside it yet";
    // With a single entry there is nothing to move on to, so the same call that skips the target
    // also ends the route, and the two natives after it report nothing left.
    EXPECT_EQ(CallNative(242, {self}), 0) << "the route ends";
    EXPECT_EQ(CallNative(254, {self}), 0);
    EXPECT_EQ(CallNative(245, {self}), 0);
}

TEST_F(SupplyTransporter, SavedFormRoundTripsAndDropsRecordsWithoutASlot)
{
    CVehicle1C00101* hauler = Hauler(-1, -1);
    hauler->player = nullptr;
    // The entry's reference is the target's only one (saved forms count holders).
    CGameObject* target = CreateObjectByType(Id("Scout"));
    ASSERT_NE(target, nullptr);
    int32_t room = 0;
    const int32_t round = Id("Round");
    hauler->AddDelivery(Entry(target, {{-1, round, 5}, {9, round, 2}, {3, round, 4}, {-2, round, 1}}, 77), 12,
                        room);
    // From here on the route alone keeps the target alive. The comparison with target->GetTypeId()
    // after loading therefore relies on the original vehicle still holding its entry.
    target->Release();
    // The fields get different values, so one that is skipped or read in the wrong place shows up.
    // The negative frame step also checks that the sign survives.
    hauler->deliveries[0].priority = 3;
    hauler->deliveries.growBy = 6;
    hauler->homePoint = CPoint3{1000, 2000, 300};
    hauler->homeDirection = 96;
    hauler->reserved16 = 5;
    hauler->baseEntry[0] = 4, hauler->baseEntry[1] = 5, hauler->baseEntry[2] = 1;
    hauler->currentIndex = 0;
    hauler->serviceMode = kSupplyModeDelivering;
    hauler->waitTicks = 17;
    hauler->framesLeft = 2;
    hauler->frameStep = -1;
    hauler->deliveryHeight = 4321;

    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(hauler).IsUsable());
    CVehicle1C00101* loaded = nullptr;
    saved.Reader().ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    // The loaded vehicle is a second object with its own reference, so it is handed to TearDown
    // like the ones made by Hauler().
    objects.push_back(loaded);
    EXPECT_EQ(loaded->homePoint.y, 2000);
    EXPECT_EQ(loaded->homeDirection, 96);
    EXPECT_EQ(loaded->reserved16, 5);
    EXPECT_EQ(loaded->baseEntry[2], 1);
    EXPECT_EQ(loaded->currentIndex, 0);
    // The used capacity is read back as it was saved, not counted again: the records that survive
    // would come to (5 + 4) * 2 = 18 units.
    EXPECT_EQ(loaded->usedCapacity, 12);
    EXPECT_EQ(loaded->serviceMode, kSupplyModeDelivering);
    EXPECT_EQ(loaded->waitTicks, 17);
    EXPECT_EQ(loaded->framesLeft, 2);
    EXPECT_EQ(loaded->frameStep, -1);
    EXPECT_EQ(loaded->deliveryHeight, 4321);
    EXPECT_EQ(loaded->deliveries.growBy, 6);
    ASSERT_EQ(loaded->deliveries.GetSize(), 1);
    const SupplyEntry& entry = loaded->deliveries[0];
    ASSERT_NE(entry.target, nullptr);
    EXPECT_EQ(entry.target->GetTypeId(), target->GetTypeId());
    EXPECT_EQ(entry.priority, 3);
    EXPECT_EQ(entry.requestValue, 77);
    // Of the codes -1, 9, 3 and -2 only -1 and 3 survive. The kept records close up in their old
    // order, so code 3 moves from place 2 to place 1.
    ASSERT_EQ(entry.records.items.size(), 2u) << "slot codes 9 and -2 name no slot";
    EXPECT_EQ(entry.records.items[0].slotCode, -1);
    EXPECT_EQ(entry.records.items[1].slotCode, 3);
    EXPECT_EQ(entry.records.items[1].supplyType, round);
    EXPECT_EQ(entry.records.items[1].amount, 4);
}

} // namespace
