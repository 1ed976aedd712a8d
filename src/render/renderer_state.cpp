/*
 * Holds the shared render values and settings, derives the screen metrics from a display size, and
 * chooses the mesh transform by copying one table slot into another.
 */
#include "render/renderer_state.h"

#include "foundation/timing.h"
#include "render/renderer_interface.h"

RendererState RenderState;

int32_t CpuHasSSE = CpuInfo().HasSSE != 0 ? 1 : 0;
int32_t GraphKatmai = 0;
int32_t GraphSmoothShades = 1;
int32_t GraphSmoothTextures = 1;

void SetScreenMetrics(int32_t width, int32_t height)
{
    RenderState.ScreenWidth = width;
    RenderState.ScreenHeight = height;
    RenderState.ScreenWidthF = static_cast<float>(width);
    RenderState.ScreenHeightF = static_cast<float>(height);
    // The shift drops the odd pixel: a width of 1025 gives 512, not 512.5.
    RenderState.HalfScreenWidth = static_cast<float>(width >> 1);
    RenderState.HalfScreenHeight = static_cast<float>(height >> 1);
    // A width of 0 or 1 has a half of 0, and its inverse stays 0 instead of dividing by zero.
    RenderState.InvHalfScreenWidth = RenderState.HalfScreenWidth != 0.0f ? 1.0f / RenderState.HalfScreenWidth : 0.0f;
    RenderState.InvHalfScreenHeight = RenderState.HalfScreenHeight != 0.0f ? 1.0f / RenderState.HalfScreenHeight : 0.0f;
}

void SelectMeshTransformPath(int32_t mode)
{
    switch (mode) {
    case 0:
        // Copies the pointer as it stands now, so the back end must have filled its transform
        // slots first.
        Renderer.TransformMesh = CpuHasSSE && GraphKatmai ? Renderer.TransformMeshLitSSE : Renderer.TransformMeshLit;
        break;
    case 1:
        Renderer.TransformMesh = Renderer.TransformMeshLit;
        break;
    case 2:
        Renderer.TransformMesh = Renderer.TransformMeshLitSSE;
        break;
    case 3:
        Renderer.TransformMesh = Renderer.TransformMeshShort;
        break;
    default:
        break;
    }
}
