// Height maps from 8-bit bitmap files: each pixel byte is a height sample, rows stored bottom-up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CWorld;

// An 8-bit uncompressed bitmap checked against its file: the pixel rows lie wholly inside the data.
struct HeightBitmap
{
    const uint8_t* pixels = nullptr; // the first stored row (the image's bottom row)
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0; // the width padded to a multiple of 4
};

// False for a wrong signature, another depth, compression, a size of 0 or pixel rows beyond the data.
bool ReadHeightBitmap(const uint8_t* data, size_t size, HeightBitmap& out);

// Replaces the world's heights: 2048 + (sample - darkest sample) * scale from the second column on, the rest of
// each row and the rows past the image repeating their neighbours.
void ImportHeightBitmap(CWorld& world, const HeightBitmap& bitmap, int32_t scale);

// The console command "Editor.LoadBmp": "name [scale]" ("name.bmp" when the name lacks it; scale 16). 1 when
// the current world's heights were replaced.
int32_t EditorLoadBmp(const char* argument);
// The longest file name "Editor.LoadBmp" takes, its ".bmp" included.
constexpr size_t kBitmapNameChars = 19;
