/*
 * Wraps SDL's OpenGL calls behind a counted library load and a table of pixel formats numbered
 * from 1. A caller loads the library, picks a format with ChoosePixelFormat, hands its number to
 * SetPixelFormat, and then creates a context and makes it current before swapping. The load count
 * and the table are shared by the whole process. Format requests are stored as SDL attributes, not
 * in a window or context.
 */
#include "platform/gl.h"

#include "platform/loaded_libraries.h"
#include "platform/window.h"

#include <SDL.h>

namespace plat::gl {
namespace {

// Successful loads not yet matched by an unload; entry points are handed out only while this is
// above zero.
int g_loads = 0;

// The order matters, since ChoosePixelFormat takes the first match: shallow formats come before
// deep ones. Fields not set here keep the defaults of PixelFormat, so the last entry is 32 colour
// bits with 24 of depth.
std::vector<PixelFormat> DefaultTable()
{
    PixelFormat f16;
    f16.colourBits = 16;
    f16.redBits = 5;
    f16.greenBits = 6;
    f16.blueBits = 5;
    f16.alphaBits = 0;
    f16.depthBits = 16;
    PixelFormat f24;
    f24.colourBits = 24;
    f24.alphaBits = 0;
    PixelFormat f32;
    return {f16, f24, f32};
}

std::vector<PixelFormat>& Table()
{
    static std::vector<PixelFormat> table = DefaultTable();
    return table;
}

} // namespace

bool LoadLibrary(std::string* error)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (error)
            *error = "video is not started";
        return false;
    }
    // A null path asks SDL for the system's default OpenGL library.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    ++g_loads;
    return true;
}

void UnloadLibrary()
{
    // An unload without a matching load is ignored, which keeps the count from going negative and
    // SDL's own count in step.
    if (g_loads == 0)
        return;
    --g_loads;
    SDL_GL_UnloadLibrary();
}

bool IsLibraryLoaded()
{
    return g_loads > 0;
}

void* GetProcAddress(const char* name)
{
    if (g_loads == 0 || name == nullptr)
        return nullptr;
    return SDL_GL_GetProcAddress(name);
}

int PixelFormatCount()
{
    return static_cast<int>(Table().size());
}

// Leaves `out` untouched when the index is refused.
bool DescribePixelFormat(int index, PixelFormat& out)
{
    if (index < 1 || index > PixelFormatCount())
        return false;
    out = Table()[static_cast<size_t>(index - 1)];
    return true;
}

void SetPixelFormatTable(std::vector<PixelFormat> formats)
{
    Table() = formats.empty() ? DefaultTable() : std::move(formats);
}

// With the default table, 16 colour bits and 24 of depth skip the first format, whose depth is
// only 16, and give 2. A wish for 32 depth bits fits none and falls back to 1. Channel sizes and
// alpha are not compared.
int ChoosePixelFormat(const PixelFormat& wanted)
{
    const std::vector<PixelFormat>& table = Table();
    for (size_t i = 0; i < table.size(); ++i) {
        const PixelFormat& f = table[i];
        if (f.supportsOpenGL && f.doubleBuffer == wanted.doubleBuffer && f.colourBits >= wanted.colourBits &&
            f.depthBits >= wanted.depthBits && (!wanted.drawToWindow || f.drawToWindow))
            return static_cast<int>(i + 1);
    }
    return table.empty() ? 0 : 1;
}

bool SetPixelFormat(int index)
{
    PixelFormat f;
    if (!DescribePixelFormat(index, f))
        return false;
    // The window system takes these as least sizes, so a 16-bit request still runs on a deeper screen.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, f.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, f.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, f.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, f.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, f.depthBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, f.doubleBuffer ? 1 : 0);
    return true;
}

Context CreateContext(Window& window, std::string* error)
{
    auto* sdlWindow = static_cast<SDL_Window*>(window.NativeHandle());
    if (!sdlWindow) {
        if (error)
            *error = "no window";
        return nullptr;
    }
    // SDL reads these attributes when it creates the context, so they have to be set before that
    // call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context && error)
        *error = SDL_GetError();
    if (context)
        KeepLoadedLibraries({"_dri.so"});
    return context;
}

bool MakeCurrent(Window* window, Context context)
{
    SDL_Window* sdlWindow = window ? static_cast<SDL_Window*>(window->NativeHandle()) : nullptr;
    // A window without a native handle is refused here, because passing SDL a null window would
    // mean releasing the current context instead.
    if (window && !sdlWindow)
        return false;
    return SDL_GL_MakeCurrent(sdlWindow, static_cast<SDL_GLContext>(context)) == 0;
}

void DeleteContext(Context context)
{
    if (context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

bool SwapBuffers(Window& window)
{
    auto* sdlWindow = static_cast<SDL_Window*>(window.NativeHandle());
    // The library refuses, silently, to swap a window that is not current on this thread.
    if (!sdlWindow || SDL_GL_GetCurrentWindow() != sdlWindow)
        return false;
    SDL_GL_SwapWindow(sdlWindow);
    // SDL's swap reports no result, so true means only that the swap was requested.
    return true;
}

bool SetGammaRamp(Window& window, const uint16_t red[256], const uint16_t green[256], const uint16_t blue[256])
{
    auto* sdlWindow = static_cast<SDL_Window*>(window.NativeHandle());
    return sdlWindow && SDL_SetWindowGammaRamp(sdlWindow, red, green, blue) == 0;
}

} // namespace plat::gl
