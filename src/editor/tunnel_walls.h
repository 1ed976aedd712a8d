// The tunnel level's open edges: bits 8-11 of the cell word open a tunnel cell toward the tunnel cell above
// (0x100), to the left (0x200), upper left (0x400, with the cells left and above) and upper right (0x800, with the
// cells right and above). Everything else on layer 1 is wall.
#pragma once
#include <cstdint>

class CWorld;

// Recomputes the tunnel edges of the cells x0..x1 - 1, y0..y1 - 1 (and the left edge of the cell right of each).
// 1 when a cell's tunnel edges changed.
int32_t EditorUpdateTunnelWalls(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
