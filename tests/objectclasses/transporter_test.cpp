/*
 * Drives a side's transporter through its whole round: landing at a centre, taking vehicles and
 * money aboard, flying to another world, unloading and pausing. Orders go straight to
 * ExecuteOrder, and the state then moves on by ticks: the transporter's own while it is on a map,
 * the side's while it is in transit. The tests read the state and step fields together with two
 * shared grids, the cell occupancy and the altitude bands, which the transporter must mark and
 * give back in step with its door. Saving, and the loss of a world while the transporter is bound
 * for it or standing on it, are covered too.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/service_craft_fixture.h"
#include "objectclasses/transporter.h"
#include "objects/command_list.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "foundation/translation.h"
#include "shell/campaign_services.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/vehicle.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace transporter_test {

// A flier that notes the orders it is given, in place of its script.
class CNotingFlier : public CVehicle
{
public:
    // Both overrides only note what they are given, so the flier stays in its cell and every
    // further ClearLandingColumn call finds it there again.
    void ReceiveOrder(COrder* order) override { received.push_back(order->code); }
    int32_t ExecuteOrder(COrder* order) override
    {
        executed.push_back(order->code);
        lastArgs[0] = order->args[0];
        lastArgs[1] = order->args[1];
        return 1;
    }
    std::vector<int32_t> received, executed;
    uint8_t lastArgs[2] = {};
};

// The side's base is world 0 (transport centre "Hub" at 20, 20); its mission world is world 1 (64 to 128) with
// a centre at 90, 20; the flight between them takes 30 ticks. "Jeep" is a plain ground vehicle.
class TransporterTest : public ServiceCraftTest
{
protected:
    std::string ExtraClasses() const override
    {
        std::map<int, std::string> jeep = {{4, "100"}, {14, "200"}, {38, "0"}};
        for (int w = 31; w <= 36; ++w)
            jeep[w] = "40";
        // The copy is taken after the loop has filled slots 31 to 36, so apart from its mesh the
        // Copter differs from the Jeep in slot 38 alone.
        std::map<int, std::string> copter = jeep;
        copter[38] = "26"; // a rotor flier
        return ServiceCraftTest::ExtraClasses() + "class 1 4\nrecord \"Jeep\"\n" +
               ParTypeWords(0xC00101, 49, "Meshes\\Jeep", jeep) + "record \"Copter\"\n" +
               ParTypeWords(0xC00101, 49, "Meshes\\Copter", copter);
    }
    void SetUp() override
    {
        ServiceCraftTest::SetUp();
        BuildOrderDescriptors();
        CampaignState& campaign = GetCampaignState();
        // The value has the four low bits set, one for each of the worlds 0 to 3. A later test
        // sets it to 1, which leaves world 0 alone and makes a flight to world 1 impossible.
        campaign.availableWorlds = 15;
        campaign.missions.resize(2);
        campaign.missions[1].value5 = 30;
        // The slot leads to entry 1 of the missions, whose 30 becomes the countdown of the flight
        // to world 1.
        campaign.slotMissions[0] = 1;
        mission = MakeWorld(64, 0, 128, 64);
        AddWorld(mission, 1, -1);
        first->EnterWorld(mission, 0);
        missionPart = first->GetWorldPlayer(1);
        firstPart->worldRole = 1;
        home = Place("Hub", firstPart, 20, 20);
        firstPart->AddBuilding(home);
        away = Place("Hub", missionPart, 90, 20);
        missionPart->AddBuilding(away);
        // The transporter is not made here but read from the side, and the tests find it already
        // landing over "Hub" at 20, 20.
        ferry = dynamic_cast<CTransporter*>(first->transporter);
        ASSERT_NE(ferry, nullptr);
    }
    void TearDown() override
    {
        // A vehicle on board is off the map already and only loses the test's reference. One still
        // on the map is taken off first, while the worlds are still there.
        for (CVehicle* vehicle : vehicles) {
            if (vehicle->flags & kGameObjectOnMap)
                vehicle->RemoveFromMap(1);
            vehicle->Release();
        }
        vehicles.clear();
        // The pointer can be null, since TearDown also runs after SetUp has stopped at its last
        // check.
        if (ferry && (ferry->flags & kGameObjectOnMap))
            ferry->RemoveFromMap(1);
        // The campaign state is shared by all tests, so the mission entries made in SetUp are
        // taken out again.
        GetCampaignState().missions.clear();
        GetCampaignState().slotMissions[0] = 0;
        ServiceCraftTest::TearDown();
    }

    // The list keeps the reference that came with the new vehicle until TearDown, so a test may go
    // on using the pointer after the jeep has been loaded. Without an owner the jeep belongs to
    // firstPart.
    CVehicle* Jeep(int32_t x, int32_t y, CWorldPlayer* owner = nullptr)
    {
        auto* vehicle = new CVehicle();
        EXPECT_TRUE(vehicle->InitFromType(ParDatabase().FindId("Jeep")));
        vehicle->SetPlayer(owner ? owner : firstPart);
        EXPECT_EQ(vehicle->MoveToCell(x, y, 0, 0, 1), 1);
        vehicles.push_back(vehicle);
        return vehicle;
    }
    // Ticks the transporter until the condition holds; false when it did not within the limit.
    template <class Done> bool TickUntil(Done&& done, int limit = 1000)
    {
        // The condition is tested before each tick, so one that already holds costs no tick, and
        // once more after the last tick. Only the transporter is ticked here; a flight in transit
        // needs the side's Tick instead.
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            ferry->Tick(0);
        }
        return done();
    }
    bool Order(uint16_t code, uint8_t argument = 0)
    {
        COrder* order = COrder::COrderWithCode(code);
        order->args[0] = argument;
        // An answer of 1 means that the code is one of the transporter's, not that anything
        // happened: a refused world or a money order in flight is answered with 1 as well. Tests
        // therefore check the fields afterwards.
        const int32_t answer = ferry->ExecuteOrder(order);
        order->Release();
        return answer == 1;
    }
    static int32_t Occupancy(int32_t x, int32_t y) { return CellOccupancy(CellGrid.Get(x, y), 0); }
    // Positions count 256 to a cell. The cell is the one at the transporter's last position, so
    // the mask can still be read there after it has left the map.
    uint16_t Mask() const { return AirMarkGrid.Get(ferry->position.x >> 8, ferry->position.y >> 8); }
    // The transporter's saved form alone, as one loose object: without its side (whose form is saved apart)
    // and with one reference, since the archive restores the saved count.
    void SaveLoose(MemoryArchive& archive)
    {
        CWorldPlayer* owner = std::exchange(ferry->player, nullptr);
        const int32_t count = std::exchange(ferry->refCount, 1);
        // A failed check does not leave the function here, so the count and the owner are put back
        // even when writing fails.
        EXPECT_TRUE(archive.Writer().WriteObject(ferry).IsUsable());
        ferry->refCount = count;
        ferry->player = owner;
    }
    void Land()
    {
        // A failure here leaves only Land, not the test that called it, so the checks that follow
        // still run.
        ASSERT_TRUE(TickUntil([&] { return ferry->transporterState == kTransporterLanded; }));
    }

    CWorld* mission = nullptr;
    CWorldPlayer* missionPart = nullptr;
    CBuilding* home = nullptr;
    CBuilding* away = nullptr;
    CTransporter* ferry = nullptr;
    std::vector<CVehicle*> vehicles;
};

TEST_F(TransporterTest, CarriesTwoVehiclesToTheMissionWorldAndUnloadsThem)
{
    EXPECT_EQ(ferry->transporterState, kTransporterLanding);
    EXPECT_EQ(ferry->position.z, 4096) << "placed at cruising height over the exit";
    Land();
    EXPECT_EQ(ferry->position.z, 512) << "on the exit raised by the landing height";
    EXPECT_EQ(ferry->subState, kStepWaiting);
    EXPECT_EQ(firstPart->talksPlayed.back(), 16);
    const int32_t band = ferry->altitudeBand;
    // Band b stands for bit b of the mask. With a band of 3, for example, 0x7FFF shifted down and
    // up again gives 0x7FF8, which is bits 3 to 14, and the bits below are 0x0007.
    ASSERT_GE(band, 2);
    EXPECT_EQ(Mask() & 0x7FFF, (0x7FFF >> band) << band) << "it holds its band and every band above";

    for (int n = 1; n <= 2; ++n) {
        CVehicle* jeep = Jeep(20, 20);
        // Waiting for the cargo count alone could stop before the door has closed; the checks
        // below need the step that follows it. The second jeep can use the same cell because the
        // first has left the map.
        ASSERT_TRUE(TickUntil([&] { return ferry->cargo.GetSize() == n && ferry->subState == kStepWaiting; }));
        EXPECT_FALSE(jeep->flags & kGameObjectOnMap) << "on board, off the map";
        EXPECT_EQ(ferry->lowerBandTop, -1) << "the bands below are given back once the door closed";
        EXPECT_EQ(Mask() & ((1u << band) - 1), 0u);
    }
    EXPECT_EQ(ferry->CanTakeCargo(), 1);

    ASSERT_TRUE(Order(kOrderTransporterFly, 1));
    EXPECT_EQ(ferry->transporterState, kTransporterTakingOff);
    EXPECT_EQ(ferry->destination, missionPart);
    ASSERT_TRUE(TickUntil([&] { return ferry->transporterState == kTransporterInTransit; }));
    EXPECT_FALSE(ferry->flags & kGameObjectOnMap);
    EXPECT_EQ(ferry->countdown, 30);
    EXPECT_EQ(Mask() & 0x7FFF, 0) << "the bands over the old cell are free";

    int ticks = 0;
    // In transit the transporter is on no map and is moved on by its side, so the side is ticked
    // here. The limit of 100 keeps a flight that never ends from hanging the test.
    while (ferry->transporterState == kTransporterInTransit && ticks < 100) {
        first->Tick(0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 31) << "the travel time, then the arrival";
    EXPECT_EQ(ferry->transporterState, kTransporterLanding);
    EXPECT_EQ(ferry->GetPlayer(), missionPart);
    for (CVehicle* jeep : vehicles)
        EXPECT_EQ(jeep->GetPlayer(), missionPart) << "the cargo changes owner with it";
    EXPECT_EQ(ferry->position.x >> 8, 90);
    Land();

    ASSERT_TRUE(Order(kOrderUnloadTransporter));
    EXPECT_EQ(ferry->transporterState, kTransporterUnloading);
    for (int left = 1; left >= 0; --left) {
        ASSERT_TRUE(TickUntil([&] { return ferry->cargo.GetSize() == left; }));
        // The number left is also the index of the vehicle just put out: with one left it is
        // vehicles[1], the second to board, and with none left vehicles[0].
        CVehicle* out = vehicles[size_t(left)];
        EXPECT_TRUE(out->flags & kGameObjectOnMap) << "the last loaded drives out first";
        EXPECT_EQ(out->position.x >> 8, 90);
        EXPECT_EQ(Occupancy(90, 20), 2);
        // It drives off; the next may come out.
        CellGrid.At(90, 20) = WithCellOccupancy(CellGrid.Get(90, 20), 0, 0);
    }
    ASSERT_TRUE(TickUntil([&] { return ferry->transporterState == kTransporterPause; }));
    EXPECT_EQ(ferry->countdown, 100);
    EXPECT_EQ(ferry->holdsCellOccupancy, 0);
}

TEST_F(TransporterTest, MoneyOrdersMoveAtMostTheRoomOnBoard)
{
    const struct
    {
        // The amount moved is the smaller of the room up to 5000 and the account. With 4900 on
        // board and 300 in the account, 100 moves; with 50 in the account, all 50 move; with 5000
        // on board, nothing does.
        int32_t onBoard, account, expectOnBoard, expectAccount;
    } cases[] = {{4900, 300, 5000, 200}, {4900, 50, 4950, 0}, {5000, 300, 5000, 300}, {0, 7000, 5000, 2000}};
    Land();
    for (const auto& c : cases) {
        ferry->money = c.onBoard;
        firstPart->money = c.account;
        // The flag is cleared in every round, so finding it set afterwards proves that this very
        // order raised it.
        ferry->flags &= ~kGameObjectChanged;
        ASSERT_TRUE(Order(kOrderTakeMoney));
        EXPECT_EQ(ferry->money, c.expectOnBoard) << c.onBoard << " " << c.account;
        EXPECT_EQ(firstPart->money, c.expectAccount) << c.onBoard << " " << c.account;
        EXPECT_TRUE(ferry->flags & kGameObjectChanged) << "the interface is told even when nothing moved";
    }
    ferry->money = 0;
    firstPart->money = 10;
    ferry->flags &= ~kGameObjectChanged;
    ASSERT_TRUE(Order(kOrderGiveMoney));
    EXPECT_EQ(firstPart->money, 10);
    EXPECT_TRUE(ferry->flags & kGameObjectChanged);
    // Giving has no share or limit in this case: the whole 1234 joins the 10 in the account and
    // the transporter is left with nothing.
    ferry->money = 1234;
    ASSERT_TRUE(Order(kOrderGiveMoney));
    EXPECT_EQ(firstPart->money, 1244);
    EXPECT_EQ(ferry->money, 0);

    // Not while it flies.
    ferry->transporterState = kTransporterLanding;
    // With the state set to landing, the order is still answered with 1 but the 100 stays on
    // board.
    ferry->money = 100;
    ASSERT_TRUE(Order(kOrderGiveMoney));
    EXPECT_EQ(ferry->money, 100);
    EXPECT_FALSE(Order(272)) << "other codes are not the transporter's";
}

TEST_F(TransporterTest, OrdersDuringADoorStepWaitAndTheLastOneWins)
{
    Land();
    CVehicle* jeep = Jeep(20, 20);
    ASSERT_TRUE(TickUntil([&] { return ferry->subState == kStepDriveIn; }));
    (void)jeep;
    // Both orders are answered with 1 although they are only stored. The state stays landed until
    // the door sequence is over, and the fly order that was replaced never takes effect.
    ASSERT_TRUE(Order(kOrderTransporterFly, 1));
    ASSERT_TRUE(Order(kOrderUnloadTransporter));
    ASSERT_NE(ferry->pendingOrder, nullptr);
    EXPECT_EQ(ferry->pendingOrder->code, kOrderUnloadTransporter) << "a second order replaces the first";
    EXPECT_EQ(ferry->transporterState, kTransporterLanded);
    ASSERT_TRUE(TickUntil([&] { return ferry->pendingOrder == nullptr; }));
    EXPECT_EQ(ferry->transporterState, kTransporterUnloading) << "run once the door has closed";
    EXPECT_EQ(ferry->subState, kStepUnloadWait);
}

TEST_F(TransporterTest, FlyOrdersAreCheckedBeforeAnyLookUp)
{
    Land();
    // World indices come from a peer: anything but 0-3 (after the 10 of another base) is refused.
    for (uint8_t argument : {4, 9, 14, 99, 200, 255}) {
        // Each bad argument is accepted as an order and then has no effect. 14 shows the check
        // after the 10 is taken off: it leaves 4, one past the last world.
        ASSERT_TRUE(Order(kOrderTransporterFly, argument));
        EXPECT_EQ(ferry->transporterState, kTransporterLanded) << int(argument);
        EXPECT_EQ(ferry->destination, nullptr) << int(argument);
    }
    GetCampaignState().availableWorlds = 1;
    ASSERT_TRUE(Order(kOrderTransporterFly, 1));
    EXPECT_EQ(ferry->destination, nullptr) << "an unavailable world";
    GetCampaignState().availableWorlds = 15;
    ASSERT_TRUE(Order(kOrderTransporterFly, 11));
    EXPECT_EQ(ferry->destination, missionPart) << "the interface's +10 form names the same world";
    EXPECT_EQ(ferry->transporterState, kTransporterTakingOff);

    // Told to stay while taking off, it lands again on the same spot.
    for (int i = 0; i < 5; ++i)
        ferry->Tick(0);
    // The spot is noted in mid-climb, after five ticks, so its height is not the landing height.
    // World 0 is where the transporter already is, so the order cancels the flight: x is kept and
    // the target height is worked out from the ground again.
    const CPoint3 spot = ferry->position;
    ASSERT_TRUE(Order(kOrderTransporterFly, 0));
    EXPECT_EQ(ferry->transporterState, kTransporterLanding);
    EXPECT_EQ(ferry->destination, nullptr);
    EXPECT_EQ(ferry->flightTarget.x, spot.x);
    CPoint3 ground = spot;
    const int32_t height = GetTerrainHeight(ground);
    EXPECT_EQ(ferry->flightTarget.z, height + 512) << "its cell's ground plus the landing height";
    Land();
    EXPECT_EQ(ferry->position.z, height + 512);
}

TEST_F(TransporterTest, AFullTransporterTakesNoMoreUntilOrdered)
{
    // The cargo is filled by hand, with the state set to in transit meanwhile. Each jeep gets a
    // cell of its own and leaves the map before it is added, as loaded vehicles are off the map.
    ferry->transporterState = kTransporterInTransit;
    for (int i = 0; i < 4; ++i) {
        CVehicle* jeep = Jeep(30 + i, 30);
        jeep->RemoveFromMap(2);
        AppendObject(ferry->cargo, jeep);
    }
    // Going back to landing lets the normal arrival find the four vehicles and choose kStepFull
    // instead of kStepWaiting.
    ferry->transporterState = kTransporterLanding;
    Land();
    EXPECT_EQ(ferry->subState, kStepFull);
    EXPECT_EQ(ferry->CanTakeCargo(), 0);
    // A fifth jeep stands ready on the loading cell; 50 ticks neither take it aboard nor change
    // the step.
    Jeep(20, 20);
    for (int i = 0; i < 50; ++i)
        ferry->Tick(0);
    EXPECT_EQ(ferry->cargo.GetSize(), 4);
    EXPECT_EQ(ferry->subState, kStepFull);
    ASSERT_TRUE(Order(kOrderUnloadTransporter));
    EXPECT_EQ(ferry->transporterState, kTransporterUnloading);
}

TEST_F(TransporterTest, AFlierBelowItsBandHoldsTheLoadingBack)
{
    Land();
    Jeep(20, 20);
    // With a band of 3 this would be bit 2, the one right below. It is set in the grid by hand, so
    // no flier is needed, and clearing it is enough for loading to begin on the next tick, when
    // the transporter takes the lower bands itself.
    const uint16_t below = uint16_t(1u << (ferry->altitudeBand - 1));
    AirMarkGrid.At(20, 20) = uint16_t(AirMarkGrid.Get(20, 20) | below);
    for (int i = 0; i < 10; ++i)
        ferry->Tick(0);
    EXPECT_EQ(ferry->subState, kStepWaiting) << "it waits while a band below it is taken";
    EXPECT_EQ(ferry->loadingVehicle, nullptr);
    AirMarkGrid.At(20, 20) = uint16_t(AirMarkGrid.Get(20, 20) & ~below);
    ferry->Tick(0);
    EXPECT_EQ(ferry->subState, kStepDoorIn);
    EXPECT_EQ(ferry->lowerBandTop, ferry->altitudeBand - 1);
}

TEST_F(TransporterTest, OwnFliersInTheColumnAreSentAwayAndComeBackToEnter)
{
    Land();
    ferry->unloadPoint = CPoint3{24, 20, 0};
    auto* flier = new CNotingFlier();
    ASSERT_TRUE(flier->InitFromType(ParDatabase().FindId("Copter")));
    flier->SetPlayer(firstPart);
    ASSERT_EQ(flier->MoveToCell(20, 20, 0, 0, 1), 1);
    vehicles.push_back(flier);
    ASSERT_TRUE(flier->IsFlyer());
    flier->altitudeQueue = 2; // levels 0 and 1, below the transporter's band

    EXPECT_EQ(ferry->FindVehicleToLoad(), nullptr) << "a flier in the air is not loaded";
    ferry->ClearLandingColumn();
    EXPECT_EQ(flier->executed, std::vector<int32_t>{7}) << "a flier on another errand is sent away";
    EXPECT_EQ(flier->lastArgs[0], 24) << "to the unload point, 4 cells off";

    COrder* enter = COrder::COrderWithCode(25);
    enter->SetTarget(ferry);
    // The flier's field takes over the reference that came with the new order, so the test does
    // not release it.
    flier->currentOrder = enter;
    ferry->ClearLandingColumn();
    // The list was not cleared after the first call, so the four codes are the sum of both calls.
    EXPECT_EQ(flier->received, (std::vector<int32_t>{7, 245, 25, 246})) << "out of the way, then back to enter";

    flier->received.clear();
    flier->executed.clear();
    // This point is 20 cells from the transporter, where the earlier one was 4 away.
    ferry->unloadPoint = CPoint3{40, 20, 0};
    ferry->ClearLandingColumn();
    EXPECT_EQ(ferry->unloadPoint, (CPoint3{20, 20, 0})) << "a point too far is looked for again: the centre's entry";
    flier->queueFlags = kQueueRecording;
    ferry->ClearLandingColumn();
    EXPECT_EQ(flier->executed.size(), 1u) << "a recording flier is only sent away";
    // The level was set by hand, so it goes back to 0 before TearDown takes the flier off the map.
    flier->altitudeQueue = 0;
}

TEST_F(TransporterTest, CommandButtonsFollowTheStateAndTheWorlds)
{
    // The pairs keep the order of the list, so the comparisons below check the order of the
    // buttons as well as which ones are there.
    auto codes = [&] {
        CCommandList list;
        ferry->FillCommandList(list);
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            out.emplace_back(list[i].code, list[i].argument);
        return out;
    };
    using Entries = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(codes(), (Entries{{274, 1}})) << "landing at home: only the mission world";
    Land();
    ferry->money = 100;
    EXPECT_EQ(codes(), (Entries{{274, 1}, {275, 0}, {276, 0}}));
    Jeep(20, 20);
    ASSERT_TRUE(TickUntil([&] { return ferry->cargo.GetSize() == 1 && ferry->subState == kStepWaiting; }));
    // With 5000 on board there is no room left, so 275 goes away, while the jeep on board brings
    // in 273.
    ferry->money = 5000;
    EXPECT_EQ(codes(), (Entries{{273, 0}, {274, 1}, {276, 0}}));

    // Another side's base world offers a button named after that side.
    CWorld* theirs = MakeWorld(128, 0, 192, 64);
    AddWorld(theirs, 2, -1);
    second->EnterWorld(theirs, 1);
    second->race = 3;
    first->EnterWorld(theirs, 2);
    // The list is read directly here because codes() leaves out the names. The argument 12 is
    // world 2 plus the 10 that marks another side's base.
    CCommandList list;
    ferry->FillCommandList(list);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list[2].code, 274);
    EXPECT_EQ(list[2].argument, 12) << "world 2, marked as another side's base";
    EXPECT_STREQ(list[2].name.c_str(), Translate("translateCommandMoveToBaseSEL"));
    second->race = 1;
    EXPECT_EQ(codes(), (Entries{{273, 0}, {274, 1}, {274, 12}, {276, 0}}));
    // The first side is on that world too, but the button depends on another side having its base
    // there, and it goes when the role is 0.
    second->GetWorldPlayer(2)->worldRole = 0;
    EXPECT_EQ(codes(), (Entries{{273, 0}, {274, 1}, {276, 0}})) << "no side has its base there: no button";
    ferry->transporterState = kTransporterInTransit;
    EXPECT_EQ(codes(), Entries{}) << "nothing in transit";
    ferry->transporterState = kTransporterLanded;
}

TEST_F(TransporterTest, ASaveInTheMiddleOfUnloadingKeepsTheGrid)
{
    Land();
    ferry->transporterState = kTransporterUnloading;
    ferry->subState = kStepUnloadWait;
    // One tick in the waiting step opens the door, even with no cargo, and with it the transporter
    // takes the cell and all the lower bands.
    ferry->Tick(0);
    ASSERT_EQ(ferry->subState, kStepDoorOut);
    ASSERT_EQ(ferry->holdsCellOccupancy, 1);
    const uint16_t held = Mask();
    EXPECT_EQ(held & 0x7FFF, 0x7FFF) << "its band and above, and every band below while the door is open";
    EXPECT_EQ(Occupancy(20, 20), 1);

    MemoryArchive archive;
    SaveLoose(archive);
    // The first transporter gives back its marks, so whatever the grids show later can only come
    // from the loaded one.
    ferry->RemoveFromMap(1);
    EXPECT_EQ(Mask(), 0);
    EXPECT_EQ(Occupancy(20, 20), 0);

    CTransporter* loaded = nullptr;
    archive.Reader().ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->transporterState, kTransporterUnloading);
    EXPECT_EQ(loaded->subState, kStepDoorOut);
    // The position is set before registering, since the marks go into the cell where the
    // transporter stands.
    loaded->SetPosition(loaded->position, loaded->orientation, 1);
    loaded->RegisterObjectId();
    EXPECT_EQ(Occupancy(20, 20), 1) << "registering after the load restores the cell";
    EXPECT_EQ(AirMarkGrid.Get(20, 20), held);
    loaded->RemoveFromMap(1);
    loaded->Release();
}

TEST_F(TransporterTest, AWorldThatGoesTakesItsVehiclesAndSendsTheTransporterHome)
{
    Land();
    ASSERT_TRUE(Order(kOrderTransporterFly, 1));
    ASSERT_TRUE(TickUntil([&] { return ferry->transporterState == kTransporterInTransit; }));
    // A vehicle of the mission world on board, counted against the units limit.
    CVehicle* jeep = Jeep(95, 30, missionPart);
    jeep->militaryFlags = 1;
    jeep->RemoveFromMap(2);
    AppendObject(ferry->cargo, jeep);
    // The cost is read while the jeep is still on board, because the next step drops it from the
    // cargo.
    const int32_t cost = GetUnitCost(jeep);
    ASSERT_GT(cost, 0);
    first->unitsLimitUsed = 1000;
    ferry->ForgetObject(mission);
    EXPECT_EQ(ferry->cargo.GetSize(), 0) << "cargo of the world that goes is dropped";
    EXPECT_EQ(ferry->destination, nullptr) << "and so is a destination there";
    // ForgetObject has cleared the destination, so it is set again to make LeaveWorld meet a
    // transporter bound for the world being left.
    ferry->destination = missionPart;
    EXPECT_EQ(first->unitsLimitUsed, 1000 - cost) << "and its units-limit value given back";

    first->LeaveWorld(mission, 0);
    ASSERT_EQ(first->transporter, ferry) << "bound for the leaving world, it is kept";
    EXPECT_EQ(ferry->GetPlayer(), firstPart);
    EXPECT_EQ(ferry->transporterState, kTransporterLanding) << "over the base's centre";
    EXPECT_TRUE(ferry->flags & kGameObjectOnMap);
    EXPECT_EQ(ferry->position.x >> 8, 20);
    EXPECT_EQ(first->tickedObjects, nullptr);
}

// A transporter standing on a mission world when the session removes that world is carried to the base world's
// centre with its cargo, which changes owner with it; nothing of it is left on the world that went.
TEST_F(TransporterTest, ATransporterOnAWorldThatGoesIsCarriedHomeWithItsCargo)
{
    Land();
    CVehicle* jeep = Jeep(20, 20);
    ASSERT_TRUE(TickUntil([&] { return ferry->cargo.GetSize() == 1 && ferry->subState == kStepWaiting; }));
    ASSERT_TRUE(Order(kOrderTransporterFly, 1));
    ASSERT_TRUE(TickUntil([&] { return ferry->transporterState == kTransporterInTransit; }));
    // The flight is moved on by the side's ticks until arrival; Land then ticks the transporter
    // itself down to the ground.
    for (int i = 0; i < 100 && ferry->transporterState == kTransporterInTransit; ++i)
        first->Tick(0);
    Land();
    ASSERT_EQ(ferry->GetPlayer(), missionPart);
    ASSERT_EQ(ferry->position.x >> 8, 90);

    first->persistent = 1; // a side of the game, not of the world that goes
    ASSERT_TRUE(RemoveWorld(mission, 0));
    // The world and the side's part in it are gone after the removal, so the fixture's pointers to
    // them are cleared.
    mission = nullptr;
    missionPart = nullptr;
    EXPECT_EQ(first->GetWorldPlayer(1), nullptr);
    ASSERT_EQ(first->transporter, ferry) << "carried, not dropped";
    EXPECT_EQ(ferry->GetPlayer(), firstPart);
    EXPECT_EQ(ferry->transporterState, kTransporterLanding) << "over the base's centre";
    EXPECT_TRUE(ferry->flags & kGameObjectOnMap);
    EXPECT_EQ(ferry->position.x >> 8, 20);
    ASSERT_EQ(ferry->cargo.GetSize(), 1);
    EXPECT_EQ(ferry->cargo[0], jeep);
    EXPECT_EQ(jeep->GetPlayer(), firstPart) << "the cargo comes along";
    EXPECT_EQ(first->tickedObjects, nullptr);
}

TEST_F(TransporterTest, StreamRoundTripsEveryField)
{
    // The fields are set directly to values that differ from one another, so a field left out or
    // read in the wrong order shows up. They need not make a state that could occur in play.
    ferry->altitudeBand = 6;
    ferry->lowerBandTop = 5;
    ferry->transporterState = kTransporterPause;
    ferry->countdown = 77;
    ferry->animationSteps = 3;
    ferry->animationStep = -1;
    ferry->subState = kStepDoorInClose;
    ferry->unloadPoint = CPoint3{21, 22, 0};
    ferry->holdsCellOccupancy = 1;
    ferry->money = 4321;
    ferry->pendingOrder = COrder::COrderWithCode(kOrderUnloadTransporter);
    MemoryArchive archive;
    SaveLoose(archive);
    CTransporter* loaded = nullptr;
    archive.Reader().ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->altitudeBand, 6);
    EXPECT_EQ(loaded->lowerBandTop, 5);
    EXPECT_EQ(loaded->transporterState, kTransporterPause);
    EXPECT_EQ(loaded->countdown, 77);
    EXPECT_EQ(loaded->animationSteps, 3);
    EXPECT_EQ(loaded->animationStep, -1);
    EXPECT_EQ(loaded->subState, kStepDoorInClose);
    EXPECT_EQ(loaded->unloadPoint, (CPoint3{21, 22, 0}));
    EXPECT_EQ(loaded->holdsCellOccupancy, 1);
    EXPECT_EQ(loaded->money, 4321);
    ASSERT_NE(loaded->pendingOrder, nullptr);
    EXPECT_EQ(loaded->pendingOrder->code, kOrderUnloadTransporter);
    // Neither transporter has really marked a cell, so the flag is cleared on both before they go;
    // otherwise they would claim to hold a mark that was never made.
    loaded->holdsCellOccupancy = 0;
    loaded->Release();
    ferry->holdsCellOccupancy = 0;
}

} // namespace
