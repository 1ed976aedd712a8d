/*
 * Chooses texture formats and moves images onto the card. ChooseTextureFormats picks three formats
 * from those the device listed, and every upload converts its texels to one of them by way of a
 * system-memory staging surface. The finished surfaces sit in a table keyed by a handle stored in
 * each image, so an image never holds a surface itself. Formats must be chosen before the first
 * upload, and the table is emptied when the device closes.
 */
#include "render/d3d/direct3d.h"

#include "render/render_settings.h"
#include "render/renderer_interface.h"
#include "scene/texture/texture_image.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

// Filled when the device is opened; the three formats below are chosen from it.
std::vector<d3d::PixelFormat> TextureFormatList;
d3d::PixelFormat OpaqueTextureFormat;
d3d::PixelFormat OneBitAlphaTextureFormat;
d3d::PixelFormat AlphaTextureFormat;

namespace {

// The card surfaces of resident images, by the image's card handle. Never ended: a device may be closed while
// the program ends (from an exit handler or a static object's destructor), after a table ended with the statics
// made after it would be gone, and the close clears it.
std::unordered_map<uint32_t, d3d::SurfacePtr>& Direct3DCardSurfaces()
{
    static auto* surfaces = new std::unordered_map<uint32_t, d3d::SurfacePtr>;
    return *surfaces;
}
// The last handle given out. Zero is reserved for an image without a card surface.
uint32_t g_direct3DNextHandle = 0;

// Counts the set bits of a channel mask, so 0xF800 gives 5. Formats that aren't RGB count as
// having no colour.
int Direct3DColourBits(const d3d::PixelFormat& f, uint32_t mask)
{
    return (f.flags & d3d::DDPF_RGB) ? std::popcount(mask) : 0;
}

int Direct3DAlphaBits(const d3d::PixelFormat& f)
{
    if (f.flags & d3d::DDPF_ALPHA)
        return int(f.bitCount);
    if ((f.flags & d3d::DDPF_RGB) && (f.flags & d3d::DDPF_ALPHAPIXELS))
        return std::popcount(f.alphaMask);
    return 0;
}

int Direct3DBitsPerPixel(const d3d::PixelFormat& f)
{
    return (f.flags & (d3d::DDPF_RGB | d3d::DDPF_ALPHA)) ? int(f.bitCount) : 0;
}

uint32_t Direct3DAlphaMask(const d3d::PixelFormat& f)
{
    if (f.flags & d3d::DDPF_RGB)
        return f.alphaMask;
    // An alpha-only format uses all its bits, so 8 bits give 0xFF. The 32-bit case is separate
    // because shifting a 32-bit value by 32 is undefined.
    if (f.flags & d3d::DDPF_ALPHA)
        return f.bitCount >= 32 ? 0xFFFFFFFFu : (1u << f.bitCount) - 1u;
    return 0;
}

// Ranks formats by how finely they divide colour: 5-6-5 scores 180, 5-5-5 scores 125 and an empty
// format 0.
int64_t Direct3DColourProduct(const d3d::PixelFormat& f)
{
    return int64_t(Direct3DColourBits(f, f.rMask)) * Direct3DColourBits(f, f.gMask) * Direct3DColourBits(f, f.bMask);
}

bool Direct3DIsNone(const d3d::PixelFormat& f)
{
    return f == d3d::PixelFormat{};
}

// One channel of a 0xAARRGGBB texel into a target mask: the channel's top bit sits at `top` in the source.
uint32_t Direct3DPlace(uint32_t source, uint32_t mask, int top)
{
    if (mask == 0)
        return 0;
    // One past the mask's highest bit, which is right only if the mask is a single unbroken run.
    // For mask 0xF800 and top 23, t is 11 + 5 = 16 and s is -8, so red moves right by 8 and the
    // mask cuts off its low three bits.
    const int t = std::countr_zero(mask) + std::popcount(mask);
    const int s = t - (top + 1);
    const uint32_t moved = s >= 0 ? (s >= 32 ? 0 : source << s) : (-s >= 32 ? 0 : source >> -s);
    return moved & mask;
}

// The image's texels as 0xAARRGGBB words (one-byte images as grey), largest level first.
bool Direct3DImageTexels(const CTextureImage& image, std::vector<uint32_t>& scratch, const uint32_t*& texels,
                         size_t& count)
{
    if (image.format == kFormatByte) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(image.pixels.data());
        // Four one-byte texels are packed in each stored word. The count is held to both the
        // stated number and the storage, so a wrong pixelCount can't cause a read past the end.
        const size_t n = std::min(size_t(std::max(0, image.pixelCount)), image.pixels.size() * 4);
        scratch.resize(n);
        for (size_t i = 0; i < n; ++i)
            scratch[i] = 0xFF000000u | uint32_t(bytes[i]) * 0x010101u;
        // The pointer leads into the caller's scratch buffer, which must therefore outlive its
        // use. Byte 0x80 has become 0xFF808080.
        texels = scratch.data();
        count = n;
        return true;
    }
    texels = image.pixels.data();
    count = image.pixels.size();
    return true;
}

// Converts one level into a locked surface, stopping at the caller's limit or at the end of the
// source, whichever comes first. Pixels beyond that point are not written.
void Direct3DConvertLevel(const d3d::SurfaceDesc& locked, const uint32_t* source, size_t available, int32_t limit)
{
    const d3d::PixelFormat& f = locked.pixelFormat;
    const uint32_t bits = f.bitCount;
    if (bits != 16 && bits != 24 && bits != 32)
        return; // other depths are left as they are
    const uint32_t bytes = bits / 8;
    int32_t done = 0;
    for (int32_t y = 0; y < locked.height; ++y) {
        // Rows are stepped by the pitch, which can exceed the width in bytes, while the source
        // texels follow each other without gaps.
        uint8_t* row = locked.memory + size_t(y) * size_t(locked.pitch);
        for (int32_t x = 0; x < locked.width; ++x, ++done) {
            if (done >= limit || size_t(done) >= available)
                return; // never past the texels the image holds
            const uint32_t value = Direct3DConvertTexel(source[done], f);
            // Writes the lowest byte first, so one loop serves two, three and four bytes per
            // pixel.
            for (uint32_t k = 0; k < bytes; ++k)
                row[size_t(x) * bytes + k] = uint8_t(value >> (8 * k));
        }
    }
}

// Removes the table's hold on the surface and zeroes the handle, so later lookups find nothing.
void Direct3DDropCard(CTextureImage& image)
{
    if (image.cardHandle != 0)
        Direct3DCardSurfaces().erase(image.cardHandle);
    image.cardHandle = 0;
}

// The staging and card surfaces for w x h with n levels in the image's format, converted from source; the card
// surface on success.
d3d::SurfacePtr Direct3DLoadSurfaces(CTextureImage& image, int32_t w, int32_t h, int32_t n, const uint32_t* source,
                                     size_t available, int32_t firstLevelLimit)
{
    d3d::DirectDraw* dd = Direct3DState.directDraw.get();
    if (dd == nullptr)
        return nullptr;
    d3d::SurfaceDesc desc;
    desc.flags = d3d::DDSD_CAPS | d3d::DDSD_HEIGHT | d3d::DDSD_WIDTH | d3d::DDSD_PIXELFORMAT |
                 (n > 1 ? d3d::DDSD_MIPMAPCOUNT : 0);
    desc.width = w;
    desc.height = h;
    desc.mipMapCount = uint32_t(n);
    desc.pixelFormat = Direct3DImageFormat(image.flags);
    const uint32_t mip = n > 1 ? d3d::DDSCAPS_MIPMAP | d3d::DDSCAPS_COMPLEX : 0;
    desc.caps = d3d::DDSCAPS_TEXTURE | d3d::DDSCAPS_SYSTEMMEMORY | mip;
    d3d::SurfacePtr staging;
    // The staging surface is made before the old card surface is dropped, so a failure here leaves
    // the image with the texture it had.
    LastDirectXResult = dd->CreateSurface(desc, staging);
    if (LastDirectXResult != d3d::DD_OK)
        return nullptr;
    Direct3DDropCard(image);
    // With ALLOCONLOAD the surface gets its memory only when Load fills it. A hardware device
    // wants it in video memory.
    desc.caps = d3d::DDSCAPS_TEXTURE | d3d::DDSCAPS_ALLOCONLOAD | mip |
                (Direct3DHardwareDevice ? d3d::DDSCAPS_VIDEOMEMORY : d3d::DDSCAPS_SYSTEMMEMORY);
    d3d::SurfacePtr card;
    LastDirectXResult = dd->CreateSurface(desc, card);
    if (LastDirectXResult != d3d::DD_OK)
        return nullptr;
    d3d::SurfacePtr level = staging;
    size_t offset = 0;
    for (int32_t k = 0; k < n && level; ++k) {
        d3d::SurfaceDesc locked;
        LastDirectXResult = level->Lock(locked);
        if (LastDirectXResult != d3d::DD_OK)
            return nullptr;
        const int32_t pixels = locked.width * locked.height;
        // Clamping the offset keeps the pointer within the source. If the levels ask for more
        // texels than the image holds, the rest have zero available and are left unconverted.
        Direct3DConvertLevel(locked, source + std::min(offset, available), available - std::min(offset, available),
                             k == 0 ? std::min(firstLevelLimit, pixels) : pixels);
        level->Unlock();
        offset += size_t(pixels);
        // Follows the mipmap chain to the next smaller level; an empty result ends the loop.
        d3d::SurfacePtr next;
        level->GetAttachedSurface(d3d::DDSCAPS_TEXTURE | d3d::DDSCAPS_MIPMAP, next);
        level = next;
    }
    LastDirectXResult = card->Load(*staging);
    if (LastDirectXResult != d3d::DD_OK)
        return nullptr;
    return card;
}

void Direct3DKeepCard(CTextureImage& image, d3d::SurfacePtr card)
{
    // Skips zero when the counter wraps: 0xFFFFFFFF steps to 0 and then at once to 1.
    image.cardHandle = ++g_direct3DNextHandle == 0 ? ++g_direct3DNextHandle : g_direct3DNextHandle;
    Direct3DCardSurfaces()[image.cardHandle] = std::move(card);
}

int32_t Direct3DUploadTexture(CTextureImage* image)
{
    if (image == nullptr)
        return 0;
    int32_t w = image->width, h = image->height, n = std::max(1, image->mipCount);
    std::vector<uint32_t> scratch;
    const uint32_t* texels = nullptr;
    size_t available = 0;
    Direct3DImageTexels(*image, scratch, texels, available);
    size_t offset = 0;
    // Leaves out one top level for each step the request lies below full detail, but stops at a
    // width under 33 or at the last level. A 256 x 128 image with four levels, two steps down,
    // skips 32768 + 8192 texels and uploads from 64 x 32 with two levels left.
    for (int32_t drop = kFullDetail - image->requestedLevel; drop > 0 && w >= 33 && n >= 2; --drop) {
        offset += size_t(w) * size_t(h);
        w /= 2;
        h = std::max(1, h / 2);
        --n;
    }
    if (w <= 0 || h <= 0)
        return 0;
    const uint32_t* source = texels + std::min(offset, available);
    d3d::SurfacePtr card =
        Direct3DLoadSurfaces(*image, w, h, n, source, available - std::min(offset, available), w * h);
    if (!card)
        return 0;
    Direct3DKeepCard(*image, std::move(card));
    // Recorded only after success, so it describes what is really on the card.
    image->residentLevel = image->requestedLevel;
    return 1;
}

void Direct3DFreeTexture(CTextureImage* image)
{
    if (image == nullptr)
        return;
    Direct3DDropCard(*image);
    image->residentLevel = 0;
}

void Direct3DBindTexture(CTextureImage* image)
{
    d3d::Device* device = Direct3DState.device.get();
    if (device == nullptr)
        return;
    // A null image, or one without a card surface, leaves the stage with no texture.
    LastDirectXResult = device->SetTexture(0, image ? Direct3DImageSurface(*image) : nullptr);
    if (image != nullptr && (image->flags & kImageAlphaFlags)) {
        device->SetRenderState(d3d::D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        // Texture alpha is multiplied by vertex alpha, so a translucent vertex also fades a
        // textured surface.
        device->SetTextureStageState(0, d3d::D3DTSS_ALPHAOP, d3d::D3DTOP_MODULATE);
        device->SetTextureStageState(0, d3d::D3DTSS_ALPHAARG1, d3d::D3DTA_TEXTURE);
        device->SetTextureStageState(0, d3d::D3DTSS_ALPHAARG2, d3d::D3DTA_DIFFUSE);
        device->SetRenderState(d3d::D3DRENDERSTATE_SRCBLEND, d3d::D3DBLEND_SRCALPHA);
        device->SetRenderState(d3d::D3DRENDERSTATE_DESTBLEND, d3d::D3DBLEND_INVSRCALPHA);
    } else {
        device->SetRenderState(d3d::D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    }
}

// The most texels one update converts. A 256 x 256 image would get only its first 192 rows.
constexpr int32_t kDirect3DVideoFramePixels = 256 * 192;

// Replaces an image's picture with new 0xAARRGGBB pixels as a single level without mipmaps. The
// caller must supply width times height words, or 49152 if that is less.
int32_t Direct3DUpdateTextureImage(CTextureImage* image, const uint32_t* pixels)
{
    if (image == nullptr || pixels == nullptr || image->width <= 0 || image->height <= 0)
        return 0;
    // Taken before loading, since that drops the image's card surface. Holding it here allows the
    // comparison with the device's current texture afterwards.
    const d3d::SurfacePtr old = Direct3DImageSurface(*image);
    const int32_t count = std::min(kDirect3DVideoFramePixels, image->width * image->height);
    d3d::SurfacePtr card = Direct3DLoadSurfaces(*image, image->width, image->height, 1, pixels, size_t(count), count);
    if (!card)
        return 0;
    // A frame replacing the texture that is set must show at once.
    d3d::Device* device = Direct3DState.device.get();
    const bool wasSet = device != nullptr && old && device->CurrentTexture() == old;
    Direct3DKeepCard(*image, card);
    if (wasSet)
        device->SetTexture(0, card);
    image->residentLevel = image->requestedLevel;
    return 1;
}

} // namespace

const d3d::PixelFormat& Direct3DImageFormat(uint32_t flags)
{
    // The 0x20 and 0x40 flags win over 0x10, so 0x30 selects the full alpha format.
    if (flags & (0x20 | 0x40))
        return AlphaTextureFormat;
    if (flags & 0x10)
        return OneBitAlphaTextureFormat;
    return OpaqueTextureFormat;
}

// Moves each channel to its place in the target format, dropping low bits without rounding. In
// 5-6-5, 0xFFFF8040 becomes 0xF800 | 0x0400 | 0x0008 = 0xFC08. An alpha-only format keeps just the
// alpha.
uint32_t Direct3DConvertTexel(uint32_t argb, const d3d::PixelFormat& f)
{
    const uint32_t alphaMask = Direct3DAlphaMask(f);
    const uint32_t colour = (f.flags & d3d::DDPF_RGB) != 0;
    return (colour
                ? Direct3DPlace(argb, f.rMask, 23) | Direct3DPlace(argb, f.gMask, 15) | Direct3DPlace(argb, f.bMask, 7)
                : 0) |
           Direct3DPlace(argb, alphaMask, 31);
}

void ChooseTextureFormats()
{
    RenderSettingsKey key;
    key.Open("Graphics\\Direct3D");
    // Without this setting, formats over 16 bits per pixel are passed over below.
    const bool trueColour = key.ReadDword("UseTrueColorTextures", 0) != 0;
    key.Close();
    d3d::PixelFormat& opaque = OpaqueTextureFormat;
    d3d::PixelFormat& alpha = AlphaTextureFormat;
    d3d::PixelFormat& oneBit = OneBitAlphaTextureFormat;
    // Starting from empty formats lets the first suitable entry win each comparison, and a
    // reopened device doesn't inherit earlier choices.
    opaque = alpha = oneBit = d3d::PixelFormat{};
    constexpr uint32_t kPalettes =
        d3d::DDPF_PALETTEINDEXED1 | d3d::DDPF_PALETTEINDEXED2 | d3d::DDPF_PALETTEINDEXED4 | d3d::DDPF_PALETTEINDEXED8;
    for (const d3d::PixelFormat& f : TextureFormatList) {
        if (!(f.flags & d3d::DDPF_RGB) || (f.flags & kPalettes) || (!trueColour && Direct3DBitsPerPixel(f) > 16))
            continue;
        const int fa = Direct3DAlphaBits(f), fb = Direct3DBitsPerPixel(f);
        const int64_t fp = Direct3DColourProduct(f);
        // Opaque images want the finest colour, and on a tie the fewest alpha bits, so a plain
        // 5-5-5 format beats one that spends a bit on alpha.
        if (fp > Direct3DColourProduct(opaque) ||
            (fp == Direct3DColourProduct(opaque) && fa < Direct3DAlphaBits(opaque)))
            opaque = f;
        const int aa = Direct3DAlphaBits(alpha), ab = Direct3DBitsPerPixel(alpha);
        // Prefers more alpha bits as long as the pixel doesn't get smaller: 4-4-4-4 replaces
        // 1-5-5-5. On a full tie the earlier entry stays.
        if ((fa > aa && fb >= ab) || (fa == aa && fb > ab))
            alpha = f;
        const int oa = Direct3DAlphaBits(oneBit), ob = Direct3DBitsPerPixel(oneBit);
        // Looks for the fewest alpha bits but at least one, so 1-5-5-5 replaces 4-4-4-4. A format
        // without alpha passes the outer test and is turned away by the inner one.
        if (Direct3DIsNone(oneBit) || fa < oa) {
            if (fa >= 1 && fb >= ob)
                oneBit = f;
        } else if (fa == oa && fb > ob) {
            oneBit = f;
        }
    }
}

d3d::SurfacePtr Direct3DImageSurface(const CTextureImage& image)
{
    auto& cards = Direct3DCardSurfaces();
    auto it = cards.find(image.cardHandle);
    return it == cards.end() ? nullptr : it->second;
}

// Empties the table without visiting the images, which keep their old handles. Those find nothing
// afterwards, because the counter runs on instead of starting over.
void Direct3DReleaseTextures()
{
    Direct3DCardSurfaces().clear();
}

void InstallDirect3DTextureSlots(RendererInterface& table)
{
    table.UploadTexture = Direct3DUploadTexture;
    table.FreeTexture = Direct3DFreeTexture;
    table.BindTexture = Direct3DBindTexture;
    table.UpdateTextureImage = Direct3DUpdateTextureImage;
}
