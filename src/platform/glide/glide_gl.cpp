/*
 * Turns the board's render state and triangles into OpenGL calls through one shared batch drawer.
 * Vertices are queued together with the full state they need, and the drawer is handed
 * GlideGLApply to put that state on the context. Two small translators map the board's blend
 * factors and comparisons to GL enums. Clearing goes round the batch, so it flushes first and
 * afterwards makes the drawer forget which state it last applied.
 */
#include "platform/glide/glide_gl.h"

#include "platform/gl_batch_drawer.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace plat::glide::detail {
namespace {

void GlideGLApply(GLBatchFunctions& f, const GlideGLState& s);

GLStateBatchDrawer<GlideGLState> g_glideGL(&GlideGLApply);

// Factors 2 and 6 mean the colour of the other side, so the same number gives GL_DST_COLOR as a
// source factor and GL_SRC_COLOR as a destination factor. Factor 4 and unknown ones fall to
// GL_ONE; the default pair 4, 0 thus becomes ONE, ZERO, a plain overwrite.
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

void GlideGLApply(GLBatchFunctions& f, const GlideGLState& s)
{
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
    // Fog is taken per vertex, which needs glFogCoordPointer; a context without it draws unfogged.
    if (s.fog && f.glFogCoordPointer != nullptr) {
        f.glEnable(GL_FOG);
        // The low byte is ignored: 0x80402000 gives red 128/255, green 64/255, blue 32/255.
        const GLfloat colour[4] = {(s.fogColour >> 24) / 255.0f, ((s.fogColour >> 16) & 0xFF) / 255.0f,
                                   ((s.fogColour >> 8) & 0xFF) / 255.0f, 1.0f};
        f.glFogfv(GL_FOG_COLOR, colour);
    } else {
        f.glDisable(GL_FOG);
    }
    if (s.texture != 0) {
        f.glEnable(GL_TEXTURE_2D);
        f.glBindTexture(GL_TEXTURE_2D, s.texture);
        // Wrap and filter belong to the bound texture object, not to the context, so they are set
        // after the bind.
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
}

} // namespace

bool GLOpen(Window& window, int32_t width, int32_t height)
{
    // Origin at the upper left, on a pixel's corner.
    return g_glideGL.Open(window, width, height, 0.0);
}

void GLClose()
{
    g_glideGL.Close();
}

bool GLActive()
{
    return g_glideGL.Active();
}

void GLQueue(const GlideGLVertex* vertices, uint32_t count, const GlideGLState& state)
{
    g_glideGL.Queue(state, vertices, count);
}

void GLFlush()
{
    g_glideGL.Flush();
}

void GLClear(bool colour, uint32_t argb, bool depth, float depthValue)
{
    if (!GLActive() || (!colour && !depth))
        return;
    // Triangles queued before the clear must reach the buffer first, or they would be drawn over
    // the cleared picture.
    GLFlush();
    auto& f = g_glideGL.f;
    f.glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                   (argb >> 24) / 255.0f);
    f.glClearDepth(depthValue);
    // glClear obeys the write masks: a last state with depthWrite off would otherwise leave the
    // depth buffer as it was.
    f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.glDepthMask(GL_TRUE);
    f.glClear((colour ? GL_COLOR_BUFFER_BIT : 0u) | (depth ? GL_DEPTH_BUFFER_BIT : 0u));
    // The masks no longer match the state last applied, so the next batch has to set its state
    // anew even if it is the same one.
    g_glideGL.ForgetApplied();
}

bool GLSwap()
{
    return g_glideGL.Swap();
}

void GLReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out)
{
    g_glideGL.ReadPixels(x, y, w, h, out);
}

uint32_t GLLoadTexture(int32_t width, int32_t height, const std::vector<std::vector<uint32_t>>& levels)
{
    // 0 is also what GlideGLState takes for untextured.
    if (levels.empty())
        return 0;
    return g_glideGL.LoadTexture(0, width, height, levels);
}

void GLDeleteTexture(uint32_t texture)
{
    g_glideGL.DeleteTexture(texture);
}

} // namespace plat::glide::detail
