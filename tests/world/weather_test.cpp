/*
 * Drives a world's CWeather through rain, snow, storms, meteor rains, wind and settling snow. The
 * Add calls turn script numbers into bounded WeatherItem entries, and Tick then ages them, paints
 * cloud cover into SectorByteGrid, launches strikes and drops what has ended. Strikes go to a
 * launcher that records them in Launches(), so no real missile is made. Results depend on the
 * shared random seed, the map grids and the world's place, which SetUp resets before a test.
 */
#include "fixtures/map_fixture.h"
#include "objectclasses/missile_launch.h"
#include "objects/active.h"
#include "objects/map_object.h"
#include "platform/log.h"
#include "script/runtime_natives.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_climate.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace weather_test {

// Lives outside the fixture because the launcher lambda captures nothing and so cannot reach a
// fixture member. The list outlasts a test, which is why SetUp empties it.
std::vector<MissileLaunch>& Launches()
{
    static std::vector<MissileLaunch> launches;
    return launches;
}

class Weather : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetMapSpace();
        for (CWorld*& slot : GetSessionTables().worlds)
            slot = nullptr;
        world = std::make_unique<CWorld>();
        // The world does not start at 0, so a mix-up of map and world coordinates shows. If this
        // assertion fails, the test body is skipped but TearDown still runs.
        ASSERT_TRUE(world->CreateGrids(64, 64, 16, 32)); // cells 16..79 by 32..95, sectors 4..19 by 8..23
        GameRandomSeed() = 1;
        Launches().clear();
        SetMissileLauncher([](const MissileLaunch& launch) { Launches().push_back(launch); });
        // With these counts, lightning records run from 0x50000 to 0x50003 and meteor records from
        // 0x60000 to 0x60002.
        weather().lightningType = 0x50000;
        weather().lightningCount = 4;
        weather().meteorType = 0x60000;
        weather().meteorCount = 3;
    }
    void TearDown() override
    {
        SetMissileLauncher(nullptr);
        // The world goes before the map space it was built on is reset.
        world.reset();
        ResetMapSpace();
    }
    CWeather& weather() { return world->weather; }
    void Run(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            weather().Tick();
    }

    std::unique_ptr<CWorld> world;
};

TEST_F(Weather, CloudsAreTakenToSectorsWithTheirRadiusAndLevelBounded)
{
    // Cell 100 becomes sector 100 / 4 = 25, which is outside this world and still accepted. Radius
    // 2 / 4 = 0 is raised to 1, and level 0 to 1, giving strength 255 / 10 = 25. Rise and fall of
    // 0 also become 1, so the hold ends at 1 + 5 = 6 and the life at 7.
    weather().AddRain(100, 100, 2, 0, 5, 0, 0, -1);
    // The upper bounds: radius 200 / 4 = 50 is cut to 31, and level 11 to 10, which is the full
    // strength of 255.
    weather().AddSnow(100, 100, 200, 3, 4, 5, 11);
    ASSERT_EQ(weather().items.GetSize(), 2);
    const WeatherItem& rain = weather().items[0];
    EXPECT_EQ(rain.x, 25);
    EXPECT_EQ(rain.y, 25);
    EXPECT_EQ(rain.radius, 1);
    EXPECT_EQ(rain.strength, 25);
    EXPECT_EQ(rain.rise, 1);
    EXPECT_EQ(rain.fall, 1);
    EXPECT_EQ(rain.holdEnd, 6);
    EXPECT_EQ(rain.total, 7);
    EXPECT_EQ(rain.nextUpdate, 40);
    const WeatherItem& snow = weather().items[1];
    EXPECT_EQ(snow.radius, 31);
    EXPECT_EQ(snow.strength, 255);
    EXPECT_EQ(snow.nextUpdate, 60);
    EXPECT_NE(snow.id, rain.id);
    EXPECT_EQ(weather().rainCount, 1);
    EXPECT_EQ(weather().snowCount, 1);
    EXPECT_TRUE(weather().IsRaining());
    EXPECT_TRUE(weather().IsSnowing());
}

TEST_F(Weather, StormsKeepCellsAndMeteorRainsDrawTheirHeading)
{
    // Unlike a cloud, a storm is not divided into sectors, and its strength stays on the scale of
    // 1 to 10: 12 becomes 10.
    weather().AddStorm(40, 50, 0, 1, 1, 1, 12, 0, -1);
    const WeatherItem& storm = weather().items[0];
    EXPECT_EQ(storm.x, 40);
    EXPECT_EQ(storm.radius, 1);
    EXPECT_EQ(storm.strength, 10);
    EXPECT_EQ(storm.strikeLevel, 1);
    EXPECT_EQ(storm.nextUpdate, 20);

    GameRandomSeed() = 7;
    // Replays the two draws that AddMeteorRain makes for a heading of -1 and an angle of -1. The
    // order matters: direction first, then angle.
    const int32_t d1 = GameRandom(), d2 = GameRandom();
    GameRandomSeed() = 7;
    weather().AddMeteorRain(40, 50, 300, 1, 1, 1, 5, 5, -1, -1);
    const WeatherItem& meteors = weather().items[1];
    EXPECT_EQ(meteors.radius, 127);
    EXPECT_EQ(meteors.direction, d1 & 255);
    EXPECT_EQ(meteors.angle, 48 + d2 % 17);
    // Given values are bounded instead of drawn: 99 is cut to 64, the top of the drawn range 48 to
    // 64.
    weather().AddMeteorRain(40, 50, 3, 1, 1, 1, 5, 5, 0x1FF, 99);
    EXPECT_EQ(weather().items[2].direction, 255);
    EXPECT_EQ(weather().items[2].angle, 64);
    EXPECT_EQ(weather().meteorRainCount, 2);
}

TEST_F(Weather, RainStormSharesOneIdAndRemovingTheCloudHastensTheStorm)
{
    // Rise 10, hold 100 and fall 10 put the end of the hold at 110 and the end of life at 120. The
    // shared id ties the storm to its cloud.
    weather().AddRainStorm(40, 60, 12, 10, 100, 10, 5, 5, 5);
    ASSERT_EQ(weather().items.GetSize(), 2);
    EXPECT_EQ(weather().items[0].id, weather().items[1].id);
    EXPECT_TRUE(weather().IsUnderCloud(40, 60));
    EXPECT_FALSE(weather().IsUnderCloud(70, 90));

    // Removal does not delete: it moves the age to the end of the hold, so the cloud still fades
    // out, with an update due on the next tick. A second removal covers half of what is left, 110
    // + (120 - 110) / 2 = 115.
    weather().RemoveCloud(40, 60);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(weather().items[i].age, 110);
        EXPECT_EQ(weather().items[i].nextUpdate, 111);
    }
    weather().RemoveCloud(40, 60); // past the hold: halfway to the end
    EXPECT_EQ(weather().items[0].age, 115);
}

TEST_F(Weather, CloudPaintsItsDiscAndTheLastOneClearsTheCover)
{
    weather().AddRain(40, 60, 16, 1, 100, 1, 10, -1); // sector (10, 15), radius 4
    SectorByteGrid.Set(18, 22, 77);                   // far off: only a clear empties it
    Run(40);
    EXPECT_EQ(SectorByteGrid.Get(10, 15), 255);
    EXPECT_EQ(SectorByteGrid.Get(12, 15), 255);            // distance 2 < r - 1
    // Integer division makes the two outer rings 191 and 127.
    EXPECT_EQ(SectorByteGrid.Get(13, 15), 255 * 75 / 100); // distance r - 1
    EXPECT_EQ(SectorByteGrid.Get(14, 15), 255 * 50 / 100); // distance r
    EXPECT_EQ(SectorByteGrid.Get(15, 15), 0);
    EXPECT_EQ(SectorByteGrid.Get(18, 22), 77);
    EXPECT_TRUE(IsWorldSightReduced(world.get(), 10, 15, 0) == false); // rain does not shorten sight

    // Life is 1 + 100 + 1 = 102 ticks, but rain acts at steps of 40, so its end is noticed at 120
    // and not at 102.
    Run(80); // acts at 80 and expires at 120
    EXPECT_EQ(weather().rainCount, 0);
    EXPECT_EQ(weather().items.GetSize(), 0);
    EXPECT_EQ(SectorByteGrid.Get(10, 15), 0);
    EXPECT_EQ(SectorByteGrid.Get(18, 22), 0);
}

TEST_F(Weather, HeavySnowShortensSightOnTheSurfaceOnly)
{
    weather().AddSnow(40, 60, 16, 1, 500, 1, 10);
    // Snow first acts at tick 60; before that no cover is painted.
    Run(60);
    EXPECT_TRUE(IsWorldSightReduced(world.get(), 10, 15, 0));
    EXPECT_FALSE(IsWorldSightReduced(world.get(), 10, 15, 1));
    // At distance 4, the full radius, the cover is half of 255, or 127. That is too thin to
    // shorten sight, while the full cover at the centre does.
    EXPECT_FALSE(IsWorldSightReduced(world.get(), 14, 15, 0));
}

TEST_F(Weather, OverlappingCloudsAreRepaintedTogether)
{
    weather().AddRain(40, 60, 16, 1, 500, 1, 4, -1);
    // The centres are sectors (10, 15) and (12, 15) with radius 4, so the discs share cells.
    weather().AddRain(48, 60, 16, 1, 500, 1, 4, -1);
    EXPECT_EQ(weather().cloudsOverlap, 1);
    EXPECT_EQ(weather().items[0].overlap, 1);
    EXPECT_EQ(weather().repaintCountdown, 40);
    Run(41); // the countdown runs out: both clouds paint added together
    const int32_t s = 4 * 255 / 10;
    // Sector 11 is one away from both centres and gets 102 + 102 = 204. Sector 7 is three from the
    // first centre and five from the second, so it gets the first cloud's 75 percent alone, 76.
    EXPECT_EQ(SectorByteGrid.Get(11, 15), 2 * s);
    EXPECT_EQ(SectorByteGrid.Get(7, 15), s * 75 / 100);

    // Cell 64 is sector 16: six from the first centre, four from the second.
    weather().RemoveCloud(64, 60); // under the second cloud only
    weather().RemoveCloud(64, 60);
    // This brings the total to 341 ticks, short of the first cloud's life of 502, so that one is
    // still there to be repainted.
    Run(300);
    EXPECT_EQ(weather().rainCount, 1);
    EXPECT_EQ(weather().cloudsOverlap, 0);
    EXPECT_EQ(SectorByteGrid.Get(15, 15), 0); // only the first cloud remains, repainted once more
    EXPECT_EQ(SectorByteGrid.Get(10, 15), s);
}

TEST_F(Weather, WindsAtRightAnglesSumUpToTheWorldsWind)
{
    weather().AddWind(1, 1000, 1, 3, 0);
    // Directions divide the circle into 256, so 64 is a right angle to 0.
    weather().AddWind(1, 1000, 1, 4, 64);
    Run(91);
    // The strengths are simply added, 3 + 4 = 7, while the heading comes from the vector (3, -4)
    // of length 5. That splits 7 into 21 / 5 = 4 and -28 / 5 = -5, both cut toward zero. Direction
    // 0 thus points along positive x and 64 along negative y.
    EXPECT_EQ(world->wind[2], 7);
    EXPECT_EQ(world->wind[5], 7);
    EXPECT_EQ(world->wind[0], 7 * 3 / 5);
    EXPECT_EQ(world->wind[1], 7 * -4 / 5);
    Run(14); // the next gust: the current wind is the base one moved by at most one step each way
    EXPECT_EQ(world->wind[3], world->wind[0] + weather().gustX);
    EXPECT_EQ(world->wind[4], world->wind[1] + weather().gustY);
    EXPECT_LE(std::abs(weather().gustX), 4);
}

TEST_F(Weather, LightningStrengthPicksTheRecord)
{
    HeightGrid.Set(40, 60, 3000);
    FloorGrid.At(0, 40, 60) = 3000;
    // Strength 0 takes the first record, 10 the last of the four, and 99 is treated like 10. The
    // fourth call must add no launch.
    weather().Lightning(40, 60, 0);
    weather().Lightning(40, 60, 10);
    weather().Lightning(40, 60, 99);
    weather().Lightning(5, 5, 5); // off the world
    ASSERT_EQ(Launches().size(), 3u);
    EXPECT_EQ(Launches()[0].typeId, 0x50000);
    EXPECT_EQ(Launches()[1].typeId, 0x50003);
    EXPECT_EQ(Launches()[2].typeId, 0x50003);
    const MissileLaunch& strike = Launches()[0];
    // A cell is 256 units wide, so adding 128 aims at its centre. The strike starts where it ends,
    // at floor height.
    EXPECT_EQ(strike.position, (CPoint3{40 * 256 + 128, 60 * 256 + 128, 3000}));
    EXPECT_EQ(strike.targetPoint, strike.position);
    EXPECT_EQ(strike.launchValue, 16);
    EXPECT_EQ(strike.visibilityMask, 0xFFFF);
    EXPECT_EQ(strike.orientation[1], 64);
    EXPECT_EQ(strike.target, nullptr);
}

// A shielded object standing on its one cell.
class ShieldedObject : public CMapObject
{
public:
    // Reads a plain field so that the test can take the shield away between two strikes.
    int16_t GetShield() override { return shield; }
    int16_t shield = 5;
};

TEST_F(Weather, LightningOnAShieldStrikesAboveItAndKeepsNoReference)
{
    HeightGrid.Set(40, 60, 3000);
    FloorGrid.At(0, 40, 60) = 3000;
    auto* object = new ShieldedObject;
    ASSERT_TRUE(object->InitFromType(-1));
    object->singleCell = 1;
    // The object stands off the cell's centre, which shows that the strike keeps to the centre and
    // not to the object's own position.
    object->position = CPoint3{40 * 256 + 100, 60 * 256 + 90, 0};
    ASSERT_EQ(SectorGridAdd(object, 10, 15), 1);
    // The strike finds the object through both its sector list, where cell (40, 60) is sector (10,
    // 15), and the occupancy of its cell.
    CellGrid.Set(40, 60, WithCellOccupancy(0, 0, 4));
    // Read after the object has joined the grid, so only what the strikes themselves do to the
    // count can make a difference.
    const int32_t references = object->refCount;
    weather().Lightning(40, 60, 0);
    object->shield = 0;
    weather().Lightning(40, 60, 0);
    ASSERT_EQ(Launches().size(), 2u);
    EXPECT_EQ(Launches()[0].position, (CPoint3{40 * 256 + 128, 60 * 256 + 128, 3000 + 128}));
    EXPECT_EQ(Launches()[0].hitsShield, 1);
    EXPECT_EQ(Launches()[0].target, object);
    EXPECT_EQ(Launches()[1].position.z, 3000) << "without a shield the point stays";
    EXPECT_EQ(Launches()[1].hitsShield, 0);
    EXPECT_EQ(Launches()[1].target, object);
    EXPECT_EQ(object->refCount, references) << "the strike lets go of the object it found";
    // Taken out of the sector before the release, or the grid would still list a destroyed object.
    SectorGridRemove(object, 10, 15);
    object->Release();
}

TEST_F(Weather, MeteorFallsStraightDown)
{
    // Strength 10 picks the last of three records. The start lies 4096 above the ground of 2048,
    // and the same distance is the launch value.
    weather().Meteor(40, 60, 10);
    ASSERT_EQ(Launches().size(), 1u);
    const MissileLaunch& meteor = Launches()[0];
    EXPECT_EQ(meteor.typeId, 0x60002);
    EXPECT_EQ(meteor.position, (CPoint3{40 * 256 + 128, 60 * 256 + 128, 2048 + 4096}));
    EXPECT_EQ(meteor.targetPoint, (CPoint3{40 * 256 + 128, 60 * 256 + 128, 2048}));
    EXPECT_EQ(meteor.launchValue, 4096);
}

// Runs one storm from a given seed to its end and returns a copy of its launches. The life is 1 +
// 300 + 1 = 302 ticks, so 400 leave no storm behind to disturb a second run in the same world.
std::vector<MissileLaunch> RunStorm(CWeather& weather, uint32_t seed)
{
    Launches().clear();
    GameRandomSeed() = seed;
    weather.AddStorm(40, 60, 1, 1, 300, 1, 10, 10, -1);
    for (int i = 0; i < 400; ++i)
        weather.Tick();
    return Launches();
}

TEST_F(Weather, StormStrikesTheHighestPointNearItsSpotsTheSameWayEachTime)
{
    // One peak above flat ground makes the strike point certain although the spots are drawn at
    // random.
    HeightGrid.Set(41, 60, 3000); // within reach of every spot of a storm of radius 1
    FloorGrid.At(0, 41, 60) = 3000;
    const std::vector<MissileLaunch> first = RunStorm(weather(), 5);
    EXPECT_EQ(weather().stormCount, 0);
    // Even with the longest gap of 59 ticks, five actions are over by tick 295, within the life of
    // 302.
    ASSERT_GE(first.size(), 5u); // n = 40: an action every 20 to 59 ticks, each a strike
    for (const MissileLaunch& strike : first) {
        EXPECT_EQ(strike.position, (CPoint3{41 * 256 + 128, 60 * 256 + 128, 3000}));
        EXPECT_GE(strike.typeId, 0x50000);
        EXPECT_LE(strike.typeId, 0x50003);
    }
    const std::vector<MissileLaunch> second = RunStorm(weather(), 5);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(second[i].typeId, first[i].typeId);
}

TEST_F(Weather, MeteorRainFallsInsideTheWorldFromAbove)
{
    GameRandomSeed() = 3;
    // The centre is close to the world's corner at (16, 32) and the radius is 30, so the area
    // reaches far outside. That makes the bounds below a real test.
    weather().AddMeteorRain(20, 40, 30, 1, 200, 1, 10, 10, 32, 48);
    Run(202);
    EXPECT_EQ(weather().meteorRainCount, 0);
    ASSERT_GT(Launches().size(), 0u);
    for (const MissileLaunch& meteor : Launches()) {
        EXPECT_GE(meteor.position.x, 16 * 256);
        EXPECT_LE(meteor.position.x, 79 * 256);
        EXPECT_GE(meteor.position.y, 32 * 256);
        EXPECT_LE(meteor.position.y, 95 * 256);
        EXPECT_EQ(meteor.position.z, 2048 + 4096);
        EXPECT_EQ(meteor.targetPoint.z, 2048);
        EXPECT_GE(meteor.typeId, 0x60000);
        EXPECT_LE(meteor.typeId, 0x60002);
    }
}

TEST_F(Weather, AfterLoadRepaintsTheClouds)
{
    weather().AddRain(40, 60, 8, 1, 500, 1, 6, -1);
    Run(40);
    // Damages the cover in two ways: a painted sector is emptied and a stray value is put where no
    // cloud reaches. AfterLoad must rebuild the grid from the items alone, so both go.
    SectorByteGrid.Set(10, 15, 0);
    SectorByteGrid.Set(18, 22, 9);
    weather().AfterLoad();
    EXPECT_EQ(SectorByteGrid.Get(10, 15), 6 * 255 / 10);
    EXPECT_EQ(SectorByteGrid.Get(18, 22), 0);
}

TEST_F(Weather, SnowSettlesUpToTheCoverAndMeltsWithoutIt)
{
    CMapObject* lying = new CMapObject;
    CMapObject* held = new CMapObject;
    for (CMapObject* object : {lying, held}) {
        ASSERT_TRUE(object->InitFromType(-1));
        object->position = CPoint3{10 * 1024 + 512, 15 * 1024 + 512, 0};
        ASSERT_EQ(SectorGridAdd(object, 10, 15), 1);
    }
    // A held object collects no snow, even in a sector with cover.
    held->holder = lying;
    SectorByteGrid.Set(10, 15, 120); // two steps a settling
    EXPECT_EQ(weather().SettleSnow(), 1);
    EXPECT_EQ(lying->snow, 2);
    EXPECT_EQ(held->snow, 0);
    // One below the cover: a full settling would give 121, but snow stops at the cover's 120.
    lying->snow = 119;
    weather().SettleSnow();
    EXPECT_EQ(lying->snow, 120);

    // A cover of 40 is more than the snow of 5 and still counts as none, so snow melts by three:
    // 5, 2, then 0 and not -1. The return value is 1 while snow is left and 0 once it has gone.
    SectorByteGrid.Set(10, 15, 40);
    lying->snow = 5;
    EXPECT_EQ(weather().SettleSnow(), 1);
    EXPECT_EQ(lying->snow, 2);
    EXPECT_EQ(weather().SettleSnow(), 0);
    EXPECT_EQ(lying->snow, 0);

    // Cleared first because lying is released before held.
    held->holder = nullptr;
    for (CMapObject* object : {lying, held}) {
        SectorGridRemove(object, 10, 15);
        object->Release();
    }
}

// Script numbers at the ends of the 32-bit range: durations saturate, positions stay off the world, and a
// whole life of ticks runs without a signed overflow (the sanitizer build stops on one).
TEST_F(Weather, ExtremeScriptNumbersSaturateInEveryKind)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case
    {
        const char* name;
        // A plain function pointer is enough since the lambdas capture nothing. The duration also
        // stands in for radius, level and the other numbers, so those are pushed to the limit too.
        void (*add)(CWeather&, int32_t position, int32_t duration);
    };
    const Case cases[] = {
        {"rain", [](CWeather& w, int32_t p, int32_t d) { w.AddRain(p, p, d, d, d, d, d, -1); }},
        {"snow", [](CWeather& w, int32_t p, int32_t d) { w.AddSnow(p, p, d, d, d, d, d); }},
        {"storm", [](CWeather& w, int32_t p, int32_t d) { w.AddStorm(p, p, d, d, d, d, d, d, -1); }},
        {"rain storm", [](CWeather& w, int32_t p, int32_t d) { w.AddRainStorm(p, p, d, d, d, d, d, d, d); }},
        {"meteor rain", [](CWeather& w, int32_t p, int32_t d) { w.AddMeteorRain(p, p, d, d, d, d, d, d, d, d); }},
        {"wind", [](CWeather& w, int32_t, int32_t d) { w.AddWind(d, d, d, d, d); }},
    };
    for (const Case& c : cases)
        for (int32_t position : {kMax, kMin}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << position);
            // Emptying the list does not touch the counters, so they are reset with it for the
            // next case.
            weather().items.SetSize(0);
            weather().rainCount = weather().snowCount = weather().stormCount = 0;
            weather().meteorRainCount = weather().windCount = 0;
            c.add(weather(), position, kMax);
            ASSERT_GE(weather().items.GetSize(), 1);
            for (int32_t i = 0; i < weather().items.GetSize(); ++i) {
                WeatherItem& item = weather().items[i];
                // Rise plus hold would pass the 32-bit maximum, so the sum has to stop there.
                EXPECT_EQ(item.holdEnd, kMax);
                EXPECT_EQ(item.total, kMax);
                EXPECT_FALSE(world->Contains(item.x, item.y));
            }
            Run(200);
            // The distance from an in-world cell to a cloud at the range's end must be computed
            // without wrapping round to something near.
            EXPECT_FALSE(weather().IsUnderCloud(20, 40));
            weather().RemoveCloud(position, position);
            // Late in the fall: the strength's products exceed 32 bits.
            for (int32_t i = 0; i < weather().items.GetSize(); ++i) {
                WeatherItem& item = weather().items[i];
                item.age = kMax - 300;
                item.nextUpdate = kMax - 299;
                item.lastUpdate = item.age;
            }
            // The age is 300 short of the maximum, so 400 ticks carry the item over its end, and
            // the rest run on an empty list.
            Run(400);
            EXPECT_EQ(weather().items.GetSize(), 0);
        }
}

TEST_F(Weather, CloudsBeyondTheLimitAreRefusedWithALogLine)
{
    // Static because the log sink captures nothing. It is cleared in case the test runs again in
    // the same process.
    static std::string logged;
    logged.clear();
    plat::SetLogSink([](const char* line) { logged += line; });
    for (int i = 0; i < 300; ++i)
        (i % 2 ? weather().AddSnow(20 + i % 60, 40, 8, 1, 100, 1, 5) : weather().AddRain(20 + i % 60, 40, 8, 1, 100, 1, 5, -1));
    plat::SetLogSink(nullptr);
    // Rain and snow share one limit: 300 are asked for and 256 are kept.
    EXPECT_EQ(weather().rainCount + weather().snowCount, 256);
    EXPECT_EQ(weather().items.GetSize(), 256);
    EXPECT_NE(logged.find("refused"), std::string::npos) << logged;
    // Storms carry no cloud disc and stay allowed.
    weather().AddStorm(30, 50, 4, 1, 100, 1, 5, 5, -1);
    EXPECT_EQ(weather().stormCount, 1);
    // Once clouds end, new ones are taken again.
    Run(200);
    weather().AddRain(30, 50, 8, 1, 100, 1, 5, -1);
    EXPECT_EQ(weather().rainCount, 1);
}

} // namespace
