/*
 * Reads texture files into an image array and makes blank images in memory. LoadTextureFile opens
 * the virtual file and hands it to ReadTextureStream, which checks the header and counts, sizes
 * the array and has the bodies read by ReadImageBody; a JPEG payload goes on to DecodeJpegPayload.
 * A failed step ends the load with 0, and the caller has to deal with a partly filled array.
 */
#include "scene/texture/texture_file.h"

#include "foundation/vfs_file.h"
#include "platform/jpeg.h"
#include "render/library_binding.h"

#include <cstring>

namespace {

// Decodes a JPEG payload into the image's 32-bit pixels through the bound library. The JPEG must have the
// size the image record gives, else the image is refused.
bool DecodeJpegPayload(CTextureImage& image, const std::vector<uint8_t>& payload)
{
    if (!IsJpegLibraryLoaded())
        return false;
    auto init = reinterpret_cast<plat::jpeg::InitFunction>(JpegEntryPoints[0]);
    auto release = reinterpret_cast<plat::jpeg::FreeFunction>(JpegEntryPoints[1]);
    auto read = reinterpret_cast<plat::jpeg::ReadFunction>(JpegEntryPoints[2]);
    if (init == nullptr || release == nullptr || read == nullptr)
        return false;
    plat::jpeg::CoreProperties p;
    if (init(&p) != plat::jpeg::kOk)
        return false;
    p.jpegBytes = payload.data();
    p.jpegSize = static_cast<uint32_t>(payload.size());
    // The first read fetches only the parameters, so that the size can be checked before the pixel
    // buffer is allocated. After a successful init, every way out has to release p.
    if (read(&p, plat::jpeg::kReadParametersFromBuffer) != plat::jpeg::kOk || p.jpegWidth != image.width ||
        p.jpegHeight != image.height) {
        release(&p);
        return false;
    }
    std::vector<uint8_t> bgr(static_cast<size_t>(p.jpegWidth) * static_cast<size_t>(p.jpegHeight) * 3);
    p.dibWidth = p.jpegWidth;
    p.dibHeight = p.jpegHeight;
    p.dibChannels = 3;
    p.dibColour = plat::jpeg::kColourBGR;
    // Rows follow each other without padding, which the copy below relies on: pixel i starts at
    // byte i * 3.
    p.dibPadBytes = 0;
    p.dibBytes = bgr.data();
    p.jpegColour = p.jpegChannels == 3   ? plat::jpeg::kColourYCbCr
                   : p.jpegChannels == 1 ? plat::jpeg::kColourGrey
                                         : plat::jpeg::kColourOther;
    if (p.jpegColour == plat::jpeg::kColourOther)
        p.dibColour = plat::jpeg::kColourOther;
    const bool ok = read(&p, plat::jpeg::kReadImageFromBuffer) == plat::jpeg::kOk;
    release(&p);
    if (!ok)
        return false;
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    uint32_t* out = image.Texels();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* px = &bgr[i * 3];
        // Bytes 0x10, 0x20, 0x30 in blue, green, red order become 0xFF302010; the alpha byte is
        // set to opaque for every pixel.
        out[i] = 0xFF000000u | uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
    }
    return true;
}

bool ReadImageBody(CTextureImage& image, CStream& in, uint32_t flags)
{
    image.flags = flags;
    if (!(flags & kTexImageValid))
        return false;
    uint32_t format = 0, width = 1, height = 1, mipCount = 1;
    // The order of these words is fixed, and flag bits tell which of them are present; an absent
    // width, height or mip count stays 1.
    in.ReadU32(format);
    if (flags & kTexHasWidth)
        in.ReadU32(width);
    if (flags & kTexHasHeight)
        in.ReadU32(height);
    if (flags & kTexHasMipCount)
        in.ReadU32(mipCount);
    for (int i = 0; i < 4; ++i)
        if (flags & (kTexHasExtra0 << i))
            in.ReadU32(image.extra[i]);
    if (!in.IsUsable())
        return false;
    image.format = format;
    // Sizes come from the file: refuse what no card could hold before they size anything.
    if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide || mipCount == 0 ||
        mipCount > 16)
        return false;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.mipCount = static_cast<int32_t>(mipCount);
    // Each level counts a quarter of the pixels of the one before: 64 x 64 with 3 levels gives
    // 4096 + 1024 + 256 = 5376. The limits above keep the sum below 90 million, so it fits
    // pixelCount.
    uint64_t level = uint64_t(width) * height, total = level;
    for (uint32_t i = 1; i < mipCount; ++i) {
        level /= 4;
        total += level;
    }
    image.pixelCount = static_cast<int32_t>(total);
    // Cleared before the payload is checked, so a refused one does not leave the old pixels under
    // the new size.
    image.pixels.clear();
    if (format == kFormatByte) {
        if (!in.CheckReadCount(total, 1, total))
            return false;
        // Four byte pixels share a word, rounded up: 5 pixels take 2 words, with the spare bytes
        // zero.
        image.pixels.assign((total + 3) / 4, 0);
        in.Read(image.pixels.data(), static_cast<int32_t>(total));
    } else if (format == kFormatARGB) {
        if (!in.CheckReadCount(total, 4, total))
            return false;
        image.pixels.resize(total);
        in.ReadU32s(image.pixels.data(), total);
    } else if (format == kFormatJpeg) {
        uint32_t length = 0;
        in.ReadU32(length);
        // The limit keeps length within the signed count passed to Read.
        if (!in.CheckReadCount(length, 1, 0x7FFFFFFF))
            return false;
        std::vector<uint8_t> payload(length);
        in.Read(payload.data(), static_cast<int32_t>(length));
        if (!in.IsUsable())
            return false;
        // DecodeJpegPayload writes straight into the texels and does not size them, so the room
        // must exist first.
        image.pixels.assign(total, 0);
        return DecodeJpegPayload(image, payload);
    } else {
        return false;
    }
    return in.IsUsable();
}

} // namespace

int32_t ReadTextureStream(TextureImageArray& images, CStream& in, int32_t counts[3])
{
    counts[0] = counts[1] = counts[2] = 1;
    uint32_t magic = 0, version = 0, flags = 0;
    in.ReadU32(magic).ReadU32(version).ReadU32(flags);
    if (!in.IsUsable() || magic != kTextureMagic || version != kTextureVersion)
        return 0;
    uint32_t a = 1, b = 1, c = 1;
    if (flags & kTexHasFrames)
        in.ReadU32(a);
    if (flags & kTexHasColours)
        in.ReadU32(b);
    if (flags & kTexHasDamage)
        in.ReadU32(c);
    if (!in.IsUsable())
        return 0;
    // Each image takes at least a header and a format word: a count the file cannot hold is refused.
    const uint64_t total = uint64_t(a) * b * c;
    if (a == 0 || b == 0 || c == 0 || total > kMaxTextureImages)
        return 0;
    if (total < 2) {
        ResizeImageArray(images, 1);
    } else {
        if (!in.CheckReadCount(total, 16, kMaxTextureImages))
            return 0;
        ResizeImageArray(images, total);
    }
    // Set before the bodies are read, so after a failure they may describe images that were not
    // filled; Get resets them then, and Reload returns without using them.
    counts[0] = static_cast<int32_t>(a);
    counts[1] = static_cast<int32_t>(b);
    counts[2] = static_cast<int32_t>(c);
    // A lone image has no header of its own: the file's flags word serves as its image flags too.
    if (total < 2)
        return ReadImageBody(*images[0], in, flags) ? 1 : 0;
    // File order is the index order of CTexture::ImageIndex: damage varies fastest, then frame,
    // then colour.
    for (uint64_t i = 0; i < total; ++i) {
        uint32_t imageMagic = 0, imageVersion = 0, imageFlags = 0;
        in.ReadU32(imageMagic).ReadU32(imageVersion).ReadU32(imageFlags);
        if (!in.IsUsable() || imageMagic != kTextureMagic || imageVersion != kTextureVersion)
            return 0;
        if (!ReadImageBody(*images[i], in, imageFlags))
            return 0;
    }
    return 1;
}

int32_t LoadTextureFile(TextureImageArray& images, const char* name, int32_t counts[3])
{
    counts[0] = counts[1] = counts[2] = 1;
    if (name == nullptr)
        return 0;
    CVfsFile file;
    if (!file.Open(name, kStreamRead))
        return 0;
    const int32_t ok = ReadTextureStream(images, file, counts);
    file.Close();
    return ok;
}

void CreateBlankImages(TextureImageArray& images, int32_t count, int32_t width, int32_t height, uint32_t flags)
{
    ResizeImageArray(images, static_cast<size_t>(count < 0 ? 0 : count));
    for (auto& image : images) {
        // Evicting comes before useSecondUnit is reset, because that field decides which unit the
        // card copy is freed from.
        image->Evict();
        image->format = kFormatARGB;
        image->width = width;
        image->height = height;
        image->flags = flags;
        image->pixelCount = width * height;
        image->mipCount = 1;
        image->useSecondUnit = 0;
        image->lastFrame = 0;
        image->requestedLevel = 0;
        image->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }
}
