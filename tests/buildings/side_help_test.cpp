#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_timing.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

namespace side_help_test {

using SideHelp = BuildingTest;

TEST_F(SideHelp, WeatherByKindAndWindDirection)
{
    CBuilding* control = Place("Weather", firstPart, 20, 20);
    // Each kind makes the weather that the world's own operation makes with the fixed strengths; the items
    // are compared but for their ids.
    using Make = void (*)(CWorld&);
    const std::pair<int, Make> cases[] = {
        {0, [](CWorld& w) { w.Rain(30, 31, 30, 300, 2000, 300, 10); }},
        {1, [](CWorld& w) { w.Snow(30, 31, 30, 300, 2000, 300, 10); }},
        {2, [](CWorld& w) { w.Storm(30, 31, 30, 300, 1200, 300, 10, 2, 5); }},
        {3, [](CWorld& w) { w.MeteorRain(30, 31, 30, 300, 1200, 300, 2, 5, -1, -1); }},
    };
    auto& items = world->weather.items;
    for (const auto& [kind, make] : cases) {
        const int32_t before = items.GetSize();
        control->ApplyWeather(30, 31, kind);
        ASSERT_GT(items.GetSize(), before) << kind;
        std::vector<WeatherItem> made(&items[before], &items[before] + (items.GetSize() - before));
        items.SetSize(before, -1, false);
        make(*world);
        ASSERT_EQ(items.GetSize() - before, int32_t(made.size())) << kind;
        for (size_t i = 0; i < made.size(); ++i) {
            WeatherItem want = items[before + int32_t(i)];
            if (kind == 3) // a meteor rain given -1 draws its own heading
                want.direction = made[i].direction, want.angle = made[i].angle;
            EXPECT_EQ(made[i].kind, want.kind) << kind;
            EXPECT_EQ(std::tie(made[i].x, made[i].y, made[i].radius, made[i].rise, made[i].hold, made[i].fall,
                               made[i].strength, made[i].strikeLevel, made[i].direction, made[i].angle),
                      std::tie(want.x, want.y, want.radius, want.rise, want.hold, want.fall, want.strength,
                               want.strikeLevel, want.direction, want.angle))
                << kind;
        }
    }

    // Wind blows from the building towards the cell.
    struct Wind
    {
        int x, y, direction;
    };
    for (const Wind w : {Wind{20, 5, 0}, Wind{20, 40, 128}, Wind{5, 20, 192}, Wind{40, 20, 64}, Wind{30, 10, 32}}) {
        control->ApplyWeather(w.x, w.y, 4);
        const WeatherItem& item = world->weather.items[world->weather.items.GetSize() - 1];
        EXPECT_EQ(item.kind, 4);
        EXPECT_EQ(item.direction, w.direction) << w.x << ", " << w.y;
    }

    // The charge in percent, truncated.
    for (const auto& [charge, percent] : {std::pair{9000, 50}, std::pair{17999, 99}, std::pair{18000, 100}}) {
        control->workCounter = charge;
        EXPECT_EQ(control->GetWeatherChargePercent(), percent);
    }
    control->workState = 37;
    EXPECT_TRUE(control->IsWeatherReady());
}

TEST_F(SideHelp, HeadquartersTakeOneAreaEach)
{
    CBuilding* first = Place("HQ", firstPart, 10, 10);
    first->EnterWorld();
    CBuilding* second = Place("HQ", firstPart, 14, 10);
    second->EnterWorld();

    first->SetHeadquartersMode(2);
    EXPECT_EQ(first->GetHeadquartersSlot(), 2);
    EXPECT_EQ(firstPart->blockedFeatures, 2);

    // Another headquarters of the same side cannot take that area, but can take another.
    second->SetHeadquartersMode(2);
    EXPECT_EQ(second->GetHeadquartersSlot(), 255);
    second->SetHeadquartersMode(4);
    EXPECT_EQ(second->GetHeadquartersSlot(), 4);
    EXPECT_EQ(firstPart->blockedFeatures, 6);

    // Taking a new area gives the previous one back; a value that is no area changes nothing.
    first->SetHeadquartersMode(8);
    EXPECT_EQ(first->GetHeadquartersSlot(), 8);
    EXPECT_EQ(firstPart->blockedFeatures, 12);
    first->SetHeadquartersMode(255);
    EXPECT_EQ(first->GetHeadquartersSlot(), 8);
    EXPECT_EQ(firstPart->blockedFeatures, 12);

    // A headquarters changing hands gives its area back.
    first->ChangePlayer(secondPart);
    EXPECT_EQ(first->GetHeadquartersSlot(), 255);
    EXPECT_EQ(firstPart->blockedFeatures, 4);
}

TEST_F(SideHelp, TransportCentreFlagAndLandingTime)
{
    GameRate = 20;
    CBuilding* centre = Place("Depot", firstPart, 10, 10);
    centre->SetCurrentTransportCentre(1);
    EXPECT_TRUE(centre->IsCurrentTransportCentre());
    centre->SetCurrentTransportCentre(0);
    EXPECT_FALSE(centre->IsCurrentTransportCentre());
    EXPECT_FALSE(centre->IsTransporterComing()) << "the side has no transporter";
    EXPECT_EQ(centre->GetTransporterLandingTime(), 0);
}

} // namespace
