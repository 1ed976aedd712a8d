/*
 * Starts and ends Glide frames and sets the board's blend, depth, texture, fog and gamma states
 * through functions placed in the renderer's slot table. GlideBeginFrame resets the depth mapping,
 * selects the context and clears; GlideEndFrame swaps the buffers or just finishes the drawing.
 * GlideState.drawingEnabled ties the pass-through switches to the frames: while it is 0,
 * GlideBeginFrame refuses. The depth range is kept in RenderState rather than sent to the board.
 */
#include "render/glide/glide.h"

#include "render/render_console.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"

namespace {

// ((r * 256 + g) * 256 + b) * 256 with the components cut toward zero: the board's colour word.
GrColor_t GlideColourWord(const float* rgb)
{
    // Components are expected in 0..255, as a larger one would carry into its neighbour. {255,
    // 128, 0} gives 0xFF800000: red on top, the lowest byte zero.
    const uint32_t r = uint32_t(int32_t(rgb[0])), g = uint32_t(int32_t(rgb[1])), b = uint32_t(int32_t(rgb[2]));
    return ((r * 256 + g) * 256 + b) * 256;
}

void GlideFogModeForFrame(bool on)
{
    Glide.grFogMode(on && GlideState.hasFogCoordinate == 1 ? 1 : 0);
}

int32_t GlideBeginFrame(const float* clearColour, int32_t clear)
{
    if (GlideState.drawingEnabled == 0)
        return 0;
    RenderState.DepthFar = 1.0f;
    RenderState.DepthNear = 0.0f;
    RenderState.DepthBias = 49152.0f;
    RenderState.DepthScale = -32768.0f;
    Glide.grSelectContext(GlideState.context);
    if (GlideFlipWait != 0) {
        int32_t pending = 0;
        // Waits until no swap is queued. A failed query returns something other than 4 and ends
        // the loop too, so it cannot hang on an error.
        while (Glide.grGet(plat::glide::GR_PENDING_BUFFERSWAPS, 4, &pending) == 4 && pending != 0) {
        }
    }
    // With colour writes masked, the clear below leaves the picture alone and still reaches the
    // depth buffer; the mask is lifted right after.
    if (clear == 0)
        Glide.grColorMask(0, 0);
    static const float kBlack[3] = {0.0f, 0.0f, 0.0f};
    Glide.grBufferClear(GlideColourWord(clearColour != nullptr ? clearColour : kBlack), 0, 0);
    Glide.grColorMask(1, 1);
    GlideFogModeForFrame(true);
    return 1;
}

int32_t GlideEndFrame(int32_t present)
{
    if (present != 0)
        Glide.grBufferSwap(GraphVSync != 0 ? 1 : 0);
    else
        Glide.grFinish();
    return 1;
}

void GlideSetBlendAdditive()
{
    Glide.grAlphaBlendFunction(4, 4, 4, 0);
}

void GlideSetBlendOff()
{
    Glide.grAlphaBlendFunction(4, 0, 4, 0);
}

// GlideBindTexture sets the same two states from the image's flags, so this has to follow the bind
// it is meant for.
void GlideSetBlendAlpha()
{
    Glide.grAlphaBlendFunction(1, 5, 4, 4);
    Glide.grAlphaCombine(3, 8, 1, 0, 0);
}

void GlideSetBlendGlideExtra()
{
    Glide.grAlphaCombine(2, 3, 0, 2, 0);
    Glide.grAlphaBlendFunction(2, 2, 4, 4);
}

void GlideSetDepthWrite(int32_t on)
{
    Glide.grDepthMask(on);
}

void GlideSetDepthTest(int32_t on)
{
    Glide.grDepthBufferFunction(on ? 6 : 7);
}

void GlideSetTextureClamp(int32_t repeat)
{
    const uint32_t mode = repeat ? 0 : 1;
    Glide.grTexClampMode(mainTextureMemory.unit, mode, mode);
}

void GlideSetTextureFilter(int32_t bilinear, int32_t)
{
    const uint32_t mode = bilinear ? 1 : 0;
    Glide.grTexFilterMode(mainTextureMemory.unit, mode, mode);
}

void GlideSetDither(int32_t on)
{
    Glide.grTexMipMapMode(0, on ? 2 : 1, 0);
}

void GlideSetFogEnable(int32_t on)
{
    GlideFogModeForFrame(on != 0);
}

void GlideSetFogColor(const float* rgb)
{
    // Without a colour the board keeps the previous one.
    if (rgb == nullptr)
        return;
    const GrColor_t word = GlideColourWord(rgb);
    Glide.grFogColorValue(word);
    Glide.grConstantColorValue(word);
}

void GlideSetDepthRange(float nearZ, float farZ)
{
    RenderState.DepthNear = nearZ;
    RenderState.DepthFar = farZ;
    RenderState.DepthBias = (1.0f - nearZ) * 32768.0f + 16384.0f;
    RenderState.DepthScale = (farZ - nearZ) * -32768.0f;
}

int32_t GlideGetFogCapability()
{
    return GlideState.hasFogCoordinate;
}

void GlideSetGamma(float red, float green, float blue)
{
    Glide.guGammaCorrectionRGB(red, green, blue);
}

void GlideReservedHook(int32_t, int32_t) {}

void GlidePassThroughOn()
{
    Glide.grEnable(plat::glide::GR_PASSTHRU);
    GlideState.drawingEnabled = 1;
}

void GlidePassThroughOff()
{
    Glide.grDisable(plat::glide::GR_PASSTHRU);
    GlideState.drawingEnabled = 0;
}

void GlideSetPassThrough(int32_t on)
{
    if (on)
        GlidePassThroughOn();
    else
        GlidePassThroughOff();
}

} // namespace

// Kept apart from the frame slots because GlideOpen calls it before SetUpGlideTextureUnits, which
// may null these three by setting. Installing them later would undo that choice.
void InstallGlidePassThroughSlots(RendererInterface& table)
{
    table.SetPassThrough = GlideSetPassThrough;
    table.PassThroughOn = GlidePassThroughOn;
    table.PassThroughOff = GlidePassThroughOff;
}

void InstallGlideFrameSlots(RendererInterface& table)
{
    table.BeginFrame = GlideBeginFrame;
    table.EndFrame = GlideEndFrame;
    table.SetBlendAdditive = GlideSetBlendAdditive;
    table.SetBlendOff = GlideSetBlendOff;
    table.SetBlendAlpha = GlideSetBlendAlpha;
    table.SetBlendGlideExtra = GlideSetBlendGlideExtra;
    table.SetDepthWrite = GlideSetDepthWrite;
    table.SetDepthTest = GlideSetDepthTest;
    table.SetTextureClamp = GlideSetTextureClamp;
    table.SetTextureFilter = GlideSetTextureFilter;
    table.SetDither = GlideSetDither;
    table.SetFogEnable = GlideSetFogEnable;
    table.SetFogColor = GlideSetFogColor;
    table.SetDepthRange = GlideSetDepthRange;
    table.GetFogCapability = GlideGetFogCapability;
    table.SetGamma = GlideSetGamma;
    table.ReservedHook = GlideReservedHook;
}
