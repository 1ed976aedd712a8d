/*
 * Both functions index one fixed table by player number, and each checks the range itself before
 * touching the table.
 */
#include "dialogs/player_colours.h"

#include <cstdio>

namespace {

constexpr uint32_t kColours[kPlayerColourCount] = {
    0xFF2AD3D7, 0xFF0B10D9, 0xFF19D90A, 0xFFD9110A, 0xFF0A6CD9, 0xFFD9D42B, 0xFF2D00B3, 0xFFD90ABD,
    0xFFD9D9D9, 0xFF6D6D6D, 0xFF1B1B1B, 0xFF007C7E, 0xFF6CB5D9, 0xFF9ED9AE, 0xFFD9B2D9, 0xFFD98985,
};

} // namespace

uint32_t PlayerColourValue(int32_t colour)
{
    return colour >= 0 && colour < kPlayerColourCount ? kColours[colour] : 0;
}

bool FormatPlayerColour(CString& text, int32_t colour)
{
    if (colour < 0 || colour >= kPlayerColourCount)
        return false;
    // The longest code, such as "<0xFF2AD3D7>", takes 12 characters plus the terminator, so 16
    // bytes hold it.
    char code[16];
    std::snprintf(code, sizeof code, "<0x%X>", kColours[colour]);
    text = code + text + "<*>";
    return true;
}
