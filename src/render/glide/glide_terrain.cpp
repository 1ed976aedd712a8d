#include "render/glide/glide.h"

#include "render/render_buffers.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/terrain_overlay.h"
#include "scene/terrain/terrain_state.h"
#include "scene/texture/texture.h"

#include <algorithm>
#include <cmath>

namespace {

// The two triangles of a cell in the board's argument order: along the tile word's diagonal (bit 15) or not.
constexpr int kGlideTerrainSplitDiagonal[6] = {0, 1, 2, 1, 3, 2};
constexpr int kGlideTerrainSplitPlain[6] = {0, 3, 2, 1, 3, 0};

uint32_t GlideTerrainByte(float value)
{
    const long v = std::lround(value);
    return v <= 0 ? 0u : v >= 255 ? 255u : uint32_t(v);
}

TransformedVertex GlideTerrainRecord(const TerrainCorner& c, bool fogCoordinate)
{
    TransformedVertex r{};
    r.d[0].f = c.x;
    r.d[1].f = c.y;
    r.d[2].u = GlideTerrainByte(c.a) << 24 | GlideTerrainByte(c.r) << 16 | GlideTerrainByte(c.g) << 8 |
               GlideTerrainByte(c.b);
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
template <bool FogCoordinate> class GlideTerrainPolicy final : public TerrainOutputPolicy
{
public:
    float ColourMaximum() const override { return 255.0f; }
    float TextureCoordScale() const override { return 256.0f; }
    void SetTextureClamp(int32_t repeat) override
    {
        if (Renderer.SetTextureClamp)
            Renderer.SetTextureClamp(repeat);
    }
    void SelectTexture(CTexture* texture, uint32_t frame, int32_t detail) override
    {
        if (texture != nullptr)
            texture->Select(frame, detail);
    }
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

TerrainDecalArea GlideTerrainArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle,
                                  float l, float t, float r, float b)
{
    return TerrainDecalArea{x0, y0, x1, y1, cx, cy, angle, l, t, r, b};
}

template <bool F> void GlideDrawTerrainOverlay(int32_t shaded, int32_t arrows, int32_t kinds, int32_t resources)
{
    if (kinds)
        GetOverlayTexture(kKindsTexture, "Textures\\Terrains.tex");
    const SceneFrameContext context = CurrentSceneFrameContext();
    if (!context.hasPlayer || !context.Valid())
        return;
    GlideTerrainPolicy<F> policy;
    DrawTerrainOverlay(context, policy, shaded, arrows, kinds, resources, 1);
}

template <bool F>
void GlideDrawTerrainShadow(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle, float l,
                            float t, float r, float b)
{
    GlideTerrainPolicy<F> policy;
    DrawTerrainShadow(CurrentSceneFrameContext(), policy, GlideTerrainArea(x0, y0, x1, y1, cx, cy, angle, l, t, r, b));
}

template <bool F>
void GlideDrawTerrainDecalColor(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle,
                                float l, float t, float r, float b, float alpha, int32_t fog)
{
    GlideTerrainPolicy<F> policy;
    DrawTerrainDecalColor(CurrentSceneFrameContext(), policy,
                          GlideTerrainArea(x0, y0, x1, y1, cx, cy, angle, l, t, r, b), alpha, fog);
}

template <bool F>
void GlideDrawTerrainDecalTinted(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle,
                                 float l, float t, float r, float b, const float* tint, int32_t fog)
{
    GlideTerrainPolicy<F> policy;
    DrawTerrainDecalTinted(CurrentSceneFrameContext(), policy,
                           GlideTerrainArea(x0, y0, x1, y1, cx, cy, angle, l, t, r, b), tint, fog);
}

template <bool F> void GlideInstallTerrain(RendererInterface& table)
{
    table.DrawTerrainOverlay = GlideDrawTerrainOverlay<F>;
    table.DrawTerrainShadow = GlideDrawTerrainShadow<F>;
    table.DrawTerrainDecalColor = GlideDrawTerrainDecalColor<F>;
    table.DrawTerrainDecalTinted = GlideDrawTerrainDecalTinted<F>;
}

} // namespace

std::unique_ptr<TerrainOutputPolicy> MakeGlideTerrainPolicy(bool fogCoordinate)
{
    if (fogCoordinate)
        return std::make_unique<GlideTerrainPolicy<true>>();
    return std::make_unique<GlideTerrainPolicy<false>>();
}

void InstallGlideTerrainSlots(RendererInterface& table, bool fogCoordinate)
{
    if (fogCoordinate)
        GlideInstallTerrain<true>(table);
    else
        GlideInstallTerrain<false>(table);
}
