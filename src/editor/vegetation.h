// The editor's tools for trees, stones and wrecks standing on the map.
#pragma once
#include <cstdint>

class CEditorView;
class CWorld;

// The first passive object (a tree, stone or wreck) standing on the cell leaves the map; 1 when one did.
int32_t EditorRemoveVegetationAt(CEditorView& view, int32_t x, int32_t y);
// Trees (the trees tool) or stones (any other tool) scattered over the rectangle x0..x1 - 1, y0..y1 - 1 inside
// the world's outer row and column: a share of the cells by the range level (every cell with brush size index 1)
// gets a name of a chosen group, replacing a passive object standing there. Cells with a start or mark point's
// marker, or marked by bits 12-14 of their cell word, are left. Draws come from EditorRandom().
void EditorScatterVegetation(CEditorView& view, CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The first passive object of every cell of the rectangle (cut to the world less its last row and column) leaves
// the map.
void EditorRemoveVegetationRect(CEditorView& view, CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
