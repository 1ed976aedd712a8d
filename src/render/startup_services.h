// What the program's start-up and its display passes need of the renderer back ends that are not built yet:
// the Glide device listing and the pass-through switch the main window flips on activation. The OpenGL and
// Direct3D listings, the device list, the monitors, the JPEG library, the display mode and the full-screen videos
// live in their own headers (render/render.h).
//
// These are the least forms until that back end is built: Glide lists no device.
#pragma once
#include "render/d3d/direct3d.h"

#include <cstdint>
#include <string>

// Reads its "Graphics\Enumeration" flag (a missing flag is written 1) and lists nothing yet.
void EnumerateGlideDevices();

// The renderer's pass-through switch, called on activation (1 on, 0 off) when the open back end has one.
void RendererPassThrough(int on);
