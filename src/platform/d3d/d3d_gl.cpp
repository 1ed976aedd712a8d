#include "platform/d3d/d3d_gl.h"

#include "platform/gl.h"
#include "platform/window.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <bit>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace plat::d3d::detail {
namespace {

struct D3DGLFunctions
{
#define D3DGL_FUNCTIONS(X)                                                                                             \
    X(void, glViewport, (GLint, GLint, GLsizei, GLsizei))                                                              \
    X(void, glMatrixMode, (GLenum))                                                                                    \
    X(void, glLoadIdentity, ())                                                                                        \
    X(void, glOrtho, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))                                     \
    X(void, glEnable, (GLenum))                                                                                        \
    X(void, glDisable, (GLenum))                                                                                       \
    X(void, glDepthFunc, (GLenum))                                                                                     \
    X(void, glDepthMask, (GLboolean))                                                                                  \
    X(void, glBlendFunc, (GLenum, GLenum))                                                                             \
    X(void, glClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                                        \
    X(void, glClearDepth, (GLdouble))                                                                                  \
    X(void, glClear, (GLbitfield))                                                                                     \
    X(void, glScissor, (GLint, GLint, GLsizei, GLsizei))                                                               \
    X(void, glFogi, (GLenum, GLint))                                                                                   \
    X(void, glFogf, (GLenum, GLfloat))                                                                                 \
    X(void, glFogfv, (GLenum, const GLfloat*))                                                                         \
    X(void, glTexEnvi, (GLenum, GLenum, GLint))                                                                        \
    X(void, glBindTexture, (GLenum, GLuint))                                                                           \
    X(void, glGenTextures, (GLsizei, GLuint*))                                                                         \
    X(void, glDeleteTextures, (GLsizei, const GLuint*))                                                                \
    X(void, glTexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))                \
    X(void, glTexParameteri, (GLenum, GLenum, GLint))                                                                  \
    X(void, glPixelStorei, (GLenum, GLint))                                                                            \
    X(void, glEnableClientState, (GLenum))                                                                             \
    X(void, glVertexPointer, (GLint, GLenum, GLsizei, const void*))                                                    \
    X(void, glColorPointer, (GLint, GLenum, GLsizei, const void*))                                                     \
    X(void, glTexCoordPointer, (GLint, GLenum, GLsizei, const void*))                                                  \
    X(void, glFogCoordPointer, (GLenum, GLsizei, const void*))                                                         \
    X(void, glDrawArrays, (GLenum, GLint, GLsizei))                                                                    \
    X(void, glReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                                     \
    X(void, glFinish, ())
#define D3DGL_FIELD(result, name, args) result(*name) args = nullptr;
    D3DGL_FUNCTIONS(D3DGL_FIELD)
#undef D3DGL_FIELD
};

// What reaches OpenGL per vertex: position, colour and texture coordinates, and the fog coordinate (1 - fog).
struct D3DGLVertex
{
    float x, y, z;
    uint8_t rgba[4];
    float u, v;
    float fog;
};

struct D3DGLContext
{
    D3DGLFunctions f;
    Window* window = nullptr;
    plat::gl::Context context = nullptr;
    int32_t width = 0, height = 0;
    bool libraryLoaded = false;
    std::vector<D3DGLVertex> batch;
    GLDrawState batchState;
    GLDrawState applied;
    bool appliedValid = false;
    std::unordered_set<uint32_t> singleLevel; // textures without a mip chain: no mip filtering
};

D3DGLContext g_d3dgl;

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
    static const GLenum table[9] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func < 9 ? table[func] : GL_LEQUAL;
}

void D3DGLApply(const GLDrawState& s)
{
    auto& f = g_d3dgl.f;
    if (s.blend)
        f.glEnable(GL_BLEND);
    else
        f.glDisable(GL_BLEND);
    f.glBlendFunc(D3DGLBlend(s.srcBlend), D3DGLBlend(s.destBlend));
    f.glDepthFunc(D3DGLCompare(s.zFunc));
    f.glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    if (s.fog && f.glFogCoordPointer != nullptr) {
        f.glEnable(GL_FOG);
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
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        // The mip filter stays linear, as the device is set up.
        const bool mipmapped = g_d3dgl.singleLevel.count(s.texture) == 0;
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                          mipmapped ? (s.linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR)
                                    : (s.linearMin ? GL_LINEAR : GL_NEAREST));
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s.linearMag ? GL_LINEAR : GL_NEAREST);
    } else {
        f.glDisable(GL_TEXTURE_2D);
    }
    g_d3dgl.applied = s;
    g_d3dgl.appliedValid = true;
}

} // namespace

bool GLOpen(Window& window, int32_t width, int32_t height)
{
    GLClose();
    if (!window.IsOpen() || !plat::gl::LoadLibrary())
        return false;
    g_d3dgl.libraryLoaded = true;
    auto& f = g_d3dgl.f;
#define D3DGL_BIND(result, name, args) f.name = reinterpret_cast<result(*) args>(plat::gl::GetProcAddress(#name));
    D3DGL_FUNCTIONS(D3DGL_BIND)
#undef D3DGL_BIND
    // Every entry point but the fog coordinate is needed; without that one the device simply draws no fog.
#define D3DGL_CHECK(result, name, args) (f.name != nullptr || std::string_view(#name) == "glFogCoordPointer")&&
    const bool complete = D3DGL_FUNCTIONS(D3DGL_CHECK) true;
#undef D3DGL_CHECK
    if (!complete) {
        GLClose();
        return false;
    }
    g_d3dgl.context = plat::gl::CreateContext(window);
    if (g_d3dgl.context == nullptr || !plat::gl::MakeCurrent(&window, g_d3dgl.context)) {
        GLClose();
        return false;
    }
    g_d3dgl.window = &window;
    g_d3dgl.width = width;
    g_d3dgl.height = height;
    f.glViewport(0, 0, width, height);
    f.glMatrixMode(GL_PROJECTION);
    f.glLoadIdentity();
    // Screen y grows downward and depth 0..1 lands on the depth buffer's 0..1, as pre-transformed vertices say;
    // a whole screen coordinate is a pixel's centre there, where OpenGL puts it on the pixel's corner.
    f.glOrtho(-0.5, width - 0.5, height - 0.5, -0.5, 0.0, -1.0);
    f.glMatrixMode(GL_MODELVIEW);
    f.glLoadIdentity();
    f.glEnable(GL_DEPTH_TEST);
    f.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Linear fog from 0 to 1 over a coordinate of 1 - specular alpha: the factor is the alpha itself.
    f.glFogi(GL_FOG_MODE, GL_LINEAR);
    f.glFogf(GL_FOG_START, 0.0f);
    f.glFogf(GL_FOG_END, 1.0f);
    f.glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
    f.glEnableClientState(GL_VERTEX_ARRAY);
    f.glEnableClientState(GL_COLOR_ARRAY);
    f.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (f.glFogCoordPointer)
        f.glEnableClientState(GL_FOG_COORD_ARRAY);
    g_d3dgl.appliedValid = false;
    return true;
}

void GLClose()
{
    g_d3dgl.batch.clear();
    if (g_d3dgl.context != nullptr) {
        plat::gl::MakeCurrent(nullptr, nullptr);
        plat::gl::DeleteContext(g_d3dgl.context);
    }
    g_d3dgl.context = nullptr;
    g_d3dgl.window = nullptr;
    if (g_d3dgl.libraryLoaded)
        plat::gl::UnloadLibrary();
    g_d3dgl.libraryLoaded = false;
    g_d3dgl.f = D3DGLFunctions{};
    g_d3dgl.appliedValid = false;
    g_d3dgl.singleLevel.clear();
}

bool GLActive()
{
    return g_d3dgl.context != nullptr;
}

void GLQueue(const TLVertex* vertices, const uint16_t* indices, uint32_t count, const GLDrawState& state)
{
    if (!GLActive())
        return;
    if (!g_d3dgl.batch.empty() && !(state == g_d3dgl.batchState))
        GLFlush();
    g_d3dgl.batchState = state;
    for (uint32_t i = 0; i < count; ++i) {
        const TLVertex& v = vertices[indices ? indices[i] : i];
        D3DGLVertex o;
        o.x = v.x;
        o.y = v.y;
        o.z = v.z;
        o.rgba[0] = uint8_t(v.diffuse >> 16);
        o.rgba[1] = uint8_t(v.diffuse >> 8);
        o.rgba[2] = uint8_t(v.diffuse);
        o.rgba[3] = uint8_t(v.diffuse >> 24);
        o.u = v.u;
        o.v = v.v;
        o.fog = 1.0f - float(v.specular >> 24) / 255.0f;
        g_d3dgl.batch.push_back(o);
    }
    if (g_d3dgl.batch.size() >= 3 * 16384)
        GLFlush();
}

void GLFlush()
{
    if (!GLActive() || g_d3dgl.batch.empty())
        return;
    auto& f = g_d3dgl.f;
    if (!g_d3dgl.appliedValid || !(g_d3dgl.applied == g_d3dgl.batchState))
        D3DGLApply(g_d3dgl.batchState);
    const D3DGLVertex* base = g_d3dgl.batch.data();
    const GLsizei stride = sizeof(D3DGLVertex);
    f.glVertexPointer(3, GL_FLOAT, stride, &base->x);
    f.glColorPointer(4, GL_UNSIGNED_BYTE, stride, base->rgba);
    f.glTexCoordPointer(2, GL_FLOAT, stride, &base->u);
    if (f.glFogCoordPointer)
        f.glFogCoordPointer(GL_FLOAT, stride, &base->fog);
    f.glDrawArrays(GL_TRIANGLES, 0, GLsizei(g_d3dgl.batch.size()));
    g_d3dgl.batch.clear();
}

void GLClear(const Rect& rect, uint32_t flags, uint32_t colour, float z)
{
    if (!GLActive())
        return;
    GLFlush();
    auto& f = g_d3dgl.f;
    f.glEnable(GL_SCISSOR_TEST);
    f.glScissor(rect.left, g_d3dgl.height - rect.bottom, rect.right - rect.left, rect.bottom - rect.top);
    f.glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                   (colour >> 24) / 255.0f);
    f.glClearDepth(z);
    f.glDepthMask(GL_TRUE);
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET)
        bits |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER)
        bits |= GL_DEPTH_BUFFER_BIT;
    f.glClear(bits);
    f.glDisable(GL_SCISSOR_TEST);
    g_d3dgl.appliedValid = false;
}

bool GLSwap()
{
    if (!GLActive())
        return false;
    GLFlush();
    return plat::gl::SwapBuffers(*g_d3dgl.window);
}

void GLReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out)
{
    if (!GLActive() || w <= 0 || h <= 0)
        return;
    GLFlush();
    auto& f = g_d3dgl.f;
    f.glFinish();
    f.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f.glReadPixels(x, g_d3dgl.height - y - h, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out);
    // OpenGL gives the bottom row first.
    for (int32_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(out + size_t(top) * w, out + size_t(top + 1) * w, out + size_t(bottom) * w);
}

uint32_t GLLoadTexture(uint32_t texture, int32_t width, int32_t height,
                       const std::vector<std::vector<uint32_t>>& levels)
{
    if (!GLActive())
        return 0;
    GLFlush();
    auto& f = g_d3dgl.f;
    GLuint name = texture;
    if (name == 0)
        f.glGenTextures(1, &name);
    f.glBindTexture(GL_TEXTURE_2D, name);
    f.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    int32_t w = width, h = height;
    for (size_t level = 0; level < levels.size(); ++level) {
        if (levels[level].size() < size_t(w) * size_t(h))
            break;
        f.glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, levels[level].data());
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(std::max<size_t>(levels.size(), 1) - 1));
    if (levels.size() <= 1)
        g_d3dgl.singleLevel.insert(name);
    else
        g_d3dgl.singleLevel.erase(name);
    g_d3dgl.appliedValid = false;
    return name;
}

void GLDeleteTexture(uint32_t texture)
{
    if (!GLActive() || texture == 0)
        return;
    GLFlush();
    const GLuint name = texture;
    g_d3dgl.f.glDeleteTextures(1, &name);
    g_d3dgl.singleLevel.erase(texture);
    g_d3dgl.appliedValid = false;
}

uint32_t BytesPerPixel(const PixelFormat& format)
{
    return std::clamp<uint32_t>((format.bitCount + 7) / 8, 1, 4);
}

// A channel of a mask widened to 8 bits (the top bits repeated into the low ones).
static uint32_t D3DGLChannelTo8(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8)
        return v >> (bits - 8);
    uint32_t out = 0;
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
    const uint32_t v = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return (v << shift) & mask;
}

uint32_t PixelToARGB(uint32_t pixel, const PixelFormat& f)
{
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
    uint32_t v = 0;
    for (uint32_t k = 0; k < bytes; ++k)
        v |= uint32_t(at[k]) << (8 * k);
    return v;
}

void WriteSurfacePixel(uint8_t* at, uint32_t bytes, uint32_t value)
{
    for (uint32_t k = 0; k < bytes; ++k)
        at[k] = uint8_t(value >> (8 * k));
}

} // namespace plat::d3d::detail
