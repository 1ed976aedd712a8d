// The terrain renderer's per-cell shading and its texture set, as far as the world asks for them: the shading
// factors follow the heights after every area update, and loading a terrain loads its texture set. The
// terrain renderer completes them.
#pragma once
#include <cstdint>

class CWorld;
class CTexture;

// Shading factor of each cell, 0 (dark) to 255, 128 for flat ground; index y * 256 + x.
extern uint8_t TerrainShadeGrid[256 * 256];

// Recomputes the shading of the cells of the rectangle (right and bottom exclusive, clipped to the world) from
// HeightGrid. 1 on success.
int32_t UpdateTerrainShading(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer);
// Loads the terrain's texture set, "Terrains\<name>.tex" (a file that cannot be read gives the default
// texture), in place of the one loaded before. 1 when a texture is held.
int32_t LoadTerrainTextures(const char* textureSetName);
// The texture set loaded last, or none.
CTexture* GetTerrainTextures();
void ReleaseTerrainTextures();
