// The OpenGL back end: listing its devices into the graphics device list, opening one (display mode, window,
// pixel format, rendering context, fixed state, the drawing table) and closing it again. It draws through the
// system's OpenGL, bound by name as "opengl32.dll" (render/library_binding.h), in a context on the main window.
#pragma once
#include "foundation/string.h"
#include "render/graphics_device.h"

#include <cstdint>

namespace plat {
class Window;
}

class COpenGLGraphicsDevice : public CGraphicsDevice
{
public:
    // Pixel format numbers for 16, 24 and 32 bits per pixel; 0 when the device has none of that depth.
    int32_t pixelFormats[3] = {};
    CString libraryName;
};

// Lists the OpenGL devices when "Graphics\Enumeration" "OpenGL" (default 1) allows it.
void ListOpenGLDevices(plat::Window* window);
// Appends up to two devices (hardware, software) per monitor; with a name prefix no software device.
void OpenGLEnumerate(plat::Window* window, const char* libraryName, const char* namePrefix);

// Opens the back end for a listed device; on failure leaves nothing behind (slots, library, display, window).
int OpenGLOpenDevice(CGraphicsDevice* device, plat::Window* window);
int OpenGLOpen(const char* libraryName, plat::Window* window, int32_t fullScreen, int32_t width, int32_t height,
               int32_t bitDepth, int32_t pixelFormat);
// Closes the back end; restoreWindow also returns the display and the window to normal (and answers 1).
int OpenGLClose(int32_t restoreWindow);
int OpenGLChoosePixelFormat(int32_t fullScreen);

// The open context's version, major * 65536 + minor; 0 while closed.
int32_t OpenGLVersion();
// Where a texture goes when the driver hands out no name: 1 at every open, counting up.
extern uint32_t OpenGLNextTextureName;

// The names of the entry points the back end calls; the open fails when the library lacks one of them.
extern const char* const OpenGLUsedEntryPoints[];
extern const int OpenGLUsedEntryPointCount;
