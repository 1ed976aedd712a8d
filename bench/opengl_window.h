// A 1024 x 768 OpenGL window with the registry naming the OpenGL device at that size, for the drawing benchmarks.
#pragma once
#include "bench_device.h"
#include "render/opengl/opengl_device.h"

inline void ListOpenGLBenchDevices(plat::Window& window)
{
    EnumerateMonitors();
    ListOpenGLDevices(&window);
}

// The index of the device to open, -1 when video or the window could not start.
inline int32_t OpenBenchWindow(RenderRegistryFixture& reg, plat::Window& window)
{
    return OpenBenchDeviceWindow(reg, window, ListOpenGLBenchDevices, "OpenGL Hardware");
}
