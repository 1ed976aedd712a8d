// The Glide fog coordinates: entry i = 2^((i - 255) / 16) turns a fog value 0..255 (255 clear) into the fog
// coordinate of a vertex; entry 255 is 1.0.
#pragma once
#include <array>

const std::array<float, 256>& FogIndexTable();
