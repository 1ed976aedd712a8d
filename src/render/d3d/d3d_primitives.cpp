#include "render/d3d/direct3d.h"

#include "render/primitive_rules.h"
#include "render/render_buffers.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/cursor_point.h"

#include <cmath>
#include <cstring>

namespace {

uint32_t Direct3DByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255u : uint32_t(value);
}

struct Direct3DCorner
{
    const float* pos;
    const float* colour;
    float u, v, fog;
};

// Screen x and y to whole pixels (toward zero), depth through the depth range, the colour packed.
d3d::TLVertex Direct3DVertex(const Direct3DCorner& c, int channels, float alpha)
{
    d3d::TLVertex v;
    v.x = std::trunc(c.pos[0]);
    v.y = std::trunc(c.pos[1]);
    v.z = c.pos[2] * (RenderState.DepthFar - RenderState.DepthNear) + RenderState.DepthNear;
    v.rhw = 1.0f / v.z;
    const uint32_t a = channels == 4 ? Direct3DByte(c.colour[3]) : alpha >= 0.0f ? Direct3DByte(alpha) : 255u;
    v.diffuse = a << 24 | Direct3DByte(c.colour[0]) << 16 | Direct3DByte(c.colour[1]) << 8 | Direct3DByte(c.colour[2]);
    v.specular = c.fog >= 0.0f ? Direct3DByte(c.fog) << 24 : 0xFF000000u;
    v.u = c.u;
    v.v = c.v;
    return v;
}

void Direct3DDraw(const d3d::TLVertex* vertices, uint32_t count)
{
    if (d3d::Device* device = Direct3DState.device.get())
        LastDirectXResult =
            device->DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::D3DFVF_TLVERTEX1, vertices, count, 0);
}

// Every form: submitted on entry; the culled ones keep c <= 0 only; the guard band; then first, third, second.
void Direct3DTriangle(const Direct3DCorner (&c)[3], int channels, float alpha, bool culled)
{
    ++RenderState.TrianglesSubmitted;
    if (culled && !IsFrontFacing(
                      WindingValue(c[0].pos[0], c[0].pos[1], c[1].pos[0], c[1].pos[1], c[2].pos[0], c[2].pos[1]), true))
        return;
    if (!InsideGuardBand(c[0].pos, c[1].pos, c[2].pos, RenderState.GuardBandRight))
        return;
    ++RenderState.TrianglesDrawn;
    const d3d::TLVertex v[3] = {Direct3DVertex(c[0], channels, alpha), Direct3DVertex(c[2], channels, alpha),
                                Direct3DVertex(c[1], channels, alpha)};
    Direct3DDraw(v, 3);
}

void Direct3DDrawTriangle(const float* p0, const float* c0, float u0, float v0, const float* p1, const float* c1,
                          float u1, float v1, const float* p2, const float* c2, float u2, float v2)
{
    Direct3DTriangle({{p0, c0, u0, v0, -1.0f}, {p1, c1, u1, v1, -1.0f}, {p2, c2, u2, v2, -1.0f}}, 3, -1.0f, false);
}

void Direct3DDrawTriangleFog(const float* p0, const float* c0, float u0, float v0, float f0, const float* p1,
                             const float* c1, float u1, float v1, float f1, const float* p2, const float* c2, float u2,
                             float v2, float f2)
{
    Direct3DTriangle({{p0, c0, u0, v0, f0}, {p1, c1, u1, v1, f1}, {p2, c2, u2, v2, f2}}, 3, -1.0f, false);
}

void Direct3DDrawTriangleFogAlpha(const float* p0, const float* c0, float u0, float v0, float f0, const float* p1,
                                  const float* c1, float u1, float v1, float f1, const float* p2, const float* c2,
                                  float u2, float v2, float f2, float alpha)
{
    Direct3DTriangle({{p0, c0, u0, v0, f0}, {p1, c1, u1, v1, f1}, {p2, c2, u2, v2, f2}}, 3, std::max(alpha, 0.0f),
                     false);
}

void Direct3DDrawTriangleFogCulled(const float* p0, const float* c0, float u0, float v0, float f0, const float* p1,
                                   const float* c1, float u1, float v1, float f1, const float* p2, const float* c2,
                                   float u2, float v2, float f2)
{
    Direct3DTriangle({{p0, c0, u0, v0, f0}, {p1, c1, u1, v1, f1}, {p2, c2, u2, v2, f2}}, 3, -1.0f, true);
}

void Direct3DDrawTriangleRGBA(const float* p0, const float* c0, float u0, float v0, const float* p1, const float* c1,
                              float u1, float v1, const float* p2, const float* c2, float u2, float v2)
{
    Direct3DTriangle({{p0, c0, u0, v0, -1.0f}, {p1, c1, u1, v1, -1.0f}, {p2, c2, u2, v2, -1.0f}}, 4, -1.0f, false);
}

void Direct3DDrawTriangleRGBAFog(const float* p0, const float* c0, float u0, float v0, float f0, const float* p1,
                                 const float* c1, float u1, float v1, float f1, const float* p2, const float* c2,
                                 float u2, float v2, float f2)
{
    Direct3DTriangle({{p0, c0, u0, v0, f0}, {p1, c1, u1, v1, f1}, {p2, c2, u2, v2, f2}}, 4, -1.0f, false);
}

void Direct3DDrawTriangleRGBAFogCulled(const float* p0, const float* c0, float u0, float v0, float f0, const float* p1,
                                       const float* c1, float u1, float v1, float f1, const float* p2, const float* c2,
                                       float u2, float v2, float f2)
{
    Direct3DTriangle({{p0, c0, u0, v0, f0}, {p1, c1, u1, v1, f1}, {p2, c2, u2, v2, f2}}, 4, -1.0f, true);
}

void Direct3DDrawQuad2D(float left, float right, float top, float bottom, float uLeft, float uRight, float vTop,
                        float vBottom, uint32_t colour, float z)
{
    const uint32_t diffuse = (colour & 0xFF00FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu);
    const float rhw = 1.0f / z;
    const d3d::TLVertex v[4] = {{left, top, z, rhw, diffuse, 0xFF000000u, uLeft, vTop},
                                {right, top, z, rhw, diffuse, 0xFF000000u, uRight, vTop},
                                {left, bottom, z, rhw, diffuse, 0xFF000000u, uLeft, vBottom},
                                {right, bottom, z, rhw, diffuse, 0xFF000000u, uRight, vBottom}};
    static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    RenderState.TrianglesSubmitted += 2;
    RenderState.TrianglesDrawn += 2;
    if (d3d::Device* device = Direct3DState.device.get())
        LastDirectXResult =
            device->DrawIndexedPrimitive(d3d::PrimitiveType::TriangleList, d3d::D3DFVF_TLVERTEX1, v, 4, indices, 6, 0);
}

// The first 32 bytes of a record are a ready vertex; drawn first, third, second.
void Direct3DDrawRecords(const TransformedVertex& a, const TransformedVertex& b, const TransformedVertex& c)
{
    d3d::TLVertex v[3];
    std::memcpy(&v[0], &a, sizeof(d3d::TLVertex));
    std::memcpy(&v[1], &c, sizeof(d3d::TLVertex));
    std::memcpy(&v[2], &b, sizeof(d3d::TLVertex));
    Direct3DDraw(v, 3);
}

constexpr MeshFaceRules kDirect3DFaceRules{kDirect3DClipDword, true};

void Direct3DDrawMeshFaces(CTexture* texture, const MeshFaceArray* faces, int32_t faceMask)
{
    // The shared walk appends deferred faces through DeferredTriangles.Append, which grows the lists when
    // they are full instead of writing past them.
    DrawMeshFacesByRules(texture, faces, faceMask, kDirect3DFaceRules, Direct3DDrawRecords);
}

void Direct3DFlushDeferredTriangles(int32_t)
{
    FlushDeferredByRules(kDirect3DFaceRules, Direct3DDrawRecords);
}

int32_t Direct3DMeshHitTest(const MeshFaceArray* faces)
{
    return MeshHitTestByRules(faces, kDirect3DFaceRules, CursorScreenX, CursorScreenY);
}

} // namespace

void InstallDirect3DPrimitiveSlots(RendererInterface& table)
{
    table.DrawTriangle = Direct3DDrawTriangle;
    table.DrawTriangleFog = Direct3DDrawTriangleFog;
    table.DrawTriangleFogAlpha = Direct3DDrawTriangleFogAlpha;
    table.DrawTriangleFogCulled = Direct3DDrawTriangleFogCulled;
    table.DrawTriangleRGBA = Direct3DDrawTriangleRGBA;
    table.DrawTriangleRGBAFog = Direct3DDrawTriangleRGBAFog;
    table.DrawTriangleRGBAFogCulled = Direct3DDrawTriangleRGBAFogCulled;
    table.DrawQuad2D = Direct3DDrawQuad2D;
    table.DrawMeshFaces = Direct3DDrawMeshFaces;
    table.FlushDeferredTriangles = Direct3DFlushDeferredTriangles;
    table.MeshHitTest = Direct3DMeshHitTest;
}
