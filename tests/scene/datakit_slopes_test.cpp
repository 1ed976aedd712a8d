// The hilly sample level with its escarpment: a camera at the foot of it, looking from the plain, lowers its tilt
// until its eye clears the heights, and floats over the hills.
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "foundation/vfs_file.h"
#include "platform/file.h"
#include "scene/camera/camera_input.h"
#include "scene/camera_fixture.h"
#include "world/level_file.h"
#include "world/world_grids.h"

#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace {

TEST_F(CameraTest, OnTheSampleEscarpmentTheTiltFallsUntilTheEyeIsClear)
{
    const std::string folder = testing::TempDir() + "vantrel_datakit_slopes_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "levels", folder}, {}, folder + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Levels/Slopes.lnd", bytes));
    MountTestFile("Levels\\Slopes.lnd", bytes);
    std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByName("Levels\\Slopes.lnd", kStreamRead));
    ASSERT_NE(file, nullptr);
    LevelFileData level;
    ASSERT_TRUE(ReadLevelBody(*file, kLevelChunk, level));
    ASSERT_EQ(level.width, 64u);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            HeightGrid.At(int(x), int(y)) = level.heights[y * 64 + x];
    world->border = int32_t(level.border);
    EXPECT_GT(level.heights[44 * 64 + 30] - level.heights[34 * 64 + 30], 3500) << "the escarpment";

    const int32_t view = AddView(0);
    CameraState& s = State(view);
    ResetCameraHeight(view);
    ApplyCamera(s, 30, 33, 12, 0, 1.0f);
    EXPECT_LT(s.tilt, 0.9f) << "the eye would sink into the escarpment";
    EXPECT_GE(s.tilt, CameraSettings.viewAngleMin);
    const float eyeX = s.x - s.zoom * std::sin(s.tilt) * std::sin(s.heading);
    const float eyeY = s.y + s.zoom * std::sin(s.tilt) * std::cos(s.heading);
    const bool clear = s.groundLevel + s.zoom * std::cos(s.tilt) >= CameraGroundHeight(*world, eyeX, eyeY, 0) + 3;
    EXPECT_TRUE(clear || s.tilt == CameraSettings.viewAngleMin);

    // Turned away from it, over the hills, the full tilt stays and the level follows the ground.
    ResetCameraHeight(view);
    ApplyCamera(s, 30, 20, 12, 3.14159f, 1.0f);
    EXPECT_FLOAT_EQ(s.tilt, 1.0f);
    EXPECT_NEAR(s.groundLevel, CameraGroundHeight(*world, 30, 20, 0), 0.02f) << "at once, the old speed dying away";
    EXPECT_LT(s.groundLevel, 2100.0f / 256) << "in a hollow of the hills";
}

} // namespace

#endif
