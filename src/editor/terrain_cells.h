// Terrain derivation: turns corner heights, terrain types and liquid into the cell tiles, cell kinds and open
// edges that movement reads. The world runs it after every change of passability (installed as the world's
// terrain derivation at start-up); the map editor runs it after its edits.
#pragma once
#include <cstdint>

class CWorld;

// Recomputes the cells of the rectangle (x0, y0) to (x1, y1), right and bottom exclusive, clamped to the world
// less its last row and column, on the layer: on layer 0 the tiles, diagonals, kinds, passages and liquid kinds,
// on layer 1 the tunnel edges. A rectangle covering the whole world starts the tile generator afresh, so a level
// derives the same way on every machine. Answers non-zero when the kinds or the layer's open edges changed
// anywhere, so the caller rebuilds the path regions.
int ComputeTerrainCells(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer);
