// The DirectDraw 4 and Direct3D 3 interfaces the Direct3D back end expects, on our own terms: plain C++ classes
// with shared ownership, not COM. Drivers, devices, display modes, z-buffer and texture formats are fakes read
// from a small text description (a built-in one describes one accelerated display driver). Surfaces are CPU
// buffers with lock and pitch. Pre-transformed vertices (XYZRHW, diffuse, specular, one texture) are drawn
// through OpenGL when a device is made for an open window (drawing mode, the default); without a window, or
// with drawing off, nothing is drawn. A recorder logs every device and surface call for tests (off by default).
// Surface loss can be injected.
#pragma once
#include "platform/guid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Window;
}

namespace plat::d3d {

using HRESULT = int32_t;
constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DDERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DDERR_NOTFOUND = static_cast<HRESULT>(0x887600FFu);
constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);
constexpr HRESULT DDERR_INVALIDMODE = static_cast<HRESULT>(0x88760078u);
constexpr HRESULT DDERR_NOTLOCKED = static_cast<HRESULT>(0x887601E6u);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = static_cast<HRESULT>(0x88760B3Cu);

// Pixel format flags.
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_PALETTEINDEXED4 = 0x8, DDPF_PALETTEINDEXED8 = 0x20,
                   DDPF_RGB = 0x40, DDPF_ZBUFFER = 0x400, DDPF_PALETTEINDEXED1 = 0x800, DDPF_PALETTEINDEXED2 = 0x1000;
// Surface description flags and capabilities.
constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8, DDSD_BACKBUFFERCOUNT = 0x20,
                   DDSD_PIXELFORMAT = 0x1000, DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4, DDSCAPS_COMPLEX = 0x8, DDSCAPS_FLIP = 0x10, DDSCAPS_OFFSCREENPLAIN = 0x40,
                   DDSCAPS_PRIMARYSURFACE = 0x200, DDSCAPS_SYSTEMMEMORY = 0x800, DDSCAPS_TEXTURE = 0x1000,
                   DDSCAPS_3DDEVICE = 0x2000, DDSCAPS_VIDEOMEMORY = 0x4000, DDSCAPS_ZBUFFER = 0x20000,
                   DDSCAPS_MIPMAP = 0x400000, DDSCAPS_ALLOCONLOAD = 0x4000000;
constexpr uint32_t DDSCL_FULLSCREEN = 0x1, DDSCL_NORMAL = 0x8, DDSCL_EXCLUSIVE = 0x10, DDSCL_MULTITHREADED = 0x400;
constexpr uint32_t DDCAPS2_PRIMARYGAMMA = 0x20000, DDCAPS2_CANRENDERWINDOWED = 0x80000;
constexpr uint32_t DDBD_8 = 0x800, DDBD_16 = 0x400, DDBD_24 = 0x200, DDBD_32 = 0x100;
constexpr uint32_t DDENUM_ALL = 0x7;
constexpr uint32_t D3DPBLENDCAPS_ONE = 0x2, D3DPCMPCAPS_ALWAYS = 0x80, D3DPRASTERCAPS_FOGVERTEX = 0x80;
constexpr uint32_t D3DCLEAR_TARGET = 0x1, D3DCLEAR_ZBUFFER = 0x2;

enum class PrimitiveType : uint32_t { TriangleList = 4 };
constexpr uint32_t D3DFVF_TLVERTEX1 = 0x1C4; // XYZRHW | DIFFUSE | SPECULAR | TEX1

// Render states and texture-stage states the back end sets (DirectX 6 numbers).
enum RenderStateType : uint32_t {
    D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_FOGENABLE = 28,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_FOGCOLOR = 34,
};
enum TextureStageStateType : uint32_t {
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_ADDRESS = 12,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
};
constexpr uint32_t D3DBLEND_ONE = 2, D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DCMP_LESSEQUAL = 4, D3DCMP_ALWAYS = 8;
constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DTADDRESS_WRAP = 1, D3DTADDRESS_CLAMP = 3;
constexpr uint32_t D3DTFG_POINT = 1, D3DTFG_LINEAR = 2, D3DTFN_POINT = 1, D3DTFN_LINEAR = 2, D3DTFP_LINEAR = 3;
constexpr uint32_t D3DTOP_MODULATE = 4, D3DTA_DIFFUSE = 0, D3DTA_TEXTURE = 2;

struct PixelFormat
{
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    uint32_t bitCount = 0; // RGB bit count; the alpha or z depth for alpha-only and z-buffer formats
    uint32_t rMask = 0;    // the stencil depth of a z-buffer format
    uint32_t gMask = 0;    // the z mask of a z-buffer format
    uint32_t bMask = 0;
    uint32_t alphaMask = 0;
};
bool operator==(const PixelFormat& a, const PixelFormat& b);

struct SurfaceDesc
{
    uint32_t flags = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    uint32_t backBufferCount = 0;
    uint32_t mipMapCount = 0;
    uint32_t refreshRate = 0;
    PixelFormat pixelFormat;
    uint32_t caps = 0;
    uint8_t* memory = nullptr; // set by Lock
};

struct Caps
{
    uint32_t caps = 0;
    uint32_t caps2 = 0;
};

struct TriangleCaps
{
    uint32_t rasterCaps = 0;
    uint32_t zCmpCaps = 0;
    uint32_t srcBlendCaps = 0;
    uint32_t destBlendCaps = 0;
};

struct DeviceDesc
{
    uint32_t flags = 0; // non-zero in a hardware description
    TriangleCaps triCaps;
    uint32_t deviceRenderBitDepth = 0;
    uint32_t deviceZBufferBitDepth = 0;
};

struct Rect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One pre-transformed vertex (32 bytes): screen position, depth, 1/w, 0xAARRGGBB diffuse, specular whose alpha is
// the fog factor (255 none, 0 all fog colour), texture coordinates.
struct TLVertex
{
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(TLVertex) == 32);

// ---- The fake machine -------------------------------------------------------------------------------------

struct FakeMode
{
    int32_t width = 0, height = 0, bitDepth = 0, refreshRate = 0;
};

struct FakeZFormat
{
    uint32_t bits = 16;
    bool failing = false; // creating or attaching a z-buffer of this format fails
};

struct FakeDevice
{
    Guid guid;
    std::string description, name;
    bool hardware = true;
    uint32_t renderBitDepths = DDBD_16 | DDBD_32;
    TriangleCaps triCaps{D3DPRASTERCAPS_FOGVERTEX, D3DPCMPCAPS_ALWAYS, D3DPBLENDCAPS_ONE, D3DPBLENDCAPS_ONE};
    std::vector<FakeZFormat> zFormats;
    std::vector<PixelFormat> textureFormats;
};

struct FakeDriver
{
    bool primary = true;
    Guid guid;
    std::string description, name;
    uint32_t monitor = 0;
    uint32_t caps2 = DDCAPS2_CANRENDERWINDOWED;
    FakeMode desktop{1024, 768, 32, 60};
    bool noDirectDraw4 = false;
    bool noDirect3D = false;
    std::vector<FakeMode> modes;
    std::vector<FakeDevice> devices;
};

struct FakeMachine
{
    std::vector<FakeDriver> drivers;
    bool hasEnumerateEx = true;
};

// Reads a machine description; false (with the line and reason in error) for anything it does not understand.
// One statement a line, '#' starts a comment, words split at blanks, "quoted text" is one word:
//   driver primary|<guid> "description" "name" [caps2=<n>] [desktop=<w>x<h>x<bits>] [monitor=<n>]
//          [nodirectdraw4] [nodirect3d]
//   mode <width> <height> <bits> [<refresh>]                  (a mode of the last driver)
//   device hardware|emulation <guid>|null "description" "name" [depths=<n>] [destblend=<n>] [zcmp=<n>]
//          [raster=<n>]                                        (a device of the last driver)
//   zformat <bits> [failing]                                   (of the last device)
//   texformat 565|555|1555|4444|8888|888|332|pal8             (of the last device)
// Numbers may be decimal or 0x hexadecimal.
bool ParseFakeMachine(const std::string& text, FakeMachine& out, std::string* error = nullptr);
// The machine the program sees; the built-in one until replaced.
const FakeMachine& Machine();
void SetMachine(const FakeMachine& machine);
// Brings back the built-in machine (one primary driver with an accelerated device).
void ResetMachine();
// The texture format of a name of the description ("565", ...); false for an unknown name.
bool NamedPixelFormat(const std::string& name, PixelFormat& out);

// ---- Recording ------------------------------------------------------------------------------------------

struct RecordedEvent
{
    std::string call;               // "SetRenderState", "DrawPrimitive", "Clear", "Flip", "BltFast", "SetTexture", ...
    std::vector<uint32_t> args;     // the call's numeric arguments
    std::vector<TLVertex> vertices; // the vertices as the device received them (indices resolved)
};

// Every device and surface call is logged here while recording is on (off by default, so a running program
// keeps nothing).
struct Recorder
{
    bool enabled = false;
    std::vector<RecordedEvent> events;
    void Clear() { events.clear(); }
    int Count(const std::string& call) const;
};
Recorder& Recording();

// Whether devices made for an open window draw through OpenGL (on by default).
void SetDrawing(bool on);
bool Drawing();

// ---- DirectDraw -----------------------------------------------------------------------------------------

class DirectDraw;
class Surface;
using SurfacePtr = std::shared_ptr<Surface>;
using DirectDrawPtr = std::shared_ptr<DirectDraw>;

class Surface : public std::enable_shared_from_this<Surface>
{
public:
    Surface(DirectDrawPtr owner, const SurfaceDesc& desc);
    ~Surface();

    HRESULT GetSurfaceDesc(SurfaceDesc& out) const;
    // Fills desc with the surface's description and its memory; the memory stays valid until Unlock.
    HRESULT Lock(SurfaceDesc& desc);
    HRESULT Unlock();
    HRESULT IsLost() const;
    HRESULT Restore();
    // The first attached surface with all of these caps.
    HRESULT GetAttachedSurface(uint32_t caps, SurfacePtr& out);
    HRESULT AddAttachedSurface(const SurfacePtr& surface);
    // Shows the back buffer (a flipping chain's primary only).
    HRESULT Flip(uint32_t flags);
    // Copies src's rectangle (all of it without one) to (x, y) of this surface.
    HRESULT BltFast(int32_t x, int32_t y, Surface& src, const Rect* rect, uint32_t flags);
    // The gamma ramp of a primary surface: 3 x 256 entries, red, green, blue.
    HRESULT GetGammaRamp(uint16_t ramp[3][256]);
    HRESULT SetGammaRamp(uint32_t flags, const uint16_t ramp[3][256]);
    // IDirect3DTexture2::Load: copies a texture chain of the same size and format into this one.
    HRESULT Load(Surface& source);

    const SurfaceDesc& Desc() const { return m_desc; }
    std::vector<uint8_t>& Memory() { return m_memory; }
    void MarkLost() { m_lost = true; }
    // The OpenGL texture holding this surface's image after a Load in drawing mode; 0 otherwise.
    uint32_t GLTexture() const { return m_glTexture; }
    uint32_t Serial() const { return m_serial; }

private:
    friend class DirectDraw;
    DirectDrawPtr m_owner; // kept alive by its surfaces
    SurfaceDesc m_desc;
    std::vector<uint8_t> m_memory;
    std::vector<SurfacePtr> m_attached;
    bool m_locked = false;
    bool m_lost = false;
    uint32_t m_glTexture = 0;
    uint32_t m_serial = 0;
    uint16_t m_gamma[3][256] = {};
};

using DriverCallback =
    std::function<bool(const Guid* guid, const std::string& description, const std::string& name, uint32_t monitor)>;
using ModeCallback = std::function<bool(const SurfaceDesc& desc)>;

HRESULT DirectDrawEnumerateEx(const DriverCallback& callback, uint32_t flags);
// The older enumeration, without monitors; present on every machine.
HRESULT DirectDrawEnumerate(const DriverCallback& callback);
// Whether the machine exports the extended enumeration.
bool HasDirectDrawEnumerateEx();
HRESULT DirectDrawCreate(const Guid* guid, DirectDrawPtr& out);

class Direct3D;
using Direct3DPtr = std::shared_ptr<Direct3D>;

class DirectDraw : public std::enable_shared_from_this<DirectDraw>
{
public:
    explicit DirectDraw(const FakeDriver& driver);

    // The DirectDraw 4 and Direct3D 3 interfaces of the object (queries that a driver may refuse).
    HRESULT QueryDirectDraw4() const;
    HRESULT QueryDirect3D(Direct3DPtr& out);

    HRESULT GetCaps(Caps& driverCaps, Caps& emulationCaps) const;
    HRESULT EnumDisplayModes(const ModeCallback& callback) const;
    HRESULT GetDisplayMode(SurfaceDesc& out) const;
    HRESULT SetCooperativeLevel(Window* window, uint32_t flags);
    HRESULT SetDisplayMode(int32_t width, int32_t height, int32_t bitDepth, int32_t refresh, uint32_t flags);
    HRESULT RestoreDisplayMode();
    HRESULT CreateSurface(const SurfaceDesc& desc, SurfacePtr& out);

    // Test hooks: every surface made by this object is lost; restores fail while failRestore is set.
    void LoseSurfaces();
    bool failRestore = false;

    const FakeDriver& Driver() const { return m_driver; }
    Window* CooperativeWindow() const { return m_window; }
    uint32_t CooperativeFlags() const { return m_cooperative; }
    const SurfaceDesc& CurrentMode() const { return m_mode; }

private:
    friend class Surface;
    FakeDriver m_driver;
    Window* m_window = nullptr;
    uint32_t m_cooperative = 0;
    SurfaceDesc m_mode;
    bool m_modeSet = false;
    std::vector<std::weak_ptr<Surface>> m_surfaces;
};

// ---- Direct3D -------------------------------------------------------------------------------------------

class Device;
using DevicePtr = std::shared_ptr<Device>;

using DeviceCallback = std::function<bool(const Guid* guid, const std::string& description, const std::string& name,
                                          const DeviceDesc* hardware, const DeviceDesc* emulation)>;
using FormatCallback = std::function<bool(const PixelFormat& format)>;

// The null device's identifier; enumeration lists it on every driver.
const Guid& NullDeviceGuid();

struct Viewport
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    float clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0, minZ = 0, maxZ = 1;
    uint32_t background = 0; // material handle
};

struct Material
{
    float diffuse[4] = {}, ambient[4] = {}, specular[4] = {}, emissive[4] = {};
    float power = 0;
    uint32_t rampSize = 1;
    uint32_t handle = 0;
};

class Direct3D
{
public:
    explicit Direct3D(DirectDrawPtr owner) : m_owner(std::move(owner)) {}

    HRESULT EnumDevices(const DeviceCallback& callback) const;
    HRESULT EnumZBufferFormats(const Guid& device, const FormatCallback& callback) const;
    HRESULT CreateDevice(const Guid& device, const SurfacePtr& target, DevicePtr& out);
    DirectDraw& Owner() const { return *m_owner; }

private:
    DirectDrawPtr m_owner;
};

class Device
{
public:
    Device(DirectDrawPtr owner, const FakeDevice& device, SurfacePtr target);
    ~Device();

    HRESULT EnumTextureFormats(const FormatCallback& callback) const;
    // Viewport and background (IDirect3DViewport3 and IDirect3DMaterial3 folded into the device).
    HRESULT SetViewport(const Viewport& viewport);
    HRESULT SetMaterial(const Material& material, uint32_t& handle);
    HRESULT Clear(const Rect& rect, uint32_t flags, uint32_t colour, float z, uint32_t stencil);
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT SetRenderState(RenderStateType state, uint32_t value);
    HRESULT SetTextureStageState(uint32_t stage, TextureStageStateType state, uint32_t value);
    // The stage's texture: a texture surface, or none.
    HRESULT SetTexture(uint32_t stage, const SurfacePtr& texture);
    HRESULT DrawPrimitive(PrimitiveType type, uint32_t fvf, const TLVertex* vertices, uint32_t count, uint32_t flags);
    HRESULT DrawIndexedPrimitive(PrimitiveType type, uint32_t fvf, const TLVertex* vertices, uint32_t count,
                                 const uint16_t* indices, uint32_t indexCount, uint32_t flags);
    // Draws what is queued (drawing mode); every call that changes what later triangles look like does this.
    void Flush();

    uint32_t GetRenderState(RenderStateType state) const;
    uint32_t GetTextureStageState(TextureStageStateType state) const;
    const SurfacePtr& Target() const { return m_target; }
    const SurfacePtr& CurrentTexture() const { return m_texture; }
    const Viewport& CurrentViewport() const { return m_viewport; }
    bool InScene() const { return m_inScene; }
    // Whether this device draws through OpenGL.
    bool DrawsWithOpenGL() const;

private:
    struct GLState;
    void Record(const char* call, std::vector<uint32_t> args, const TLVertex* v = nullptr, uint32_t n = 0,
                const uint16_t* indices = nullptr, uint32_t indexCount = 0);
    DirectDrawPtr m_owner;
    FakeDevice m_device;
    SurfacePtr m_target;
    SurfacePtr m_texture;
    Viewport m_viewport;
    std::vector<Material> m_materials;
    bool m_inScene = false;
    uint32_t m_renderStates[64] = {};
    uint32_t m_stageStates[32] = {};
    std::unique_ptr<GLState> m_gl;
};

} // namespace plat::d3d
