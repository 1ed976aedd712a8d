// Passages: the layer-0 open-edge bits that tell between which neighbouring cells the ground runs on smoothly.
// A cell's own bits open it toward the cell above (0x10), to the left (0x20), upper left (0x40) and upper right
// (0x80); its other four passages are the bits of those neighbours.
#pragma once
#include <cstdint>

class CWorld;

constexpr int32_t kPassageTolerance = 160; // the largest change of slope across an edge that stays passable
constexpr int32_t kTwistLimit = 160;       // the largest twist of a cell's two triangles that stays passable

// Recomputes the passages of the cells x0..x1, y0..y1 (bounds included). Inside the world less its border band
// a cell twisted beyond the limit becomes kind 11; bridge cells (kind 5) are left alone; cells of the band lose
// every passage that leads out of it. 1 when a cell's passage bits changed.
int32_t EditorUpdatePassages(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// 1 when every cell of x0..x1, y0..y1 (bounds included, kept off the world's first and last row and column)
// has at least one of its eight passages open; 0 at the first that has none.
int32_t EditorEveryCellHasPassage(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
