// Drawing a window from pixels of our own (for windows the program paints itself, without OpenGL), and the
// held state of a key.
#pragma once
#include <cstdint>

namespace plat {

class Window;

// Copies width x height pixels (0x00RRGGBB, rows of `stride` pixels, top row first) into the window's client
// area and shows them. False when the window has no surface (a window made for OpenGL, or no display).
bool PresentWindowPixels(Window& window, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride);

// Whether the key (a window-system scan code, as in the key messages) is held now, as the last pumped
// messages left it.
bool IsKeyHeld(uint32_t scanCode);
constexpr uint32_t kScanEscape = 41;

} // namespace plat
