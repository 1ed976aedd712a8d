/*
 * Keeps images in the board's texture memory and selects them for drawing. The memory is divided
 * into blocks with recorded owners: an upload decides which detail levels to keep, claims a run of
 * blocks, converts the texels and downloads them, and a free gives the blocks back. What the board
 * was told about an image stays in a map, and binding needs that description along with the
 * image's cardHandle. SetUpGlideTextureUnits has to run before uploads, because it sizes the block
 * lists and forgets the images of an earlier opening.
 */
#include "render/glide/glide.h"

#include "render/render_settings.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/texture/texture_image.h"

#include <algorithm>
#include <unordered_map>

// The owners list has one entry per block, holding the image that occupies it or null when it is
// free.
TextureMemory mainTextureMemory;
TextureMemory secondTextureMemory;

namespace {

constexpr uint32_t kGlideTwoMegabytes = 0x200000;
constexpr int32_t kGlideVideoWidth = 256;
constexpr int32_t kGlideVideoHeight = 192;

// The description handed to the board again at each bind. Its data pointer is null except during a
// download, as the converted texels live only that long.
struct GlideCardImage
{
    GrTexInfo info{};
    bool secondUnit = false;
};

// Keyed by the image's address, so an image has to be freed before its object goes away; otherwise
// a later object at that address would find the old entry.
std::unordered_map<const CTextureImage*, GlideCardImage>& GlideCardImages()
{
    static std::unordered_map<const CTextureImage*, GlideCardImage> images;
    return images;
}

// 32 gives 5 and 256 gives 8. A width that is no power of two up to 256 gives 0, the same as width
// 1.
int32_t GlideLog2(int32_t width)
{
    for (int32_t k = 0; k <= 8; ++k) {
        if ((1 << k) == width)
            return k;
    }
    return 0;
}

// None of the three flag bits means an opaque image. 0x10 is tested before the other two, so it
// wins when several are set.
int32_t GlideFormatFor(uint32_t flags)
{
    if ((flags & 0x70) == 0)
        return plat::glide::GR_TEXFMT_RGB_565;
    if (flags & 0x10)
        return plat::glide::GR_TEXFMT_ARGB_1555;
    return plat::glide::GR_TEXFMT_ARGB_4444;
}

// One 0xAARRGGBB texel (our images' layout) in a board format.
uint16_t GlideTexel(uint32_t argb, int32_t format)
{
    // Low bits are dropped, not rounded: 0xFF8040C0 becomes 0x8218 in 565, 0xC118 in 1555 and
    // 0xF84C in 4444.
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    switch (format) {
    case plat::glide::GR_TEXFMT_RGB_565: return uint16_t(((r >> 3) << 11) + ((g >> 2) << 5) + (b >> 3));
    case plat::glide::GR_TEXFMT_ARGB_1555:
        return uint16_t(((a >> 7) << 15) + ((r >> 3) << 10) + ((g >> 3) << 5) + (b >> 3));
    default: return uint16_t(((a >> 4) << 12) + ((r >> 4) << 8) + ((g >> 4) << 4) + (b >> 4));
    }
}

// The kept levels at the image's requested detail: width, height, levels and texel count, and the first
// texel of the largest kept level.
struct GlideKeptLevels
{
    int32_t width, height, levels, texels;
    size_t first;
};

// Levels lie one after another, largest first, so dropping one moves the start past it and halves
// the size. A 256-wide image with four levels has 87040 texels; asked for two steps below full
// detail, it keeps 64 x 64 with two levels, 5120 texels starting at 81920. Dropping stops at width
// 32 or at the last level, and a requestedLevel of 0 drops nothing.
GlideKeptLevels GlideKeep(const CTextureImage& image)
{
    GlideKeptLevels k{image.width, image.height, std::max(1, image.mipCount), image.pixelCount, 0};
    for (int32_t drop = kFullDetail - image.requestedLevel; image.requestedLevel != 0 && drop > 0 && k.width > 32 &&
                                                            k.levels > 1;
         --drop) {
        const int32_t level = k.width * k.height;
        k.first += size_t(level);
        k.texels -= level;
        k.width /= 2;
        k.height /= 2;
        --k.levels;
    }
    return k;
}

uint32_t GlideImageTexel(const CTextureImage& image, size_t index)
{
    // Byte images pack four texels into a word, lowest byte first. A grey of 0x40 becomes the
    // opaque 0xFF404040. Reads beyond the stored pixels give 0 in either format.
    if (image.format == kFormatByte) {
        const size_t word = index / 4;
        if (word >= image.pixels.size())
            return 0;
        const uint32_t grey = (image.pixels[word] >> (8 * (index % 4))) & 0xFF;
        return 0xFF000000u | grey * 0x010101u;
    }
    return index < image.pixels.size() ? image.pixels[index] : 0u;
}

// Claims new blocks without releasing those the image may already hold, so a resident image has to
// go through GlideFree first. On a refusal the image and the map stay as they were.
int32_t GlideUpload(CTextureImage* image, TextureMemory& memory, bool secondUnit)
{
    if (image == nullptr)
        return 0;
    const GlideKeptLevels k = GlideKeep(*image);
    const int32_t blocks = GlideBlocksForWidth(k.width);
    // Only square images of 32 to 256 texels fit the block scheme; others are refused.
    if (blocks == 0 || k.texels <= 0)
        return 0;
    const int32_t first = PlaceTextureBlocks(memory, image, blocks);
    if (first < 0)
        return 0;
    const uint32_t address = memory.firstAddress + uint32_t(first) * kGlideBlockBytes;
    GlideCardImage card;
    card.secondUnit = secondUnit;
    // The smallest level follows from the count: 64 wide with two levels ends at 32, so the
    // description says 5 and 6.
    card.info.smallLodLog2 = GlideLog2(k.width >> (k.levels - 1));
    card.info.largeLodLog2 = GlideLog2(k.width);
    card.info.aspectRatioLog2 = 0;
    card.info.format = secondUnit ? int32_t(plat::glide::GR_TEXFMT_INTENSITY_8) : GlideFormatFor(image->flags);
    std::vector<uint8_t> converted(size_t(k.texels) * (secondUnit ? 1 : 2));
    for (int32_t i = 0; i < k.texels; ++i) {
        const uint32_t texel = GlideImageTexel(*image, k.first + size_t(i));
        if (secondUnit) {
            // The second unit takes one byte of intensity per texel, read from red; the main unit
            // takes 16-bit words, low byte first.
            converted[size_t(i)] = uint8_t(texel >> 16);
        } else {
            const uint16_t word = GlideTexel(texel, card.info.format);
            converted[size_t(i) * 2] = uint8_t(word);
            converted[size_t(i) * 2 + 1] = uint8_t(word >> 8);
        }
    }
    card.info.data = converted.data();
    Glide.grTexDownloadMipMap(memory.unit, address, 3, &card.info);
    // The buffer ends with this function, so the stored copy must not point to it.
    card.info.data = nullptr;
    image->cardHandle = address;
    GlideCardImages()[image] = card;
    image->residentLevel = image->requestedLevel;
    return 1;
}

void GlideFree(CTextureImage* image, TextureMemory& memory)
{
    if (image == nullptr)
        return;
    // The block count is worked out again from requestedLevel, so an image has to be freed before
    // that changes. Otherwise the count may differ from what the upload claimed.
    const GlideKeptLevels k = GlideKeep(*image);
    const int32_t blocks = GlideBlocksForWidth(k.width);
    if (image->cardHandle >= memory.firstAddress) {
        const int64_t first = (int64_t(image->cardHandle) - memory.firstAddress) / kGlideBlockBytes;
        for (int64_t b = first; b < first + blocks && b < memory.BlockCount(); ++b) {
            // Only blocks this image holds: a stale address never frees another image's blocks.
            if (memory.owners[size_t(b)] == image)
                memory.owners[size_t(b)] = nullptr;
        }
    }
    GlideCardImages().erase(image);
    image->residentLevel = 0;
}

// Records 1 for on and 2 for off. GlideOpen sets 0, so the first bind programs the board whatever
// state it was in. Switching on leaves the alpha combine to GlideBindTexture.
void GlideSetTexturing(int32_t on)
{
    if (on) {
        Glide.grColorCombine(3, 1, 0, 1, 0);
        Glide.grTexClampMode(mainTextureMemory.unit, 0, 0);
        const uint32_t filter = GraphSmoothTextures != 0 ? 1 : 0;
        Glide.grTexFilterMode(mainTextureMemory.unit, filter, filter);
        GlideState.texturingMode = 1;
    } else {
        Glide.grColorCombine(1, 1, 0, 2, 0);
        Glide.grAlphaCombine(3, 3, 0, 0, 0);
        GlideState.texturingMode = 2;
    }
}

void GlideBindTexture(CTextureImage* image)
{
    if (GlideState.texturingMode != 1)
        GlideSetTexturing(1);
    if (image == nullptr)
        return;
    // The same test by which GlideFormatFor picks 565: opaque images are drawn without blending,
    // the others blend by alpha. This replaces a blend mode set earlier.
    if ((image->flags & 0x70) == 0) {
        Glide.grAlphaCombine(3, 8, 1, 2, 0);
        Glide.grAlphaBlendFunction(4, 0, 4, 0);
    } else {
        Glide.grAlphaCombine(3, 1, 0, 1, 0);
        Glide.grAlphaBlendFunction(1, 5, 4, 4);
    }
    // An image that is not resident leaves the previous texture selected.
    if (const GrTexInfo* info = GlideImageDescription(*image))
        Glide.grTexSource(mainTextureMemory.unit, image->cardHandle, 3, info);
}

int32_t GlideUploadTexture(CTextureImage* image)
{
    return GlideUpload(image, mainTextureMemory, false);
}

void GlideFreeTexture(CTextureImage* image)
{
    GlideFree(image, mainTextureMemory);
}

void GlideBindTextureUnit2(CTextureImage* image)
{
    if (GlideState.textureUnitCount < 2 || image == nullptr)
        return;
    if (const GrTexInfo* info = GlideImageDescription(*image))
        Glide.grTexSource(secondTextureMemory.unit, image->cardHandle, 3, info);
}

int32_t GlideUploadTextureUnit2(CTextureImage* image)
{
    return GlideUpload(image, secondTextureMemory, true);
}

void GlideFreeTextureUnit2(CTextureImage* image)
{
    GlideFree(image, secondTextureMemory);
}

void GlideNoBindUnit2(CTextureImage*) {}
// On a board with one unit there is nothing to upload, and 1 lets the caller carry on as after a
// success.
int32_t GlideNoUploadUnit2(CTextureImage*)
{
    return 1;
}
void GlideNoFreeUnit2(CTextureImage*) {}

int32_t GlideUpdateTextureImage(CTextureImage* image, const uint32_t* pixels)
{
    const GrTexInfo* known = image != nullptr ? GlideImageDescription(*image) : nullptr;
    // Only a resident opaque image at least one video frame large can take one.
    if (known == nullptr || pixels == nullptr || image->width != kGlideVideoWidth ||
        image->pixelCount < kGlideVideoWidth * kGlideVideoHeight || known->format != plat::glide::GR_TEXFMT_RGB_565)
        return 0;
    GrTexInfo info = *known;
    // A frame fills the first 192 rows of a 256-wide image, 49152 texels. The rest of the buffer
    // stays 0, so rows below the frame and any smaller levels turn black.
    std::vector<uint8_t> words(size_t(image->pixelCount) * 2, 0);
    for (int32_t i = 0; i < kGlideVideoWidth * kGlideVideoHeight; ++i) {
        const uint16_t w = GlideTexel(0xFF000000u | pixels[i], plat::glide::GR_TEXFMT_RGB_565);
        words[size_t(i) * 2] = uint8_t(w);
        words[size_t(i) * 2 + 1] = uint8_t(w >> 8);
    }
    info.data = words.data();
    Glide.grTexDownloadMipMap(mainTextureMemory.unit, image->cardHandle, 3, &info);
    return 1;
}

} // namespace

// A block holds a 32 x 32 image with its smaller levels left out of the count, and each doubling
// of the width takes four times as many: (128 / 32) squared is 16.
int32_t GlideBlocksForWidth(int32_t width)
{
    switch (width) {
    case 32: return 1;
    case 64: return 4;
    case 128: return 16;
    case 256: return 64;
    default: return 0;
    }
}

// Takes the first free run that starts at a multiple of its own length, marks it as the image's
// and returns its first block, or -1 when none fits.
int32_t PlaceTextureBlocks(TextureMemory& memory, CTextureImage* image, int32_t blocks)
{
    const int32_t n = memory.BlockCount();
    if (blocks <= 0 || n - blocks <= 0)
        return -1;
    for (int32_t f = 0; f < n - blocks; f += blocks) {
        bool free = true;
        for (int32_t b = f; b < f + blocks && free; ++b)
            free = memory.owners[size_t(b)] == nullptr;
        // A Glide texture may not straddle the 2 MB line. The offset is counted from block 0 of
        // this memory, and a run that begins or ends exactly on the line is passed over as well.
        const bool crosses = !(uint64_t(f) * kGlideBlockBytes > kGlideTwoMegabytes ||
                               uint64_t(f + blocks) * kGlideBlockBytes < kGlideTwoMegabytes);
        if (!free || crosses)
            continue;
        for (int32_t b = f; b < f + blocks; ++b)
            memory.owners[size_t(b)] = image;
        return f;
    }
    return -1;
}

void PrepareTextureMemory(TextureMemory& memory, int32_t unit)
{
    RenderSettingsKey key;
    key.Open("Graphics\\Glide");
    if (key.ReadDword("MemoryFixed2Megs", 0) != 0) {
        memory.firstAddress = 0;
        memory.endAddress = kGlideTwoMegabytes;
    } else {
        memory.firstAddress = Glide.grTexMinAddress(unit);
        memory.endAddress = Glide.grTexMaxAddress(unit);
    }
    if (key.ReadDword("SwitchCardIfNeeded", 1) == 0) {
        Renderer.SetPassThrough = nullptr;
        Renderer.PassThroughOn = nullptr;
        Renderer.PassThroughOff = nullptr;
    }
    // Guards the unsigned subtraction against an end below the start. A remainder smaller than a
    // block is left unused, and assigning the list drops all former owners.
    const uint32_t bytes = memory.endAddress > memory.firstAddress ? memory.endAddress - memory.firstAddress : 0;
    memory.owners.assign(bytes / kGlideBlockBytes, nullptr);
    memory.unit = unit;
}

void SetUpGlideTextureUnits(RendererInterface& table)
{
    // Addresses from an earlier opening mean nothing to a newly opened board.
    GlideCardImages().clear();
    if (GlideState.textureUnitCount >= 2) {
        PrepareTextureMemory(secondTextureMemory, 0);
        PrepareTextureMemory(mainTextureMemory, 1);
        Glide.grTexCombine(0, 3, 1, 3, 1, 0, 0);
        Glide.grTexCombine(1, 1, 0, 1, 0, 0, 0);
        table.BindTextureUnit2 = GlideBindTextureUnit2;
        table.UploadTextureUnit2 = GlideUploadTextureUnit2;
        table.FreeTextureUnit2 = GlideFreeTextureUnit2;
    } else {
        secondTextureMemory.firstAddress = secondTextureMemory.endAddress = 0;
        secondTextureMemory.owners.clear();
        secondTextureMemory.unit = 0;
        table.BindTextureUnit2 = GlideNoBindUnit2;
        table.UploadTextureUnit2 = GlideNoUploadUnit2;
        table.FreeTextureUnit2 = GlideNoFreeUnit2;
    }
    PrepareTextureMemory(mainTextureMemory, 0);
    Glide.grTexCombine(0, 1, 0, 1, 0, 0, 0);
    Glide.grTexMipMapMode(0, 2, 0);
}

// The pointer stays good while other images are added, since the map does not move its entries,
// but ends when this image is freed or the units are set up again.
const GrTexInfo* GlideImageDescription(const CTextureImage& image)
{
    if (image.residentLevel == 0)
        return nullptr;
    auto& images = GlideCardImages();
    auto it = images.find(&image);
    return it == images.end() ? nullptr : &it->second.info;
}

// The second unit's slots are not set here; SetUpGlideTextureUnits has already chosen them by the
// number of units.
void InstallGlideTextureSlots(RendererInterface& table, int32_t)
{
    table.SetTexturing = GlideSetTexturing;
    table.BindTexture = GlideBindTexture;
    table.UploadTexture = GlideUploadTexture;
    table.FreeTexture = GlideFreeTexture;
    table.UpdateTextureImage = GlideUpdateTextureImage;
}
