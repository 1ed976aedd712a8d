// The cell reads that the line planners and the construction vehicle's bridge steps share.
#pragma once
#include "objects/cell_lines.h"
#include "world/point3.h"

#include <cstdint>

// Land kinds 0 to 4 and 7; spannable kinds 6 and 8 to 10 (lava shore and the liquids).
bool IsLandKind(int32_t kind);
bool IsSpannableKind(int32_t kind);
int32_t KindAt(int32_t x, int32_t y);
int32_t GroundOccupancy(int32_t x, int32_t y);
// The terrain height at a grid point (a cell's first corner is its own x, y).
int32_t CornerHeight(int32_t x, int32_t y);
// The deck height of the bridge piece on a cell; false when no piece is found there.
bool FindDeckHeight(int32_t x, int32_t y, int32_t& deck);
// Different on both axes.
bool IsDiagonal(const CPoint3& a, const CPoint3& b);
// The tunnel planners in one: the trace mode chooses the width.
uint8_t PlanTunnelCells(const CPoint3& a, const CPoint3& b, CPoint3Array& cells, int32_t traceMode);
