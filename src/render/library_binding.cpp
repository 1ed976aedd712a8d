/*
 * Loads three optional libraries and fills a table of function addresses for each. The handle
 * doubles as the loaded flag, so a repeated load returns 1 at once and an unload without a handle
 * does nothing. Loads are not counted: one unload ends the library for all its users. Each unload
 * empties the table before it frees the library.
 */
#include "render/library_binding.h"

#include "platform/library.h"
#include "render/opengl/gl_functions.h"

#include <cstring>

void* GlideEntryPoints[kGlideEntryCount] = {};
void* JpegEntryPoints[kJpegEntryCount] = {};

namespace {

plat::LibraryHandle g_openGL = nullptr;
plat::LibraryHandle g_glide = nullptr;
plat::LibraryHandle g_jpeg = nullptr;

// Name i fills slot i, so the name array and the users' slot numbers must keep the same order.
void BindNames(plat::LibraryHandle library, const char* const* names, void** slots, int count)
{
    for (int i = 0; i < count; ++i)
        slots[i] = plat::FindSymbol(library, names[i]);
}

int LoadInto(plat::LibraryHandle& handle, const char* path)
{
    if (handle != nullptr)
        return 1;
    handle = plat::LoadLibrary(path);
    return handle != nullptr ? 1 : 0;
}

void Free(plat::LibraryHandle& handle)
{
    if (handle == nullptr)
        return;
    plat::FreeLibrary(handle);
    handle = nullptr;
}

} // namespace

// The path is ignored while a library is loaded; a second call with another file name keeps the
// first one.
int LoadOpenGL(const char* path)
{
    if (g_openGL != nullptr)
        return 1;
    if (!LoadInto(g_openGL, path))
        return 0;
    for (const OpenGLEntry& entry : OpenGLEntries) {
        // Each entry carries a byte offset into GL, and copying the raw address there avoids
        // naming the function pointer type of every member.
        void* address = plat::FindSymbol(g_openGL, entry.name);
        std::memcpy(reinterpret_cast<char*>(&GL) + entry.offset, &address, sizeof address);
    }
    return 1;
}

void UnloadOpenGL()
{
    if (g_openGL == nullptr)
        return;
    // No call may reach a library that is gone.
    GL = OpenGLFunctions{};
    Free(g_openGL);
}

bool IsOpenGLLoaded()
{
    return g_openGL != nullptr;
}

int LoadGlide(const char* path)
{
    if (g_glide != nullptr)
        return 1;
    if (!LoadInto(g_glide, path))
        return 0;
    BindNames(g_glide, GlideEntryNames, GlideEntryPoints, kGlideEntryCount);
    return 1;
}

void UnloadGlide()
{
    if (g_glide == nullptr)
        return;
    std::memset(GlideEntryPoints, 0, sizeof GlideEntryPoints);
    Free(g_glide);
}

bool IsGlideLoaded()
{
    return g_glide != nullptr;
}

int LoadJpegLibrary(const char* path)
{
    if (g_jpeg != nullptr)
        return 1;
    if (!LoadInto(g_jpeg, path))
        return 0;
    BindNames(g_jpeg, JpegEntryNames, JpegEntryPoints, kJpegEntryCount);
    return 1;
}

void UnloadJpegLibrary()
{
    if (g_jpeg == nullptr)
        return;
    std::memset(JpegEntryPoints, 0, sizeof JpegEntryPoints);
    Free(g_jpeg);
}

int IsJpegLibraryLoaded()
{
    return g_jpeg != nullptr ? 1 : 0;
}
