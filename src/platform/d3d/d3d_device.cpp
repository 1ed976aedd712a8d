/*
 * Lists the driver's 3D devices and depth formats, creates a device bound to a render target, and
 * turns its stored state and triangle lists into OpenGL draws. The state setters just keep values;
 * a draw call gathers them into one GLDrawState and queues it with its vertices, and EndScene
 * flushes the queue. Draws are refused outside a BeginScene/EndScene pair. When OpenGL is not
 * open, calls are still validated and recorded, and Clear writes the target's own memory instead.
 */
#include "platform/d3d/d3d.h"
#include "platform/d3d/d3d_gl.h"
#include "platform/window.h"

#include <cstring>

namespace plat::d3d {
namespace {

const FakeDevice* Direct3DFindDevice(const FakeDriver& driver, const Guid& guid)
{
    for (const FakeDevice& d : driver.devices)
        if (d.guid == guid)
            return &d;
    return nullptr;
}

// Copies the bit pattern instead of converting the value, so a float fits unchanged in the
// recorder's integer arguments: 1.0f becomes 0x3F800000, not 1.
uint32_t Direct3DFloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

} // namespace

// Remembers whether this device opened OpenGL itself, which decides both the path its calls take
// and whether the destructor has anything to close.
struct Device::GLState
{
    bool open = false;
};

// ---- Direct3D -------------------------------------------------------------------------------------------

HRESULT Direct3D::EnumDevices(const DeviceCallback& callback) const
{
    for (const FakeDevice& d : m_owner->Driver().devices) {
        DeviceDesc hardware, emulation;
        emulation.triCaps = d.triCaps;
        emulation.deviceRenderBitDepth = d.renderBitDepths;
        emulation.flags = 0x7FF;
        // The emulation description is filled for both kinds of device; a software device is
        // recognised by a default hardware description beside it.
        if (d.hardware)
            hardware = emulation;
        else
            hardware = DeviceDesc{};
        // A callback that returns false ends the listing early, which still counts as success.
        if (!callback(&d.guid, d.description, d.name, &hardware, &emulation))
            break;
    }
    return DD_OK;
}

// Formats marked as failing are listed like the others; the failure shows up later, when a depth
// surface of that bit count is created or attached.
HRESULT Direct3D::EnumZBufferFormats(const Guid& device, const FormatCallback& callback) const
{
    const FakeDevice* d = Direct3DFindDevice(m_owner->Driver(), device);
    if (d == nullptr)
        return DDERR_NOTFOUND;
    for (const FakeZFormat& z : d->zFormats) {
        PixelFormat f;
        f.flags = DDPF_ZBUFFER;
        f.bitCount = z.bits;
        // The green mask field carries the depth mask: 16 bits give 0xFFFF, 24 give 0xFFFFFF. 32
        // needs its own case because shifting a 32-bit value by 32 is undefined.
        f.gMask = z.bits >= 32 ? 0xFFFFFFFFu : (1u << z.bits) - 1u;
        if (!callback(f))
            break;
    }
    return DD_OK;
}

HRESULT Direct3D::CreateDevice(const Guid& device, const SurfacePtr& target, DevicePtr& out)
{
    out.reset();
    const FakeDevice* d = Direct3DFindDevice(m_owner->Driver(), device);
    // The null test must come before Desc() is called on the target.
    if (d == nullptr || !target || !(target->Desc().caps & DDSCAPS_3DDEVICE))
        return DDERR_INVALIDPARAMS;
    if (target->IsLost() != DD_OK)
        return DDERR_SURFACELOST;
    out = std::make_shared<Device>(m_owner, *d, target);
    // A device that should draw in a window but cannot reach OpenGL would report frames it never shows.
    Window* window = m_owner->CooperativeWindow();
    if (Drawing() && window != nullptr && window->IsOpen() && !out->DrawsWithOpenGL()) {
        // Destroys the new device at once. Its destructor does not call GLClose, since OpenGL was
        // never opened for it.
        out.reset();
        return DDERR_GENERIC;
    }
    return DD_OK;
}

// ---- Device ---------------------------------------------------------------------------------------------

Device::Device(DirectDrawPtr owner, const FakeDevice& device, SurfacePtr target)
    : m_owner(std::move(owner)), m_device(device), m_target(std::move(target)), m_gl(std::make_unique<GLState>())
{
    m_renderStates[D3DRENDERSTATE_ZENABLE] = 1;
    m_renderStates[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    m_renderStates[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    m_renderStates[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    m_renderStates[D3DRENDERSTATE_DESTBLEND] = 1;
    m_renderStates[D3DRENDERSTATE_DITHERENABLE] = 0;
    m_stageStates[D3DTSS_ADDRESS] = D3DTADDRESS_WRAP;
    m_stageStates[D3DTSS_MINFILTER] = D3DTFN_POINT;
    m_stageStates[D3DTSS_MAGFILTER] = D3DTFG_POINT;
    Window* window = m_owner->CooperativeWindow();
    // OpenGL is opened with the target's size, not the window's, so device coordinates stay those
    // of the target. With drawing off, or without an open window, the device works as a recorder
    // only.
    if (Drawing() && window != nullptr && window->IsOpen())
        m_gl->open = detail::GLOpen(*window, m_target->Desc().width, m_target->Desc().height);
    Record("CreateDevice", {m_gl->open ? 1u : 0u});
}

Device::~Device()
{
    if (m_gl->open)
        detail::GLClose();
}

bool Device::DrawsWithOpenGL() const
{
    return m_gl->open;
}

// Stores the vertices in the order they are drawn, with indices already resolved: indices
// 0,1,2,2,1,3 yield six vertices, and n is not used. Indices are not range-checked here, so the
// caller must do that first, as DrawIndexedPrimitive does.
void Device::Record(const char* call, std::vector<uint32_t> args, const TLVertex* v, uint32_t n,
                    const uint16_t* indices, uint32_t indexCount)
{
    Recorder& r = Recording();
    if (!r.enabled)
        return;
    // The event owns copies of its arguments and vertices, so the caller may reuse its buffers
    // afterwards.
    RecordedEvent e{call, std::move(args), {}};
    if (indices != nullptr) {
        for (uint32_t i = 0; i < indexCount; ++i)
            e.vertices.push_back(v[indices[i]]);
    } else if (v != nullptr) {
        e.vertices.assign(v, v + n);
    }
    r.events.push_back(std::move(e));
}

HRESULT Device::EnumTextureFormats(const FormatCallback& callback) const
{
    for (const PixelFormat& f : m_device.textureFormats)
        if (!callback(f))
            break;
    return DD_OK;
}

HRESULT Device::SetViewport(const Viewport& viewport)
{
    m_viewport = viewport;
    Record("SetViewport", {uint32_t(viewport.x), uint32_t(viewport.y), uint32_t(viewport.width),
                           uint32_t(viewport.height), viewport.background});
    return DD_OK;
}

HRESULT Device::SetMaterial(const Material& material, uint32_t& handle)
{
    m_materials.push_back(material);
    // Handles are the position in m_materials plus one, so the first material gets 1 and earlier
    // handles stay valid as the list grows.
    handle = uint32_t(m_materials.size());
    m_materials.back().handle = handle;
    Record("SetMaterial", {handle});
    return DD_OK;
}

HRESULT Device::Clear(const Rect& rect, uint32_t flags, uint32_t colour, float z, uint32_t stencil)
{
    if (m_target->IsLost() != DD_OK)
        return DDERR_SURFACELOST;
    Record("Clear", {uint32_t(rect.left), uint32_t(rect.top), uint32_t(rect.right), uint32_t(rect.bottom), flags,
                     colour, Direct3DFloatBits(z), stencil});
    if (m_gl->open) {
        detail::GLClear(rect, flags, colour, z);
        return DD_OK;
    }
    // Without OpenGL the target's memory takes the colour, so a read-back sees the clear.
    if (flags & D3DCLEAR_TARGET) {
        const SurfaceDesc& d = m_target->Desc();
        const uint32_t bytes = detail::BytesPerPixel(d.pixelFormat);
        // Converted once before the loops, as every pixel gets the same value.
        const uint32_t pixel = detail::ARGBToPixel(colour, d.pixelFormat);
        std::vector<uint8_t>& memory = m_target->Memory();
        // The rectangle is clipped to the target: left -10 and right 50 on a 40 pixel wide surface
        // fill columns 0 to 39. An inverted or fully outside rectangle writes nothing.
        for (int32_t y = std::max(0, rect.top); y < std::min(d.height, rect.bottom); ++y)
            for (int32_t x = std::max(0, rect.left); x < std::min(d.width, rect.right); ++x)
                detail::WriteSurfacePixel(memory.data() + size_t(y) * d.pitch + size_t(x) * bytes, bytes, pixel);
    }
    return DD_OK;
}

HRESULT Device::BeginScene()
{
    if (m_target->IsLost() != DD_OK)
        return DDERR_SURFACELOST;
    // Scenes do not nest; a second BeginScene fails and leaves the open one as it was.
    if (m_inScene)
        return DDERR_GENERIC;
    m_inScene = true;
    Record("BeginScene", {});
    return DD_OK;
}

HRESULT Device::EndScene()
{
    if (!m_inScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    m_inScene = false;
    // Queued triangles are handed over before the scene counts as ended in the recording. A target
    // lost in mid-scene does not stop this, so the scene can still be closed.
    Flush();
    Record("EndScene", {});
    return DD_OK;
}

HRESULT Device::SetRenderState(RenderStateType state, uint32_t value)
{
    if (uint32_t(state) >= std::size(m_renderStates))
        return DDERR_INVALIDPARAMS;
    m_renderStates[state] = value;
    // Record tests the flag too, but its argument vector would be built before that test; checking
    // here spares the allocation on a frequent call.
    if (Recording().enabled)
        Record("SetRenderState", {uint32_t(state), value});
    return DD_OK;
}

HRESULT Device::SetTextureStageState(uint32_t stage, TextureStageStateType state, uint32_t value)
{
    if (stage != 0 || uint32_t(state) >= std::size(m_stageStates))
        return DDERR_INVALIDPARAMS;
    m_stageStates[state] = value;
    if (Recording().enabled)
        Record("SetTextureStageState", {uint32_t(state), value});
    return DD_OK;
}

HRESULT Device::SetTexture(uint32_t stage, const SurfacePtr& texture)
{
    if (stage != 0)
        return DDERR_INVALIDPARAMS;
    m_texture = texture;
    // Surface serials start at 1, so a recorded 0 means the texture was unbound.
    if (Recording().enabled)
        Record("SetTexture", {texture ? texture->Serial() : 0u});
    return DD_OK;
}

uint32_t Device::GetRenderState(RenderStateType state) const
{
    // An out-of-range state reads as 0, the same as a state that holds 0.
    return uint32_t(state) < std::size(m_renderStates) ? m_renderStates[state] : 0;
}

uint32_t Device::GetTextureStageState(TextureStageStateType state) const
{
    return uint32_t(state) < std::size(m_stageStates) ? m_stageStates[state] : 0;
}

HRESULT Device::DrawPrimitive(PrimitiveType type, uint32_t fvf, const TLVertex* vertices, uint32_t count,
                              uint32_t flags)
{
    // Null indices mean the vertices are taken in order, so count doubles as the index count and
    // must be a multiple of three.
    return DrawIndexedPrimitive(type, fvf, vertices, count, nullptr, count, flags);
}

HRESULT Device::DrawIndexedPrimitive(PrimitiveType type, uint32_t fvf, const TLVertex* vertices, uint32_t count,
                                     const uint16_t* indices, uint32_t indexCount, uint32_t flags)
{
    // Only whole triangles are accepted: an index count of 7 is refused, while 0 passes and draws
    // nothing.
    if (type != PrimitiveType::TriangleList || fvf != D3DFVF_TLVERTEX1 || vertices == nullptr || indexCount % 3 != 0)
        return DDERR_INVALIDPARAMS;
    if (!m_inScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    // Checked before anything is recorded or queued, because the code below reads vertices through
    // the indices unchecked. One bad index, such as 4 with 4 vertices, rejects the whole call.
    if (indices != nullptr) {
        for (uint32_t i = 0; i < indexCount; ++i)
            if (indices[i] >= count)
                return DDERR_INVALIDPARAMS;
    }
    if (Recording().enabled)
        Record(indices ? "DrawIndexedPrimitive" : "DrawPrimitive", {uint32_t(type), fvf, count, indexCount, flags},
               vertices, count, indices, indexCount);
    if (!m_gl->open)
        return DD_OK;
    detail::GLDrawState s;
    s.blend = m_renderStates[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    s.srcBlend = m_renderStates[D3DRENDERSTATE_SRCBLEND];
    s.destBlend = m_renderStates[D3DRENDERSTATE_DESTBLEND];
    // A disabled depth test is expressed as a comparison that passes everything, leaving depth
    // writes to their own state.
    s.zFunc = m_renderStates[D3DRENDERSTATE_ZENABLE] ? m_renderStates[D3DRENDERSTATE_ZFUNC] : D3DCMP_ALWAYS;
    s.zWrite = m_renderStates[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    // Vertices without fog (specular alpha 255 everywhere) draw the same with fog off, and cheaper.
    bool fogged = false;
    // Looks at the vertices this draw uses and stops at the first whose top specular byte is below
    // 255; 0x80FFFFFF, for instance, counts as fogged.
    for (uint32_t i = 0; i < indexCount && !fogged; ++i)
        fogged = (vertices[indices ? indices[i] : i].specular >> 24) != 0xFF;
    s.fog = fogged && m_renderStates[D3DRENDERSTATE_FOGENABLE] != 0;
    s.fogColour = m_renderStates[D3DRENDERSTATE_FOGCOLOR];
    s.dither = m_renderStates[D3DRENDERSTATE_DITHERENABLE] != 0;
    // The texture name is asked for at draw time, not when SetTexture was called, so a Load in
    // between is taken into account.
    s.texture = m_texture ? m_texture->GLTexture() : 0;
    // Any addressing mode other than clamp is drawn as wrap.
    s.wrap = m_stageStates[D3DTSS_ADDRESS] != D3DTADDRESS_CLAMP;
    s.linearMin = m_stageStates[D3DTSS_MINFILTER] == D3DTFN_LINEAR;
    s.linearMag = m_stageStates[D3DTSS_MAGFILTER] == D3DTFG_LINEAR;
    detail::GLQueue(vertices, indices, indexCount, s);
    return DD_OK;
}

void Device::Flush()
{
    if (m_gl->open)
        detail::GLFlush();
}

} // namespace plat::d3d
