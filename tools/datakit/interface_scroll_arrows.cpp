// The scroll arrows (looks 41 right, 42 left, 43 down, 44 up) of the icon lists, the side panel's command pages,
// the designer and the research pages: the 16-pixel thumb block with an arrow on its face. Disabled, the arrow is
// dim, so a list that cannot scroll that way says so; highlighted or pressed, the block and the arrow are lighter.
// The twelve 12-pixel faces (four directions, three shades) go into the free corners of the frames texture.
#include "ui/interface_data.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kScrollArrowFace = 12;
// Where each face lies in the frames texture: direction d and shade s at index 4 * s + d.
constexpr int16_t kScrollArrowFaces[12][2] = {{48, 116}, {60, 116}, {72, 116}, {84, 116}, {96, 116},  {108, 116},
                                              {112, 16}, {112, 28}, {112, 40}, {112, 52}, {112, 80}, {112, 92}};
// The thumb blocks the faces sit in: plain, and the pressed one for highlighted or pressed buttons.
constexpr int16_t kScrollArrowThumbX = 48, kScrollArrowLightThumbX = 64, kScrollArrowThumbY = 80;

struct ScrollArrowShade
{
    uint32_t face, arrow;
};

// Plain, highlighted or pressed, disabled; the first two faces are the thumbs' own centres.
constexpr ScrollArrowShade kScrollArrowShades[3] = {
    {0xFF6E78AAu, 0xFFF0F0FAu},
    {0xFF96A5D7u, 0xFF40E0FFu},
    {0xFF555A78u, 0xFF80859Cu},
};

// Whether face texel (x, y) lies in the arrow that points in direction d (0 right, 1 left, 2 down, 3 up): a
// triangle eight texels across at its base and seven long, centred on the face.
bool ScrollArrowHolds(int d, int x, int y)
{
    const float face = float(kScrollArrowFace), base = face / 2 - 3.5f;
    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
    const float alongX = d == 0 ? px - base : face - px - base, alongY = d == 2 ? py - base : face - py - base;
    const float along = (d < 2 ? alongX : alongY) / 7;
    const float across = std::abs((d < 2 ? py : px) - face / 2);
    return along >= 0 && along <= 1 && across <= 4 * (1 - along);
}

} // namespace

void DrawScrollArrowFaces(std::vector<uint32_t>& pixels, int side)
{
    for (int shade = 0; shade < 3; ++shade)
        for (int d = 0; d < 4; ++d) {
            const int16_t* at = kScrollArrowFaces[4 * shade + d];
            for (int y = 0; y < kScrollArrowFace; ++y)
                for (int x = 0; x < kScrollArrowFace; ++x)
                    pixels[size_t(at[1] + y) * size_t(side) + size_t(at[0] + x)] =
                        ScrollArrowHolds(d, x, y) ? kScrollArrowShades[shade].arrow : kScrollArrowShades[shade].face;
        }
}

// Looks 41 to 44 of the game's look set, each a fixed 16 by 16 button.
void AddScrollArrowLooks(InterfaceDataSpec& spec)
{
    const uint8_t ids[4] = {41, 42, 43, 44};
    for (int d = 0; d < 4; ++d) {
        InterfaceSchemeSpec look{ids[d], 0x3, {}};
        for (int16_t key = 0; key < 8; ++key) {
            const int shade = (key & 1) ? 2 : (key & 6) ? 1 : 0;
            const uint32_t colour = (key & 1) ? 0xFF909090u : (key & 6) ? 0xFF40E0FFu : 0xFFFFFFFFu;
            InterfaceStateSpec s = BlockState(key, shade == 1 ? kScrollArrowLightThumbX : kScrollArrowThumbX,
                                              kScrollArrowThumbY, 16, 16, 2, {0, 0, 0u << 16 | 1, colour});
            const int16_t* at = kScrollArrowFaces[4 * shade + d];
            s.rects[0][0] = at[0];
            s.rects[0][1] = at[1];
            s.rects[0][2] = int16_t(at[0] + kScrollArrowFace);
            s.rects[0][3] = int16_t(at[1] + kScrollArrowFace);
            look.states.push_back(s);
        }
        spec.schemes.push_back(look);
    }
}
