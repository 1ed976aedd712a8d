// The cursor test of the back ends' terrain drawing: whether the cursor point lies in a cell's screen quad and
// is nearer than the best cell so far. Corners 0 = (x, y), 1 = (x, y+1), 2 = (x+1, y), 3 = (x+1, y+1), each
// screen x, y and depth.
#pragma once
#include <cstdint>

// 1 when the point lies in the cell and its depth sum beats best (which it then updates); 0 while picking is off.
int32_t TerrainCursorTest(float cx, float cy, float& best, const float* p0, const float* p1, const float* p2,
                          const float* p3, int32_t yAxisDown, int32_t picking);
