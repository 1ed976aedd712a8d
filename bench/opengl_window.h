// A 1024 x 768 OpenGL window with the registry naming the OpenGL device at that size, for the drawing benchmarks.
#pragma once
#include "fixtures/render_registry.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/opengl/opengl_device.h"

#include <cstdint>
#include <string>

// The index of the device to open, -1 when video or the window could not start.
inline int32_t OpenBenchWindow(RenderRegistryFixture& reg, plat::Window& window)
{
    std::string error;
    if (!plat::StartVideo(&error) || !window.Create("Vantrel", 1024, 768, plat::WindowOpenGL, &error))
        return -1;
    GraphicsDeviceList.SetSize(0);
    EnumerateMonitors();
    ListOpenGLDevices(&window);
    reg.SetString(plat::Hive::CurrentUser, "Graphics\\Default", "Renderer", "OpenGL Hardware");
    reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Width", 1024);
    reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Height", 768);
    reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "BitDepth", 32);
    reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "ManualAdjust", 1);
    return FindDefaultDevice();
}
