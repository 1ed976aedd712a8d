// What the program's start-up and its display passes need of the renderer back ends: the Direct3D and Glide
// listings and the pass-through switch the main window flips on activation. The OpenGL listing, the device list,
// the monitors, the JPEG library, the display mode and the full-screen videos live in their own headers
// (render/render.h).
#pragma once
#include "render/d3d/direct3d.h"
#include "render/glide/glide.h"

#include <cstdint>
#include <string>

// The renderer's pass-through switch, called on activation (1 on, 0 off) when the open back end has one.
void RendererPassThrough(int on);
