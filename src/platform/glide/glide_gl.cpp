#include "platform/glide/glide_gl.h"

#include "platform/gl.h"
#include "platform/window.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <string_view>

namespace plat::glide::detail {
namespace {

struct GlideGLFunctions
{
#define GLIDEGL_FUNCTIONS(X)                                                                                           \
    X(void, glViewport, (GLint, GLint, GLsizei, GLsizei))                                                              \
    X(void, glMatrixMode, (GLenum))                                                                                    \
    X(void, glLoadIdentity, ())                                                                                        \
    X(void, glOrtho, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))                                     \
    X(void, glEnable, (GLenum))                                                                                        \
    X(void, glDisable, (GLenum))                                                                                       \
    X(void, glDepthFunc, (GLenum))                                                                                     \
    X(void, glDepthMask, (GLboolean))                                                                                  \
    X(void, glColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                                                 \
    X(void, glBlendFunc, (GLenum, GLenum))                                                                             \
    X(void, glClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                                        \
    X(void, glClearDepth, (GLdouble))                                                                                  \
    X(void, glClear, (GLbitfield))                                                                                     \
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
    X(void, glReadBuffer, (GLenum))                                                                                    \
    X(void, glReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                                     \
    X(void, glFinish, ())
#define GLIDEGL_FIELD(result, name, args) result(*name) args = nullptr;
    GLIDEGL_FUNCTIONS(GLIDEGL_FIELD)
#undef GLIDEGL_FIELD
};

struct GlideGLContext
{
    GlideGLFunctions f;
    Window* window = nullptr;
    plat::gl::Context context = nullptr;
    int32_t width = 0, height = 0;
    bool libraryLoaded = false;
    std::vector<GlideGLVertex> batch;
    GlideGLState batchState;
    GlideGLState applied;
    bool appliedValid = false;
};

GlideGLContext g_glideGL;

GLenum GlideGLBlend(uint32_t factor, bool source)
{
    switch (factor) {
    case 0: return GL_ZERO;
    case 1: return GL_SRC_ALPHA;
    case 2: return source ? GL_DST_COLOR : GL_SRC_COLOR;
    case 3: return GL_DST_ALPHA;
    case 5: return GL_ONE_MINUS_SRC_ALPHA;
    case 6: return source ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
    case 7: return GL_ONE_MINUS_DST_ALPHA;
    default: return GL_ONE;
    }
}

GLenum GlideGLCompare(uint32_t function)
{
    static const GLenum table[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return function < 8 ? table[function] : GL_GEQUAL;
}

void GlideGLApply(const GlideGLState& s)
{
    auto& f = g_glideGL.f;
    if (s.blend)
        f.glEnable(GL_BLEND);
    else
        f.glDisable(GL_BLEND);
    f.glBlendFunc(GlideGLBlend(s.source, true), GlideGLBlend(s.dest, false));
    if (s.depthTest)
        f.glEnable(GL_DEPTH_TEST);
    else
        f.glDisable(GL_DEPTH_TEST);
    f.glDepthFunc(GlideGLCompare(s.depthFunction));
    f.glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    const GLboolean c = s.colourWrite ? GL_TRUE : GL_FALSE;
    f.glColorMask(c, c, c, c);
    if (s.fog && f.glFogCoordPointer != nullptr) {
        f.glEnable(GL_FOG);
        const GLfloat colour[4] = {(s.fogColour >> 24) / 255.0f, ((s.fogColour >> 16) & 0xFF) / 255.0f,
                                   ((s.fogColour >> 8) & 0xFF) / 255.0f, 1.0f};
        f.glFogfv(GL_FOG_COLOR, colour);
    } else {
        f.glDisable(GL_FOG);
    }
    if (s.texture != 0) {
        f.glEnable(GL_TEXTURE_2D);
        f.glBindTexture(GL_TEXTURE_2D, s.texture);
        const GLint wrap = s.wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        // The board picks the nearest level and never blends between levels.
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                          s.mipmaps ? (s.linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                                    : (s.linear ? GL_LINEAR : GL_NEAREST));
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s.linear ? GL_LINEAR : GL_NEAREST);
    } else {
        f.glDisable(GL_TEXTURE_2D);
    }
    g_glideGL.applied = s;
    g_glideGL.appliedValid = true;
}

} // namespace

bool GLOpen(Window& window, int32_t width, int32_t height)
{
    GLClose();
    if (!window.IsOpen() || !plat::gl::LoadLibrary())
        return false;
    g_glideGL.libraryLoaded = true;
    auto& f = g_glideGL.f;
#define GLIDEGL_BIND(result, name, args) f.name = reinterpret_cast<result(*) args>(plat::gl::GetProcAddress(#name));
    GLIDEGL_FUNCTIONS(GLIDEGL_BIND)
#undef GLIDEGL_BIND
    // Without the fog coordinate the board simply shows no fog; every other entry point is needed.
#define GLIDEGL_CHECK(result, name, args) (f.name != nullptr || std::string_view(#name) == "glFogCoordPointer")&&
    const bool complete = GLIDEGL_FUNCTIONS(GLIDEGL_CHECK) true;
#undef GLIDEGL_CHECK
    if (!complete) {
        GLClose();
        return false;
    }
    g_glideGL.context = plat::gl::CreateContext(window);
    if (g_glideGL.context == nullptr || !plat::gl::MakeCurrent(&window, g_glideGL.context)) {
        GLClose();
        return false;
    }
    g_glideGL.window = &window;
    g_glideGL.width = width;
    g_glideGL.height = height;
    f.glViewport(0, 0, width, height);
    f.glMatrixMode(GL_PROJECTION);
    f.glLoadIdentity();
    // Origin at the upper left; depth values 0..1 straight onto the depth buffer.
    f.glOrtho(0.0, width, height, 0.0, 0.0, -1.0);
    f.glMatrixMode(GL_MODELVIEW);
    f.glLoadIdentity();
    f.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The coordinate is the fog colour's share: linear fog over 0..1 keeps 1 - share of the fragment.
    f.glFogi(GL_FOG_MODE, GL_LINEAR);
    f.glFogf(GL_FOG_START, 0.0f);
    f.glFogf(GL_FOG_END, 1.0f);
    f.glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
    f.glEnableClientState(GL_VERTEX_ARRAY);
    f.glEnableClientState(GL_COLOR_ARRAY);
    f.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (f.glFogCoordPointer)
        f.glEnableClientState(GL_FOG_COORD_ARRAY);
    g_glideGL.appliedValid = false;
    return true;
}

void GLClose()
{
    g_glideGL.batch.clear();
    if (g_glideGL.context != nullptr) {
        plat::gl::MakeCurrent(nullptr, nullptr);
        plat::gl::DeleteContext(g_glideGL.context);
    }
    g_glideGL.context = nullptr;
    g_glideGL.window = nullptr;
    if (g_glideGL.libraryLoaded)
        plat::gl::UnloadLibrary();
    g_glideGL.libraryLoaded = false;
    g_glideGL.f = GlideGLFunctions{};
    g_glideGL.appliedValid = false;
}

bool GLActive()
{
    return g_glideGL.context != nullptr;
}

void GLQueue(const GlideGLVertex* vertices, uint32_t count, const GlideGLState& state)
{
    if (!GLActive())
        return;
    if (!g_glideGL.batch.empty() && !(state == g_glideGL.batchState))
        GLFlush();
    g_glideGL.batchState = state;
    g_glideGL.batch.insert(g_glideGL.batch.end(), vertices, vertices + count);
    if (g_glideGL.batch.size() >= 3 * 16384)
        GLFlush();
}

void GLFlush()
{
    if (!GLActive() || g_glideGL.batch.empty())
        return;
    auto& f = g_glideGL.f;
    if (!g_glideGL.appliedValid || !(g_glideGL.applied == g_glideGL.batchState))
        GlideGLApply(g_glideGL.batchState);
    const GlideGLVertex* base = g_glideGL.batch.data();
    const GLsizei stride = sizeof(GlideGLVertex);
    f.glVertexPointer(3, GL_FLOAT, stride, &base->x);
    f.glColorPointer(4, GL_UNSIGNED_BYTE, stride, base->rgba);
    f.glTexCoordPointer(2, GL_FLOAT, stride, &base->s);
    if (f.glFogCoordPointer)
        f.glFogCoordPointer(GL_FLOAT, stride, &base->fog);
    f.glDrawArrays(GL_TRIANGLES, 0, GLsizei(g_glideGL.batch.size()));
    g_glideGL.batch.clear();
}

void GLClear(bool colour, uint32_t argb, bool depth, float depthValue)
{
    if (!GLActive() || (!colour && !depth))
        return;
    GLFlush();
    auto& f = g_glideGL.f;
    f.glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                   (argb >> 24) / 255.0f);
    f.glClearDepth(depthValue);
    f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.glDepthMask(GL_TRUE);
    f.glClear((colour ? GL_COLOR_BUFFER_BIT : 0u) | (depth ? GL_DEPTH_BUFFER_BIT : 0u));
    g_glideGL.appliedValid = false;
}

bool GLSwap()
{
    if (!GLActive())
        return false;
    GLFlush();
    return plat::gl::SwapBuffers(*g_glideGL.window);
}

void GLReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out)
{
    if (!GLActive() || w <= 0 || h <= 0)
        return;
    GLFlush();
    auto& f = g_glideGL.f;
    f.glFinish();
    f.glReadBuffer(GL_BACK);
    f.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f.glReadPixels(x, g_glideGL.height - y - h, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out);
    // OpenGL gives the bottom row first.
    for (int32_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(out + size_t(top) * w, out + size_t(top + 1) * w, out + size_t(bottom) * w);
}

uint32_t GLLoadTexture(int32_t width, int32_t height, const std::vector<std::vector<uint32_t>>& levels)
{
    if (!GLActive() || levels.empty())
        return 0;
    GLFlush();
    auto& f = g_glideGL.f;
    GLuint name = 0;
    f.glGenTextures(1, &name);
    f.glBindTexture(GL_TEXTURE_2D, name);
    f.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    int32_t w = width, h = height;
    for (size_t level = 0; level < levels.size(); ++level) {
        f.glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, levels[level].data());
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size() - 1));
    g_glideGL.appliedValid = false;
    return name;
}

void GLDeleteTexture(uint32_t texture)
{
    if (!GLActive() || texture == 0)
        return;
    GLFlush();
    const GLuint name = texture;
    g_glideGL.f.glDeleteTextures(1, &name);
    g_glideGL.appliedValid = false;
}

} // namespace plat::glide::detail
