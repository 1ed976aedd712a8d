// The 16 player colours as the interface writes them into texts: a colour code "<0x%X>" in front of a text
// and "<*>" after it, which the text drawing turns into that colour and back.
#pragma once
#include "foundation/string.h"

#include <cstdint>

constexpr int32_t kPlayerColourCount = 16;

inline bool IsPlayerColour(int32_t colour)
{
    return colour >= 0 && colour < kPlayerColourCount;
}
// The 32-bit colour value of player colour number `colour`; 0 outside 0 to 15.
uint32_t PlayerColourValue(int32_t colour);

// text becomes "<0x%X>" (the colour's value, upper-case hexadecimal), the old text and "<*>". A colour number
// outside 0 to 15 has no value to write: text stays as it was and the answer is false.
bool FormatPlayerColour(CString& text, int32_t colour);
