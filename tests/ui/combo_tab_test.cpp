// Combo boxes (opening, choosing by mouse and by key, the edit's messages, disabled combos) and tab controls
// (adding and removing pages, the current tab, the dialog's veto, hot characters).
#include "fixtures/control_fixture.h"
#include "fixtures/interface_fixture.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/interface_tables.h"
#include "ui/popup_dialog.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace combo_tab_test {

constexpr uint32_t kPixelsVisible = 0x90000000;

int32_t Count(uint32_t message)
{
    int32_t n = 0;
    for (const RecordedMessage& m : RecordedMessages)
        n += m.message == message ? 1 : 0;
    return n;
}

class ComboTabTest : public ControlDialogTest
{
protected:
    CComboBox* AddCombo(uint32_t kind, int32_t id = 12)
    {
        auto* combo = new CComboBox;
        EXPECT_EQ(combo->Create(kPixelsVisible | kind, UiRect{20, 20, 220, 160}, dialog, id, nullptr), 1);
        combo->Release();
        return combo;
    }
    static void Click(int32_t x, int32_t y)
    {
        DispatchLButtonDown(x, y, 1);
        DispatchLButtonUp(x, y, 0);
        DispatchClick(x, y, 0);
    }
    static void ClickCentre(CWindow* w)
    {
        const UiRect& r = w->GetRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    CDialog* MakePage(const char* title)
    {
        auto* page = new CDialog;
        EXPECT_EQ(page->Create(kDialogStylePixels | kDialogStyleFrameless, UiRect{0, 0, 100, 60}, nullptr), 1);
        (void)title;
        return page;
    }
    InterfaceFixture fixture;
};

TEST_F(ComboTabTest, DropDownPartsAndOpening)
{
    CComboBox* combo = AddCombo(2);
    ASSERT_NE(combo->Edit(), nullptr);
    ASSERT_NE(combo->Button(), nullptr);
    ASSERT_NE(combo->List(), nullptr);
    EXPECT_EQ(combo->Edit()->GetParent(), combo);
    EXPECT_EQ(combo->List()->GetParent(), combo);
    EXPECT_EQ(combo->Button()->GetParent(), combo);
    EXPECT_FALSE(combo->IsListOpen());
    EXPECT_EQ(combo->List()->GetRect().top, combo->Edit()->GetRect().bottom);
    // An empty list opens with nothing selected.
    ClickCentre(combo->Button());
    EXPECT_TRUE(combo->IsListOpen());
    EXPECT_EQ(combo->List()->GetCurSel(), -1);
    ClickCentre(combo->Button());
    EXPECT_FALSE(combo->IsListOpen());
    for (const char* t : {"red", "green", "blue"})
        combo->List()->InsertItem(combo->List()->GetCount(), t, 0);
    ClickCentre(combo->Button());
    EXPECT_TRUE(combo->IsListOpen());
    EXPECT_EQ(combo->List()->GetCurSel(), 0);
}

// A chosen text wider than the edit line must stay in view: a scroll bar would cover the single line. Colour
// codes are read as codes only in a combo that asks for coded text (the border style).
TEST_F(ComboTabTest, ALongChoiceStaysVisibleAndCodesFollowTheStyle)
{
    const char* longText = "<0xff0000ff>*<*>A game type whose name is far wider than the box";
    for (const uint32_t coded : {0u, kStyleBorder}) {
        SCOPED_TRACE(coded);
        auto* combo = new CComboBox;
        ASSERT_EQ(combo->Create(kPixelsVisible | coded | 3, UiRect{20, 20, 80, 160}, dialog, coded ? 15 : 14, nullptr),
                  1);
        combo->Release();
        combo->List()->InsertItem(0, longText, 0);
        EXPECT_EQ(combo->SetCurSel(0), 0);
        EXPECT_STREQ(combo->GetText(), longText);
        EXPECT_EQ(combo->Edit()->HScrollBar(), nullptr);
        EXPECT_EQ(combo->Edit()->VScrollBar(), nullptr);
        EXPECT_EQ(combo->Edit()->GetTextFlags() >> 12 & 0x3FF, 0u) << "the text starts at its first character";
        EXPECT_EQ((combo->Edit()->GetTextFlags() & kTextTags) != 0, coded != 0);
        EXPECT_EQ((combo->List()->GetState() & kListCoded) != 0, coded != 0);
    }
}

// Records the order in which its dialog draws it.
class DrawOrderCombo : public CComboBox
{
public:
    explicit DrawOrderCombo(std::vector<int32_t>& drawn) : log(drawn) {}
    void Draw(uint32_t drawFlags) override
    {
        log.push_back(GetId());
        CComboBox::Draw(drawFlags);
    }

private:
    std::vector<int32_t>& log;
};

// Combos stacked in a column (the set-up screen's players): an open drop-down list reaches over the combos below it
// and must be drawn after them, or their lines cover its first entries. Closed, every combo keeps its place.
TEST_F(ComboTabTest, AnOpenDropDownListIsDrawnOverTheCombosAfterIt)
{
    std::vector<int32_t> drawn;
    std::vector<CComboBox*> combos;
    for (int32_t k = 0; k < 3; ++k) {
        auto* combo = new DrawOrderCombo(drawn);
        ASSERT_EQ(
            combo->Create(kPixelsVisible | 3, UiRect{20, 20 + 24 * k, 220, 160 + 24 * k}, dialog, 30 + k, nullptr), 1);
        combo->Release();
        for (const char* t : {"None", "Raider", "Steady"})
            combo->List()->InsertItem(combo->List()->GetCount(), t, 0);
        combos.push_back(combo);
    }
    ASSERT_GT(combos[0]->List()->GetRect().bottom, combos[1]->Edit()->GetRect().bottom) << "the fixture must overlap";
    dialog->UpdateLook();
    ASSERT_FALSE(dialog->Looks().empty());
    dialog->Draw(0);
    EXPECT_EQ(drawn, (std::vector<int32_t>{30, 31, 32}));
    ClickCentre(combos[0]->Button());
    ASSERT_TRUE(combos[0]->IsListOpen());
    drawn.clear();
    dialog->Draw(0);
    EXPECT_EQ(drawn, (std::vector<int32_t>{31, 32, 30}));
    // The open list keeps the clicks in its area, over the next combo's line.
    ASSERT_FALSE(combos[0]->List()->Rows().empty());
    ClickCentre(combos[0]->List()->Rows()[2]);
    EXPECT_FALSE(combos[0]->IsListOpen());
    EXPECT_STREQ(combos[0]->GetText(), "Steady");
    EXPECT_FALSE(combos[1]->IsListOpen());
    drawn.clear();
    dialog->Draw(0);
    EXPECT_EQ(drawn, (std::vector<int32_t>{30, 31, 32}));
}

// An item made after a drop-down combo and standing where its list opens (a button under the set-up screen's
// choices): the open list is drawn over it, so the point is the list's, and a click there picks the list's entry;
// the pick closes the list, and the release that follows must not press the button uncovered under it.
TEST_F(ComboTabTest, AClickOnAnOpenListOverALaterItemPicksTheListsEntry)
{
    CComboBox* combo = AddCombo(3);
    for (const char* t : {"red", "green", "blue", "black"})
        combo->List()->InsertItem(combo->List()->GetCount(), t, 0);
    const int32_t below = combo->Edit()->GetRect().bottom;
    auto* button = new CButton;
    ASSERT_EQ(button->Create("Start", kPixelsVisible, UiRect{20, below, 220, below + 60}, dialog, 40, nullptr), 1);
    button->Release();
    ClickCentre(combo->Button());
    ASSERT_TRUE(combo->IsListOpen());
    ASSERT_GE(combo->List()->Rows().size(), 2u);
    const UiRect row = combo->List()->Rows()[1]->GetRect();
    const int32_t x = (row.left + row.right) / 2, y = (row.top + row.bottom) / 2;
    ASSERT_TRUE(button->HitTest(x, y)) << "the fixture must overlap";
    EXPECT_EQ(dialog->ChildFromPoint(x, y), combo) << "the item drawn on top is hit first";
    RecordedMessages.clear();
    ClickCentre(combo->List()->Rows()[1]);
    EXPECT_FALSE(combo->IsListOpen());
    EXPECT_STREQ(combo->GetText(), "green");
    for (const RecordedMessage& m : RecordedMessages)
        EXPECT_FALSE(m.message == kMsgCommand && m.wparam == 40) << "the button under the list was pressed";
}

TEST_F(ComboTabTest, ChoosingByKeyKeepsTheListOpenByMouseClosesIt)
{
    CComboBox* combo = AddCombo(2);
    for (const char* t : {"red", "green", "blue"})
        combo->List()->InsertItem(combo->List()->GetCount(), t, 0);
    ClickCentre(combo->Button());
    ASSERT_TRUE(combo->IsListOpen());
    RecordedMessages.clear();
    DispatchKeyDown(VirtualKeyCode(0x28), 0); // Down
    EXPECT_TRUE(combo->IsListOpen());
    EXPECT_STREQ(combo->GetText(), "green");
    EXPECT_EQ(Count(kMsgComboChanged), 1);
    ASSERT_EQ(combo->List()->Rows().size(), 3u);
    ClickCentre(combo->List()->Rows()[2]);
    EXPECT_FALSE(combo->IsListOpen());
    EXPECT_STREQ(combo->GetText(), "blue");
    EXPECT_EQ(Count(kMsgComboChanged), 2);
    for (const RecordedMessage& m : RecordedMessages)
        if (m.message == kMsgComboChanged) {
            EXPECT_EQ(m.wparam, 12);
            EXPECT_EQ(m.lparam, 0);
        }
    // Enter in the open list closes it.
    ClickCentre(combo->Button());
    ASSERT_TRUE(combo->IsListOpen());
    DispatchKeyDown(CharacterKeyCode(13), 0);
    EXPECT_FALSE(combo->IsListOpen());
    EXPECT_EQ(combo->SetCurSel(0), 0);
    EXPECT_STREQ(combo->GetText(), "red");
}

// Only the drop-down list opens on a click into its edit: the editable kinds keep the caret there, so typing lands in
// the box (the connection screen's address box is an editable drop-down). The arrow opens both drop-down kinds.
TEST_F(ComboTabTest, AClickInTheEditOpensOnlyADropDownListTheOthersTakeTheTyping)
{
    struct Case
    {
        uint32_t kind;
        bool editOpens;
        const char* typed; // what the box holds after the click and "xy"
    };
    const Case cases[] = {{1, true, "xy"}, {2, false, "xy"}, {3, true, ""}};
    int32_t id = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CComboBox* combo = AddCombo(c.kind, id++);
        for (const char* t : {"one", "two"})
            combo->List()->InsertItem(combo->List()->GetCount(), t, 0);
        EXPECT_EQ(combo->Button() == nullptr, c.kind == 1);
        EXPECT_EQ((combo->Edit()->GetState() & kEditReadOnly) != 0, c.kind == 3);
        ClickCentre(combo->Edit());
        EXPECT_EQ(combo->IsListOpen(), c.editOpens) << "a simple combo always shows its list";
        RecordedMessages.clear();
        DispatchKeyDown(CharacterKeyCode('x'), 0);
        DispatchKeyDown(CharacterKeyCode('y'), 0);
        EXPECT_STREQ(combo->GetText(), c.typed);
        if (c.kind != 3) {
            EXPECT_EQ(RecordedCommands().front(), (std::pair<uint32_t, int32_t>{kMsgChar, combo->GetId()}))
                << "the edit's messages reach the dialog with the combo's id";
            EXPECT_EQ(Count(kMsgComboChanged), 2);
        }
        if (combo->Button() != nullptr) {
            ClickCentre(combo->Button());
            EXPECT_NE(combo->IsListOpen(), c.editOpens) << "the arrow toggles the list";
            if (c.kind == 2) {
                // A click back into the edit closes the list and the typing goes on where it was.
                ASSERT_TRUE(combo->IsListOpen());
                ClickCentre(combo->Edit());
                EXPECT_FALSE(combo->IsListOpen());
                DispatchKeyDown(CharacterKeyCode('z'), 0);
                EXPECT_EQ(std::string(combo->GetText()).find('z') != std::string::npos, true) << combo->GetText();
            }
        }
        combo->ShowItem(0); // out of the next case's way
    }
}

TEST_F(ComboTabTest, DisabledComboRefusesHitsAndDoesNotOpen)
{
    CComboBox* combo = AddCombo(2);
    combo->List()->InsertItem(0, "one", 0);
    combo->Enable(0);
    const UiRect& b = combo->Button()->GetRect();
    EXPECT_EQ(combo->ChildFromPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2), nullptr);
    combo->ToggleList();
    EXPECT_FALSE(combo->IsListOpen());
    combo->Enable(1);
    combo->ToggleList();
    EXPECT_TRUE(combo->IsListOpen());
    // Losing the focus closes it.
    dialog->SetFocusChild(nullptr, 0);
    EXPECT_FALSE(combo->IsListOpen());
}

// A drop-down list opens under its line unless it would run past the screen's bottom (a box low on a small
// screen); then it opens over the line. Away from the screen's bottom it stays over the line while the room under
// the line lies past its dialog's edge, where a click would miss it.
TEST_F(ComboTabTest, AListThatWouldPassTheScreensBottomOpensOverItsLine)
{
    const int32_t screen = InterfaceTables.screenHeight;
    dialog->MoveBy(0, screen - dialog->GetRect().bottom);
    auto* combo = new CComboBox;
    ASSERT_EQ(combo->Create(kPixelsVisible | 3, UiRect{20, screen - 60, 220, screen + 40}, dialog, 16, nullptr), 1);
    combo->Release();
    for (const char* t : {"one", "two", "three"})
        combo->List()->InsertItem(combo->List()->GetCount(), t, 0);
    const int32_t height = combo->List()->GetRect().Height();
    ClickCentre(combo->Button());
    ASSERT_TRUE(combo->IsListOpen());
    EXPECT_EQ(combo->List()->GetRect().bottom, combo->Edit()->GetRect().top);
    EXPECT_EQ(combo->List()->GetRect().Height(), height);
    ClickCentre(combo->List()->Rows()[1]);
    EXPECT_STREQ(combo->GetText(), "two");
    dialog->MoveBy(0, -dialog->GetRect().top);
    ClickCentre(combo->Button());
    ASSERT_TRUE(combo->IsListOpen());
    ASSERT_GT(combo->Edit()->GetRect().bottom + height, dialog->GetRect().bottom);
    EXPECT_EQ(combo->List()->GetRect().bottom, combo->Edit()->GetRect().top);
}

// A list is opened where it is seen whole and takes its clicks: a window drawn over the dialog (a bar at the foot
// of the screen) that would hide its lower rows sends it over the line; with the bar gone it opens under the line.
TEST_F(ComboTabTest, AListThatABarDrawnOverItWouldHideOpensOverItsLine)
{
    auto* combo = new CComboBox;
    ASSERT_EQ(combo->Create(kPixelsVisible | 3, UiRect{20, 150, 220, 250}, dialog, 16, nullptr), 1);
    combo->Release();
    for (const char* t : {"one", "two", "three", "four"})
        combo->List()->InsertItem(combo->List()->GetCount(), t, 0);
    const int32_t lineBottom = combo->Edit()->GetRect().bottom;
    const int32_t height = combo->List()->GetRect().Height();
    ASSERT_LE(lineBottom + height, dialog->GetRect().bottom) << "the list fits the dialog under its line";
    // The bar covers the list's last row only.
    auto* bar = new CWindow;
    ASSERT_EQ(bar->Create(UiRect{0, lineBottom + height - 4, 400, lineBottom + height + 20}, GetInterfaceScheme(0)), 1);
    AddTopLevelWindow(bar);
    ClickCentre(combo->Button());
    ASSERT_TRUE(combo->IsListOpen());
    EXPECT_EQ(combo->List()->GetRect().bottom, combo->Edit()->GetRect().top);
    ClickCentre(combo->List()->Rows()[3]);
    EXPECT_STREQ(combo->GetText(), "four");
    EXPECT_FALSE(combo->IsListOpen());
    // A bar drawn under the dialog hides nothing.
    RemoveTopLevelWindow(bar);
    bar->Release();
    ClickCentre(combo->Button());
    ASSERT_TRUE(combo->IsListOpen());
    EXPECT_EQ(combo->List()->GetRect().top, lineBottom);
}

// With no room over or under its line inside the dialog, the list opens at the dialog's foot over its own line, and
// a click on the row that lies over the line picks that row.
TEST_F(ComboTabTest, AListWithNoRoomOverOrUnderItsLineOpensOverTheLineAtTheDialogsFoot)
{
    const int32_t foot = dialog->GetRect().bottom;
    auto* combo = new CComboBox;
    ASSERT_EQ(combo->Create(kPixelsVisible | 3, UiRect{20, foot - 50, 220, foot + 50}, dialog, 16, nullptr), 1);
    combo->Release();
    for (const char* t : {"one", "two", "three", "four"})
        combo->List()->InsertItem(combo->List()->GetCount(), t, 0);
    const UiRect line = combo->Edit()->GetRect();
    const int32_t height = combo->List()->GetRect().Height();
    ASSERT_GT(line.bottom + height, foot);
    // A window over the dialog hides the room over the line.
    auto* cover = new CWindow;
    ASSERT_EQ(cover->Create(UiRect{0, line.top - height, 400, line.top - height + 10}, GetInterfaceScheme(0)), 1);
    AddTopLevelWindow(cover);
    ClickCentre(combo->Button());
    ASSERT_TRUE(combo->IsListOpen());
    EXPECT_EQ(combo->List()->GetRect().bottom, foot);
    EXPECT_LT(combo->List()->GetRect().top, line.bottom) << "over its own line";
    const int32_t x = (line.left + line.right) / 2, y = (line.top + line.bottom) / 2;
    const char* const texts[] = {"one", "two", "three", "four"};
    std::string text;
    const auto& rows = combo->List()->Rows();
    for (size_t i = 0; i < rows.size() && i < 4; ++i)
        if (rows[i]->GetRect().top <= y && y < rows[i]->GetRect().bottom)
            text = texts[i];
    ASSERT_FALSE(text.empty()) << "a row lies over the line";
    Click(x, y);
    EXPECT_EQ(combo->GetText(), text);
    EXPECT_FALSE(combo->IsListOpen());
    RemoveTopLevelWindow(cover);
    cover->Release();
}

class TabTest : public ComboTabTest
{
protected:
    CTabCtrl* AddTabs()
    {
        auto* tabs = new CTabCtrl;
        EXPECT_EQ(tabs->Create(kPixelsVisible, UiRect{20, 20, 320, 220}, dialog, 30, nullptr), 1);
        tabs->Release();
        for (const char* t : {"&One", "&Two", "T&hree"}) {
            CDialog* page = MakePage(t);
            EXPECT_EQ(tabs->AddPage(tabs->GetCount(), page, t), 1);
            page->Release();
        }
        return tabs;
    }
    static bool Shown(CDialog* page) { return !(page->GetDialogState() & kDialogHidden); }
};

TEST_F(TabTest, PagesAndTabsAreLaidOutAndTheLastAddedIsCurrent)
{
    CTabCtrl* tabs = AddTabs();
    EXPECT_EQ(tabs->GetRect().top, 40); // under the 20-pixel tab row
    ASSERT_EQ(tabs->GetCount(), 3);
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_EQ(tabs->GetTab(0)->GetRect().left, 20);
    EXPECT_EQ(tabs->GetTab(1)->GetRect().left, tabs->GetTab(0)->GetRect().right);
    EXPECT_EQ(tabs->GetTab(2)->GetVisualState(), 1);
    EXPECT_EQ(tabs->GetTab(0)->GetVisualState(), 0);
    EXPECT_EQ(tabs->GetPage(0)->GetRect().left, 20);
    EXPECT_EQ(tabs->GetPage(0)->GetRect().top, 40);
    EXPECT_TRUE(Shown(tabs->GetPage(2)));
    EXPECT_FALSE(Shown(tabs->GetPage(0)));
    EXPECT_EQ(tabs->AddPage(5, tabs->GetPage(0), "x"), 0);
    EXPECT_EQ(tabs->RemovePage(3), 0);
    // Inserting at the front moves the others right and the current index with them.
    const int32_t secondLeft = tabs->GetTab(1)->GetRect().left;
    CDialog* page = MakePage("Zero");
    ASSERT_EQ(tabs->AddPage(0, page, "Zero"), 1);
    page->Release();
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(tabs->GetTab(2)->GetRect().left, secondLeft + tabs->GetTab(0)->GetRect().Width());
}

TEST_F(TabTest, MovingTheDialogMovesEveryPageAndTheirItems)
{
    CTabCtrl* tabs = AddTabs();
    auto* label = new CStatic;
    ASSERT_EQ(label->Create("x", kPixelsVisible, UiRect{30, 50, 80, 70}, tabs->GetPage(0), 31, nullptr), 1);
    label->Release();
    dialog->MoveBy(100, 50);
    for (int32_t i = 0; i < tabs->GetCount(); ++i) {
        EXPECT_EQ(tabs->GetPage(i)->GetRect().left, 120) << i;
        EXPECT_EQ(tabs->GetPage(i)->GetRect().top, 90) << i;
    }
    EXPECT_EQ(label->GetRect().left, 130) << "a hidden page's items move with it";
    EXPECT_EQ(label->GetRect().top, 100);
    tabs->SetCurSel(0);
    dialog->MoveBy(-100, -50);
    EXPECT_EQ(tabs->GetPage(0)->GetRect().left, 20) << "the current page is moved once";
    EXPECT_EQ(tabs->GetPage(2)->GetRect().left, 20);
    EXPECT_EQ(label->GetRect().left, 30);
}

TEST_F(TabTest, RemovingTabsKeepsASensibleCurrent)
{
    CTabCtrl* tabs = AddTabs();
    tabs->SetCurSel(0);
    CDialog* second = tabs->GetPage(1);
    ASSERT_EQ(tabs->RemovePage(0), 1); // the current first tab
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(tabs->GetPage(0), second);
    EXPECT_TRUE(Shown(second));
    EXPECT_EQ(tabs->GetTab(0)->GetRect().left, 20);
    tabs->SetCurSel(1);
    CDialog* current = tabs->GetPage(1);
    ASSERT_EQ(tabs->RemovePage(0), 1); // before the current one
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(tabs->GetPage(0), current);
    EXPECT_TRUE(Shown(current));
    ASSERT_EQ(tabs->RemovePage(0), 1);
    EXPECT_EQ(tabs->GetCurSel(), -1);
}

TEST_F(TabTest, TheDialogMayRefuseASwitchAndHotCharactersPressTabs)
{
    CTabCtrl* tabs = AddTabs();
    RecordingAnswer = 0;
    ClickCentre(tabs->GetTab(0));
    EXPECT_EQ(tabs->GetCurSel(), 2);
    ASSERT_GE(Count(kMsgTabChanging), 1);
    for (const RecordedMessage& m : RecordedMessages)
        if (m.message == kMsgTabChanging) {
            EXPECT_EQ(m.wparam, 30);
            EXPECT_EQ(m.lparam, 0);
        }
    RecordingAnswer = 1;
    ClickCentre(tabs->GetTab(0));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(tabs->HandleHotkey('h'), 1);
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_EQ(tabs->HandleHotkey('q'), 0);
    // Items of the pages are found through the control.
    EXPECT_EQ(dialog->GetItem(30), tabs);
}

TEST_F(TabTest, APopUpPageIsOwnedByTheTabControlWhileItHoldsIt)
{
    CTabCtrl* tabs = AddTabs();
    auto* page = new CPopupDialog;
    ASSERT_EQ(page->Create(kDialogStylePixels | kDialogStyleFrameless, UiRect{0, 0, 100, 60}, nullptr), 1);
    ASSERT_EQ(tabs->AddPage(tabs->GetCount(), page, "Four"), 1);
    EXPECT_EQ(page->GetOwner(), tabs);
    EXPECT_EQ(page->GetParent(), tabs);
    ASSERT_EQ(tabs->RemovePage(3), 1);
    EXPECT_EQ(page->GetOwner(), nullptr);
    page->Release();
}

// Two boxes stacked on a pop-up page (the editor's panel pages): the first one's open list lies over the second,
// and a pick there must let the press go, or every later click goes to the first box and the second never opens.
TEST_F(TabTest, APickOnAPopUpPageLetsThePressGo)
{
    CTabCtrl* tabs = AddTabs();
    auto* page = new CPopupDialog;
    ASSERT_EQ(page->Create(kDialogStylePixels | kDialogStyleFrameless, UiRect{0, 0, 300, 180}, nullptr), 1);
    ASSERT_EQ(tabs->AddPage(tabs->GetCount(), page, "Four"), 1);
    page->Release();
    tabs->SetCurSel(3);
    const UiRect& area = page->GetRect();
    CComboBox* boxes[2] = {};
    for (int32_t k = 0; k < 2; ++k) {
        boxes[k] = new CComboBox;
        const int32_t top = area.top + 10 + 24 * k;
        ASSERT_EQ(boxes[k]->Create(kPixelsVisible | 3, UiRect{area.left + 10, top, area.left + 150, top + 100}, page,
                                   40 + k, nullptr),
                  1);
        boxes[k]->Release();
        for (const char* t : {"one", "two", "three"})
            boxes[k]->List()->InsertItem(boxes[k]->List()->GetCount(), t, 0);
    }
    ClickCentre(boxes[0]->Button());
    ASSERT_TRUE(boxes[0]->IsListOpen());
    ClickCentre(boxes[1]->Button()); // lands on the first box's list
    EXPECT_FALSE(boxes[0]->IsListOpen());
    EXPECT_FALSE(boxes[1]->IsListOpen());
    ClickCentre(boxes[1]->Button());
    EXPECT_TRUE(boxes[1]->IsListOpen());
    EXPECT_FALSE(boxes[0]->IsListOpen());
}

} // namespace combo_tab_test
