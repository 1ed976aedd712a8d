// Retiling: the derivation of a rectangle of cells from its corner points. Each cell gets a tile that fits its
// four corner classes, the diagonal that splits it along its heights, and its kind from the spread of its corner
// heights and its classes; then the passages, the drained liquid and the water and lava kinds follow.
#pragma once
#include <cstdint>

class CWorld;

// Slope thresholds of the corner heights of a cell (highest minus lowest).
constexpr int32_t kSlopeLimit = 93;       // above: a slope (kind 7) unless the classes make it sand or rock
constexpr int32_t kSteepSlopeLimit = 179; // above: too steep (kind 11)

// Retiles the cells x0..x1 - 1, y0..y1 - 1 of the world (kept inside the world less its last row and column).
// flags 1 redoes only the tunnel walls and tells the structures on the tunnel level. The result: 1 when a passage
// changed or a structure was told.
// Clamps the rectangle to the cells that own four corners in the world (its rectangle less the last row and
// column); false when nothing is left.
bool ClampToDerivedArea(const CWorld& world, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
int32_t EditorRetileRect(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t flags);
