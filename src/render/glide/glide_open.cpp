/*
 * Opens and closes a Glide board as the active renderer. OpenGlideDevice checks the device and
 * hands over to GlideOpen, which loads and binds the library, opens the board's screen, finds out
 * what the board can do, declares the vertex layout, fills the renderer slots and marks the
 * renderer open. GlideState notes how far this got, so GlideStop can undo a half-finished opening
 * as well as a complete one. On failure and on closing, slots are cleared before the library goes,
 * and the window is reframed last, if at all.
 */
#include "render/glide/glide.h"

#include "platform/window.h"
#include "render/library_binding.h"
#include "render/render_settings.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/transform/mesh_transform.h"

#include <cctype>
#include <string>

namespace {

plat::Window* g_glideWindow = nullptr;

// The main window framed again at (5, 5) with a 640 x 480 client area.
int32_t GlideSetWindowedMode(plat::Window* window)
{
    if (window != nullptr) {
        window->SetFullScreen(false);
        window->SetBordered(true);
        window->Restore();
        window->Show(true);
        window->SetPosition(5, 5);
        window->SetClientSize(640, 480);
    }
    return 1;
}

// Compares whole space-separated words without regard to case: "A FogCoord" matches, "FOGCOORDX"
// does not. A plain substring search would accept both.
bool GlideHasFogWord(const char* extensions)
{
    if (extensions == nullptr)
        return false;
    const std::string text = extensions;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t end = i;
        while (end < text.size() && text[end] != ' ')
            ++end;
        std::string word = text.substr(i, end - i);
        for (char& ch : word)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        if (word == "FOGCOORD")
            return true;
        i = end;
    }
    return false;
}

bool GlideEqualNoCase(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    // The loop ends when either text does, so this is true only if both ended together; "Voodoo3"
    // and "Voodoo3 (tm)" differ here.
    return *a == *b;
}

void GlideClearSlots()
{
    RenderState.RendererOpen = 0;
    RendererInterface& r = Renderer;
    r.BeginFrame = nullptr;
    r.EndFrame = nullptr;
    r.DrawMeshFaces = nullptr;
    r.SetTexturing = nullptr;
    r.BindTexture = nullptr;
    r.UploadTexture = nullptr;
    r.FreeTexture = nullptr;
    r.DrawTriangle = nullptr;
    r.DrawTriangleRGBA = nullptr;
    r.DrawTriangleFog = nullptr;
    r.DrawTriangleRGBAFog = nullptr;
    r.SetBlendAdditive = nullptr;
    r.SetBlendOff = nullptr;
    r.SetBlendAlpha = nullptr;
    r.TransformMesh = nullptr;
    r.TransformMeshScrolledUV = nullptr;
    r.SetPassThrough = nullptr;
    r.FlushDeferredTriangles = nullptr;
    r.PassThroughOn = nullptr;
    r.PassThroughOff = nullptr;
    r.ReservedHook = nullptr;
}

// Shuts Glide down and unloads the library as far as they were started.
void GlideStop()
{
    // The pointer is tested as well as the flag. Each step depends on its own flag and the flags
    // are dropped afterwards, so a second call shuts nothing down twice.
    if (GlideState.initialised && Glide.grGlideShutdown != nullptr)
        Glide.grGlideShutdown();
    GlideState.initialised = false;
    GlideState.context = 0;
    if (GlideState.libraryLoaded)
        UnloadGlide();
    GlideState.libraryLoaded = false;
    // The function pointers are worthless once the library is unloaded.
    Glide = GlideFunctions{};
    g_glideWindow = nullptr;
}

struct GlideOpenSize
{
    int32_t width, height, code;
};
constexpr GlideOpenSize kGlideOpenSizes[] = {
    {320, 200, 0},  {320, 240, 1},  {400, 256, 2},   {512, 384, 3},    {640, 200, 4},    {640, 350, 5},
    {640, 400, 6},  {640, 480, 7},  {800, 600, 8},   {960, 720, 9},    {856, 480, 10},   {512, 256, 11},
    {1024, 768, 12}, {1280, 1024, 13}, {1600, 1200, 14}, {400, 300, 15}};

} // namespace

// Only exact sizes count: 640 x 480 gives 7, while 1280 x 960 is not in the table and gives -1,
// which makes GlideOpen give up before it loads anything.
int32_t GlideResolutionCode(int32_t width, int32_t height)
{
    for (const GlideOpenSize& s : kGlideOpenSizes) {
        if (s.width == width && s.height == height)
            return s.code;
    }
    return -1;
}

plat::Window* GlideWindow()
{
    return g_glideWindow;
}

// Returns 0 at the first step that fails and leaves the earlier steps standing. The caller has to
// clean up, as OpenGlideDevice does with GlideClearSlots and GlideStop.
int32_t GlideOpen(const char* libraryName, plat::Window* window, int32_t fullScreen, int32_t width, int32_t height)
{
    namespace g = plat::glide;
    const int32_t code = GlideResolutionCode(width, height);
    if (code < 0)
        return 0;
    if (!LoadGlide(libraryName))
        return 0;
    // Noted before binding, so that a failed bind still gets the library unloaded by GlideStop.
    GlideState.libraryLoaded = true;
    if (!BindGlideFunctions())
        return 0;
    Glide.grGlideInit();
    GlideState.initialised = true;
    // One unit is assumed beforehand, in case the query writes nothing.
    GlideState.textureUnitCount = 1;
    Glide.grGet(g::GR_NUM_TMU, 4, &GlideState.textureUnitCount);
    InstallGlidePassThroughSlots(Renderer);
    Glide.grSstSelect(0);
    int32_t passThrough = 1;
    Glide.grGet(g::GR_SUPPORTS_PASSTHRU, 4, &passThrough);
    // Only a windowed opening on a board that reports no pass-through support asks for no
    // resolution; in all other cases the code of the requested size is used, for example 8 for 800
    // x 600.
    const int32_t resolution = (!fullScreen && passThrough == 0) ? int32_t(g::GR_RESOLUTION_NONE) : code;
    const int32_t refresh = passThrough != 0 ? 0 : 255;
    g_glideWindow = window;
    GlideState.context = Glide.grSstWinOpen(window, resolution, refresh, 2, 0, 2, 1);
    if (GlideState.context == 0)
        return 0;
    SetUpGlideTextureUnits(Renderer);
    GlideState.hasFogCoordinate = 0;
    {
        const char* extensions = Glide.grGetString(g::GR_EXTENSION);
        RenderSettingsKey key;
        key.Open("Graphics\\Glide");
        // The setting overrules the driver. The result decides the vertex layout, the fog mode and
        // which variants of the slots are installed below, so it must be settled before them.
        if (key.ReadDword("ForceVooDoo1Fog", 0) == 0 && GlideHasFogWord(extensions))
            GlideState.hasFogCoordinate = 1;
    }
    Glide.grDepthBufferMode(1);
    Glide.grDepthBufferFunction(6);
    Glide.grCoordinateSpace(0);
    Glide.grCullMode(0);
    Glide.guGammaCorrectionRGB(1.0f, 1.0f, 1.0f);
    Glide.grDepthMask(1);
    Glide.grBufferClear(0, 0, 0);
    Glide.grVertexLayout(g::GR_PARAM_A, 0, 0);
    Glide.grVertexLayout(g::GR_PARAM_RGB, 0, 0);
    // Offsets are in bytes of the record that the drawing code fills by 4-byte words: colour at 8
    // is word 2, s and t at 20 are words 5 and 6, fog at 36 is word 9. Both texture units read the
    // same s and t, and the q values share w at 16. Moving a field means changing the record
    // builders too.
    Glide.grVertexLayout(g::GR_PARAM_XY, 0, 1);
    Glide.grVertexLayout(g::GR_PARAM_PARGB, 8, 1);
    Glide.grVertexLayout(g::GR_PARAM_Z, 12, 1);
    Glide.grVertexLayout(g::GR_PARAM_W, 16, 1);
    Glide.grVertexLayout(g::GR_PARAM_ST0, 20, 1);
    Glide.grVertexLayout(g::GR_PARAM_ST1, 20, 1);
    Glide.grVertexLayout(g::GR_PARAM_Q, 16, 1);
    Glide.grVertexLayout(g::GR_PARAM_Q0, 16, 1);
    Glide.grVertexLayout(g::GR_PARAM_Q1, 16, 1);
    if (GlideState.hasFogCoordinate)
        Glide.grVertexLayout(g::GR_PARAM_FOG_EXT, 36, 1);
    const bool fog = GlideState.hasFogCoordinate != 0;
    InstallGlideFrameSlots(Renderer);
    InstallGlideTextureSlots(Renderer, GlideState.textureUnitCount);
    InstallGlidePrimitiveSlots(Renderer, fog);
    InstallGlideTerrainSlots(Renderer, fog);
    InstallMeshTransforms(Renderer, fog ? TransformRecord::GlideFog : TransformRecord::Glide);
    // Both scales come from the width, so horizontal and vertical units stay equal; Y is negative
    // because screen rows grow downward. At 640 x 480 the scales are 320 and -320 and the centre
    // is (320, 240).
    RenderState.DisplayScaleX = float(width / 2);
    RenderState.DisplayCentreX = float(width / 2);
    RenderState.DisplayScaleY = -float(width / 2);
    RenderState.DisplayCentreY = float(height / 2);
    RenderState.ColourMaximum = 255.0f;
    RenderState.TextureCoordScale = 256.0f;
    RenderState.YAxisDown = 1;
    RenderState.GammaAvailable = 1;
    RenderState.GuardBandRight = float(width) + 200.0f;
    // Until the first frame sets the resting mapping.
    RenderState.DepthBias = 32768.0f;
    RenderState.DepthScale = 1.0f / 32768.0f;
    GlideState.texturingMode = 0;
    RenderState.RendererOpen = 1;
    Glide.grChromakeyMode(0);
    int32_t entries = 0;
    Glide.grGet(g::GR_FOG_TABLE_ENTRIES, 4, &entries);
    // The board reads exactly its own table size; anything else the driver says is not trusted past 256.
    if (entries > 0 && entries <= 256) {
        std::vector<GrFog_t> table(static_cast<size_t>(entries));
        // Spreads 0..255 evenly and rounds down: with 64 entries the table runs 0, 3, 7 and so on
        // up to 251, so the last entry stays just short of 255.
        for (int32_t k = 0; k < entries; ++k)
            table[size_t(k)] = GrFog_t(k * 255 / entries);
        Glide.grFogTable(table.data());
    }
    Glide.grFogColorValue(0);
    Glide.grFogMode(fog ? 1 : 0);
    GlideState.drawingEnabled = 1;
    {
        const bool restart = GlideEqualNoCase(Glide.grGetString(g::GR_HARDWARE), "Voodoo3 (tm)");
        RenderSettingsKey key;
        key.Open("Graphics\\Glide");
        key.ReadDword("ForceRestartVoodoo", restart ? 1 : 0);
    }
    return 1;
}

int32_t OpenGlideDevice(CGraphicsDevice* device, plat::Window* window)
{
    auto* glide = dynamic_cast<CGlideGraphicsDevice*>(device);
    // Another kind of device, or one without a selected mode, is refused before anything is
    // touched.
    if (glide == nullptr || glide->selectedMode == nullptr)
        return 0;
    const char* library = glide->glideVersion == 3 ? "glide3x.dll" : "glide2x.dll";
    if (GlideOpen(library, window, glide->fullScreen, glide->selectedMode->width, glide->selectedMode->height))
        return 1;
    GlideClearSlots();
    GlideStop();
    GlideSetWindowedMode(window);
    return 0;
}

int32_t GlideClose(int32_t restoreWindow)
{
    // Fetched first, because GlideStop forgets the window.
    plat::Window* window = g_glideWindow;
    GlideClearSlots();
    GlideStop();
    GlideState.drawingEnabled = 0;
    // The result is 1 only when restoring was asked for, even if there was no window to restore.
    if (restoreWindow)
        return GlideSetWindowedMode(window);
    return 0;
}
