// The Direct3D back end: the DirectDraw driver and Direct3D device listing into the graphics device list, the
// device's open and close, frames, render states, texture formats and images, triangles, screen quads, mesh faces
// and the ground, all through the DirectDraw 4 / Direct3D 3 shaped layer of platform/d3d.
//
// The listing's records are counted objects: a holder adds a reference when it stores one and releases it when it
// drops it; dropping a list head frees the chain.
#pragma once
#include "foundation/object_base.h"
#include "foundation/string.h"
#include "platform/d3d/d3d.h"
#include "render/graphics_device.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class Window;
}
namespace d3d = plat::d3d;

class CDirect3DDisplayMode : public CDisplayMode
{
public:
    plat::d3d::SurfaceDesc desc; // as DirectDraw reported the mode
};

class CZBufferFormat : public CRefObject
{
public:
    ~CZBufferFormat() override;
    plat::d3d::PixelFormat format;
    CZBufferFormat* next = nullptr; // counted
};

class CDirectDrawDriver;

class CDirect3DDeviceInfo : public CRefObject
{
public:
    ~CDirect3DDeviceInfo() override;
    CString description;
    CString deviceName;
    plat::Guid guid;
    plat::d3d::DeviceDesc desc; // the hardware description for a hardware device, else the emulation one
    int32_t hardware = 0;
    int32_t windowed = 0;                  // renders in a window at the desktop's depth
    int32_t primaryWindow = 0;             // ... and on the primary display driver
    CDirectDrawDriver* driver = nullptr;   // not counted
    CZBufferFormat* zFormats = nullptr;    // counted
    CDirect3DDisplayMode* modes = nullptr; // counted
    CDirect3DDeviceInfo* next = nullptr;   // counted
};

class CDirectDrawDriver : public CRefObject
{
public:
    ~CDirectDrawDriver() override;
    CString description;
    CString driverName;
    int32_t primary = 0;
    plat::Guid guid;
    plat::d3d::Caps emulationCaps;
    plat::d3d::Caps driverCaps;
    uint32_t monitor = 0;
    CDirect3DDeviceInfo* devices = nullptr; // counted
    CDirectDrawDriver* next = nullptr;      // counted
};

class CDirect3DGraphicsDevice : public CGraphicsDevice
{
public:
    ~CDirect3DGraphicsDevice() override;
    CDirectDrawDriver* driver = nullptr;   // counted
    CDirect3DDeviceInfo* device = nullptr; // counted
};

// The module's DirectDraw and Direct3D holders, shared by the listing and the open device.
struct Direct3DModule
{
    plat::d3d::DirectDrawPtr directDraw;
    bool hasDirectDraw4 = false;
    plat::d3d::Direct3DPtr direct3D;
    plat::d3d::DirectDrawPtr modeDirectDraw; // for mode changes without Direct3D
    plat::d3d::SurfacePtr primary, backBuffer, zBuffer;
    plat::d3d::DevicePtr device;
    uint32_t background = 0; // material handle
};
extern Direct3DModule Direct3DState;
extern CDirectDrawDriver* DirectDrawDriverList; // counted
extern plat::d3d::HRESULT LastDirectXResult;
extern int32_t DirectDrawEnumerated;

// ---- Listing -------------------------------------------------------------------------------------------------

// Builds DirectDrawDriverList from every display driver with a usable Direct3D device; 1, or 0 on failure.
int32_t EnumerateDirectDrawDrivers();
// Appends one entry per accepted device (by "Graphics\Enumeration" "Direct3D", "Software", "Hardware").
void ListDirect3DDevices();
// Drops the DirectDraw and Direct3D interfaces held; the records stay.
void ReleaseDirect3DInterfaces();

// ---- Device ----------------------------------------------------------------------------------------------

extern int32_t Direct3DHardwareDevice;
extern int32_t VertexFogAvailable;
// AdditiveBlendAvailable (render_console.h) and InterfaceDepthMode, the depth-always capability
// (interface_depth_mode.h), are the renderer's; the open clears them for a device without the capability.

int32_t OpenDirect3D(CGraphicsDevice* entry, plat::Window* window);
int32_t CloseDirect3D(int32_t releaseDirectDraw);
// The main window the open device draws for; none while closed.
plat::Window* Direct3DWindow();

// ---- Textures ----------------------------------------------------------------------------------------------

extern std::vector<plat::d3d::PixelFormat> TextureFormatList;
extern plat::d3d::PixelFormat OpaqueTextureFormat;
extern plat::d3d::PixelFormat OneBitAlphaTextureFormat;
extern plat::d3d::PixelFormat AlphaTextureFormat;

void ChooseTextureFormats();
// The format an image of these flags is stored in.
const plat::d3d::PixelFormat& Direct3DImageFormat(uint32_t flags);
// One 0xAARRGGBB texel in a texture format (by the format's masks).
uint32_t Direct3DConvertTexel(uint32_t argb, const plat::d3d::PixelFormat& format);
// The card surface of an image, none when it is not resident.
plat::d3d::SurfacePtr Direct3DImageSurface(const class CTextureImage& image);
// Drops every card surface (at close).
void Direct3DReleaseTextures();

// The installed routines, by area (each fills its slots of the table).
struct RendererInterface;
void InstallDirect3DFrameSlots(RendererInterface& table);
// SetGamma through the primary surface's gamma ramp (installed only where the device offers it).
void InstallDirect3DGammaSlot(RendererInterface& table);
void InstallDirect3DTextureSlots(RendererInterface& table);
void InstallDirect3DPrimitiveSlots(RendererInterface& table);
void InstallDirect3DTerrainSlots(RendererInterface& table);
class TerrainOutputPolicy;
// The ground output the terrain slots hand the shared ground routine: each quad one indexed list, the fog rounded
// into the specular alpha.
std::unique_ptr<TerrainOutputPolicy> MakeDirect3DTerrainPolicy();
