#include "platform/library.h"
#include "render/library_binding.h"
#include "render/opengl/gl_functions.h"
#include "render/opengl/opengl_device.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int g_starts = 0;
int g_stops = 0;
const char* g_missing = nullptr; // the one name the fake library lacks

void Marker() {}

// Glide entries are listed as "_grVertexLayout@12" but must arrive here as "grVertexLayout" for
// the comparison to match. The same address serves for any other name, so tests can tell bound
// from null but not one function from another.
void* FindAllBut(const char* name)
{
    if (g_missing != nullptr && std::strcmp(name, g_missing) == 0)
        return nullptr;
    return reinterpret_cast<void*>(&Marker);
}

bool Start()
{
    ++g_starts;
    return true;
}

void Stop()
{
    ++g_stops;
}

class LibraryBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_starts = g_stops = 0;
        g_missing = nullptr;
    }
    void TearDown() override
    {
        UnloadGlide();
        UnloadJpegLibrary();
        UnloadOpenGL();
        plat::ResetLibraryStandIns();
    }
};

TEST_F(LibraryBinding, DecoratedNamesLoseTheirDecoration)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Decoration is a leading underscore plus "@" and digits. The last three cases lack the
    // digits, have a letter after them, or lack the underscore, so they come back unchanged.
    const Case cases[] = {{"_grGlideInit@0", "grGlideInit"},
                          {"_grVertexLayout@12", "grVertexLayout"},
                          {"glBegin", "glBegin"},
                          {"_name@", "_name@"},
                          {"_x@1a", "_x@1a"},
                          {"@4", "@4"}};
    for (const Case& c : cases)
        EXPECT_EQ(plat::UndecorateSymbol(c.in), c.out);
}

TEST_F(LibraryBinding, AGlideLibraryLackingANameLeavesThatSlotNullAndStillLoads)
{
    plat::RegisterLibraryStandIn({"glide2x.dll", Start, FindAllBut, Stop});
    g_missing = "grVertexLayout";
    EXPECT_EQ(LoadGlide("C:\\Windows\\System\\GLIDE2X.DLL"), 1);
    EXPECT_EQ(g_starts, 1);
    int bound = 0;
    for (int i = 0; i < kGlideEntryCount; ++i) {
        // The table keeps the decorated spelling while g_missing holds the plain one. Exactly this
        // slot may be null.
        const bool isMissing = std::string(GlideEntryNames[i]) == "_grVertexLayout@12";
        EXPECT_EQ(GlideEntryPoints[i] == nullptr, isMissing) << GlideEntryNames[i];
        bound += GlideEntryPoints[i] != nullptr;
    }
    EXPECT_EQ(bound, kGlideEntryCount - 1);
    UnloadGlide();
    // The second unload must not stop the library again, so g_stops stays at 1.
    UnloadGlide();
    EXPECT_EQ(g_stops, 1);
    EXPECT_EQ(GlideEntryPoints[0], nullptr);
}

TEST_F(LibraryBinding, TheJpegLibraryIsBuiltIn)
{
    ASSERT_EQ(LoadJpegLibrary("ijl10.dll"), 1);
    for (int i = 0; i < kJpegEntryCount; ++i)
        EXPECT_NE(JpegEntryPoints[i], nullptr) << JpegEntryNames[i];
    UnloadJpegLibrary();
}

TEST_F(LibraryBinding, LibrariesWithoutAStandInAreMissing)
{
    plat::UnregisterLibraryStandIn("ijl10.dll");
    EXPECT_EQ(LoadGlide("glide2x.dll"), 0);
    EXPECT_EQ(LoadJpegLibrary("ijl10.dll"), 0);
    EXPECT_EQ(IsJpegLibraryLoaded(), 0);
    UnloadJpegLibrary(); // never loaded: nothing happens
    plat::RegisterLibraryStandIn({"ijl10.dll", [] { return false; }, FindAllBut, Stop});
    EXPECT_EQ(LoadJpegLibrary("ijl10.dll"), 0); // a stand-in that cannot start
    plat::RegisterLibraryStandIn({"ijl10.dll", Start, FindAllBut, Stop});
    EXPECT_EQ(LoadJpegLibrary("ijl10.dll"), 1);
    EXPECT_EQ(IsJpegLibraryLoaded(), 1);
    EXPECT_NE(JpegEntryPoints[5], nullptr);
}

TEST_F(LibraryBinding, TheOpenGLTableBindsEveryNameInItsOrder)
{
    EXPECT_EQ(std::string(OpenGLEntries[0].name), "glGetString");
    EXPECT_EQ(std::string(OpenGLEntries[kOpenGLEntryCount - 1].name), "glViewport");
    plat::RegisterLibraryStandIn({"opengl32.dll", Start, FindAllBut, Stop});
    // LoadOpenGL tolerates a missing name and leaves its slot null. Opening the device is
    // stricter, as the next test shows.
    g_missing = "glAccum";
    ASSERT_EQ(LoadOpenGL("opengl32.dll"), 1);
    EXPECT_EQ(GL.glAccum, nullptr);
    EXPECT_NE(GL.glBegin, nullptr);
    EXPECT_NE(GL.glViewport, nullptr);
    UnloadOpenGL();
    EXPECT_FALSE(IsOpenGLLoaded());
    EXPECT_EQ(GL.glBegin, nullptr);
}

// A used entry point that the library lacks fails the open, which leaves nothing behind.
TEST_F(LibraryBinding, AMissingUsedOpenGLEntryPointFailsTheOpen)
{
    plat::RegisterLibraryStandIn({"opengl32.dll", Start, FindAllBut, Stop});
    auto* device = new COpenGLGraphicsDevice;
    device->libraryName = "opengl32.dll";
    device->pixelFormats[2] = 1;
    auto* mode = new CDisplayMode;
    mode->width = 640;
    mode->height = 480;
    mode->bitDepth = 32;
    device->AppendMode(mode);
    device->SelectMode(mode);
    // Each required name is withheld in turn. The counters restart each time, so one start matched
    // by one stop proves that the failed open also unloaded the library.
    for (int i = 0; i < OpenGLUsedEntryPointCount; ++i) {
        g_missing = OpenGLUsedEntryPoints[i];
        g_starts = g_stops = 0;
        EXPECT_EQ(OpenGLOpenDevice(device, nullptr), 0) << g_missing;
        EXPECT_EQ(g_starts, 1);
        EXPECT_EQ(g_stops, 1) << "library left loaded without " << g_missing;
        EXPECT_FALSE(IsOpenGLLoaded());
        EXPECT_EQ(RenderState.RendererOpen, 0);
        // Slots are numbered from 1, so the loop includes kRendererSlotCount itself.
        for (int slot = 1; slot <= kRendererSlotCount; ++slot)
            EXPECT_FALSE(RendererSlotFilled(Renderer, slot));
    }
    device->Release();
}

} // namespace
