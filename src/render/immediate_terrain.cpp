/*
 * Rounds terrain colours into bytes and forwards texture choices, skipping an empty clamp slot or
 * a null texture.
 */
#include "render/immediate_terrain.h"

#include "scene/texture/texture.h"

#include <cmath>

uint32_t TerrainColourByte(float value)
{
    const long v = std::lround(value);
    // Clamped after rounding: 254.5 gives 255, -3 gives 0.
    return v <= 0 ? 0u : v >= 255 ? 255u : uint32_t(v);
}

void ImmediateTerrainPolicy::SetTextureClamp(int32_t repeat)
{
    if (Renderer.SetTextureClamp)
        Renderer.SetTextureClamp(repeat);
}

void ImmediateTerrainPolicy::SelectTexture(CTexture* texture, uint32_t frame, int32_t detail)
{
    if (texture != nullptr)
        texture->Select(frame, detail);
}
