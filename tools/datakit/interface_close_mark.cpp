// The close buttons' mark (look 45 in both look sets): the button is made with no text, so without a picture in
// its centre it showed as an empty square. The face is a cross on the push button's centre colour, 16 texels like
// the centre it replaces, so the looks keep their size (a fixed look's size comes from its centre). It lies in the
// free corner below the vertical track of the frames texture.
#include "ui/interface_data.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kCloseMarkFace = 16;
constexpr int16_t kCloseMarkX = 32, kCloseMarkY = 112;

constexpr uint32_t kCloseMarkGround = 0xFF323C64u; // the push button's centre
constexpr uint32_t kCloseMarkCross = 0xFFE6E6F0u;

// Whether face texel (x, y) lies on one of the two diagonals, about two texels thick, three texels in from the
// edges.
bool CloseMarkHolds(int x, int y)
{
    const float px = float(x) + 0.5f, py = float(y) + 0.5f, face = float(kCloseMarkFace);
    if (px < 3.0f || py < 3.0f || px > face - 3.0f || py > face - 3.0f)
        return false;
    return std::abs(px - py) <= 1.0f || std::abs(px + py - face) <= 1.0f;
}

} // namespace

void DrawCloseMark(std::vector<uint32_t>& pixels, int side)
{
    for (int y = 0; y < kCloseMarkFace; ++y)
        for (int x = 0; x < kCloseMarkFace; ++x)
            pixels[size_t(kCloseMarkY + y) * size_t(side) + size_t(kCloseMarkX + x)] =
                CloseMarkHolds(x, y) ? kCloseMarkCross : kCloseMarkGround;
}

// Puts the mark in a state's centre part.
void SetCloseMark(InterfaceStateSpec& state)
{
    state.codes[0] = 0;
    state.rects[0][0] = kCloseMarkX;
    state.rects[0][1] = kCloseMarkY;
    state.rects[0][2] = int16_t(kCloseMarkX + kCloseMarkFace);
    state.rects[0][3] = int16_t(kCloseMarkY + kCloseMarkFace);
}
