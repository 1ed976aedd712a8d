// The search for a free cell ahead of a point along a direction, which units leaving a building or a
// transporter are sent to.
#pragma once
#include "world/point3.h"

#include <cstdint>

struct CellRect;

// The cell `distance` cells ahead of (x, y) along the direction when it is free (occupancy 0 on the layer and a
// cell vehicles may enter), else the first free cell on the square rings around it, out to 10 rings, inside
// the rectangle. `out` holds cell x, cell y and the layer; false when no cell was found.
bool FindFreeCellAhead(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t distance,
                       const CellRect& rect, CPoint3& out);
