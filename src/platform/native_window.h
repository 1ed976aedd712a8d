// The window system's own window behind a window of ours, for what SDL cannot tell: where the window really
// stands on the screen and how large it really is. For a full-screen window SDL answers the mode's size
// whether or not the window got it; without a window manager nothing resizes it. Only an X11 window can be
// asked; on other window systems these answer false and callers keep SDL's account.
#pragma once

namespace plat::native {

struct Geometry
{
    int x = 0, y = 0; // the window's top-left pixel on the screen
    int width = 0, height = 0;
};

// `sdlWindow` is a Window's NativeHandle().
bool WindowGeometry(void* sdlWindow, Geometry& out);
// Moves and sizes the window on the screen by itself and raises it over the others.
bool PlaceWindow(void* sdlWindow, const Geometry& where);

} // namespace plat::native
