// The ground of the sample level "Valleys" (hills and a lake) drawn through the OpenGL back end at 1024 x 768 on
// Xvfb, once from above, once in the rain, once as a tunnel view and once as a whole frame of the program: each
// picture, reduced to blocks of 32 x 32 pixels, matches its golden within a tolerance. Set VANTREL_WRITE_GOLDEN=1 to write the goldens again from the
// pictures drawn.
#include "fixtures/child_process.h"
#include "fixtures/datakit_map_fixture.h"
#include "fixtures/fake_game_clock.h"
#include "fixtures/map_fixture.h"
#include "fixtures/render_registry.h"
#include "fixtures/valleys_fixture.h"
#include "foundation/file_system.h"
#include "gameview/game_view_services.h"
#include "gameview/input.h"
#include "platform/window.h"
#include "players/world_player.h"
#include "render/device_list.h"
#include "render/graphics_device_init.h"
#include "render/opengl/gl_functions.h"
#include "render/opengl/opengl_device.h"
#include "render/renderer_interface.h"
#include "render/render_statistics.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/cursor_point.h"
#include "scene/day_lighting.h"
#include "scene/graph_settings.h"
#include "scene/frame_routine.h"
#include "scene/startup_services.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_scene_passes.h"
#include "scene/terrain/terrain_state.h"
#include "scene/terrain/tunnel_table.h"
#include "scene/terrain/weather_particles.h"
#include "world/world_grids.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>

namespace terrain_screenshot_test {

const char* const kGolden = VANTREL_SOURCE_DIR "/tests/render_gui/golden/terrain_valleys.txt";
const char* const kFrameGolden = VANTREL_SOURCE_DIR "/tests/render_gui/golden/frame_valleys.txt";

class TerrainScreenshot : public ValleysFixture
{
protected:
    static void SetUpTestSuite() { StartSuite(VANTREL_DATAKIT, "terrain"); }
    static void TearDownTestSuite() { StopSuite(); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        ListOpenGLDevices(&window);
        ASSERT_NO_FATAL_FAILURE(StartDevice("OpenGL Hardware", 32));
        ASSERT_NO_FATAL_FAILURE(LoadValleys());
    }
};

TEST_F(TerrainScreenshot, TheValleysLevelMatchesTheGolden)
{
    // The cursor in the middle of the screen picks the cell the camera looks at.
    CursorScreenX = kWidth / 2.0f;
    CursorScreenY = kHeight / 2.0f;
    const std::vector<uint32_t> pixels = DrawView();
    EXPECT_GT(RenderState.TrianglesDrawn, 1000);
    EXPECT_EQ(TerrainState.pick.layer, 0);
    EXPECT_NEAR(TerrainState.pick.cellX, 86, 2);
    EXPECT_NEAR(TerrainState.pick.cellY, 70, 2);
    ExpectGolden(pixels, kGolden);
}

// A tunnel view over a dug cross of corridors with a hall at its middle: the floor at height 8, the pieces'
// lights, the walls facing the camera opaque and those facing away blended over the corridor.
TEST_F(TerrainScreenshot, ATunnelViewMatchesTheGolden)
{
    for (int y = 58; y <= 82; ++y)
        for (int x = 74; x <= 98; ++x) {
            const bool hall = std::abs(x - 86) <= 2 && std::abs(y - 70) <= 2;
            const bool corridor = x == 86 || y == 70 || (y == 62 && x >= 80 && x <= 92);
            if (hall || corridor) {
                TunnelGrid.Set(x, y, uint8_t(hall ? 0 : 16 + (x + y) % 3));
                CellGrid.At(x, y) |= kCellTunnelLevel;
            }
        }
    for (int y = 64; y <= 76; ++y)
        if (y != 70)
            TunnelGrid.Set(80, y, 65); // rock no tunnel may enter
    TunnelsLoaded = 0; // the first tunnel view reads the file
    TerrainState.tunnelAmbient[0] = TerrainState.tunnelAmbient[1] = TerrainState.tunnelAmbient[2] = 0.35f;
    SetCameraView(0, -1, -1, -1, 1, -1);
    ApplyCamera(CameraStateTable[0], 86, 70, 12, 0.6f, 0.9f);
    CursorScreenX = kWidth / 2.0f;
    CursorScreenY = kHeight / 2.0f;
    const std::vector<uint32_t> pixels = DrawView();
    EXPECT_EQ(TunnelsLoaded, 1);
    EXPECT_EQ(TunnelTable[17].light2.on, 1); // read from the sample file
    EXPECT_EQ(TerrainState.pick.layer, 1);
    EXPECT_GT(RenderState.TrianglesDrawn, 500);
    ExpectGolden(pixels, VANTREL_SOURCE_DIR "/tests/render_gui/golden/tunnel_view.txt");
}

// Rain over the valleys: every visible cell under a full cloud carries its particles, drawn as streaks.
TEST_F(TerrainScreenshot, ARainViewMatchesTheGolden)
{
    // The drops' motion follows the shown frame rate, which a frame drawn earlier in this process may have
    // measured on the real clock: the picture is taken at the rate a fresh start shows.
    const float savedRate = std::exchange(DisplayedFrameRate, 20.0f);
    world->weather.rainCount = 1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            SectorByteGrid.Set(x, y, 255);
    const float drop[4] = {0.85f, 0.85f, 1.0f, 230}, dropEnd[4] = {0.5f, 0.55f, 0.7f, 40};
    std::copy(drop, drop + 4, DayLighting.rainDrop);
    std::copy(dropEnd, dropEnd + 4, DayLighting.rainDropEnd);
    std::srand(11);
    ASSERT_TRUE(SelectCamera(0));
    for (int i = 0; i < 40; ++i) // let the cells fill up
        ASSERT_EQ(DrawTerrainOfView(), 1);
    const std::vector<uint32_t> pixels = DrawView();
    int32_t particles = 0;
    const WeatherCache& cache = CurrentWeatherCache();
    for (int32_t i = 0; i < cache.cells.GetSize(); ++i)
        particles += cache.cells[i].x != kWeatherCellUnused ? cache.cells[i].count : 0;
    EXPECT_GT(particles, 1000);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            SectorByteGrid.Set(x, y, 0);
    world->weather.rainCount = 0;
    ReleaseWeatherCaches();
    DisplayedFrameRate = savedRate;
    ExpectGolden(pixels, VANTREL_SOURCE_DIR "/tests/render_gui/golden/rain_view.txt");
}

// The program's frame draws the ground of every active camera view: the level's own light at the day's first
// step, the interface and the cursor's cell text over it. The clock is the test's, so the terrain detail that
// follows the frame times is the same on every machine.
TEST_F(TerrainScreenshot, AFrameOfTheProgramMatchesTheGolden)
{
    FakeGameClock clock;
    // The frame draws camera views only in a game, and only for a window in the foreground. The mode is set
    // directly: SetGameMode would start the game-tick thread.
    const int32_t mode = GetSessionTables().gameMode;
    GetSessionTables().gameMode = kModeSkirmish;
    plat::SetForegroundOverride(1);
    const GraphSettingValues settings = GraphSettings;
    GraphSettings.mousePointer = 0;
    GraphSettings.speedyClock = 0;
    MouseX = kWidth / 2 * 8;
    MouseY = kHeight / 2 * 8;
    ResetFrameTimes();
    ASSERT_TRUE(SelectCamera(0)); // the frame draws the views of a current camera
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    // The first frame finds the visible area and the camera's depth range; the second is compared, read back
    // before the next frame replaces it.
    for (int frame = 0; frame < 2; ++frame) {
        RenderState.TrianglesDrawn = 0;
        RenderScene(0);
        clock.AdvanceMs(20);
    }
    Renderer.ReadPixels(0, 0, kWidth - 1, kHeight - 1, pixels.data());
    GraphSettings = settings;
    plat::SetForegroundOverride(-1);
    GetSessionTables().gameMode = mode;
    EXPECT_GT(RenderState.TrianglesDrawn, 1000);
    EXPECT_GE(TerrainState.visVertexCount, 100);
    ExpectGolden(pixels, kFrameGolden);
}

} // namespace terrain_screenshot_test

namespace terrain_screenshot_test {

// What the OpenGL ground leaves out: fog, and the alpha of the decals; and where its depths land.
TEST_F(TerrainScreenshot, FogAndDecalAlphaDoNotReachOpenGLAndDepthsFollowTheRange)
{
    const float black[4] = {0, 0, 0, 1};
    const float red[3] = {1, 0, 0};
    auto frame = [&](float decalAlpha, bool fog, float nearZ, std::vector<float>* depths) {
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        for (int n = 0; n < 2; ++n) {
            EXPECT_EQ(Renderer.BeginFrame(black, 1), 1);
            EXPECT_TRUE(SelectCamera(0));
            Renderer.SetFogColor(red);
            Renderer.SetFogEnable(fog ? 1 : 0);
            Renderer.SetDepthRange(nearZ, 1.0f);
            EXPECT_EQ(DrawTerrainOfView(), 1);
            TerrainState.textures[kTerrainTexture]->Select(3, 4096);
            Renderer.SetBlendAlpha();
            if (decalAlpha >= 0)
                Renderer.DrawTerrainDecalColor(80, 64, 92, 76, 86.0f, 70.0f, 16, -6, -6, 6, 6, decalAlpha, 1);
            Renderer.SetBlendOff();
            Renderer.FlushDeferredTriangles(0);
            if (n == 1) {
                Renderer.ReadPixels(0, 0, kWidth - 1, kHeight - 1, pixels.data());
                if (depths) {
                    depths->resize(size_t(kWidth) * kHeight);
                    GL.glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depths->data());
                }
            }
            Renderer.EndFrame(1);
        }
        Renderer.SetDepthRange(0.0f, 1.0f);
        return pixels;
    };
    const std::vector<uint32_t> opaque = frame(1.0f, false, 0.0f, nullptr);
    EXPECT_NE(frame(-1.0f, false, 0.0f, nullptr), opaque); // the decal shows
    EXPECT_EQ(frame(0.5f, false, 0.0f, nullptr), opaque);
    EXPECT_EQ(frame(1.0f, true, 0.0f, nullptr), opaque);

    std::vector<float> depths;
    frame(1.0f, false, 0.5f, &depths);
    size_t drawn = 0;
    for (float d : depths)
        if (d < 1.0f) {
            ++drawn;
            EXPECT_GE(d, 0.5f - 1e-4f);
        }
    EXPECT_GT(drawn, depths.size() / 2);
}

} // namespace terrain_screenshot_test
