// The ground drawn by a back end that hands each cell's triangles to its device as they come, on colours of
// 0..255 (Glide and Direct3D): the parts of their terrain output that are the same, and their four terrain slots
// around a policy of their own.
#pragma once
#include "render/renderer_interface.h"
#include "render/terrain_overlay.h"
#include "scene/terrain/terrain_state.h"

#include <cstdint>

// A colour or fog value of the 0..255 scale rounded into a byte.
uint32_t TerrainColourByte(float value);

class ImmediateTerrainPolicy : public TerrainOutputPolicy
{
public:
    float ColourMaximum() const override { return 255.0f; }
    void SetTextureClamp(int32_t repeat) override;
    void SelectTexture(CTexture* texture, uint32_t frame, int32_t detail) override;
};

// The terrain slots drawing through a fresh `Policy` each call.
template <class Policy> struct ImmediateTerrainSlots
{
    static void Overlay(int32_t shaded, int32_t arrows, int32_t kinds, int32_t resources)
    {
        if (kinds)
            GetOverlayTexture(kKindsTexture, "Textures\\Terrains.tex");
        const SceneFrameContext context = CurrentSceneFrameContext();
        if (!context.hasPlayer || !context.Valid())
            return;
        Policy policy;
        DrawTerrainOverlay(context, policy, shaded, arrows, kinds, resources, 1);
    }
    static void Shadow(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle, float l,
                       float t, float r, float b)
    {
        Policy policy;
        DrawTerrainShadow(CurrentSceneFrameContext(), policy,
                          TerrainDecalArea{x0, y0, x1, y1, cx, cy, angle, l, t, r, b});
    }
    static void DecalColour(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle, float l,
                            float t, float r, float b, float alpha, int32_t fog)
    {
        Policy policy;
        DrawTerrainDecalColor(CurrentSceneFrameContext(), policy,
                              TerrainDecalArea{x0, y0, x1, y1, cx, cy, angle, l, t, r, b}, alpha, fog);
    }
    static void DecalTinted(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle, float l,
                            float t, float r, float b, const float* tint, int32_t fog)
    {
        Policy policy;
        DrawTerrainDecalTinted(CurrentSceneFrameContext(), policy,
                               TerrainDecalArea{x0, y0, x1, y1, cx, cy, angle, l, t, r, b}, tint, fog);
    }
    static void Install(RendererInterface& table)
    {
        table.DrawTerrainOverlay = Overlay;
        table.DrawTerrainShadow = Shadow;
        table.DrawTerrainDecalColor = DecalColour;
        table.DrawTerrainDecalTinted = DecalTinted;
    }
};
