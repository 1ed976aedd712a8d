// The suite's window and device: a hidden 640 by 480 OpenGL window under Xvfb with the OpenGL back end opened
// on it, a settings store of the test's own, and the interface's screen size.
#pragma once
#include "fixtures/interface_fixture.h"
#include "fixtures/leak_check_pause.h"
#include "fixtures/render_registry.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/graphics_device_init.h"
#include "render/opengl/opengl_device.h"
#include "render/render_console.h"
#include "render/renderer_interface.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class OpenGLWindowTest : public ::testing::Test
{
public:
    // The top-level windows drawn by the open device over a dark grey, the whole 640 by 480 screen read back.
    static std::vector<uint32_t> WindowsPicture()
    {
        const float clear[4] = {0.1f, 0.1f, 0.1f, 1.0f};
        EXPECT_EQ(Renderer.BeginFrame(clear, 1), 1);
        DrawWindows();
        std::vector<uint32_t> pixels(size_t(640) * 480);
        Renderer.ReadPixels(0, 0, 639, 479, pixels.data());
        Renderer.EndFrame(1);
        return pixels;
    }

protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(plat::StartVideo(&error)) << error;
    }
    static void TearDownTestSuite() { plat::StopVideo(); }

    void SetUp() override
    {
        // Mesa's shader compiler allocates where no suppression can see it; our drawing code is checked for
        // leaks by the suites without a display.
        PauseLeakCheck();
        std::string error;
        // Hidden: a shown window would cover the windows of other suites that read their screen back at the same time.
        ASSERT_TRUE(window.Create("Vantrel", 640, 480, plat::WindowOpenGL | plat::WindowHidden, &error)) << error;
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
    }
    void TearDown() override
    {
        ReleaseInterfaceData();
        CloseGraphicsDevice(1);
        GraphicsDeviceList.SetSize(0);
        window.Destroy();
        ResumeLeakCheck();
    }
    // Opens the default device on the window; screen size 640 by 480 for the interface.
    void OpenDevice()
    {
        const int32_t device = FindDefaultDevice();
        ASSERT_GE(device, 0);
        ASSERT_EQ(InitGraphicsDevice(device, &window), 1);
        QuadCorrections = {};
        InterfaceTables.screenWidth = 640;
        InterfaceTables.screenHeight = 480;
    }

    RenderRegistryFixture reg;
    InterfaceFixture fixture;
    plat::Window window;
};
