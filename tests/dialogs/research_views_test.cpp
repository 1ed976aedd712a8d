// The research list and tree in a game view on the building session: how they open, swap and hand on a pause,
// the tab kept after Esc, the list's times, scrolling, clicks and steady refresh, and the tree's page keys,
// connectors and tool-tips. Research records are added to the session's database for the suite.
#include "dialogs/game_options.h"
#include "dialogs/research_dialog.h"
#include "dialogs/research_frame.h"
#include "dialogs/research_list_page.h"
#include "dialogs/research_tree_tip.h"
#include "dialogs/research_tree_window.h"
#include "fixtures/dialog_fixture.h"
#include "fixtures/selection_fixture.h"
#include "foundation/string.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/hud_options.h"
#include "gameview/input.h"
#include "objects/par_database.h"
#include "panels/interface_settings.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "shell/game_tick.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"
#include "ui/animated_button.h"
#include "ui/control.h"
#include "ui/interface_tables.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/window_manager.h"
#include "vehicles/order.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace research_views_test {

// Fixture that swaps the session's research data for its own and puts the shared state back
// afterwards. Tests offer researches, open the list or tree through view, and read the orders that
// clicks leave behind.
class ResearchViews : public SelectionTest
{
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        ASSERT_TRUE(LoadDialogLookSet());
        savedRecords = ParDatabase().ResearchRecords();
        // The suite's own research only.
        ParDatabase().ResearchRecords().clear();
        // Research ids are positions in the record list. Once that list is emptied, old ids in the
        // available list or the queue would point at nothing or at the suite's new records, so
        // both are emptied too.
        first->GetTechnology()->researchAvailable.SetSize(0);
        first->researchQueue.items.clear();
        savedOptions = GameOptions;
        savedViewOptions = GetInterfaceOptionFlags();
        savedSwitches = InterfaceSettings;
        // The pause and the remembered tab outlive a dialog, so every test starts them from a
        // known value.
        SetGamePaused(0);
        CResearchDialog::rememberedTab = 0;
    }
    void TearDown() override
    {
        // A test may finish with its dialog still open. It is ended first, then the view's
        // reference is released, and the pointer is cleared so that nothing later reaches the
        // window.
        if (view->activeDialog) {
            view->activeDialog->EndDialog(-1);
            view->activeDialog->Release();
            view->activeDialog = nullptr;
        }
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        SetGamePaused(0);
        SetGameRate(20);
        GameOptions = savedOptions;
        SetInterfaceOptionFlags(savedViewOptions);
        InterfaceSettings = savedSwitches;
        // Restored only after the windows are gone, so no open list or tree sees the records
        // change under it.
        ParDatabase().ResearchRecords() = savedRecords;
        SelectionTest::TearDown();
    }
    // A research of the category offered to the first side, with a prerequisite when named.
    int32_t Offer(const std::string& name, int32_t tab, int32_t prerequisite = -1, bool offered = true)
    {
        CTechRecord r;
        r.name = name;
        r.hasName = true;
        r.Tab = tab;
        r.CostSingleWorld = r.CostMultiWorld = 100;
        r.TimeSingleWorld = r.TimeMultiWorld = 2;
        // A negative prerequisite means none, which makes the research a root of the tree.
        if (prerequisite >= 0) {
            r.Required = {prerequisite};
            r.RequiredCount = 1;
        }
        auto& records = ParDatabase().ResearchRecords();
        records.push_back(r);
        const int32_t id = int32_t(records.size()) - 1;
        // Without this step the record exists in the database but not in the player's available
        // list. The tree tests pass false, since the tree is built from the records themselves.
        if (offered)
            CPlayerTechnology::SortedInsert(first->GetTechnology()->researchAvailable, id);
        return id;
    }
    // Builds a record with nothing paid and its whole time of 40 left; the caller still has to
    // push it into the queue. This overload would hide the base's Queued, which reads issued
    // orders, hence the using declaration below.
    ResearchQueueRecord Queued(int32_t research, uint8_t state, int32_t number)
    {
        ResearchQueueRecord r;
        r.key = research;
        r.state = state;
        r.cost = 100;
        r.timeLeft = r.timeTotal = 40;
        r.displayNumber = number;
        return r;
    }
    // Gives 0 when no dialog is open, so one comparison checks both that a dialog is there and
    // which one it is.
    int32_t Kind() const { return view->DialogIsOpen() ? view->activeDialog->GetKind() : 0; }
    // List and Tree return null when the other window is the active one, so tests can also use
    // them to check which view is open.
    CResearchDialog* List() const { return dynamic_cast<CResearchDialog*>(view->activeDialog); }
    CResearchTreeWindow* Tree() const { return dynamic_cast<CResearchTreeWindow*>(view->activeDialog); }
    // Returns the code of the newest order and puts its argument in value. With no orders it
    // returns 0 and leaves value as it was.
    int32_t LastOrder(int32_t& value) const
    {
        const int32_t n = QueuedCount();
        if (n == 0)
            return 0;
        value = Queued(n - 1)->value;
        return Queued(n - 1)->code;
    }
    using SelectionTest::Queued;

    // Copies of shared state, taken in SetUp and written back in TearDown.
    std::vector<CTechRecord> savedRecords;
    GameOptionValues savedOptions;
    uint32_t savedViewOptions = 0;
    InterfaceSwitches savedSwitches;
};

TEST_F(ResearchViews, ThePauseOptionPausesTheTreeKeepsItAndClosingResumes)
{
    GetSessionTables().gameMode = kModeSkirmish; // the interface pauses single-player games only
    SetInterfaceOptionBit15(1);
    // With nothing open this call opens the list; with the list open the same call swaps to the
    // tree.
    view->SwitchResearchView(0);
    ASSERT_EQ(Kind(), CResearchDialog::kKind);
    EXPECT_EQ(IsGamePaused(), 1u);
    // pausedByDialog marks the window that has to lift the pause when it closes. The swap moves
    // the mark to the tree, so the game does not resume in between.
    EXPECT_EQ(List()->pausedByDialog, 1);
    view->SwitchResearchView(0);
    ASSERT_EQ(Kind(), CResearchTreeWindow::kKind);
    EXPECT_EQ(IsGamePaused(), 1u) << "the swap hands the pause on";
    EXPECT_EQ(Tree()->pausedByDialog, 1);
    EXPECT_EQ(Tree()->DialogProc(Tree(), kMsgKeyUp, 0, kResearchKeyEscape), 1);
    EXPECT_EQ(IsGamePaused(), 0u) << "the window that ends without handing it on resumes";
}

TEST_F(ResearchViews, AGameAlreadyPausedStaysPausedAcrossSwaps)
{
    SetInterfaceOptionBit15(1);
    // The pause is set before any dialog opens, so no window may claim it: pausedByDialog stays 0
    // and closing leaves the game paused.
    ASSERT_EQ(SetGamePaused(1), 1);
    view->SwitchResearchView(0);
    EXPECT_EQ(List()->pausedByDialog, 0);
    CWindow* note = List()->GetItem(CResearchDialog::kPausedNote);
    ASSERT_NE(note, nullptr);
    EXPECT_STRNE(note->GetCaption(), "") << "the paused note shows";
    // Two swaps, to the tree and back to the list, so the pause is tested in both directions.
    view->SwitchResearchView(0);
    view->SwitchResearchView(0);
    ASSERT_EQ(Kind(), CResearchDialog::kKind);
    List()->DialogProc(List(), kMsgCommand, CResearchDialog::kClose, 0);
    EXPECT_EQ(IsGamePaused(), 1u);
    SetGamePaused(0);
}

TEST_F(ResearchViews, TheTabCurrentAtEscIsTheNextDialogsFirst)
{
    // The first pass leaves tab 1 by Esc, the second leaves tab 2 by the close button. The tabs
    // differ so that the second pass cannot succeed on the value remembered from the first.
    for (int32_t closeBy : {0, 1}) {
        view->SwitchResearchView(0);
        CResearchDialog* list = List();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->tabs, nullptr);
        ASSERT_EQ(list->tabs->GetCount(), 4);
        // The test plays both halves of a tab click: the message with the new index, then the
        // control's own selection.
        EXPECT_EQ(list->DialogProc(list, kMsgTabChanging, 0, 1 + closeBy), 1);
        list->tabs->SetCurSel(1 + closeBy);
        EXPECT_EQ(list->Page(1 + closeBy)->current, 1);
        EXPECT_EQ(list->Page(0)->current, 0);
        if (closeBy == 0)
            list->DialogProc(list, kMsgKeyUp, 0, kResearchKeyEscape);
        else
            list->DialogProc(list, kMsgCommand, CResearchDialog::kClose, 0);
        EXPECT_EQ(Kind(), 0);
        view->SwitchResearchView(0);
        ASSERT_NE(List(), nullptr);
        EXPECT_EQ(List()->tabs->GetCurSel(), 1 + closeBy);
        EXPECT_EQ(List()->CurrentPage()->current, 1);
        // The reopened list has to be closed here, or the next pass's SwitchResearchView(0) would
        // swap it for the tree instead of opening a list.
        List()->EndDialog(-1);
    }
}

// Esc as the player presses it: through the window that has the keyboard, also after a click on a tab gave the
// tab control the dialog's focus.
TEST_F(ResearchViews, EscFromTheKeyboardClosesTheListAndTheTree)
{
    for (int32_t tree : {0, 1}) {
        // tabFocused matters only for the list; the tree is closed the same way in both passes.
        for (bool tabFocused : {false, true}) {
            view->SwitchResearchView(0);
            ASSERT_NE(List(), nullptr);
            if (tree == 1) {
                view->SwitchResearchView(1);
                ASSERT_EQ(Kind(), 14);
            } else if (tabFocused) {
                List()->SetFocusChild(List()->tabs, 0);
            }
            const uint32_t record[2] = {0x01, uint32_t(kResearchKeyEscape)};
            // Press and release are both routed, as a real keystroke would be. The dialogs are
            // driven by the key-up message elsewhere in this suite, so a press alone would not
            // stand for Esc.
            CGameInterface::RouteInput(kKeyDown, record, 0);
            CGameInterface::RouteInput(kKeyUp, record, 0);
            EXPECT_EQ(Kind(), 0) << "tree " << tree << ", tab focused " << tabFocused;
            // The view may still hold the ended window. It is released here so that the next pass
            // starts with no dialog, and if Esc failed the window is ended first, so one failure
            // does not spoil the passes after it.
            if (view->activeDialog != nullptr) {
                if (view->activeDialog->IsOpen())
                    view->activeDialog->EndDialog(-1);
                std::exchange(view->activeDialog, nullptr)->Release();
            }
        }
    }
}

TEST(ResearchTimes, MinutesAndSecondsByGameRate)
{
    struct Case
    {
        // Seconds are ticks divided by the rate: 1200 ticks are 60 seconds at rate 20 but 30 at
        // rate 40. A full minute drops its seconds part unless exact is set, while 61 seconds
        // keeps it either way.
        int32_t ticks, exact, rate, seconds;
        const char* text;
    };
    // Untranslated, the format is the key: it shows which of the three texts was chosen.
    const Case cases[] = {
        {59 * 20, 0, 20, 59, "translateResearchesTimeSec"}, {60 * 20, 1, 20, 60, "translateResearchesTimeMinSec"},
        {60 * 20, 0, 20, 60, "translateResearchesTimeMin"}, {61 * 20, 0, 20, 61, "translateResearchesTimeMinSec"},
        {60 * 20, 0, 40, 30, "translateResearchesTimeSec"},
    };
    for (const Case& c : cases) {
        SetGameRate(uint32_t(c.rate));
        CString text;
        EXPECT_EQ(FormatResearchTime(c.ticks, c.exact, text), c.seconds) << c.ticks << " at " << c.rate;
        EXPECT_STREQ(text.c_str(), c.text) << c.ticks << " exact " << c.exact;
    }
    // The rate is global and this test has no fixture to restore it.
    SetGameRate(20);
    // The text starts out non-empty, so a state without a text of its own can be seen to leave it
    // alone rather than clear it.
    CString status = "kept";
    GetResearchStatusText(5, status);
    EXPECT_STREQ(status.c_str(), "kept");
    GetResearchStatusText(1, status);
    EXPECT_STREQ(status.c_str(), "translateResearchStatusPaused");
}

TEST_F(ResearchViews, FiveResearchesInTwoRowsScrollByAGridRow)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(Offer("R" + std::to_string(i), 1));
    view->SwitchResearchView(0);
    CResearchListPage* page = List()->Page(1);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->ids, ids);
    // The row count is forced, so the numbers do not depend on the size of the window. BuildRows
    // has to follow, because it works out last from rows. Two rows of two columns show indices 0
    // to 3.
    page->rows = 2;
    page->BuildRows(0);
    EXPECT_EQ(page->last, 3) << "four shown";
    // A step moves first by one grid row, which is two researches. From 2 the page has room up to
    // index 5, but last stops at 4, the fifth and final research.
    page->ScrollDown(0);
    EXPECT_EQ(page->first, 2);
    EXPECT_EQ(page->last, 4);
    page->ScrollUp(0);
    EXPECT_EQ(page->first, 0);
    // A page down would go to 4, but first may not pass the start of the last full page: five
    // researches round up to six, and six less the four shown is 2. A page up from 2 stops at 0.
    page->ScrollDown(1);
    EXPECT_EQ(page->first, 2) << "by page: six rounded up less four";
    page->ScrollDown(1);
    EXPECT_EQ(page->first, 2) << "nothing more below";
    page->ScrollUp(1);
    EXPECT_EQ(page->first, 0);
}

TEST_F(ResearchViews, AClickStartsOrPausesAndARightReleaseCancelsButNotAfterADrag)
{
    const int32_t a = Offer("A", 0), b = Offer("B", 0);
    // Queued before the view opens, so the page shows B as queued from the start while A is merely
    // available.
    first->researchQueue.items.push_back(Queued(b, 0, 1));
    view->SwitchResearchView(0);
    CResearchListPage* page = List()->Page(0);
    ASSERT_NE(page, nullptr);
    page->rows = 2;
    page->BuildRows(0);
    ASSERT_EQ(page->ids, (std::vector<int32_t>{a, b}));
    int32_t value = -1;
    // A model's command id is kModelItem plus its row index, so 0 is A and 1 is B. A is not
    // queued, so its click issues order 278, with the research id as the value.
    List()->DialogProc(List(), kMsgCommand, CResearchListPage::kModelItem + 0, 0);
    EXPECT_EQ(LastOrder(value), 278);
    EXPECT_EQ(value, a);
    List()->DialogProc(List(), kMsgCommand, CResearchListPage::kModelItem + 1, 0);
    EXPECT_EQ(LastOrder(value), 280) << "a queued research pauses";
    EXPECT_EQ(value, b);
    const int32_t orders = QueuedCount();
    // Only rows 0 and 1 exist. The order count taken just before shows that a command for a
    // missing row issues nothing.
    List()->DialogProc(List(), kMsgCommand, CResearchListPage::kModelItem + 2, 0);
    EXPECT_EQ(QueuedCount(), orders) << "no row there";

    CControl* model = page->GetItem(CResearchListPage::kModelItem + 1);
    ASSERT_NE(model, nullptr);
    const UiRect r = model->GetRect();
    const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    // The first move gives the drag its starting point on B's model; the second, 40 further right,
    // turns it into a drag.
    EXPECT_EQ(page->OnMouseMove(x, y, 0x0002), 1);
    EXPECT_EQ(page->OnMouseMove(x + 40, y, 0x0002), 1);
    EXPECT_EQ(page->drag.dragging, 1);
    // While a drag is on, the release is used up by ending it. Only the next release at the same
    // point reaches B and issues the cancel order, 279.
    EXPECT_EQ(List()->DialogProc(List(), kMsgRButtonUp, 0, PointParam(x, y)), 1);
    EXPECT_EQ(QueuedCount(), orders) << "the release ends the drag only";
    EXPECT_EQ(page->drag.dragging, 0);
    List()->DialogProc(List(), kMsgRButtonUp, 0, PointParam(x, y));
    EXPECT_EQ(LastOrder(value), 279);
    EXPECT_EQ(value, b);
}

TEST_F(ResearchViews, ASteadyTickRebuildsNothingAndAQueueChangePatchesTheRow)
{
    const int32_t a = Offer("A", 2);
    Offer("B", 2);
    view->SwitchResearchView(0);
    CResearchListPage* page = List()->Page(2);
    ASSERT_NE(page, nullptr);
    page->rows = 2;
    page->BuildRows(0);
    // Taken after the explicit BuildRows, which counts as a build itself. From here on the count
    // must not move.
    const int32_t built = page->rowsBuilt;
    List()->Tick();
    List()->Tick();
    EXPECT_EQ(page->rowsBuilt, built);
    // The queue is changed behind the page's back, so Tick has to notice the difference by itself.
    // A has the lower id and therefore row 0.
    first->researchQueue.items.push_back(Queued(a, 2, 1));
    List()->Tick();
    EXPECT_EQ(page->rowsBuilt, built) << "a queued record patches its row";
    ASSERT_EQ(page->rowList.size(), 2u);
    EXPECT_EQ(page->rowList[0].queued, 1);
    EXPECT_EQ(page->rowList[0].state, 2);
    EXPECT_NE(page->GetItem(CResearchListPage::kStatusItem + 0), nullptr) << "the status line comes";
    // Only the remaining time changes, from 40 to 20; the row must follow without being rebuilt.
    first->researchQueue.items[0].timeLeft = 20;
    List()->Tick();
    EXPECT_EQ(page->rowList[0].timeLeft, 20);
    // Leaving the queue is patched as well: the row loses its queued mark and its status line is
    // removed.
    first->researchQueue.items.clear();
    List()->Tick();
    EXPECT_EQ(page->rowList[0].queued, 0);
    EXPECT_EQ(page->GetItem(CResearchListPage::kStatusItem + 0), nullptr);
    EXPECT_EQ(page->rowsBuilt, built);
}

TEST_F(ResearchViews, TheNamedPairIsListedSecondFirst)
{
    // RES_KOR_UA31 gets the lower id, so plain id order would list it first; the expected order is
    // the reverse. CategoryLists is called directly, without opening a dialog.
    const int32_t ua31 = Offer("RES_KOR_UA31", 3), ua42 = Offer("RES_KOR_UA42", 3);
    std::vector<int32_t> ids;
    std::vector<ResearchQueueRecord> records;
    CResearchListPage::CategoryLists(first, 3, ids, records);
    EXPECT_EQ(ids, (std::vector<int32_t>{ua42, ua31}));
}

TEST_F(ResearchViews, TheTreesPageKeysOnTenRows)
{
    for (int i = 0; i < 10; ++i)
        Offer("Root" + std::to_string(i), 0, -1, false);
    // With this switch on, SwitchResearchView(0) opens the tree at once instead of the list.
    InterfaceSettings.showResearchTreeDialogFirst = 1;
    view->SwitchResearchView(0);
    CResearchTreeWindow* tree = Tree();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->totalRows, 10);
    struct Step
    {
        int32_t key, scrollY;
    };
    // The keys are End (35), Home (36), Page Down (34) and Page Up (33), each step starting where
    // the one before ended. Four of the ten rows are visible, so scrollY ends at 6: the second
    // Page Down stops at 6 instead of 8, and the last Page Up at 0 instead of -2.
    for (const Step& s : {Step{35, 6}, Step{36, 0}, Step{34, 4}, Step{34, 6}, Step{33, 2}, Step{33, 0}}) {
        tree->DialogProc(tree, kMsgKeyUp, 0, s.key);
        EXPECT_EQ(tree->scrollY, s.scrollY) << "key " << s.key;
    }
}

TEST_F(ResearchViews, ScrollingPastAParentKeepsItsChildrensBar)
{
    // P stands at column 0, row 0, with A beside it and B below A in column 1, so the tree is two
    // by two.
    const int32_t p = Offer("P", 0, -1, false);
    const int32_t a = Offer("A", 0, p, false);
    Offer("B", 0, p, false);
    InterfaceSettings.showResearchTreeDialogFirst = 1;
    view->SwitchResearchView(0);
    CResearchTreeWindow* tree = Tree();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->totalColumns, 2);
    ASSERT_EQ(tree->totalRows, 2);
    const size_t shownLines = tree->lines.size();
    EXPECT_EQ(shownLines, 3u) << "P's stub, its bar and B's branch; nothing on A's left";
    // Scrolling right by one column moves P out of view, which its shownRow of -1 records, and
    // brings A to the left edge. The connectors must still show that A and B share a parent.
    tree->SetScroll(1, 0);
    const ResearchTreeNode* nodeA = tree->FindNode(a);
    ASSERT_NE(nodeA, nullptr);
    EXPECT_EQ(nodeA->shownColumn, 0);
    EXPECT_EQ(tree->FindNode(p)->shownRow, -1);
    ASSERT_EQ(tree->lines.size(), 3u) << "A's stub, the bar on the left and B's branch";
    // The bar is the second line made, after the stub and before the branch, so this index depends
    // on the order in which the lines are created.
    const UiRect bar = tree->lines[1]->GetRect();
    const int32_t b = tree->cellSize;
    const UiRect cellA = tree->cellButtons[0]->GetRect();
    // The bar has to cover the x position one eighth of a cell left of A's button.
    EXPECT_LE(bar.left, cellA.left - b / 8);
    EXPECT_GT(bar.right, cellA.left - b / 8) << "the bar stands left of the children";
}

TEST_F(ResearchViews, TreeTipsAreMadeAgainOnlyForChangedNodes)
{
    const int32_t a = Offer("A", 0, -1, false);
    // Both switches are set before the window opens, so that it starts as a tree and has tool-tips
    // for its cells.
    InterfaceSettings.showResearchTreeToolTips = 1;
    InterfaceSettings.showResearchTreeDialogFirst = 1;
    view->SwitchResearchView(0);
    CResearchTreeWindow* tree = Tree();
    ASSERT_NE(tree, nullptr);
    ASSERT_FALSE(tree->cellTips.empty());
    CResearchTreeTip* tip = tree->cellTips[0];
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->textsMade, 1);
    // A tick without any change must leave the tip's text as it is, which RefreshText reports by
    // returning 0.
    tree->Tick();
    EXPECT_EQ(tip->RefreshText(), 0) << "nothing changed";
    first->researchQueue.items.push_back(Queued(a, 0, 1));
    // Tick brings the new queue record into the node; the tip's text is made again only when
    // RefreshText is called. The second call finds it up to date, so the count ends at 2.
    tree->Tick();
    EXPECT_EQ(tree->FindNode(a)->queueNumber, 1);
    EXPECT_EQ(tip->RefreshText(), 1);
    EXPECT_NE(std::string(tip->GetCaption()).find("translateResearchStatusWaiting"), std::string::npos);
    EXPECT_EQ(tip->RefreshText(), 0);
    EXPECT_EQ(tip->textsMade, 2);
    // The cell also shows the record's displayNumber, here 1, as its place in the queue.
    ASSERT_NE(tree->cellNumbers[0], nullptr);
    EXPECT_STREQ(tree->cellNumbers[0]->GetCaption(), "1");
}

} // namespace research_views_test
