/*
 * Turns drawing states, triangles, clears and textures into OpenGL calls through one shared batch
 * drawer, and converts pixels between surface formats and 0xAARRGGBB. GLQueue hands the drawer a
 * state and a callback that writes the vertices; D3DGLApply is what the drawer was given to put a
 * state into effect. GLOpen has to succeed before drawing, and GLClose ends the context. A set of
 * textures without a mip chain is kept beside the drawer: loading and deleting update it, and
 * D3DGLApply reads it to pick a filter. The pixel conversions use none of this shared state.
 */
#include "platform/d3d/d3d_gl.h"

#include "platform/gl_batch_drawer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <bit>
#include <unordered_set>
#include <vector>

namespace plat::d3d::detail {
namespace {

void D3DGLApply(GLBatchFunctions& f, const GLDrawState& s);

// Never ended: a device still open as the program ends closes them from its destructor, whenever the static
// that holds it ends.
GLStateBatchDrawer<GLDrawState>& g_d3dgl = *new GLStateBatchDrawer<GLDrawState>(&D3DGLApply);
std::unordered_set<uint32_t>& g_d3dglSingleLevel = *new std::unordered_set<uint32_t>; // no mip chain: no mip filter

// Takes Direct3D's blend numbers. One outside 1 to 10 counts as GL_ONE, so an unknown factor
// leaves its colour at full strength.
GLenum D3DGLBlend(uint32_t factor)
{
    switch (factor) {
    case 1:
        return GL_ZERO;
    case 2:
        return GL_ONE;
    case 3:
        return GL_SRC_COLOR;
    case 4:
        return GL_ONE_MINUS_SRC_COLOR;
    case 5:
        return GL_SRC_ALPHA;
    case 6:
        return GL_ONE_MINUS_SRC_ALPHA;
    case 7:
        return GL_DST_ALPHA;
    case 8:
        return GL_ONE_MINUS_DST_ALPHA;
    case 9:
        return GL_DST_COLOR;
    case 10:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum D3DGLCompare(uint32_t func)
{
    // Indexed by the Direct3D compare number: 4 gives GL_LEQUAL, the default of GLDrawState. 0
    // passes everything, and 9 or more falls back to GL_LEQUAL.
    static const GLenum table[9] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func < 9 ? table[func] : GL_LEQUAL;
}

// Both sides of each switch are written out, because the context still holds whatever the previous
// state left on.
void D3DGLApply(GLBatchFunctions& f, const GLDrawState& s)
{
    if (s.blend)
        f.glEnable(GL_BLEND);
    else
        f.glDisable(GL_BLEND);
    f.glBlendFunc(D3DGLBlend(s.srcBlend), D3DGLBlend(s.destBlend));
    f.glDepthFunc(D3DGLCompare(s.zFunc));
    f.glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    // Fog strength comes with each vertex, so without the fog coordinate entry point there is
    // nothing to feed it and fog stays off.
    if (s.fog && f.glFogCoordPointer != nullptr) {
        f.glEnable(GL_FOG);
        // The colour is 0xRRGGBB: 0xFF8000 becomes 1.0, 0.502, 0.0.
        const GLfloat colour[4] = {((s.fogColour >> 16) & 0xFF) / 255.0f, ((s.fogColour >> 8) & 0xFF) / 255.0f,
                                   (s.fogColour & 0xFF) / 255.0f, 1.0f};
        f.glFogfv(GL_FOG_COLOR, colour);
    } else {
        f.glDisable(GL_FOG);
    }
    if (s.dither)
        f.glEnable(GL_DITHER);
    else
        f.glDisable(GL_DITHER);
    if (s.texture != 0) {
        f.glEnable(GL_TEXTURE_2D);
        f.glBindTexture(GL_TEXTURE_2D, s.texture);
        const GLint wrap = s.wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        // OpenGL keeps wrap and filters in the texture object, not in the context. They are set
        // after the bind, since two states may use one texture differently.
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        // The mip filter stays linear, as the device is set up.
        const bool mipmapped = g_d3dglSingleLevel.count(s.texture) == 0;
        // A texture with one level is incomplete under a mipmap filter, and OpenGL would then draw
        // as if it had no texture.
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                          mipmapped ? (s.linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR)
                                    : (s.linearMin ? GL_LINEAR : GL_NEAREST));
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s.linearMag ? GL_LINEAR : GL_NEAREST);
    } else {
        f.glDisable(GL_TEXTURE_2D);
    }
}

} // namespace

bool GLOpen(Window& window, int32_t width, int32_t height)
{
    // A whole screen coordinate is a pixel's centre for pre-transformed vertices, where OpenGL puts it on the
    // pixel's corner.
    if (!g_d3dgl.Open(window, width, height, -0.5))
        return false;
    // D3DGLApply does not turn the test off. A state that wants no test asks for compare 8, which
    // passes everything and still lets depth be written; with the test disabled OpenGL would write
    // none.
    g_d3dgl.f.glEnable(GL_DEPTH_TEST);
    return true;
}

void GLClose()
{
    g_d3dgl.Close();
    // The names belonged to the closed context. A new one may hand out the same numbers, and an
    // old entry would take the mip filter from a texture that has a chain.
    g_d3dglSingleLevel.clear();
}

bool GLActive()
{
    return g_d3dgl.Active();
}

void GLQueue(const TLVertex* vertices, const uint16_t* indices, uint32_t count, const GLDrawState& state)
{
    // The callback holds the pointers, not the vertices, so both arrays must stay valid until it
    // has run. Null indices mean the vertices are taken in order.
    g_d3dgl.Queue(state, count, [vertices, indices, count](GLBatchVertex* out) {
        for (uint32_t i = 0; i < count; ++i) {
            const TLVertex& v = vertices[indices ? indices[i] : i];
            GLBatchVertex& o = out[i];
            o.x = v.x;
            o.y = v.y;
            o.z = v.z;
            // The diffuse word is 0xAARRGGBB and the batch wants bytes in the order R, G, B, A:
            // 0x80FF4020 becomes FF 40 20 80.
            o.rgba[0] = uint8_t(v.diffuse >> 16);
            o.rgba[1] = uint8_t(v.diffuse >> 8);
            o.rgba[2] = uint8_t(v.diffuse);
            o.rgba[3] = uint8_t(v.diffuse >> 24);
            o.s = v.u;
            o.t = v.v;
            // Linear fog over 1 - specular alpha: the factor is the alpha itself.
            o.fog = 1.0f - float(v.specular >> 24) / 255.0f;
        }
    });
}

void GLFlush()
{
    g_d3dgl.Flush();
}

void GLClear(const Rect& rect, uint32_t flags, uint32_t colour, float z)
{
    if (!GLActive())
        return;
    // Triangles queued earlier must be drawn first, or they would land on top of the cleared area.
    GLFlush();
    auto& f = g_d3dgl.f;
    f.glEnable(GL_SCISSOR_TEST);
    // The scissor confines glClear to the rectangle, and OpenGL counts its y from the bottom: top
    // 10 and bottom 110 in a 480-high area give a lower edge of 370 and a height of 100.
    f.glScissor(rect.left, g_d3dgl.Height() - rect.bottom, rect.right - rect.left, rect.bottom - rect.top);
    f.glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                   (colour >> 24) / 255.0f);
    f.glClearDepth(z);
    // glClear obeys the depth mask, so a last state without depth writes would leave the depth
    // buffer as it was.
    f.glDepthMask(GL_TRUE);
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET)
        bits |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER)
        bits |= GL_DEPTH_BUFFER_BIT;
    f.glClear(bits);
    f.glDisable(GL_SCISSOR_TEST);
    // The depth mask was changed outside D3DGLApply, so the drawer must not rely on the state it
    // applied last.
    g_d3dgl.ForgetApplied();
}

bool GLSwap()
{
    return g_d3dgl.Swap();
}

void GLReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out)
{
    g_d3dgl.ReadPixels(x, y, w, h, out);
}

uint32_t GLLoadTexture(uint32_t texture, int32_t width, int32_t height,
                       const std::vector<std::vector<uint32_t>>& levels)
{
    const GLuint name = g_d3dgl.LoadTexture(texture, width, height, levels);
    // A reload may give a texture a chain or take it away, so both outcomes update the set. After
    // a failed load, erasing 0 does nothing, as 0 is not inserted.
    if (name != 0 && levels.size() <= 1)
        g_d3dglSingleLevel.insert(name);
    else
        g_d3dglSingleLevel.erase(name);
    return name;
}

void GLDeleteTexture(uint32_t texture)
{
    if (!GLActive() || texture == 0)
        return;
    g_d3dgl.DeleteTexture(texture);
    g_d3dglSingleLevel.erase(texture);
}

uint32_t BytesPerPixel(const PixelFormat& format)
{
    // Rounds up to whole bytes: 15 bits take 2. The result stays within 1 to 4, the sizes that fit
    // a 32-bit pixel word.
    return std::clamp<uint32_t>((format.bitCount + 7) / 8, 1, 4);
}

// A channel of a mask widened to 8 bits (the top bits repeated into the low ones).
static uint32_t D3DGLChannelTo8(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    // The mask is taken as one unbroken run of bits: its lowest bit gives the shift and its bit
    // count the width.
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8)
        return v >> (bits - 8);
    uint32_t out = 0;
    // Repeats the channel until it has at least 8 bits, then keeps the top 8. The 5-bit value
    // 10110 becomes 1011010110, and shifted down by 2 it is 10110101, or 181. Full intensity thus
    // becomes 255 at any width.
    for (int have = 0; have < 8; have += bits)
        out = (out << bits) | v;
    return (out >> ((((8 + bits - 1) / bits) * bits) - 8)) & 0xFF;
}

static uint32_t D3DGLChannelFrom8(uint32_t value, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // Drops the low bits that D3DGLChannelTo8 filled in, so a widened value comes back unchanged:
    // 181 >> 3 is 22, the 5-bit value it was made from.
    const uint32_t v = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return (v << shift) & mask;
}

uint32_t PixelToARGB(uint32_t pixel, const PixelFormat& f)
{
    // Without this test a format that has no alpha would read as fully transparent, since an empty
    // mask widens to 0.
    const uint32_t alpha = f.alphaMask ? D3DGLChannelTo8(pixel, f.alphaMask) : 0xFF;
    return alpha << 24 | D3DGLChannelTo8(pixel, f.rMask) << 16 | D3DGLChannelTo8(pixel, f.gMask) << 8 |
           D3DGLChannelTo8(pixel, f.bMask);
}

uint32_t ARGBToPixel(uint32_t argb, const PixelFormat& f)
{
    return D3DGLChannelFrom8(argb >> 24, f.alphaMask) | D3DGLChannelFrom8((argb >> 16) & 0xFF, f.rMask) |
           D3DGLChannelFrom8((argb >> 8) & 0xFF, f.gMask) | D3DGLChannelFrom8(argb & 0xFF, f.bMask);
}

uint32_t ReadSurfacePixel(const uint8_t* at, uint32_t bytes)
{
    // Puts the bytes together lowest first, whatever the host's byte order or the pointer's
    // alignment: 20 40 FF reads as 0xFF4020. More than 4 bytes would not fit the word.
    uint32_t v = 0;
    for (uint32_t k = 0; k < bytes; ++k)
        v |= uint32_t(at[k]) << (8 * k);
    return v;
}

void WriteSurfacePixel(uint8_t* at, uint32_t bytes, uint32_t value)
{
    // Writes just the pixel's own bytes, so a 24-bit pixel leaves the first byte of its neighbour
    // alone.
    for (uint32_t k = 0; k < bytes; ++k)
        at[k] = uint8_t(value >> (8 * k));
}

} // namespace plat::d3d::detail
