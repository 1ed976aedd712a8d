// The list of graphics devices that start-up and the setup program choose from, the configured default
// device, and the display monitors. The configured family's listing appends to the device list, so an entry's
// index is its listing order; nothing removes entries while the program runs.
#pragma once
#include "foundation/array.h"
#include "render/graphics_device.h"

#include <cstdint>
#include <string>

using GraphicsDeviceArray = CArray<CountedRefKind<CGraphicsDevice, ReleaseGraphicsDevice>>;
extern GraphicsDeviceArray GraphicsDeviceList;

struct MonitorInfo
{
    uint32_t handle;
    int32_t monitorRect[4]; // left, top, right, bottom
    int32_t workRect[4];
    uint32_t flags; // bit 0: the primary monitor
    char deviceName[32];
};
constexpr uint32_t kMonitorPrimary = 0x1;

extern CArray<PlainKind<MonitorInfo>> MonitorList;

// Empties the monitor list and fills it from the display system.
void EnumerateMonitors();
// Index of the first monitor with that handle; -1 when none (also for an empty list).
int32_t FindMonitor(uint32_t handle);

// The renderer family configured under "Graphics\Default" (1 OpenGL, 2 Glide, 3 Direct3D), or -1 when the
// configuration is incomplete ("Renderer", "Width", "Height", "BitDepth" and "RendererType" must be present).
int32_t ReadRendererType();
// The index of the configured device in the list, or -1. Selects the configured display mode in that entry and
// sets its full-screen flag.
int32_t FindDefaultDevice();
// Why FindDefaultDevice finds none, in words for the player: the values missing from the configuration, a renderer
// name that no listed device has (with the names there are), or a display mode that the device does not list.
// Empty when it finds one.
std::string DescribeDefaultDeviceMiss();
