// Writes interface data files ("Interface\%s.dat") from a description: the sample data maker and the tests
// build their look sets with it. The layout is the one the loader reads, field by field, little-endian.
#pragma once
#include "ui/bitmap_font.h"

#include <cstdint>
#include <string>
#include <vector>

struct InterfaceStateSpec
{
    int16_t key = 0;
    std::vector<uint32_t> properties; // without the end word; empty for no table
    int16_t codes[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int16_t rects[9][4] = {}; // left, top, right, bottom
};

struct InterfaceSchemeSpec
{
    uint8_t id = 0;
    uint32_t flags = 0;
    std::vector<InterfaceStateSpec> states;
};

struct InterfaceDataSpec
{
    int16_t designWidth = 640;
    int16_t designHeight = 480;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::vector<std::string> textures;
    std::vector<std::string> sounds;
    std::vector<FontRecord> fonts;
    std::vector<InterfaceSchemeSpec> schemes;
};

// A state whose nine parts frame a block at (x, y) of w by h with border b, all from texture 0 frame 0.
InterfaceStateSpec BlockState(int16_t key, int16_t x, int16_t y, int16_t w, int16_t h, int16_t b,
                              std::vector<uint32_t> properties);

// The content after the data-file header.
std::vector<uint8_t> EncodeInterfaceContent(const InterfaceDataSpec& spec);
// The whole file: a data-file header whose type word is the interface data tag, then the content.
std::vector<uint8_t> EncodeInterfaceDataFile(const InterfaceDataSpec& spec);
