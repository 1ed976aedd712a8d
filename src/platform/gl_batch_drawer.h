// Triangles drawn through OpenGL's fixed-function pipeline for the stand-in graphics back ends: one context on
// a window, screen-space vertices with colour, texture coordinates and a fog share, and a batch that waits until
// a draw state it does not share comes. Each back end keeps its own draw state and says how to apply it.
#pragma once
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace plat {
class Window;

struct GLBatchVertex
{
    float x, y, z; // screen pixels, depth 0..1
    uint8_t rgba[4];
    float s, t; // 0..1 over the texture
    float fog;  // the share of the fog colour, 0..1
};

// The OpenGL entry points the back ends draw with, bound when the drawer opens.
struct GLBatchFunctions
{
#define GLBATCH_FUNCTIONS(X)                                                                                           \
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
    X(void, glReadBuffer, (GLenum))                                                                                    \
    X(void, glReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                                     \
    X(void, glFinish, ())
#define GLBATCH_FIELD(result, name, args) result(*name) args = nullptr;
    GLBATCH_FUNCTIONS(GLBATCH_FIELD)
#undef GLBATCH_FIELD
};

class GLBatchDrawer
{
public:
    GLBatchFunctions f;

    // A context on the window with a width x height drawing area, y down and depth 0..1 onto the depth buffer;
    // a whole coordinate falls `pixelOrigin` from a pixel's corner. False (and closed) when it cannot.
    bool Open(Window& window, int32_t width, int32_t height, double pixelOrigin);
    void Close();
    bool Active() const { return context_ != nullptr; }
    int32_t Height() const { return height_; }

    void Flush();
    bool Swap();
    // Reads w x h pixels of the back buffer from (x, y), y down, into 0xAARRGGBB words, top row first.
    void ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out);
    // Loads levels of 0xAARRGGBB texels (largest first, each half the last; a short level ends the chain) into
    // the texture, made when 0.
    GLuint LoadTexture(GLuint name, int32_t width, int32_t height, const std::vector<std::vector<uint32_t>>& levels);
    void DeleteTexture(GLuint name);
    // OpenGL's state was changed outside the batch: the next batch applies its state afresh.
    void ForgetApplied() { appliedValid_ = false; }

protected:
    ~GLBatchDrawer() = default;
    // Applies the waiting batch's state; true when what OpenGL has is that state already.
    virtual bool BatchStateApplied() const = 0;
    virtual void ApplyBatchState() = 0;

    std::vector<GLBatchVertex> batch_;
    bool appliedValid_ = false;

private:
    Window* window_ = nullptr;
    void* context_ = nullptr;
    int32_t height_ = 0;
    bool libraryLoaded_ = false;
};

// The batch under a back end's draw state: `apply` sets OpenGL to a state when a batch under it is drawn.
template <class State> class GLStateBatchDrawer final : public GLBatchDrawer
{
public:
    using Apply = void (*)(GLBatchFunctions& f, const State& state);
    constexpr explicit GLStateBatchDrawer(Apply apply) : apply_(apply) {}

    // Room for `count` vertices under `state`, which `fill` writes; the batch is drawn first when its state
    // differs, and after when it is full.
    template <class Fill> void Queue(const State& state, uint32_t count, Fill fill)
    {
        if (!Active())
            return;
        if (!batch_.empty() && !(state == batchState_))
            Flush();
        batchState_ = state;
        const size_t at = batch_.size();
        batch_.resize(at + count);
        fill(batch_.data() + at);
        if (batch_.size() >= 3 * 16384)
            Flush();
    }
    void Queue(const State& state, const GLBatchVertex* vertices, uint32_t count)
    {
        Queue(state, count, [vertices, count](GLBatchVertex* out) { std::copy(vertices, vertices + count, out); });
    }

private:
    bool BatchStateApplied() const override { return appliedValid_ && applied_ == batchState_; }
    void ApplyBatchState() override
    {
        apply_(f, batchState_);
        applied_ = batchState_;
        appliedValid_ = true;
    }

    Apply apply_;
    State batchState_{};
    State applied_{};
};

} // namespace plat
