// Liquid in the terrain derivation: liquid that no longer touches anything is drained, and cells under water or
// lava get their kinds (shallow 8, deep 9, shore 6; lava cells 11) and passages.
#pragma once
#include <cstdint>

class CWorld;

constexpr int32_t kDeepWater = 256; // a corner this far under the surface makes a cell deep water (kind 9)

// Drains the cells of x0..x1 - 1, y0..y1 - 1 (cut to the world's right and bottom) whose liquid lies below the
// ground at each of their four corners and the points around them: their four corners' levels become 0 (the top
// three bits of each liquid word kept).
void EditorDrainCells(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The kinds and passages of the cells of x0..x1 - 1, y0..y1 - 1 (kept inside the world less its border band and
// one cell) by the liquid at their corners, water or lava by the world's liquid kind. Bridge cells are left.
void EditorUpdateLiquidKinds(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
