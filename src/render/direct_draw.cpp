#include "render/direct_draw.h"

#include "platform/display.h"
#include "platform/window.h"
#include "render/d3d/direct3d.h"

namespace {

plat::Window* g_window = nullptr;
bool g_modeSet = false;

} // namespace

void SetDisplayWindow(plat::Window* window)
{
    g_window = window;
}

plat::Window* DisplayWindow()
{
    return g_window;
}

int SetFullScreenMode(int32_t width, int32_t height, int32_t bitDepth, uint32_t cooperativeFlags)
{
    (void)cooperativeFlags; // the window system has one way to go full screen
    // Without a window nothing can change, and saying otherwise would leave callers drawing to the desktop.
    if (g_window == nullptr || !g_window->IsOpen())
        return 0;
    if (!plat::display::SetFullScreenMode(*g_window, width, height, bitDepth))
        return 0;
    g_modeSet = true;
    return 1;
}

void ReleaseDirectDraw()
{
    ReleaseDirect3DInterfaces();
    if (g_modeSet && g_window != nullptr && g_window->IsOpen())
        plat::display::RestoreDesktopMode(*g_window);
    g_modeSet = false;
}
