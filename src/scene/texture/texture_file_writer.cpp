/*
 * Builds texture files in memory in the layout ReadTextureStream reads. The header and the counts
 * above 1 come first, then the images through PutBody, whose field order has to match
 * ReadImageBody. The caller must supply as many images as the counts multiply to, and pixel data
 * that fits the sizes.
 */
#include "scene/texture/texture_file_writer.h"

#include "scene/texture/texture_file.h"

namespace {

// Lowest byte first: 0x00584554 comes out as 54 45 58 00.
void Put(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutBody(std::vector<uint8_t>& out, const TextureFileImage& image)
{
    Put(out, image.format);
    if (image.flags & kTexHasWidth)
        Put(out, image.width);
    if (image.flags & kTexHasHeight)
        Put(out, image.height);
    if (image.flags & kTexHasMipCount)
        Put(out, image.mipCount);
    for (int i = 0; i < 4; ++i)
        if (image.flags & (kTexHasExtra0 << i))
            Put(out, image.extra[i]);
    if (image.format == kFormatARGB) {
        for (uint32_t texel : image.texels)
            Put(out, texel);
    } else if (image.format == kFormatJpeg) {
        // The JPEG length cannot be worked out from the image size, so it is stored ahead of the
        // payload.
        Put(out, static_cast<uint32_t>(image.bytes.size()));
        out.insert(out.end(), image.bytes.begin(), image.bytes.end());
    } else {
        out.insert(out.end(), image.bytes.begin(), image.bytes.end());
    }
}

} // namespace

std::vector<uint8_t> WriteTextureFileBytes(const std::vector<TextureFileImage>& images, const uint32_t counts[3])
{
    std::vector<uint8_t> out;
    Put(out, kTextureMagic);
    Put(out, kTextureVersion);
    const bool single = images.size() == 1 && counts[0] * counts[1] * counts[2] < 2;
    // A single image has no header of its own, so its flags share the file's flags word.
    uint32_t flags = single ? images[0].flags : 0;
    // The reader takes an absent count as 1, so only larger ones are written. Counts 8, 1 and 4
    // give flags 0x90000000 followed by 8 and 4.
    if (counts[0] > 1)
        flags |= kTexHasFrames;
    if (counts[1] > 1)
        flags |= kTexHasColours;
    if (counts[2] > 1)
        flags |= kTexHasDamage;
    Put(out, flags);
    if (counts[0] > 1)
        Put(out, counts[0]);
    if (counts[1] > 1)
        Put(out, counts[1]);
    if (counts[2] > 1)
        Put(out, counts[2]);
    if (single) {
        PutBody(out, images[0]);
        return out;
    }
    for (const TextureFileImage& image : images) {
        Put(out, kTextureMagic);
        Put(out, kTextureVersion);
        Put(out, image.flags);
        PutBody(out, image);
    }
    return out;
}

std::vector<uint8_t> WriteTextureFileBytes(const TextureFileImage& image)
{
    const uint32_t counts[3] = {1, 1, 1};
    return WriteTextureFileBytes({image}, counts);
}
