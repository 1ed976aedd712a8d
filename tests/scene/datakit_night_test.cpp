// The sample terrain's nights against readability: the two night keys must light the ground and tint the far fog
// enough to follow a battle by, and still be a night, bluish and darker than any daylight key.
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "foundation/file_system.h"
#include "foundation/vfs_file.h"
#include "scene/graph_settings.h"
#include "scene/level_lighting.h"
#include "scene/light_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#ifdef VANTREL_DATAKIT

namespace datakit_night_test {

const char kLighting[] = "Terrains\\Zezoz1.lgh";

float Mean(const float (&c)[3])
{
    return (c[0] + c[1] + c[2]) / 3.0f;
}

class DatakitNight : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedKeys = LightKeys;
        savedSettings = GraphSettings;
        savedFogType = LevelFogType;
        const std::string data = testing::TempDir() + "vantrel_datakit_night_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "scene globals", data}, {}, data + ".log"));
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
        ASSERT_NO_FATAL_FAILURE(MountCopyOf(data, kLighting));
        CVfsFile file;
        ASSERT_TRUE(file.Open(kLighting, kStreamRead));
        ResetLevelLightKeys();
        ASSERT_EQ(ReadLevelLighting(file), 1);
        file.Close();
        keys = LightKeys;
    }
    void TearDown() override
    {
        CFileSystem::Global().RemoveEntry(kLighting);
        LightKeys = savedKeys;
        GraphSettings = savedSettings;
        LevelFogType = savedFogType;
    }
    // The ground's colour under a key: ambient where the light does not reach, plus the diffuse where it falls
    // full on the ground.
    void Ground(int key, float (&shade)[3], float (&lit)[3]) const
    {
        for (int c = 0; c < 3; ++c) {
            shade[c] = keys.ambient[key][c];
            lit[c] = keys.ambient[key][c] + keys.diffuse[key][c];
        }
    }

    LightKeyTables keys{};
    LightKeyTables savedKeys{};
    GraphSettingValues savedSettings;
    int32_t savedFogType = 0;
};

TEST_F(DatakitNight, TheNightKeysLightTheGroundAndTheFogEnoughToReadABattle)
{
    for (int key : {0, 1}) {
        SCOPED_TRACE(key);
        float shade[3], lit[3];
        Ground(key, shade, lit);
        EXPECT_GE(Mean(lit), 0.5f) << "ground facing the light";
        EXPECT_GE(Mean(shade), 0.35f) << "ground turned from the light";
        EXPECT_GE(Mean(keys.fogColour[key]), 0.15f) << "the far ground fades into this";
    }
}

TEST_F(DatakitNight, TheNightKeysStayBluishAndDarkerThanTheDay)
{
    for (int key : {0, 1}) {
        SCOPED_TRACE(key);
        float shade[3], lit[3];
        Ground(key, shade, lit);
        EXPECT_GT(lit[2], lit[0]);
        EXPECT_GT(lit[2], lit[1]);
        EXPECT_GT(keys.fogColour[key][2], keys.fogColour[key][0]);
        for (int day : {2, 3, 4}) {
            SCOPED_TRACE(day);
            float dayShade[3], dayLit[3];
            Ground(day, dayShade, dayLit);
            EXPECT_LT(Mean(lit), Mean(dayLit));
            EXPECT_LT(Mean(shade), Mean(dayShade));
            EXPECT_LT(Mean(keys.fogColour[key]), Mean(keys.fogColour[day]));
        }
    }
}

} // namespace datakit_night_test

#endif
