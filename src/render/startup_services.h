// What the program's start-up and its display passes need of the renderer back ends that are not built yet:
// the Glide and Direct3D device listings and the pass-through switch the main window flips on activation. The
// OpenGL listing, the device list, the monitors, the JPEG library, the display mode and the full-screen videos
// live in their own headers (render/render.h).
//
// These are the least forms until those back ends are built: Glide and Direct3D list no device.
#pragma once
#include <cstdint>
#include <string>

// Each reads its "Graphics\Enumeration" flag (a missing flag is written 1) and lists nothing yet.
void EnumerateGlideDevices();
void EnumerateDirectDrawDrivers();
void EnumerateDirect3DDevices();

// The renderer's pass-through switch, called on activation (1 on, 0 off) when the open back end has one.
void RendererPassThrough(int on);
