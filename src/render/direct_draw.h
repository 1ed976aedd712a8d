// The display-mode services the OpenGL back end and the intro videos use: a full-screen display mode for the
// main window, and the return to the desktop.
#pragma once
#include <cstdint>

namespace plat {
class Window;
}

constexpr uint32_t kCooperativeNormal = 0x8;
constexpr uint32_t kCooperativeFullScreenExclusive = 0x11;

// The window these services act on (the program's main window).
void SetDisplayWindow(plat::Window* window);
plat::Window* DisplayWindow();

// Sets width x height at bitDepth for the main window, full screen; 1 on success, 0 when nothing changed.
int SetFullScreenMode(int32_t width, int32_t height, int32_t bitDepth, uint32_t cooperativeFlags);
// Drops the DirectDraw and Direct3D interfaces the listing holds and returns the display to the desktop's mode
// when a mode was set.
void ReleaseDirectDraw();
