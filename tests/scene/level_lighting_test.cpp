// The level lighting file and the day cycle: the file's sections and blocks (and the ways they fail), the
// reset values, the blend between keys at the step edges, the sun's path and the underground override.
#include "fixtures/mounted_file.h"
#include "foundation/file_system.h"
#include "foundation/memory_stream.h"
#include "render/renderer_state.h"
#include "scene/day_lighting.h"
#include "scene/graph_settings.h"
#include "scene/level_lighting.h"
#include "scene/light_keys.h"
#include "scene/terrain_shading.h"
#include "scene/texture/texture_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace level_lighting_test {

// Runs short lighting texts through the section reader, the block reader and the loader, then
// checks the globals they fill: the light keys, the fog type and the sun angle. The day cycle
// tests go on from there, giving the six keys distinct values, asking for the light at one day
// step and comparing the blended result with its copies in the render state and the scene light.
// Since all of this is global state, the fixture saves the keys, fog type and settings before each
// test and restores them afterwards. Each test must therefore set its own starting values after
// the fixture's reset.
int32_t ReadText(const std::string& text)
{
    std::vector<char> bytes(text.begin(), text.end());
    // The terminating zero is in the buffer but not in the size below, so the stream ends at the
    // last character of the text.
    bytes.push_back(0);
    void* block = bytes.data();
    int32_t size = int32_t(text.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    return ReadLevelLighting(stream);
}

// Gives each test the reset values as its starting point. DayLighting is not saved, so a test must
// not rely on what an earlier one left there.
class LevelLighting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The three copies must be taken before the reset, which overwrites the globals they come
        // from.
        savedSettings = GraphSettings;
        savedKeys = LightKeys;
        savedFogType = LevelFogType;
        ResetLevelLightKeys();
    }
    void TearDown() override
    {
        // Back to what the tests before found, not to the reset values: the console's tests expect the start ones.
        ResetLevelLightKeys();
        // These assignments have to follow the reset. In the opposite order the reset would wipe
        // out the values just restored.
        GraphSettings = savedSettings;
        LightKeys = savedKeys;
        LevelFogType = savedFogType;
    }
    GraphSettingValues savedSettings;
    LightKeyTables savedKeys;
    int32_t savedFogType = 0;
};

TEST_F(LevelLighting, ResetGivesTheStartValuesAndABlackFog)
{
    // One value of each kind is spoiled first, so the checks below fail if the reset skips it.
    LightKeys.diffuse[2][0] = 9.0f;
    LevelFogType = 1;
    GraphSettings.sunLightAngle = 10;
    DayLighting.fogColour[1] = 0.5f;
    ResetLevelLightKeys();
    // Comparing the bytes covers every key in the tables and demands exact equality, with no float
    // tolerance.
    EXPECT_EQ(0, std::memcmp(&LightKeys, &kLightKeyStartValues, sizeof LightKeys));
    EXPECT_EQ(0, LevelFogType);
    EXPECT_EQ(35, GraphSettings.sunLightAngle);
    EXPECT_EQ(0.0f, DayLighting.fogColour[1]);
    EXPECT_FLOAT_EQ(4.0f, LightKeys.fogA[2]);
    EXPECT_FLOAT_EQ(255.0f, LightKeys.snowflake[0][3]);
}

// The six lines of a block fill the keys by position, not by the number in their name:
// "ambient=5,5,5" comes sixth and lands in key 5, "FogParameter=7,8,9" comes first and lands in
// key 0. A line that is no key still uses up its position, while a comment line does not, which is
// why RainDropColor5 reaches key 5 after four filler lines.
TEST_F(LevelLighting, ReadsEverySectionEntry)
{
    const std::string text = "// a comment line\r\n"
                             "TERRAIN\r\n"
                             "{\r\n"
                             "\r\n"
                             "  FogType: Black  \r\n"
                             "SunLightAngle 20\r\n"
                             "ambients 6\n{\n"
                             "ambient0 0.1,0.2,0.3\nambient1 1,1,1\nambient2 2,2,2\n"
                             "ambient3 3,3,3\nambient4 4,4,4\nambient=5,5,5\n}\n"
                             "RainDropColors 6\n{\n"
                             "RainDropColor0 1,1,1,0.5\n// between keys\nnot a key\nnot a key\nnot a key\n"
                             "not a key\nRainDropColor5 0.25, 0.5, 0.75, 1\n}\n"
                             "FogParameters 6\n{\n"
                             "FogParameter=7,8,9\nx\nx\nx\nx\nFogParameter5 -1,-2,-3\n}\n"
                             "SnowflakeEndColors 6\n{\nx\nx\nx\nx\nx\nSnowflakeEndColor 0,0,0,0.2\n}\n"
                             "Unknown stuff\n"
                             "}\n"
                             "diffuses 6\n{\ndiffuse0 9,9,9\n";
    EXPECT_EQ(1, ReadText(text));
    EXPECT_EQ(1, LevelFogType);
    EXPECT_EQ(20, GraphSettings.sunLightAngle);
    EXPECT_FLOAT_EQ(0.2f, LightKeys.ambient[0][1]);
    EXPECT_FLOAT_EQ(5.0f, LightKeys.ambient[5][2]);
    // The fourth number of a colour is stored times 255, so 0.5 becomes 127.5. The first three are
    // stored as written.
    const float rain0[4] = {1, 1, 1, 127.5f};
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(rain0[c], LightKeys.rainDrop[0][c]) << c;
    EXPECT_FLOAT_EQ(0.75f, LightKeys.rainDrop[5][2]);
    EXPECT_FLOAT_EQ(255.0f, LightKeys.rainDrop[5][3]);
    // Lines that are not key lines keep their keys.
    EXPECT_EQ(0, std::memcmp(LightKeys.rainDrop[1], kLightKeyStartValues.rainDrop[1], sizeof(float) * 4));
    // A fog line is spread over three tables: its first number goes to fogA, the second to fogB
    // and the third to fogC, all at the same key.
    EXPECT_FLOAT_EQ(7.0f, LightKeys.fogA[0]);
    EXPECT_FLOAT_EQ(8.0f, LightKeys.fogB[0]);
    EXPECT_FLOAT_EQ(-3.0f, LightKeys.fogC[5]);
    EXPECT_FLOAT_EQ(51.0f, LightKeys.snowflakeEnd[5][3]);
    // After the section's brace nothing more is read.
    EXPECT_FLOAT_EQ(kLightKeyStartValues.diffuse[0][0], LightKeys.diffuse[0][0]);
}

// "Black" gives 1 and "any" gives 0 in either letter case, after an equals sign or spaces. Another
// word leaves the value alone, as "grey" does with the 1 set before it; this also shows that
// reading a text does not reset the fog type first.
TEST_F(LevelLighting, FogTypeValues)
{
    const struct
    {
        const char* line;
        int32_t before;
        int32_t after;
    } cases[] = {
        {"FogType=black", 0, 1}, {"FogType BLACK", 0, 1}, {"fogtype=Any", 1, 0},
        {"FogType=grey", 1, 1},  {"FogType=", 0, 0},      {"FogType  any", 1, 0},
    };
    for (const auto& c : cases) {
        LevelFogType = c.before;
        ReadText(std::string("terrain\n{\n") + c.line + "\n}\n");
        EXPECT_EQ(c.after, LevelFogType) << c.line;
    }
}

// Numbers outside 0 to 64 are held to the nearer end, so 200 gives 64 and -5 gives 0. An empty
// value keeps the 35 set before the read. Spaces after the equals sign are skipped, but a space
// before it yields 0, not 12.
TEST_F(LevelLighting, SunLightAngleIsKeptToTheConsoleRange)
{
    const struct
    {
        const char* line;
        int32_t angle;
    } cases[] = {
        {"SunLightAngle=0", 0}, {"SunLightAngle=64", 64}, {"SunLightAngle=200", 64},
        {"SunLightAngle=-5", 0}, {"SunLightAngle=", 35},  {"SunLightAngle=  12", 12}, {"SunLightAngle =12", 0},
    };
    for (const auto& c : cases) {
        GraphSettings.sunLightAngle = 35;
        ReadText(std::string("terrain\n{\n") + c.line + "\n}\n");
        EXPECT_EQ(c.angle, GraphSettings.sunLightAngle) << c.line;
    }
}

// The refused block is not skipped as a whole. Its lines are taken as unknown section lines, and
// its closing brace then counts as the section's own, so SunLightAngle=3 is never reached and the
// angle stays 35. The read still reports success.
TEST_F(LevelLighting, ABlockCountOtherThanSixFailsAndItsBraceEndsTheSection)
{
    const std::string text = "terrain\n{\nambients 5\n{\nambient0 9,9,9\nambient1 9,9,9\nambient2 9,9,9\n"
                             "ambient3 9,9,9\nambient4 9,9,9\nambient5 9,9,9\n}\nSunLightAngle=3\n}\n";
    EXPECT_EQ(1, ReadText(text));
    EXPECT_EQ(0, std::memcmp(LightKeys.ambient, kLightKeyStartValues.ambient, sizeof LightKeys.ambient));
    EXPECT_EQ(35, GraphSettings.sunLightAngle);
}

TEST_F(LevelLighting, BlockReadersReportTheirFailures)
{
    // Keys 0 and 2 show how far a block got before it failed. Their start values are 0.05 and
    // 0.25, so either number in a row means that key was not written.
    const struct
    {
        const char* block;
        int32_t result;
        float key0;
        float key2;
    } cases[] = {
        {"diffuses 6\n{\ndiffuse0 1,1,1\nd\ndiffuse2 2,2,2\nd\nd\nd\n}\n", 1, 1, 2},
        // Two numbers: the block stops at that line; the key before it stays.
        {"diffuses 6\n{\ndiffuse0 1,1,1\nd\ndiffuse2 2,2\nd\nd\nd\n}\n", 0, 1, 0.25f},
        {"diffuses 6\n[\ndiffuse0 1,1,1\nd\nd\nd\nd\nd\n}\n", 0, 0.05f, 0.25f},
        // No closing brace after the six: the keys read stay.
        {"diffuses 6\n{\ndiffuse0 1,1,1\nd\ndiffuse2 2,2,2\nd\nd\nd\nd\n", 0, 1, 2},
        {"diffuses\n{\n", 0, 0.05f, 0.25f},
        {"diffuses 6\n{\ndiffuse0\n", 0, 0.05f, 0.25f},
    };
    for (const auto& c : cases) {
        // A failed block keeps the keys it has already read, so without a reset here one case
        // would leak into the next.
        ResetLevelLightKeys();
        std::vector<char> bytes(c.block, c.block + std::strlen(c.block) + 1);
        void* block = bytes.data();
        int32_t size = int32_t(std::strlen(c.block));
        CMemoryStream stream(&block, &size, kStreamRead);
        char line[kLightingLineSize] = {};
        // The block reader expects its header line to be read already and passed in; it goes on
        // from the line after it.
        stream.ReadLine(line, kLightingLineSize - 1, kLineComments, nullptr);
        EXPECT_EQ(c.result, ReadColourKeyBlock(stream, line, "diffuses", "diffuse", LightKeys.diffuse)) << c.block;
        EXPECT_FLOAT_EQ(c.key0, LightKeys.diffuse[0][0]) << c.block;
        EXPECT_FLOAT_EQ(c.key2, LightKeys.diffuse[2][0]) << c.block;
    }
}

// The result is 0 unless the terrain name is followed by an opening brace. The last text holds a
// valid fog entry, yet under another section name it is not applied.
TEST_F(LevelLighting, AWrongHeaderKeepsTheResetValues)
{
    for (const char* text : {"", "terrain\n", "terrain\nambients 6\n", "level\n{\nFogType black\n}\n"}) {
        LevelFogType = 0;
        EXPECT_EQ(0, ReadText(text)) << text;
        EXPECT_EQ(0, LevelFogType);
    }
    // A section without its closing brace ends with the file.
    EXPECT_EQ(1, ReadText("terrain\n{\nFogType black"));
    EXPECT_EQ(1, LevelFogType);
}

// The caller passes the texture's path, and the lighting is read from the file of the same name
// ending in .lgh.
TEST_F(LevelLighting, LoadReadsTheFileBesideTheTerrainTexture)
{
    TextureFileImage image;
    image.texels.assign(1, 0xFF808080u);
    MountTestFile("Terrains\\LightTest.tex", WriteTextureFileBytes(image));
    const std::string lgh = "terrain\n{\nFogType black\nSunLightAngle 12\n}\n";
    MountTestFile("Terrains\\LightTest.lgh", std::vector<uint8_t>(lgh.begin(), lgh.end()));
    MountTestFile("Terrains\\NoLight.tex", WriteTextureFileBytes(image));

    // The spoiled key is absent from the lighting file, so its return to 0.25 shows that loading
    // resets the keys before reading.
    LightKeys.ambient[0][0] = 7.0f;
    EXPECT_EQ(1, LoadLevelLighting("Terrains\\LightTest.tex"));
    EXPECT_EQ(1, LevelFogType);
    EXPECT_EQ(12, GraphSettings.sunLightAngle);
    EXPECT_FLOAT_EQ(0.25f, LightKeys.ambient[0][0]);

    // No lighting file: the reset values, and success.
    EXPECT_EQ(1, LoadLevelLighting("Terrains\\NoLight.tex"));
    // The previous load left 1 and 12 here, so a missing file must still cause the reset.
    EXPECT_EQ(0, LevelFogType);
    EXPECT_EQ(35, GraphSettings.sunLightAngle);

    ReleaseTerrainTextures();
    for (const char* name : {"Terrains\\LightTest.tex", "Terrains\\LightTest.lgh", "Terrains\\NoLight.tex"})
        CFileSystem::Global().RemoveEntry(name);
}

class DayCycle : public LevelLighting
{
protected:
    void SetUp() override
    {
        LevelLighting::SetUp();
        // Keys that differ from each other, so every blend shows.
        for (int k = 0; k < 6; ++k)
            for (int c = 0; c < 3; ++c) {
                // Channel 2 lies 0.2 above channel 0 in every key, so any blend keeps that
                // distance, and the blend test relies on it.
                LightKeys.diffuse[k][c] = float(k) + 0.1f * float(c);
                LightKeys.ambient[k][c] = 10.0f * float(k);
                BedDiffuseKeys[k][c] = 0.0f;
            }
        // With this setting on, the bed colours would be forced to 1 whatever the bed keys hold.
        GraphSettings.bedBright = 0;
    }
    void TearDown() override
    {
        // The bed keys and the scene light are changed by these tests but are not among the values
        // the base fixture saves.
        ResetSceneLightTables();
        LevelLighting::TearDown();
    }
};

// Each key spans 86 steps, so six keys make a day of 516, steps 0 to 515. Step 85 is 85/86 of the
// way from key 0 to key 1, and step 86 is exactly key 1. Step 515 is 5 * 86 + 85, so it lies 85/86
// of the way from key 5 back to key 0, at about 0.058.
TEST_F(DayCycle, BlendsTheTwoKeysAroundTheStep)
{
    const struct
    {
        int32_t step;
        float diffuse;
        float ambient;
    } cases[] = {
        {0, 0.0f, 0.0f},
        {85, 85.0f / 86.0f, 850.0f / 86.0f},
        {86, 1.0f, 10.0f},
        {172, 2.0f, 20.0f},
        // The last key blends back towards the first.
        {515, 5.0f - 5.0f * 85.0f / 86.0f, 50.0f - 50.0f * 85.0f / 86.0f},
    };
    for (const auto& c : cases) {
        UpdateSceneLightAt(c.step, false);
        EXPECT_EQ(c.step, DayLighting.dayStep);
        EXPECT_NEAR(c.diffuse, DayLighting.diffuse[0], 1e-4) << c.step;
        EXPECT_NEAR(c.diffuse + 0.2f, DayLighting.diffuse[2], 1e-4) << c.step;
        EXPECT_NEAR(c.ambient, DayLighting.ambient[1], 1e-3) << c.step;
        EXPECT_EQ(DayLighting.diffuse[0], RenderState.DiffuseColour[0]);
        EXPECT_EQ(DayLighting.diffuse[0], RenderState.DiffuseColourCopy[0]);
        EXPECT_EQ(DayLighting.ambient[1], RenderState.AmbientColour[1]);
        EXPECT_EQ(DayLighting.diffuse[1], SceneLight.sun[1]);
    }
}

// The cases fit a day of 16384 ticks that starts 43 ticks before the clock's multiple. Tick 0 is
// then 43 * 516 / 16384 = 1.35, cut to step 1, and tick 8149 is 8192 ticks into the day, exactly
// step 258.
TEST_F(DayCycle, DayStepFollowsTheGameClock)
{
    const struct
    {
        uint32_t tick;
        int32_t step;
    } cases[] = {{0, 1}, {16341, 0}, {8149, 258}, {16383, 1}, {16384 + 8149, 258}, {16340, 515}};
    for (const auto& c : cases)
        EXPECT_EQ(c.step, DayStepOfTick(c.tick)) << c.tick;
}

TEST_F(DayCycle, TheSunsPath)
{
    // The sun turns by pi / 258 a step, so step 129 is a quarter turn. The shadow length is 0 with
    // the sun overhead and 1 with it on the horizon. Shadow directions count 256 to a turn and run
    // backwards: at angle 64, step 200 gives 256 - 200 * 256 / 516 = 156.8, rounded to 157.
    const struct
    {
        int32_t angle;
        int32_t step;
        float x, y, z;
        float shadowLength;
        int32_t shadowDirection;
    } cases[] = {
        // Angle 0: through the zenith at midday.
        {0, 129, 1.0f, 0.0f, 0.0f, 1.0f, 192},
        {0, 0, 0.0f, 0.0f, 1.0f, 0.0f, 192},
        // Angle 64: along the horizon all day.
        {64, 0, 0.0f, -1.0f, 0.0f, 1.0f, 0},
        {64, 200, float(std::sin(200 * 0.012176705426356588)), float(-std::cos(200 * 0.012176705426356588)), 0.0f,
         1.0f, 157},
        // Out of range: held to 64.
        {300, 0, 0.0f, -1.0f, 0.0f, 1.0f, 0},
    };
    for (const auto& c : cases) {
        GraphSettings.sunLightAngle = c.angle;
        UpdateSceneLightAt(c.step, false);
        EXPECT_NEAR(c.x, DayLighting.sunDirection[0], 1e-5) << c.angle << " " << c.step;
        EXPECT_NEAR(c.y, DayLighting.sunDirection[1], 1e-5) << c.angle << " " << c.step;
        EXPECT_NEAR(c.z, DayLighting.sunDirection[2], 1e-5) << c.angle << " " << c.step;
        EXPECT_NEAR(c.shadowLength, DayLighting.shadowLength, 1e-5) << c.angle << " " << c.step;
        EXPECT_EQ(c.shadowDirection, DayLighting.shadowDirection) << c.angle << " " << c.step;
        EXPECT_EQ(DayLighting.sunDirection[2], RenderState.SunDirection[2]);
    }
    GraphSettings.sunLightAngle = 35;
    UpdateSceneLightAt(300, false);
    // An angle and step between the special cases must still give a direction of length 1.
    const float* d = DayLighting.sunDirection;
    EXPECT_NEAR(1.0f, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1e-5);
}

TEST_F(DayCycle, UndergroundAndBrightBedOverrides)
{
    // Step 258 is 3 * 86, exactly key 3, so values set in that key come through unblended.
    LightKeys.fogColour[3][0] = 0.7f;
    UndergroundLightColour[0] = 0.4f;
    UpdateSceneLightAt(258, true);
    EXPECT_EQ(0.0f, DayLighting.fogColour[0]);
    EXPECT_EQ(0.0f, DayLighting.ambient[0]);
    EXPECT_EQ(0.0f, DayLighting.bedAmbient[0]);
    EXPECT_FLOAT_EQ(0.4f, DayLighting.diffuse[0]);
    EXPECT_FLOAT_EQ(0.4f, DayLighting.bedDiffuse[0]);
    EXPECT_FLOAT_EQ(0.4f, RenderState.DiffuseColourCopy[0]);
    // The mesh transforms blend below-ground vertices towards the bed colours of the same light.
    EXPECT_FLOAT_EQ(0.4f, RenderState.BedDiffuseColour[0]);
    EXPECT_EQ(0.0f, RenderState.BedAmbientColour[0]);
    // Underground the direction is not of unit length, so code that uses it there must not assume
    // so.
    EXPECT_FLOAT_EQ(1.7f, DayLighting.sunDirection[2]);
    UndergroundLightColour[0] = 0.3f;

    GraphSettings.bedBright = 1;
    UpdateSceneLightAt(258, false);
    EXPECT_EQ(1.0f, DayLighting.bedDiffuse[2]);
    EXPECT_EQ(1.0f, DayLighting.bedAmbient[0]);
    EXPECT_EQ(1.0f, RenderState.BedDiffuseColour[2]);
    // The same step above ground shows the key's fog again: the underground override changes the
    // results and leaves the keys as they are.
    EXPECT_FLOAT_EQ(0.7f, DayLighting.fogColour[0]);
    GraphSettings.bedBright = 0;
    BedAmbientKeys[3][1] = 0.5f;
    UpdateSceneLightAt(258, false);
    EXPECT_FLOAT_EQ(0.5f, DayLighting.bedAmbient[1]);
}

// The lowest byte is channel 0, so 0x00402010 gives 16, 32 and 64. Each byte is divided by 256,
// not 255, so a full byte gives 255/256 and never quite reaches 1.
TEST_F(DayCycle, PackedSceneLight)
{
    const float direction[3] = {0.0f, 0.6f, 0.8f};
    SetSceneLight(0x00402010u, 0x00FF8000u, direction);
    EXPECT_FLOAT_EQ(16.0f / 256.0f, SceneLight.ambient[0]);
    EXPECT_FLOAT_EQ(64.0f / 256.0f, SceneLight.ambient[2]);
    EXPECT_FLOAT_EQ(128.0f / 256.0f, SceneLight.sun[1]);
    EXPECT_FLOAT_EQ(255.0f / 256.0f, SceneLight.sun[2]);
    EXPECT_FLOAT_EQ(0.8f, SceneLight.direction[2]);
}

} // namespace level_lighting_test
