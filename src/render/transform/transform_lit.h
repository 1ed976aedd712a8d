// The lit transform, scalar and four-wide, for any record layout. Each vertex gets position and terrain light,
// then texture coordinates, sun term and colour, in vertex order: a shared position or normal always names an
// earlier vertex, whose record is complete by then.
#pragma once
#include "render/transform/mesh_transform.h"
#include "render/transform/terrain_light_grid.h"
#include "render/transform/transform_records.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace mesh_transform {

struct ScreenBox
{
    float minX = 10000.0f, minY = 10000.0f, maxX = -10000.0f, maxY = -10000.0f;

    void Add(float x, float y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    int32_t Holds(float x, float y) const { return minX <= x && x <= maxX && minY <= y && y <= maxY ? 1 : 0; }
};

// Terrain light of a world point into the record; capped: the light level is cut to 255.
template <class L>
inline void StoreTerrainLight(TransformedVertex& r, const TerrainLightSampler& grid, float wx, float wy, const Inputs& in,
                              bool capped)
{
    const TerrainLightSample light = grid.At(wx, wy);
    r.d[L::TerrainRed].f = light.red * in.lightScale;
    r.d[L::TerrainGreen].f = light.green * in.lightScale;
    r.d[L::TerrainBlue].f = light.blue * in.lightScale;
    r.d[L::Level].f = capped && light.level > 255.0f ? 255.0f : light.level;
    StoreFog<L>(r, light.fog);
}

template <class L> inline void StoreClip(TransformedVertex& r, float sx, float sy, float vz, const Inputs& in, float near)
{
    const bool clipped = sx < -200.0f || sy < -200.0f || sx > in.clipRight || sy > in.clipBottom || vz > 1.0f || vz < near;
    r.d[L::Clip].i = clipped ? 1 : 0;
}

// What the second half of the lit forms needs besides the record: the ground level under the part and the
// texture-coordinate offset of its animation.
struct FinishValues
{
    float ground;
    float uOffset;
    bool grey;
};

inline FinishValues PrepareFinish(const Inputs& in, bool honourTunnel)
{
    FinishValues f{GroundLevel(in, honourTunnel), 0.0f, (in.drawFlags & 0x40) != 0};
    if (in.drawFlags & 0x08)
        f.uOffset = AtlasOffset(in);
    else if (in.drawFlags & 0x20)
        f.uOffset = ScrollOffset(in);
    return f;
}

// Texture coordinates, sun term and colour of record i, whose light level is stored; a shared normal takes the
// sun term of its earlier vertex, which is finished already.
// sunLanes: the group's sun terms when they are computed already (four-wide), else null.
template <class L>
inline void FinishVertex(TransformedVertex* out, int32_t i, const MeshVertexGroup& group, int lane, const Inputs& in,
                         const FinishValues& f, const float* sunLanes = nullptr)
{
    TransformedVertex& r = out[i];
    StoreUV<L>(r, group.c[kMeshU][lane] + f.uOffset, group.c[kMeshV][lane]);

    const uint32_t sameNormal = uint16_t(group.firstSameNormal[lane]);
    float s;
    if (sameNormal < uint32_t(i))
        s = out[sameNormal].d[L::Sun].f;
    else if (sunLanes != nullptr)
        s = sunLanes[lane];
    else
        s = SunTerm(in, group.c[kMeshNX][lane], group.c[kMeshNY][lane], group.c[kMeshNZ][lane]);
    r.d[L::Sun].f = s;

    const float d = f.ground - group.c[kMeshZ][lane];
    const float level = r.d[L::Level].f;
    if (f.grey) {
        StoreGrey<L>(r, d <= 0.0f ? level * in.greyScale : level * std::max(0.0f, (1.0f - d) * in.greyScale));
        return;
    }
    float c[3];
    const float terrain[3] = {r.d[L::TerrainRed].f, r.d[L::TerrainGreen].f, r.d[L::TerrainBlue].f};
    for (int k = 0; k < 3; ++k) {
        if (d <= 0.0f)
            c[k] = in.diffuse[k] + in.ambient[k] * s + terrain[k];
        else
            c[k] = in.diffuse[k] + (in.bedDiffuse[k] - in.diffuse[k]) * d +
                   (in.ambient[k] + (in.bedAmbient[k] - in.ambient[k]) * d) * s + terrain[k];
        c[k] = Clamp01(c[k]);
    }
    StoreColour<L>(r, c[0], c[1], c[2], level);
}

template <class L> int32_t TransformLit(CMeshPart* part)
{
    const int32_t n = part ? UsableVertexCount(*part) : 0;
    if (n <= 0)
        return 0;
    const Inputs in = GatherInputs(*part);
    const TerrainLightSampler grid;
    const FinishValues finish = PrepareFinish(in, true);
    TransformedVertex* out = TransformedVertexBuffer.GetData();
    ScreenBox box;
    // Each vertex is finished as soon as its position and light are there: one walk over the records.
    for (int32_t i = 0; i < n; ++i) {
        const MeshVertexGroup& group = part->groups[size_t(i >> 2)];
        const int lane = i & 3;
        TransformedVertex& r = out[i];
        // An index that does not name an earlier vertex (a damaged file) is treated as none.
        const uint32_t samePosition = uint16_t(group.firstSamePosition[lane]);
        if (samePosition < uint32_t(i)) {
            r = out[samePosition];
            FinishVertex<L>(out, i, group, lane, in, finish);
            continue;
        }
        const float x = group.c[kMeshX][lane], y = group.c[kMeshY][lane], z = group.c[kMeshZ][lane];
        const float wx = x * in.m[0][0] + y * in.m[1][0] + z * in.m[2][0] + in.m[3][0];
        const float wy = x * in.m[0][1] + y * in.m[1][1] + z * in.m[2][1] + in.m[3][1];
        const float wz = x * in.m[0][2] + y * in.m[1][2] + z * in.m[2][2] + in.m[3][2];
        const float vx = wx * in.v[0][0] + wy * in.v[1][0] + in.v[3][0];
        const float vy = wx * in.v[0][1] + wy * in.v[1][1] + wz * in.v[2][1] + in.v[3][1];
        const float vz = wx * in.v[0][2] + wy * in.v[1][2] + wz * in.v[2][2] + in.v[3][2];
        const float f = in.projection / vz;
        const float sx = in.centreX + vx * f, sy = in.centreY + vy * f;
        StorePosition<L>(r, sx, sy, vz, in);
        StoreTerrainLight<L>(r, grid, wx, wy, in, false);
        StoreClip<L>(r, sx, sy, vz, in, 0.001f);
        box.Add(sx, sy);
        FinishVertex<L>(out, i, group, lane, in, finish);
    }
    return box.Holds(in.cursorX, in.cursorY);
}

// Four lanes of a group: world x and y, view depth and screen position.
struct WideLanes
{
    alignas(16) float wx[4], wy[4], vz[4], sx[4], sy[4], sun[4];
};

inline void ProjectGroup(const MeshVertexGroup& group, const Inputs& in, WideLanes& lanes)
{
#if defined(__SSE__)
    const __m128 x = _mm_loadu_ps(group.c[kMeshX]), y = _mm_loadu_ps(group.c[kMeshY]), z = _mm_loadu_ps(group.c[kMeshZ]);
    auto row = [](const float (&m)[4][4], int r, int c) { return _mm_set1_ps(m[r][c]); };
    auto world = [&](int c) {
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, row(in.m, 0, c)), _mm_mul_ps(y, row(in.m, 1, c))),
                                     _mm_mul_ps(z, row(in.m, 2, c))),
                          row(in.m, 3, c));
    };
    const __m128 wx = world(0), wy = world(1), wz = world(2);
    auto view = [&](int c) {
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(wx, row(in.v, 0, c)), _mm_mul_ps(wy, row(in.v, 1, c))),
                                     _mm_mul_ps(wz, row(in.v, 2, c))),
                          row(in.v, 3, c));
    };
    const __m128 vx = view(0), vy = view(1), vz = view(2);
    const __m128 f = _mm_div_ps(_mm_set1_ps(in.projection), vz);
    _mm_store_ps(lanes.wx, wx);
    _mm_store_ps(lanes.wy, wy);
    _mm_store_ps(lanes.vz, vz);
    _mm_store_ps(lanes.sx, _mm_add_ps(_mm_set1_ps(in.centreX), _mm_mul_ps(vx, f)));
    _mm_store_ps(lanes.sy, _mm_add_ps(_mm_set1_ps(in.centreY), _mm_mul_ps(vy, f)));
    // The sun term in the scalar form's order: the normal turned by the model matrix, then the dot product.
    const __m128 nx = _mm_loadu_ps(group.c[kMeshNX]), ny = _mm_loadu_ps(group.c[kMeshNY]);
    const __m128 nz = _mm_loadu_ps(group.c[kMeshNZ]);
    auto turned = [&](int c) {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, row(in.m, 0, c)), _mm_mul_ps(ny, row(in.m, 1, c))),
                          _mm_mul_ps(nz, row(in.m, 2, c)));
    };
    const __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(turned(0), _mm_set1_ps(in.sun[0])),
                                           _mm_mul_ps(turned(1), _mm_set1_ps(in.sun[1]))),
                                _mm_mul_ps(turned(2), _mm_set1_ps(in.sun[2])));
    _mm_store_ps(lanes.sun, _mm_max_ps(s, _mm_setzero_ps()));
#else
    for (int lane = 0; lane < 4; ++lane) {
        const float x = group.c[kMeshX][lane], y = group.c[kMeshY][lane], z = group.c[kMeshZ][lane];
        const float wx = x * in.m[0][0] + y * in.m[1][0] + z * in.m[2][0] + in.m[3][0];
        const float wy = x * in.m[0][1] + y * in.m[1][1] + z * in.m[2][1] + in.m[3][1];
        const float wz = x * in.m[0][2] + y * in.m[1][2] + z * in.m[2][2] + in.m[3][2];
        const float vx = wx * in.v[0][0] + wy * in.v[1][0] + wz * in.v[2][0] + in.v[3][0];
        const float vy = wx * in.v[0][1] + wy * in.v[1][1] + wz * in.v[2][1] + in.v[3][1];
        const float vz = wx * in.v[0][2] + wy * in.v[1][2] + wz * in.v[2][2] + in.v[3][2];
        const float f = in.projection / vz;
        lanes.wx[lane] = wx;
        lanes.wy[lane] = wy;
        lanes.vz[lane] = vz;
        lanes.sx[lane] = in.centreX + vx * f;
        lanes.sy[lane] = in.centreY + vy * f;
        lanes.sun[lane] = SunTerm(in, group.c[kMeshNX][lane], group.c[kMeshNY][lane], group.c[kMeshNZ][lane]);
    }
#endif
}

// Whole groups: the lanes after the last vertex get screen position and depth only. Every vertex is computed
// (no position reuse), the near clip is at depth 0, the light level is cut to 255 and the ground level is the
// terrain's even in a tunnel view.
template <class L> int32_t TransformLitWide(CMeshPart* part)
{
    const int32_t n = part ? UsableVertexCount(*part) : 0;
    if (n <= 0)
        return 0;
    const Inputs in = GatherInputs(*part);
    const TerrainLightSampler grid;
    const FinishValues finish = PrepareFinish(in, false);
    TransformedVertex* out = TransformedVertexBuffer.GetData();
    ScreenBox box;
    WideLanes lanes;
    const int32_t groups = (n + 3) / 4;
    for (int32_t g = 0; g < groups; ++g) {
        const MeshVertexGroup& group = part->groups[size_t(g)];
        ProjectGroup(group, in, lanes);
        for (int lane = 0; lane < 4; ++lane) {
            const int32_t i = g * 4 + lane;
            TransformedVertex& r = out[i];
            const float sx = lanes.sx[lane], sy = lanes.sy[lane], vz = lanes.vz[lane];
            if (i >= n) {
                r.d[L::X].f = sx;
                r.d[L::Y].f = sy;
                r.d[L::Depth].f = vz * in.depthScale + in.depthBias;
                continue;
            }
            StorePosition<L>(r, sx, sy, vz, in);
            StoreClip<L>(r, sx, sy, vz, in, 0.0f);
            StoreTerrainLight<L>(r, grid, lanes.wx[lane], lanes.wy[lane], in, true);
            box.Add(sx, sy);
            FinishVertex<L>(out, i, group, lane, in, finish, lanes.sun);
        }
    }
    return box.Holds(in.cursorX, in.cursorY);
}

template <class L> int32_t TransformLitSSE(CMeshPart* part)
{
    if (part == nullptr)
        return 0;
    return part->vertexCount <= uint32_t(kScalarPathMaxVertices) ? TransformLit<L>(part) : TransformLitWide<L>(part);
}

} // namespace mesh_transform
