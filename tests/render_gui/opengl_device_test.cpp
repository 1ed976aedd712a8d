// The OpenGL back end on the system's OpenGL in a real window (run under Xvfb with Mesa's software renderer).
#include "fixtures/render_registry.h"
#include "foundation/console.h"
#include "platform/audio.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/direct_draw.h"
#include "render/library_binding.h"
#include "render/opengl/gl_functions.h"
#include "render/opengl/opengl_device.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/text_console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives the OpenGL back end from listing through opening, drawing and closing, in a real 640 by
// 480 window. Video starts once for the suite, while the window, the monitor and device lists and
// the registry settings are made anew for each test. The tests share global state: the device
// list, the Renderer slot table, RenderState and the GL function table. A test opens through the
// settings with OpenDefault, and TearDown closes the renderer before the window it draws in goes
// away.
class OpenGLDevice : public ::testing::Test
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
        std::string error;
        ASSERT_TRUE(window.Create("Vantrel", 640, 480, plat::WindowOpenGL, &error)) << error;
        // Both lists are global, so they are emptied before being filled; the tests rely on index
        // 0 being an entry listed just now.
        GraphicsDeviceList.SetSize(0);
        MonitorList.SetSize(0);
        EnumerateMonitors();
        ListOpenGLDevices(&window);
        // These values are what FindDefaultDevice matches against the list; a test that wants
        // another mode overwrites them before it calls OpenDefault.
        reg.SetString(plat::Hive::CurrentUser, "Graphics\\Default", "Renderer", "OpenGL Hardware");
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Width", 640);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Height", 480);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "BitDepth", 32);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "RendererType", 1);
    }
    void TearDown() override
    {
        // Runs whatever state the test left: still open, already closed, or never opened. It must
        // come before the window is destroyed.
        OpenGLClose(1);
        GraphicsDeviceList.SetSize(0);
        window.Destroy();
    }

    // Returns null both when no listed device fits the settings and when the open itself fails.
    // The pointer belongs to GraphicsDeviceList and must not be kept past the test.
    CGraphicsDevice* OpenDefault()
    {
        int32_t index = FindDefaultDevice();
        if (index < 0)
            return nullptr;
        CGraphicsDevice* device = GraphicsDeviceList[index];
        return OpenGLOpenDevice(device, &window) ? device : nullptr;
    }

    static void ExpectNoSlots()
    {
        // Slots are numbered from 1 up to and including kRendererSlotCount, hence the unusual loop
        // bounds.
        for (int slot = 1; slot <= kRendererSlotCount; ++slot)
            EXPECT_FALSE(RendererSlotFilled(Renderer, slot)) << RendererSlotName(slot);
    }

    RenderRegistryFixture reg;
    plat::Window window;
};

TEST_F(OpenGLDevice, TheSystemsOpenGLIsListedWithItsModes)
{
    ASSERT_GE(GraphicsDeviceList.GetSize(), 1);
    CGraphicsDevice* device = GraphicsDeviceList[0];
    EXPECT_NE(std::string(device->name.c_str()).find("OpenGL Hardware"), std::string::npos);
    EXPECT_EQ(device->ModeCount(), 12);
    EXPECT_EQ(ReadRendererType(), 1);
    EXPECT_EQ(FindDefaultDevice(), 0);
    // The listing unloads the library again.
    EXPECT_FALSE(IsOpenGLLoaded());
}

TEST_F(OpenGLDevice, OpensAt640By480DrawsAFrameAndClosesEverySlot)
{
    ASSERT_NE(OpenDefault(), nullptr);
    EXPECT_EQ(RenderState.RendererOpen, 1);
    EXPECT_EQ(RenderState.YAxisDown, 0);
    EXPECT_EQ(RenderState.ColourMaximum, 1.0f);
    EXPECT_EQ(RenderState.TextureCoordScale, 1.0f);
    // The vertical scale comes from half the width, 640 / 2 = 320, while the centre is half the
    // height, 480 / 2 = 240.
    EXPECT_EQ(RenderState.DisplayScaleY, 320.0f);
    EXPECT_EQ(RenderState.DisplayCentreY, 240.0f);
    EXPECT_EQ(RenderState.GammaAvailable, 0);
    EXPECT_GE(OpenGLVersion(), 65537);
    int width = 0, height = 0;
    window.GetClientSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    ASSERT_NE(Renderer.BeginFrame, nullptr);
    const float red[4] = {1, 0, 0, 1};
    EXPECT_EQ(Renderer.BeginFrame(red, 1), 1);
    unsigned char pixel[4] = {};
    // Read before EndFrame, because the back buffer's contents are undefined once it has been
    // swapped.
    GL.glReadPixels(320, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(Renderer.GetFogCapability(), 0);
    // The request is accepted but has no effect: GL_FOG stays off, in line with the fog capability
    // of 0.
    Renderer.SetFogEnable(1);
    EXPECT_EQ(GL.glIsEnabled(GL_FOG), GL_FALSE);
    EXPECT_EQ(Renderer.EndFrame(1), 1);

    EXPECT_EQ(OpenGLClose(1), 1);
    EXPECT_EQ(RenderState.RendererOpen, 0);
    EXPECT_FALSE(IsOpenGLLoaded());
    ExpectNoSlots();

    // A second open after the close works as the first.
    ASSERT_NE(OpenDefault(), nullptr);
    EXPECT_EQ(Renderer.BeginFrame(red, 1), 1);
    // With 0 the close returns 0 instead of 1, yet the slots must be emptied just the same.
    EXPECT_EQ(OpenGLClose(0), 0);
    ExpectNoSlots();
}

// The sound start probes the audio device on the thread that draws, after the device opened: the frames must
// still reach the window (the probe once took the thread's current window with it, and every swap was refused).
TEST_F(OpenGLDevice, FramesReachTheWindowAfterAnAudioDeviceCameAndWentOnTheSameThread)
{
    ASSERT_NE(OpenDefault(), nullptr);
    const float black[4] = {0, 0, 0, 1};
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    EXPECT_EQ(Renderer.EndFrame(1), 1);
    // The returned owner is a temporary and is reset at once, so the device is created and
    // destroyed between two frames on the drawing thread.
    plat::CreateAudioDevice().reset();
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    EXPECT_EQ(Renderer.EndFrame(1), 1) << "the swap was refused";
}

TEST_F(OpenGLDevice, ShowInfoPrintsTheDriversStringsWhileOpen)
{
    ClearTextConsole();
    TheConsole().Execute("OpenGL.ShowInfo");
    EXPECT_EQ(GetTextConsoleLines()[15], ""); // nothing while no OpenGL context is open
    ASSERT_NE(OpenDefault(), nullptr);
    TheConsole().Execute("OpenGL.ShowInfo");
    std::vector<std::string> lines = GetTextConsoleLines();
    // glGetString needs a current context, so this can only be asked after the open. The string is
    // copied for the exact comparison below; the vendor, renderer and extension texts vary by
    // driver, so only their prefixes are checked.
    const std::string version = reinterpret_cast<const char*>(GL.glGetString(GL_VERSION));
    EXPECT_EQ(lines[15].rfind("Vendor    ='", 0), 0u) << lines[15];
    EXPECT_EQ(lines[16].rfind("Renderer  ='", 0), 0u) << lines[16];
    EXPECT_EQ(lines[17], "Version   ='" + version + "'");
    EXPECT_EQ(lines[18].rfind("Extensions='", 0), 0u) << lines[18];
}

TEST_F(OpenGLDevice, ADeviceWithoutAFormatForItsDepthFailsAndLeavesNothing)
{
    auto* device = dynamic_cast<COpenGLGraphicsDevice*>(GraphicsDeviceList[0]);
    ASSERT_NE(device, nullptr);
    const int32_t saved = device->pixelFormats[2];
    // Entry 2 serves the 32-bit depth set in SetUp, and 0 marks it as having no format. The device
    // is still found as the default, so the failure comes from the open and not from the search.
    device->pixelFormats[2] = 0;
    EXPECT_EQ(FindDefaultDevice(), 0);
    EXPECT_EQ(OpenGLOpenDevice(device, &window), 0);
    device->pixelFormats[2] = saved;
    EXPECT_EQ(RenderState.RendererOpen, 0);
    EXPECT_FALSE(IsOpenGLLoaded());
    ExpectNoSlots();
}

TEST_F(OpenGLDevice, MonitorsComeFromTheDisplayWithStableNames)
{
    ASSERT_GE(MonitorList.GetSize(), 1);
    EXPECT_EQ(MonitorList[0].handle, 1u);
    EXPECT_EQ(MonitorList[0].flags & kMonitorPrimary, kMonitorPrimary);
    EXPECT_STREQ(MonitorList[0].deviceName, "\\\\.\\DISPLAY1");
    EXPECT_GT(MonitorList[0].monitorRect[2], MonitorList[0].monitorRect[0]);
    // The argument is a monitor handle and the result a list index: handle 1 sits at index 0.
    EXPECT_EQ(FindMonitor(1), 0);
}

TEST_F(OpenGLDevice, AFullScreenModeTheDisplayLacksChangesNothing)
{
    SetDisplayWindow(&window);
    EXPECT_EQ(SetFullScreenMode(12345, 777, 32, kCooperativeNormal), 0);
    int width = 0, height = 0;
    window.GetClientSize(width, height);
    EXPECT_EQ(width, 640);
    // The display code was given a pointer to the fixture's window, which TearDown destroys, so
    // the pointer is withdrawn here.
    SetDisplayWindow(nullptr);
}

TEST_F(OpenGLDevice, OpensAtEveryListedDepth)
{
    // Each round closes what it opened before the next depth is set, so this also covers repeated
    // opening within one window. The scale of 400 is half of the 800 set here, which shows that
    // the new settings and not those of SetUp were used.
    for (uint32_t depth : {16u, 24u, 32u}) {
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "BitDepth", depth);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Width", 800);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Height", 600);
        ASSERT_NE(OpenDefault(), nullptr) << depth;
        EXPECT_EQ(RenderState.DisplayScaleX, 400.0f);
        const float black[4] = {0, 0, 0, 1};
        EXPECT_EQ(Renderer.BeginFrame(black, 1), 1) << depth;
        EXPECT_EQ(Renderer.EndFrame(0), 1);
        EXPECT_EQ(OpenGLClose(1), 1);
    }
}

} // namespace
