// Inside plat/glide: how the board's picture reaches OpenGL. One context on the window grSstWinOpen was given;
// triangles wait in a batch until a state they do not share comes.
#pragma once
#include "platform/gl_batch_drawer.h"

#include <cstdint>
#include <vector>

namespace plat::glide::detail {

// x, y in pixels; z: the board's depth value / 65535; s, t: 0..1 over the texture; fog: the fog colour's share.
using GlideGLVertex = plat::GLBatchVertex;

struct GlideGLState
{
    bool blend = false;
    uint32_t source = 4, dest = 0; // board blend factors
    bool depthTest = true;
    uint32_t depthFunction = 6; // board comparison
    bool depthWrite = true;
    bool colourWrite = true;
    bool fog = false;
    uint32_t fogColour = 0; // red, green, blue, alpha from the high byte down
    uint32_t texture = 0;   // GL texture, 0 untextured
    bool wrap = true;
    bool linear = false;
    bool mipmaps = false;
    bool operator==(const GlideGLState&) const = default;
};

bool GLOpen(Window& window, int32_t width, int32_t height);
void GLClose();
bool GLActive();
void GLQueue(const GlideGLVertex* vertices, uint32_t count, const GlideGLState& state);
void GLFlush();
// Clears what is asked to colour (0xAARRGGBB) and depth (0..1).
void GLClear(bool colour, uint32_t argb, bool depth, float depthValue);
bool GLSwap();
// Reads w x h pixels of the back buffer from (x, y), y down, into 0xAARRGGBB words, top row first.
void GLReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out);
// Loads levels of 0xAARRGGBB texels (largest first, each half the last) into a new texture.
uint32_t GLLoadTexture(int32_t width, int32_t height, const std::vector<std::vector<uint32_t>>& levels);
void GLDeleteTexture(uint32_t texture);

} // namespace plat::glide::detail
