// The cells that buildings keep clear in front of their doors, so that walls are not laid across them.
#pragma once
#include <cstdint>

// 1 when a live building registered in the cell's 4 by 4 block, or in a neighbouring block inside the world
// rectangle (left, top, right, bottom; right and bottom exclusive) when the cell lies on its block's edge, has
// the cell on the layer as its exit or entrance cell; else 0.
int32_t IsBuildingExitCell(int32_t x, int32_t y, int32_t layer, const int32_t rect[4]);
