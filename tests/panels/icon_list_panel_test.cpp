#include "dialogs/full_screen_flag.h"
#include "dialogs/game_options.h"
#include "fixtures/panel_fixture.h"
#include "panels/icon_list_panel.h"
#include "panels/interface_settings.h"
#include "ui/animated_button.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/interface_tables.h"
#include "ui/progress_bar.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/tool_tip.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace icon_list_panel_test {

using Answers = IconPageAnswers;
using TestPage = FixtureIconPage;

class IconList : public PanelPageTest
{
protected:
    // A page in a tab control whose page area is (10, 30) and the size given.
    TestPage* MakePage(int32_t width, int32_t height, Answers answers = {})
    {
        tabs = MakeTabs(10, 30, width, height);
        if (tabs == nullptr)
            return nullptr;
        auto* page = new TestPage;
        page->a = answers;
        const bool made = page->Create(tabs, tabs->GetCount(), "Long", "Short") == 1;
        page->Release(); // the tab control holds it
        if (made && tabs->GetCurSel() == -1)
            tabs->SetCurSel(0);
        return made ? page : nullptr;
    }
    // Refills with n items "item0" ... and value texts "a0", "b0", ... following the filling protocol.
    static void Fill(TestPage* page, int32_t n, int32_t barA = 40, int32_t barB = 60)
    {
        page->savedFirst = page->first;
        page->ClearItems();
        for (int32_t i = 0; i < n; ++i) {
            const std::string s = std::to_string(i);
            page->AddItem(CString(("item" + s).c_str()), CString(("a" + s).c_str()), CString(("b" + s).c_str()),
                          CString(), barA, barB);
        }
        page->Layout();
    }
    static std::string LabelText(CStatic* label) { return label != nullptr ? label->GetText() : "<none>"; }
    static bool Usable(CButton* arrow)
    {
        return !(arrow->GetState() & kControlHidden) && !(arrow->GetState() & kControlDisabled);
    }
    static bool Hidden(CControl* c) { return (c->GetState() & kControlHidden) != 0; }

    CTabCtrl* tabs = nullptr;
};

struct GridCase
{
    int32_t width, height;
    int32_t wide, pageSize, itemWidth, itemHeight;
    UiRect firstItem, secondItem;
};

TEST_F(IconList, TheGridFollowsThePageShape)
{
    const GridCase cases[] = {
        // 300 by 60: A is 274 by 60, four items of 65 by 60, 4 apart, the arrows at the right end.
        {300, 60, 1, 4, 65, 60, {12, 30, 77, 90}, {81, 30, 146, 90}},
        // 60 by 30: A is 34 wide, no room for one item, yet one.
        {60, 30, 1, 1, 34, 30, {12, 30, 46, 60}, {}},
        // A column: A is 60 by 274, four items of 60 by 65.
        {60, 300, 0, 4, 60, 65, {10, 32, 70, 97}, {10, 101, 70, 166}},
    };
    for (const GridCase& c : cases) {
        TestPage* page = MakePage(c.width, c.height);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->wide, c.wide);
        EXPECT_EQ(page->pageSize, c.pageSize) << c.width << "x" << c.height;
        EXPECT_EQ(page->itemWidth, c.itemWidth);
        EXPECT_EQ(page->itemHeight, c.itemHeight);
        Fill(page, 2);
        ASSERT_GE(page->itemButtons.size(), 1u);
        EXPECT_EQ(page->itemButtons[0]->GetRect(), c.firstItem);
        if (c.pageSize > 1) {
            EXPECT_EQ(page->itemButtons[1]->GetRect(), c.secondItem);
        }
        EXPECT_STREQ(CIconListPanel::SharedCaption().c_str(), c.wide ? "Long" : "Short");
        tabs->OnClose();
    }
}

TEST_F(IconList, TheArrowsStandAtTheEndInWholeImages)
{
    TestPage* wide = MakePage(300, 60);
    ASSERT_NE(wide, nullptr);
    // c = 30 + 30: the back arrow below, the forward arrow above.
    EXPECT_EQ(wide->backArrow->GetRect(), (UiRect{290, 60, 310, 80}));
    EXPECT_EQ(wide->forwardArrow->GetRect(), (UiRect{290, 40, 310, 60}));
}

TEST_F(IconList, ScrollingByPageAndByOne)
{
    TestPage* page = MakePage(300, 60);
    ASSERT_NE(page, nullptr);
    Fill(page, 10);
    EXPECT_FALSE(Usable(page->backArrow));
    EXPECT_TRUE(Usable(page->forwardArrow));
    std::vector<int32_t> firsts;
    for (int i = 0; i < 3; ++i) {
        page->ScrollDown(1);
        firsts.push_back(page->first);
    }
    EXPECT_EQ(firsts, (std::vector<int32_t>{4, 6, 6}));
    EXPECT_EQ(LabelText(page->nameLabels[0]), "item6");
    EXPECT_EQ(LabelText(page->valueBLabels[3]), "b9");
    EXPECT_TRUE(Usable(page->backArrow));
    EXPECT_FALSE(Usable(page->forwardArrow));

    // The back arrow with Shift held goes back a page at most.
    page->ScrollTo(3);
    EXPECT_EQ(page->first, 3);
    view.HoldShift(true);
    EXPECT_EQ(page->HandleMessage(kMsgCommand, kIdIconBackArrow, 0), 1);
    EXPECT_EQ(page->first, 0);
    view.HoldShift(false);
    EXPECT_EQ(page->HandleMessage(kMsgCommand, kIdIconForwardArrow, 0), 1);
    EXPECT_EQ(page->first, 1);
    EXPECT_EQ(LabelText(page->nameLabels[0]), "item1");
    // ScrollTo near the end keeps a full page.
    page->ScrollTo(8);
    EXPECT_EQ(page->first, 6);
}

TEST_F(IconList, ARefillKeepsThePlaceWithinTheNewList)
{
    TestPage* page = MakePage(300, 60);
    ASSERT_NE(page, nullptr);
    Fill(page, 20);
    page->ScrollTo(12);
    ASSERT_EQ(page->first, 12);
    Fill(page, 5);
    EXPECT_EQ(page->first, 1);
    ASSERT_EQ(page->nameLabels.size(), 4u);
    EXPECT_EQ(LabelText(page->nameLabels[0]), "item1");
    EXPECT_EQ(LabelText(page->nameLabels[3]), "item4");
    Fill(page, 3);
    EXPECT_EQ(page->first, 0);
    EXPECT_EQ(page->itemButtons.size(), 3u);
    EXPECT_FALSE(Usable(page->backArrow));
    EXPECT_FALSE(Usable(page->forwardArrow));
}

TEST_F(IconList, UnusableArrowsHideOrGreyOutByTheOption)
{
    for (int32_t onlyIfNeeded : {0, 1}) {
        GameOptions.scrollersOnlyIfNeeded = onlyIfNeeded;
        TestPage* page = MakePage(300, 60);
        ASSERT_NE(page, nullptr);
        Fill(page, 10);
        EXPECT_EQ(Hidden(page->backArrow), onlyIfNeeded == 1);
        EXPECT_EQ((page->backArrow->GetState() & kControlDisabled) != 0, onlyIfNeeded == 0);
        EXPECT_FALSE(Hidden(page->forwardArrow));
        // Switching the option back shows both and applies the rule again.
        GameOptions.scrollersOnlyIfNeeded = 0;
        page->RefreshScrollArrows();
        EXPECT_FALSE(Hidden(page->backArrow));
        EXPECT_TRUE(page->backArrow->GetState() & kControlDisabled);
        tabs->OnClose();
    }
}

TEST_F(IconList, ARightDragScrollsOneItemPerHalfItem)
{
    TestPage* page = MakePage(300, 60);
    ASSERT_NE(page, nullptr);
    Fill(page, 10);
    page->a.rightNext = 0;
    const int32_t x = 100, y = 60;
    // Less than trunc(5 s) = 5 pixels: no drag, and the release is a right click on the item.
    EXPECT_EQ(page->OnMouseMove(x, y, 2), 1);
    EXPECT_EQ(page->OnMouseMove(x - 4, y, 2), 1);
    EXPECT_EQ(page->dragging, 0);
    EXPECT_EQ(page->HandleMessage(kMsgRButtonUp, 0, PointParam(x, y)), 0);
    EXPECT_EQ(page->rightClicks, (std::vector<int32_t>{1}));
    page->OnMouseMove(x, y, 0);

    // 5 pixels start the drag; 30 (half the item height) towards the start scroll down by one.
    page->OnMouseMove(x, y, 2);
    page->OnMouseMove(x - 5, y, 2);
    EXPECT_EQ(page->dragging, 1);
    EXPECT_EQ(page->first, 0);
    page->OnMouseMove(x - 35, y, 2);
    EXPECT_EQ(page->first, 1);
    page->OnMouseMove(x - 20, y, 2); // 15 back: not enough
    EXPECT_EQ(page->first, 1);
    page->OnMouseMove(x - 5, y, 2);
    EXPECT_EQ(page->first, 0);
    // The release that ends a drag is no click.
    EXPECT_EQ(page->HandleMessage(kMsgRButtonUp, 0, PointParam(x, y)), 0);
    EXPECT_EQ(page->rightClicks.size(), 1u);
    EXPECT_EQ(page->dragTracking, 0);
}

TEST_F(IconList, RightClicksBesideTheItemsTurnToTheNextPage)
{
    TestPage* first = MakePage(300, 60);
    ASSERT_NE(first, nullptr);
    auto* second = new TestPage;
    ASSERT_EQ(second->Create(tabs, 1, "Second", "Second"), 1);
    second->Release();
    Fill(first, 2);
    tabs->SetCurSel(0);
    const int32_t beside = PointParam(250, 50);
    InterfaceSettings.useRightListClickToSwitchNextTab = 0;
    EXPECT_EQ(first->HandleMessage(kMsgRButtonUp, 0, beside), 0);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    InterfaceSettings.useRightListClickToSwitchNextTab = 1;
    EXPECT_EQ(first->HandleMessage(kMsgRButtonUp, 0, beside), 1);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    // From the last page to the first.
    second->NextTab();
    EXPECT_EQ(tabs->GetCurSel(), 0);
    // An item that takes the right click keeps it.
    first->a.rightClickAnswer = 1;
    EXPECT_EQ(first->HandleMessage(kMsgRButtonUp, 0, PointParam(40, 50)), 1);
    EXPECT_EQ(tabs->GetCurSel(), 0);
}

TEST_F(IconList, NextTabOnALonePageSelectsItAgain)
{
    TestPage* page = MakePage(300, 60);
    ASSERT_NE(page, nullptr);
    page->NextTab();
    EXPECT_EQ(tabs->GetCurSel(), 0);
}

TEST_F(IconList, ClicksReachTheItemAndItsCheckState)
{
    Answers answers;
    answers.check = 1;
    TestPage* page = MakePage(300, 60, answers);
    ASSERT_NE(page, nullptr);
    Fill(page, 10);
    page->ScrollTo(2);
    // Through the host window, as the toolkit sends it.
    host->SendMessage(kMsgCommand, kIdIconButton + 1, 0);
    EXPECT_EQ(page->clicks, (std::vector<std::pair<int32_t, int32_t>>{{3, 0}}));
    EXPECT_EQ(page->checkState[3], 0); // the button is set back to the stored state
    page->a.toggle = 1;
    page->HandleMessage(kMsgCommand, kIdIconButton + 1, 0);
    EXPECT_EQ(page->checkState[3], 1);
    EXPECT_EQ(page->HandleMessage(kMsgCommand, kIdIconButton + 4, 0), 0); // past the page
    const UiRect r = page->itemButtons[2]->GetRect();
    EXPECT_EQ(page->HandleMessage(kMsgLButtonDblClk, 0, PointParam(r.left + 1, r.top + 1)), 1);
    EXPECT_EQ(page->clicks.back(), (std::pair<int32_t, int32_t>{4, 1}));
}

TEST_F(IconList, BarsHideForNoValueAndStackFromTheBottom)
{
    TestPage* page = MakePage(300, 60);
    ASSERT_NE(page, nullptr);
    Fill(page, 2, -1, 30);
    ASSERT_EQ(page->barAs.size(), 2u);
    EXPECT_TRUE(Hidden(page->barAs[0]));
    page->SetItemBarA(0, 50);
    EXPECT_FALSE(Hidden(page->barAs[0]));
    EXPECT_EQ(page->barAs[0]->GetPos(), 50);
    UiRect inner;
    page->itemButtons[0]->GetClientRect(inner);
    // e = 2, bars 4 high: bar A lowest, bar B above it, two thirds of the icon wide.
    EXPECT_EQ(page->barAs[0]->GetRect().bottom, inner.bottom - 2);
    EXPECT_EQ(page->barBs[0]->GetRect().bottom, inner.bottom - 2 - 4 - 2);
    EXPECT_EQ(page->barAs[0]->GetRect().Width(), 2 * inner.Width() / 3);
    page->SetItemBarB(7, 10); // past the list: ignored

    // Hit-point bar off, shield bar on: the shield bar takes bar A's place.
    Answers shieldOnly;
    shieldOnly.barA = 0;
    tabs->OnClose();
    page = MakePage(300, 60, shieldOnly);
    ASSERT_NE(page, nullptr);
    Fill(page, 1, -1, 30);
    EXPECT_TRUE(page->barAs.empty());
    ASSERT_EQ(page->barBs.size(), 1u);
    page->itemButtons[0]->GetClientRect(inner);
    EXPECT_EQ(page->barBs[0]->GetRect().bottom, inner.bottom - 2);
}

TEST_F(IconList, TheItemProgressBarLiftsTheValueLabels)
{
    Answers answers;
    answers.keepProgress = 1;
    TestPage* page = MakePage(300, 60, answers);
    ASSERT_NE(page, nullptr);
    Fill(page, 10);
    UiRect inner;
    page->itemButtons[1]->GetClientRect(inner);
    const int32_t usual = page->valueALabels[1]->GetRect().bottom;
    EXPECT_EQ(usual, inner.bottom);
    page->ShowItemProgress(1, 200, 50);
    ASSERT_NE(page->progressBar, nullptr);
    EXPECT_EQ(page->progressSlot, 1);
    // The progress look is 12 high; the labels move up by e + 12.
    EXPECT_EQ(page->progressBar->GetRect().bottom, inner.bottom - 2);
    EXPECT_EQ(page->valueALabels[1]->GetRect().bottom, inner.bottom - 14);
    EXPECT_EQ(page->valueBLabels[1]->GetRect().bottom, inner.bottom - 14);
    EXPECT_EQ(LabelText(page->valueBLabels[1]), "b1");

    // Out of view: only remembered; scrolling it back in shows it again.
    page->ScrollDown(1);
    page->ShowItemProgress(1, 200, 60);
    EXPECT_EQ(page->progressBar, nullptr);
    EXPECT_EQ(page->progressItem, 1);
    page->ScrollTo(0);
    ASSERT_NE(page->progressBar, nullptr);
    EXPECT_EQ(page->progressBar->GetPos(), 60);
    page->HideItemProgress();
    EXPECT_EQ(page->progressBar, nullptr);
    EXPECT_EQ(page->progressItem, -1);
    EXPECT_EQ(page->valueALabels[1]->GetRect().bottom, usual);
}

TEST_F(IconList, DescriptionAsToolTipMovesTheNameIntoTheTip)
{
    TestPage* page = MakePage(300, 60);
    ASSERT_NE(page, nullptr);
    GameOptions.descriptionAsToolTip = 1;
    Fill(page, 3);
    EXPECT_TRUE(page->nameLabels.empty());
    ASSERT_EQ(page->toolTips.size(), 3u);
    EXPECT_STREQ(page->toolTips[2]->Text().c_str(), "item2");
    EXPECT_EQ(page->toolTips[0]->state & kToolTipSuppressed, 0u);
    page->OnPageSwitch(1, 0);
    EXPECT_NE(page->toolTips[0]->state & kToolTipSuppressed, 0u);
    page->OnPageSwitch(0, 1);
    EXPECT_EQ(page->toolTips[0]->state & kToolTipSuppressed, 0u);
    // Renaming remakes the tip.
    page->SetItemName(1, CString("renamed"));
    bool found = false;
    for (CToolTip* tip : page->toolTips)
        found = found || std::string(tip->Text().c_str()) == "renamed";
    EXPECT_TRUE(found);
    EXPECT_EQ(page->toolTips.size(), 3u);

    GameOptions.descriptionAsToolTip = 0;
    page->RebuildForTipMode();
    EXPECT_TRUE(page->toolTips.empty());
    ASSERT_EQ(page->nameLabels.size(), 3u);
    EXPECT_EQ(LabelText(page->nameLabels[1]), "renamed");
}

TEST_F(IconList, TipsStayHiddenBehindAFullScreenDialog)
{
    TestPage* page = MakePage(300, 60);
    ASSERT_NE(page, nullptr);
    GameOptions.descriptionAsToolTip = 1;
    FullScreenDialogOpen = 1;
    Fill(page, 1);
    ASSERT_EQ(page->toolTips.size(), 1u);
    EXPECT_NE(page->toolTips[0]->state & kToolTipSuppressed, 0u);
}

TEST_F(IconList, TextCStandsForTheNameUntilEmptied)
{
    Answers answers;
    answers.labelText = 1;
    TestPage* page = MakePage(300, 60, answers);
    ASSERT_NE(page, nullptr);
    page->ClearItems();
    page->AddItem(CString("name"), CString(), CString(), CString("other"), 0, 0);
    page->Layout();
    EXPECT_EQ(LabelText(page->nameLabels[0]), "other");
    page->SetItemTextC(0, CString());
    EXPECT_EQ(LabelText(page->nameLabels[0]), "name");
    // In tool-tip mode with the name in the tip, an empty text C empties the label.
    GameOptions.descriptionAsToolTip = 1;
    page->RebuildForTipMode();
    ASSERT_EQ(page->nameLabels.size(), 1u);
    EXPECT_EQ(LabelText(page->nameLabels[0]), "");
}

TEST_F(IconList, SettersIgnoreIndexesPastTheList)
{
    TestPage* page = MakePage(300, 60);
    ASSERT_NE(page, nullptr);
    Fill(page, 2);
    page->SetItemValueB(2, CString("past")); // the mended setter: checked like the others
    page->SetItemValueB(-1, CString("before"));
    page->SetItemName(5, CString("past"));
    page->SetItemBarA(9, 1);
    page->SetItemValueB(1, CString("new"));
    EXPECT_EQ(LabelText(page->valueBLabels[1]), "new");
    EXPECT_EQ(page->valueB.size(), 2u);
}

TEST_F(IconList, TheConsoleViewValuesReplaceEveryItemsOwn)
{
    TestPage* page = MakePage(300, 60);
    ASSERT_NE(page, nullptr);
    Fill(page, 2);
    CAnimButton* button = page->itemButtons[1];
    EXPECT_EQ(button->View(), (ModelViewValues{1, 2.0f, 0.0f, 0.0f, 0.0f, 1.0f}));
    const float pageTurn = button->TurnValues()[0];
    AnimButton.useConsole = 1;
    page->RefreshItems();
    EXPECT_EQ(button->View(), (ModelViewValues{1, 1.5f, 0.5f, 0.4f, 0.0f, 1.0f}));
    // The rotation changes only when the controls are made again (0.125 against the page's 0.25).
    EXPECT_FLOAT_EQ(button->TurnValues()[0], pageTurn);
    page->RebuildForTipMode();
    EXPECT_FLOAT_EQ(page->itemButtons[1]->TurnValues()[0], pageTurn / 2);
}

TEST_F(IconList, AClosedPageForgetsItsControls)
{
    TestPage* page = MakePage(300, 60);
    ASSERT_NE(page, nullptr);
    GameOptions.descriptionAsToolTip = 1;
    Fill(page, 6);
    page->AddRef();
    page->Close();
    EXPECT_TRUE(page->itemButtons.empty());
    EXPECT_TRUE(page->toolTips.empty());
    page->ClearItems(); // touches no closed control
    page->ScrollDown(1);
    page->Release();
}

} // namespace icon_list_panel_test
