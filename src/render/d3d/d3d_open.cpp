/*
 * Brings the Direct3D renderer up and takes it down again. OpenDirect3D checks the chosen entry,
 * records the window and runs Direct3DOpen, which builds each object from the one before:
 * DirectDraw, cooperative level, Direct3D, primary and back buffer, z-buffer, device. Only then
 * does it fill the renderer's function slots, the screen values in RenderState and the device's
 * starting states. The objects live in Direct3DState and the latest call result in
 * LastDirectXResult. When any step fails, CloseDirect3D releases whatever was built so far.
 */
#include "render/d3d/direct3d.h"

#include "platform/window.h"
#include "render/interface_depth_mode.h"
#include "render/render_console.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/transform/mesh_transform.h"

int32_t Direct3DHardwareDevice = 0;
int32_t VertexFogAvailable = 0;

namespace {

plat::Window* g_direct3DWindow = nullptr;

// Undoes the first stage of an open, before any surface exists. The flag is cleared along with the
// object, so the next open creates and queries a new one.
void Direct3DReleaseDirectDrawObjects()
{
    Direct3DState.direct3D.reset();
    Direct3DState.hasDirectDraw4 = false;
    Direct3DState.directDraw.reset();
}

// Makes a depth surface the size of the display mode and attaches it to the back buffer, which
// must already exist. If either creating or attaching fails, the surface is dropped, so a second
// try with another format starts from an empty pointer.
bool Direct3DCreateZBuffer(const d3d::PixelFormat& format, const d3d::SurfaceDesc& mode)
{
    d3d::SurfaceDesc z;
    z.flags = d3d::DDSD_CAPS | d3d::DDSD_HEIGHT | d3d::DDSD_WIDTH | d3d::DDSD_PIXELFORMAT;
    z.width = mode.width;
    z.height = mode.height;
    z.pixelFormat = format;
    // A software device renders from system memory, so its depth surface has to be there too.
    z.caps = Direct3DHardwareDevice ? d3d::DDSCAPS_ZBUFFER : d3d::DDSCAPS_ZBUFFER | d3d::DDSCAPS_SYSTEMMEMORY;
    LastDirectXResult = Direct3DState.directDraw->CreateSurface(z, Direct3DState.zBuffer);
    if (LastDirectXResult == d3d::DD_OK)
        LastDirectXResult = Direct3DState.backBuffer->AddAttachedSurface(Direct3DState.zBuffer);
    if (LastDirectXResult != d3d::DD_OK) {
        Direct3DState.zBuffer.reset();
        return false;
    }
    return true;
}

// Fills the SetGamma slot when gamma can't be set, so that the slot holds a callable function.
void Direct3DNothing(float, float, float) {}

int32_t Direct3DOpen(CDirectDrawDriver* driver, CDirect3DDeviceInfo* info, CDirect3DDisplayMode* mode,
                     CZBufferFormat* zFormats, plat::Window* window, int32_t fullScreen)
{
    Direct3DHardwareDevice = info->hardware;
    InterfaceDepthMode = 1; // cleared below for a device without the always-pass depth test
    // CloseDirect3D(0) leaves the DirectDraw object and its flag in place, so a reopen after it
    // skips both this step and the query below.
    if (!Direct3DState.directDraw) {
        LastDirectXResult = d3d::DirectDrawCreate(driver->primary ? nullptr : &driver->guid, Direct3DState.directDraw);
        if (LastDirectXResult != d3d::DD_OK) {
            CloseDirect3D(1);
            return 0;
        }
    }
    if (!Direct3DState.hasDirectDraw4) {
        LastDirectXResult = Direct3DState.directDraw->QueryDirectDraw4();
        if (LastDirectXResult != d3d::DD_OK) {
            Direct3DState.directDraw.reset();
            return 0;
        }
        Direct3DState.hasDirectDraw4 = true;
    }
    d3d::DirectDraw& dd = *Direct3DState.directDraw;
    const d3d::SurfaceDesc& m = mode->desc;
    if (fullScreen) {
        // The exclusive cooperative level must come first, since DirectDraw changes the display
        // mode only for a window that holds it.
        LastDirectXResult =
            dd.SetCooperativeLevel(window, d3d::DDSCL_FULLSCREEN | d3d::DDSCL_EXCLUSIVE | d3d::DDSCL_MULTITHREADED);
        if (LastDirectXResult == d3d::DD_OK)
            LastDirectXResult =
                dd.SetDisplayMode(m.width, m.height, int32_t(m.pixelFormat.bitCount), int32_t(m.refreshRate), 0);
        if (LastDirectXResult != d3d::DD_OK) {
            Direct3DReleaseDirectDrawObjects();
            return 0;
        }
    } else {
        // The window is resized to the mode so that its client area matches the back buffer made
        // below; without a window only the cooperative level is set.
        if (window != nullptr)
            window->SetClientSize(m.width, m.height);
        LastDirectXResult = dd.SetCooperativeLevel(window, d3d::DDSCL_NORMAL);
        if (LastDirectXResult != d3d::DD_OK) {
            Direct3DReleaseDirectDrawObjects();
            return 0;
        }
    }
    LastDirectXResult = dd.QueryDirect3D(Direct3DState.direct3D);
    if (LastDirectXResult != d3d::DD_OK) {
        Direct3DReleaseDirectDrawObjects();
        return 0;
    }

    // From here on a failure simply returns 0: OpenDirect3D then calls CloseDirect3D(1), which
    // releases the surfaces and restores the display mode.
    d3d::SurfaceDesc desc;
    if (fullScreen) {
        // Full screen uses a flip chain: the primary surface is created together with one back
        // buffer, which is then fetched from it rather than created separately.
        desc.flags = d3d::DDSD_CAPS | d3d::DDSD_BACKBUFFERCOUNT;
        desc.caps = d3d::DDSCAPS_PRIMARYSURFACE | d3d::DDSCAPS_FLIP | d3d::DDSCAPS_COMPLEX | d3d::DDSCAPS_3DDEVICE;
        desc.backBufferCount = 1;
        LastDirectXResult = dd.CreateSurface(desc, Direct3DState.primary);
        if (LastDirectXResult != d3d::DD_OK)
            return 0;
        LastDirectXResult =
            Direct3DState.primary->GetAttachedSurface(d3d::DDSCAPS_BACKBUFFER, Direct3DState.backBuffer);
        if (LastDirectXResult != d3d::DD_OK)
            return 0;
    } else {
        desc.flags = d3d::DDSD_CAPS;
        desc.caps = d3d::DDSCAPS_PRIMARYSURFACE | d3d::DDSCAPS_3DDEVICE;
        LastDirectXResult = dd.CreateSurface(desc, Direct3DState.primary);
        if (LastDirectXResult != d3d::DD_OK)
            return 0;
        // In a window there is nothing to flip, so the back buffer is a separate offscreen surface
        // of the mode's size, kept in system memory for a software device.
        d3d::SurfaceDesc target;
        target.flags = d3d::DDSD_CAPS | d3d::DDSD_HEIGHT | d3d::DDSD_WIDTH;
        target.width = m.width;
        target.height = m.height;
        target.caps = d3d::DDSCAPS_OFFSCREENPLAIN | d3d::DDSCAPS_3DDEVICE |
                      (Direct3DHardwareDevice ? 0 : d3d::DDSCAPS_SYSTEMMEMORY);
        LastDirectXResult = dd.CreateSurface(target, Direct3DState.backBuffer);
        if (LastDirectXResult != d3d::DD_OK)
            return 0;
    }

    // The first z-buffer format, and the second once when that fails; no further ones.
    if (zFormats == nullptr)
        return 0;
    if (!Direct3DCreateZBuffer(zFormats->format, m) &&
        (zFormats->next == nullptr || !Direct3DCreateZBuffer(zFormats->next->format, m)))
        return 0;

    // The z-buffer has to be attached to the back buffer before this call, because the device
    // takes its depth surface from its render target at creation.
    LastDirectXResult =
        Direct3DState.direct3D->CreateDevice(info->guid, Direct3DState.backBuffer, Direct3DState.device);
    if (LastDirectXResult != d3d::DD_OK)
        return 0;
    d3d::Device& device = *Direct3DState.device;
    // Collects the formats that ChooseTextureFormats picks from below, so it must run first.
    LastDirectXResult = device.EnumTextureFormats([](const d3d::PixelFormat& f) {
        TextureFormatList.push_back(f);
        return true;
    });

    // The viewport covers the whole mode with depths from 0 to 1, and names this material as its
    // background.
    d3d::Material material;
    material.rampSize = 1;
    LastDirectXResult = device.SetMaterial(material, Direct3DState.background);
    d3d::Viewport viewport;
    viewport.width = m.width;
    viewport.height = m.height;
    viewport.clipWidth = float(m.width);
    viewport.clipHeight = float(m.height);
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
    viewport.background = Direct3DState.background;
    LastDirectXResult = device.SetViewport(viewport);

    ChooseTextureFormats();

    // The tables are filled before the single slots are changed further down, so those later
    // writes are the ones that stay.
    InstallDirect3DFrameSlots(Renderer);
    InstallDirect3DTextureSlots(Renderer);
    InstallDirect3DPrimitiveSlots(Renderer);
    InstallDirect3DTerrainSlots(Renderer);
    InstallMeshTransforms(Renderer, TransformRecord::Direct3D);

    RenderState.ScreenWidth = m.width;
    RenderState.ScreenHeight = m.height;
    RenderState.RendererOpen = 1;
    RenderState.ColourMaximum = 255.0f;
    RenderState.TextureCoordScale = 1.0f;
    RenderState.YAxisDown = 1;
    // Both scales come from the width, which keeps horizontal and vertical units equal, and the
    // vertical one is negative because screen y grows downwards. A 640 x 480 mode gives scales of
    // 320 and -320, a centre of 320, 240 and a right guard band at 840.
    RenderState.DisplayScaleX = float(m.width / 2);
    RenderState.DisplayScaleY = float(m.width / -2);
    RenderState.DisplayCentreX = float(m.width / 2);
    RenderState.DisplayCentreY = float(m.height / 2);
    RenderState.GuardBandRight = float(m.width) + 200.0f;
    // With this range the depth mapping in Direct3DVertex leaves values as they are: z * (1 - 0) +
    // 0.
    RenderState.DepthNear = 0.0f;
    RenderState.DepthFar = 1.0f;
    RenderState.DepthScale = 1.0f;
    RenderState.DepthBias = 0.0f;
    RenderState.GammaAvailable = 0;
    Renderer.SetGamma = Direct3DNothing;

    const d3d::TriangleCaps& caps = info->desc.triCaps;
    // Additive blending needs a destination factor of one. A device without it gets the alpha
    // blend in that slot, and the flag tells the rest of the renderer.
    if (!(caps.destBlendCaps & d3d::D3DPBLENDCAPS_ONE)) {
        Renderer.SetBlendAdditive = Renderer.SetBlendAlpha;
        AdditiveBlendAvailable = 0;
    }
    if (!(caps.zCmpCaps & d3d::D3DPCMPCAPS_ALWAYS))
        InterfaceDepthMode = 0;
    VertexFogAvailable = (caps.rasterCaps & d3d::D3DPRASTERCAPS_FOGVERTEX) ? 1 : 0;

    device.SetTextureStageState(0, d3d::D3DTSS_MINFILTER, d3d::D3DTFN_LINEAR);
    device.SetTextureStageState(0, d3d::D3DTSS_MAGFILTER, d3d::D3DTFG_LINEAR);
    device.SetTextureStageState(0, d3d::D3DTSS_MIPFILTER, d3d::D3DTFP_LINEAR);
    // The device culls nothing; the triangle routines decide on the processor which faces to drop,
    // and they submit corners in a changed order.
    device.SetRenderState(d3d::D3DRENDERSTATE_CULLMODE, d3d::D3DCULL_NONE);
    device.SetRenderState(d3d::D3DRENDERSTATE_ZFUNC, d3d::D3DCMP_LESSEQUAL);
    device.SetRenderState(d3d::D3DRENDERSTATE_TEXTUREPERSPECTIVE, 0);
    // Fog is left on all the time, so each vertex must carry its fog factor in the alpha byte of
    // its specular colour, where 255 means no fog.
    device.SetRenderState(d3d::D3DRENDERSTATE_FOGENABLE, 1);
    device.SetRenderState(d3d::D3DRENDERSTATE_FOGCOLOR, 0xFFFFFF);
    device.SetRenderState(d3d::D3DRENDERSTATE_DITHERENABLE, 1);
    device.SetRenderState(d3d::D3DRENDERSTATE_SPECULARENABLE, 0);

    d3d::Caps driverCaps, emulationCaps;
    LastDirectXResult = dd.GetCaps(driverCaps, emulationCaps);
    // The gamma ramp belongs to the primary surface and so to the whole screen, hence the
    // full-screen condition. Otherwise SetGamma stays Direct3DNothing.
    if ((driverCaps.caps2 & d3d::DDCAPS2_PRIMARYGAMMA) && fullScreen) {
        RenderState.GammaAvailable = 1;
        InstallDirect3DGammaSlot(Renderer);
    }
    return 1;
}

} // namespace

// Gives the window of the latest open that passed its first checks. Closing doesn't clear it, and
// it is null before the first open.
plat::Window* Direct3DWindow()
{
    return g_direct3DWindow;
}

// Returns 1 when the renderer is ready. An entry of another kind, or one lacking a mode, driver or
// device, gives 0 before the window or any Direct3D state is touched.
int32_t OpenDirect3D(CGraphicsDevice* entry, plat::Window* window)
{
    auto* d3d = dynamic_cast<CDirect3DGraphicsDevice*>(entry);
    auto* mode = d3d ? dynamic_cast<CDirect3DDisplayMode*>(d3d->selectedMode) : nullptr;
    if (d3d == nullptr || mode == nullptr || d3d->driver == nullptr || d3d->device == nullptr)
        return 0;
    if (window != nullptr && window->IsOpen()) {
        window->SetPosition(0, 0);
        window->SetClientSize(640, 480);
    }
    // Must be set before Direct3DOpen, because CloseDirect3D uses it to restore the window if the
    // open fails.
    g_direct3DWindow = window;
    if (Direct3DOpen(d3d->driver, d3d->device, mode, d3d->device->zFormats, window, d3d->fullScreen))
        return 1;
    CloseDirect3D(1);
    return 0;
}

// Releases the renderer. With zero, the DirectDraw object survives for a quick reopen and the
// window is left alone. The result is 1 only if DirectDraw itself was released.
int32_t CloseDirect3D(int32_t releaseDirectDraw)
{
    // Release runs in the reverse of the order of creation: textures and device go before the
    // surfaces they use, and the surfaces before the interfaces.
    Direct3DReleaseTextures();
    Direct3DState.device.reset();
    Direct3DState.background = 0;
    Direct3DState.zBuffer.reset();
    Direct3DState.backBuffer.reset();
    Direct3DState.primary.reset();
    Direct3DState.direct3D.reset();
    int32_t result = 0;
    if (releaseDirectDraw && Direct3DState.directDraw && Direct3DState.hasDirectDraw4) {
        // The cooperative level and display mode are restored through the DirectDraw object, so
        // this must precede its reset below.
        Direct3DState.directDraw->SetCooperativeLevel(g_direct3DWindow, d3d::DDSCL_NORMAL);
        Direct3DState.directDraw->RestoreDisplayMode();
        if (plat::Window* window = g_direct3DWindow; window != nullptr && window->IsOpen()) {
            // A framed 640 x 480 window again.
            window->SetFullScreen(false);
            window->SetBordered(true);
            window->Restore();
            window->Show(true);
            window->SetPosition(5, 5);
            window->SetClientSize(640, 480);
        }
        result = 1;
        Direct3DState.hasDirectDraw4 = false;
        Direct3DState.directDraw.reset();
    }
    RenderState.RendererOpen = 0;
    return result;
}
