// The compass the game draws turned with the camera at the battlefield's corner: a ring with a needle whose
// north half is red, on a clear ground so that only the dial covers the view.
#include "datakit.h"
#include "scene/texture/texture_file_writer.h"

#include <cmath>

namespace {

constexpr uint32_t kCompassSize = 64;

uint32_t CompassTexel(uint32_t x, uint32_t y)
{
    const double cx = double(x) - 31.5, cy = double(y) - 31.5, d = std::hypot(cx, cy);
    // The needle: a rhombus along the vertical axis, its upper half north.
    if (std::fabs(cx) < (28 - std::fabs(cy)) * 0.22)
        return cy < 0 ? 0xFFE03020u : 0xFFE8E8E8u;
    if (d < 3)
        return 0xFF202020u;
    if (d >= 27 && d < 31)
        return 0xF0D8C8A0u;
    if (d < 27)
        return 0x50202830u; // a faint dial, so the needle reads on bright ground
    return 0u;
}

} // namespace

std::vector<uint8_t> datakit::CompassPicture()
{
    TextureFileImage image;
    image.width = image.height = kCompassSize;
    image.flags |= 0x10; // carries alpha: the battlefield shows around the dial
    for (uint32_t y = 0; y < kCompassSize; ++y)
        for (uint32_t x = 0; x < kCompassSize; ++x)
            image.texels.push_back(CompassTexel(x, y));
    return WriteTextureFileBytes(image);
}
