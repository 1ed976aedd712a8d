// The mission natives that make weather pass their numbers unchanged to the mission's world.
#include "fixtures/map_fixture.h"
#include "fixtures/script_fixture.h"
#include "scene/text_console.h"
#include "script/native_registration.h"
#include "script/runtime_natives.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_type.h"
#include "shell/mission_script_services.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace weather_natives_test {

// The tests run the weather natives by table index on a small world and compare the items in its
// weather list, or the last console line, with the numbers given. The fixture builds the world
// first and then takes the handle of its mission script, which Call() sends as the first word
// before the numbers. The table, map space and random seed are shared by the process, so each test
// sets them up anew. Hex() writes a handle as eight upper-case digits, the form in which the
// script error lines show it.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

class WeatherNatives : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetMapSpace();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
        world = std::make_unique<CWorld>();
        ASSERT_TRUE(world->CreateGrids(64, 64, 16, 32));
        // A fixed seed makes drawn values, such as a meteor rain's slope, the same in every run.
        GameRandomSeed() = 1;
        mission = ScriptHandles().FromObject(world->missionScript);
    }
    void TearDown() override
    {
        // The world goes while the natives and the map space it was made with are still in place.
        world.reset();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ResetMapSpace();
    }
    // Returns nothing so that ASSERT can be used. A failed ASSERT leaves this function but not the
    // test that called it.
    void Call(uint32_t index, uint32_t object, std::vector<int32_t> numbers)
    {
        std::vector<uint32_t> words{object};
        for (int32_t n : numbers)
            words.push_back(uint32_t(n));
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        ASSERT_TRUE(entry && entry->function);
        ASSERT_EQ(entry->argWords, words.size()) << entry->name;
        entry->function(SScriptNativeCall{ScriptCpu(), index, words.data(), uint32_t(words.size())});
    }
    CWeather& weather() { return world->weather; }

    std::unique_ptr<CWorld> world;
    uint32_t mission = 0;
};

TEST_F(WeatherNatives, EachNativeMakesItsWeatherOnTheMissionsWorld)
{
    // The numbers are x, y, radius, three phase lengths and the intensity. Storm adds its own
    // strength and strike level, 6 and 8, and MeteorRain its strike level, 5.
    Call(890, mission, {40, 60, 20, 1, 2, 3, 4});       // Rain
    Call(889, mission, {40, 60, 20, 1, 2, 3, 4});       // Snow
    Call(888, mission, {40, 60, 20, 1, 2, 3, 4, 6, 8}); // Storm
    Call(887, mission, {40, 60, 20, 1, 2, 3, 4, 5});    // MeteorRain
    Call(886, mission, {1, 2, 3, 4, 0x1FF});            // Wind
    // Five calls make six items, because the storm adds a rain item ahead of its own.
    ASSERT_EQ(weather().items.GetSize(), 6);
    const uint8_t kinds[] = {kWeatherRain, kWeatherSnow, kWeatherRain, kWeatherStorm, kWeatherMeteorRain, kWeatherWind};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(weather().items[i].kind, kinds[i]) << i;
    // Intensity runs from 1 to 10 and is scaled to 255: 4 * 255 / 10 = 102.
    EXPECT_EQ(weather().items[0].strength, 4 * 255 / 10);
    EXPECT_EQ(weather().items[2].id, weather().items[3].id) << "a storm is two items under one number";
    EXPECT_EQ(weather().items[3].strength, 6);
    EXPECT_EQ(weather().items[3].strikeLevel, 8);
    const WeatherItem& meteorRain = weather().items[4];
    EXPECT_EQ(meteorRain.strength, 4);
    EXPECT_EQ(meteorRain.strikeLevel, 5);
    EXPECT_GE(meteorRain.angle, 48) << "the slope is drawn";
    EXPECT_LE(meteorRain.angle, 64);
    EXPECT_EQ(weather().items[5].direction, 0xFF);
}

TEST_F(WeatherNatives, WithoutTheMissionObjectNothingIsMade)
{
    // Three ways to have no world: the null handle, a number that is no object and, further down,
    // a mission script whose world is cut off.
    Call(890, 0, {40, 60, 20, 1, 2, 3, 4});
    Call(888, 12345, {40, 60, 20, 1, 2, 3, 4, 6, 8});
    Call(884, 0, {40, 60, 5});
    EXPECT_EQ(weather().items.GetSize(), 0);
    world->missionScript->world = nullptr;
    Call(886, mission, {1, 2, 3, 4, 5});
    EXPECT_EQ(weather().items.GetSize(), 0) << "a mission without its world";
    // Linked again so that TearDown finds the world as SetUp left it.
    world->missionScript->world = world.get();
}

TEST_F(WeatherNatives, RainKeepsItsRadiusIntensityAndPhasesInBounds)
{
    struct SCase
    {
        int32_t radius, intensity, phase;
        int32_t sectors, strength, phaseKept;
    };
    // Radius is kept in sectors of four cells, so 20 gives 5 and 127 gives 31 with the rest
    // dropped. Strength is intensity * 255 / 10, also rounded down: 5 gives 127 and 1 gives 25.
    const SCase cases[] = {
        {2, 5, 3, 1, 127, 3},       // radius below 4 becomes 4
        {200, 5, 3, 31, 127, 3},    // 128 and more becomes 127
        {131, 5, 3, 31, 127, 3},    // 128 once rounded down to fours
        {127, 0, 0, 31, 25, 1},     // intensity below 1 is 1, phases of 0 are 1
        {20, 15, 7, 5, 255, 7},     // above 10 is 10
    };
    for (const SCase& c : cases) {
        // Emptied for each case so that item 0 is the one just made.
        weather().items.SetSize(0);
        Call(890, mission, {40, 60, c.radius, c.phase, c.phase, c.phase, c.intensity});
        ASSERT_EQ(weather().items.GetSize(), 1);
        const WeatherItem& rain = weather().items[0];
        EXPECT_EQ(rain.radius, c.sectors) << c.radius;
        EXPECT_EQ(rain.strength, c.strength) << c.intensity;
        EXPECT_EQ(rain.rise, c.phaseKept) << c.phase;
        EXPECT_EQ(rain.fall, c.phaseKept) << c.phase;
        // The position is in sectors as well: 40 / 4 = 10 and 60 / 4 = 15.
        EXPECT_EQ(rain.x, 10);
        EXPECT_EQ(rain.y, 15);
    }
}

TEST_F(WeatherNatives, StrikesAndMeteorsOffTheWorldAreReported)
{
    ClearTextConsole();
    // The world is 64 cells wide, so 63 is the last x and 64 the first one outside. The other call
    // fails on y, one below 0. Each line is checked straight after its call, since just the last
    // one is read.
    Call(885, mission, {64, 5, 5});
    EXPECT_EQ(LastConsoleLine(), "Error in script -> (" + Hex(mission) + ")->Lighting(64,5,5)");
    Call(884, mission, {5, -1, 3});
    EXPECT_EQ(LastConsoleLine(), "Error in script -> (" + Hex(mission) + ")->Meteor(5,-1,3)");
}

// A hostile script handing the ends of the 32-bit range to every weather native: nothing wraps (the sanitizer
// build stops on a signed overflow), far positions strike nothing, and every item still ends.
TEST_F(WeatherNatives, ExtremeNumbersNeitherOverflowNorOutliveTheirEnd)
{
    constexpr int32_t kMax = 0x7FFFFFFF;
    // Written as a sum because 2147483648 does not fit a 32-bit int before the minus is applied.
    constexpr int32_t kMin = -kMax - 1;
    struct Case
    {
        uint32_t index;
        int32_t count;
    };
    // The count is that of the numbers after the mission handle, so each is one less than the
    // native's argWords.
    const Case cases[] = {{890, 7}, {889, 7}, {888, 9}, {887, 8}, {886, 5}, {885, 3}, {884, 3}};
    for (int32_t value : {kMax, kMin})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.index << " with " << value);
            Call(c.index, mission, std::vector<int32_t>(size_t(c.count), value));
            // On the world, at the most strength.
            if (c.index == 884 || c.index == 885)
                Call(c.index, mission, {40, 60, value});
        }
    // Without this the empty list at the end would prove nothing.
    ASSERT_GT(weather().items.GetSize(), 0);
    for (int i = 0; i < 300; ++i)
        weather().Tick();
    // Late in their lives, where the strength of a long rise or fall is scaled.
    for (int32_t i = 0; i < weather().items.GetSize(); ++i) {
        WeatherItem& item = weather().items[i];
        // Puts each item 300 short of the largest number, with its next update one step later. The
        // 400 ticks that follow are more than that, so an item has to end before its age could
        // pass the limit.
        item.age = item.lastUpdate = kMax - 300;
        item.nextUpdate = kMax - 299;
    }
    for (int i = 0; i < 400; ++i)
        weather().Tick();
    EXPECT_EQ(weather().items.GetSize(), 0);
}

} // namespace
