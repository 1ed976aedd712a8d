/*
 * Switches the program between rendering back ends. InitGraphicsDevice shuts whichever one is
 * open, checks the list entry, prepares metrics and buffers, and dispatches on the renderer type
 * to the matching open. RendererKind is the shared record of what is open: it is set only after a
 * successful open, and CloseBackEnd selects the close routine from it. Settings that need a
 * working back end, such as gamma, are applied after the open.
 */
#include "render/graphics_device_init.h"

#include "render/d3d/direct3d.h"
#include "render/device_list.h"
#include "render/glide/glide.h"
#include "render/graphics_device.h"
#include "render/opengl/opengl_device.h"
#include "render/render_buffers.h"
#include "render/render_console.h"
#include "render/render_settings.h"
#include "render/render_statistics.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/texel_calibration.h"
#include "scene/texture/texture.h"

TerrainCellRange TerrainVisibleRange;

namespace {

int32_t CloseBackEnd(int32_t kind, int32_t restoreWindow)
{
    switch (kind) {
    case kRendererOpenGL: return OpenGLClose(restoreWindow);
    case kRendererDirect3D: return CloseDirect3D(restoreWindow);
    case kRendererGlide: return GlideClose(restoreWindow);
    default: return 0;
    }
}

// A stored 384 gives 1.0 and -255 gives 0.0, because the fraction is gone before the cast to
// float.
float Adjust(RenderSettingsKey& key, const char* name)
{
    // Signed 1/256 units; the integer division rounds toward zero.
    return static_cast<float>(key.ReadInt(name, 0) / 256);
}

void ResetSceneDefaults()
{
    // The default range has its last index below its first (-1 and -2), so a loop from first to
    // last visits no cell.
    TerrainVisibleRange = TerrainCellRange{};
    Renderer.TransformMesh = Renderer.TransformMeshLit;
    for (int i = 0; i < 3; ++i) {
        RenderState.DiffuseColour[i] = RenderState.DiffuseColourCopy[i] = 0.25f;
        RenderState.AmbientColour[i] = 0.5f;
    }
    RenderState.SunDirection[0] = 0.707f;
    RenderState.SunDirection[1] = 0.707f;
    RenderState.SunDirection[2] = 1.7f;
}

} // namespace

void EvictAllTextures()
{
    for (CTexture* texture : TextureRegistry())
        texture->EvictAll();
}

int32_t InitGraphicsDevice(int32_t deviceIndex, plat::Window* window)
{
    // Eviction comes first, while the back end holding the images is still open. Resetting the
    // kind keeps the early returns below from leaving a closed back end recorded as open.
    if (RenderState.RendererKind != kRendererNone) {
        EvictAllTextures();
        CloseBackEnd(RenderState.RendererKind, 1);
        RenderState.RendererKind = kRendererNone;
    }
    ClearFrameStatistics();
    GraphVSync = 1;
    {
        RenderSettingsKey processor;
        processor.Open("Processor");
        GraphKatmai = processor.ReadInt("Katmai", 1);
    }
    AdditiveBlendAvailable = 1;
    // The previous back end is already closed here, so a bad index or an entry without a selected
    // mode returns with no renderer open.
    if (deviceIndex < 0 || deviceIndex >= GraphicsDeviceList.GetSize())
        return 0;
    CGraphicsDevice* device = GraphicsDeviceList[deviceIndex];
    if (device == nullptr || device->selectedMode == nullptr)
        return 0;
    RenderState.FullScreenFlag = device->fullScreen;
    SetScreenMetrics(device->selectedMode->width, device->selectedMode->height);
    SizeRenderBuffers();
    int32_t opened = 0;
    switch (device->rendererType) {
    case kRendererOpenGL:
        opened = OpenGLOpenDevice(device, window);
        break;
    case kRendererDirect3D:
        opened = OpenDirect3D(device, window);
        break;
    case kRendererGlide:
        opened = OpenGlideDevice(device, window);
        break;
    default:
        return 0;
    }
    if (opened) {
        // A failed open is not recorded, so a later close will not try to close it a second time.
        RenderState.RendererKind = device->rendererType;
        RenderSettingsKey graphics;
        graphics.Open("Graphics");
        const uint32_t gamma = graphics.ReadDword("GammaCorrection", 1);
        for (float& factor : RenderState.GammaFactors)
            factor = 1.0f;
        // The factors are 1.0 in any case; the call itself also needs the setting, the back end's
        // flag and a filled slot.
        if (gamma != 0 && RenderState.GammaAvailable == 1 && Renderer.SetGamma)
            Renderer.SetGamma(1.0f, 1.0f, 1.0f);
        RenderSettingsKey textures;
        textures.Open("Graphics\\Textures");
        if (textures.ReadDword("ManualAdjust", 0) != 0) {
            QuadCorrectionValues& q = QuadCorrections;
            q.X1 = Adjust(textures, "AdjustXYLeft");
            q.X2 = Adjust(textures, "AdjustXYRight");
            q.S1 = Adjust(textures, "AdjustUVLeft");
            q.S2 = Adjust(textures, "AdjustUVRight");
            q.X1B = Adjust(textures, "AdjustBluredXYLeft");
            q.X2B = Adjust(textures, "AdjustBluredXYRight");
            q.S1B = Adjust(textures, "AdjustBluredUVLeft");
            q.S2B = Adjust(textures, "AdjustBluredUVRight");
            TexelCalibrationRequested = 0;
        }
    }
    // Reached after a failed open as well; only the early returns above skip it.
    ResetSceneDefaults();
    return opened;
}

int32_t CloseGraphicsDevice(int32_t restoreWindow)
{
    EvictAllTextures();
    // With no renderer recorded, CloseBackEnd takes its default case, so a repeated close just
    // evicts again and returns 0.
    const int32_t result = CloseBackEnd(RenderState.RendererKind, restoreWindow);
    RenderState.RendererKind = kRendererNone;
    return result;
}
