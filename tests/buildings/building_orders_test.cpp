/*
 * Gives buildings orders by code and reads the command panels they offer, checking how type,
 * state, money and climate decide both. An order reaches a building through ExecuteOrder, mostly
 * by way of Give, and its effect is read from the fields of the building and its owner. Panels are
 * filled by BuildCommandList and compared as ordered codes or single labels. The order descriptors
 * are built before each test, and weather tests install a terrain first, because the climate is
 * read from there. Many tests write states and counters directly instead of playing up to them.
 */
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "foundation/translation.h"
#include "objects/command_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_timing.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace building_orders_test {

class BuildingOrders : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        BuildOrderDescriptors();
    }
    // The installed terrain is global and would carry its climate into the next test, so it is
    // dropped before the base fixture is torn down.
    void TearDown() override
    {
        ForgetTerrain();
        BuildingTest::TearDown();
    }
    // Wraps a code and its arguments in a new order, hands it over and returns the building's
    // answer. The release gives up the reference held since creation. An order needing more than
    // one argument byte is built by hand in the tests.
    int32_t Give(CBuilding* building, uint16_t code, uint8_t arg0 = 0, int32_t value = 0, CGameObject* target = nullptr)
    {
        COrder* order = COrder::COrderWithCode(code);
        order->args[0] = arg0;
        order->value = value;
        if (target)
            order->SetTarget(target);
        const int32_t result = building->ExecuteOrder(order);
        order->Release();
        return result;
    }
    // Installs an otherwise default terrain under an empty id, replacing the climate a test set
    // before.
    static void Climate(uint8_t climate)
    {
        TerrainSet set;
        set.climate = climate;
        InstallTerrain(plat::Guid{}, std::move(set));
    }
    // The codes of the command list, in order, with the labels' keys (untranslated keys read as themselves).
    static std::vector<int32_t> Codes(CBuilding* building)
    {
        CCommandList list;
        building->BuildCommandList(list);
        std::vector<int32_t> codes;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            codes.push_back(list[i].code);
        return codes;
    }
    // A missing code gives an empty string, so comparing with "" tests that the button is absent.
    static std::string Label(CBuilding* building, int32_t code)
    {
        CCommandList list;
        building->BuildCommandList(list);
        const int32_t index = list.Find(code);
        return index < 0 ? std::string() : std::string(list[index].name.c_str());
    }
};

TEST_F(BuildingOrders, OnlyBuildingsOnTheMapTakeOrders)
{
    CBuilding* loose = Make("Supply", firstPart);
    EXPECT_EQ(Give(loose, 259), 0);
    EXPECT_EQ(loose->destroyFlags, 0);
    CBuilding* placed = Place("Supply", firstPart, 20, 20);
    EXPECT_EQ(Give(placed, 259), 1);
    // The answer tells whether the code is one that buildings handle, not whether anything
    // happened: 0 here, but 1 for the weather order that has no effect.
    EXPECT_EQ(Give(placed, 5), 0) << "a code buildings do not handle";
    EXPECT_EQ(Give(placed, 262), 1) << "a weather order to another type answers 1 without effect";
}

TEST_F(BuildingOrders, AutodestructionAndPower)
{
    CBuilding* building = Place("Factory", firstPart, 20, 20);
    building->EnterWorld();
    // Cleared so that the check below proves the order itself set the flag.
    building->flags &= ~kGameObjectChanged;
    Give(building, 259);
    EXPECT_EQ(building->destroyFlags & 1, 1);
    // Ten seconds' worth of ticks, worked out from the current game rate instead of a fixed
    // number.
    EXPECT_EQ(building->destroyCountdown, int16_t(GameRate.load() * 10));
    EXPECT_TRUE(building->flags & kGameObjectChanged);
    Give(building, 259);
    EXPECT_EQ(building->destroyFlags & 1, 0);
    // 32767, the largest 16-bit value, stands for no countdown. Any real countdown is shorter, so
    // a plain comparison for the shorter one works.
    EXPECT_EQ(building->destroyCountdown, 32767) << "cancelled";
    building->destroyCountdown = 50;
    Give(building, 259);
    EXPECT_EQ(building->destroyCountdown, 50) << "a shorter pending countdown stays";

    ASSERT_EQ(building->powerSwitch, 1u);
    // An argument of 255 toggles the switch, and active follows it at once both ways.
    Give(building, 258, 255);
    EXPECT_EQ(building->powerSwitch, 0u);
    EXPECT_EQ(building->active, 0u);
    Give(building, 258, 255);
    EXPECT_EQ(building->powerSwitch, 1u);
    EXPECT_EQ(building->active, 1u);
    Give(building, 258, 0);
    EXPECT_EQ(building->powerSwitch, 0u) << "any other value switches off";
}

TEST_F(BuildingOrders, ModesDestinationsAndLights)
{
    CBuilding* supply = Place("Supply", firstPart, 20, 20);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        Give(supply, 252, 255);
        seen.push_back(supply->suppliersResponse);
    }
    // 255 steps to the next of three values. The fourth call wraps from 2 back to 0.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
    Give(supply, 252, 1);
    EXPECT_EQ(supply->suppliersResponse, 0);

    // The three bytes become x, y and z of the destination. The same order is given to two
    // buildings, so it is released only after the second.
    COrder* order = COrder::COrderWithCode(251);
    order->args[0] = 30, order->args[1] = 31, order->args[2] = 1;
    supply->ExecuteOrder(order);
    EXPECT_EQ(supply->destinationPoint, (CPoint3{30, 31, 1}));
    CBuilding* plain = Place("HQ", firstPart, 30, 30);
    plain->ExecuteOrder(order);
    EXPECT_EQ(plain->destinationPoint, CPoint3{}) << "headquarters have no destination";
    order->Release();

    CBuilding* factory = Place("Factory", firstPart, 40, 40);
    Give(factory, 260, 255);
    EXPECT_EQ(factory->productionMode, 1);
    Give(factory, 260, 255);
    EXPECT_EQ(factory->productionMode, 0);
    // Brings the mode back to 1 first, so that the drop to 0 caused by the argument 3 can be seen.
    Give(factory, 260, 255);
    Give(factory, 260, 3);
    EXPECT_EQ(factory->productionMode, 0);
    Give(factory, 261, 1, 77);
    EXPECT_EQ(factory->CountInQueue(77), 1) << "the queue edit takes the value as the design";

    const uint8_t start = factory->lightMode;
    Give(factory, 44, 255);
    // The starting mode is read, not assumed. The remainder covers the wrap: from 2 the next mode
    // is 0.
    EXPECT_EQ(factory->lightMode, (start + 1) % 3);
    Give(factory, 44, 2);
    EXPECT_EQ(factory->lightMode, 2);
}

TEST_F(BuildingOrders, MoneyOrders)
{
    CBuilding* base = Place("ResBase", firstPart, 20, 20);
    // One order moves at most 2000: of 3000, 2000 is deposited and 1000 stays with the player. The
    // first pair is spelled out because the braced list takes its element type from it.
    for (const auto& [money, moved] : {std::pair{1500, 1500}, {3000, 2000}, {0, 0}}) {
        base->depositedMoney = 0;
        firstPart->money = money;
        Give(base, 254);
        EXPECT_EQ(base->depositedMoney, moved) << money;
        EXPECT_EQ(firstPart->money, money - moved);
    }
    firstPart->sendingToBase = 0;
    firstPart->money = 500;
    Give(base, 254);
    EXPECT_EQ(firstPart->money, 500) << "only while sending to the base";

    CBuilding* station = Place("Station", firstPart, 30, 30);
    firstPart->money = 7000;
    Give(station, 255);
    // The station takes 5000 of the 7000 and leaves 2000.
    EXPECT_EQ(station->resources, 5000);
    EXPECT_EQ(firstPart->money, 2000);
    station->loadReserved = 5000;
    Give(station, 256);
    EXPECT_EQ(firstPart->money, 2000) << "everything is reserved";
    station->loadReserved = 1000;
    Give(station, 256);
    // Only the unreserved part goes back: 5000 - 1000 = 4000, which raises the player's money from
    // 2000 to 6000.
    EXPECT_EQ(station->resources, 1000);
    EXPECT_EQ(firstPart->money, 6000);
}

TEST_F(BuildingOrders, WeatherOrdersNeedChargeAndClimate)
{
    CBuilding* weather = Place("Weather", firstPart, 20, 20);
    Climate(2);
    weather->workState = 37;
    weather->workCounter = 17000;
    Give(weather, 265);
    EXPECT_EQ(weather->workState, 37u) << "meteor rain in a rain climate";
    Climate(6);
    // The climate now allows meteor rain, so the state alone is what refuses the order.
    weather->workState = 36;
    Give(weather, 265);
    EXPECT_EQ(weather->workState, 36u) << "not fully charged";
    for (uint8_t climate : {0, 5, 6, 7}) {
        Climate(climate);
        // Set anew for each climate, so the charge cannot be the reason for a refusal.
        weather->workState = 37;
        Give(weather, 262);
        EXPECT_EQ(weather->workState, 37u) << "no rain in climate " << int(climate);
    }
    Climate(1);
    weather->workState = 36;
    // Rain is content with less than a full charge: state 36 with the counter at 9000 is enough.
    // Starting it uses up the counter and copies the order's arguments to weatherSettings.
    weather->workCounter = 9000;
    COrder* order = COrder::COrderWithCode(262);
    order->args[0] = 12, order->args[1] = 13;
    weather->ExecuteOrder(order);
    order->Release();
    EXPECT_EQ(weather->workState, 38u);
    EXPECT_EQ(weather->workCounter, 0);
    EXPECT_EQ(weather->weatherSettings[0], 12);
    EXPECT_EQ(weather->weatherSettings[1], 13);
    EXPECT_EQ(weather->weatherSettings[2], 0);
    weather->workState = 37;
    Give(weather, 267);
    EXPECT_EQ(weather->workState, 37u) << "nothing to clear";
}

TEST_F(BuildingOrders, HeadquartersAndTransportCentres)
{
    CBuilding* hq = Place("HQ", firstPart, 20, 20);
    Give(hq, 271, 4);
    EXPECT_EQ(hq->headquartersSlot, 4) << "the slot is the area's bit";
    // The slot is also a bit in the owner's blockedFeatures, which keeps other headquarters from
    // offering that area. Stopping clears the bit and sets the slot to 255, meaning none.
    EXPECT_EQ(firstPart->blockedFeatures, 4);
    Give(hq, 272);
    EXPECT_EQ(hq->headquartersSlot, 255);
    EXPECT_EQ(firstPart->blockedFeatures, 0);

    CBuilding* a = Place("Depot", firstPart, 30, 30);
    CBuilding* b = Place("Depot", firstPart, 40, 40);
    // The order of entering matters: the first centre to register gets the role, so a must enter
    // before b.
    a->EnterWorld();
    b->EnterWorld();
    EXPECT_EQ(a->isCurrentTransportCentre, 1u) << "the first centre registered is told it is the current one";
    EXPECT_EQ(firstPart->transportCenter, a);
    Give(a, 253);
    EXPECT_EQ(a->isCurrentTransportCentre, 0u);
    EXPECT_EQ(b->isCurrentTransportCentre, 1u) << "the other centre took the role";
    EXPECT_EQ(firstPart->transportCenter, b);
    // Given to a centre without the role, the same order claims it and takes it from the current
    // holder.
    Give(a, 253);
    EXPECT_EQ(a->isCurrentTransportCentre, 1u);
    EXPECT_EQ(b->isCurrentTransportCentre, 0u);
    EXPECT_EQ(firstPart->transportCenter, a);
}

TEST_F(BuildingOrders, CommandPanelByTypeAndState)
{
    CBuilding* carried = Place("Supply", firstPart, 10, 10);
    // One building has its type rewritten in place, since the panel is built from the current type
    // and state each time.
    carried->buildingType = kCarriedBuilding;
    EXPECT_TRUE(Codes(carried).empty());
    carried->buildingType = kPlainAddOn;
    EXPECT_TRUE(Codes(carried).empty());
    carried->buildingType = kConstructionSite;
    // The comparison covers the order of the buttons as well as their presence.
    EXPECT_EQ(Codes(carried), (std::vector<int32_t>{259, 258}));

    CBuilding* factory = Place("Factory", firstPart, 20, 20);
    EXPECT_EQ(Codes(factory), (std::vector<int32_t>{259, 258, 44, 260, 251, 144}));
    EXPECT_EQ(Label(factory, 258), "translateCommandPowerOn");
    EXPECT_EQ(Label(factory, 44), "translateCommandLightAuto");
    EXPECT_EQ(Label(factory, 260), "translateCommandProductionNormal");
    factory->powerSwitch = 0;
    factory->lightMode = 2;
    factory->productionMode = 1;
    EXPECT_EQ(Label(factory, 258), "translateCommandPowerOff");
    EXPECT_EQ(Label(factory, 44), "translateCommandLightOff");
    EXPECT_EQ(Label(factory, 260), "translateCommandProductionContinuous");

    // The countdown in seconds, from a translated format.
    const char* key = "translateBuildingAutodestructionProgress";
    // Only %d is replaced by the seconds and %% becomes a single percent sign. The %s has to come
    // through untouched, as no argument exists for it.
    TheTranslationMap().Set(key, CString("Destruct in %d s (100%%) %s"));
    factory->destroyFlags = 1;
    factory->destroyCountdown = int16_t(GameRate.load() * 10);
    CCommandList list;
    factory->BuildCommandList(list);
    EXPECT_EQ(std::string(list[0].name.c_str()), "Destruct in 10 s (100%) %s") << "the text is never a printf format";
    // The translation map is shared, so the key is set back to reading as itself.
    TheTranslationMap().Set(key, CString(key));
    EXPECT_EQ(std::string(list[0].description.c_str()), "translateCommandAutodestructionCancelDescription");

    // A transport centre: no power button, no active button while it is the only one.
    CBuilding* depot = Place("Depot", firstPart, 30, 30);
    depot->EnterWorld();
    EXPECT_EQ(Codes(depot), (std::vector<int32_t>{259, 44, 251, 144}));
    CBuilding* second = Place("Depot", firstPart, 40, 40);
    second->EnterWorld();
    // The button for the role, 253, appears on the first centre only once a second one has
    // entered.
    EXPECT_EQ(Codes(depot), (std::vector<int32_t>{259, 44, 253, 251, 144}));

    // Headquarters: the free areas, or only the stop button.
    CBuilding* hq = Place("HQ", firstPart, 50, 20);
    firstPart->blockedFeatures = 2;
    CCommandList areas;
    hq->BuildCommandList(areas);
    std::vector<int32_t> arguments;
    for (int32_t i = 0; i < areas.GetCount(); ++i)
        if (areas[i].code == 271)
            arguments.push_back(areas[i].argument);
    // The areas are the bits 1, 2, 4 and 8. With 2 blocked, the other three are offered.
    EXPECT_EQ(arguments, (std::vector<int32_t>{1, 4, 8}));
    // Zero counts as a running slot, because only 255 means none.
    hq->headquartersSlot = 0;
    EXPECT_EQ(Codes(hq), (std::vector<int32_t>{259, 258, 44, 272}));
}

TEST_F(BuildingOrders, WeatherControlButtonsFollowChargeAndClimate)
{
    CBuilding* weather = Place("Weather", firstPart, 20, 20);
    Climate(2);
    weather->workState = 36;
    // One below the threshold: at 8999 no weather button shows, at 9000 the first two appear.
    weather->workCounter = 8999;
    EXPECT_EQ(Codes(weather), (std::vector<int32_t>{259, 258, 44}));
    weather->workCounter = 9000;
    EXPECT_EQ(Codes(weather), (std::vector<int32_t>{259, 258, 44, 262, 266}));
    weather->workState = 37;
    weather->workCounter = 18000;
    // Full charge adds 264 in this climate. The climates below swap 264 and 262 for one button of
    // their own, while 266 stays in all three.
    EXPECT_EQ(Codes(weather), (std::vector<int32_t>{259, 258, 44, 264, 262, 266}));
    Climate(0);
    EXPECT_EQ(Codes(weather), (std::vector<int32_t>{259, 258, 44, 263, 266}));
    Climate(6);
    EXPECT_EQ(Codes(weather), (std::vector<int32_t>{259, 258, 44, 265, 266}));
}

TEST_F(BuildingOrders, AddOnButtonWhileTheHostHasRoom)
{
    CBuilding* ballistic = Place("Ballistic", firstPart, 20, 20);
    EXPECT_EQ(Label(ballistic, 249), "translateCommandAddSilos");
    EXPECT_EQ(Codes(ballistic), (std::vector<int32_t>{259, 258, 44, 249})) << "no attack without an add-on";
    // Reserved places count as taken, so the button goes although no add-on is attached yet.
    ballistic->reservedAddOnCount = 2;
    EXPECT_EQ(Label(ballistic, 249), "");
}

} // namespace
