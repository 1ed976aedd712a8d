/*
 * Sums, shows and edits the resource bytes kept in DetailGrid. A flood fill adds up the deposit
 * under the cursor, while the editing function changes a rectangle of cells and carries the view's
 * total along by each difference. Both figures go through one money conversion to items on the
 * special page, and are not shown when that page is missing.
 */
#include "editor/deposits.h"

#include "editor/editor_view.h"
#include "gameview/placement_view.h"
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "ui/dialog.h"
#include "world/minimap.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kSpecialPage = 3;
constexpr int32_t kResourceTotalItem = 1325;

} // namespace

uint32_t SumResourceDeposit(int32_t x, int32_t y, const int32_t rect[4])
{
    // Cutting the rectangle to the map keeps every index into seen in range.
    const int32_t x0 = rect[0] < 0 ? 0 : rect[0], y0 = rect[1] < 0 ? 0 : rect[1];
    const int32_t x1 = rect[2] > kMapSize ? kMapSize : rect[2], y1 = rect[3] > kMapSize ? kMapSize : rect[3];
    if (x < x0 || x >= x1 || y < y0 || y >= y1)
        return 0;
    // Visited marks of our own: the liquid tools' undo copy must survive a look at a deposit.
    std::vector<uint8_t> seen(size_t(kMapSize) * kMapSize, 0);
    // An explicit stack lets a large deposit be walked without deep recursion. Cells are marked
    // when pushed, not when popped, so none is counted twice.
    std::vector<int32_t> pending{y * kMapSize + x};
    seen[size_t(y) * kMapSize + size_t(x)] = 1;
    uint32_t sum = 0;
    while (!pending.empty()) {
        const int32_t cell = pending.back();
        pending.pop_back();
        const int32_t cx = cell % kMapSize, cy = cell / kMapSize;
        sum += DetailGrid.Get(cx, cy);
        // Up, right, down, left; the border rows and columns are never entered.
        const int32_t next[4][2] = {{cx, cy - 1}, {cx + 1, cy}, {cx, cy + 1}, {cx - 1, cy}};
        for (const auto& n : next) {
            // With x0 = 0 and x1 = 10 the fill enters columns 1 to 8. The start cell is exempt and
            // counts even on the border.
            if (n[0] <= x0 || n[0] >= x1 - 1 || n[1] <= y0 || n[1] >= y1 - 1)
                continue;
            uint8_t& mark = seen[size_t(n[1]) * kMapSize + size_t(n[0])];
            if (mark || DetailGrid.Get(n[0], n[1]) == 0)
                continue;
            mark = 1;
            pending.push_back(n[1] * kMapSize + n[0]);
        }
    }
    return sum;
}

namespace {

// Resource bytes shown as the money they are worth, on the special page.
void ShowMoney(CEditorView& view, int32_t item, uint32_t amount)
{
    if (CDialog* page = view.panelPages[kSpecialPage]) {
        const int64_t per = ResourcesPerContainer();
        // The product is taken in 64 bits before dividing, and the result rounds down: 500 bytes
        // at 8 per container and 100 money each show 6250. A factor of 0 shows 0 instead of
        // dividing by it.
        const uint64_t shown = per > 0 ? uint64_t(amount) * uint64_t(MoneyPerContainer()) / uint64_t(per) : 0;
        char text[24];
        std::snprintf(text, sizeof text, "%u", uint32_t(shown));
        page->SetItemText(item, text);
    }
}

} // namespace

void EditorShowDepositAmount(CEditorView& view)
{
    SessionTables& session = GetSessionTables();
    const CWorld* world = session.currentWorld ? session.currentWorld : session.worlds[0];
    int32_t x = -1, y = -1;
    GetGameViewCursorCell(x, y);
    uint32_t amount = 0;
    // Contains comes first so that the -1 of a cursor off the map never reaches the grid.
    if (world && world->Contains(x, y) && DetailGrid.Get(x, y) != 0) {
        const int32_t rect[4] = {world->left, world->top, world->right, world->bottom};
        amount = SumResourceDeposit(x, y, rect);
    }
    view.depositAmount = int32_t(amount);
    ShowMoney(view, kDepositAmountItem, amount);
}

void EditorShowResourceTotal(CEditorView& view)
{
    ShowMoney(view, kResourceTotalItem, view.resourceTotal);
}

void EditorApplyResources(CEditorView& view, CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          int32_t mode)
{
    x0 = std::max(x0, world.left), y0 = std::max(y0, world.top);
    x1 = std::min(x1, world.right), y1 = std::min(y1, world.bottom);
    const int32_t amount = std::clamp(view.rangeNear, 0, 255);
    int64_t total = view.resourceTotal;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const int32_t r = DetailGrid.Get(x, y);
            int32_t next = r;
            // Bit 0 wins when both bits are set. At 250 an amount of 10 gives 255, and the total
            // grows by the 5 really added.
            if (mode & 1)
                next = std::min(r + amount, 255);
            else if (mode & 2)
                next = std::max(r - amount, 0);
            if (next == r)
                continue;
            DetailGrid.At(x, y) = uint8_t(next);
            total += next - r;
            if (GetWorldMapWorld() == &world)
                WorldMapUpdateArea(4, x, y, 0);
        }
    // The total is kept unsigned, so a negative sum is held at 0 rather than wrapping to a huge
    // number.
    view.resourceTotal = uint32_t(std::max<int64_t>(total, 0));
    if (mode != 0)
        EditorShowResourceTotal(view);
}
