#include "render/d3d/direct3d.h"

#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/terrain_overlay.h"
#include "scene/texture/texture.h"

#include <cmath>

namespace {

uint32_t Direct3DTerrainByte(float value)
{
    const long v = std::lround(value);
    return v <= 0 ? 0u : v >= 255 ? 255u : uint32_t(v);
}

// Colours on the 0..255 scale rounded and packed; the fog rounded into the specular alpha; depth as the routine
// mapped it.
d3d::TLVertex Direct3DTerrainVertex(const TerrainCorner& c)
{
    d3d::TLVertex v;
    v.x = c.x;
    v.y = c.y;
    v.z = c.depth;
    v.rhw = 1.0f;
    v.diffuse = Direct3DTerrainByte(c.a) << 24 | Direct3DTerrainByte(c.r) << 16 | Direct3DTerrainByte(c.g) << 8 |
                Direct3DTerrainByte(c.b);
    v.specular = Direct3DTerrainByte(c.fog) << 24;
    v.u = c.u;
    v.v = c.v;
    return v;
}

// Every quad is one indexed list of four vertices and six indices, split along the tile word's diagonal.
class Direct3DTerrainPolicy final : public TerrainOutputPolicy
{
public:
    float ColourMaximum() const override { return 255.0f; }
    float TextureCoordScale() const override { return 1.0f; }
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
        const d3d::TLVertex v[4] = {Direct3DTerrainVertex(q[0]), Direct3DTerrainVertex(q[1]),
                                    Direct3DTerrainVertex(q[2]), Direct3DTerrainVertex(q[3])};
        const int* split = diagonal ? kTerrainSplitDiagonal : kTerrainSplitPlain;
        const uint16_t indices[6] = {uint16_t(split[0]), uint16_t(split[1]), uint16_t(split[2]),
                                     uint16_t(split[3]), uint16_t(split[4]), uint16_t(split[5])};
        if (d3d::Device* device = Direct3DState.device.get())
            LastDirectXResult = device->DrawIndexedPrimitive(d3d::PrimitiveType::TriangleList, d3d::D3DFVF_TLVERTEX1, v,
                                                             4, indices, 6, 0);
    }
    void DebugTriangles(const TerrainCorner (&first)[3], const TerrainCorner (&second)[3]) override
    {
        d3d::Device* device = Direct3DState.device.get();
        if (device == nullptr)
            return;
        for (const auto* t : {&first, &second}) {
            const d3d::TLVertex v[3] = {Direct3DTerrainVertex((*t)[0]), Direct3DTerrainVertex((*t)[1]),
                                        Direct3DTerrainVertex((*t)[2])};
            LastDirectXResult = device->DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::D3DFVF_TLVERTEX1, v, 3, 0);
        }
    }
};

TerrainDecalArea Direct3DTerrainArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle,
                                     float l, float t, float r, float b)
{
    return TerrainDecalArea{x0, y0, x1, y1, cx, cy, angle, l, t, r, b};
}

void Direct3DDrawTerrainOverlay(int32_t shaded, int32_t arrows, int32_t kinds, int32_t resources)
{
    if (kinds)
        GetOverlayTexture(kKindsTexture, "Textures\\Terrains.tex");
    const SceneFrameContext context = CurrentSceneFrameContext();
    if (!context.hasPlayer || !context.Valid())
        return;
    Direct3DTerrainPolicy policy;
    DrawTerrainOverlay(context, policy, shaded, arrows, kinds, resources, 1);
}

void Direct3DDrawTerrainShadow(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle,
                               float l, float t, float r, float b)
{
    Direct3DTerrainPolicy policy;
    DrawTerrainShadow(CurrentSceneFrameContext(), policy,
                      Direct3DTerrainArea(x0, y0, x1, y1, cx, cy, angle, l, t, r, b));
}

void Direct3DDrawTerrainDecalColor(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle,
                                   float l, float t, float r, float b, float alpha, int32_t fog)
{
    Direct3DTerrainPolicy policy;
    DrawTerrainDecalColor(CurrentSceneFrameContext(), policy,
                          Direct3DTerrainArea(x0, y0, x1, y1, cx, cy, angle, l, t, r, b), alpha, fog);
}

void Direct3DDrawTerrainDecalTinted(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle,
                                    float l, float t, float r, float b, const float* tint, int32_t fog)
{
    Direct3DTerrainPolicy policy;
    DrawTerrainDecalTinted(CurrentSceneFrameContext(), policy,
                           Direct3DTerrainArea(x0, y0, x1, y1, cx, cy, angle, l, t, r, b), tint, fog);
}

} // namespace

std::unique_ptr<TerrainOutputPolicy> MakeDirect3DTerrainPolicy()
{
    return std::make_unique<Direct3DTerrainPolicy>();
}

void InstallDirect3DTerrainSlots(RendererInterface& table)
{
    table.DrawTerrainOverlay = Direct3DDrawTerrainOverlay;
    table.DrawTerrainShadow = Direct3DDrawTerrainShadow;
    table.DrawTerrainDecalColor = Direct3DDrawTerrainDecalColor;
    table.DrawTerrainDecalTinted = Direct3DDrawTerrainDecalTinted;
}
