/*
 * Carries out the per-frame work of the Direct3D renderer: it opens and closes scenes, sets blend,
 * depth, fog and texture states, changes gamma and reads pixels back. The two install functions at
 * the end put these functions into a RendererInterface table, through which they are called. They
 * share the device and surfaces in Direct3DState and the screen size and depth values in
 * RenderState, and leave DirectX results in LastDirectXResult. Drawing belongs between a
 * BeginFrame that returned 1 and its EndFrame.
 */
#include "render/d3d/direct3d.h"

#include "platform/window.h"
#include "render/primitive_rules.h"
#include "render/render_console.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/texture/texture.h"

#include <bit>
#include <cmath>

namespace {

d3d::Device* Direct3DDevice()
{
    return Direct3DState.device.get();
}

void Direct3DRenderState(d3d::RenderStateType state, uint32_t value)
{
    // Without a device the call does nothing, and LastDirectXResult keeps its earlier value.
    if (d3d::Device* d = Direct3DDevice())
        LastDirectXResult = d->SetRenderState(state, value);
}

void Direct3DStageState(d3d::TextureStageStateType state, uint32_t value)
{
    if (d3d::Device* d = Direct3DDevice())
        LastDirectXResult = d->SetTextureStageState(0, state, value);
}

// A colour float on the 0..255 scale truncated into one byte.
uint32_t Direct3DColourByte(float value)
{
    // The negated test also catches NaN, whose conversion to an integer would be undefined. 254.9
    // gives 254 and 300 gives 255.
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255u : uint32_t(value);
}

int32_t Direct3DBeginFrame(const float* clearColour, int32_t clear)
{
    // Each frame starts with the full depth range, so a range set during the last frame does not
    // carry over.
    RenderState.DepthFar = 1.0f;
    RenderState.DepthNear = 0.0f;
    RenderState.DepthScale = 1.0f;
    RenderState.DepthBias = 0.0f;
    d3d::SurfacePtr surfaces[3] = {Direct3DState.primary, Direct3DState.backBuffer, Direct3DState.zBuffer};
    bool restored = false;
    for (const d3d::SurfacePtr& s : surfaces) {
        // DirectDraw surfaces can lose their memory, for instance on a display mode change.
        // Restore brings back the memory but not the contents.
        if (s && s->IsLost() != d3d::DD_OK) {
            LastDirectXResult = s->Restore();
            restored = true;
        }
    }
    if (restored) {
        // Texture surfaces went with the others: every image goes up again when next used.
        for (CTexture* texture : TextureRegistry())
            if (texture)
                texture->EvictAll();
    }
    // Restore may have failed, so the surfaces are tested again and the frame is refused while one
    // is still lost.
    for (const d3d::SurfacePtr& s : surfaces)
        if (s && s->IsLost() != d3d::DD_OK)
            return 0;
    d3d::Device* device = Direct3DDevice();
    if (device == nullptr)
        return 0;
    // The exits up to here leave no scene open, so a result of 0 must not be followed by EndFrame.
    LastDirectXResult = device->BeginScene();
    if (LastDirectXResult != d3d::DD_OK)
        return 0;
    if (clear && clearColour != nullptr) {
        // The input is red, green, blue, alpha and the packed value has alpha on top: 255, 128, 0,
        // 255 becomes 0xFFFF8000.
        const uint32_t colour = Direct3DColourByte(clearColour[3]) << 24 | Direct3DColourByte(clearColour[0]) << 16 |
                                Direct3DColourByte(clearColour[1]) << 8 | Direct3DColourByte(clearColour[2]);
        const d3d::Rect rect{0, 0, RenderState.ScreenWidth, RenderState.ScreenHeight};
        // Depth is cleared to 1.0, the far end, so the less-or-equal test lets the first geometry
        // through.
        LastDirectXResult = device->Clear(rect, d3d::D3DCLEAR_TARGET | d3d::D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
    }
    return 1;
}

int32_t Direct3DEndFrame(int32_t present)
{
    d3d::Device* device = Direct3DDevice();
    if (device == nullptr)
        return 0;
    // The scene is closed before present is looked at, so a frame that is not shown still ends
    // properly.
    LastDirectXResult = device->EndScene();
    if (LastDirectXResult != d3d::DD_OK)
        return 0;
    if (!present)
        return 1;
    if (!Direct3DState.primary || !Direct3DState.backBuffer)
        return 0;
    // Full screen swaps the surfaces. In a window the back buffer is copied to the window's
    // position on the primary surface, or to 0, 0 if no window is open.
    if (RenderState.FullScreenFlag) {
        LastDirectXResult = Direct3DState.primary->Flip(1); // DDFLIP_WAIT
    } else {
        int32_t x = 0, y = 0;
        if (plat::Window* window = Direct3DWindow(); window != nullptr && window->IsOpen())
            window->GetPosition(x, y);
        const d3d::Rect rect{0, 0, RenderState.ScreenWidth, RenderState.ScreenHeight};
        LastDirectXResult = Direct3DState.primary->BltFast(x, y, *Direct3DState.backBuffer, &rect, 0x10); // WAIT
    }
    return LastDirectXResult == d3d::DD_OK ? 1 : 0;
}

void Direct3DSetBlendOff()
{
    Direct3DRenderState(d3d::D3DRENDERSTATE_ALPHABLENDENABLE, 0);
}

void Direct3DSetBlendAlpha()
{
    Direct3DRenderState(d3d::D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    Direct3DRenderState(d3d::D3DRENDERSTATE_SRCBLEND, d3d::D3DBLEND_SRCALPHA);
    Direct3DRenderState(d3d::D3DRENDERSTATE_DESTBLEND, d3d::D3DBLEND_INVSRCALPHA);
}

void Direct3DSetBlendAdditive()
{
    // Without additive blending, alpha blending stands in for it.
    if (!AdditiveBlendAvailable) {
        Direct3DSetBlendAlpha();
        return;
    }
    Direct3DRenderState(d3d::D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    Direct3DRenderState(d3d::D3DRENDERSTATE_SRCBLEND, d3d::D3DBLEND_ONE);
    Direct3DRenderState(d3d::D3DRENDERSTATE_DESTBLEND, d3d::D3DBLEND_ONE);
}

void Direct3DSetDepthWrite(int32_t on)
{
    Direct3DRenderState(d3d::D3DRENDERSTATE_ZWRITEENABLE, on ? 1 : 0);
}

void Direct3DSetDepthTest(int32_t on)
{
    // Off means a comparison that passes for every pixel. The depth buffer itself stays enabled,
    // because Direct3D would stop depth writes along with it, and those are set separately.
    Direct3DRenderState(d3d::D3DRENDERSTATE_ZFUNC, on ? d3d::D3DCMP_LESSEQUAL : d3d::D3DCMP_ALWAYS);
}

void Direct3DSetTextureClamp(int32_t repeat)
{
    Direct3DStageState(d3d::D3DTSS_ADDRESS, repeat ? d3d::D3DTADDRESS_WRAP : d3d::D3DTADDRESS_CLAMP);
}

void Direct3DSetFogEnable(int32_t on)
{
    Direct3DRenderState(d3d::D3DRENDERSTATE_FOGENABLE, on ? 1 : 0);
}

void Direct3DSetTexturing(int32_t on)
{
    // Only turning off acts, by unbinding the texture of stage 0; turning on changes nothing here.
    if (!on)
        if (d3d::Device* d = Direct3DDevice())
            LastDirectXResult = d->SetTexture(0, nullptr);
}

void Direct3DSetTextureFilter(int32_t bilinear, int32_t)
{
    Direct3DStageState(d3d::D3DTSS_MINFILTER, bilinear ? d3d::D3DTFN_LINEAR : d3d::D3DTFN_POINT);
    Direct3DStageState(d3d::D3DTSS_MAGFILTER, bilinear ? d3d::D3DTFG_LINEAR : d3d::D3DTFG_POINT);
}

void Direct3DSetDither(int32_t on)
{
    Direct3DRenderState(d3d::D3DRENDERSTATE_DITHERENABLE, on ? 1 : 0);
}

void Direct3DSetFogColor(const float* rgb)
{
    if (rgb == nullptr)
        return;
    Direct3DRenderState(d3d::D3DRENDERSTATE_FOGCOLOR, Direct3DColourByte(rgb[0]) << 16 |
                                                          Direct3DColourByte(rgb[1]) << 8 | Direct3DColourByte(rgb[2]));
}

void Direct3DSetDepthRange(float nearZ, float farZ)
{
    RenderState.DepthNear = nearZ;
    RenderState.DepthFar = farZ;
    // Scale and bias map a depth z from 0..1 to bias + z * scale: a range of 0.25 to 0.75 gives
    // scale 0.5 and bias 0.25. The values are only stored, and no device call is made.
    RenderState.DepthScale = farZ - nearZ;
    RenderState.DepthBias = nearZ;
}

int32_t Direct3DGetFogCapability()
{
    return VertexFogAvailable;
}

void Direct3DSetGamma(float red, float green, float blue)
{
    if (!Direct3DState.primary)
        return;
    uint16_t ramp[3][256];
    // The ramp is read first, and a failure ends the call before anything is changed.
    LastDirectXResult = Direct3DState.primary->GetGammaRamp(ramp);
    if (LastDirectXResult != d3d::DD_OK)
        return;
    BuildGammaRamp(red, ramp[0]);
    BuildGammaRamp(green, ramp[1]);
    BuildGammaRamp(blue, ramp[2]);
    LastDirectXResult = Direct3DState.primary->SetGammaRamp(0, ramp);
}

// A channel moved so that the top bit of its mask lands on bit `top`.
uint32_t Direct3DReadChannel(uint32_t pixel, uint32_t mask, int top)
{
    if (mask == 0)
        return 0;
    // For the green of a 5-6-5 pixel the mask 0x07E0 has its high bit at 10. With top 15 the shift
    // is 5, and full green becomes 0xFC00.
    const int high = 31 - std::countl_zero(mask);
    const uint32_t v = pixel & mask;
    const int shift = top - high;
    const uint32_t moved = shift >= 0 ? v << shift : v >> -shift;
    // Cuts a channel wider than eight bits down to its top eight, so it cannot spill into its
    // neighbour.
    return moved & (0xFFu << (top - 7));
}

void Direct3DReadPixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t* pixels)
{
    // Both corners are included, so x from 0 to 639 is 640 pixels. The buffer must hold width
    // times height values.
    if (pixels == nullptr || !Direct3DState.backBuffer || !Direct3DState.directDraw || x1 < x0 || y1 < y0)
        return;
    d3d::SurfaceDesc back;
    LastDirectXResult = Direct3DState.backBuffer->GetSurfaceDesc(back);
    d3d::SurfaceDesc desc;
    desc.flags = d3d::DDSD_CAPS | d3d::DDSD_HEIGHT | d3d::DDSD_WIDTH | d3d::DDSD_PIXELFORMAT;
    desc.width = x1 - x0 + 1;
    desc.height = y1 - y0 + 1;
    desc.pixelFormat = back.pixelFormat;
    // The area is copied into system memory in the back buffer's own pixel format, so the blit
    // needs no conversion and the lock is on the copy.
    desc.caps = d3d::DDSCAPS_TEXTURE | d3d::DDSCAPS_SYSTEMMEMORY;
    d3d::SurfacePtr copy;
    LastDirectXResult = Direct3DState.directDraw->CreateSurface(desc, copy);
    if (LastDirectXResult != d3d::DD_OK)
        return;
    const d3d::Rect rect{x0, y0, x1 + 1, y1 + 1};
    LastDirectXResult = copy->BltFast(0, 0, *Direct3DState.backBuffer, &rect, 0x10);
    if (LastDirectXResult != d3d::DD_OK)
        return;
    d3d::SurfaceDesc locked;
    LastDirectXResult = copy->Lock(locked);
    if (LastDirectXResult != d3d::DD_OK)
        return;
    const d3d::PixelFormat& f = locked.pixelFormat;
    const uint32_t bits = f.bitCount;
    const uint32_t bytes = bits <= 16 ? 2 : bits <= 24 ? 3 : 4;
    for (int32_t y = 0; y < locked.height; ++y) {
        // Rows are found by the pitch, which may be larger than the width times the pixel size.
        // The output is packed without gaps.
        const uint8_t* row = locked.memory + size_t(y) * size_t(locked.pitch);
        for (int32_t x = 0; x < locked.width; ++x) {
            const uint8_t* at = row + size_t(x) * bytes;
            uint32_t p = 0;
            // Pixels are put together byte by byte, lowest first, which also suits three-byte
            // pixels. The result has red in the lowest byte, then green, then blue, with the top
            // byte 0.
            for (uint32_t k = 0; k < bytes; ++k)
                p |= uint32_t(at[k]) << (8 * k);
            *pixels++ = Direct3DReadChannel(p, f.rMask, 7) | Direct3DReadChannel(p, f.gMask, 15) |
                        Direct3DReadChannel(p, f.bMask, 23);
        }
    }
    copy->Unlock();
}

} // namespace

void InstallDirect3DFrameSlots(RendererInterface& table)
{
    table.BeginFrame = Direct3DBeginFrame;
    table.EndFrame = Direct3DEndFrame;
    table.SetBlendAdditive = Direct3DSetBlendAdditive;
    table.SetBlendOff = Direct3DSetBlendOff;
    table.SetBlendAlpha = Direct3DSetBlendAlpha;
    table.SetDepthWrite = Direct3DSetDepthWrite;
    table.SetDepthTest = Direct3DSetDepthTest;
    table.SetTextureClamp = Direct3DSetTextureClamp;
    table.SetFogEnable = Direct3DSetFogEnable;
    table.SetTexturing = Direct3DSetTexturing;
    table.SetTextureFilter = Direct3DSetTextureFilter;
    table.SetDither = Direct3DSetDither;
    table.SetFogColor = Direct3DSetFogColor;
    table.SetDepthRange = Direct3DSetDepthRange;
    table.GetFogCapability = Direct3DGetFogCapability;
    table.ReadPixels = Direct3DReadPixels;
}

// Gamma has its own installer, and InstallDirect3DFrameSlots leaves the SetGamma slot as it was.
void InstallDirect3DGammaSlot(RendererInterface& table)
{
    table.SetGamma = Direct3DSetGamma;
}
