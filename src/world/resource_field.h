// The size of a resource field: the sum of the resource grid over the cells with resources that join the given
// cell side by side, inside a world's rectangle. The unit panel shows it for a harvester's chosen cell every tick.
#pragma once
#include <cstdint>

// Rectangle right and bottom exclusive; 0 when the cell lies outside it or holds nothing.
int32_t SumResourceField(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
