// The Direct3D device of the built-in stand-in machine, for the drawing benchmarks.
#pragma once
#include "platform/d3d/d3d.h"
#include "platform/window.h"
#include "render/d3d/direct3d.h"
#include "render/direct_draw.h"

// One accelerated device of the primary display driver, "display Direct3D HAL".
inline void ListDirect3DBenchDevices(plat::Window&)
{
    plat::d3d::ResetMachine();
    EnumerateDirectDrawDrivers();
    ListDirect3DDevices();
    ReleaseDirectDraw();
}

// The open device draws through OpenGL rather than only recording.
inline bool Direct3DBenchDeviceDraws()
{
    return Direct3DState.device && Direct3DState.device->DrawsWithOpenGL();
}
