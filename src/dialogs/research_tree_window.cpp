/*
 * Shows the research tree as a scrollable grid of model buttons joined by lines. Create measures
 * the grid, builds the tree and places the visible nodes; a scroll step closes the shown controls
 * and places them anew, while Tick patches values in place when the side's queue changed. Clicks
 * and right-button releases only post orders, and their effect comes back through Refresh or
 * OnResearchCompleted. The cell arrays share one index, visible columns times row plus column, and
 * a node's shown position leads back to it.
 */
#include "dialogs/research_tree_window.h"

#include "dialogs/full_screen_flag.h"
#include "dialogs/research_frame.h"
#include "dialogs/research_tree_tip.h"
#include "dialogs/side_panel_buttons.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "objects/par_database.h"
#include "panels/interface_settings.h"
#include "players/player.h"
#include "shell/session_tables.h"
#include "ui/animated_button.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/text_control.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace research_look;

namespace {

constexpr uint32_t kResearchTreeWindowItemStyle = 0x90000000;
constexpr uint32_t kNodeStyle = 0x90001002;
constexpr uint32_t kResearchTreeWindowNumberStyle = 0x90000002;
constexpr int32_t kResearchTreeWindowLookText = 2;
constexpr int32_t kLookRight = 41, kLookLeft = 42, kLookDown = 43, kLookUp = 44;
constexpr int32_t kKeyPageUp = 33, kKeyPageDown = 34, kKeyEnd = 35, kKeyHome = 36;
constexpr int32_t kScrollLeftCommand = 212, kScrollRightCommand = 213, kResearchTreeWindowScrollUpCommand = 214,
                  kResearchTreeWindowScrollDownCommand = 215;

const ResearchFrameItems kResearchTreeWindowFrame{CResearchTreeWindow::kClose,
                                CResearchTreeWindow::kSwitch,
                                CResearchTreeWindow::kTitle,
                                CResearchTreeWindow::kMoney,
                                CResearchTreeWindow::kTitle,
                                CResearchTreeWindow::kPausedNote,
                                kLookLeft,
                                "translateResearchTreeDialogTitle",
                                "translateResearchesDialogTitle"};

CButton* MakeButton(CDialog& dialog, const UiRect& rect, int32_t id, int32_t look)
{
    auto* button = new CButton;
    const int32_t made = button->Create("", kResearchTreeWindowItemStyle, rect, &dialog, id, GetInterfaceScheme(look));
    button->Release(); // the window holds it
    return made ? button : nullptr;
}

bool HasLook(int32_t look)
{
    return GetInterfaceScheme(look) != nullptr;
}

// Asks the player's live queue rather than the node's state, which dates from the last Refresh.
bool InPlayerQueue(int32_t research)
{
    const CPlayer* player = LocalResearchPlayer();
    return player && player->FindResearch(research) >= 0;
}

} // namespace

CResearchTreeWindow::CResearchTreeWindow() : CResearchFrameDialog(kResearchTreeWindowFrame)
{
    scrollerOption = ScrollersOnlyIfNeeded();
}

// The tips point at nodes without owning them, so they are closed here, before the base class that
// owns the nodes is destroyed.
CResearchTreeWindow::~CResearchTreeWindow()
{
    for (CResearchTreeTip* tip : cellTips)
        if (tip) {
            tip->Close();
            tip->Release();
        }
    cellTips.clear();
}

// The steps build on each other: the frame gives the area, the area gives cell size and column
// count, and these size the arrays that PlaceAll fills from the finished tree.
int32_t CResearchTreeWindow::Create(int32_t switching, int32_t carriedPause, int32_t shortcut)
{
    const int32_t titleBottom = CreateFrame(switching, carriedPause, shortcut, DialogProc);
    UiRect c;
    GetClientRect(c);
    const int32_t gap = Scaled(4.0f), inner = Scaled(5.0f);
    const int32_t areaTop = titleBottom + gap;
    const int32_t b = W(kLookUp) + 3 * FirstImageWidth(kLookUp);
    const int32_t cx = c.left + c.Width() / 2;
    const int32_t vTop = c.bottom - gap - H(kLookUp), vBottom = vTop + H(kLookUp);
    downButton = MakeButton(*this, UiRect{cx - b, vTop, cx, vBottom}, kDown, kLookDown);
    upButton = MakeButton(*this, UiRect{cx, vTop, cx + b, vBottom}, kUp, kLookUp);
    const int32_t h = H(kLookLeft) + 3 * FirstImageHeight(kLookLeft);
    const int32_t hLeft = c.right - gap - W(kLookLeft), hRight = hLeft + W(kLookLeft);
    const int32_t cy = areaTop + (c.bottom - areaTop) / 2;
    rightButton = MakeButton(*this, UiRect{hLeft, cy - h, hRight, cy}, kRight, kLookRight);
    leftButton = MakeButton(*this, UiRect{hLeft, cy, hRight, cy + h}, kLeft, kLookLeft);
    for (CButton* button : {leftButton, rightButton, upButton, downButton})
        SetScrollButtonActive(button, false, scrollerOption);
    originX = c.left + inner;
    originY = areaTop + inner;
    areaRight = c.right - gap - inner - W(kLookLeft);
    areaBottom = c.bottom - gap - inner - H(kLookUp);
    visibleRows = 4;
    // A row takes a cell and a third, so four rows take 16/3 cells: a height of 640 gives cells of
    // 120 and a pitch of 160. A column takes a cell and a quarter, so a width of 900 then holds 4
    // * 900 / 600 = 6 columns.
    cellSize = 3 * (areaBottom - originY) / 16;
    visibleColumns = cellSize > 0 ? std::max(1, 4 * (areaRight - originX) / (5 * cellSize)) : 1;
    ResearchTreeSource from;
    from.records = &ParDatabase().ResearchRecords();
    from.ReadPlayer(LocalResearchPlayer());
    BuildTree(from);
    SizeCells();
    scrollX = scrollY = 0;
    ClearGrid();
    PlaceAll();
    UpdateScrollButtons();
    return 1;
}

// Buttons, nodes and numbers are overwritten with null, but the tips are resized, since a tip
// pointer carries a counted reference that must not be lost by overwriting.
void CResearchTreeWindow::SizeCells()
{
    const size_t cells = size_t(std::max(0, visibleColumns * visibleRows));
    cellButtons.assign(cells, nullptr);
    cellNodes.assign(cells, nullptr);
    cellNumbers.assign(cells, nullptr);
    cellTips.resize(cells, nullptr);
}

void CResearchTreeWindow::Tick()
{
    UpdateMoney();
    Refresh();
}

// An unchanged queue ends the method before anything is recomputed or redrawn, which keeps a
// steady tick cheap.
void CResearchTreeWindow::Refresh()
{
    const CPlayer* player = LocalResearchPlayer();
    std::vector<ResearchQueueRecord> queue;
    if (player)
        queue.assign(player->researchQueue.items.begin(), player->researchQueue.items.end());
    if (queue.size() == queueCopy.size() && SameQueueRecords(queue, queueCopy))
        return;
    // ComputeNodeValues reads the source and not the player, so the source must be refreshed
    // before any node is updated.
    source.ReadPlayer(player);
    if (queue.size() == queueCopy.size()) {
        for (size_t i = 0; i < queue.size(); ++i) {
            const ResearchQueueRecord& now = queue[i];
            ResearchQueueRecord& seen = queueCopy[i];
            if (now.state == seen.state && now.paidTotal == seen.paidTotal && now.timeLeft == seen.timeLeft &&
                now.displayNumber == seen.displayNumber)
                continue;
            seen = now;
            if (ResearchTreeNode* node = FindNode(now.key))
                UpdateNode(node);
        }
        return;
    }
    // A different length means that researches entered or left the queue, so the values are
    // recomputed from the roots down.
    for (const auto& root : roots)
        UpdateNode(root.get());
    queueCopy = std::move(queue);
}

// The subtree is updated along with the node because the children's sums contain its cost and
// time. A shown queue number is rewritten in its existing control, without building the cell
// again.
void CResearchTreeWindow::UpdateNode(ResearchTreeNode* node)
{
    const int32_t oldNumber = node->queueNumber;
    ComputeNodeValues(node);
    if (node->queueNumber != oldNumber && node->shownRow >= 0) {
        const int32_t i = visibleColumns * node->shownRow + node->shownColumn;
        if (i >= 0 && size_t(i) < cellNumbers.size() && cellNumbers[size_t(i)]) {
            char text[16];
            QueueNumberText(node->queueNumber, text);
            cellNumbers[size_t(i)]->SetText(text);
        }
    }
    for (const auto& child : node->children)
        UpdateNode(child.get());
}

// Changes this node alone and checks its button if one is shown; the sums of its descendants are
// left to UpdateNode.
void CResearchTreeWindow::OnResearchCompleted(int32_t research)
{
    ResearchTreeNode* node = FindNode(research);
    if (!node)
        return;
    node->researched = 1;
    node->tipDirty = 1;
    if (node->shownRow >= 0) {
        const int32_t i = visibleColumns * node->shownRow + node->shownColumn;
        if (i >= 0 && size_t(i) < cellButtons.size() && cellButtons[size_t(i)])
            cellButtons[size_t(i)]->SetCheck(1);
    }
}

// The nodes keep their shown positions here while the cell pointers become null, which is why code
// that finds a cell through a node tests the pointer as well. PlaceAll must follow to bring the
// two together again.
void CResearchTreeWindow::ClearGrid()
{
    for (size_t i = 0; i < cellButtons.size(); ++i) {
        // The number goes before the button, whose container may hold it.
        if (CStatic* number = cellNumbers[i])
            number->OnClose();
        if (CAnimButton* button = cellButtons[i])
            button->OnClose();
        cellButtons[i] = nullptr;
        cellNodes[i] = nullptr;
        cellNumbers[i] = nullptr;
    }
    for (CResearchTreeTip*& tip : cellTips)
        if (tip) {
            tip->Close();
            tip->Release();
            tip = nullptr;
        }
    for (CStatic* line : lines)
        line->OnClose();
    lines.clear();
}

// Expects a cleared grid, because MakeCell overwrites button and number pointers without closing
// the old controls.
void CResearchTreeWindow::PlaceAll()
{
    for (const auto& root : roots)
        PlaceNode(root.get());
}

// The position is not clamped here; callers must pass one inside the tree.
void CResearchTreeWindow::SetScroll(int32_t x, int32_t y)
{
    ClearGrid();
    scrollX = x;
    scrollY = y;
    PlaceAll();
    UpdateScrollButtons();
}

namespace {

// Old positions must be wiped throughout the subtree; otherwise UpdateNode could write a number
// into a cell that now belongs to another node.
void HideSubtree(ResearchTreeNode* node)
{
    node->shownColumn = node->shownRow = -1;
    for (const auto& child : node->children)
        HideSubtree(child.get());
}

} // namespace

void CResearchTreeWindow::PlaceNode(ResearchTreeNode* node)
{
    // Children stand one column to the right and never above their parent, so past the right or
    // bottom edge the whole subtree is out of view. With scrollX 2 and 6 visible columns, column 7
    // is the last one shown and column 8 cuts the branch.
    if (node->column >= scrollX + visibleColumns || node->row >= scrollY + visibleRows) {
        HideSubtree(node);
        return;
    }
    // Past the left or top edge the node alone is hidden, because its descendants may still be in
    // view.
    if (node->column < scrollX || node->row < scrollY) {
        node->shownColumn = node->shownRow = -1;
    } else {
        node->shownColumn = node->column - scrollX;
        node->shownRow = node->row - scrollY;
    }
    // Placed before its children: a child's connectors ask whether its parent is shown.
    if (node->shownRow >= 0)
        MakeCell(node, node->shownColumn, node->shownRow);
    for (const auto& child : node->children)
        PlaceNode(child.get());
}

void CResearchTreeWindow::MakeCell(ResearchTreeNode* node, int32_t vc, int32_t vr)
{
    const int32_t i = visibleColumns * vr + vc;
    if (i < 0 || size_t(i) >= cellButtons.size())
        return;
    const int32_t b = cellSize;
    // With a cell of 120 the pitch is 150 across and 160 down, so column 1, row 2 starts at
    // originX + 15 + 150 and originY + 20 + 320. The margins are half of the gaps between cells.
    const int32_t x = originX + b / 8 + vc * (b + b / 4), y = originY + b / 6 + vr * (b + b / 3);
    const UiRect r{x, y, x + b, y + b};
    auto* button = new CAnimButton;
    // If the button cannot be created the cell stays empty: its pointers remain null, and no
    // number, tip or line is made for it.
    if (!button->Create(kNodeStyle, r, this, kNodeItem + i, nullptr)) {
        button->Release();
        return;
    }
    button->Release(); // the window holds it
    cellButtons[size_t(i)] = button;
    cellNodes[size_t(i)] = node;
    if (node->researched)
        button->SetCheck(1);
    const auto& records = ParDatabase().ResearchRecords();
    if (size_t(node->researchId) < records.size())
        SetResearchModel(button, records[size_t(node->researchId)]);
    UiRect m;
    button->GetClientRect(m);
    char text[16];
    QueueNumberText(node->queueNumber, text);
    auto* number = new CStatic;
    CDialog* holder = button->Container() ? button->Container() : this;
    // The number takes the right third of the button along its bottom edge: 80 to 120 when the
    // button is 120 wide.
    if (number->Create(text, kResearchTreeWindowNumberStyle, UiRect{m.left + 2 * m.Width() / 3, m.bottom - L(kResearchTreeWindowLookText), m.right, m.bottom},
                       holder, kNumberItem + i, GetInterfaceScheme(kResearchTreeWindowLookText)))
        cellNumbers[size_t(i)] = number;
    number->Release();
    if (InterfaceSettings.showResearchTreeToolTips) {
        auto* tip = new CResearchTreeTip(node);
        if (CResearchTreeTip* old = std::exchange(cellTips[size_t(i)], nullptr)) {
            old->Close();
            old->Release();
        }
        // Unlike the buttons, an attached tip keeps the reference from new, which ClearGrid or the
        // destructor later releases.
        if (tip->AttachTo(button))
            cellTips[size_t(i)] = tip;
        else
            tip->Release();
    }
    AddConnectors(node, r, vc, vr);
    // A tip made above already shows the current values, so its first timer call need not make the
    // text again.
    node->tipDirty = 0;
}

// Equal x values mean a vertical line, anything else a horizontal one; the line is centred on the
// given coordinate. Where both line looks exist, the flags fit the joints: 1 starts a branch at
// the trunk's right edge, 2 starts a trunk below the horizontal line, 4 extends it to that line's
// lower edge.
void CResearchTreeWindow::AddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t flags)
{
    const bool both = HasLook(66) && HasLook(67);
    UiRect r;
    int32_t look;
    if (x1 == x2) {
        look = HasLook(67) ? 67 : 7;
        const int32_t t = W(look);
        if (both && flags) {
            const int32_t e = H(66) / 2 + H(66) % 2;
            if (flags & 2)
                y1 += e;
            if (flags & 4)
                y2 += e;
        }
        r = UiRect{x1 - t / 2, y1, x1 - t / 2 + t, y2};
    } else {
        look = HasLook(66) ? 66 : 7;
        const int32_t t = H(look);
        if (both && (flags & 1))
            x1 += W(67) / 2 + W(67) % 2;
        r = UiRect{x1, y1 - t / 2, x2, y1 - t / 2 + t};
    }
    auto* line = new CStatic;
    // The id follows from the number of lines kept so far, so a line that fails to be created
    // leaves no gap.
    if (line->Create("", kResearchTreeWindowItemStyle, r, this, kLineItem + int32_t(lines.size()), GetInterfaceScheme(look)))
        lines.push_back(line);
    line->Release();
}

// A node draws the lines to its children, and those to its parent only while the parent is hidden;
// otherwise the parent has drawn them already.
void CResearchTreeWindow::AddConnectors(const ResearchTreeNode* node, const UiRect& r, int32_t vc, int32_t vr)
{
    const int32_t b = cellSize, pitch = b + b / 3, ym = r.top + b / 2;
    const auto& children = node->children;
    // The gap between columns is a quarter of a cell, so the stub normally reaches the next cell.
    // In the last visible column it is cut near the edge of the area instead.
    const int32_t stubEnd = [&] {
        int32_t e = r.right + b / 4;
        if (vc >= visibleColumns - 1) {
            const int32_t limit =
                r.right + b / 8 + Scaled(5.0f) >= areaRight ? areaRight + Scaled(5.0f) : areaRight;
            e = std::min(e, limit);
        }
        return e;
    }();
    if (!children.empty())
        AddLine(r.right, ym, stubEnd, ym, 0);
    if (children.size() > 1) {
        const int32_t x = r.right + b / 8;
        // The last child is the lowest one, so its row ends the trunk. With a pitch of 160 and
        // that child two rows below the node, the trunk is 320 long; if the child is below the
        // view, the trunk runs to the area's bottom.
        const int32_t d = children.back()->row - scrollY;
        if (d < visibleRows)
            AddLine(x, ym, x, ym + pitch * (d - vr), 6);
        else
            AddLine(x, ym, x, areaBottom, 2);
        const int32_t count = std::min(int32_t(children.size()), visibleRows - vr);
        for (int32_t t = 1; t < count; ++t) {
            const int32_t yt = ym + pitch * (children[size_t(t)]->row - scrollY - vr);
            AddLine(x, yt, stubEnd, yt, 1);
        }
    }
    const ResearchTreeNode* parent = node->parent;
    if (!parent || parent->shownRow != -1)
        return;
    const auto& siblings = parent->children;
    size_t i = 0;
    while (i < siblings.size() && siblings[i].get() != node)
        ++i;
    if (i == siblings.size())
        return;
    // The first child shares its parent's row, so a straight stub to the left stands for the line
    // from the hidden parent.
    if (i == 0) {
        UiRect client;
        GetClientRect(client);
        AddLine(std::max(r.left - b / 4, client.left), ym, r.left, ym, 0);
    }
    // The trunk is drawn once, by the first sibling in view. Earlier siblings were placed before
    // this node, so their shown rows are current. A first child starts the trunk at its own
    // height, a later one at the top of the area, as the line comes from above.
    if (siblings.size() > 1 && (i == 0 || siblings[i - 1]->shownRow == -1)) {
        const int32_t x = r.left - b / 8;
        uint32_t flags = i == 0 ? 2 : 0;
        const int32_t from = i == 0 ? ym : originY;
        const int32_t lastRow = siblings.back()->row - scrollY;
        int32_t to = areaBottom;
        if (lastRow < visibleRows) {
            to = ym + pitch * (lastRow - vr);
            flags |= 4;
        }
        AddLine(x, from, x, to, flags);
    }
    if (i != 0)
        AddLine(r.left - b / 8, ym, r.left, ym, 1);
}

namespace {

// The first shown column or row after a step towards the end: one, or a page but not past the last page.
int32_t NextScroll(int32_t at, int32_t visible, int32_t total, int32_t byPage)
{
    if (!byPage)
        return at + 1;
    // With 4 visible of 10, a page from 0 goes to 4, and from 4 to 6 rather than 8, so that the
    // last page is full.
    return visible < total - at - visible ? at + visible : std::max(0, total - visible);
}

} // namespace

// Nothing moves once the last column is in view: with 6 visible of 10 and scrollX 4, the test 6 <
// 6 fails.
void CResearchTreeWindow::ScrollRight(int32_t byPage)
{
    if (visibleColumns < totalColumns - scrollX) {
        scrollX = NextScroll(scrollX, visibleColumns, totalColumns, byPage);
        ClearGrid();
        PlaceAll();
    }
    UpdateScrollButtons();
}

void CResearchTreeWindow::ScrollDown(int32_t byPage)
{
    if (visibleRows < totalRows - scrollY) {
        scrollY = NextScroll(scrollY, visibleRows, totalRows, byPage);
        ClearGrid();
        PlaceAll();
    }
    UpdateScrollButtons();
}

void CResearchTreeWindow::UpdateScrollButtons()
{
    SetScrollButtonActive(leftButton, scrollX >= 1, scrollerOption);
    SetScrollButtonActive(rightButton, visibleColumns + scrollX < totalColumns, scrollerOption);
    SetScrollButtonActive(upButton, scrollY >= 1, scrollerOption);
    SetScrollButtonActive(downButton, visibleRows + scrollY < totalRows, scrollerOption);
}

int32_t CResearchTreeWindow::DialogProc(CDialog* dialog, uint32_t message, int32_t id, int32_t parameter)
{
    auto* self = dynamic_cast<CResearchTreeWindow*>(dialog);
    return self ? self->Handle(message, id, parameter) : CDialog::DefaultProc(dialog, message, id, parameter);
}

int32_t CResearchTreeWindow::OnKeyReleased(int32_t key)
{
    // Escape is tested before the network pause, so the window can still be closed while the game
    // is paused.
    if (key == kResearchKeyEscape) {
        EndDialog(-1);
        return 1;
    }
    if (IsNetworkGamePaused())
        return 1;
    ResearchKeepAlive keep(this);
    if (CGameView* view = GetSessionTables().gameView) {
        int32_t pauseChanged = 0;
        // The game view gets the key first, and one that it handles does not scroll the tree.
        if (view->HandleDialogShortcut(int32_t(LastKeyScanCode), pauseChanged)) {
            if (pauseChanged)
                UpdatePauseText();
            return 1;
        }
    }
    if (IsResearchCommandKey(kResearchTreeWindowScrollUpCommand)) {
        if (scrollY >= 1)
            SetScroll(scrollX, scrollY - 1);
    } else if (IsResearchCommandKey(kResearchTreeWindowScrollDownCommand)) {
        ScrollDown(0);
    } else if (IsResearchCommandKey(kScrollLeftCommand)) {
        if (scrollX >= 1)
            SetScroll(scrollX - 1, scrollY);
    } else if (IsResearchCommandKey(kScrollRightCommand)) {
        ScrollRight(0);
    } else if (key == kKeyPageUp) {
        if (scrollY > 0)
            SetScroll(scrollX, std::max(0, scrollY - visibleRows));
    } else if (key == kKeyPageDown) {
        ScrollDown(1);
    } else if (key == kKeyEnd) {
        // Jumps to the last full page, 6 for 10 rows with 4 visible. If the whole tree fits, the
        // test fails, so the position cannot become negative.
        if (totalRows - scrollY > visibleRows)
            SetScroll(scrollX, totalRows - visibleRows);
    } else if (key == kKeyHome) {
        if (scrollY > 0)
            SetScroll(scrollX, 0);
    } else {
        return CDialog::DefaultProc(this, kMsgKeyUp, 0, key);
    }
    UpdateScrollButtons();
    return 1;
}

// A release that ends a drag is used up here, so scrolling with the right button does not cancel
// the research under the mouse.
int32_t CResearchTreeWindow::OnRightRelease(int32_t parameter)
{
    if (drag.EndsDrag())
        return 1;
    // The int16_t casts keep the sign of each half: 0xFFFE becomes -2, not 65534.
    const int32_t x = int16_t(parameter & 0xFFFF), y = int16_t(uint32_t(parameter) >> 16);
    for (size_t i = 0; i < cellButtons.size(); ++i) {
        CAnimButton* button = cellButtons[i];
        if (!button)
            continue;
        const UiRect& r = button->GetRect();
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
            continue;
        const ResearchTreeNode* node = cellNodes[i];
        if (node && !node->researched && InPlayerQueue(node->researchId))
            PostResearchCancel(node->researchId);
        break;
    }
    return 1;
}

int32_t CResearchTreeWindow::Handle(uint32_t message, int32_t id, int32_t parameter)
{
    switch (message) {
    case kMsgCommand: {
        // Closing comes before the pause test, as Escape does in OnKeyReleased.
        if (id == kClose) {
            EndDialog(-1);
            return 1;
        }
        if (IsNetworkGamePaused())
            return 1;
        ResearchKeepAlive keep(this);
        const bool shift = ResearchShiftHeld();
        switch (id) {
        case kSwitch:
            if (CGameView* view = GetSessionTables().gameView)
                view->SwitchResearchView(0);
            return 1;
        case kLeft:
            // With Shift a page may reach past the start, so the result is held at 0: from column
            // 2 with 6 visible it would be -4.
            if (scrollX >= 1)
                SetScroll(std::max(0, shift ? scrollX - visibleColumns : scrollX - 1), scrollY);
            break;
        case kRight:
            ScrollRight(shift ? 1 : 0);
            break;
        case kUp:
            if (scrollY >= 1)
                SetScroll(scrollX, std::max(0, shift ? scrollY - visibleRows : scrollY - 1));
            break;
        case kDown:
            ScrollDown(shift ? 1 : 0);
            break;
        default: {
            // The id leads back to the cell index set in MakeCell. An id outside the grid, or one
            // whose cell has no button, goes to the default handler.
            const int32_t i = id - kNodeItem;
            if (i < 0 || i >= visibleColumns * visibleRows || size_t(i) >= cellButtons.size() ||
                !cellButtons[size_t(i)])
                return CDialog::DefaultProc(this, message, id, parameter);
            const ResearchTreeNode* node = cellNodes[size_t(i)];
            if (!node || node->researched)
                return 1;
            if (InPlayerQueue(node->researchId))
                PostResearchPause(node->researchId);
            else
                PostResearchStart(node->researchId);
            return 1;
        }
        }
        UpdateScrollButtons();
        return 1;
    }
    case kMsgInit:
        return 1;
    case kMsgEnded:
        EndFrame();
        return 1;
    case kMsgKeyUp:
        return OnKeyReleased(parameter);
    case kMsgRButtonUp:
        if (IsNetworkGamePaused())
            return 1;
        return OnRightRelease(parameter);
    default:
        if (IsNetworkGamePaused())
            return 1;
        return CDialog::DefaultProc(this, message, id, parameter);
    }
}

// Returns 0 when the drag has no part in the move. While dragging, one call scrolls by at most one
// row and one column, and content follows the mouse: moving up shows lower rows.
int32_t CResearchTreeWindow::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    const int32_t step = drag.Move(x, y, flags);
    if (step != ResearchDrag::kDragging)
        return step == ResearchDrag::kNone ? 0 : 1;
    const int32_t b = cellSize;
    // The threshold is half a pitch: with a cell of 120, 80 down or 75 across. The anchor then
    // moves to the mouse, even at the edge of the tree, so the next step needs the full distance
    // again.
    if (std::abs(y - drag.dragY) >= (4 * b / 3) / 2) {
        if (y < drag.dragY)
            ScrollDown(0);
        else if (scrollY > 0)
            SetScroll(scrollX, scrollY - 1);
        drag.dragY = y;
    }
    if (std::abs(x - drag.dragX) >= 5 * b / 8) {
        if (x < drag.dragX)
            ScrollRight(0);
        else if (scrollX > 0)
            SetScroll(scrollX - 1, scrollY);
        drag.dragX = x;
    }
    return 1;
}
