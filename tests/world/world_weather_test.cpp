// The world's weather operations: the forwards to the weather, the queries that sight, movement and sound
// read, the climate tests, and the debug console commands that make weather.
#include "fixtures/map_fixture.h"
#include "foundation/console.h"
#include "gameview/game_view.h"
#include "objectclasses/missile_launch.h"
#include "script/runtime_natives.h"
#include "shell/cheat_switches.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_climate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace world_weather_test {

class WorldWeather : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetMapSpace();
        world = std::make_unique<CWorld>();
        ASSERT_TRUE(world->CreateGrids(64, 64, 16, 32)); // sectors 4..19 by 8..23
        // A fixed seed makes random choices repeat from run to run.
        GameRandomSeed() = 1;
    }
    void TearDown() override
    {
        world.reset();
        ResetMapSpace();
    }
    CWeather& weather() { return world->weather; }

    std::unique_ptr<CWorld> world;
};

TEST_F(WorldWeather, EachOperationAddsItsItemWithTheNumbersUnchanged)
{
    struct Case
    {
        const char* name;
        std::function<void(CWorld&)> call;
        std::vector<uint8_t> kinds; // of the items added
        // Expected values for the first item only; Storm adds two, and its rain comes first.
        int32_t x, y, radius, strength, strikeLevel;
    };
    // Rain and snow are kept in sectors: 40, 60 and 20 cells become 10, 15 and 5. Their strength
    // goes from tenths to a scale of 255: 4 gives 102, and 11 is held at 255. Storms and meteor
    // rain stay in cells. Numbers out of range are brought in: a storm radius of 0 becomes 1 and a
    // strike level of 12 becomes 10, while a meteor rain radius of 200 becomes 127 and a strike
    // level of 0 becomes 1.
    const Case cases[] = {
        {"Rain", [](CWorld& w) { w.Rain(40, 60, 20, 1, 2, 3, 4); }, {kWeatherRain}, 10, 15, 5, 4 * 255 / 10, 0},
        {"Snow", [](CWorld& w) { w.Snow(40, 60, 20, 1, 2, 3, 11); }, {kWeatherSnow}, 10, 15, 5, 255, 0},
        {"AddStorm", [](CWorld& w) { w.AddStorm(40, 60, 0, 1, 2, 3, 3, 12); }, {kWeatherStorm}, 40, 60, 1, 3, 10},
        {"MeteorRain",
         [](CWorld& w) { w.MeteorRain(40, 60, 200, 1, 2, 3, 5, 0, 7, 99); },
         {kWeatherMeteorRain},
         40,
         60,
         127,
         5,
         1},
        {"Wind", [](CWorld& w) { w.Wind(1, 2, 3, 4, 0x1FF); }, {kWeatherWind}, 0, 0, 0, 4, 0},
        {"Storm",
         [](CWorld& w) { w.Storm(40, 60, 20, 1, 2, 3, 4, 6, 8); },
         {kWeatherRain, kWeatherStorm},
         10,
         15,
         5,
         4 * 255 / 10,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        weather().items.SetSize(0, -1, false);
        c.call(*world);
        ASSERT_EQ(weather().items.GetSize(), int32_t(c.kinds.size()));
        const WeatherItem& item = weather().items[0];
        for (size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(weather().items[int32_t(i)].kind, c.kinds[i]);
        EXPECT_EQ(item.x, c.x);
        EXPECT_EQ(item.y, c.y);
        EXPECT_EQ(item.radius, c.radius);
        EXPECT_EQ(item.strength, c.strength);
        EXPECT_EQ(item.strikeLevel, c.strikeLevel);
        EXPECT_EQ(item.rise + item.hold + item.fall, 6);
    }
}

TEST_F(WorldWeather, AStormSharesOneIdAndMeteorRainDirectionIsKept)
{
    world->Storm(40, 60, 20, 1, 2, 3, 4, 6, 8);
    ASSERT_EQ(weather().items.GetSize(), 2);
    EXPECT_EQ(weather().items[0].id, weather().items[1].id);
    EXPECT_EQ(weather().items[1].strength, 6);
    EXPECT_EQ(weather().items[1].strikeLevel, 8);
    // Direction 0x1FF ends as 0xFF, the most a byte can hold, and the angle 99 is cut to 64.
    world->MeteorRain(40, 60, 8, 1, 2, 3, 5, 5, 0x1FF, 99);
    EXPECT_EQ(weather().items[2].direction, 0xFF);
    EXPECT_EQ(weather().items[2].angle, 64);
    world->Wind(1, 2, 3, 4, 0x1FF);
    EXPECT_EQ(weather().items[3].direction, 0xFF);
}

TEST_F(WorldWeather, RemoveCloudHastensTheCloudOverTheCell)
{
    world->Rain(40, 60, 20, 10, 100, 10, 5);
    // Rise 10 plus hold 100 puts the end of the hold at age 110, so only the fall of 10 remains.
    world->RemoveCloud(40, 60);
    EXPECT_EQ(weather().items[0].age, 110) << "jumped to the end of its hold";
}

TEST_F(WorldWeather, QueriesFollowTheWeather)
{
    EXPECT_FALSE(world->HasWeather());
    world->Wind(1, 100, 1, 5, 0);
    world->MeteorRain(40, 60, 8, 1, 100, 1, 5, 5, -1, -1);
    EXPECT_FALSE(world->HasWeather()) << "wind and meteor rain are no weather of the sky";
    world->AddStorm(40, 60, 8, 1, 100, 1, 5, 5);
    EXPECT_TRUE(world->HasWeather());
    EXPECT_FALSE(world->IsRaining());
    // The storm's radius is 8 cells about column 40, so 44 lies inside and 49, nine away, does
    // not.
    EXPECT_TRUE(world->IsUnderCloud(44, 60)) << "within the storm's radius of cells";
    EXPECT_FALSE(world->IsUnderCloud(49, 60));
    world->Snow(40, 60, 8, 1, 100, 1, 5);
    EXPECT_TRUE(world->IsSnowing());
}

TEST_F(WorldWeather, HeavyCoverSlowsOnlyInRainAndShortensSightOnlyInSnow)
{
    // Sector 10, 15 covers cells 40 to 43 by 60 to 63. The limit for heavy cover lies between 203
    // and 204.
    SectorByteGrid.Set(10, 15, 204);
    SectorByteGrid.Set(11, 15, 203);
    struct Case
    {
        bool rain, snow;
        int32_t x, y, layer;
        bool heavyRain, sightReduced;
    };
    // Only layer 0 is affected. The off-map case uses -4 because the division below cuts towards
    // zero: -4 / 4 is sector -1, while -3 / 4 would be sector 0, on the map.
    const Case cases[] = {
        {false, false, 40, 60, 0, false, false}, {true, false, 40, 60, 0, true, false},
        {true, false, 43, 63, 0, true, false},   {true, false, 44, 60, 0, false, false}, // 203 is not heavy
        {true, false, 40, 60, 1, false, false},  {false, true, 40, 60, 0, false, true},
        {false, true, 40, 60, 1, false, false},  {true, true, -4, 60, 0, false, false}, // off the map
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rain << c.snow << " " << c.x << "," << c.y << " layer " << c.layer);
        weather().rainCount = c.rain;
        weather().snowCount = c.snow;
        EXPECT_EQ(world->IsRainingHeavily(c.x, c.y, c.layer), c.heavyRain);
        EXPECT_EQ(world->IsSightReduced(c.x / 4, c.y / 4, c.layer), c.sightReduced);
        EXPECT_EQ(IsWorldSightReduced(world.get(), c.x / 4, c.y / 4, c.layer), c.sightReduced);
    }
    // Without a world the free functions answer with false and 0 instead of reading through the
    // pointer.
    EXPECT_FALSE(IsWorldSightReduced(nullptr, 10, 15, 0));
    world->temperature = 37;
    EXPECT_EQ(GetWorldTemperature(world.get()), 37);
    EXPECT_EQ(GetWorldTemperature(nullptr), 0);
}

TEST(WorldClimate, TheClimateTestsOfferTheWeatherCommands)
{
    // The loaded terrain is global, so it is copied here and put back at the end; a check that
    // fails with EXPECT does not stop the test before that.
    const plat::Guid saved = LoadedTerrainGuid();
    TerrainSet keep = LoadedTerrain();
    struct Row
    {
        bool is0, is1To3, is5To7, not7;
    };
    // The row number is the climate. Climate 4 falls in neither group and passes only the last
    // test, and 7 is the one that fails it.
    const Row rows[8] = {{true, false, false, true}, {false, true, false, true},  {false, true, false, true},
                         {false, true, false, true}, {false, false, false, true}, {false, false, true, true},
                         {false, false, true, true}, {false, false, true, false}};
    for (uint8_t climate = 0; climate < 8; ++climate) {
        SCOPED_TRACE(int(climate));
        TerrainSet set;
        set.climate = climate;
        InstallTerrain(plat::Guid{}, std::move(set));
        EXPECT_EQ(IsClimate0(), rows[climate].is0);
        EXPECT_EQ(IsClimate1To3(), rows[climate].is1To3);
        EXPECT_EQ(IsClimate5To7(), rows[climate].is5To7);
        EXPECT_EQ(IsNotClimate7(), rows[climate].not7);
    }
    InstallTerrain(saved, std::move(keep));
}

// Sets up what the commands need: a current world, a game that is not a network game, a game view
// and cheat mode.
class WeatherCommands : public WorldWeather
{
protected:
    void SetUp() override
    {
        WorldWeather::SetUp();
        GetSessionTables().currentWorld = world.get();
        GetSessionTables().gameMode = kModeSkirmish;
        CreateGameView(nullptr, 0);
        CheatMode = 1;
    }
    void TearDown() override
    {
        CheatMode = 0;
        DestroyGameView();
        // The session table lets go of the world before the base destroys it.
        GetSessionTables().currentWorld = nullptr;
        GetSessionTables().gameMode = kModeStartUp;
        WorldWeather::TearDown();
    }
    int32_t Items() { return weather().items.GetSize(); }
};

TEST_F(WeatherCommands, EachCommandPassesItsNumbers)
{
    struct Case
    {
        const char* line;
        uint8_t kind;
        int32_t added;
    };
    // Numbers must be complete and separated by commas, or nothing is added. The kind is that of
    // the first item added; addrainstorm makes rain and then a storm.
    const Case cases[] = {
        {"weather.addrain 40, 60, 20, 1, 2, 3, 4", kWeatherRain, 1},
        {"weather.addsnow 40, 60, 20, 1, 2, 3, 4", kWeatherSnow, 1},
        {"weather.addstorm 40, 60, 20, 1, 2, 3, 4, 5", kWeatherStorm, 1},
        {"weather.addrainstorm 40, 60, 20, 1, 2, 3, 4, 5, 6", kWeatherRain, 2},
        {"weather.addmeteorrain 40, 60, 20, 1, 2, 3, 4, 5, 6, 50", kWeatherMeteorRain, 1},
        {"weather.addwind 1, 2, 3, 4, 5", kWeatherWind, 1},
        {"weather.addwind 1, 2, 3, 4", kWeatherWind, 0},       // a number short: refused
        {"weather.addrain 40 60 20 1 2 3 4", kWeatherRain, 0}, // no commas: refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int32_t before = Items();
        TheConsole().Execute(c.line);
        ASSERT_EQ(Items() - before, c.added);
        if (c.added) {
            EXPECT_EQ(weather().items[before].kind, c.kind);
        }
    }
    // Items pile up from case to case. The commands before this one added 1 + 1 + 1 + 2 = 5, so
    // the meteor rain is at index 5.
    const WeatherItem& meteorRain = weather().items[5];
    EXPECT_EQ(meteorRain.direction, 6);
    EXPECT_EQ(meteorRain.angle, 50);

    const int32_t ageBefore = weather().items[0].age;
    TheConsole().Execute("weather.removecloud 40, 60");
    EXPECT_GT(weather().items[0].age, ageBefore);
}

TEST_F(WeatherCommands, CreateMeteorReadsNoCommaBeforeItsThirdNumber)
{
    // Static, so the lambda can count without a capture; the separate assignment restarts the
    // count if the test runs again in the same process.
    static int32_t launches;
    launches = 0;
    SetMissileLauncher([](const MissileLaunch&) { ++launches; });
    weather().meteorType = 0x60000;
    weather().meteorCount = 3;
    TheConsole().Execute("world.CreateMeteor 40, 60, 5");
    EXPECT_EQ(launches, 0) << "a comma after the second number leaves two numbers";
    TheConsole().Execute("world.CreateMeteor 40, 60 5");
    EXPECT_EQ(launches, 1);
    SetMissileLauncher(nullptr);
}

TEST_F(WeatherCommands, AreRefusedWithoutCheatModeInANetworkGameOrWithoutAGameView)
{
    const std::function<void()> spoilers[] = {
        [] { CheatMode = 0; },
        [] { GetSessionTables().gameMode = kModeNetwork; },
        [] { DestroyGameView(); },
    };
    for (const auto& spoil : spoilers) {
        spoil();
        // The same line is accepted in the fixture's normal state, so the zero comes from the one
        // condition just broken.
        TheConsole().Execute("weather.addrain 40, 60, 20, 1, 2, 3, 4");
        EXPECT_EQ(Items(), 0);
        // The conditions are restored, so the next round breaks only its own. The view is made
        // again only if it was destroyed.
        CheatMode = 1;
        GetSessionTables().gameMode = kModeSkirmish;
        if (!GetSessionTables().gameView)
            CreateGameView(nullptr, 0);
    }
}

} // namespace
