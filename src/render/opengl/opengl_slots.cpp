/*
 * Fills the drawing table for OpenGL and supplies its frame and state routines. InstallOpenGLSlots
 * takes the texture, primitive, mesh-transform and terrain entries from other modules and adds the
 * ones defined here. State changes go through setters that keep the waiting triangles batched,
 * while routines that call the driver directly flush the batch first. A frame runs from
 * BeginFrame, which resets the depth mapping and the remembered state, to EndFrame, which finishes
 * and swaps.
 */
#include "render/opengl/opengl_slots.h"

#include "platform/gl.h"
#include "render/opengl/gl_functions.h"
#include "render/opengl/opengl_draw.h"
#include "render/opengl/opengl_terrain.h"
#include "render/primitive_rules.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/transform/mesh_transform.h"

namespace {

int32_t BeginFrame(const float* clearColour, int32_t clear)
{
    // Triangles left waiting must go out before the clear; sent later, they would land on the new
    // frame.
    FlushOpenGLTriangles();
    RenderState.DepthFar = 1.0f;
    RenderState.DepthNear = 0.0f;
    RenderState.DepthScale = 1.0f;
    RenderState.DepthBias = 0.0f;
    // With no colour given, the clear uses the one set last.
    if (clearColour != nullptr)
        GL.glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    GL.glClearDepth(1.0);
    if (clear)
        GL.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GL.glShadeModel(GraphSmoothShades ? GL_SMOOTH : GL_FLAT);
    // A frame starts from what it sets itself, whatever was done to OpenGL between frames.
    ForgetOpenGLDrawState();
    // Follows the forgetting, so it reaches the driver even if texturing was on before.
    SetOpenGLTexturing(true);
    GL.glEnable(GL_COLOR_MATERIAL);
    return 1;
}

// Gives 1 without swapping when present is 0; otherwise 1 only if there is a window and its swap
// succeeds.
int32_t EndFrame(int32_t present)
{
    FlushOpenGLTriangles();
    GL.glFinish();
    OpenGLWorkHandedOver();
    if (!present)
        return 1;
    plat::Window* window = OpenGLWindow();
    return window != nullptr && plat::gl::SwapBuffers(*window) ? 1 : 0;
}

void SetTexturing(int32_t on)
{
    SetOpenGLTexturing(on != 0);
}

void SetBlendAdditive()
{
    SetOpenGLBlend(OpenGLBlend::Additive);
}

void SetBlendOff()
{
    SetOpenGLBlend(OpenGLBlend::Off);
}

void SetBlendAlpha()
{
    SetOpenGLBlend(OpenGLBlend::Alpha);
}

void SetDepthWrite(int32_t on)
{
    SetOpenGLDepthWrite(on != 0);
}

void SetDepthTest(int32_t on)
{
    SetOpenGLDepthTest(on != 0);
}

// The argument means repeat: nonzero wraps the texture, 0 clamps it.
void SetTextureClamp(int32_t repeat)
{
    SetOpenGLTextureWrap(repeat != 0);
}

// The mipmap flag counts only together with bilinear; bilinear 0 with mipmap 1 still gives
// GL_NEAREST both ways.
void SetTextureFilter(int32_t bilinear, int32_t mipmap)
{
    GLint minify = GL_NEAREST, magnify = GL_NEAREST;
    if (bilinear) {
        minify = mipmap ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR;
        magnify = GL_LINEAR;
    }
    SetOpenGLTextureFilters(minify, magnify);
}

void SetDither(int32_t on)
{
    SetOpenGLDither(on != 0);
}

// A null colour leaves the current one in place.
void SetFogColor(const float* rgb)
{
    if (rgb == nullptr)
        return;
    const GLfloat colour[4] = {rgb[0], rgb[1], rgb[2], 0.0f};
    SetOpenGLFogColour(colour);
}

// This back end draws no fog, whatever it is asked.
void SetFogEnable(int32_t)
{
    SetOpenGLFogOff();
}

int32_t GetFogCapability()
{
    return 0;
}

// Needs no flush, because queued vertices already hold mapped depth. For near 0.2 and far 0.6 the
// scale is 0.4 and the bias 0.2, so z 0.5 maps to 0.4.
void SetDepthRange(float nearZ, float farZ)
{
    RenderState.DepthNear = nearZ;
    RenderState.DepthFar = farZ;
    RenderState.DepthScale = farZ - nearZ;
    RenderState.DepthBias = nearZ;
}

void SetGamma(float red, float green, float blue)
{
    FlushOpenGLTriangles();
    uint16_t ramps[3][256];
    BuildGammaRamp(red, ramps[0]);
    BuildGammaRamp(green, ramps[1]);
    BuildGammaRamp(blue, ramps[2]);
    if (plat::Window* window = OpenGLWindow())
        plat::gl::SetGammaRamp(*window, ramps[0], ramps[1], ramps[2]);
}

} // namespace

void InstallOpenGLSlots(int32_t version)
{
    // The two installers run first, so the assignments below win for an entry that both set.
    InstallOpenGLDrawSlots(Renderer, version);
    InstallMeshTransforms(Renderer, TransformRecord::OpenGL);
    Renderer.BeginFrame = BeginFrame;
    Renderer.EndFrame = EndFrame;
    Renderer.SetTexturing = SetTexturing;
    Renderer.SetBlendAdditive = SetBlendAdditive;
    Renderer.SetBlendOff = SetBlendOff;
    Renderer.SetBlendAlpha = SetBlendAlpha;
    Renderer.SetDepthWrite = SetDepthWrite;
    Renderer.SetDepthTest = SetDepthTest;
    Renderer.SetTextureClamp = SetTextureClamp;
    Renderer.SetTextureFilter = SetTextureFilter;
    Renderer.SetDither = SetDither;
    Renderer.SetFogColor = SetFogColor;
    Renderer.SetFogEnable = SetFogEnable;
    Renderer.GetFogCapability = GetFogCapability;
    Renderer.SetDepthRange = SetDepthRange;
    Renderer.SetGamma = SetGamma;
    Renderer.DrawTerrainOverlay = OpenGLDrawTerrainOverlay;
    Renderer.DrawTerrainShadow = OpenGLDrawTerrainShadow;
    Renderer.DrawTerrainDecalColor = OpenGLDrawTerrainDecalColor;
    Renderer.DrawTerrainDecalTinted = OpenGLDrawTerrainDecalTinted;
}

void ClearOpenGLSlots()
{
    DiscardOpenGLTriangles();
    ClearRendererSlots(Renderer);
}
