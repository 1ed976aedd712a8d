// List boxes: sorted insertion, search with wrap, the selection modes, rows kept in place on insert and delete,
// the view's scroll bars, keys, double clicks and scrolling by dragging with the right button.
#include "fixtures/control_fixture.h"
#include "fixtures/interface_fixture.h"
#include "gameview/input.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace list_box_test {

// Drives list boxes inside a dialog and checks both what the list then holds and what it tells its
// parent. Add creates a list, Fill appends numbered items, and input arrives either as dispatched
// mouse events at screen points or as direct OnKeyDown calls. Results are read from the list's
// items, rows and bars, and from RecordedMessages, which Reports filters by message. That record
// keeps growing within a test, so it is cleared before a step whose messages are compared. The
// lists share one rectangle, so a test that clicks several closes the earlier one first.
constexpr uint32_t kPixelsVisible = 0x90000000;

// Returns the wparam and lparam of the matching messages in the order they were sent. For a
// selection change these are the control's id and the item's index, so {5, 1} is item 1 of the
// list with id 5.
std::vector<std::pair<uint32_t, int32_t>> Reports(uint32_t message)
{
    std::vector<std::pair<uint32_t, int32_t>> out;
    for (const RecordedMessage& m : RecordedMessages)
        if (m.message == message)
            out.emplace_back(m.wparam, m.lparam);
    return out;
}

class ListBoxTest : public ControlDialogTest
{
protected:
    // At (10, 10)-(210, 110): client 12-208 by 12-108.
    CListBox* Add(uint32_t style, int32_t id = 5)
    {
        auto* list = new CListBox;
        EXPECT_EQ(list->Create(kPixelsVisible | style, UiRect{10, 10, 210, 110}, dialog, id, nullptr), 1);
        // Gives up the test's own reference; the returned pointer is used afterwards, so it
        // depends on the dialog keeping the control.
        list->Release();
        return list;
    }
    static void Fill(CListBox* list, int32_t n)
    {
        // The numbers restart at 0 on each call while the items go to the end, so a second Fill
        // repeats texts already in the list.
        for (int32_t i = 0; i < n; ++i)
            list->InsertItem(list->GetCount(), ("item " + std::to_string(i)).c_str(), 0);
    }
    static std::string Text(CListBox* list, int32_t i)
    {
        CString t;
        list->GetItemText(i, t);
        return t.c_str();
    }
    // The centre of the row that shows item i.
    static std::pair<int32_t, int32_t> RowCentre(CListBox* list, int32_t i)
    {
        // Rows holds only the shown items, so the index is counted from the top item: with top 10,
        // item 11 is row 1. An item that is out of view makes at() throw, and one above the top
        // does too, since the negative difference becomes a huge size_t.
        const UiRect& r = list->Rows().at(size_t(i - list->GetTopIndex()))->GetRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    InterfaceFixture fixture;
};

TEST_F(ListBoxTest, SortedInsertionIsByteOrderAndStable)
{
    // Style 0x2 sorts: the items are all inserted at index 0 and still end up in order. Bytes are
    // compared, so "B" (66) comes before "a" (97), and the two equal "b" texts are both kept.
    CListBox* list = Add(0x2);
    for (const char* t : {"b", "a", "b", "B"})
        ASSERT_EQ(list->InsertItem(0, t, 0), 1);
    ASSERT_EQ(list->GetCount(), 4);
    EXPECT_EQ(Text(list, 0), "B");
    EXPECT_EQ(Text(list, 1), "a");
    EXPECT_EQ(Text(list, 2), "b");
    EXPECT_EQ(Text(list, 3), "b");
    // Positions outside the list are refused without changing it: inserting and deleting answer 0,
    // reading a text answers -1.
    EXPECT_EQ(list->InsertItem(-1, "x", 0), 0);
    EXPECT_EQ(list->InsertItem(6, "x", 0), 0);
    CString out;
    EXPECT_EQ(list->GetItemText(4, out), -1);
    EXPECT_EQ(list->DeleteString(4), 0);
}

TEST_F(ListBoxTest, SearchesWrapAndIgnoreCase)
{
    CListBox* list = Add(0);
    for (const char* t : {"xab", "Abc", "abd"})
        list->InsertItem(list->GetCount(), t, 0);
    // Each pair is a start and the expected find. The search begins after the start, so -1 looks
    // from item 0, and from 2 it wraps past "xab", which has "ab" but not at its beginning, to
    // item 1. A start of 3, equal to the count, or below -1 finds nothing.
    const std::pair<int32_t, int32_t> prefix[] = {{-1, 1}, {1, 2}, {2, 1}, {3, -1}, {-2, -1}};
    for (const auto& [start, found] : prefix)
        EXPECT_EQ(list->FindPrefix(start, "ab"), found) << start;
    EXPECT_EQ(list->FindStringExact(-1, "ABD"), 2);
    EXPECT_EQ(list->FindStringExact(-1, "ab"), -1);
    EXPECT_EQ(list->FindStringExact(2, "abd"), -1); // back at the start: not searched again
    // Unlike the find calls, this also makes the found item the current one.
    EXPECT_EQ(list->SelectString(-1, "abc"), 1);
    EXPECT_EQ(list->GetCurSel(), 1);
}

TEST_F(ListBoxTest, RowsFollowTheItemsAndTheVerticalBarComes)
{
    CListBox* list = Add(0);
    // The number of rows depends on the row height, so the tests count from it instead of a fixed
    // number.
    const int32_t fit = list->RowsThatFit();
    ASSERT_GT(fit, 2);
    Fill(list, fit);
    EXPECT_EQ(list->VScrollBar(), nullptr);
    EXPECT_EQ(int32_t(list->Rows().size()), fit);
    EXPECT_EQ(list->Rows()[0]->GetRect().right, 208);
    // One item more than fits brings the bar. The rows then end at the bar's left edge instead of
    // the client's 208, and the maximum is the count less the rows that fit, here 1.
    Fill(list, 1);
    ASSERT_NE(list->VScrollBar(), nullptr);
    EXPECT_EQ(list->Rows()[0]->GetRect().right, list->VScrollBar()->GetRect().left);
    EXPECT_EQ(list->VScrollBar()->GetRect().right, 208);
    EXPECT_EQ(list->VScrollBar()->Maximum(), 1);
    // Inserting above the shown rows keeps them showing the same items.
    Fill(list, fit);
    // With item 5 on top, an insertion at 0 pushes that item to index 6, so the top index and the
    // bar's position must both go up by one for the view to stand still.
    list->SetTopIndex(5);
    const std::string shown = list->Rows()[0]->text;
    ASSERT_EQ(list->InsertItem(0, "new", 0), 1);
    EXPECT_EQ(list->GetTopIndex(), 6);
    EXPECT_EQ(list->Rows()[0]->text, shown);
    EXPECT_EQ(list->VScrollBar()->GetPos(), 6);
    // Inserting inside them moves the rows below down by one row.
    CListRow* second = list->Rows()[1];
    ASSERT_EQ(list->InsertItem(7, "inside", 0), 1);
    EXPECT_EQ(list->Rows()[1]->text, "inside");
    EXPECT_EQ(list->Rows()[2], second);
    EXPECT_EQ(int32_t(list->Rows().size()), fit);
}

// Showing an item just below or above the shown rows moves the rows that stay; only the rows that come into
// view are made, and the rows look exactly as a list built afresh at that place would.
TEST_F(ListBoxTest, ShowingAnItemNextToTheShownRowsMovesTheRowsThatStay)
{
    CListBox* list = Add(0);
    const int32_t fit = list->RowsThatFit();
    ASSERT_GT(fit, 3);
    Fill(list, fit + 6);
    // Describes each row by text, vertical extent and flags, so that moved rows can be compared
    // with rebuilt ones.
    auto looks = [](CListBox* l) {
        std::vector<std::string> out;
        for (CListRow* row : l->Rows()) {
            const UiRect& r = row->GetRect();
            out.push_back(row->text + " " + std::to_string(r.top) + "-" + std::to_string(r.bottom) + " " +
                          std::to_string(row->flags));
        }
        return out;
    };
    // Each pair is the item to show and the top expected after it. An item below the view goes to
    // the last row, so the top is the item less fit plus 1: fit + 2 gives 3. An item above the
    // view becomes the top itself. The steps build on each other, giving shifts of 1, 2, -2 and
    // -1.
    const std::pair<int32_t, int32_t> moves[] = {{fit, 1}, {fit + 2, 3}, {1, 1}, {0, 0}};
    for (const auto& [shown, top] : moves) {
        SCOPED_TRACE(shown);
        const int32_t from = list->GetTopIndex();
        // A copy is needed, because the list changes its own vector when it scrolls.
        const std::vector<CListRow*> before = list->Rows();
        list->EnsureVisible(shown);
        ASSERT_EQ(list->GetTopIndex(), top);
        EXPECT_EQ(list->VScrollBar()->GetPos(), top);
        const std::vector<CListRow*>& after = list->Rows();
        ASSERT_EQ(int32_t(after.size()), fit);
        const int32_t shift = top - from;
        // Row k now shows what row k + shift showed before. With a shift of 2, row 0 must be the
        // former row 2; indexes outside 0 to fit - 1 belong to rows that have just come into view
        // and are skipped.
        for (int32_t k = 0; k < fit; ++k)
            if (k + shift >= 0 && k + shift < fit)
                EXPECT_EQ(after[size_t(k)], before[size_t(k + shift)]) << "row " << k << " was made anew";
        const std::vector<std::string> moved = looks(list);
        list->SetTopIndex(top); // built afresh
        EXPECT_EQ(looks(list), moved);
    }
    // A jump past every shown row makes them all.
    list->EnsureVisible(fit + 5);
    // Item fit + 5 is the last one and sits on the last row, which puts item 6 on top.
    EXPECT_EQ(list->GetTopIndex(), 6);
    EXPECT_EQ(list->Rows().front()->text, "item 6");
    EXPECT_EQ(list->Rows().back()->text, "item " + std::to_string(fit + 5));
}

TEST_F(ListBoxTest, DeletingMovesTheCurrentItem)
{
    CListBox* list = Add(0);
    Fill(list, 5);
    ASSERT_EQ(list->SetCurSel(3), 3);
    // Deleting below the current index moves it from 3 to 2, so it still names the same item;
    // deleting the current item itself leaves none, -1.
    ASSERT_EQ(list->DeleteString(1), 1); // items 0, 2, 3, 4
    EXPECT_EQ(list->GetCurSel(), 2);
    ASSERT_EQ(list->DeleteString(2), 1); // items 0, 2, 4
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->Rows().size(), 3u);
    EXPECT_EQ(list->Rows()[2]->text, "item 4");
    // The rows close up after a deletion: the third row starts two row heights below the client's
    // top, 12.
    EXPECT_EQ(list->Rows()[2]->GetRect().top, 12 + 2 * list->RowHeight());
}

TEST_F(ListBoxTest, BarStylesAndTheCorner)
{
    // Style 0x200000 keeps the vertical bar even when there is nothing to scroll; it is then
    // disabled rather than removed, and emptying the list brings it back to that state.
    CListBox* always = Add(0x200000, 6);
    ASSERT_NE(always->VScrollBar(), nullptr);
    EXPECT_TRUE(always->VScrollBar()->GetState() & kControlDisabled);
    Fill(always, always->RowsThatFit() + 3);
    EXPECT_FALSE(always->VScrollBar()->GetState() & kControlDisabled);
    always->ResetContent();
    ASSERT_NE(always->VScrollBar(), nullptr);
    EXPECT_TRUE(always->VScrollBar()->GetState() & kControlDisabled);
    EXPECT_EQ(always->GetCurSel(), -1);
    always->OnClose();

    CListBox* list = Add(0);
    // A text wider than the client brings the horizontal bar, which spans the full width until a
    // vertical bar takes its right end and the corner fills the gap.
    list->InsertItem(0, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 0);
    ASSERT_NE(list->HScrollBar(), nullptr);
    EXPECT_EQ(list->HScrollBar()->GetRect().right, 208);
    Fill(list, list->RowsThatFit() + 2);
    ASSERT_NE(list->VScrollBar(), nullptr);
    ASSERT_NE(list->Corner(), nullptr);
    EXPECT_EQ(list->HScrollBar()->GetRect().right, list->VScrollBar()->GetRect().left);
    // Deletes from the end so that the wide item 0 survives; the count check stops the loop before
    // that item goes, as the horizontal bar depends on it.
    while (list->VScrollBar() != nullptr && list->GetCount() > 1)
        list->DeleteString(list->GetCount() - 1);
    EXPECT_EQ(list->VScrollBar(), nullptr);
    EXPECT_EQ(list->Corner(), nullptr);
    ASSERT_NE(list->HScrollBar(), nullptr);
    EXPECT_EQ(list->HScrollBar()->GetRect().right, 208);
    // The horizontal bar moves the rows' text.
    list->OnScroll(list->HScrollBar(), 30);
    EXPECT_EQ(list->Rows()[0]->offset, 30);
    // The horizontal offset travels in the text flags from bit 12 upwards.
    EXPECT_EQ(list->Rows()[0]->GetTextFlags(), 0xA0u | 4u | 30u << 12);
}

TEST_F(ListBoxTest, SingleSelectionByMouseAndKeys)
{
    CListBox* list = Add(0);
    Fill(list, 3);
    auto [x, y] = RowCentre(list, 1);
    DispatchLButtonDown(x, y, 1);
    DispatchLButtonUp(x, y, 0);
    EXPECT_EQ(list->GetCurSel(), 1);
    // Bit 0 of the visual state is set for a row that is not selected, so the selected row has the
    // lower number.
    EXPECT_EQ(list->Rows()[1]->GetVisualState(), 0); // style 0, selected
    EXPECT_EQ(list->Rows()[0]->GetVisualState(), 1);
    EXPECT_EQ(Reports(kMsgSelectionChanged), (std::vector<std::pair<uint32_t, int32_t>>{{5, 1}}));
    RecordedMessages.clear();
    EXPECT_EQ(list->OnKeyDown(VirtualKeyCode(kVkDown), 0), 1);
    // A key that cannot move the selection answers 0 and reports nothing, which is why only items
    // 2 and 0 appear in the reports below.
    EXPECT_EQ(list->OnKeyDown(VirtualKeyCode(kVkDown), 0), 0); // already the last
    EXPECT_EQ(list->OnKeyDown(VirtualKeyCode(kVkPageUp), 0), 1);
    EXPECT_EQ(Reports(kMsgSelectionChanged), (std::vector<std::pair<uint32_t, int32_t>>{{5, 2}, {5, 0}}));
    EXPECT_EQ(list->SetCurSel(3), -1);
    EXPECT_EQ(list->SetCurSel(-2), -1);
    // Clearing the selection answers -1, just as a refused index does, so only GetCurSel shows
    // that it was cleared.
    EXPECT_EQ(list->SetCurSel(-1), -1);
    EXPECT_EQ(list->GetCurSel(), -1);
}

// Home and End reach the ends of a long list as Page Up and Page Down do, in single and extended selection alike:
// the item is selected, shown and reported; at that end already the key does nothing.
TEST_F(ListBoxTest, HomeAndEndGoToTheEndsOfTheList)
{
    struct Case
    {
        uint32_t style;
        int32_t key;
        int32_t expected;
    };
    const Case cases[] = {
        {0, kVkEnd, 29},     {0, kVkHome, 0},     {0, kVkPageDown, 29},     {0, kVkPageUp, 0},
        {0x800, kVkEnd, 29}, {0x800, kVkHome, 0}, {0x800, kVkPageDown, 29}, {0x800, kVkPageUp, 0},
    };
    int32_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style) + " key " + std::to_string(c.key));
        CListBox* list = Add(c.style, id++);
        Fill(list, 30);
        auto [x, y] = RowCentre(list, 2);
        DispatchLButtonDown(x, y, 1);
        DispatchLButtonUp(x, y, 0);
        // Scrolled only after the click, since the click aims at item 2 while the top is still 0.
        // Item 2 is now the top row, with items out of view on both sides.
        list->SetTopIndex(2);
        ASSERT_EQ(list->GetCurSel(), 2);
        RecordedMessages.clear();
        EXPECT_EQ(list->OnKeyDown(VirtualKeyCode(c.key), 0), 1);
        EXPECT_EQ(list->GetCurSel(), c.expected);
        const int32_t top = list->GetTopIndex();
        EXPECT_TRUE(c.expected >= top && c.expected < top + int32_t(list->Rows().size())) << "shown";
        if (c.style == 0) {
            // The id was already advanced when the list was made, so this list's own id is one
            // less.
            EXPECT_EQ(Reports(kMsgSelectionChanged),
                      (std::vector<std::pair<uint32_t, int32_t>>{{uint32_t(id - 1), c.expected}}));
            RecordedMessages.clear();
            EXPECT_EQ(list->OnKeyDown(VirtualKeyCode(c.key), 0), 0) << "already there";
            EXPECT_TRUE(Reports(kMsgSelectionChanged).empty());
        } else {
            // In extended selection the current item and the selected items are separate, so the
            // test also checks that the key selected the target and deselected item 2.
            EXPECT_EQ(list->GetSel(c.expected), 1);
            EXPECT_EQ(list->GetSel(2), 0);
        }
        list->OnClose();
    }
}

TEST_F(ListBoxTest, StyleBytesPickTheRowState)
{
    CListBox* list = Add(0);
    list->InsertItem(0, "plain", 0);
    list->InsertItem(1, "red", 2);
    // The style byte is kept in bits 8 and up with 0x80 added. The visual state drops that 0x80:
    // style 2 gives 0x201 when not selected and 0x200 when selected.
    EXPECT_EQ(list->Rows()[1]->flags, (0x82u << 8) | kRowNotSelected);
    EXPECT_EQ(list->Rows()[1]->GetVisualState(), 0x201);
    list->SetCurSel(1);
    EXPECT_EQ(list->Rows()[1]->GetVisualState(), 0x200);
    CListBox* coded = Add(kStyleBorder, 8);
    coded->InsertItem(0, "<r255>x", 0);
    coded->SetRightAligned(1);
    EXPECT_EQ(coded->Rows()[0]->GetTextFlags(), 0xE0u | 8u);
}

TEST_F(ListBoxTest, MultipleAndNoSelection)
{
    CListBox* multiple = Add(0x8);
    Fill(multiple, 3);
    // Style 0x8 has no current item, so the calls that would set one answer -1, even for a text
    // that is in the list.
    EXPECT_EQ(multiple->SetCurSel(1), -1);
    EXPECT_EQ(multiple->GetCurSel(), -1);
    EXPECT_EQ(multiple->SelectString(-1, "item 1"), -1);
    auto [x, y] = RowCentre(multiple, 2);
    DispatchLButtonDown(x, y, 1);
    DispatchLButtonUp(x, y, 0);
    EXPECT_EQ(multiple->GetSel(2), 1);
    DispatchLButtonDown(x, y, 1);
    DispatchLButtonUp(x, y, 0);
    EXPECT_EQ(multiple->GetSel(2), 0);
    // Index -1 addresses every item at once. Selecting from code sends no report, so the two
    // counted below come from the two clicks.
    multiple->SetSel(-1, 1);
    EXPECT_EQ(multiple->GetSel(0) + multiple->GetSel(1) + multiple->GetSel(2), 3);
    EXPECT_EQ(Reports(kMsgSelectionChanged).size(), 2u);
    multiple->OnClose();

    // With style 0x4000 a click neither selects nor reports.
    CListBox* none = Add(0x4000, 9);
    Fill(none, 3);
    RecordedMessages.clear();
    std::tie(x, y) = RowCentre(none, 1);
    DispatchLButtonDown(x, y, 1);
    DispatchLButtonUp(x, y, 0);
    EXPECT_TRUE(Reports(kMsgSelectionChanged).empty());
    EXPECT_EQ(none->GetSel(1), 0);
}

TEST_F(ListBoxTest, ExtendedSelectionWithShiftAndControl)
{
    CListBox* list = Add(0x800);
    Fill(list, 6);
    // The modifiers go with both press and release; the left button's bit, 1, is set only on the
    // press.
    auto click = [&](int32_t i, uint32_t modifiers) {
        auto [x, y] = RowCentre(list, i);
        DispatchLButtonDown(x, y, 1 | modifiers);
        DispatchLButtonUp(x, y, modifiers);
    };
    auto selected = [&] {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (list->GetSel(i))
                out.push_back(i);
        return out;
    };
    click(0, 0);
    click(3, kInputShift); // the anchor is item 0: a plain click
    EXPECT_EQ(selected(), (std::vector<int32_t>{3}));
    EXPECT_EQ(list->GetCurSel(), 3);
    RecordedMessages.clear();
    click(5, kInputShift);
    EXPECT_EQ(selected(), (std::vector<int32_t>{3, 4, 5}));
    // Item 3 was selected already and gives no report. Items 4 and 5 give one each as the range
    // reaches them, and the clicked item 5 is reported once more at the end.
    EXPECT_EQ(Reports(kMsgSelectionChanged), (std::vector<std::pair<uint32_t, int32_t>>{{5, 4}, {5, 5}, {5, 5}}));
    // Control flips the clicked item alone and makes it current, leaving the rest of the selection
    // as it was.
    click(1, kInputControl);
    EXPECT_EQ(selected(), (std::vector<int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(list->GetCurSel(), 1);
    click(2, 0);
    EXPECT_EQ(selected(), (std::vector<int32_t>{2}));
    // Keys: Shift moves and flips, a plain key moves the selection.
    list->OnKeyDown(VirtualKeyCode(kVkDown), kInputShift);
    EXPECT_EQ(selected(), (std::vector<int32_t>{2, 3}));
    list->OnKeyDown(VirtualKeyCode(kVkPageDown), 0);
    // A plain key deselects only the item it leaves, here 3, so item 2 stays selected. A plain
    // click, as on item 2 above, clears all the others.
    EXPECT_EQ(selected(), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(list->GetCurSel(), 5);
}

TEST_F(ListBoxTest, EnterAndDoubleClickSend515)
{
    CListBox* list = Add(0);
    Fill(list, list->RowsThatFit() * 3);
    list->SetCurSel(0);
    list->SetTopIndex(10); // the current row is out of view
    RecordedMessages.clear();
    list->OnKeyDown(CharacterKeyCode(13), 0);
    // Enter acts as a double click on the current row, so with item 0 scrolled out of view nothing
    // is sent.
    EXPECT_TRUE(Reports(kMsgLButtonDblClk).empty());
    list->SetCurSel(11);
    auto [x, y] = RowCentre(list, 11);
    list->OnKeyDown(CharacterKeyCode(13), 0);
    ASSERT_EQ(Reports(kMsgLButtonDblClk).size(), 1u);
    // The message from the key carries the centre of the current row as its point, as if the
    // pointer had been there.
    EXPECT_EQ(Reports(kMsgLButtonDblClk)[0].second, PointParam(x, y));
    DispatchLButtonDblClk(x, y, 1);
    EXPECT_EQ(Reports(kMsgLButtonDblClk).size(), 2u);
    // Keys that scroll report the new top.
    RecordedMessages.clear();
    list->OnKeyDown(VirtualKeyCode(kVkPageDown), 0);
    EXPECT_EQ(Reports(kMsgScrollFinal).size(), 1u);
    // The last item becomes current and sits on the last row, so the top is the largest one
    // possible.
    EXPECT_EQ(list->GetTopIndex(), list->GetCount() - list->RowsThatFit());
}

TEST_F(ListBoxTest, RightButtonDragScrollsPastTheThreshold)
{
    CListBox* list = Add(0);
    Fill(list, list->RowsThatFit() * 3);
    list->SetTopIndex(10);
    const int32_t h = list->RowHeight();
    // A short drag: no scrolling, 517 on release.
    DispatchMouseMove(100, 50, 2);
    // Flag 2 is the right button held down. The first move sets the origin, and 3 pixels across
    // and 1 down from it are too few to start scrolling, so the release still counts as a right
    // click.
    DispatchMouseMove(103, 51, 2);
    DispatchRButtonUp(103, 51, 0);
    EXPECT_EQ(list->GetTopIndex(), 10);
    ASSERT_EQ(Reports(kMsgRButtonUp).size(), 1u);
    EXPECT_EQ(Reports(kMsgRButtonUp)[0].second, PointParam(103, 51));
    RecordedMessages.clear();
    // A long one: two rows down scrolls two items back, the pointer returns to the origin.
    DispatchMouseMove(100, 50, 0);
    DispatchMouseMove(100, 50, 2);
    DispatchMouseMove(100, 50 + 2 * h, 2);
    // The items follow the pointer: dragging down by two rows brings earlier items into view,
    // taking the top from 10 to 8.
    EXPECT_EQ(list->GetTopIndex(), 8);
    // MouseY holds eight units to the pixel, so this is the origin's 50.
    EXPECT_EQ(MouseY, 50 * 8);
    EXPECT_EQ(Reports(kMsgScrollFinal), (std::vector<std::pair<uint32_t, int32_t>>{{5, 8}}));
    DispatchRButtonUp(100, 50 + 2 * h, 0);
    // A drag that scrolled swallows the right click, and the release must clear both drag bits so
    // that the next press starts afresh.
    EXPECT_TRUE(Reports(kMsgRButtonUp).empty());
    EXPECT_EQ(list->GetState() & (kListDragArmed | kListDragging), 0u);
}

TEST_F(ListBoxTest, VerticalBarScrollsTheList)
{
    CListBox* list = Add(0);
    // Ten items beyond the view leave room for the steps below; the top can go up to 10.
    Fill(list, list->RowsThatFit() + 10);
    CViewScrollBar* bar = list->VScrollBar();
    ASSERT_NE(bar, nullptr);
    const UiRect r = bar->GetRect();
    // A press on the bar's last line part, then moves on it: one item each.
    DispatchLButtonDown(r.left + 8, r.bottom - 2, 1);
    DispatchMouseMove(r.left + 8, r.bottom - 2, 1);
    DispatchMouseMove(r.left + 8, r.bottom - 1, 1);
    DispatchLButtonUp(r.left + 8, r.bottom - 1, 0);
    EXPECT_EQ(list->GetTopIndex(), 2);
    EXPECT_EQ(list->Rows()[0]->text, "item 2");
    // The bar must let go of the mouse on release, or later mouse events would still go to it.
    EXPECT_EQ(list->CapturingChild(), nullptr);
    EXPECT_EQ(Reports(kMsgScrollFinal), (std::vector<std::pair<uint32_t, int32_t>>{{5, 1}, {5, 2}}));
}

} // namespace list_box_test
