// The routines the OpenGL back end puts into the drawing table, all on the context its open made current.
#pragma once
#include <cstdint>

namespace plat {
class Window;
}

// Fills the table with the back end's routines for a context of that version (major * 65536 + minor).
void InstallOpenGLSlots(int32_t version);
// Empties the whole table.
void ClearOpenGLSlots();
// The window the open back end draws into; none while closed.
plat::Window* OpenGLWindow();
