// What the water and lava passes publish besides their drawing (the passes themselves are declared with the
// other ground passes in ground_passes.h).
#pragma once
#include "scene/terrain/terrain_state.h"

#include <cstdint>

// The water base colour times the colour maximum, and the water alpha; effects tint their splashes with it.
extern float PublishedWaterColour[4];
// Per vertex of the visible area, the lit lava colour; released with an empty visible area.
extern CVertexColourArray LavaColours;

// Texture coordinates of a water cell's corner (0 P00, 1 P10, 2 P01, 3 P11) at a rotation 0..3.
int32_t WaterRotationUV(int32_t rotation, int32_t corner, float a, float b, float* uv);
