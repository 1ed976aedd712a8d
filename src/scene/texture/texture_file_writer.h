// Writes ".tex" files: the sample-data maker and the tests build their textures with it.
#pragma once
#include <cstdint>
#include <vector>

struct TextureFileImage
{
    uint32_t flags = 0x2 | 0x1000000 | 0x2000000; // valid, width and height present
    uint32_t format = 0x8888;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t mipCount = 1; // written when flags has 0x4
    uint32_t extra[4] = {};
    std::vector<uint32_t> texels; // format 0x8888: 0xAARRGGBB values of every level
    std::vector<uint8_t> bytes;   // format 8: the pixel bytes; format 0x20000888: the JPEG payload
};

// counts: frames, side colours, damage variants. One image with all counts 1 is written as a single body under
// the file header; otherwise every image gets its own header, and the counts above 1 are announced.
std::vector<uint8_t> WriteTextureFileBytes(const std::vector<TextureFileImage>& images, const uint32_t counts[3]);
// One image, counts 1.
std::vector<uint8_t> WriteTextureFileBytes(const TextureFileImage& image);
