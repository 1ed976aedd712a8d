/*
 * Runs buildings by calling Tick by hand and checks their state after single steps. A test puts a
 * building on the map, often gives it a mesh whose frame counts fix how long doors and hatches
 * take, and sets workState, counters or targets directly to begin at the step of interest. Tick
 * then changes those fields and reaches other objects: partners, missiles, carriers, suppliers,
 * the effect grid and the owner's talks and counters. Vehicle exit handlers are installed
 * globally, so the fixture saves and restores them around a test.
 */
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "fixtures/par_fixture.h"
#include "objectclasses/missile.h"
#include "objectclasses/resource_transporter.h"
#include "objectclasses/service_craft_services.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "vehicles/building_exit_services.h"
#include "vehicles/order.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace building_tick_test {

// The missiles flying over the map.
std::vector<CMissile*> Missiles()
{
    // The pointers collected here are borrowed: no reference is added, so they hold only while the
    // missiles live.
    std::vector<CMissile*> found;
    for (int sy = 0; sy < 16; ++sy)
        for (int sx = 0; sx < 16; ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* entry) {
                if (auto* missile = dynamic_cast<CMissile*>(entry))
                    found.push_back(missile);
                return true;
            });
    return found;
}

class BuildingTick : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        // Kept after the base set-up and put back before the base tear-down, so handlers that a
        // test installs, as the teleport test does, do not reach the next one.
        installedExits = GetVehicleExitHandlers();
    }
    void TearDown() override
    {
        SetVehicleExitHandlers(installedExits);
        BuildingTest::TearDown();
    }
    // A carrier of the space station's kind.
    std::string ExtraClasses() const override
    {
        // The space station test looks this type up by the name Lifter, so the record and the
        // lookup have to change together.
        return "class 1 4\nrecord \"Lifter\"\n" +
               ParTypeWords(kCarrierClass, 37, "Meshes\\Lifter", {{14, "100"}, {31, "64"}, {33, "3"}, {35, "10"}});
    }
    VehicleExitHandlers installedExits;

    // A working building on the map.
    CBuilding* Working(const char* type, int x, int y, int layer = 0)
    {
        // Setting active directly skips the power connection, so the work routine can run from the
        // first tick. The test of the connection itself uses Place and leaves active alone.
        CBuilding* building = Place(type, firstPart, x, y, layer);
        building->active = 1;
        return building;
    }
};

int Talks(CWorldPlayer* part, int talk)
{
    return int(std::count(part->talksPlayed.begin(), part->talksPlayed.end(), talk));
}

TEST_F(BuildingTick, WaitingForPowerRetriesOnItsDelay)
{
    CBuilding* consumer = Place("Consumer", firstPart, 10, 10);
    consumer->waitingForPower = 1;
    // The first tick tries to connect at once. The attempt fails, plays talk 6 and sets the delay
    // to 80; the next tick only counts down to 79, so the talk does not repeat on every tick.
    EXPECT_EQ(consumer->Tick(0), 1);
    EXPECT_EQ(consumer->powerRetryDelay, 80u);
    EXPECT_EQ(Talks(firstPart, 6), 1);
    EXPECT_EQ(consumer->Tick(0), 1);
    EXPECT_EQ(consumer->powerRetryDelay, 79u) << "no attempt while the delay runs";
    EXPECT_EQ(Talks(firstPart, 6), 1);

    // Switched off by the user: no retry and no countdown.
    consumer->powerSwitch = 0;
    consumer->Tick(0);
    EXPECT_EQ(consumer->powerRetryDelay, 79u);

    // On the base world the talk is 7; a relay retries after 30 ticks without a talk.
    consumer->powerSwitch = 1;
    // Zero makes the next tick try again without waiting out the remaining 79.
    consumer->powerRetryDelay = 0;
    firstPart->worldRole = 1;
    consumer->Tick(0);
    EXPECT_EQ(Talks(firstPart, 7), 1);
    // Changing buildingType alone makes the same object behave as a relay. The talk list still has
    // two entries afterwards, one 6 and one 7, so the relay's failed attempt added none.
    consumer->buildingType = kPowerRelay;
    consumer->powerRetryDelay = 0;
    consumer->Tick(0);
    EXPECT_EQ(consumer->powerRetryDelay, 30u);
    EXPECT_EQ(firstPart->talksPlayed.size(), 2u);

    // A building that needs no power connects and works.
    CBuilding* factory = Place("Factory", firstPart, 14, 10);
    factory->waitingForPower = 1;
    factory->Tick(0);
    EXPECT_EQ(factory->waitingForPower, 0u);
    EXPECT_EQ(factory->active, 1u);
}

TEST_F(BuildingTick, AccumulatorChargesDischargesAndShowsItsLevel)
{
    CBuilding* accumulator = Working("Accu", 20, 20);
    // Ten frames in animation 1 let a frame stand for a tenth of the capacity.
    GiveMesh(*accumulator, 1, 10, 0);
    // State 39 charges by chargeRate, 10 a tick here. From half of 1638400 one tick leaves 819210,
    // and 819210 x 10 / 1638400 gives frame 5.
    accumulator->workState = 39;
    accumulator->storedEnergy = accumulator->energyCapacity / 2;
    accumulator->Tick(0);
    EXPECT_EQ(accumulator->storedEnergy, accumulator->energyCapacity / 2 + 10);
    EXPECT_EQ(accumulator->animation[1], 5) << "the display step runs at once when the counter is out";
    EXPECT_EQ(accumulator->workCounter, 40);

    // The display changes only every 40 ticks.
    accumulator->storedEnergy = accumulator->energyCapacity / 10;
    // These 40 ticks run workCounter from 40 down to 0 while the old frame 5 stays; the 41st
    // refreshes it. By then the charge is 163840 + 41 x 10 = 164250, which is still frame 1.
    for (int i = 0; i < 40; ++i)
        accumulator->Tick(0);
    EXPECT_EQ(accumulator->animation[1], 5);
    accumulator->Tick(0);
    EXPECT_EQ(accumulator->animation[1], 1);

    // Full without a network: it stays charging at the full charge.
    accumulator->storedEnergy = accumulator->energyCapacity - 5;
    // A full step of 10 would overshoot the capacity by 5, so the charge has to stop at the limit.
    accumulator->Tick(0);
    accumulator->Tick(0);
    EXPECT_EQ(accumulator->storedEnergy, accumulator->energyCapacity);
    EXPECT_EQ(accumulator->workState, 39u);
    // In a network it falls back to idle.
    CBuilding* head = Make("Plant", firstPart);
    // powerNetwork is assigned directly, so its reference is counted by hand.
    head->AddRef();
    accumulator->powerNetwork = head;
    accumulator->Tick(0);
    EXPECT_EQ(accumulator->workState, 0u);

    // State 40 drains by the same 10 a tick: 15 goes to 5, and the next step stops at 0 instead of
    // -5 and returns to state 0.
    accumulator->workState = 40;
    accumulator->storedEnergy = 15;
    accumulator->Tick(0);
    EXPECT_EQ(accumulator->storedEnergy, 5);
    EXPECT_EQ(accumulator->workState, 40u);
    accumulator->Tick(0);
    EXPECT_EQ(accumulator->storedEnergy, 0);
    EXPECT_EQ(accumulator->workState, 0u);
}

TEST_F(BuildingTick, SiloCycle)
{
    // The states form a ring: 13 empty, 41 reloading, 10 ready, 16 opening, 17 waiting after the
    // shot, 18 closing, then 13 again.
    CBuilding* silo = Working("Silo", 30, 30);
    GiveMesh(*silo, 6, 1, 0, {{4, CPoint3{0, 0, 200}}});
    ASSERT_EQ(silo->workState, 13u) << "a new silo is empty";
    silo->Tick(0);
    EXPECT_EQ(silo->workState, 13u);

    // The delivery's reload countdown, then ready.
    silo->workState = 41;
    // A counter of 2 takes two ticks: the first leaves the silo reloading, the second makes it
    // ready.
    silo->workCounter = 2;
    silo->Tick(0);
    EXPECT_EQ(silo->workState, 41u);
    silo->Tick(0);
    EXPECT_EQ(silo->workState, 10u);
    silo->Tick(0);
    EXPECT_EQ(silo->workState, 10u) << "ready until a target is set";

    silo->targetSet = 1;
    silo->targetPoint = CPoint3{1000, 1000, 0};
    // The missile is created on this tick, before the door has moved, and stays held in
    // productObject until the shot.
    silo->Tick(0);
    EXPECT_EQ(silo->workState, 16u);
    ASSERT_NE(silo->productObject, nullptr);
    auto* missile = dynamic_cast<CMissile*>(silo->productObject);
    ASSERT_NE(missile, nullptr);
    missile->AddRef(); // watched after the silo lets it go
    EXPECT_EQ(missile->GetTypeId(), ParDatabase().FindId("Missile"));
    // Cell 30 begins at 30 x 256 = 7680 and its middle lies 128 further, at 7808. The height is
    // the 200 given to mesh slot 4 above.
    EXPECT_EQ(missile->position, (CPoint3{30 * 256 + 128, 30 * 256 + 128, 200})) << "at mesh slot 4";
    EXPECT_EQ(missile->orientation[1], 64);
    EXPECT_EQ(missile->range, 6) << "the level's bonus (none) plus the type's range";
    EXPECT_EQ(missile->GetOwner(), silo) << "launched by the silo";
    EXPECT_EQ(missile->aimPoint, silo->targetPoint);
    EXPECT_EQ(missile->held, 1);

    // It fires when the opening reaches half its six frames.
    silo->Tick(0);
    silo->Tick(0);
    EXPECT_EQ(silo->workState, 16u);
    EXPECT_EQ(silo->animation[0], 2);
    EXPECT_EQ(missile->held, 1);
    silo->Tick(0);
    EXPECT_EQ(silo->animation[0], 3);
    EXPECT_EQ(silo->workState, 17u);
    EXPECT_EQ(missile->held, 0) << "the silo lets its missile go";
    // Balances the AddRef above; the test must not use missile after this.
    missile->Release();
    EXPECT_EQ(silo->productObject, nullptr);
    EXPECT_EQ(silo->targetSet, 0u);
    EXPECT_EQ(silo->workCounter, 40);
    EXPECT_TRUE(EffectGrid.Get(30, 30) & 1) << "the launch effect's cell is flagged";

    // The 40 set by the shot has to run out before closing begins.
    for (int i = 0; i < 40; ++i)
        silo->Tick(0);
    EXPECT_EQ(silo->workState, 18u);
    silo->Tick(0);
    silo->Tick(0);
    EXPECT_EQ(silo->workState, 13u);
    EXPECT_EQ(silo->animation[0], 0);
    EXPECT_GE(FindObject(firstPart->supplyWaiting, silo), 0) << "the empty silo asks for supply";

    // With a one-frame opening it fires on the first tick of state 16.
    GiveMesh(*silo, 1, 1, 0);
    // Half of one frame is 0 in whole numbers, so frame 0 already meets the firing condition. The
    // first tick goes from 10 to 16 and the second fires.
    silo->workState = 10;
    silo->targetSet = 1;
    silo->Tick(0);
    silo->Tick(0);
    EXPECT_EQ(silo->workState, 17u);
}

TEST_F(BuildingTick, PlasmaAddOnChargesFiresAndRecharges)
{
    CBuilding* cannon = Working("PlasmaAddOn", 34, 30);
    GiveMesh(*cannon, 1, 3, 0);
    ASSERT_EQ(cannon->workState, 12u);
    ASSERT_EQ(cannon->workCounter, 90);
    // Cuts the 90-tick charge down to its last tick.
    cannon->workCounter = 1;
    cannon->Tick(0);
    EXPECT_EQ(cannon->workState, 10u);
    cannon->targetSet = 1;
    cannon->Tick(0);
    EXPECT_EQ(cannon->workState, 16u);
    // Unlike the silo, the add-on goes from 16 straight to 18, without the waiting state 17.
    cannon->Tick(0);
    EXPECT_EQ(cannon->workState, 18u);
    // productObject does not lead to the projectile after the shot, so it has to be found by
    // searching the sectors.
    const std::vector<CMissile*> fired = Missiles();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0]->held, 0) << "its projectile is not held";
    EXPECT_EQ(cannon->productObject, nullptr);
    EXPECT_EQ(cannon->targetSet, 0u);
    cannon->Tick(0);
    EXPECT_EQ(cannon->workState, 18u);
    cannon->Tick(0);
    EXPECT_EQ(cannon->workState, 12u);
    EXPECT_EQ(cannon->workCounter, 90);
}

TEST_F(BuildingTick, WeatherControlChargesTo18000)
{
    CBuilding* weather = Working("Weather", 40, 40);
    GiveMesh(*weather, 1, 2, 0);
    weather->workCounter = 8998;
    // Cleared after the set-up, so that only a tick can account for the flag later. The first tick
    // reaches 8999 and leaves it clear; the second reaches 9000 and sets it.
    weather->flags &= ~kGameObjectChanged;
    weather->Tick(0);
    EXPECT_FALSE(weather->flags & kGameObjectChanged);
    weather->Tick(0);
    EXPECT_TRUE(weather->flags & kGameObjectChanged) << "from 9000 on the interface follows the charge";
    // One tick short of full: 17999 + 1 = 18000 moves on to state 37, where a further tick leaves
    // the counter alone.
    weather->workCounter = 17999;
    weather->Tick(0);
    EXPECT_EQ(weather->workState, 37u);
    EXPECT_EQ(weather->workCounter, 18000);
    weather->Tick(0);
    EXPECT_EQ(weather->workCounter, 18000) << "the charge never exceeds 18000";

    // State 38 uses up the charge: one tick puts the counter at 0 and returns to 36, where
    // charging starts over.
    weather->workState = 38;
    weather->Tick(0);
    EXPECT_EQ(weather->workState, 36u);
    EXPECT_EQ(weather->workCounter, 0);
}

TEST_F(BuildingTick, TeleportHandsTheUnitToItsPartner)
{
    // Being static, the vectors can be used by the lambdas below without a capture. They also
    // outlive the test, so they are emptied before use.
    static std::vector<CPoint3> placed, left;
    placed.clear();
    left.clear();
    VehicleExitHandlers exits;
    exits.placeAt = [](CGameObject& unit, const CPoint3& point, uint8_t, int32_t) {
        placed.push_back(point);
        unit.position = point;
    };
    exits.leaveBuilding = [](CGameObject&, const CPoint3& point) { left.push_back(point); };
    SetVehicleExitHandlers(exits);

    CBuilding* from = Working("Teleport", 5, 5);
    CBuilding* to = Working("Teleport", 50, 50);
    GiveMesh(*from, 3, 1, 0);
    GiveMesh(*to, 3, 1, 0);
    from->SetLinkedBuilding(to);
    // A factory can act as the travelling unit because the handlers accept any game object.
    CBuilding* unit = Make("Factory", firstPart);

    // Sending: the unit goes off the map and arrives at the partner.
    unit->AddRef();
    // producedObject holds the reference taken above. The reference moves to the partner together
    // with the pointer, so the arrival needs no AddRef of its own.
    from->producedObject = unit;
    from->forwardToDestination = 1;
    from->holdingPartnerDoor = 1;
    from->workState = 28;
    to->active = 0;
    from->Tick(0);
    EXPECT_EQ(from->workState, 28u) << "it waits for a working partner";
    to->active = 1;
    from->Tick(0);
    EXPECT_EQ(from->workState, 0u);
    EXPECT_EQ(from->producedObject, nullptr);
    EXPECT_EQ(from->holdingPartnerDoor, 0u);
    EXPECT_EQ(to->producedObject, unit);
    EXPECT_EQ(to->forwardToDestination, 1u);
    EXPECT_EQ(to->workState, 26u);

    // Arrival, opening, release.
    to->Tick(0);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], to->position);
    EXPECT_EQ(to->workState, 5u);
    // State 5 opens a door of three frames: two ticks bring it to frame 2, and a third moves on to
    // state 6.
    to->Tick(0);
    to->Tick(0);
    EXPECT_EQ(to->animation[0], 2);
    EXPECT_EQ(to->workState, 5u);
    to->Tick(0);
    EXPECT_EQ(to->workState, 6u);
    to->Tick(0);
    EXPECT_EQ(to->workState, 7u);
    EXPECT_EQ(left.size(), 1u);

    // Closing without a unit ends idle.
    ReleaseRef(std::exchange(to->producedObject, nullptr));
    // State 8 closes the door in three ticks, as many as the opening took, and with no unit inside
    // it ends in 0.
    to->workState = 8;
    to->Tick(0);
    to->Tick(0);
    EXPECT_EQ(to->workState, 8u);
    to->Tick(0);
    EXPECT_EQ(to->workState, 0u);

    // A partner gone off the map lets the unit out here again.
    unit->AddRef();
    from->producedObject = unit;
    // The same transfer again, but the partner leaves the map before the tick. State 28 then drops
    // the link and the hold on the partner's door and goes to 6, so the unit is not stuck inside.
    from->workState = 28;
    from->holdingPartnerDoor = 1;
    to->RemoveFromMap(0);
    from->Tick(0);
    EXPECT_EQ(from->workState, 6u);
    EXPECT_EQ(from->linkedBuilding, nullptr);
    EXPECT_EQ(from->holdingPartnerDoor, 0u);
}

TEST_F(BuildingTick, GateWithoutDoorMakesTheArrivalEffect)
{
    CBuilding* gate = Working("Gate", 8, 40);
    CBuilding* unit = Make("Factory", firstPart);
    unit->AddRef();
    gate->producedObject = unit;
    gate->workState = 26;
    // The cell is cleared first, so a set bit 0 afterwards shows that this tick made the effect.
    EffectGrid.At(8, 40) = 0;
    gate->Tick(0);
    EXPECT_EQ(gate->workState, 6u) << "a one-frame gate releases at once";
    EXPECT_TRUE(EffectGrid.Get(8, 40) & 1);
}

TEST_F(BuildingTick, SpaceStationLaunchesItsCarrier)
{
    CBuilding* station = Working("Station", 44, 10);
    GiveMesh(*station, 3, 1, 0);
    auto* carrier = dynamic_cast<CActive2040101*>(CreateObjectOfType(ParDatabase().FindId("Lifter"), firstPart, false));
    ASSERT_NE(carrier, nullptr);
    station->carrierObject = carrier; // the creator's reference
    carrier->AddRef();                // and the test's
    // With this mesh state 16 takes two ticks: the first does not start the climb, the second does
    // and gives up the station's pointer.
    station->workState = 16;
    station->Tick(0);
    EXPECT_NE(carrier->carrierState, kCarrierClimbingFromBuilding);
    station->Tick(0);
    EXPECT_EQ(carrier->carrierState, kCarrierClimbingFromBuilding) << "it takes off";
    EXPECT_EQ(station->carrierObject, nullptr);
    EXPECT_EQ(station->workState, 17u);
    EXPECT_EQ(station->workCounter, 50);
    // Cuts the wait of 50 to a single tick; state 18 then needs two more to become idle.
    station->workCounter = 1;
    station->Tick(0);
    EXPECT_EQ(station->workState, 18u);
    station->Tick(0);
    EXPECT_EQ(station->workState, 18u);
    station->Tick(0);
    EXPECT_EQ(station->workState, 0u);

    // State 23 also leads back to idle, here in two ticks.
    station->workState = 23;
    station->Tick(0);
    station->Tick(0);
    EXPECT_EQ(station->workState, 0u);
    // The station gave up its pointer at the launch, so only the test's own reference is dropped
    // here.
    carrier->Release();
}

TEST_F(BuildingTick, SupplyCentreOrdersASupplierAndHandsOverWithoutOne)
{
    CBuilding* centre = Working("Supply", 12, 50);
    // An empty silo whose missile the side may make: something a supplier can load.
    CPlayerTechnology::SortedInsert(first->GetTechnology()->typeLists[5], ParDatabase().FindId("Missile"));
    CBuilding* needy = Working("Silo", 14, 50);
    centre->AddSupplyRequest(needy, 0, 1);
    // The centre handles its requests when the counter is out, so 0 makes the next tick do it at
    // once.
    centre->workCounter = 0;

    // Without any supplier the requests go to a centre that has one.
    CBuilding* other = Working("Supply", 40, 50);
    other->EnterWorld();
    // Accepts whatever order it gets and keeps the code of the last one; -1 means that none has
    // come yet.
    class CSupplier : public CActive
    {
    public:
        int32_t ExecuteOrder(COrder* order) override
        {
            lastCode = order->code;
            return 1;
        }
        int32_t lastCode = -1;
    };
    auto* supplier = new CSupplier;
    ASSERT_TRUE(supplier->InitFromType(ParDatabase().FindId("Gun")));
    supplier->MoveToCell(41, 50, 0, 0, 1);
    AppendToOptional(other->suppliers, supplier);
    // The list keeps a reference of its own, so the creator's can go while the test still uses
    // supplier below.
    supplier->Release();
    centre->Tick(0);
    // The counter tells what the tick did: 80 after passing requests on, 40 while a request is
    // still too young, 100 after an order.
    EXPECT_EQ(centre->workCounter, 80);
    EXPECT_EQ(centre->supplyRequests.GetSize(), 0);
    ASSERT_EQ(other->supplyRequests.GetSize(), 1);
    EXPECT_EQ(other->supplyRequests[0].object, needy);

    // With a supplier the order goes out once the game tick is past the first request's plus its waiting
    // time: priority, 26 cells away: 40 + 60 + (6656 - 2560) x 80 / 62976 = 105 ticks.
    other->workCounter = 0;
    // The distance runs from the centre at x 40 to the silo at x 14, and 4096 x 80 / 62976 is 5 in
    // whole numbers. The comparison is strict: at 105 the request still waits, and 106 is the
    // first tick that sends the order.
    GetSessionTables().tickCounter = 105;
    other->Tick(0);
    EXPECT_EQ(other->workCounter, 40) << "the request has not waited long enough";
    EXPECT_EQ(supplier->lastCode, -1);
    GetSessionTables().tickCounter = 106;
    // The last tick left 40 here; without the reset this one would only count down.
    other->workCounter = 0;
    other->Tick(0);
    EXPECT_EQ(other->workCounter, 100);
    EXPECT_EQ(supplier->lastCode, 42);
}

TEST_F(BuildingTick, PendingDestructionCountsDownThenDestroys)
{
    CBuilding* building = Working("Factory", 20, 44);
    building->EnterWorld();
    building->destroyFlags = 1; // autodestruction
    // A countdown of 3 allows three ordinary ticks, down to 0, and the fourth destroys the
    // building. Tick returns 1 while the building goes on and 0 once it has been destroyed.
    building->destroyCountdown = 3;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(building->Tick(0), 1);
    EXPECT_EQ(building->destroyCountdown, 0);
    EXPECT_TRUE(building->flags & kGameObjectOnMap);
    EXPECT_EQ(building->Tick(0), 0);
    EXPECT_FALSE(building->flags & kGameObjectOnMap);
    EXPECT_LE(building->GetHP(), 0) << "32767 damage";
    // The counters hold one word per side from this base on, so the side's index is added to reach
    // its own.
    const int own = CPlayerCounters::kBuildingsDestroyed + firstPart->index;
    EXPECT_EQ(firstPart->counters.Word(own), 1) << "a building that destroys itself counts for its own side";

    // A chained add-on takes its hit points + 10 and is not counted.
    CBuilding* addOn = Working("Generator", 24, 44);
    addOn->destroyFlags = 2;
    // With the countdown already at 0 the first tick destroys the add-on. The counter has to stay
    // at the 1 left by the factory above.
    addOn->destroyCountdown = 0;
    EXPECT_EQ(addOn->Tick(0), 0);
    EXPECT_FALSE(addOn->flags & kGameObjectOnMap);
    EXPECT_EQ(firstPart->counters.Word(own), 1);
}

TEST_F(BuildingTick, SolarPanelTurnsOpensAndCloses)
{
    // TurnStep returns 0 on the first call and 1 from the second on, so a turn takes two ticks. It
    // also keeps the target it was given for the check below.
    class CPanel : public CMapObject
    {
    public:
        int32_t TurnStep(int32_t target) override
        {
            lastTarget = target;
            return ++steps >= 2 ? 1 : 0;
        }
        int32_t steps = 0;
        int32_t lastTarget = -1;
    };
    CBuilding* addOn = Working("SolarAddOn", 28, 44);
    ASSERT_EQ(addOn->workState, 33u);
    addOn->workState = 29;
    addOn->Tick(0);
    EXPECT_EQ(addOn->workState, 33u) << "without a panel it stays closed";

    auto* panel = new CPanel;
    ASSERT_TRUE(panel->InitFromType(ParDatabase().FindId("Missile")));
    // Three frames in animation 1 put the fully open panel at frame 2.
    GiveMesh(*panel, 1, 3, 0);
    addOn->SetEquipment(panel, 0, 0);
    // The equipment slot holds its own reference, so the creator's can be dropped while panel
    // stays usable.
    panel->Release();
    ASSERT_EQ(addOn->equipment[0], panel);
    // For this add-on serviceEnabled carries the direction to turn to and is no on/off switch: its
    // value reaches TurnStep as the target.
    addOn->serviceEnabled = 96;
    addOn->workState = 29;
    addOn->Tick(0);
    EXPECT_EQ(addOn->workState, 29u);
    EXPECT_EQ(panel->lastTarget, 96);
    addOn->Tick(0);
    EXPECT_EQ(addOn->workState, 31u);
    // State 31 opens the panel in two ticks and moves on to 30 on the same tick that reaches the
    // last frame.
    addOn->Tick(0);
    EXPECT_EQ(addOn->workState, 31u);
    addOn->Tick(0);
    EXPECT_EQ(addOn->workState, 30u);
    EXPECT_EQ(panel->animation[1], 2);
    addOn->Tick(0);
    EXPECT_EQ(addOn->workState, 30u) << "open stays open";

    // Closing takes one tick more than opening: two ticks bring frame 2 back to 0, and a third
    // moves on to 33.
    addOn->workState = 32;
    addOn->Tick(0);
    addOn->Tick(0);
    EXPECT_EQ(panel->animation[1], 0);
    EXPECT_EQ(addOn->workState, 32u);
    addOn->Tick(0);
    EXPECT_EQ(addOn->workState, 33u);
}

TEST_F(BuildingTick, LowerPassageOpensItsPartnersHatchFirst)
{
    CBuilding* lower = Working("Passage", 6, 20, 1);
    CBuilding* upper = Working("Passage", 6, 20, 0);
    GiveMesh(*lower, 2, 1, 0);
    GiveMesh(*upper, 2, 3, 0);
    lower->SetLinkedBuilding(upper);
    CBuilding* unit = Make("Factory", firstPart);
    unit->AddRef();
    lower->producedObject = unit;
    lower->workState = 5;
    // The upper hatch has three frames and the lower door two. Two ticks take the upper to frame 2
    // while the lower stays at 0, the third moves the lower to 1, and the fourth reaches state 6.
    // Opening both at once would let the unit out too early.
    lower->Tick(0);
    lower->Tick(0);
    EXPECT_EQ(upper->animation[1], 2);
    EXPECT_EQ(lower->animation[0], 0) << "the partner's hatch opens first";
    lower->Tick(0);
    EXPECT_EQ(lower->animation[0], 1);
    lower->Tick(0);
    EXPECT_EQ(lower->workState, 6u);
}

} // namespace building_tick_test
