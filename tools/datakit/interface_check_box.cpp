// The check box look (4). Its fixed size is also the dialog unit (an eighth of it each way). 20 by 20 makes a unit
// of 2.5 design pixels, fine enough for the templates, and one that scales exactly at the usual screen sizes (4
// pixels at 1024 by 768, 25/8 at 800 by 600), so that the dialogs grow as their fonts do. Only a 16-pixel box with
// a clear rim of 2 is visible; the label starts one pixel past the look.
#include "ui/interface_data.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int16_t kCheckBoxX = 80, kCheckBoxY = 16, kCheckBoxSide = 16; // empty box; the ticked one to its right
constexpr int16_t kCheckBoxClearX = 80, kCheckBoxClearY = 32;           // 32 by 32 clear texels
constexpr int16_t kCheckBoxLeft = 2, kCheckBoxRight = 2, kCheckBoxTop = 2, kCheckBoxBottom = 2;

void CheckBoxTexel(std::vector<uint32_t>& pixels, int side, int x, int y, uint32_t c)
{
    pixels[size_t(y) * size_t(side) + size_t(x)] = c;
}

void DrawCheckBoxFace(std::vector<uint32_t>& pixels, int side, int x0, bool ticked)
{
    for (int y = 0; y < kCheckBoxSide; ++y)
        for (int x = 0; x < kCheckBoxSide; ++x) {
            const bool rim = x == 0 || y == 0 || x == kCheckBoxSide - 1 || y == kCheckBoxSide - 1;
            CheckBoxTexel(pixels, side, x0 + x, kCheckBoxY + y, rim ? 0xFFB4BCDCu : 0xFF14182Au);
        }
    if (!ticked)
        return;
    // A tick: a short stroke down to the low point, then a long one up to the right.
    for (int i = 0; i < 4; ++i)
        for (int t = 0; t < 2; ++t)
            CheckBoxTexel(pixels, side, x0 + 3 + i, kCheckBoxY + 7 + i + t, 0xFF40E0FFu);
    for (int i = 0; i < 7; ++i)
        for (int t = 0; t < 2; ++t)
            CheckBoxTexel(pixels, side, x0 + 6 + i, kCheckBoxY + 10 - i + t, 0xFF40E0FFu);
}

void SetCheckBoxPart(InterfaceStateSpec& s, int part, int16_t x, int16_t y, int16_t w, int16_t h)
{
    s.codes[part] = 0;
    s.rects[part][0] = x;
    s.rects[part][1] = y;
    s.rects[part][2] = int16_t(x + w);
    s.rects[part][3] = int16_t(y + h);
}

} // namespace

void DrawCheckBoxBlocks(std::vector<uint32_t>& pixels, int side)
{
    DrawCheckBoxFace(pixels, side, kCheckBoxX, false);
    DrawCheckBoxFace(pixels, side, kCheckBoxX + kCheckBoxSide, true);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            CheckBoxTexel(pixels, side, kCheckBoxClearX + x, kCheckBoxClearY + y, 0);
}

// Visual states as the other controls: bit 0 disabled (grey label), bits 1-2 highlighted or pressed (yellow
// label), bit 3 checked (the ticked box). Record 2 names the label look (2).
InterfaceSchemeSpec CheckBoxLook(uint32_t selectionScheme)
{
    InterfaceSchemeSpec look{4, 0x3, {}};
    for (int16_t key = 0; key < 16; ++key) {
        InterfaceStateSpec s;
        s.key = key;
        const uint32_t colour = (key & 1) ? 0xFF909090 : (key & 0x6) ? 0xFF40E0FF : 0xFFFFFFFF;
        s.properties = {0, 0, 0u << 16 | 1, colour, 1u << 16 | 1, selectionScheme, 2u << 16 | 1, 2};
        const int16_t l = kCheckBoxLeft, r = kCheckBoxRight, t = kCheckBoxTop, b = kCheckBoxBottom;
        const int16_t cx = kCheckBoxClearX, cy = kCheckBoxClearY, box = kCheckBoxSide;
        SetCheckBoxPart(s, 0, int16_t(kCheckBoxX + ((key & 8) ? box : 0)), kCheckBoxY, box, box);
        SetCheckBoxPart(s, 1, cx, cy, box, t);
        SetCheckBoxPart(s, 2, cx, cy, box, b);
        SetCheckBoxPart(s, 3, cx, cy, l, box);
        SetCheckBoxPart(s, 4, cx, cy, r, box);
        SetCheckBoxPart(s, 5, cx, cy, l, t);
        SetCheckBoxPart(s, 6, cx, cy, r, t);
        SetCheckBoxPart(s, 7, cx, cy, l, b);
        SetCheckBoxPart(s, 8, cx, cy, r, b);
        look.states.push_back(s);
    }
    return look;
}
