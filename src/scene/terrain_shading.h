// The per-cell shading factors of the terrain's vertex lighting, kept for the session and recomputed over an
// area whenever the world's heights change (the world's area update and the map editor call it).
#pragma once
#include "scene/terrain/terrain_state.h" // LoadTerrainTextures and ReleaseTerrainTextures, which the world calls

#include <cstdint>

class CWorld;

// 1 / length of the cell's height gradient (with 256 units across), 0 on the level's border; y * 256 + x.
extern float TerrainShading[256 * 256];

// Recomputes the factors of the changed rectangle x0, y0, x1, y1 inside the world's rectangle; does nothing
// when skip is set (the world passes its layer: only the surface is shaded). 1.
int32_t UpdateTerrainShading(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t skip);
