// The looks that show a picture rather than a frame: the page arrows (53 next, 55 previous, also the designer's
// move buttons and the panel's execute button), the goal state box (60: open, achieved 0x100, failed 0x200), and
// the pop-up page (21), whose centre must tile without showing the frame's bevel. The arrows and the failed box are
// drawn into the free strip of the frames texture below the window block; the open and achieved boxes are the
// check box's faces.
#include "ui/interface_data.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int16_t kMarkSide = 16;
constexpr int16_t kMarkStripY = 48; // x 0-79 of rows 48-63 are free in the frames texture
constexpr int16_t kMarkNextX = 0, kMarkNextLightX = 16, kMarkPreviousX = 32, kMarkPreviousLightX = 48;
constexpr int16_t kMarkFailedX = 64;
constexpr int16_t kMarkOpenX = 80, kMarkAchievedX = 96, kMarkBoxY = 16; // the check box's empty and ticked faces

constexpr uint32_t kMarkButton = 0xFF323C64u, kMarkButtonLight = 0xFF505F96u; // the push button's centres
constexpr uint32_t kMarkArrow = 0xFFE6E6F0u, kMarkArrowLight = 0xFF40E0FFu;
constexpr uint32_t kMarkRim = 0xFFB4BCDCu, kMarkInside = 0xFF14182Au, kMarkCross = 0xFFE04830u;

void MarkTexel(std::vector<uint32_t>& pixels, int side, int x, int y, uint32_t c)
{
    pixels[size_t(y) * size_t(side) + size_t(x)] = c;
}

// A solid triangle on the button's centre colour: its base on one side, its tip two thirds across.
void DrawMarkArrow(std::vector<uint32_t>& pixels, int side, int x0, bool pointsRight, uint32_t ground,
                   uint32_t arrow)
{
    for (int y = 0; y < kMarkSide; ++y)
        for (int x = 0; x < kMarkSide; ++x) {
            const int along = pointsRight ? x - 5 : 10 - x; // 0 at the base, 6 at the tip
            const bool inside = along >= 0 && along <= 6 && y >= 2 + along && y <= 13 - along;
            MarkTexel(pixels, side, x0 + x, kMarkStripY + y, inside ? arrow : ground);
        }
}

void DrawMarkFailedBox(std::vector<uint32_t>& pixels, int side)
{
    for (int y = 0; y < kMarkSide; ++y)
        for (int x = 0; x < kMarkSide; ++x) {
            const bool rim = x == 0 || y == 0 || x == kMarkSide - 1 || y == kMarkSide - 1;
            const bool cross = x >= 3 && x <= 12 && (std::abs(x - y) <= 1 || std::abs(x + y - 15) <= 1);
            MarkTexel(pixels, side, kMarkFailedX + x, kMarkStripY + y, rim ? kMarkRim : cross ? kMarkCross : kMarkInside);
        }
}

void SetMarkPart(InterfaceStateSpec& s, int part, int16_t x, int16_t y, int16_t w, int16_t h)
{
    s.codes[part] = 0;
    s.rects[part][0] = x;
    s.rects[part][1] = y;
    s.rects[part][2] = int16_t(x + w);
    s.rects[part][3] = int16_t(y + h);
}

std::vector<uint32_t> MarkProperties(uint32_t font, uint32_t colour)
{
    return {font, 0, 0u << 16 | 1, colour};
}

// The push button's frame (4-pixel borders) around a 16-pixel picture: 24 by 24, one button unit of the
// briefing's page strip. States as the push buttons: highlighted or pressed the lighter frame and arrow.
InterfaceSchemeSpec MarkArrowLook(uint8_t id, int16_t face, int16_t lightFace)
{
    InterfaceSchemeSpec look{id, 0x2 | 0x10 | 0x40, {}};
    for (int16_t key = 0; key < 8; ++key) {
        const bool light = (key & 6) != 0;
        const uint32_t colour = (key & 1) ? 0xFF909090u : light ? kMarkArrowLight : 0xFFFFFFFFu;
        InterfaceStateSpec s = BlockState(key, 48, light ? 24 : 0, 32, 24, 4, MarkProperties(0, colour));
        SetMarkPart(s, 0, light ? lightFace : face, kMarkStripY, kMarkSide, kMarkSide);
        look.states.push_back(s);
    }
    return look;
}

InterfaceStateSpec MarkBoxState(int16_t key, int16_t x, int16_t y)
{
    InterfaceStateSpec s;
    s.key = key;
    s.properties = MarkProperties(1, 0xFFFFFFFFu);
    SetMarkPart(s, 0, x, y, kMarkSide, kMarkSide);
    return s;
}

} // namespace

void DrawBriefingMarks(std::vector<uint32_t>& pixels, int side)
{
    DrawMarkArrow(pixels, side, kMarkNextX, true, kMarkButton, kMarkArrow);
    DrawMarkArrow(pixels, side, kMarkNextLightX, true, kMarkButtonLight, kMarkArrowLight);
    DrawMarkArrow(pixels, side, kMarkPreviousX, false, kMarkButton, kMarkArrow);
    DrawMarkArrow(pixels, side, kMarkPreviousLightX, false, kMarkButtonLight, kMarkArrowLight);
    DrawMarkFailedBox(pixels, side);
}

void AddBriefingLooks(InterfaceDataSpec& spec)
{
    spec.schemes.push_back(MarkArrowLook(53, kMarkNextX, kMarkNextLightX));
    spec.schemes.push_back(MarkArrowLook(55, kMarkPreviousX, kMarkPreviousLightX));
    // A fixed 16-pixel box: its side is also the goals page's row unit.
    spec.schemes.push_back({60,
                            0x3,
                            {MarkBoxState(0, kMarkOpenX, kMarkBoxY), MarkBoxState(0x100, kMarkAchievedX, kMarkBoxY),
                             MarkBoxState(0x200, kMarkFailedX, kMarkStripY)}});
}

// The window block's outer four pixels (light rim and band) as border, a piece of its patterned centre as the
// tile: cutting the block at four pixels would carry the inner bevel into every tile. The tile is two periods of
// the pattern with more pattern all round it, so a filtered edge that reads a texel beyond it shows no seam.
InterfaceSchemeSpec PopupPageLook(std::vector<uint32_t> properties)
{
    InterfaceStateSpec s = BlockState(0, 0, 0, 48, 48, 4, std::move(properties));
    SetMarkPart(s, 0, 16, 16, 16, 16);
    return {21, 0, {s}};
}
