// The least of the minimap's per-cell refresh that the sides call when the fog over a sector changes. The
// minimap's code completes it.
#pragma once
#include <cstdint>

// Recomputes the minimap pixel of one changed cell (kinds: 1 lower layer, 2 heights, 4 resources, 8 terrain
// flags); the fourth value is the layer or 0.
void WorldMapUpdateArea(int32_t kind, int32_t x, int32_t y, int32_t fourth);

// How many cell refreshes were asked so far (tests and the interface read it).
int32_t WorldMapAreaUpdateCount();
