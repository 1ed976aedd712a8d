// The scroll arrows (looks 41 right, 42 left, 43 down, 44 up) of the icon lists, the side panel's command pages,
// the designer and the research pages: the 16-pixel scroll-bar thumb with an arrow on its face. Disabled, the arrow
// is dim, so a list that cannot scroll that way says so; highlighted or pressed, the pressed thumb's lighter band
// frames it. The eight 12-pixel faces lie in free corners of the frames texture, each a texel away from every
// block that was there before: a filtered draw of a block reads the texels just outside it, which stay as they were.
#include "ui/interface_data.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kScrollArrowFace = 12;
// Where the faces lie in the frames texture: direction d (right, left, down, up) plain at index d, dim at 4 + d.
constexpr int16_t kScrollArrowFaces[8][2] = {{113, 17}, {113, 29},  {113, 41}, {113, 81},
                                             {113, 93}, {113, 105}, {97, 33},  {97, 45}};
// The thumb blocks the faces sit in: plain, and the pressed one for highlighted or pressed buttons.
constexpr int16_t kScrollArrowThumbX = 48, kScrollArrowLightThumbX = 64, kScrollArrowThumbY = 80;

struct ScrollArrowShade
{
    uint32_t face, arrow;
};

// Plain (the thumb's own face colour) and disabled.
constexpr ScrollArrowShade kScrollArrowShades[2] = {{0xFF6E78AAu, 0xFFF0F0FAu}, {0xFF4B5069u, 0xFF82879Bu}};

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
    for (int shade = 0; shade < 2; ++shade)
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
            const bool dim = (key & 1) != 0, light = !dim && (key & 6) != 0;
            const uint32_t colour = dim ? 0xFF909090u : light ? 0xFF40E0FFu : 0xFFFFFFFFu;
            InterfaceStateSpec s = BlockState(key, light ? kScrollArrowLightThumbX : kScrollArrowThumbX,
                                              kScrollArrowThumbY, 16, 16, 2, {0, 0, 0u << 16 | 1, colour});
            const int16_t* at = kScrollArrowFaces[(dim ? 4 : 0) + d];
            s.rects[0][0] = at[0];
            s.rects[0][1] = at[1];
            s.rects[0][2] = int16_t(at[0] + kScrollArrowFace);
            s.rects[0][3] = int16_t(at[1] + kScrollArrowFace);
            look.states.push_back(s);
        }
        spec.schemes.push_back(look);
    }
}
