// The Glide back end: the board listing into the graphics device list, the open and close, frames, render states,
// pass-through, the "Glide." console entries, the board's texture memory and the texture slots, all through the
// Glide 3 calls of the loaded "glide3x.dll" (our stand-in in platform/glide).
#pragma once
#include "platform/glide/glide3.h"
#include "render/glide/glide_fog_table.h"
#include "render/graphics_device.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class Window;
}
class CTextureImage;
class TerrainOutputPolicy;
struct RendererInterface;

class CGlideDisplayMode : public CDisplayMode
{
public:
    int32_t resolutionCode = 0;
};

class CGlideGraphicsDevice : public CGraphicsDevice
{
public:
    int32_t glideVersion = 3; // 3 loads "glide3x.dll", else "glide2x.dll"
};

// The Glide calls the back end makes, bound by name from the loaded library. Every one must be there for the
// open: a library that lacks one fails it instead of leaving a call to nowhere.
#define VANTREL_GLIDE_CALLS(X)                                                                                         \
    X(grGlideInit) X(grGlideShutdown) X(grGet) X(grGetString) X(grQueryResolutions) X(grSstSelect) X(grSstWinOpen)     \
    X(grSelectContext) X(grVertexLayout) X(grDrawTriangle) X(grDrawVertexArray) X(grBufferClear) X(grBufferSwap)       \
    X(grFinish) X(grColorMask) X(grDepthBufferMode) X(grDepthBufferFunction) X(grDepthMask) X(grCoordinateSpace)       \
    X(grCullMode) X(grAlphaBlendFunction) X(grAlphaCombine) X(grColorCombine) X(grTexCombine)                          \
    X(grConstantColorValue) X(grTexClampMode) X(grTexFilterMode) X(grTexMipMapMode) X(grTexMinAddress)                 \
    X(grTexMaxAddress) X(grTexDownloadMipMap) X(grTexSource) X(grFogMode) X(grFogTable) X(grFogColorValue)             \
    X(grChromakeyMode) X(grLfbReadRegion) X(grEnable) X(grDisable) X(guGammaCorrectionRGB)

struct GlideFunctions
{
#define VANTREL_GLIDE_FIELD(name) decltype(&::name) name = nullptr;
    VANTREL_GLIDE_CALLS(VANTREL_GLIDE_FIELD)
#undef VANTREL_GLIDE_FIELD
};
extern GlideFunctions Glide;
// Fills Glide from the bound entry table; false when the library lacks any of the calls (the names are then all
// cleared).
bool BindGlideFunctions();
// Binds only the calls the listing makes; false when one is missing.
bool BindGlideListingFunctions();

// The back end's own values, valid while it is open.
struct GlideStateValues
{
    uint32_t context = 0;
    int32_t textureUnitCount = 1;
    int32_t hasFogCoordinate = 0;
    int32_t drawingEnabled = 0;
    int32_t texturingMode = 0; // 0 none set, 1 textured, 2 untextured
    // How far the open came, for the failure path.
    bool libraryLoaded = false;
    bool initialised = false;
};
extern GlideStateValues GlideState;
// Glide.FlipWait: non-zero makes BeginFrame wait until no buffer swap is pending.
extern int32_t GlideFlipWait;

// ---- Listing, open and close ----------------------------------------------------------------------------------

void EnumerateGlideDevices();
int32_t OpenGlideDevice(CGraphicsDevice* device, plat::Window* window);
int32_t GlideOpen(const char* libraryName, plat::Window* window, int32_t fullScreen, int32_t width, int32_t height);
int32_t GlideClose(int32_t restoreWindow);
// The Glide resolution code of a screen size, -1 for a size the board has no code for.
int32_t GlideResolutionCode(int32_t width, int32_t height);
// The main window the open back end draws in; none while closed.
plat::Window* GlideWindow();

// ---- Texture memory ---------------------------------------------------------------------------------------

// A board texture memory cut into blocks of 2736 bytes (a 32 x 32 texture of 16-bit texels with its smaller
// levels); owners holds the image of each block, none where it is free.
struct TextureMemory
{
    uint32_t firstAddress = 0;
    uint32_t endAddress = 0;
    int32_t unit = 0;
    std::vector<CTextureImage*> owners;
    int32_t BlockCount() const { return int32_t(owners.size()); }
};
constexpr uint32_t kGlideBlockBytes = 2736;
extern TextureMemory mainTextureMemory;
extern TextureMemory secondTextureMemory;

void PrepareTextureMemory(TextureMemory& memory, int32_t unit);
// Blocks an image of that kept width takes (32, 64, 128, 256 -> 1, 4, 16, 64), 0 for any other width.
int32_t GlideBlocksForWidth(int32_t width);
// First fit for c blocks that never ends on the last block nor crosses 2 MB from firstAddress; the first block,
// or -1 when nothing fits. Takes the blocks for image on success.
int32_t PlaceTextureBlocks(TextureMemory& memory, CTextureImage* image, int32_t blocks);
// The Glide description of an image on the card (none when it is not).
const GrTexInfo* GlideImageDescription(const CTextureImage& image);

// The installed routines, by area.
void InstallGlideFrameSlots(RendererInterface& table);
void InstallGlidePassThroughSlots(RendererInterface& table);
void InstallGlideTextureSlots(RendererInterface& table, int32_t textureUnits);
// Sets the texture units up at the open (both texture-memory records, combine modes, second-unit slots).
void SetUpGlideTextureUnits(RendererInterface& table);
void InstallGlidePrimitiveSlots(RendererInterface& table, bool fogCoordinate);
void InstallGlideTerrainSlots(RendererInterface& table, bool fogCoordinate);
// The ground output the terrain slots hand the shared ground routine: each quad as two triangles split by the
// cell's diagonal, the fog coordinate only in the second form.
std::unique_ptr<TerrainOutputPolicy> MakeGlideTerrainPolicy(bool fogCoordinate);
