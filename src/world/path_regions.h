// Path regions: the graph of connected cell areas per 16 by 16-cell block that long path searches run on.
#pragma once
#include <cstdint>

// Rebuilds the regions of the blocks touching the rectangle (x0, y0) to (x1, y1), right and bottom exclusive,
// on the layer, and their links to the neighbouring blocks.
void UpdateRegions(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer);
