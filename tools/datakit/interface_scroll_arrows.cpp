// The scroll arrows (looks 41 right, 42 left, 43 down, 44 up) of the icon lists, the side panel's command pages,
// the designer and the research pages: a 16-pixel button with an arrow on its face. Disabled, the arrow is dim, so
// a list that cannot scroll that way says so; highlighted or pressed, the button and the arrow are lighter. They
// have a texture of their own ("Interface\ScrollArrows.tex"): the frames texture has no free corner left that a
// filtered draw of its other blocks would not read.
#include "scene/texture/texture_file_writer.h"
#include "ui/interface_data.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kScrollArrowSide = 64;      // the texture: four directions across, three shades down
constexpr int16_t kScrollArrowBlock = 16; // one button: a 2-pixel band around a 12-pixel face
constexpr int16_t kScrollArrowBand = 2;
constexpr const char* kScrollArrowTextureName = "ScrollArrows";

struct ScrollArrowShade
{
    uint32_t band, face, arrow;
};

// Plain, highlighted or pressed, disabled (the first two as the scroll bar's thumb and its pressed form).
constexpr ScrollArrowShade kScrollArrowShades[3] = {
    {0xFF96A0C8u, 0xFF6E78AAu, 0xFFF0F0FAu},
    {0xFFBEC8EBu, 0xFF96A5D7u, 0xFF40E0FFu},
    {0xFF646982u, 0xFF4B5069u, 0xFF82879Bu},
};

// Whether face texel (x, y) lies in the arrow that points in direction d (0 right, 1 left, 2 down, 3 up): a
// triangle eight texels across at its base and seven long, centred on the face.
bool ScrollArrowHolds(int d, int x, int y)
{
    const float face = float(kScrollArrowBlock - 2 * kScrollArrowBand), base = face / 2 - 3.5f;
    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
    const float alongX = d == 0 ? px - base : face - px - base, alongY = d == 2 ? py - base : face - py - base;
    const float along = (d < 2 ? alongX : alongY) / 7;
    const float across = std::abs((d < 2 ? py : px) - face / 2);
    return along >= 0 && along <= 1 && across <= 4 * (1 - along);
}

uint32_t ScrollArrowTexel(int d, int shade, int x, int y)
{
    const int n = kScrollArrowBlock, b = kScrollArrowBand;
    const int edge = std::min(std::min(x, y), std::min(n - 1 - x, n - 1 - y));
    if (edge == 0) // a light top-left and dark bottom-right rim, as the other controls
        return (x == 0 || y == 0) ? 0xFFD2D7E6u : 0xFF191923u;
    const ScrollArrowShade& s = kScrollArrowShades[shade];
    if (edge < b)
        return s.band;
    return ScrollArrowHolds(d, x - b, y - b) ? s.arrow : s.face;
}

} // namespace

std::vector<uint8_t> ScrollArrowTexture()
{
    TextureFileImage image;
    image.width = image.height = kScrollArrowSide;
    image.texels.assign(size_t(kScrollArrowSide) * kScrollArrowSide, 0xFF000000u);
    for (int shade = 0; shade < 3; ++shade)
        for (int d = 0; d < 4; ++d)
            for (int y = 0; y < kScrollArrowBlock; ++y)
                for (int x = 0; x < kScrollArrowBlock; ++x)
                    image.texels[size_t(shade * kScrollArrowBlock + y) * kScrollArrowSide +
                                 size_t(d * kScrollArrowBlock + x)] = ScrollArrowTexel(d, shade, x, y);
    return WriteTextureFileBytes(image);
}

// Looks 41 to 44 of the game's look set, each a fixed 16 by 16 button; the texture joins the set's list.
void AddScrollArrowLooks(InterfaceDataSpec& spec)
{
    const int16_t texture = int16_t(spec.textures.size());
    spec.textures.push_back(kScrollArrowTextureName);
    const uint8_t ids[4] = {41, 42, 43, 44};
    for (int d = 0; d < 4; ++d) {
        InterfaceSchemeSpec look{ids[d], 0x3, {}};
        for (int16_t key = 0; key < 8; ++key) {
            const int shade = (key & 1) ? 2 : (key & 6) ? 1 : 0;
            const uint32_t colour = (key & 1) ? 0xFF909090u : (key & 6) ? 0xFF40E0FFu : 0xFFFFFFFFu;
            InterfaceStateSpec s =
                BlockState(key, int16_t(d * kScrollArrowBlock), int16_t(shade * kScrollArrowBlock), kScrollArrowBlock,
                           kScrollArrowBlock, kScrollArrowBand, {0, 0, 0u << 16 | 1, colour});
            for (int16_t& code : s.codes)
                code = texture;
            look.states.push_back(s);
        }
        spec.schemes.push_back(look);
    }
}
