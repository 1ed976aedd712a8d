// Resource deposits in the editor: the summed resource bytes of the deposit under the cursor, shown on the
// special page while the resources tool is on.
#pragma once
#include <cstdint>

class CEditorView;
class CWorld;

// The special page's item that shows the deposit under the cursor.
constexpr int32_t kDepositAmountItem = 1326;

// The resource bytes of (x, y) and of every cell with resources joined to it side by side, inside the rectangle
// x0..x1 - 1, y0..y1 - 1 without its border rows and columns; 0 when (x, y) lies outside the rectangle.
uint32_t SumResourceDeposit(int32_t x, int32_t y, const int32_t rect[4]);
// The deposit under the cursor into the view's deposit amount and the special page (scaled by the session's two
// resource factors); 0 when the cursor is off the map or on a cell without resources.
void EditorShowDepositAmount(CEditorView& view);
// The resource total of the map (the view's field) on the special page.
void EditorShowResourceTotal(CEditorView& view);
// The resources tool over the rectangle x0..x1 - 1, y0..y1 - 1 (cut to the world): mode bit 0 adds the view's
// near range to each cell (at most 255), bit 1 takes it away (at least 0). The view's total follows, and is shown
// again when the mode is not 0.
void EditorApplyResources(CEditorView& view, CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          int32_t mode);
