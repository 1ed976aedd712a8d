// The compass the game draws at the battlefield's corner: a ring with a needle whose north half is red, on a
// clear ground so that only the dial covers the view. The one-picture compass turns whole with the camera; the
// game screen's compass of two frames keeps its ring upright (frame 0, with a mark at the top that reads the
// heading) and turns only its card (frame 1, the needle).
#include "datakit.h"
#include "scene/texture/texture_file_writer.h"

#include <cmath>

namespace {

constexpr uint32_t kCompassSize = 64;

enum class CompassPart { Whole, Ring, Card };

uint32_t CompassTexel(uint32_t x, uint32_t y, CompassPart part)
{
    const double cx = double(x) - 31.5, cy = double(y) - 31.5, d = std::hypot(cx, cy);
    const bool ring = part != CompassPart::Card, card = part != CompassPart::Ring;
    // The needle: a rhombus along the vertical axis, its upper half north.
    if (card && std::fabs(cx) < (28 - std::fabs(cy)) * 0.22)
        return cy < 0 ? 0xFFE03020u : 0xFFE8E8E8u;
    if (card && d < 3)
        return 0xFF202020u;
    // The upright ring's mark: a wedge at the top, pointing in, that the north tip passes under.
    if (part == CompassPart::Ring && cy < -26 && std::fabs(cx) < (-26 - cy) * 0.7)
        return 0xFF303030u;
    if (ring && d >= 27 && d < 31)
        return 0xF0D8C8A0u;
    if (ring && d < 27)
        return 0x50202830u; // a faint dial, so the needle reads on bright ground
    return 0u;
}

TextureFileImage CompassImage(CompassPart part)
{
    TextureFileImage image;
    image.width = image.height = kCompassSize;
    image.flags |= 0x10; // carries alpha: the battlefield shows around the dial
    for (uint32_t y = 0; y < kCompassSize; ++y)
        for (uint32_t x = 0; x < kCompassSize; ++x)
            image.texels.push_back(CompassTexel(x, y, part));
    return image;
}

} // namespace

std::vector<uint8_t> datakit::CompassPicture()
{
    return WriteTextureFileBytes(CompassImage(CompassPart::Whole));
}

std::vector<uint8_t> datakit::CompassDialPicture()
{
    const uint32_t counts[3] = {2, 1, 1};
    return WriteTextureFileBytes({CompassImage(CompassPart::Ring), CompassImage(CompassPart::Card)}, counts);
}
