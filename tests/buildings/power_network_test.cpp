#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "gameview/game_view.h"
#include "gameview/interface_calls.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <vector>

namespace power_network_test {

constexpr int32_t kAccuCapacity = 100 * 16384;

class PowerNetwork : public BuildingTest
{
protected:
    // A building set at the cell that then asks to join a network, as entering the world does.
    CBuilding* Join(const char* type, int x, int y)
    {
        CBuilding* building = Place(type, firstPart, x, y);
        building->TryConnect();
        return building;
    }
    std::vector<CGameObject*> Heads()
    {
        std::vector<CGameObject*> heads;
        if (CObjectArray* list = *firstPart->GetPowerNetworkList())
            for (int32_t i = 0; i < list->GetSize(); ++i)
                heads.push_back(static_cast<CGameObject*>((*list)[i]));
        return heads;
    }
    static std::vector<CGameObject*> Members(CObjectArray* list)
    {
        std::vector<CGameObject*> members;
        for (int32_t i = 0; list && i < list->GetSize(); ++i)
            members.push_back(static_cast<CGameObject*>((*list)[i]));
        return members;
    }
    static int32_t Percent(int32_t tenths) { return int32_t(int64_t(kAccuCapacity) * tenths / 1000); }
};

TEST_F(PowerNetwork, JoiningAndWaiting)
{
    CBuilding* factory = Join("Factory", 20, 20);
    EXPECT_EQ(factory->active, 1u) << "no need, no network";
    EXPECT_EQ(factory->powerNetwork, nullptr);

    // Nothing in reach: a relay retries after 30 ticks, an accumulator and a consumer after 80.
    const struct
    {
        const char* type;
        uint32_t delay;
    } waits[] = {{"Relay", 30}, {"Accu", 80}, {"Consumer", 80}};
    for (const auto& wait : waits) {
        CBuilding* building = Join(wait.type, 40, 40);
        EXPECT_EQ(building->active, 0u) << wait.type;
        EXPECT_EQ(building->waitingForPower, 1u) << wait.type;
        EXPECT_EQ(building->powerRetryDelay, wait.delay) << wait.type;
    }

    // The first plant heads a network; a consumer in reach joins it, one out of reach waits.
    CBuilding* plant = Join("Plant", 10, 10);
    EXPECT_EQ(plant->isNetworkHead, 1u);
    EXPECT_EQ(plant->powerProduced, 40);
    EXPECT_EQ(Heads(), std::vector<CGameObject*>{plant});
    CBuilding* near = Join("Consumer", 16, 10);
    EXPECT_EQ(near->active, 1u);
    EXPECT_EQ(near->powerNetwork, plant);
    EXPECT_EQ(plant->powerNeeded, 30);
    CBuilding* far = Join("Consumer", 17, 10);
    EXPECT_EQ(far->powerNetwork, nullptr) << "7 cells from a plant that reaches 6";
    // A second one in reach finds the network short: 30 + 30 > 40 and nothing to discharge.
    CBuilding* second = Join("Consumer", 10, 16);
    EXPECT_EQ(second->waitingForPower, 1u);
    EXPECT_EQ(plant->powerNeeded, 30);
    EXPECT_EQ(plant->GetChainTotal(), 40);
    EXPECT_EQ(near->GetChainTotal(), 40);
    EXPECT_EQ(near->GetPowerDemand(), 30) << "no accumulator takes the surplus";
    EXPECT_EQ(far->GetChainTotal(), 0);

    // A relay extends the consumers' reach through its own.
    CBuilding* relay = Join("Relay", 18, 10);
    EXPECT_EQ(relay->powerNetwork, plant);
    far->powerRetryDelay = 0;
    far->RetryPowerConnection();
    EXPECT_EQ(far->waitingForPower, 1u) << "still short";
    plant->powerOutput = 100;
    plant->powerProduced = 100;
    far->RetryPowerConnection();
    EXPECT_EQ(far->powerNetwork, plant);
    EXPECT_EQ(Members(plant->networkConsumers), (std::vector<CGameObject*>{near, far}));
    EXPECT_EQ(Members(plant->networkPlants), std::vector<CGameObject*>{relay});
}

TEST_F(PowerNetwork, APlantBetweenTwoNetworksMergesThem)
{
    CBuilding* a = Join("Plant", 10, 10);
    CBuilding* b = Join("Plant", 30, 10);
    CBuilding* consumerB = Join("Consumer", 34, 10);
    ASSERT_EQ(Heads(), (std::vector<CGameObject*>{a, b})) << "20 cells apart: out of a 10-cell plant reach";
    ASSERT_EQ(consumerB->powerNetwork, b);

    CBuilding* c = Join("Plant", 20, 10);
    EXPECT_EQ(c->powerNetwork, a) << "the first head of the list";
    EXPECT_EQ(Heads(), std::vector<CGameObject*>{a}) << "the second head left the list";
    EXPECT_EQ(b->isNetworkHead, 0u);
    EXPECT_EQ(b->powerNetwork, a);
    EXPECT_EQ(b->networkPlants, nullptr);
    EXPECT_EQ(b->networkConsumers, nullptr);
    EXPECT_EQ(consumerB->powerNetwork, a);
    EXPECT_EQ(Members(a->networkPlants), (std::vector<CGameObject*>{c, b}));
    EXPECT_EQ(Members(a->networkConsumers), std::vector<CGameObject*>{consumerB});
    EXPECT_EQ(a->powerProduced, 120);
    EXPECT_EQ(a->powerNeeded, 30);
    EXPECT_EQ(consumerB->GetChainTotal(), 120);
}

TEST_F(PowerNetwork, DeficitIsSharedByTheAccumulatorsThatCanGive)
{
    CBuilding* plant = Join("Plant", 10, 10);
    std::vector<CBuilding*> accus;
    for (int i = 0; i < 3; ++i)
        accus.push_back(Join("Accu", 11 + i, 10));
    for (CBuilding* accu : accus)
        ASSERT_EQ(accu->powerNetwork, plant);
    // Surplus 40 over three accumulators that are not full: 14, 13, 13 a tick.
    EXPECT_EQ(plant->powerToAccumulators, 40);
    EXPECT_EQ(accus[0]->workState, 39u);
    EXPECT_EQ(accus[0]->chargeRate, 14);
    EXPECT_EQ(accus[1]->chargeRate, 13);
    EXPECT_EQ(accus[2]->chargeRate, 13);

    Join("Consumer", 10, 12);
    CBuilding* lamp = Join("Lamp", 12, 12);
    ASSERT_EQ(lamp->powerNetwork, plant) << "the accumulators can make up the difference";
    // Deficit 10 over three: the first takes the remainder.
    EXPECT_EQ(plant->powerFromAccumulators, 10);
    EXPECT_EQ(plant->powerToAccumulators, 0);
    const int32_t rates[] = {4, 3, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(accus[size_t(i)]->workState, 40u);
        EXPECT_EQ(accus[size_t(i)]->chargeRate, rates[i]);
    }
    EXPECT_EQ(lamp->GetChainTotal(), 50);

    // A full accumulator stands idle while the others charge.
    lamp->PowerOff();
    EXPECT_EQ(lamp->powerNetwork, nullptr);
    EXPECT_EQ(lamp->active, 0u);
    accus[1]->storedEnergy = kAccuCapacity;
    plant->BalancePower();
    EXPECT_EQ(plant->powerToAccumulators, 10);
    EXPECT_EQ(accus[0]->chargeRate, 5);
    EXPECT_EQ(accus[1]->workState, 0u);
    EXPECT_EQ(accus[1]->chargeRate, 0);
    EXPECT_EQ(accus[2]->chargeRate, 5);
    // A removed accumulator takes its charging share off the head.
    plant->RemoveMember(*accus[2]);
    EXPECT_EQ(Members(plant->networkPlants), (std::vector<CGameObject*>{accus[0], accus[1]}));
    EXPECT_EQ(plant->powerToAccumulators, 10) << "the balance gives the surplus to the one left";
    EXPECT_EQ(accus[0]->chargeRate, 10);
}

TEST_F(PowerNetwork, TwoPercentLetsAnAccumulatorGive)
{
    // Whether the head counts on it for a new consumer (2 whole percent), and whether the balance lets it give
    // (2 percent, or already discharging).
    const struct
    {
        int32_t tenths; // of a percent
        uint32_t state;
        bool supplies;
        bool gives;
    } cases[] = {{10, 0, false, false}, {19, 0, false, false}, {19, 39, false, false},
                 {10, 40, false, true}, {20, 0, true, true},   {0, 40, false, false}};
    for (const auto& c : cases) {
        CBuilding* plant = Join("Plant", 10, 10);
        CBuilding* accu = Join("Accu", 11, 10);
        CBuilding* consumer = Join("Consumer", 10, 11);
        ASSERT_EQ(consumer->powerNetwork, plant);
        accu->storedEnergy = Percent(c.tenths);
        accu->workState = c.state;
        EXPECT_EQ(plant->CanSupplyPower(30), c.supplies) << c.tenths << " tenths, state " << c.state;
        plant->powerProduced = 20;
        plant->BalancePower();
        // Without a giver the consumer goes and the surplus charges the accumulator.
        EXPECT_EQ(accu->workState, c.gives ? 40u : 39u) << c.tenths << " tenths, state " << c.state;
        EXPECT_EQ(consumer->powerNetwork, c.gives ? plant : nullptr) << c.tenths << " tenths, state " << c.state;
        plant->LeaveNetwork();
    }
}

TEST_F(PowerNetwork, ConsumersAreShedFromTheFront)
{
    CBuilding* plant = Place("Plant", firstPart, 10, 10);
    plant->powerOutput = 200;
    plant->TryConnect();
    std::vector<CBuilding*> consumers;
    for (int i = 0; i < 6; ++i)
        consumers.push_back(Join("Consumer", 8 + i, 12));
    CBuilding* off = consumers[1];
    off->powerSwitch = 0; // switched off in the list: not shed, its need not counted by the balance
    ASSERT_EQ(plant->powerNeeded, 180);

    plant->powerProduced = 40;
    plant->BalancePower();
    // 180 - 30 x 5 = 30 <= 40: five go in one call, the switched-off one is passed over.
    const std::vector<CBuilding*> shed = {consumers[0], consumers[2], consumers[3], consumers[4], consumers[5]};
    for (size_t n = 0; n < shed.size(); ++n) {
        EXPECT_EQ(shed[n]->powerNetwork, nullptr) << n;
        EXPECT_EQ(shed[n]->active, 0u) << n;
        EXPECT_EQ(shed[n]->waitingForPower, 1u) << n;
        EXPECT_EQ(shed[n]->powerRetryDelay, 40u + n) << n;
    }
    EXPECT_EQ(plant->powerNeeded, 30);
    EXPECT_EQ(Members(plant->networkConsumers), std::vector<CGameObject*>{off});

    // When the deficit cannot be made good the list empties and the network stays short.
    plant->powerProduced = 0;
    plant->BalancePower();
    EXPECT_EQ(Members(plant->networkConsumers), std::vector<CGameObject*>{off});
    off->powerSwitch = 1;
    plant->BalancePower();
    EXPECT_EQ(plant->networkConsumers, nullptr);
    EXPECT_EQ(plant->powerNeeded, 0);
    EXPECT_EQ(off->powerRetryDelay, 40u) << "the count starts again in every call";
}

// A suspended accumulator counts for the supply test but not for the balance: the new consumer is switched off
// again at once and must keep its retry.
TEST_F(PowerNetwork, AConsumerShedAtOnceKeepsItsRetry)
{
    CBuilding* plant = Join("Plant", 10, 10);
    CBuilding* accu = Join("Accu", 11, 10);
    accu->storedEnergy = kAccuCapacity;
    accu->flags |= kGameObjectSuspended;
    plant->BalancePower();
    ASSERT_EQ(plant->powerToAccumulators, 0);
    CBuilding* front = Join("Consumer", 10, 11);
    front->powerSwitch = 0; // passed over by the shedding
    CBuilding* late = Place("Lamp", firstPart, 11, 11);
    EXPECT_TRUE(plant->CanSupplyPower(20));
    EXPECT_FALSE(late->TryConnect());
    EXPECT_EQ(late->powerNetwork, nullptr);
    EXPECT_EQ(late->waitingForPower, 1u);
    EXPECT_EQ(late->powerRetryDelay, 40u);
    EXPECT_EQ(front->powerNetwork, plant);
}

TEST_F(PowerNetwork, SwitchingOffAndLeaving)
{
    CBuilding* plant = Join("Plant", 10, 10);
    CBuilding* member = Join("Plant", 14, 10);
    CBuilding* accu = Join("Accu", 11, 10);
    CBuilding* consumer = Join("Consumer", 10, 12);
    ASSERT_EQ(member->powerNetwork, plant);
    ASSERT_EQ(plant->powerProduced, 80);

    // A member plant switched off takes the whole network down; everything retries.
    member->PowerOff();
    EXPECT_EQ(member->powerSwitch, 0u);
    EXPECT_TRUE(Heads().empty());
    EXPECT_EQ(plant->isNetworkHead, 0u);
    const struct
    {
        CBuilding* building;
        uint32_t delay;
    } retries[] = {{plant, 1}, {member, 0}, {accu, 1}, {consumer, 2}};
    for (const auto& r : retries) {
        EXPECT_EQ(r.building->active, 0u);
        EXPECT_EQ(r.building->waitingForPower, 1u);
        EXPECT_EQ(r.building->powerRetryDelay, r.delay);
        EXPECT_EQ(r.building->powerNetwork, nullptr);
    }
    // The network rebuilds in retry order: plants first, then the others.
    plant->RetryPowerConnection();
    accu->RetryPowerConnection();
    consumer->RetryPowerConnection();
    EXPECT_EQ(Heads(), std::vector<CGameObject*>{plant});
    EXPECT_EQ(consumer->powerNetwork, plant);
    EXPECT_EQ(accu->powerNetwork, plant);
    EXPECT_EQ(member->powerNetwork, nullptr) << "switched off";
    member->PowerOn();
    EXPECT_EQ(member->powerSwitch, 1u);
    EXPECT_EQ(member->powerNetwork, plant);
    EXPECT_EQ(plant->powerProduced, 80);

    // A consumer leaves alone; the head keeps its network.
    consumer->LeaveNetwork();
    EXPECT_EQ(consumer->powerNetwork, nullptr);
    EXPECT_EQ(consumer->waitingForPower, 0u);
    EXPECT_EQ(plant->powerNeeded, 0);
    EXPECT_EQ(Heads(), std::vector<CGameObject*>{plant});

    // The head switched off keeps itself out of the retry.
    plant->PowerOff();
    EXPECT_TRUE(Heads().empty());
    EXPECT_EQ(plant->active, 0u);
    EXPECT_EQ(plant->waitingForPower, 0u);
    EXPECT_EQ(member->waitingForPower, 1u);
    EXPECT_EQ(accu->powerRetryDelay, 1u);
}

TEST_F(PowerNetwork, SwitchingOnByKind)
{
    // A construction site only starts and stops; a suspended one stays.
    CBuilding* site = Place("Site", firstPart, 20, 20);
    site->PowerOn();
    EXPECT_EQ(site->active, 1u);
    site->PowerOff();
    EXPECT_EQ(site->active, 0u);
    EXPECT_EQ(site->powerSwitch, 0u);
    site->flags |= kGameObjectSuspended;
    site->PowerOn();
    EXPECT_EQ(site->active, 0u);
    EXPECT_EQ(site->powerSwitch, 1u);

    // A foreign building works only when its own kind needs no power.
    CBuilding* foreign = Place("Factory", firstPart, 24, 20);
    foreign->buildingType = kForeignBuilding;
    foreign->waitingForPower = 1;
    foreign->PowerOn();
    EXPECT_EQ(foreign->active, 1u);
    EXPECT_EQ(foreign->waitingForPower, 0u);
    CBuilding* foreignConsumer = Place("Consumer", firstPart, 28, 20);
    foreignConsumer->buildingType = kForeignBuilding;
    foreignConsumer->PowerOn();
    EXPECT_EQ(foreignConsumer->active, 0u);

    // A generator comes back to its host while the host has room.
    CBuilding* plant = Join("Plant", 10, 10);
    CBuilding* generator = Place("Generator", firstPart, 12, 10);
    plant->AddRef();
    generator->hostBuilding = plant;
    generator->PowerOn();
    EXPECT_EQ(Members(&plant->addOns), std::vector<CGameObject*>{generator});
    EXPECT_EQ(generator->active, 1u);
    EXPECT_EQ(plant->powerProduced, 50);
    generator->PowerOff();
    EXPECT_TRUE(plant->addOns.IsEmpty());
    EXPECT_EQ(generator->active, 0u);
    EXPECT_EQ(plant->powerProduced, 40);
    EXPECT_EQ(plant->powerOutput, 40u);
}

TEST_F(PowerNetwork, DemandInReachCountsTheWaiting)
{
    CBuilding* plant = Join("Plant", 10, 10);
    CBuilding* fed = Join("Consumer", 10, 12);
    CBuilding* waiting = Join("Consumer", 12, 10);
    CBuilding* outOfReach = Join("Consumer", 30, 30);
    ASSERT_EQ(waiting->waitingForPower, 1u);
    for (CBuilding* building : {fed, waiting, outOfReach})
        building->RegisterWithOwner(0);
    EXPECT_EQ(plant->GetPowerDemand(), 30);
    EXPECT_EQ(fed->GetPowerDemandInReach(), 30 + 30) << "the waiting one in reach, not the far one";
    waiting->flags |= kGameObjectSuspended;
    EXPECT_EQ(fed->GetPowerDemandInReach(), 30);
    EXPECT_EQ(outOfReach->GetPowerDemandInReach(), 0) << "no head";
}

TEST_F(PowerNetwork, SolarOutputFollowsSunAndCloud)
{
    CBuilding* solar = Join("Solar", 10, 10);
    ASSERT_EQ(solar->isNetworkHead, 1u);
    CBuilding* plant = Join("SmallPlant", 12, 10);
    ASSERT_EQ(plant->powerNetwork, solar);
    const struct
    {
        uint8_t cloud;
        int32_t level;
        uint32_t output;
    } cases[] = {{0, 100, 50}, {255, 100, 20}, {0, 50, 25}, {128, 100, 34}, {0, 0, 0}};
    for (const auto& c : cases) {
        SectorByteGrid.At(10 / 4, 10 / 4) = c.cloud;
        solar->UpdateSolarOutput(c.level, 0);
        EXPECT_EQ(solar->powerOutput, c.output) << int(c.cloud) << " " << c.level;
        EXPECT_EQ(solar->sunLevel, uint32_t(c.level));
        EXPECT_EQ(solar->powerProduced, int32_t(c.output) + 40) << "the head adds its plants";
    }
    EXPECT_EQ(solar->GetPowerOutput(), 50) << "the full-sun value";
    solar->electronics = 1024;
    EXPECT_EQ(solar->GetPowerOutput(), 0) << "disabled";
    EXPECT_EQ(plant->GetPowerOutput(), 40);

    // The sun reaches the panels of the solar add-ons through their host.
    SectorByteGrid.At(10 / 4, 10 / 4) = 0;
    CBuilding* panel = Place("SolarAddOn", firstPart, 11, 11);
    solar->AttachAddOn(*panel);
    solar->UpdateSolarOutput(100, 0);
    EXPECT_EQ(panel->powerOutput, 50u);
    EXPECT_EQ(solar->powerOutput, 100u);
    EXPECT_EQ(solar->powerProduced, 140);
    EXPECT_EQ(panel->workState, 33u) << "closed";
    firstPart->PushDayPhase(100);
    EXPECT_EQ(panel->workState, 29u) << "daybreak: it opens";
    EXPECT_EQ(panel->serviceEnabled, uint8_t(100 - panel->orientation[kDirection]));
    panel->workState = 30;
    solar->UpdateSolarPanels(120, 0);
    EXPECT_EQ(panel->workState, 30u) << "an open panel without equipment stays";
    solar->UpdateSolarPanels(220, 0);
    EXPECT_EQ(panel->workState, 32u) << "nightfall: it parks";
}

TEST_F(PowerNetwork, ChargePercent)
{
    CBuilding* accu = Place("Accu", firstPart, 10, 10);
    accu->workState = 40;
    accu->chargeRate = 3;
    accu->SetChargePercent(100);
    EXPECT_EQ(accu->storedEnergy, kAccuCapacity);
    EXPECT_EQ(accu->workState, 0u);
    EXPECT_EQ(accu->chargeRate, 10);
    accu->SetChargePercent(2);
    EXPECT_EQ(accu->storedEnergy, kAccuCapacity / 50);
}

// The interface bar's second number is the side's power: the chain totals of its network heads, not a
// count of its buildings.
TEST_F(PowerNetwork, TheViewsBarShowsTheSidesPowerFromItsNetworkHeads)
{
    CBuilding* first = Join("Plant", 10, 10);
    CBuilding* second = Join("Plant", 40, 40);
    Join("Consumer", 16, 10);
    second->powerProduced = 25;
    ASSERT_EQ(Heads().size(), 2u);
    EXPECT_EQ(firstPart->SumBuildingValue(), 65);

    CGameView view;
    view.SetCurrentPlayer(firstPart);
    view.Tick(0);
    EXPECT_EQ(InterfaceBarText(8465), "65");
    first->powerProduced = 100;
    for (int i = 0; i < 16; ++i)
        view.Tick(0);
    EXPECT_EQ(InterfaceBarText(8465), "125") << "the 16-tick work shows a change";
    view.SetCurrentPlayer(nullptr);
}

} // namespace

namespace power_network_test {

// A plant or a relay that the watching player's side switches on or off has the view refresh its power marks at
// its next tick; a solar plant (kind 2) and another side's plant do not.
TEST_F(PowerNetwork, ThePlayersViewRefreshesItsPowerMarksWhenAPlantOrRelaySwitches)
{
    CGameView view;
    firstPart->SetView(&view);
    InstallPlayerNotifications(&view);
    view.powerRefreshCountdown = -1;
    Join("Solar", 40, 40);
    Place("Plant", secondPart, 50, 50)->TryConnect();
    EXPECT_EQ(view.powerRefreshCountdown, -1) << "a solar plant, another side";

    CBuilding* plant = Join("Plant", 10, 10);
    ASSERT_EQ(plant->active, 1u);
    EXPECT_EQ(view.powerRefreshCountdown, 0) << "at the next tick";
    EXPECT_EQ(view.powerRefreshValue, 1);
    plant->PowerOff();
    EXPECT_EQ(view.powerRefreshValue, 0) << "switched off before the refresh: nothing is taken back first";
    view.Tick(0);
    EXPECT_EQ(view.powerRefreshCountdown, -1) << "refreshed";
    plant->PowerOn();
    view.Tick(0);
    ASSERT_EQ(view.powerRefreshCountdown, -1);
    CBuilding* relay = Join("Relay", 14, 10);
    ASSERT_EQ(relay->active, 1u);
    EXPECT_EQ(view.powerRefreshCountdown, 0) << "a relay too";
    firstPart->SetView(nullptr);
}

} // namespace power_network_test
