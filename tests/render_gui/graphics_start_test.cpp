// The scene renderer's start and stop on the system's OpenGL (run under Xvfb with Mesa's software renderer),
// twice in a row, and one frame drawn through the frame routine and read back from the screen.
#include "fixtures/leak_check_pause.h"
#include "fixtures/mounted_file.h"
#include "fixtures/render_registry.h"
#include "foundation/file_system.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/opengl/opengl_device.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/texel_calibration.h"
#include "scene/camera/camera_view.h"
#include "scene/day_lighting.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"
#include "scene/status_meshes.h"
#include "scene/texture/texture.h"
#include "scene/texture/texture_file_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace graphics_start_test {

// Starts and stops the whole scene renderer on a real OpenGL window and checks the globals it
// fills and empties, then draws one frame and reads single pixels back. Each test gets a fresh
// window and device list, and the start picks its device through the registry values written in
// SetUp. The settings, cameras, shown texture name and foreground override are process-wide, so
// SetUp saves or resets what the tests change and TearDown puts it back after stopping the
// graphics.
class GraphicsStart : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(plat::StartVideo(&error)) << error;
    }
    static void TearDownTestSuite() { plat::StopVideo(); }

    void SetUp() override
    {
        // As in the other drawing suites: Mesa keeps allocations no suppression by library name can see.
        PauseLeakCheck();
        std::string error;
        ASSERT_TRUE(window.Create("Vantrel", 640, 480, plat::WindowOpenGL, &error)) << error;
        GraphicsDeviceList.SetSize(0);
        MonitorList.SetSize(0);
        EnumerateMonitors();
        ListOpenGLDevices(&window);
        reg.SetString(plat::Hive::CurrentUser, "Graphics\\Default", "Renderer", "OpenGL Hardware");
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Width", 640);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Height", 480);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "BitDepth", 32);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "RendererType", 1);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "ManualAdjust", 1);
        // StartGraphics writes into these settings, as the first test checks, so the copy has to
        // be taken before it runs.
        savedSettings = GraphSettings;
        ResetCameras();
    }
    void TearDown() override
    {
        // Runs also after a test that has already stopped the graphics or whose start failed, so
        // stopping twice has to work.
        StopGraphics(1);
        // -1 takes the override away again; the frame test sets it to 1.
        plat::SetForegroundOverride(-1);
        GraphSettings = savedSettings;
        ShownTextureName() = "";
        GraphicsDeviceList.SetSize(0);
        window.Destroy();
        ResumeLeakCheck();
    }

    RenderRegistryFixture reg;
    plat::Window window;
    GraphSettingValues savedSettings;
};

TEST_F(GraphicsStart, StartsAndStopsTwice)
{
    TextureFileImage image;
    image.texels.assign(1, 0xFF405060u);
    MountTestFile("Textures\\Leader.tex", WriteTextureFileBytes(image));
    // The second pass shows that a stop leaves nothing behind that hinders the next start.
    for (int pass = 0; pass < 2; ++pass) {
        // These three values differ on purpose from the ones expected below (0 against 1, 12
        // against 35, 0 against 0.707). Without resetting them, the second pass would succeed on
        // values left by the first.
        GraphSettings.selection = 0;
        GraphSettings.sunLightAngle = 12;
        UndergroundLightDirection[0] = 0.0f;
        ASSERT_EQ(1, StartGraphics(FindDefaultDevice(), &window)) << pass;
        EXPECT_EQ(1, RenderState.RendererOpen);
        EXPECT_EQ(1, GraphSettings.selection);
        EXPECT_EQ(1, GraphSettings.objectShadows);
        EXPECT_EQ(0, GraphSettings.showTemperature);
        EXPECT_EQ(35, GraphSettings.sunLightAngle);
        EXPECT_FLOAT_EQ(0.707f, UndergroundLightDirection[0]);
        EXPECT_EQ(200, VisibleGroundObjects.GetSize());
        EXPECT_EQ(200, LateObjects.GetSize());
        ASSERT_NE(nullptr, GlobalTextures.leader);
        // A count of one means the global is the only holder; a reference kept from the first pass
        // would show here.
        EXPECT_EQ(1, GlobalTextures.leader->refCount);
        ASSERT_NE(nullptr, GlobalTextures.banner);
        EXPECT_EQ(16u, GlobalTextures.banner->images.size());
        // Image 15 is the last of the sixteen, so this looks at the far end of the set rather than
        // at its first image.
        EXPECT_EQ(0u, GlobalTextures.banner->images[15]->pixels[1023]);
        EXPECT_EQ(FindTextureIndex("Textures\\Banner.tex") >= 0, true);

        StopGraphics(1);
        EXPECT_EQ(0, RenderState.RendererOpen);
        EXPECT_EQ(nullptr, GlobalTextures.leader);
        EXPECT_EQ(nullptr, GlobalTextures.banner);
        EXPECT_EQ(nullptr, StatusMeshes[0]);
        // -1 means not found: the stop has to take the banner out of the texture list too, not
        // just clear the pointer.
        EXPECT_EQ(-1, FindTextureIndex("Textures\\Banner.tex"));
    }
    // The file system is global, so a file mounted for one test would still be there for the next.
    CFileSystem::Global().RemoveEntry("Textures\\Leader.tex");
    // A device that cannot start loads nothing.
    EXPECT_EQ(0, StartGraphics(99, &window));
    // The loop above left the pointer null, so a non-null value could only come from the failed
    // start.
    EXPECT_EQ(nullptr, GlobalTextures.banner);
}

TEST_F(GraphicsStart, AFrameReachesTheScreen)
{
    TextureFileImage image;
    // The size must agree with the texel count below: 2 x 2 = 4.
    image.width = image.height = 2;
    image.texels.assign(4, 0xFFFF0000u); // red
    MountTestFile("Textures\\Probe.tex", WriteTextureFileBytes(image));
    ASSERT_EQ(1, StartGraphics(FindDefaultDevice(), &window));
    TexelCalibrationRequested = 0;
    // Makes the window count as the foreground one, whatever focus the display gives it.
    plat::SetForegroundOverride(1);
    ShownTextureName() = "Textures\\Probe.tex";
    RenderScene(0);
    // The shown texture covers (0, 0)-(256, 256) of a screen cleared to black (no camera).
    uint32_t inside = 0, outside = 0xFFFFFFFFu;
    // Equal corners read a single pixel. The start values, 0 inside and all ones outside, would
    // fail the checks below if the read wrote nothing.
    Renderer.ReadPixels(128, 128, 128, 128, &inside);
    Renderer.ReadPixels(400, 300, 400, 300, &outside);
    // Red lies in bits 16 to 23 of the texel but in the lowest byte of a pixel read back, with
    // green above it. The margins of 0x0F and 0x10 allow for rounding on the way.
    EXPECT_GE(inside & 0xFF, 0xF0u) << std::hex << inside;
    EXPECT_LE(inside >> 8 & 0xFF, 0x10u) << std::hex << inside;
    // The mask drops the alpha byte, which says nothing about the colour being black.
    EXPECT_EQ(0u, outside & 0x00FFFFFFu) << std::hex << outside;
    CFileSystem::Global().RemoveEntry("Textures\\Probe.tex");
}

} // namespace graphics_start_test
