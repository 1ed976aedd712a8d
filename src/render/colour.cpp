/*
 * Parses colour texts through a local array, so a text that fails leaves the destination
 * untouched, and widens three components to four.
 */
#include "render/colour.h"

#include "render/renderer_state.h"

#include <cstdio>

int ParseColour3(float* destination, const char* text)
{
    if (destination == nullptr || text == nullptr)
        return 0;
    float c[3];
    if (std::sscanf(text, "%f,%f,%f", &c[0], &c[1], &c[2]) != 3)
        return 0;
    for (int i = 0; i < 3; ++i)
        destination[i] = c[i];
    return 1;
}

int ParseColour4(float* destination, const char* text)
{
    if (destination == nullptr || text == nullptr)
        return 0;
    float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // "1,0,0" converts three values and keeps the preset 1.0 as the fourth; "1,0" converts two and
    // is refused.
    int n = std::sscanf(text, "%f,%f,%f,%f", &c[0], &c[1], &c[2], &c[3]);
    if (n != 3 && n != 4)
        return 0;
    for (int i = 0; i < 4; ++i)
        destination[i] = c[i];
    return 1;
}

// Unlike the parsers, this does not test its pointers, so both must be valid.
float* MakeColor4(float* destination, const float* source)
{
    for (int i = 0; i < 3; ++i)
        destination[i] = source[i];
    destination[3] = RenderState.ColourMaximum;
    return destination;
}
