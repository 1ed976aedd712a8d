// The water and lava level tools: floods that raise or lower the liquid outward from a point, the re-flood of a
// rectangle after its ground changed, and the undo copy a raising stroke takes.
#pragma once
#include <cstdint>

class CWorld;
class CEditorView;

// Bounds of the points a flood changed (all inclusive), or a rectangle of cells.
struct EditorRect
{
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The flood path store: 3-bit direction codes, ten to a word.
constexpr int32_t kFloodPathWords = 6604;
constexpr int32_t kFloodPathSteps = kFloodPathWords * 10;

// Sets the liquid level of (x, y) and of every point reachable over ground below the level (the world's first row
// and column never entered; diagonal steps only along a cell's split) to level.
EditorRect FloodRaiseLiquid(CWorld& world, int32_t x, int32_t y, int32_t level);
// The same downward: points above the level take it; the walk goes on over ground below level + 6.
EditorRect FloodLowerLiquid(CWorld& world, int32_t x, int32_t y, int32_t level);
// Re-floods from every point of x0..x1 - 1, y0..y1 - 1 whose liquid stands above its ground; the changed area
// grows EditorDirtyRect.
void EditorRefloodRect(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The water tool on cell (x, y): mode bit 0 raises by 5 (a new stroke first copies the levels into
// EditorUndoGrid), bit 1 lowers by 5. The changed rectangle; EditorDirtyRect without a mode bit.
EditorRect EditorWaterTool(CEditorView& view, CWorld& world, int32_t x, int32_t y, int32_t mode);
