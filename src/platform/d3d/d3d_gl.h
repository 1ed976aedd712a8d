// Inside plat/d3d: how a drawing device reaches OpenGL. One device draws at a time, in a context of its own on
// the window DirectDraw cooperates with. Triangles wait in a batch until a state they do not share comes.
#pragma once
#include "platform/d3d/d3d.h"

#include <cstdint>

namespace plat::d3d::detail {

struct GLDrawState
{
    bool blend = false;
    uint32_t srcBlend = D3DBLEND_ONE, destBlend = 1; // D3DBLEND_ZERO
    uint32_t zFunc = D3DCMP_LESSEQUAL;
    bool zWrite = true;
    bool fog = false;
    uint32_t fogColour = 0;
    bool dither = true;
    uint32_t texture = 0; // GL texture, 0 untextured
    bool wrap = true;
    bool linearMin = true, linearMag = true;
    bool operator==(const GLDrawState&) const = default;
};

// Makes a context on the window with a width x height drawing area (y down, depth 0..1); false when it cannot.
bool GLOpen(Window& window, int32_t width, int32_t height);
void GLClose();
bool GLActive();
void GLQueue(const TLVertex* vertices, const uint16_t* indices, uint32_t count, const GLDrawState& state);
void GLFlush();
void GLClear(const Rect& rect, uint32_t flags, uint32_t colour, float z);
bool GLSwap();
// Reads w x h pixels from (x, y), y down, into 0xAARRGGBB words, top row first.
void GLReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out);
// Loads levels of 0xAARRGGBB texels (largest first, each half the last) into a texture (made when 0).
uint32_t GLLoadTexture(uint32_t texture, int32_t width, int32_t height,
                       const std::vector<std::vector<uint32_t>>& levels);
void GLDeleteTexture(uint32_t texture);

// Converts between a surface's pixel format and 0xAARRGGBB (no alpha mask: opaque).
uint32_t PixelToARGB(uint32_t pixel, const PixelFormat& format);
uint32_t ARGBToPixel(uint32_t argb, const PixelFormat& format);
uint32_t ReadSurfacePixel(const uint8_t* at, uint32_t bytes);
void WriteSurfacePixel(uint8_t* at, uint32_t bytes, uint32_t value);
uint32_t BytesPerPixel(const PixelFormat& format);

} // namespace plat::d3d::detail
