#include "platform/display.h"

#include "platform/native_window.h"
#include "platform/window.h"

#include <SDL.h>

#include <cstdio>

namespace plat::display {
namespace {

std::optional<std::vector<Monitor>>& TestTable()
{
    static std::optional<std::vector<Monitor>> table;
    return table;
}

Rect ToRect(const SDL_Rect& r)
{
    return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
}

Uint32 FormatForDepth(int bitDepth)
{
    switch (bitDepth) {
    case 15:
        return SDL_PIXELFORMAT_RGB555;
    case 16:
        return SDL_PIXELFORMAT_RGB565;
    case 24:
        return SDL_PIXELFORMAT_RGB888;
    default:
        return SDL_PIXELFORMAT_RGB888;
    }
}

// How long a window manager may take to give a full-screen window its size.
constexpr Uint32 kWindowManagerWaitMs = 500;

bool Covers(const native::Geometry& window, const SDL_Rect& display)
{
    return window.x == display.x && window.y == display.y && window.width == display.w &&
           window.height == display.h;
}

// Waits until the window covers the display or the time is up; true when it covers it, and also when the
// window system cannot be asked (SDL's account is then all there is).
bool WaitUntilCovered(SDL_Window* window, const SDL_Rect& display, native::Geometry& seen)
{
    const Uint32 start = SDL_GetTicks();
    for (;;) {
        if (!native::WindowGeometry(window, seen))
            return true;
        if (Covers(seen, display))
            return true;
        if (SDL_GetTicks() - start >= kWindowManagerWaitMs)
            return false;
        SDL_PumpEvents();
        SDL_Delay(10);
    }
}

// A full-screen window must cover the display in the new mode, or the picture is drawn beyond its edges. SDL
// reports the mode's size at once, but only a window manager resizes the window: without one it stays as it was.
// Such a window is placed over the display here; a window that still does not cover it fails the switch.
bool MakeWindowCoverDisplay(SDL_Window* window, int displayIndex, int width, int height)
{
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(displayIndex, &display) != 0)
        return true;
    display.w = width;
    display.h = height;
    native::Geometry seen;
    if (WaitUntilCovered(window, display, seen))
        return true;
    native::PlaceWindow(window, native::Geometry{display.x, display.y, width, height});
    if (WaitUntilCovered(window, display, seen))
        return true;
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetError("the window system gave the full-screen window %d x %d at %d, %d, not the %d x %d of the mode",
                 seen.width, seen.height, seen.x, seen.y, width, height);
    return false;
}

} // namespace

std::vector<Monitor> ListMonitors()
{
    if (TestTable())
        return *TestTable();
    std::vector<Monitor> monitors;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return monitors;
    int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{}, usable{};
        if (SDL_GetDisplayBounds(i, &bounds) != 0)
            continue;
        if (SDL_GetDisplayUsableBounds(i, &usable) != 0)
            usable = bounds;
        Monitor m;
        m.handle = static_cast<uint32_t>(i + 1);
        m.bounds = ToRect(bounds);
        m.work = ToRect(usable);
        m.primary = i == 0;
        std::snprintf(m.deviceName, sizeof m.deviceName, "\\\\.\\DISPLAY%d", i + 1);
        monitors.push_back(m);
    }
    return monitors;
}

void SetMonitorTable(std::optional<std::vector<Monitor>> table)
{
    TestTable() = std::move(table);
}

bool SetFullScreenMode(Window& window, int width, int height, int bitDepth)
{
    auto* sdlWindow = static_cast<SDL_Window*>(window.NativeHandle());
    if (!sdlWindow || width <= 0 || height <= 0)
        return false;
    int displayIndex = SDL_GetWindowDisplayIndex(sdlWindow);
    if (displayIndex < 0)
        return false;
    SDL_DisplayMode wanted{};
    wanted.format = FormatForDepth(bitDepth);
    wanted.w = width;
    wanted.h = height;
    // The closest mode echoes the wanted size when the display lists a mode without one (a listing the window
    // system failed to read), so only a size the display lists counts as offered.
    bool listed = false;
    for (int i = 0, n = SDL_GetNumDisplayModes(displayIndex); i < n && !listed; ++i) {
        SDL_DisplayMode mode{};
        listed = SDL_GetDisplayMode(displayIndex, i, &mode) == 0 && mode.w == width && mode.h == height;
    }
    SDL_DisplayMode closest{};
    if (!SDL_GetClosestDisplayMode(displayIndex, &wanted, &closest))
        return false;
    // Whoever reports the failure reads the reason where the window system keeps its own.
    if (!listed || closest.w != width || closest.h != height) {
        SDL_SetError("the display offers no %d x %d mode (the closest is %d x %d)", width, height, closest.w,
                     closest.h);
        return false;
    }
    if (SDL_SetWindowDisplayMode(sdlWindow, &closest) != 0)
        return false;
    // A hidden window keeps its full-screen state for later: the switch, and the check below, need it shown.
    SDL_ShowWindow(sdlWindow);
    if (SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) != 0)
        return false;
    return MakeWindowCoverDisplay(sdlWindow, displayIndex, width, height);
}

bool RestoreDesktopMode(Window& window)
{
    auto* sdlWindow = static_cast<SDL_Window*>(window.NativeHandle());
    return sdlWindow && SDL_SetWindowFullscreen(sdlWindow, 0) == 0;
}

} // namespace plat::display
