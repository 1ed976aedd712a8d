/*
 * Sends terrain to the board at once, each quad as two triangles built from four corner records.
 * GlideTerrainPolicy converts the corners, and the cell's diagonal picks one of two index orders.
 * Corner depth is stored as it comes, whereas GlideRecordOf maps it first. As with the other
 * primitives, the fog variant has to match the vertex layout that GlideOpen declared.
 */
#include "render/glide/glide.h"

#include "render/immediate_terrain.h"
#include "render/render_buffers.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/terrain_overlay.h"
#include "scene/terrain/terrain_state.h"
#include "scene/texture/texture.h"

#include <algorithm>
namespace {

// The two triangles of a cell in the board's argument order: along the tile word's diagonal (bit 15) or not.
constexpr int kGlideTerrainSplitDiagonal[6] = {0, 1, 2, 1, 3, 2};
// The split runs along corners 0 and 3 here and along corners 1 and 2 in the table above.
constexpr int kGlideTerrainSplitPlain[6] = {0, 3, 2, 1, 3, 0};

TransformedVertex GlideTerrainRecord(const TerrainCorner& c, bool fogCoordinate)
{
    TransformedVertex r{};
    r.d[0].f = c.x;
    r.d[1].f = c.y;
    r.d[2].u = TerrainColourByte(c.a) << 24 | TerrainColourByte(c.r) << 16 | TerrainColourByte(c.g) << 8 |
               TerrainColourByte(c.b);
    r.d[3].f = c.depth;
    r.d[4].f = 1.0f;
    r.d[5].f = c.u;
    r.d[6].f = c.v;
    // The routine's fog unrounded: the board's entry is the value cut toward zero (Direct3D rounds instead).
    if (fogCoordinate)
        r.d[9].f = FogIndexTable()[size_t(std::clamp(int32_t(c.fog), 0, 255))];
    return r;
}

// Every quad reaches the board as two triangles with the cell's split.
template <bool FogCoordinate> class GlideTerrainPolicy final : public ImmediateTerrainPolicy
{
public:
    // The same scale GlideOpen stores in RenderState, so terrain and other triangles address
    // textures alike.
    float TextureCoordScale() const override { return 256.0f; }
    // The kind makes no difference here. Four records serve six triangle corners, and the triangle
    // counters are raised by hand because the board is called directly.
    void Quad(TerrainQuadKind, const TerrainCorner (&q)[4], bool diagonal) override
    {
        RenderState.TrianglesSubmitted += 2;
        RenderState.TrianglesDrawn += 2;
        const TransformedVertex r[4] = {GlideTerrainRecord(q[0], FogCoordinate), GlideTerrainRecord(q[1], FogCoordinate),
                                        GlideTerrainRecord(q[2], FogCoordinate), GlideTerrainRecord(q[3], FogCoordinate)};
        const int* split = diagonal ? kGlideTerrainSplitDiagonal : kGlideTerrainSplitPlain;
        Glide.grDrawTriangle(&r[split[0]], &r[split[1]], &r[split[2]]);
        Glide.grDrawTriangle(&r[split[3]], &r[split[4]], &r[split[5]]);
    }
    // The two triangles come with their own corners, so no split applies, and the counters are
    // left alone.
    void DebugTriangles(const TerrainCorner (&first)[3], const TerrainCorner (&second)[3]) override
    {
        for (const auto* t : {&first, &second}) {
            const TransformedVertex r[3] = {GlideTerrainRecord((*t)[0], FogCoordinate),
                                            GlideTerrainRecord((*t)[1], FogCoordinate),
                                            GlideTerrainRecord((*t)[2], FogCoordinate)};
            Glide.grDrawTriangle(&r[0], &r[1], &r[2]);
        }
    }
};

} // namespace

// The caller owns the new policy, while InstallGlideTerrainSlots below names only the policy type.
// Both take the fog flag at run time and turn it into one of two compiled variants.
std::unique_ptr<TerrainOutputPolicy> MakeGlideTerrainPolicy(bool fogCoordinate)
{
    if (fogCoordinate)
        return std::make_unique<GlideTerrainPolicy<true>>();
    return std::make_unique<GlideTerrainPolicy<false>>();
}

void InstallGlideTerrainSlots(RendererInterface& table, bool fogCoordinate)
{
    if (fogCoordinate)
        ImmediateTerrainSlots<GlideTerrainPolicy<true>>::Install(table);
    else
        ImmediateTerrainSlots<GlideTerrainPolicy<false>>::Install(table);
}
