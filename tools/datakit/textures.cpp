// Textures drawn here: the default texture every missing texture falls back to (a checker board with its mip
// levels), a JPEG-packed logo, so both pixel forms of the format are exercised by the sample data, and the snow
// that covers models, one frame per overlay level (frame k covers k of 15).
#include "datakit.h"
#include "platform/jpeg.h"
#include "scene/texture/texture_file_writer.h"

namespace {

uint32_t Checker(uint32_t x, uint32_t y, uint32_t cell)
{
    return ((x / cell + y / cell) & 1) ? 0xFFFF00FFu : 0xFF202020u;
}

bool WriteTextures(const datakit::Context& ctx, std::string& error)
{
    TextureFileImage image;
    image.flags |= 0x4; // mip levels follow
    image.width = image.height = 64;
    image.mipCount = 3;
    for (uint32_t size = 64, cell = 8; image.texels.size() < 64 * 64 + 32 * 32 + 16 * 16; size /= 2, cell /= 2)
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x)
                image.texels.push_back(Checker(x, y, cell));
    if (!datakit::WriteDataFile(ctx, "Textures\\Default.tex", WriteTextureFileBytes(image), error))
        return false;

    TextureFileImage logo;
    logo.format = 0x20000888;
    logo.width = 128;
    logo.height = 64;
    std::vector<uint8_t> bgr;
    for (uint32_t y = 0; y < logo.height; ++y)
        for (uint32_t x = 0; x < logo.width; ++x)
            bgr.insert(bgr.end(), {uint8_t(x * 2), uint8_t(y * 4), uint8_t(255 - x)});
    if (!plat::jpeg::Encode(bgr.data(), 128, 64, 85, logo.bytes)) {
        error = "the logo did not encode";
        return false;
    }
    if (!datakit::WriteDataFile(ctx, "Textures\\logo1.tex", WriteTextureFileBytes(logo), error))
        return false;

    std::vector<TextureFileImage> snow(16);
    for (uint32_t k = 0; k < 16; ++k) {
        snow[k].width = snow[k].height = 32;
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x) {
                const uint32_t speckle = (x * 7 + y * 13 + x * y) % 15;
                snow[k].texels.push_back(speckle < k ? 0xFFF4F8FFu : 0xFF9098A0u);
            }
    }
    const uint32_t counts[3] = {16, 1, 1};
    return datakit::WriteDataFile(ctx, "Textures\\Snow.tex", WriteTextureFileBytes(snow, counts), error);
}

} // namespace

DATAKIT_STEP("textures", 20, WriteTextures);
