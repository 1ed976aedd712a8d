/*
 * Collects triangles in client memory and draws them in as few OpenGL calls as state changes
 * allow. Open loads the library, binds the entry points, creates the context and sets the state
 * that stays fixed; derived classes fill batch_ and supply the state that varies. Flush applies
 * that state if needed and draws. Swapping, reading back and changing textures flush first, so
 * waiting triangles keep their place in the order. Clearing appliedValid_ makes the next flush set
 * its state again.
 */
#include "platform/gl_batch_drawer.h"

#include "platform/gl.h"
#include "platform/window.h"

#include <GL/glext.h>

#include <string_view>

namespace plat {

bool GLBatchDrawer::Open(Window& window, int32_t width, int32_t height, double pixelOrigin)
{
    // Reopening starts from a closed drawer, so an earlier context and library load are given back
    // first.
    Close();
    if (!window.IsOpen() || !plat::gl::LoadLibrary())
        return false;
    // Recorded at once so that Close, called on each later failure, balances this load.
    libraryLoaded_ = true;
// Expands to one assignment per entry of GLBATCH_FUNCTIONS, using the field's name as the name
// looked up; an entry point not found stays null.
#define GLBATCH_BIND(result, name, args) f.name = reinterpret_cast<result(*) args>(plat::gl::GetProcAddress(#name));
    GLBATCH_FUNCTIONS(GLBATCH_BIND)
#undef GLBATCH_BIND
    // Without the fog coordinate the back ends simply draw no fog; every other entry point is needed.
#define GLBATCH_CHECK(result, name, args) (f.name != nullptr || std::string_view(#name) == "glFogCoordPointer")&&
    const bool complete = GLBATCH_FUNCTIONS(GLBATCH_CHECK) true;
#undef GLBATCH_CHECK
    if (!complete) {
        Close();
        return false;
    }
    context_ = plat::gl::CreateContext(window);
    if (context_ == nullptr || !plat::gl::MakeCurrent(&window, context_)) {
        Close();
        return false;
    }
    window_ = &window;
    height_ = height;
    f.glViewport(0, 0, width, height);
    f.glMatrixMode(GL_PROJECTION);
    f.glLoadIdentity();
    // Bottom is larger than top, which makes y run down, and the 0 and -1 planes map z 0..1 onto
    // depth 0..1. With a pixelOrigin of 0.5, x = 1 lands at 0.5, the centre of the first pixel.
    f.glOrtho(pixelOrigin, width + pixelOrigin, height + pixelOrigin, pixelOrigin, 0.0, -1.0);
    f.glMatrixMode(GL_MODELVIEW);
    f.glLoadIdentity();
    f.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The fog coordinate is the fog colour's share: linear fog over 0..1 keeps 1 - share of the fragment.
    f.glFogi(GL_FOG_MODE, GL_LINEAR);
    f.glFogf(GL_FOG_START, 0.0f);
    f.glFogf(GL_FOG_END, 1.0f);
    f.glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
    f.glEnableClientState(GL_VERTEX_ARRAY);
    f.glEnableClientState(GL_COLOR_ARRAY);
    f.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (f.glFogCoordPointer)
        f.glEnableClientState(GL_FOG_COORD_ARRAY);
    // A new context has none of the state applied to an earlier one.
    appliedValid_ = false;
    return true;
}

// Drops waiting triangles undrawn. The context is released, then deleted, and only then is the
// library unloaded; the function pointers are cleared because they lead into it.
void GLBatchDrawer::Close()
{
    batch_.clear();
    if (context_ != nullptr) {
        plat::gl::MakeCurrent(nullptr, nullptr);
        plat::gl::DeleteContext(context_);
    }
    context_ = nullptr;
    window_ = nullptr;
    if (libraryLoaded_)
        plat::gl::UnloadLibrary();
    libraryLoaded_ = false;
    f = GLBatchFunctions{};
    appliedValid_ = false;
}

void GLBatchDrawer::Flush()
{
    if (!Active() || batch_.empty())
        return;
    if (!BatchStateApplied())
        ApplyBatchState();
    // The pointers lead into batch_ itself, which glDrawArrays reads during the call, so the batch
    // may be cleared only afterwards.
    const GLBatchVertex* base = batch_.data();
    const GLsizei stride = sizeof(GLBatchVertex);
    f.glVertexPointer(3, GL_FLOAT, stride, &base->x);
    f.glColorPointer(4, GL_UNSIGNED_BYTE, stride, base->rgba);
    f.glTexCoordPointer(2, GL_FLOAT, stride, &base->s);
    if (f.glFogCoordPointer)
        f.glFogCoordPointer(GL_FLOAT, stride, &base->fog);
    f.glDrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
    batch_.clear();
}

bool GLBatchDrawer::Swap()
{
    if (!Active())
        return false;
    Flush();
    return plat::gl::SwapBuffers(*window_);
}

void GLBatchDrawer::ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out)
{
    if (!Active() || w <= 0 || h <= 0)
        return;
    Flush();
    f.glFinish();
    f.glReadBuffer(GL_BACK);
    f.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // OpenGL counts rows from the bottom: in a height of 480, 20 rows from y = 10 start at 480 -
    // 10 - 20 = 450.
    f.glReadPixels(x, height_ - y - h, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out);
    // OpenGL gives the bottom row first.
    for (int32_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(out + size_t(top) * w, out + size_t(top + 1) * w, out + size_t(bottom) * w);
}

GLuint GLBatchDrawer::LoadTexture(GLuint name, int32_t width, int32_t height,
                                  const std::vector<std::vector<uint32_t>>& levels)
{
    if (!Active())
        return 0;
    // Waiting triangles may use the texture's old contents, so they are drawn before it is
    // replaced.
    Flush();
    if (name == 0)
        f.glGenTextures(1, &name);
    f.glBindTexture(GL_TEXTURE_2D, name);
    f.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    int32_t w = width, h = height;
    for (size_t level = 0; level < levels.size(); ++level) {
        if (levels[level].size() < size_t(w) * size_t(h))
            break;
        f.glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, levels[level].data());
        // Sides halve but stop at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(std::max<size_t>(levels.size(), 1) - 1));
    // The binding above bypassed the batch state, which may name another texture.
    appliedValid_ = false;
    return name;
}

void GLBatchDrawer::DeleteTexture(GLuint name)
{
    if (!Active() || name == 0)
        return;
    Flush();
    f.glDeleteTextures(1, &name);
    // Deleting a bound texture unbinds it, and OpenGL may hand out the name again, so an equal
    // name no longer proves that the state is applied.
    appliedValid_ = false;
}

} // namespace plat
