// ".tex" files: a header (magic "TEX\0", version 1, flags and up to three counts) and one image body, or
// frames x colours x damage variants images each with a header of its own. Pixels are one byte, 32-bit
// 0xAARRGGBB or a JPEG payload decoded through the JPEG library bound at start ("ijl10.dll").
#pragma once
#include "scene/texture/texture_image.h"

#include <cstdint>

class CStream;

constexpr uint32_t kTextureMagic = 0x00584554; // "TEX\0"
constexpr uint32_t kTextureVersion = 1;
// Header flag bits that announce the counts.
constexpr uint32_t kTexHasFrames = 0x80000000u;
constexpr uint32_t kTexHasColours = 0x40000000u;
constexpr uint32_t kTexHasDamage = 0x10000000u;
// Image flag bits that steer the body.
constexpr uint32_t kTexImageValid = 0x2;
constexpr uint32_t kTexHasMipCount = 0x4;
constexpr uint32_t kTexHasWidth = 0x1000000;
constexpr uint32_t kTexHasHeight = 0x2000000;
constexpr uint32_t kTexHasExtra0 = 0x10000;

// Limits a file must keep before anything is allocated.
constexpr uint32_t kMaxTextureImages = 4096;
constexpr uint32_t kMaxTextureSide = 8192;

// Fills the images from the virtual file `name`; counts receive frames, colours and damage variants (1 each
// when the file gives none). 0 on any failure; images read before it stay.
int32_t LoadTextureFile(TextureImageArray& images, const char* name, int32_t counts[3]);
// The same from an open stream (the fuzz target and tests read memory).
int32_t ReadTextureStream(TextureImageArray& images, CStream& stream, int32_t counts[3]);
// count images of width x height zero 0x8888 pixels with those flags.
void CreateBlankImages(TextureImageArray& images, int32_t count, int32_t width, int32_t height, uint32_t flags);
