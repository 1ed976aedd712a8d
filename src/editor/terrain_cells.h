// Terrain derivation: turns corner heights and terrain types into the cell tiles, cell kinds and open edges that
// movement reads. The world runs it after every change of passability; the map editor runs it after its edits.
#pragma once
#include <cstdint>

class CWorld;

// Recomputes the cells of the rectangle (x0, y0) to (x1, y1), right and bottom exclusive, on the layer.
// Answers non-zero when the passability of a cell changed, so the caller rebuilds the path regions.
int ComputeTerrainCells(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer);
