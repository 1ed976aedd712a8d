// The triangle and mesh-face slots of a back end that hands each triangle to its device as it comes (Glide,
// Direct3D): the seven triangle forms differ only in which arguments they pass on, so each back end writes just
// the routine that makes its device's vertices from three corners.
#pragma once
#include "render/primitive_rules.h"
#include "render/renderer_interface.h"
#include "scene/cursor_point.h"

#include <algorithm>
#include <cstdint>

// One corner as a triangle slot received it: screen position and depth, colour of 3 or 4 channels, texture
// place, and fog (the forms without fog pass the back end's own "no fog").
struct TriangleCorner
{
    const float* pos;
    const float* colour;
    float u, v, fog;
};

// Counts the triangle submitted; false when a culled form sees its back (y down) or a corner leaves the guard
// band, else counts it drawn.
bool TriangleTakesPart(const TriangleCorner (&c)[3], bool culled);

// Draws three corners: `channels` of colour (3 or 4), `alpha` for three channels (below 0: opaque), `culled` for
// the forms that keep the front side only.
using DrawCornerTriangle = void (*)(const TriangleCorner (&c)[3], int channels, float alpha, bool culled);

// `NoFog` is passed by reference: a float template argument needs a newer compiler than the fuzz build's clang.
template <DrawCornerTriangle Draw, const float& NoFog> struct TriangleSlots
{
    static void Plain(const float* p0, const float* c0, float u0, float v0, const float* p1, const float* c1, float u1,
                      float v1, const float* p2, const float* c2, float u2, float v2)
    {
        Draw({{p0, c0, u0, v0, NoFog}, {p1, c1, u1, v1, NoFog}, {p2, c2, u2, v2, NoFog}}, 3, -1.0f, false);
    }
    static void Fog(const float* p0, const float* c0, float u0, float v0, float f0, const float* p1, const float* c1,
                    float u1, float v1, float f1, const float* p2, const float* c2, float u2, float v2, float f2)
    {
        Draw({{p0, c0, u0, v0, f0}, {p1, c1, u1, v1, f1}, {p2, c2, u2, v2, f2}}, 3, -1.0f, false);
    }
    static void FogAlpha(const float* p0, const float* c0, float u0, float v0, float f0, const float* p1,
                         const float* c1, float u1, float v1, float f1, const float* p2, const float* c2, float u2,
                         float v2, float f2, float alpha)
    {
        Draw({{p0, c0, u0, v0, f0}, {p1, c1, u1, v1, f1}, {p2, c2, u2, v2, f2}}, 3, std::max(alpha, 0.0f), false);
    }
    static void FogCulled(const float* p0, const float* c0, float u0, float v0, float f0, const float* p1,
                          const float* c1, float u1, float v1, float f1, const float* p2, const float* c2, float u2,
                          float v2, float f2)
    {
        Draw({{p0, c0, u0, v0, f0}, {p1, c1, u1, v1, f1}, {p2, c2, u2, v2, f2}}, 3, -1.0f, true);
    }
    static void RGBA(const float* p0, const float* c0, float u0, float v0, const float* p1, const float* c1, float u1,
                     float v1, const float* p2, const float* c2, float u2, float v2)
    {
        Draw({{p0, c0, u0, v0, NoFog}, {p1, c1, u1, v1, NoFog}, {p2, c2, u2, v2, NoFog}}, 4, -1.0f, false);
    }
    static void RGBAFog(const float* p0, const float* c0, float u0, float v0, float f0, const float* p1,
                        const float* c1, float u1, float v1, float f1, const float* p2, const float* c2, float u2,
                        float v2, float f2)
    {
        Draw({{p0, c0, u0, v0, f0}, {p1, c1, u1, v1, f1}, {p2, c2, u2, v2, f2}}, 4, -1.0f, false);
    }
    static void RGBAFogCulled(const float* p0, const float* c0, float u0, float v0, float f0, const float* p1,
                              const float* c1, float u1, float v1, float f1, const float* p2, const float* c2, float u2,
                              float v2, float f2)
    {
        Draw({{p0, c0, u0, v0, f0}, {p1, c1, u1, v1, f1}, {p2, c2, u2, v2, f2}}, 4, -1.0f, true);
    }
    static void Install(RendererInterface& table)
    {
        table.DrawTriangle = Plain;
        table.DrawTriangleFog = Fog;
        table.DrawTriangleFogAlpha = FogAlpha;
        table.DrawTriangleFogCulled = FogCulled;
        table.DrawTriangleRGBA = RGBA;
        table.DrawTriangleRGBAFog = RGBAFog;
        table.DrawTriangleRGBAFogCulled = RGBAFogCulled;
    }
};

// The mesh-face slots by the shared walk under the back end's rules, drawing records with `Draw`.
template <const MeshFaceRules& Rules, DrawRecordTriangle Draw> struct MeshFaceSlots
{
    static void Faces(CTexture* texture, const MeshFaceArray* faces, int32_t faceMask)
    {
        // The shared walk appends deferred faces through DeferredTriangles.Append, which grows the lists when
        // they are full instead of writing past them.
        DrawMeshFacesByRules(texture, faces, faceMask, Rules, Draw);
    }
    static void FlushDeferred(int32_t) { FlushDeferredByRules(Rules, Draw); }
    static int32_t HitTest(const MeshFaceArray* faces)
    {
        return MeshHitTestByRules(faces, Rules, CursorScreenX, CursorScreenY);
    }
    static void Install(RendererInterface& table)
    {
        table.DrawMeshFaces = Faces;
        table.FlushDeferredTriangles = FlushDeferred;
        table.MeshHitTest = HitTest;
    }
};
