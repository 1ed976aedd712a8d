// What the placement tool asks of the vehicles that build bridges, tunnels and walls: the planners that list
// the cells of a wide (two-cell) or narrow line between two points with each cell's class in the third value
// (bridges: 1 a cell to span, 2 a cell to stand on; tunnels: 1 a cell to dig), the tests of a start cell, and
// the cell test of a construction. Each result byte is 0 when the work is not possible.
#pragma once
#include "world/point3.h"

#include <cstdint>

// Both points on layer 0, else 0.
uint8_t PlanWideLine(const CPoint3& a, const CPoint3& b, CPoint3Array& cells, int32_t& value);
uint8_t PlanNarrowLine(const CPoint3& a, const CPoint3& b, CPoint3Array& cells, int32_t& value);
// Both points on layer 1, else 0.
uint8_t PlanWideTunnel(const CPoint3& a, const CPoint3& b, CPoint3Array& cells);
uint8_t PlanNarrowTunnel(const CPoint3& a, const CPoint3& b, CPoint3Array& cells);
// Whether a cell may start a wide or narrow bridge (layer 0 only) or a tunnel (layer 1 only).
int32_t IsWideBridgeStart(int32_t x, int32_t y, int32_t layer);
int32_t IsNarrowBridgeStart(int32_t x, int32_t y, int32_t layer);
int32_t IsTunnelStart(int32_t x, int32_t y, int32_t layer);
// Whether a cell may take a construction of the kind (2: a wall piece); `rect` is the world rectangle (left,
// top, right, bottom; right and bottom exclusive).
uint8_t TestBuildCell(int32_t kind, int32_t x, int32_t y, int32_t layer, const CPoint3& point, const int32_t rect[4],
                      int32_t a, int32_t b);
