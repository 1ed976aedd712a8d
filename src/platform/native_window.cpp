// Kept out of the unity batches: Xlib's header defines macros (None, Status, Bool, True) that would reach the
// next files of a batch.
#include "platform/native_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace plat::native {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Gets the X11 display and window behind an SDL window; false for null or when SDL runs on another
// window system.
bool X11Of(void* sdlWindow, ::Display*& display, ::Window& window)
{
    if (sdlWindow == nullptr)
        return false;
    SDL_SysWMinfo info;
    // SDL reads the version from the structure before filling it, so it must be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    window = info.info.x11.window;
    return display != nullptr && window != 0;
}
#endif

} // namespace

bool WindowGeometry(void* sdlWindow, Geometry& out)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    ::Display* display = nullptr;
    ::Window window = 0;
    if (!X11Of(sdlWindow, display, window))
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    ::Window child = 0;
    int rootX = 0, rootY = 0;
    // The attributes' own position is relative to the parent, which may be a window manager's
    // frame. Translating the window's corner (0, 0) to the root gives its place on the screen.
    if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &rootX, &rootY, &child))
        return false;
    out = Geometry{rootX, rootY, attributes.width, attributes.height};
    return true;
#else
    (void)sdlWindow;
    (void)out;
    return false;
#endif
}

bool PlaceWindow(void* sdlWindow, const Geometry& where)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    ::Display* display = nullptr;
    ::Window window = 0;
    // X answers a zero size with an error, which by default ends the program, and a negative one
    // would turn huge as unsigned.
    if (!X11Of(sdlWindow, display, window) || where.width <= 0 || where.height <= 0)
        return false;
    XMoveResizeWindow(display, window, where.x, where.y, unsigned(where.width), unsigned(where.height));
    XRaiseWindow(display, window);
    // Sends the buffered requests and waits until the server has processed them.
    XSync(display, 0);
    return true;
#else
    (void)sdlWindow;
    (void)where;
    return false;
#endif
}

} // namespace plat::native
