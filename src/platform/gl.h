// OpenGL through the window system: the system's OpenGL library loaded at run time, entry points found by
// name, pixel formats, rendering contexts on a plat::Window (made with WindowOpenGL), buffer swaps and the
// gamma ramp. Contexts use the compatibility profile, so the fixed-function calls of OpenGL 1.1 work.
//
// The window system offers no list of pixel formats to choose from, so this layer keeps a table of the formats
// it can ask for (by default: double-buffered RGBA with 16, 24 and 32 colour bits and a depth buffer, all
// accelerated by the system's driver). Tests install a table of their own to see how callers pick from it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {
class Window;
}

namespace plat::gl {

// Loads the system's OpenGL library (counted: each successful load needs one unload). Needs StartVideo.
bool LoadLibrary(std::string* error = nullptr);
void UnloadLibrary();
bool IsLibraryLoaded();
// The address of an OpenGL entry point by name; none while no library is loaded or when it lacks the name.
void* GetProcAddress(const char* name);

struct PixelFormat
{
    bool supportsOpenGL = true;
    bool drawToWindow = true;
    bool rgba = true;
    bool needsPalette = false;
    bool doubleBuffer = true;
    bool generic = false;            // drawn by the system's software renderer
    bool genericAccelerated = false; // ... with some help from the card
    int colourBits = 32;
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24;
};

// Number of pixel formats (numbered from 1).
int PixelFormatCount();
// Describes format index (1..count); false outside the table.
bool DescribePixelFormat(int index, PixelFormat& out);
// Replaces the table (tests); an empty table brings back the default one.
void SetPixelFormatTable(std::vector<PixelFormat> formats);
// The format closest to the wanted one: the first that has at least its colour and depth bits and the same
// buffering, else the first format; 0 when the table is empty.
int ChoosePixelFormat(const PixelFormat& wanted);
// Makes the next context created use that format; false for an index outside the table.
bool SetPixelFormat(int index);

using Context = void*;
// A rendering context for the window; none on failure (error says why).
Context CreateContext(Window& window, std::string* error = nullptr);
// Makes the context current on the window; window and context none: no context current.
bool MakeCurrent(Window* window, Context context);
void DeleteContext(Context context);
// Shows the drawn frame; false when the window has no current context on this thread (nothing is shown).
bool SwapBuffers(Window& window);
// Programs the display's gamma ramp of the window's screen; false when the system refuses.
bool SetGammaRamp(Window& window, const uint16_t red[256], const uint16_t green[256], const uint16_t blue[256]);

} // namespace plat::gl
