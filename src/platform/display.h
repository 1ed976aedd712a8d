// The display monitors and full-screen display modes, from the window system. Each monitor gets a handle
// (never 0) and a device name of the form "\\.\DISPLAYn"; both follow the window system's display order, which
// puts the primary display first and stays the same from run to run while the monitors stay as they are, so
// names saved in the settings find their monitor again.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace plat {
class Window;
}

namespace plat::display {

struct Rect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Monitor
{
    uint32_t handle = 0;
    Rect bounds; // the whole monitor, in virtual-screen pixels
    Rect work;   // without panels and task bars
    bool primary = false;
    char deviceName[32] = {};
};

// The monitors; empty before StartVideo. A table set for tests is answered instead.
std::vector<Monitor> ListMonitors();
void SetMonitorTable(std::optional<std::vector<Monitor>> table);

// Shows the window and switches it to full screen in the display mode closest to width x height at bitDepth, the
// window covering the display; false, with the display's mode as it was, when the display offers no such mode or
// refuses, or when the window does not come to cover the display (LastVideoError, window.h, says which).
bool SetFullScreenMode(Window& window, int width, int height, int bitDepth);
// Back to the desktop's own mode with the window windowed.
bool RestoreDesktopMode(Window& window);

} // namespace plat::display
