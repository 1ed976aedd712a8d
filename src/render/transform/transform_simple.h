// The short, fixed-colour and planar-mapping transforms for any record layout. None of them reuses shared
// positions or normals: every vertex is computed.
#pragma once
#include "render/transform/transform_lit.h"

namespace mesh_transform {

// Takes one vertex from model to world to view space and divides by depth. The record gets its
// position here; screen position, depth and world x and y go back to the caller for clipping and
// terrain light. For layouts with a W field this also sets W, which StoreUV multiplies by, so it
// must run before any texture coordinates are stored.
template <class L> inline void ProjectVertex(TransformedVertex& r, const MeshVertexGroup& group, int lane,
                                             const Inputs& in, float& sx, float& sy, float& vz, float& wx, float& wy)
{
    const float x = group.c[kMeshX][lane], y = group.c[kMeshY][lane], z = group.c[kMeshZ][lane];
    wx = x * in.m[0][0] + y * in.m[1][0] + z * in.m[2][0] + in.m[3][0];
    wy = x * in.m[0][1] + y * in.m[1][1] + z * in.m[2][1] + in.m[3][1];
    const float wz = x * in.m[0][2] + y * in.m[1][2] + z * in.m[2][2] + in.m[3][2];
    const float vx = wx * in.v[0][0] + wy * in.v[1][0] + in.v[3][0];
    const float vy = wx * in.v[0][1] + wy * in.v[1][1] + wz * in.v[2][1] + in.v[3][1];
    vz = wx * in.v[0][2] + wy * in.v[1][2] + wz * in.v[2][2] + in.v[3][2];
    const float f = in.projection / vz;
    sx = in.centreX + vx * f;
    sy = in.centreY + vy * f;
    StorePosition<L>(r, sx, sy, vz, in);
}

// Lit by the sun and the scene colours only, at full light level; texture coordinates only for textures with an
// image, with the atlas and the scrolling offsets both applied.
template <class L> int32_t TransformShort(CMeshPart* part)
{
    const int32_t n = part ? UsableVertexCount(*part) : 0;
    // Nothing to draw also returns 1, and the records stay as they were.
    if (n <= 0)
        return 1;
    const Inputs in = GatherInputs(*part);
    TransformedVertex* out = TransformedVertexBuffer.GetData();
    for (int32_t i = 0; i < n; ++i) {
        TransformedVertex& r = out[i];
        float sx, sy, vz, wx, wy;
        // Vertices lie in groups of four: vertex 6 is lane 2 of group 1.
        ProjectVertex<L>(r, part->groups[size_t(i >> 2)], i & 3, in, sx, sy, vz, wx, wy);
        StoreClip<L>(r, sx, sy, vz, in, 0.001f);
        r.d[L::Level].f = in.colourMax;
        // 255 is clear; layouts without a fog field store nothing.
        StoreFog<L>(r, 255.0f);
    }
    // The low two bits must be exactly 1; with 0, 2 or 3 the record keeps its earlier u and v.
    const bool withUV = (in.drawFlags & 3) == 1;
    float uOffset = 0.0f;
    // The offsets add up, where PrepareFinish lets the atlas win. At frame 40 and scale 1 the
    // atlas gives 0.25 and the scroll 0.625, together 0.875.
    if (in.drawFlags & 0x08)
        uOffset += AtlasOffset(in);
    if (in.drawFlags & 0x20)
        uOffset += ScrollOffset(in);
    for (int32_t i = 0; i < n; ++i) {
        const MeshVertexGroup& group = part->groups[size_t(i >> 2)];
        const int lane = i & 3;
        TransformedVertex& r = out[i];
        const float s = SunTerm(in, group.c[kMeshNX][lane], group.c[kMeshNY][lane], group.c[kMeshNZ][lane]);
        r.d[L::Sun].f = s;
        // Grey ignores the sun term and the ground level, unlike the lit forms.
        if (in.drawFlags & 0x40)
            StoreGrey<L>(r, in.colourMax * in.greyScale);
        else
            StoreColour<L>(r, Clamp01(in.ambient[0] * s + in.diffuse[0]), Clamp01(in.ambient[1] * s + in.diffuse[1]),
                           Clamp01(in.ambient[2] * s + in.diffuse[2]), in.colourMax);
        if (withUV)
            StoreUV<L>(r, group.c[kMeshU][lane] + uOffset, group.c[kMeshV][lane]);
    }
    return 1;
}

// One colour for every vertex; light level and fog from the terrain, the fog override (above 0) in place of the
// terrain fog; clipped only behind the eye (depth below 0), not at the near bound of the lit forms.
template <class L> int32_t TransformScrolledUV(CMeshPart* part, const float* rgba, float fogOverride)
{
    const int32_t n = part ? UsableVertexCount(*part) : 0;
    if (n <= 0)
        return 1;
    const Inputs in = GatherInputs(*part);
    // A null colour means full white and opaque, on the ColourMaximum scale.
    const float white[4] = {in.colourMax, in.colourMax, in.colourMax, in.colourMax};
    const float* colour = rgba ? rgba : white;
    const TerrainLightSampler grid;
    TransformedVertex* out = TransformedVertexBuffer.GetData();
    for (int32_t i = 0; i < n; ++i) {
        TransformedVertex& r = out[i];
        float sx, sy, vz, wx, wy;
        ProjectVertex<L>(r, part->groups[size_t(i >> 2)], i & 3, in, sx, sy, vz, wx, wy);
        const TerrainLightSample light = grid.At(wx, wy);
        // The level is stored in the record only; the fixed colour is not multiplied by it.
        r.d[L::Level].f = light.level;
        StoreFog<L>(r, fogOverride > 0.0f ? fogOverride : light.fog);
        StoreClip<L>(r, sx, sy, vz, in, 0.0f);
    }
    // Each flag becomes a factor of 0 or 1, so with both set the offsets add up as in
    // TransformShort.
    const float uOffset = AtlasOffset(in) * float((in.drawFlags & 0x08) != 0) +
                          ScrollOffset(in) * float((in.drawFlags & 0x20) != 0);
    // Packed once, since all vertices share it. The input order is red, green, blue, alpha, the
    // packed order alpha first: 255, 128, 0, 255 gives 0xFFFF8000.
    uint32_t packed = 0;
    if constexpr (L::kPacked)
        packed = ByteOf(colour[3]) << 24 | ByteOf(colour[0]) << 16 | ByteOf(colour[1]) << 8 | ByteOf(colour[2]);
    for (int32_t i = 0; i < n; ++i) {
        const MeshVertexGroup& group = part->groups[size_t(i >> 2)];
        const int lane = i & 3;
        TransformedVertex& r = out[i];
        if constexpr (L::kPacked)
            r.d[L::Colour].u = packed;
        else {
            // Floats go in as given, without the rounding and the 0 to 255 limit of the packed
            // form.
            r.d[L::Red].f = colour[0];
            r.d[L::Green].f = colour[1];
            r.d[L::Blue].f = colour[2];
            r.d[L::Alpha].f = colour[3];
        }
        StoreUV<L>(r, group.c[kMeshU][lane] + uOffset, group.c[kMeshV][lane]);
    }
    return 1;
}

template <class L> void MapUV(CMeshPart* part, float uOffset, float uScale, float vOffset, float vScale)
{
    // A null or unusable part gives 0, so the loop writes nothing.
    const int32_t n = part ? UsableVertexCount(*part) : 0;
    const float scale = RenderState.TextureCoordScale;
    TransformedVertex* out = TransformedVertexBuffer.GetData();
    for (int32_t i = 0; i < n; ++i) {
        const MeshVertexGroup& group = part->groups[size_t(i >> 2)];
        const int lane = i & 3;
        // The mapping uses model x and y, so it stays fixed to the part when the part moves. For
        // layouts with W, StoreUV reads the W already in the record, so a transform must have
        // filled the records before this call.
        StoreUV<L>(out[i], (uOffset + uScale * group.c[kMeshX][lane]) * scale,
                   (vOffset + vScale * group.c[kMeshY][lane]) * scale);
    }
}

} // namespace mesh_transform
