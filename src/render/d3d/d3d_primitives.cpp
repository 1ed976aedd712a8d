/*
 * Turns screen-space triangles, flat quads and mesh faces into Direct3D vertices and draws them at
 * once, one call per shape. Triangles are first tested for visibility, then converted and sent;
 * mesh records already hold finished vertices and are only copied. The device is looked up at each
 * draw, so nothing is drawn while none is open. InstallDirect3DPrimitiveSlots connects these
 * routines to the renderer's table.
 */
#include "render/d3d/direct3d.h"

#include "render/primitive_rules.h"
#include "render/render_buffers.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/triangle_slots.h"

#include <cmath>
#include <cstring>

namespace {

// Clamps to 0..255 and drops the fraction, so 127.9 gives 127. The negated test also sends a NaN
// to 0, which a plain "value <= 0" would let through to the cast.
uint32_t Direct3DByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255u : uint32_t(value);
}

// Screen x and y to whole pixels (toward zero), depth through the depth range, the colour packed.
d3d::TLVertex Direct3DVertex(const TriangleCorner& c, int channels, float alpha)
{
    d3d::TLVertex v;
    v.x = std::trunc(c.pos[0]);
    v.y = std::trunc(c.pos[1]);
    v.z = c.pos[2] * (RenderState.DepthFar - RenderState.DepthNear) + RenderState.DepthNear;
    v.rhw = 1.0f / v.z;
    // Alpha comes from the corner if it has four channels, else from the argument, and a negative
    // argument means opaque: three channels with alpha -1 give 255.
    const uint32_t a = channels == 4 ? Direct3DByte(c.colour[3]) : alpha >= 0.0f ? Direct3DByte(alpha) : 255u;
    v.diffuse = a << 24 | Direct3DByte(c.colour[0]) << 16 | Direct3DByte(c.colour[1]) << 8 | Direct3DByte(c.colour[2]);
    // The fog factor travels in the top byte of the specular colour: 64 gives 0x40000000, and a
    // negative value gives 255, no fog.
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
void Direct3DTriangle(const TriangleCorner (&c)[3], int channels, float alpha, bool culled)
{
    // The test sees the corners in their given order; swapping them first would reverse the facing
    // it judges.
    if (!TriangleTakesPart(c, culled))
        return;
    const d3d::TLVertex v[3] = {Direct3DVertex(c[0], channels, alpha), Direct3DVertex(c[2], channels, alpha),
                                Direct3DVertex(c[1], channels, alpha)};
    Direct3DDraw(v, 3);
}

void Direct3DDrawQuad2D(float left, float right, float top, float bottom, float uLeft, float uRight, float vTop,
                        float vBottom, uint32_t colour, float z)
{
    // Swaps the lowest and third bytes to reach the 0xAARRGGBB order of a vertex, so 0x80112233
    // becomes 0x80332211.
    const uint32_t diffuse = (colour & 0xFF00FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu);
    const float rhw = 1.0f / z;
    const d3d::TLVertex v[4] = {{left, top, z, rhw, diffuse, 0xFF000000u, uLeft, vTop},
                                {right, top, z, rhw, diffuse, 0xFF000000u, uRight, vTop},
                                {left, bottom, z, rhw, diffuse, 0xFF000000u, uLeft, vBottom},
                                {right, bottom, z, rhw, diffuse, 0xFF000000u, uRight, vBottom}};
    // The two triangles share the edge from top right (1) to bottom left (2).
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
    // The copies rely on both structures starting with the same layout, so a field moved in either
    // one corrupts the vertices without a compile error.
    d3d::TLVertex v[3];
    std::memcpy(&v[0], &a, sizeof(d3d::TLVertex));
    std::memcpy(&v[1], &c, sizeof(d3d::TLVertex));
    std::memcpy(&v[2], &b, sizeof(d3d::TLVertex));
    Direct3DDraw(v, 3);
}

constexpr MeshFaceRules kDirect3DFaceRules{kDirect3DClipDword, true};

// The forms without a fog argument pass -1: a specular alpha of 255, no fog.
constexpr float kDirect3DNoFog = -1.0f;

} // namespace

// The drawing functions and the no-fog value go in as template arguments, so they must stay
// compile-time constants.
void InstallDirect3DPrimitiveSlots(RendererInterface& table)
{
    TriangleSlots<Direct3DTriangle, kDirect3DNoFog>::Install(table);
    table.DrawQuad2D = Direct3DDrawQuad2D;
    MeshFaceSlots<kDirect3DFaceRules, Direct3DDrawRecords>::Install(table);
}
