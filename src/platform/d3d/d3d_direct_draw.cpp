/*
 * Plays the part of DirectDraw for a described machine: a driver is chosen, its DirectDraw object
 * tracks the display mode, and surfaces keep their pixels in ordinary memory. Texture pixels
 * written under a lock reach OpenGL through Load; drawn pixels come back when Lock or BltFast
 * reads them, and Flip or a blit to the primary shows the frame. Surfaces own their DirectDraw
 * object, while it holds them weakly, so neither keeps the other alive in a circle. A lost surface
 * refuses locks, blits, loads and flips until Restore succeeds.
 */
#include "platform/d3d/d3d.h"
#include "platform/d3d/d3d_gl.h"
#include "platform/window.h"

#include <algorithm>

namespace plat::d3d {
namespace {

// One switch for the whole process: when off, new devices do not open OpenGL and mode changes
// leave the window alone.
bool g_d3dDrawing = true;
// The last serial given out. It is incremented before use, so the first surface gets 1 and 0 is
// free to mean no surface in recordings.
uint32_t g_d3dSurfaceSerial = 0;

void DirectDrawRecord(const char* call, std::vector<uint32_t> args)
{
    Recorder& r = Recording();
    if (r.enabled)
        r.events.push_back(RecordedEvent{call, std::move(args), {}});
}

// The pixel format of a display mode of that depth.
PixelFormat DirectDrawModeFormat(int32_t bitDepth)
{
    PixelFormat f;
    f.flags = DDPF_RGB;
    f.bitCount = uint32_t(bitDepth);
    // A 15-bit mode reports 16 bits per pixel because its pixels still fill two bytes; the masks
    // together cover 0x7FFF and leave the top bit unused. Depths not named here, such as 24 and
    // 32, share the eight-bit-per-channel masks.
    if (bitDepth == 16)
        f.rMask = 0xF800, f.gMask = 0x07E0, f.bMask = 0x001F;
    else if (bitDepth == 15)
        f.bitCount = 16, f.rMask = 0x7C00, f.gMask = 0x03E0, f.bMask = 0x001F;
    else if (bitDepth == 8)
        f.flags |= DDPF_PALETTEINDEXED8;
    else
        f.rMask = 0xFF0000, f.gMask = 0xFF00, f.bMask = 0xFF;
    return f;
}

SurfaceDesc DirectDrawModeDesc(const FakeMode& m)
{
    SurfaceDesc d;
    d.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_PITCH;
    d.width = m.width;
    d.height = m.height;
    d.refreshRate = uint32_t(m.refreshRate);
    d.pixelFormat = DirectDrawModeFormat(m.bitDepth);
    // A mode's pitch is unpadded, unlike that of a surface, which the Surface constructor rounds
    // up.
    d.pitch = m.width * int32_t(detail::BytesPerPixel(d.pixelFormat));
    return d;
}

// Searches all devices of the driver, since a surface is not tied to one: a single failing 24-bit
// entry makes 24-bit depth surfaces fail for the whole driver.
bool DirectDrawZFormatFails(const FakeDriver& driver, uint32_t bits)
{
    for (const FakeDevice& device : driver.devices)
        for (const FakeZFormat& z : device.zFormats)
            if (z.bits == bits && z.failing)
                return true;
    return false;
}

} // namespace

void SetDrawing(bool on)
{
    g_d3dDrawing = on;
}

bool Drawing()
{
    return g_d3dDrawing;
}

const Guid& NullDeviceGuid()
{
    // Parsed on the first call and kept, so the returned reference stays valid and the text is not
    // parsed again.
    static const Guid guid = [] {
        Guid g;
        Guid::Parse("8767DF22-BACC-11D1-8969-00A0C90629A8", g);
        return g;
    }();
    return guid;
}

// ---- Surfaces -------------------------------------------------------------------------------------------

Surface::Surface(DirectDrawPtr owner, const SurfaceDesc& desc) : m_owner(std::move(owner)), m_desc(desc)
{
    m_serial = ++g_d3dSurfaceSerial;
    // Depth surfaces take their size from the bit count, with at least two bytes: 24 bits give 3,
    // while 15 / 8 would give 1 and is raised to 2.
    const uint32_t bytes = (m_desc.caps & DDSCAPS_ZBUFFER) ? std::max<uint32_t>(2, m_desc.pixelFormat.bitCount / 8)
                                                           : detail::BytesPerPixel(m_desc.pixelFormat);
    // Rows are padded to 8 bytes, so readers that ignore the pitch show.
    m_desc.pitch = int32_t((uint32_t(m_desc.width) * bytes + 7u) & ~7u);
    // The pitch passed in by the caller has been replaced by the computed one: 101 pixels of 2
    // bytes take 202 bytes, padded to 208. The flag marks the field as filled.
    m_desc.flags |= DDSD_PITCH;
    m_memory.assign(size_t(m_desc.pitch) * size_t(std::max(0, m_desc.height)), 0);
    // Starts with the identity ramp: multiplying by 257 spreads 0..255 over the full 16-bit range,
    // so 128 becomes 32896 and 255 becomes 65535.
    for (int i = 0; i < 256; ++i)
        m_gamma[0][i] = m_gamma[1][i] = m_gamma[2][i] = uint16_t(i * 257);
}

Surface::~Surface()
{
    // Zero means that Load never made a texture for this surface.
    if (m_glTexture != 0)
        detail::GLDeleteTexture(m_glTexture);
}

HRESULT Surface::GetSurfaceDesc(SurfaceDesc& out) const
{
    out = m_desc;
    // The pixel pointer is given out by Lock alone, so a plain description never carries one.
    out.memory = nullptr;
    return DD_OK;
}

HRESULT Surface::Lock(SurfaceDesc& desc)
{
    if (m_lost)
        return DDERR_SURFACELOST;
    // Locks do not nest; a second one fails until Unlock.
    if (m_locked)
        return DDERR_GENERIC;
    // A drawing device's target lives in OpenGL: a lock sees what was drawn.
    if ((m_desc.caps & DDSCAPS_3DDEVICE) && detail::GLActive() && !(m_desc.caps & DDSCAPS_PRIMARYSURFACE)) {
        // The read-back is packed without padding, so its rows advance by the width while the
        // surface's advance by the pitch. It replaces what m_memory held before.
        std::vector<uint32_t> argb(size_t(m_desc.width) * size_t(m_desc.height));
        detail::GLReadPixels(0, 0, m_desc.width, m_desc.height, argb.data());
        const uint32_t bytes = detail::BytesPerPixel(m_desc.pixelFormat);
        for (int32_t y = 0; y < m_desc.height; ++y)
            for (int32_t x = 0; x < m_desc.width; ++x)
                detail::WriteSurfacePixel(m_memory.data() + size_t(y) * m_desc.pitch + size_t(x) * bytes, bytes,
                                          detail::ARGBToPixel(argb[size_t(y) * m_desc.width + x], m_desc.pixelFormat));
    }
    m_locked = true;
    desc = m_desc;
    // Points straight into the surface's storage, so writes need no copying back. Unlock just
    // clears the flag; a texture's new pixels reach OpenGL at the next Load.
    desc.memory = m_memory.data();
    return DD_OK;
}

HRESULT Surface::Unlock()
{
    if (!m_locked)
        return DDERR_NOTLOCKED;
    m_locked = false;
    return DD_OK;
}

HRESULT Surface::IsLost() const
{
    return m_lost ? DDERR_SURFACELOST : DD_OK;
}

HRESULT Surface::Restore()
{
    // failRestore lets the owner keep its surfaces lost, as when the display is still unavailable.
    // Otherwise the surface becomes usable again, and its memory is left untouched here.
    if (m_owner != nullptr && m_owner->failRestore)
        return DDERR_SURFACELOST;
    m_lost = false;
    DirectDrawRecord("Restore", {m_serial});
    return DD_OK;
}

HRESULT Surface::GetAttachedSurface(uint32_t caps, SurfacePtr& out)
{
    for (const SurfacePtr& s : m_attached) {
        // All the requested bits must be present, not just one of them, and the earliest attached
        // match wins.
        if ((s->m_desc.caps & caps) == caps) {
            out = s;
            return DD_OK;
        }
    }
    out.reset();
    return DDERR_NOTFOUND;
}

HRESULT Surface::AddAttachedSurface(const SurfacePtr& surface)
{
    // A surface attached to itself would hold its own shared pointer and never be freed.
    if (!surface || surface.get() == this)
        return DDERR_INVALIDPARAMS;
    if ((surface->m_desc.caps & DDSCAPS_ZBUFFER) && m_owner != nullptr &&
        DirectDrawZFormatFails(m_owner->Driver(), surface->m_desc.pixelFormat.bitCount))
        return DDERR_GENERIC;
    m_attached.push_back(surface);
    return DD_OK;
}

HRESULT Surface::Flip(uint32_t flags)
{
    if (m_lost)
        return DDERR_SURFACELOST;
    if (!(m_desc.caps & DDSCAPS_FLIP))
        return DDERR_INVALIDPARAMS;
    // Recorded before the swap, so a flip whose swap fails still appears. No memory changes hands
    // between front and back surface.
    DirectDrawRecord("Flip", {flags});
    if (detail::GLActive() && !detail::GLSwap())
        return DDERR_GENERIC;
    return DD_OK;
}

HRESULT Surface::BltFast(int32_t x, int32_t y, Surface& src, const Rect* rect, uint32_t flags)
{
    if (m_lost || src.m_lost)
        return DDERR_SURFACELOST;
    // A null rectangle stands for the whole source.
    const Rect r = rect ? *rect : Rect{0, 0, src.m_desc.width, src.m_desc.height};
    // Nothing is clipped: a rectangle that is empty or reaches outside the source is refused, so
    // the width and height computed below are positive.
    if (r.left < 0 || r.top < 0 || r.right > src.m_desc.width || r.bottom > src.m_desc.height || r.left >= r.right ||
        r.top >= r.bottom)
        return DDERR_INVALIDPARAMS;
    DirectDrawRecord("BltFast", {uint32_t(x), uint32_t(y), src.m_serial, uint32_t(r.left), uint32_t(r.top),
                                 uint32_t(r.right), uint32_t(r.bottom), flags});
    // To the screen: the drawing device shows its frame.
    if (m_desc.caps & DDSCAPS_PRIMARYSURFACE) {
        // The primary's memory receives no pixels, and x and y are not checked on this path;
        // showing the frame is the whole effect.
        if (detail::GLActive() && !detail::GLSwap())
            return DDERR_GENERIC;
        return DD_OK;
    }
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    // The destination is not clipped either: 64 columns at x 600 would end at 664, so a 640 pixel
    // wide surface refuses them.
    if (x < 0 || y < 0 || x + w > m_desc.width || y + h > m_desc.height)
        return DDERR_INVALIDPARAMS;
    const uint32_t sb = detail::BytesPerPixel(src.m_desc.pixelFormat);
    const uint32_t db = detail::BytesPerPixel(m_desc.pixelFormat);
    std::vector<uint32_t> drawn;
    // A render target's current pixels are in OpenGL, not in its memory. They are fetched in one
    // read before the loop, and drawn is indexed from the rectangle's corner, not the surface's.
    const bool fromGL = (src.m_desc.caps & DDSCAPS_3DDEVICE) && detail::GLActive();
    if (fromGL) {
        drawn.resize(size_t(w) * size_t(h));
        detail::GLReadPixels(r.left, r.top, w, h, drawn.data());
    }
    const bool same = src.m_desc.pixelFormat == m_desc.pixelFormat;
    for (int32_t row = 0; row < h; ++row) {
        uint8_t* to = m_memory.data() + size_t(y + row) * m_desc.pitch + size_t(x) * db;
        const uint8_t* from = src.m_memory.data() + size_t(r.top + row) * src.m_desc.pitch + size_t(r.left) * sb;
        for (int32_t col = 0; col < w; ++col) {
            uint32_t argb;
            if (fromGL) {
                argb = drawn[size_t(row) * w + col];
            } else if (same) {
                // Equal formats copy the raw pixel value, so no bits are lost or altered by a trip
                // through ARGB.
                detail::WriteSurfacePixel(to + size_t(col) * db, db,
                                          detail::ReadSurfacePixel(from + size_t(col) * sb, sb));
                continue;
            } else {
                argb =
                    detail::PixelToARGB(detail::ReadSurfacePixel(from + size_t(col) * sb, sb), src.m_desc.pixelFormat);
            }
            detail::WriteSurfacePixel(to + size_t(col) * db, db, detail::ARGBToPixel(argb, m_desc.pixelFormat));
        }
    }
    return DD_OK;
}

HRESULT Surface::GetGammaRamp(uint16_t ramp[3][256])
{
    // Gamma belongs to the screen, so both ramp methods demand the primary surface and a driver
    // that reports the capability.
    if (!(m_desc.caps & DDSCAPS_PRIMARYSURFACE) || m_owner == nullptr ||
        !(m_owner->Driver().caps2 & DDCAPS2_PRIMARYGAMMA))
        return DDERR_NOINTERFACE;
    // The three channels lie one after another in memory, so a single copy moves all 768 values.
    std::copy(&m_gamma[0][0], &m_gamma[0][0] + 3 * 256, &ramp[0][0]);
    return DD_OK;
}

HRESULT Surface::SetGammaRamp(uint32_t flags, const uint16_t ramp[3][256])
{
    if (!(m_desc.caps & DDSCAPS_PRIMARYSURFACE) || m_owner == nullptr ||
        !(m_owner->Driver().caps2 & DDCAPS2_PRIMARYGAMMA))
        return DDERR_NOINTERFACE;
    std::copy(&ramp[0][0], &ramp[0][0] + 3 * 256, &m_gamma[0][0]);
    // The event holds 769 values: the flags first, then the channels in turn, with entry i of
    // channel c at position 1 + c * 256 + i.
    std::vector<uint32_t> args{flags};
    for (int c = 0; c < 3; ++c)
        args.insert(args.end(), &ramp[c][0], &ramp[c][0] + 256);
    DirectDrawRecord("SetGammaRamp", std::move(args));
    return DD_OK;
}

HRESULT Surface::Load(Surface& source)
{
    if (m_lost || source.m_lost)
        return DDERR_SURFACELOST;
    // Equal width and format also mean equal pitch, which is what allows the loop to copy the
    // memory as a whole.
    if (!(m_desc.caps & DDSCAPS_TEXTURE) || !(source.m_desc.caps & DDSCAPS_TEXTURE) ||
        source.m_desc.width != m_desc.width || source.m_desc.height != m_desc.height ||
        !(source.m_desc.pixelFormat == m_desc.pixelFormat))
        return DDERR_INVALIDPARAMS;
    std::vector<std::vector<uint32_t>> levels;
    Surface* to = this;
    Surface* from = &source;
    const uint32_t bytes = detail::BytesPerPixel(m_desc.pixelFormat);
    // Walks both mipmap chains in step and stops when either ends, so surplus levels on one side
    // are ignored.
    while (to != nullptr && from != nullptr) {
        to->m_memory = from->m_memory;
        if (detail::GLActive()) {
            // Levels are handed to OpenGL as tightly packed ARGB, so the pitch padding is dropped
            // here.
            std::vector<uint32_t> argb(size_t(to->m_desc.width) * size_t(to->m_desc.height));
            for (int32_t y = 0; y < to->m_desc.height; ++y)
                for (int32_t x = 0; x < to->m_desc.width; ++x)
                    argb[size_t(y) * to->m_desc.width + x] = detail::PixelToARGB(
                        detail::ReadSurfacePixel(to->m_memory.data() + size_t(y) * to->m_desc.pitch + size_t(x) * bytes,
                                                 bytes),
                        m_desc.pixelFormat);
            levels.push_back(std::move(argb));
        }
        SurfacePtr nextTo, nextFrom;
        // A level holds the next smaller one as its attachment, the way CreateSurface links them;
        // a missing one leaves the pointer null and ends the loop.
        to->GetAttachedSurface(DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, nextTo);
        from->GetAttachedSurface(DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, nextFrom);
        to = nextTo.get();
        from = nextFrom.get();
    }
    // The whole chain becomes one texture whose name is kept by the top surface. The previous name
    // is passed in, 0 on the first load.
    if (detail::GLActive())
        m_glTexture = detail::GLLoadTexture(m_glTexture, m_desc.width, m_desc.height, levels);
    DirectDrawRecord("Load", {m_serial, source.m_serial});
    return DD_OK;
}

// ---- DirectDraw -----------------------------------------------------------------------------------------

bool HasDirectDrawEnumerateEx()
{
    return Machine().hasEnumerateEx;
}

HRESULT DirectDrawEnumerateEx(const DriverCallback& callback, uint32_t)
{
    if (!HasDirectDrawEnumerateEx())
        return DDERR_GENERIC;
    for (const FakeDriver& d : Machine().drivers) {
        // The primary driver is reported with a null GUID, the same value that selects it in
        // DirectDrawCreate.
        if (!callback(d.primary ? nullptr : &d.guid, d.description, d.name, d.monitor))
            break;
    }
    return DD_OK;
}

HRESULT DirectDrawEnumerate(const DriverCallback& callback)
{
    for (const FakeDriver& d : Machine().drivers) {
        if (!callback(d.primary ? nullptr : &d.guid, d.description, d.name, 0))
            break;
    }
    return DD_OK;
}

HRESULT DirectDrawCreate(const Guid* guid, DirectDrawPtr& out)
{
    out.reset();
    for (const FakeDriver& d : Machine().drivers) {
        // The primary driver is reached by null alone: passing its own GUID finds nothing and
        // gives DDERR_NOTFOUND.
        if (guid == nullptr ? d.primary : (!d.primary && d.guid == *guid)) {
            out = std::make_shared<DirectDraw>(d);
            return DD_OK;
        }
    }
    return DDERR_NOTFOUND;
}

DirectDraw::DirectDraw(const FakeDriver& driver) : m_driver(driver)
{
    m_mode = DirectDrawModeDesc(driver.desktop);
}

HRESULT DirectDraw::QueryDirectDraw4() const
{
    return m_driver.noDirectDraw4 ? DDERR_NOINTERFACE : DD_OK;
}

HRESULT DirectDraw::QueryDirect3D(Direct3DPtr& out)
{
    out.reset();
    if (m_driver.noDirect3D)
        return DDERR_NOINTERFACE;
    // shared_from_this needs an object already owned by a shared pointer, as those from
    // DirectDrawCreate are.
    out = std::make_shared<Direct3D>(shared_from_this());
    return DD_OK;
}

HRESULT DirectDraw::GetCaps(Caps& driverCaps, Caps& emulationCaps) const
{
    driverCaps = Caps{0, m_driver.caps2};
    // Of the driver's second capability word, emulation keeps just the bit for rendering in a
    // window.
    emulationCaps = Caps{0, m_driver.caps2 & DDCAPS2_CANRENDERWINDOWED};
    return DD_OK;
}

HRESULT DirectDraw::EnumDisplayModes(const ModeCallback& callback) const
{
    for (const FakeMode& m : m_driver.modes) {
        if (!callback(DirectDrawModeDesc(m)))
            break;
    }
    return DD_OK;
}

HRESULT DirectDraw::GetDisplayMode(SurfaceDesc& out) const
{
    out = m_mode;
    return DD_OK;
}

HRESULT DirectDraw::SetCooperativeLevel(Window* window, uint32_t flags)
{
    // The window is not owned and may be null, which SetDisplayMode allows for.
    m_window = window;
    m_cooperative = flags;
    DirectDrawRecord("SetCooperativeLevel", {flags});
    return DD_OK;
}

HRESULT DirectDraw::SetDisplayMode(int32_t width, int32_t height, int32_t bitDepth, int32_t refresh, uint32_t flags)
{
    // Recorded ahead of the checks, so refused mode changes are seen as well.
    DirectDrawRecord("SetDisplayMode",
                     {uint32_t(width), uint32_t(height), uint32_t(bitDepth), uint32_t(refresh), flags});
    if (!(m_cooperative & DDSCL_EXCLUSIVE))
        return DDERR_GENERIC;
    const auto& modes = m_driver.modes;
    // The refresh rate is not compared: a mode listed at 60 Hz is also accepted when asked for at
    // 75.
    const bool offered = std::any_of(modes.begin(), modes.end(), [&](const FakeMode& m) {
        return m.width == width && m.height == height && m.bitDepth == bitDepth;
    });
    if (!offered)
        return DDERR_INVALIDMODE;
    if (m_window != nullptr && m_window->IsOpen() && Drawing()) {
        m_window->SetClientSize(width, height);
        m_window->SetBordered(false);
    }
    // From here on, primary surfaces take this size and format, and other surfaces without a
    // format of their own take the format. Existing surfaces keep theirs.
    m_mode = DirectDrawModeDesc(FakeMode{width, height, bitDepth, refresh});
    m_modeSet = true;
    return DD_OK;
}

HRESULT DirectDraw::RestoreDisplayMode()
{
    DirectDrawRecord("RestoreDisplayMode", {});
    // Resets the tracked mode alone; the window keeps the size and border it had.
    m_mode = DirectDrawModeDesc(m_driver.desktop);
    m_modeSet = false;
    return DD_OK;
}

HRESULT DirectDraw::CreateSurface(const SurfaceDesc& desc, SurfacePtr& out)
{
    out.reset();
    SurfaceDesc d = desc;
    const bool primary = (d.caps & DDSCAPS_PRIMARYSURFACE) != 0;
    if (primary) {
        // The screen: the size and format of the current mode.
        d.width = m_mode.width;
        d.height = m_mode.height;
        d.pixelFormat = m_mode.pixelFormat;
    } else {
        // The flags must announce both sizes, whatever the fields hold, and each must lie within 1
        // to 8192.
        if (!(d.flags & DDSD_WIDTH) || !(d.flags & DDSD_HEIGHT) || d.width <= 0 || d.height <= 0 || d.width > 8192 ||
            d.height > 8192)
            return DDERR_INVALIDPARAMS;
        // A colour surface without a format follows the current mode; a depth surface cannot, as a
        // mode describes no depth format.
        if (!(d.flags & DDSD_PIXELFORMAT)) {
            if (d.caps & DDSCAPS_ZBUFFER)
                return DDERR_INVALIDPARAMS;
            d.pixelFormat = m_mode.pixelFormat;
        }
    }
    if ((d.caps & DDSCAPS_ZBUFFER) && DirectDrawZFormatFails(m_driver, d.pixelFormat.bitCount))
        return DDERR_GENERIC;
    if ((d.caps & DDSCAPS_TEXTURE) && (d.pixelFormat.flags & (DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4)))
        return DDERR_INVALIDPARAMS; // no palettes here
    // Entries of destroyed surfaces are swept out only once the list is long, so ordinary creation
    // does not scan it.
    if (m_surfaces.size() > 4096)
        std::erase_if(m_surfaces, [](const std::weak_ptr<Surface>& w) { return w.expired(); });
    out = std::make_shared<Surface>(shared_from_this(), d);
    m_surfaces.push_back(out);
    // One back buffer is attached for any requested count of at least one.
    if (primary && (d.caps & DDSCAPS_FLIP) && (d.flags & DDSD_BACKBUFFERCOUNT) && d.backBufferCount >= 1) {
        SurfaceDesc back = d;
        // Without the primary bit the back buffer is treated as ordinary memory, not the screen,
        // in Lock and BltFast. Other bits are kept, so a requested 3D target bit carries over to
        // it.
        back.caps = (d.caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX)) | DDSCAPS_BACKBUFFER;
        auto backBuffer = std::make_shared<Surface>(shared_from_this(), back);
        m_surfaces.push_back(backBuffer);
        out->m_attached.push_back(backBuffer);
    }
    if ((d.caps & DDSCAPS_MIPMAP) && (d.flags & DDSD_MIPMAPCOUNT) && d.mipMapCount > 1) {
        // The top surface already exists at this point; resetting out frees it, and its expired
        // entry in m_surfaces is swept later.
        if (d.mipMapCount > 16)
            return out.reset(), DDERR_INVALIDPARAMS;
        Surface* last = out.get();
        SurfaceDesc level = d;
        // Each level hangs from the one above, forming the chain that Load follows. An 8x2 texture
        // with 4 levels gets 4x1, 2x1 and 1x1, whose own counts are 3, 2 and 1; the lower bound of
        // 1 keeps a side from reaching zero.
        for (uint32_t k = 1; k < d.mipMapCount; ++k) {
            level.width = std::max(1, level.width / 2);
            level.height = std::max(1, level.height / 2);
            level.mipMapCount = d.mipMapCount - k;
            auto s = std::make_shared<Surface>(shared_from_this(), level);
            m_surfaces.push_back(s);
            last->m_attached.push_back(s);
            last = s.get();
        }
    }
    // Back buffers and mipmap levels use up serials without an event of their own, so recorded
    // serials can have gaps.
    DirectDrawRecord("CreateSurface", {out->m_serial, d.caps, uint32_t(d.width), uint32_t(d.height)});
    return DD_OK;
}

void DirectDraw::LoseSurfaces()
{
    // Surfaces that are still alive are marked, including back buffers and mipmap levels, as these
    // are listed too. Each must then be restored by itself, because Restore does not follow
    // attachments.
    std::erase_if(m_surfaces, [](const std::weak_ptr<Surface>& w) { return w.expired(); });
    for (const auto& w : m_surfaces)
        if (SurfacePtr s = w.lock())
            s->MarkLost();
}

} // namespace plat::d3d
