/*
 * Follows a side's carriers from a building's request to unloading at the space station, and the
 * money that goes to orbit and comes back. A request either gets a carrier or waits; an emptied
 * carrier frees its place for the next in line, and a loaded one joins the idle list until
 * DispatchIdleCarriers sends it to the station. The side keeps the counts of active carriers,
 * carriers per world and the station's busy flag, and these must agree after each step, including
 * when a craft is lost. Travel times and the transporter's whereabouts are checked at the end.
 */
#include "fixtures/service_craft_fixture.h"
#include "gameview/game_view.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/campaign_services.h"
#include "shell/session_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace space_station_test {

// Collects the names of requested videos in order, so a test can tell which were asked for and
// when.
class CVideoView : public CGameView
{
public:
    void PlayNamedVideo(const char* name) override { videos.push_back(name); }
    std::vector<std::string> videos;
};

class SpaceStation : public ServiceCraftTest
{
protected:
    void SetUp() override
    {
        ServiceCraftTest::SetUp();
        station = Place("Port", firstPart, 40, 40);
        station->active = 1;
        // Carriers are sent only while the side has a station, so each test starts with one set
        // and active.
        first->SetSpaceStation(station);
    }
    void TearDown() override
    {
        firstPart->view = nullptr;
        // Campaign state is shared by the whole process, so missions added by one test would reach
        // the next one.
        GetCampaignState().missions.clear();
        ServiceCraftTest::TearDown();
    }
    CBuilding* Base(int x)
    {
        CBuilding* base = Place("Pit", firstPart, x, 10);
        bases.push_back(base);
        return base;
    }
    // The list of served buildings is optional and may be null, which counts as not served.
    bool Served(CGameObject* b) const { return first->servedByCarrier && FindObject(*first->servedByCarrier, b) >= 0; }

    CBuilding* station = nullptr;
    std::vector<CBuilding*> bases;
};

TEST_F(SpaceStation, AtMostFiveCarriersAndTheRestWaitInTheirOrder)
{
    // The seven buildings stand 4 cells apart, at x from 4 to 28. The first five are served, and
    // bases[5] and bases[6] wait.
    for (int i = 0; i < 7; ++i)
        first->RequestCarrier(Base(4 + 4 * i));
    EXPECT_EQ(first->carriersActive, 5);
    EXPECT_EQ(first->carriersPerWorld[0], 5);
    ASSERT_NE(first->waitingForCarrier, nullptr);
    EXPECT_EQ(first->waitingForCarrier->GetSize(), 2);
    // One repeat comes from a waiting building and one from a served building, since each is held
    // in a different list.
    first->RequestCarrier(bases[5]);
    first->RequestCarrier(bases[0]);
    EXPECT_EQ(first->waitingForCarrier->GetSize(), 2) << "asking twice changes nothing";
    EXPECT_EQ(first->carriersActive, 5);

    CActive2040101* carrier = CarrierAt(bases[0]);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->GetPlayer(), firstPart);
    // The last argument says whether the carrier left with a load. With 0 it goes out of service,
    // and its place passes at once to bases[5], so five stay active.
    first->OnCarrierUnloaded(carrier, bases[0], 0);
    EXPECT_FALSE(Served(bases[0]));
    EXPECT_TRUE(Served(bases[5])) << "the sixth building asking is served next";
    EXPECT_EQ(first->waitingForCarrier->GetSize(), 1);
    // The next free place would go to bases[6], but it has left the map. Its entry is dropped
    // without a carrier being sent, so the active count falls from 5 to 4.
    bases[6]->flags &= ~kGameObjectInPlay;
    first->OnCarrierUnloaded(CarrierAt(bases[1]), bases[1], 0);
    EXPECT_EQ(first->waitingForCarrier, nullptr) << "a building gone from the map is dropped; the list with it";
    EXPECT_EQ(first->carriersActive, 4);
}

TEST_F(SpaceStation, LoadedCarriersUnloadAtTheStationOneAtATime)
{
    CBuilding* a = Base(4);
    CBuilding* b = Base(8);
    first->RequestCarrier(a);
    first->RequestCarrier(b);
    CActive2040101* first_ = CarrierAt(a);
    CActive2040101* second_ = CarrierAt(b);
    // Leaving with a load takes a carrier off its world's count but not off the active count, so
    // it still uses up one of the five places.
    first->OnCarrierUnloaded(first_, a, 1);
    first->OnCarrierUnloaded(second_, b, 1);
    EXPECT_EQ(first->carriersActive, 2) << "loaded carriers stay in service";
    EXPECT_EQ(first->carriersPerWorld[0], 0);
    ASSERT_NE(first->idleCarriers, nullptr);
    EXPECT_EQ(first->idleCarriers->GetSize(), 2);
    EXPECT_EQ(first_->carrierState, kCarrierInTransit);
    EXPECT_EQ(first_->carrierCounter, 0) << "same world: no travel time";
    // Only one of the two idle carriers is sent, because sending it marks the station busy. That
    // carrier also counts on the station's world again.
    first->DispatchIdleCarriers();
    EXPECT_EQ(CarrierAt(station), first_);
    EXPECT_EQ(first_->servedBuilding, station);
    EXPECT_EQ(second_->carrierState, kCarrierInTransit) << "the station takes one loaded carrier at a time";
    EXPECT_EQ(first->stationCarrierBusy, 1);
    EXPECT_EQ(first->carriersPerWorld[0], 1);
    // Finishing only frees the station; the second carrier stays in transit until the next
    // DispatchIdleCarriers.
    first->OnCarrierFinished(first_);
    EXPECT_EQ(first->stationCarrierBusy, 0);
    first->DispatchIdleCarriers();
    EXPECT_EQ(second_->servedBuilding, station) << "then the second docks there";
    EXPECT_NE(second_->carrierState, kCarrierInTransit);
    EXPECT_EQ(first->idleCarriers, nullptr);
    first->OnCarrierFinished(second_);
    EXPECT_EQ(first->carriersActive, 0);

    // Both carriers are finished by now, so a count of 0 after the request shows that none was
    // sent.
    first->ClearSpaceStation(station);
    first->RequestCarrier(a);
    EXPECT_EQ(first->carriersActive, 0) << "without a station no carrier is sent";
}

TEST_F(SpaceStation, LostCarriersAreReplacedOrFreeTheStation)
{
    CBuilding* a = Base(4);
    first->RequestCarrier(a);
    CActive2040101* lost = CarrierAt(a);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->carrierState, kCarrierDescendingToBase);
    // The extra reference keeps the lost carrier's memory in use, so the replacement cannot get
    // the same address and the pointer comparison below means something.
    lost->AddRef();
    lost->RemoveFromMap(1); // a carrier leaves the map before its side hears of it
    first->OnServiceCraftRemoved(lost);
    CActive2040101* replacement = CarrierAt(a);
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, lost) << "replaced at once";
    lost->Release();
    EXPECT_EQ(first->carriersActive, 1);
    EXPECT_TRUE(Served(a));

    first->OnCarrierUnloaded(replacement, a, 1);
    first->DispatchIdleCarriers();
    ASSERT_EQ(first->stationCarrierBusy, 1);
    EXPECT_EQ(replacement->carrierState, kCarrierDescendingToBuilding);
    // This carrier was loaded and bound for the station, so unlike the one lost on its way to the
    // base it is not replaced: the active count drops to 0 and the busy flag is cleared.
    first->OnServiceCraftRemoved(replacement);
    EXPECT_EQ(first->stationCarrierBusy, 0) << "the station is free for the next loaded carrier";
    EXPECT_EQ(first->carriersActive, 0);

    // With this flag set, MakeStationShuttle must leave the set of carriers exactly as it was.
    first->stationCarrierMade = 1;
    CActive2040101* shuttle = CarrierAt(station);
    ASSERT_NE(shuttle, nullptr);
    const std::vector<CActive2040101*> made = Carriers();
    first->MakeStationShuttle();
    EXPECT_EQ(Carriers(), made) << "the station has at most one shuttle";
    EXPECT_EQ(CarrierAt(station), shuttle);
}

TEST_F(SpaceStation, OrbitVideosFollowTheDeliveries)
{
    CVideoView view;
    firstPart->view = &view;
    InstallPlayerNotifications(&view);
    first->MakeStationShuttle();
    CActive2040101* shuttle = CarrierAt(station);
    ASSERT_NE(shuttle, nullptr);
    // The load is set once and each delivery adds it in full: 60 * 1000 gives the 60000 checked
    // below.
    shuttle->load = 1000;
    std::vector<int> videoAt;
    // 60 deliveries run well past the last name. A fourth video would fall due at 35, so the loop
    // also shows that running out of names is harmless.
    for (int delivery = 1; delivery <= 60; ++delivery) {
        const size_t before = view.videos.size();
        first->AddOrbitDelivery(shuttle);
        if (view.videos.size() > before)
            videoAt.push_back(delivery);
    }
    EXPECT_EQ(videoAt, (std::vector<int>{5, 15, 25})) << "every 10 deliveries after the 5th, while names last";
    EXPECT_EQ(view.videos, (std::vector<std::string>{"V1", "V2", "V3"}));
    EXPECT_EQ(first->moneySentToOrbit, 60000);
    EXPECT_EQ(first->orbitDeliveries, 60);
}

TEST_F(SpaceStation, ShipmentsPayTheStationInStepsAtTheirPeriod)
{
    station->resources = 0;
    // 4500 is paid in steps of at most 2000, one every 10 ticks: 2000 at tick 10, 2000 at tick 20
    // and the remaining 500 at tick 30. The carrier takes 1000 out of the first, so the station's
    // stock rises by 1000, 2000 and 500.
    first->orbitShipments.items.push_back(OrbitShipment{4500, 2000, 10, 10});
    EXPECT_EQ(first->GetMoneySentToOrbit(), 4500);
    std::vector<int32_t> paid;
    int32_t last = 0;
    for (int tick = 1; tick <= 40; ++tick) {
        first->TickOrbitShipments();
        if (station->resources != last) {
            paid.push_back(station->resources - last);
            last = station->resources;
            EXPECT_EQ(tick % 10, 0) << tick;
        }
    }
    // The first payment makes a load: the station launches its own carrier, which takes the load on board.
    EXPECT_EQ(paid, (std::vector<int32_t>{2000 - 1000, 2000, 500}));
    ASSERT_NE(dynamic_cast<CActive2040101*>(station->carrierObject), nullptr);
    EXPECT_EQ(static_cast<CActive2040101*>(station->carrierObject)->load, 1000);
    EXPECT_EQ(static_cast<CActive2040101*>(station->carrierObject)->carrierState, kCarrierOnLauncher);
    EXPECT_TRUE(first->orbitShipments.items.empty());

    station->active = 0;
    // This shipment would fall due on the very next tick. The result of 100 also shows that
    // GetMoneySentToOrbit counts what is still to be paid, as the 4500 already received is no
    // longer in it.
    first->orbitShipments.items.push_back(OrbitShipment{100, 2000, 1, 1});
    first->TickOrbitShipments();
    EXPECT_EQ(first->GetMoneySentToOrbit(), 100) << "an inactive station receives nothing";
}

TEST_F(SpaceStation, TravelTimesComeFromTheCampaignMissions)
{
    CampaignState& campaign = GetCampaignState();
    campaign.missions.resize(3);
    // The tens digit gives the mission and the units digit the field, so every expected time below
    // shows where it was read.
    campaign.missions[1].value4 = 11, campaign.missions[1].value5 = 12, campaign.missions[1].value6 = 13;
    campaign.missions[1].extra[0] = 14;
    campaign.missions[2].value4 = 21, campaign.missions[2].value5 = 22, campaign.missions[2].value6 = 23;
    campaign.slotMissions[0] = 1;
    campaign.slotMissions[1] = 2;
    campaign.slotMissions[2] = 7; // no such mission
    CWorldPlayer* parts[4] = {firstPart};
    for (int w = 1; w < 4; ++w) {
        parts[w] = new CWorldPlayer;
        parts[w]->SetOwner(first);
        parts[w]->worldIndex = w;
        first->worldPlayers[w] = parts[w];
    }
    const struct
    {
        // With world 0 at either end, the mission of slot 0 is used and the other world picks
        // value5, value6 or extra[0], so 2 to 0 gives 13. Otherwise the starting world uses the
        // slot one below its index, and target 1, 2 or 3 picks value4, value5 or value6: 1 to 3
        // gives 13 and 2 to 1 gives 21. 3 to 1 reads slot 2, which names no mission, and gives 0.
        int i, k, ticks;
    } cases[] = {{0, 0, 0}, {0, 1, 12}, {2, 0, 13}, {0, 3, 14}, {1, 2, 12}, {1, 3, 13}, {2, 1, 21}, {3, 1, 0}};
    for (const auto& c : cases) {
        CTestUnit* a = MakeUnit(parts[c.i], nullptr);
        CTestUnit* b = MakeUnit(parts[c.k], nullptr);
        EXPECT_EQ(first->GetTravelTime(a, b), c.ticks) << c.i << " to " << c.k;
        a->Release();
        b->Release();
    }
}

TEST_F(SpaceStation, TransporterAwayByItsState)
{
    firstPart->worldRole = 1;
    CBuilding* hub = Place("Hub", firstPart, 20, 20);
    firstPart->AddBuilding(hub);
    auto* ferry = dynamic_cast<CTransporter*>(first->transporter);
    ASSERT_NE(ferry, nullptr);
    EXPECT_EQ(first->IsTransporterAway(hub), 0) << "it stands at this part";
    // Moved to another part, the transporter no longer counts as present by its place, so its
    // state and destination decide.
    ferry->SetPlayer(secondPart);
    const struct
    {
        int state;
        bool boundHere;
        // State 2 is tried both ways: it is not away when bound for this part, and away otherwise.
        // In state 5 being bound here does not help.
        int away;
    } cases[] = {{0, false, 0}, {1, false, 1}, {2, true, 0}, {2, false, 1}, {3, false, 1}, {5, true, 1}, {6, false, 0}};
    for (const auto& c : cases) {
        ferry->transporterState = c.state;
        ferry->destination = c.boundHere ? firstPart : nullptr;
        EXPECT_EQ(first->IsTransporterAway(hub), c.away) << c.state;
    }
    ferry->transporterState = kTransporterInTransit;
    ferry->destination = firstPart;
    EXPECT_EQ(first->IsTransporterAt(hub), 1) << "bound for the current centre";
    // The craft and its destination stay the same; losing the current role alone is enough to turn
    // the answer to 0.
    hub->isCurrentTransportCentre = 0;
    EXPECT_EQ(first->IsTransporterAt(hub), 0);
    ferry->SetPlayer(firstPart);
}

} // namespace space_station_test
