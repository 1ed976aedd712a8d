/*
 * Checks what a side's part on one world does for its side: speaking talks, choosing supply
 * centres and filing supply requests, holding the transport centre role, and telling its
 * controller which object flags were lifted. Registering a building with the part sets much of
 * this off: waiting supply requests pass to a new supply centre, the first hub takes the transport
 * centre role, and on a part with world role 1 the side's transporter is made. A talk is asked of
 * one part but may be spoken by another part of the same side. The tests set ticks, flags and
 * timers by hand instead of running the game.
 */
#include "ai/ai_player.h"
#include "fixtures/service_craft_fixture.h"
#include "gameview/game_view.h"
#include "objects/par_database.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "shell/tick_services.h"
#include "world/world.h"

#include <gtest/gtest.h>

namespace side_services_test {

class SideServices : public ServiceCraftTest
{
protected:
    void TearDown() override
    {
        // The part only points to the fixture's view, so the pointer is cleared before the base
        // class begins its own clean-up.
        firstPart->view = nullptr;
        ServiceCraftTest::TearDown();
    }
    // A second part of the first side, on world index 1.
    CWorldPlayer* SecondPartOfFirst()
    {
        auto* part = new CWorldPlayer;
        part->SetInitialized();
        // The link must be made both ways: the part reaches its side through the owner, and the
        // side reaches the part through worldPlayers, at the index that worldIndex repeats.
        part->SetOwner(first);
        part->worldIndex = 1;
        first->worldPlayers[1] = part;
        return part;
    }
    CBuilding* Registered(const char* type, CWorldPlayer* part, int x, int y)
    {
        // Placing the building is not enough for these tests; AddBuilding is the step that enters
        // it with the part and triggers the supply and transport effects they check.
        CBuilding* building = Place(type, part, x, y);
        part->AddBuilding(building);
        return building;
    }

    CGameView view;
};

// Two separate limits are at work: each talk has its own repeat interval, and any two talks keep a
// distance from each other. Breaking the first drops the request, breaking the second only delays
// it.
TEST_F(SideServices, DelayedTalksKeepThreeSecondsApart)
{
    const int32_t rate = GetGameRate();
    firstPart->view = &view;
    GetSessionTables().tickCounter = 1000;
    firstPart->PlayTalk(9, 1);
    ASSERT_EQ(firstPart->talksSpoken, std::vector<int32_t>{9}) << "the first plays at once";
    GetSessionTables().tickCounter = 1000 + rate;
    firstPart->PlayTalk(9, 1);
    EXPECT_EQ(firstPart->pendingTalks.GetSize(), 0) << "asked again too soon: dropped, not queued";
    // Only the repeat interval is lifted here. The last talk at tick 1000 is still just one second
    // old, so the request is queued for the rest of the three seconds: 3 * rate - rate = 2 * rate
    // ticks.
    firstPart->reportTimers.talkStamps[9] = -10000; // as if its interval had passed
    firstPart->PlayTalk(9, 1);
    ASSERT_EQ(firstPart->pendingTalks.GetSize(), 1);
    EXPECT_EQ(firstPart->pendingTalks[0].ticksLeft, 2 * rate);
    // At a rate of 20, for example, 40 updates leave the talk pending and the 41st speaks it and
    // takes it off the list.
    for (int32_t i = 0; i < 2 * rate; ++i)
        firstPart->PlayPendingTalks();
    EXPECT_EQ(firstPart->talksSpoken.size(), 1u);
    firstPart->PlayPendingTalks();
    EXPECT_EQ(firstPart->talksSpoken, (std::vector<int32_t>{9, 9})) << "plays at the (d + 1)-th update";
    EXPECT_EQ(firstPart->pendingTalks.GetSize(), 0);
    EXPECT_EQ(firstPart->lastTalkTick, 1000) << "a delayed talk leaves the last talk's tick alone";
}

TEST_F(SideServices, TalksAreSpokenByThePartThatIsShownOfTheLocalSide)
{
    CWorldPlayer* shown = SecondPartOfFirst();
    first->isLocal = 1;
    // Nobody speaks this talk, yet it is still entered in talksPlayed, as the last check on that
    // list shows.
    firstPart->PlayTalkAt(23, CPoint3{512, 768, 0}, 0);
    EXPECT_TRUE(firstPart->talksSpoken.empty());
    EXPECT_TRUE(shown->talksSpoken.empty()) << "no part of the side is shown";
    shown->view = &view;
    // The request goes to firstPart, but the part with a view speaks it. The position is kept on
    // the side, not on either part.
    firstPart->PlayTalkAt(15, CPoint3{512, 768, 0}, 0);
    EXPECT_TRUE(firstPart->talksSpoken.empty());
    EXPECT_EQ(shown->talksSpoken, std::vector<int32_t>{15});
    EXPECT_EQ(first->reportPositions[0], (CPoint3{512, 768, 0}));
    first->isLocal = 0;
    firstPart->PlayTalk(16, 0);
    EXPECT_EQ(shown->talksSpoken.size(), 1u) << "a side that is not local never hears talks";
    // talksPlayed lists what was asked of this part, spoken or not, while talksSpoken lists what a
    // part really said.
    EXPECT_EQ(firstPart->talksPlayed, (std::vector<int32_t>{23, 15, 16}));
    // TearDown clears only firstPart's view, so this second part has to be detached here.
    shown->view = nullptr;
}

TEST_F(SideServices, SupplyCentreDistanceCosts)
{
    const struct
    {
        // Distances are passed in map units, 256 to a cell. The samples fit 5 per cell up to 16
        // cells and 10 per cell from there to 36: 20 cells cost 16 * 5 + 4 * 10 = 120, and 36 cost
        // 80 + 20 * 10 = 280. Beyond that the cost climbs faster, so a far centre loses more than
        // its distance alone suggests.
        int32_t cells, cost;
    } cases[] = {{0, 0}, {10, 50}, {16, 80}, {20, 120}, {36, 280}, {50, 570}, {100, 1320}, {120, 2180}};
    for (const auto& c : cases)
        EXPECT_EQ(SupplyDistanceCost(c.cells * 256), c.cost) << c.cells << " cells";
}

TEST_F(SideServices, SupplyCentrePreferenceRules)
{
    CTestUnit* asking = MakeUnit(firstPart, nullptr);
    // The unit stands on cell (10, 10), so one centre is 40 cells away and the other 4.
    asking->position = CPoint3{10 * 256, 10 * 256, 0};
    CBuilding* idleFar = Registered("Supply", firstPart, 50, 10);
    CBuilding* busyNear = Registered("Supply", firstPart, 14, 10);
    idleFar->active = 1;
    // The near centre gets both advantages, distance and ten suppliers, but is inactive; being
    // active must outweigh the two together.
    busyNear->active = 0;
    for (int i = 0; i < 10; ++i) {
        CTestUnit* supplier = MakeUnit(firstPart, nullptr);
        AppendToOptional(busyNear->suppliers, supplier);
        supplier->Release();
    }
    EXPECT_EQ(firstPart->FindSupplyCenter(asking, nullptr), idleFar) << "an active centre beats an inactive one";
    busyNear->active = 1;
    EXPECT_EQ(firstPart->FindSupplyCenter(asking, nullptr), busyNear) << "suppliers beat none";
    // With the suppliers gone both centres are active and equally staffed, which leaves 4 cells
    // against 40 to decide.
    FreeOptional(busyNear->suppliers);
    EXPECT_EQ(firstPart->FindSupplyCenter(asking, nullptr), busyNear) << "then the nearer one";
    EXPECT_EQ(firstPart->FindSupplyCenter(asking, busyNear), idleFar) << "the excluded centre is never chosen";
    // The search covers the asked part's own centres, and none is registered with secondPart.
    EXPECT_EQ(secondPart->FindSupplyCenter(asking, nullptr), nullptr);
    asking->Release();
}

TEST_F(SideServices, SupplyRequestsWaitForACentreAndMoveWhenItGoes)
{
    CTestUnit* a = MakeUnit(firstPart, nullptr);
    CTestUnit* b = MakeUnit(firstPart, nullptr);
    // The results match the places in the waiting list, 0 for a and 1 for b. Asking again for a
    // gives its old place back.
    EXPECT_EQ(firstPart->RequestSupply(a, 0), 0);
    EXPECT_EQ(firstPart->RequestSupply(b, 0), 1);
    EXPECT_EQ(firstPart->RequestSupply(a, 0), 0) << "already waiting";
    // Taken off the map before the centre appears, b is passed over when the waiting list is
    // handed on. The list is emptied all the same, so b has to ask anew once it is back in play.
    b->flags &= ~kGameObjectInPlay;
    CBuilding* centre = Registered("Supply", firstPart, 20, 20);
    EXPECT_EQ(firstPart->supplyWaiting.GetSize(), 0) << "the new centre takes the waiting objects";
    EXPECT_TRUE(centre->HasSupplyRequest(a));
    EXPECT_FALSE(centre->HasSupplyRequest(b)) << "an object off the map is not filed";
    b->flags |= kGameObjectInPlay;
    firstPart->RequestSupplyFor(b, 77);
    EXPECT_TRUE(centre->HasSupplyRequest(b));

    CBuilding* other = Registered("Supply", firstPart, 40, 40);
    // The centre being left is not a candidate for its own requests, so they go to the other one
    // even though the first is still registered. The same call in the opposite direction brings
    // them back.
    firstPart->ReassignSupplyRequests(centre, centre->supplyRequests);
    EXPECT_TRUE(other->HasSupplyRequest(a));
    EXPECT_TRUE(other->HasSupplyRequest(b));
    firstPart->ReassignSupplyRequests(other, other->supplyRequests);
    EXPECT_TRUE(centre->HasSupplyRequest(a)) << "back to the first centre";
    firstPart->RemoveBuilding(centre);
    firstPart->RemoveBuilding(other);
    firstPart->ReassignSupplyRequests(centre, centre->supplyRequests);
    EXPECT_EQ(firstPart->supplyWaiting.GetSize(), 2) << "no centre left: they wait";
    // The waiting list is emptied before the test gives up its references, so no entry for a or b
    // is left behind.
    firstPart->supplyWaiting.SetSize(0);
    a->Release();
    b->Release();
}

TEST_F(SideServices, TransportCentreRoleMovesOnlyToAnotherCentre)
{
    CBuilding* only = Registered("Hub", firstPart, 20, 20);
    EXPECT_EQ(firstPart->GetTransportCenter(), only);
    EXPECT_EQ(only->isCurrentTransportCentre, 1u);
    // Giving up the role needs a successor. The call returns 0 and changes nothing while this is
    // the only hub, and returns 1 once a second hub can take over.
    EXPECT_EQ(firstPart->SetTransportCenter(only, 0), 0);
    EXPECT_EQ(firstPart->GetTransportCenter(), only) << "no other centre: it stays";
    CBuilding* second = Registered("Hub", firstPart, 30, 20);
    EXPECT_EQ(firstPart->CountTransportCenters(), 2);
    EXPECT_EQ(firstPart->SetTransportCenter(only, 0), 1);
    EXPECT_EQ(firstPart->GetTransportCenter(), second);
    EXPECT_EQ(second->isCurrentTransportCentre, 1u);
    EXPECT_EQ(firstPart->SetTransportCenter(only, 1), 1);
    EXPECT_EQ(firstPart->GetTransportCenter(), only);
    EXPECT_EQ(second->isCurrentTransportCentre, 0u) << "the old centre is told it lost the role";
    // Unregistering the current centre passes the role on without a call to SetTransportCenter.
    firstPart->RemoveBuilding(only);
    EXPECT_EQ(firstPart->GetTransportCenter(), second);
}

TEST_F(SideServices, BaseWorldTransportCentreMakesTheTransporterOnce)
{
    // The role must be set before the hub is registered, since registering is what makes the
    // transporter.
    firstPart->worldRole = 1;
    CBuilding* hub = Registered("Hub", firstPart, 20, 20);
    ASSERT_NE(first->transporter, nullptr);
    auto* ferry = dynamic_cast<CTransporter*>(first->transporter);
    ASSERT_NE(ferry, nullptr);
    CPoint3 exit;
    uint8_t direction = 0;
    hub->GetExitPoint(exit, direction);
    EXPECT_EQ(ferry->transporterState, kTransporterLanding) << "it comes down over the centre's exit";
    EXPECT_EQ(ferry->position.x, exit.x);
    EXPECT_EQ(ferry->position.y, exit.y);
    // The flight target lies 512 units above the exit, on the same x and y.
    EXPECT_EQ(ferry->flightTarget.z, exit.z + 512);
    EXPECT_EQ(ferry->GetPlayer(), firstPart);
    Registered("Hub", firstPart, 30, 20);
    EXPECT_EQ(first->transporter, ferry);
    first->OnServiceCraftRemoved(ferry);
    ASSERT_NE(first->transporter, nullptr) << "a lost transporter is made again at the base world's centre";
    EXPECT_NE(first->transporter, ferry);
}

TEST_F(SideServices, NewTransportCentreGoesToTheStartPointOrTheFirstFreePlace)
{
    EXPECT_EQ(firstPart->GetOrCreateTransportCenter(), nullptr) << "the side may not build one here";
    // The part's building list holds parameter ids, and a hub can be made only once its id is in
    // it.
    firstPart->GetWorldBuildings()->Add(uint32_t(ParDatabase().FindId("Hub")));
    // A non-zero word makes the slot's start point count, given in cells. With word 0 the search
    // begins inside the map border, and here the first free place is 2 cells in from the left and
    // top edges.
    world->descriptor.slots[0].word = 1;
    world->descriptor.slots[0].x = 30;
    world->descriptor.slots[0].y = 25;
    CGameObject* made = firstPart->GetOrCreateTransportCenter();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->position.x >> 8, 30);
    EXPECT_EQ(made->position.y >> 8, 25);
    EXPECT_EQ(firstPart->GetTransportCenter(), made) << "it registered as the current centre";
    EXPECT_EQ(firstPart->GetOrCreateTransportCenter(), made);
    firstPart->RemoveBuilding(made);
    made->Release();
    world->descriptor.slots[0].word = 0;
    made = firstPart->GetOrCreateTransportCenter();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->position.x >> 8, world->left + world->border + 2);
    EXPECT_EQ(made->position.y >> 8, world->top + world->border + 2);
    made->Release();
}

TEST_F(SideServices, FeatureFlagsTellTheComputerPlayerWhatIsLifted)
{
    const struct
    {
        int32_t bits, feature;
    } cases[] = {{1, 0x1000}, {2, 2}, {4, 0x20000000}, {8, 0x2000}, {3, 0}, {0x104, 0x20000000}};
    // A single flag maps to one controller feature. Two flags at once, as in 3 = 1 + 2, match none
    // and report 0, while 0x104 still reports the feature of 4, so the higher bit is ignored.
    for (const auto& c : cases) {
        EXPECT_EQ(firstPart->SetObjectTypeFlags(c.bits, 0), 1);
        EXPECT_EQ(firstPart->controller->lastFeature, c.feature) << c.bits;
        EXPECT_EQ(firstPart->controller->lastFeatureValue, 0);
    }
    // -1 is none of the reported features, so any notification would show.
    firstPart->controller->lastFeature = -1;
    firstPart->SetObjectTypeFlags(6, 1);
    EXPECT_EQ(firstPart->controller->lastFeature, -1) << "setting flags tells nobody";
    EXPECT_EQ(firstPart->IsFeatureBlocked(4), 4);
    firstPart->SetObjectTypeFlags(4, 0);
    // The answer is the asked bits that are still set: 6 sets 2 and 4, clearing 4 leaves 2, and 6
    // & 2 = 2.
    EXPECT_EQ(firstPart->IsFeatureBlocked(6), 2);
    EXPECT_EQ(firstPart->NotifyControllerFeature(8, 1), 1);
    EXPECT_EQ(firstPart->controller->lastFeature, 0x2000);
    EXPECT_EQ(firstPart->controller->lastFeatureValue, 1);
}

} // namespace
