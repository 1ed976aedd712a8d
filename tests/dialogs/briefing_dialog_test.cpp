// The briefing dialog: how briefings and goal texts are cut into rows (a word wider than the row, an empty
// paragraph, an empty goal), and the dialog over a mission: the page counter and paging, a second opening that
// only refreshes, hidden goals, the goal boxes' looks, the closing keys, the text-key form, the console command
// and the pause it holds over a running game.
#include "dialogs/briefing_screen.h"
#include "fixtures/building_fixture.h"
#include "fixtures/game_dialog_fixture.h"
#include "foundation/console.h"
#include "shell/game_tick.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace briefing_dialog_test {

using Rows = std::vector<std::string>;

// Eight pixels a character.
int32_t Width(const std::string& text)
{
    // A fixed width lets the expected cuts be worked out by hand: "aaa bbb" has 7 characters and
    // measures 56.
    return int32_t(text.size()) * 8;
}

TEST(BriefingRows, ParagraphsAreCutAtSpacesAndEveryCutRowHoldsACharacter)
{
    struct Case
    {
        const char* what;
        std::string text;
        int32_t width;
        Rows rows;
    };
    // A width of 64 holds 8 characters, so "aaa bbb" fits at 56 and "aaa bbb ccc" at 88 does not.
    // A word of 20 characters needs 160 and stays whole in a width of 40, as cuts are made at
    // spaces. Even a width of 0 yields a row with the text, so the cutting always gets to its end.
    const Case cases[] = {
        {"fits", "one two", 100, {"one two"}},
        {"cut at spaces", "aaa bbb ccc ddd", 64, {"aaa bbb", "ccc ddd"}},
        {"line feeds and an empty paragraph", "ab\n\ncd", 100, {"ab", "", "cd"}},
        {"a word wider than the row", "xxxxxxxxxxxxxxxxxxxx yy", 40, {"xxxxxxxxxxxxxxxxxxxx", "yy"}},
        {"no room at all", "abc", 0, {"abc"}},
        {"empty", "", 50, {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutBriefingRows(c.text, c.width, Width), c.rows) << c.what;
}

TEST(BriefingRows, AGoalTakesTheRowsItsWidthNeedsAndAnEmptyGoalNone)
{
    struct Case
    {
        const char* what;
        std::string text;
        int32_t width;
        Rows rows;
    };
    // A width of 80 holds 10 characters: "Hold the bridge" would need 120 and is cut after "Hold
    // the", while "bridge now" needs exactly 80 and still fits. Unlike a briefing, an empty goal
    // or a width of 0 gives no rows at all instead of one.
    const Case cases[] = {
        {"one row", "Hold", 100, {"Hold"}},
        {"two rows cut at a space", "Hold the bridge now", 80, {"Hold the", "bridge now"}},
        {"empty", "", 80, {}},
        {"a long word", "Reinforcementsxxxxxxx", 40, {"Reinforcementsxxxxxxx"}},
        {"no width", "Hold", 0, {}},
    };
    for (const Case& c : cases) {
        const Rows rows = CutGoalRows(c.text, c.width, Width);
        EXPECT_EQ(rows, c.rows) << c.what;
        for (const std::string& row : rows)
            EXPECT_FALSE(row.empty()) << c.what;
    }
}

// Puts missions with chosen briefings and goals behind the one briefing dialog of the program.
// That dialog is reached through free functions, so the fixture holds no pointer to it and has to
// close it before and after each test.
class BriefingDialog : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        ASSERT_EQ(LoadGameDialogInterface(), "");
        // ShowBriefing is given no world or mode and depends on the session for them, so both must
        // be set before the first opening.
        GetSessionTables().currentWorld = world;
        GetSessionTables().gameMode = kModeCampaign;
        ASSERT_NE(world->missionScript, nullptr);
        EndBriefing();
    }
    void TearDown() override
    {
        // Closed before the pause is cleared, because closing the dialog has its own effect on the
        // pause.
        EndBriefing();
        SetGamePaused(0);
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        BuildingTest::TearDown();
    }
    CMissionScript& Mission() { return *world->missionScript; }
    // Briefings are added at the end, which makes the last one added the newest and the page a new
    // opening starts on.
    void AddBriefing(const char* text)
    {
        CStringList& pages = Mission().briefings;
        pages.SetSize(pages.GetSize() + 1);
        pages[pages.GetSize() - 1] = CString(text);
    }
    // The state is the number the goal's box shows, as in [2], and enabled 0 keeps the goal
    // hidden.
    void AddGoal(const char* text, int32_t state, int32_t enabled)
    {
        CGoalArray& goals = Mission().goals;
        goals.SetSize(goals.GetSize() + 1);
        goals[goals.GetSize() - 1] = MissionGoal{CString(text), state, enabled};
    }
    // Needs an open briefing, as the dialog is used without a check.
    static void Click(int32_t id) { GetBriefingDialog()->SendMessage(kMsgCommand, id, 0); }

};

TEST_F(BriefingDialog, PagingCountsTheBriefingsAndASecondOpeningOnlyRefreshes)
{
    AddBriefing("First");
    AddBriefing("Second");
    AddBriefing("Third");
    ASSERT_EQ(ShowBriefing(0), 1);
    ASSERT_TRUE(BriefingIsOpen());
    EXPECT_EQ(BriefingPageCounter(), "3/3") << "the newest briefing first";
    EXPECT_EQ(BriefingListRows(), Rows{"Third"});
    Click(kBriefingNext);
    EXPECT_EQ(BriefingPageCounter(), "3/3") << "next on the last page keeps it";
    EXPECT_EQ(BriefingListRows(), Rows{"Third"});
    // Three steps back from page 3 go to 2, to 1 and then stay at 1: there is no wrapping round to
    // the last page.
    Click(kBriefingPrevious);
    Click(kBriefingPrevious);
    Click(kBriefingPrevious);
    EXPECT_EQ(BriefingPageCounter(), "1/3");
    EXPECT_EQ(BriefingListRows(), Rows{"First"});

    CDialog* open = GetBriefingDialog();
    AddBriefing("Fourth");
    ShowBriefing(1);
    EXPECT_EQ(GetBriefingDialog(), open) << "no second dialog";
    EXPECT_EQ(BriefingPageCounter(), "1/3") << "the counter waits for the timer";
    // The timer takes in the new total but leaves the reader on page 1, so a briefing that arrives
    // does not turn the page.
    BriefingTimer();
    EXPECT_EQ(BriefingPageCounter(), "1/4");
    Click(1);
    EXPECT_FALSE(BriefingIsOpen());

    ShowBriefing(0);
    EXPECT_EQ(BriefingPageCounter(), "4/4") << "a new opening starts at the newest briefing";
}

TEST_F(BriefingDialog, HiddenGoalsTakeNoRoomAndNewOnesArriveAtTheTimer)
{
    // The four goals cover a plain one, a hidden one, one without text and another plain one, so
    // that the box numbers 1, 2 and 0 tell which were shown.
    AddGoal("Scout the valley", 1, 1);
    AddGoal("Secret", 0, 0);
    AddGoal("", 2, 1);
    AddGoal("Hold the crossing", 0, 1);
    ShowBriefing(1);
    ASSERT_TRUE(BriefingIsOpen());
    EXPECT_EQ(BriefingPageCounter(), "0/0") << "a mission without briefings";
    EXPECT_EQ(BriefingListRows(), Rows{});
    EXPECT_EQ(BriefingGoalItems(), (Rows{"[1]", "Scout the valley", "[2]", "[0]", "Hold the crossing"}))
        << "the hidden goal is left out and the empty one has only its box";
    // The goal without text counts as shown, the hidden one does not.
    EXPECT_EQ(GetBriefingState().goalsShown, 3);
    Mission().goals[1].enabled = 1;
    // Opening again while the dialog is up changes no goals by itself; the timer call adds the
    // late one.
    ShowBriefing(0);
    BriefingTimer();
    EXPECT_EQ(BriefingGoalItems(), (Rows{"[1]", "Scout the valley", "[2]", "[0]", "Hold the crossing", "[0]", "Secret"}))
        << "goals already shown stay; the one made visible comes after them";
    // The dialog was moved into place after it was built: the late goal's box still lies on the page, a row
    // below the box before it.
    auto* tabs = dynamic_cast<CTabCtrl*>(GetBriefingDialog()->GetItem(kBriefingTabs));
    ASSERT_NE(tabs, nullptr);
    CDialog* page = tabs->GetPage(1);
    std::vector<UiRect> boxes;
    // A goal's box is told from its text rows by having no text of its own. The walk ends at the
    // first null child.
    for (int32_t i = 0; page->GetChild(i); ++i)
        if (auto* item = dynamic_cast<CStatic*>(page->GetChild(i)); item && item->GetText()[0] == '\0')
            boxes.push_back(item->GetRect());
    ASSERT_EQ(boxes.size(), 4u);
    // The first goal's text takes one row, so the distance between the first two boxes is the
    // height of a row. "Hold the crossing" also takes one, so the late box must lie exactly that
    // far below the third.
    const int32_t row = boxes[1].top - boxes[0].top;
    EXPECT_GT(row, 0);
    EXPECT_EQ(boxes[3].top, boxes[2].top + row);
    EXPECT_EQ(boxes[3].left, boxes[2].left);
    EXPECT_GE(boxes[3].top, page->GetRect().top);
    EXPECT_LE(boxes[3].bottom, page->GetRect().bottom);
}

TEST_F(BriefingDialog, ReturnEscapeAndOkCloseAndTheGameRunsAgain)
{
    AddBriefing("Page");
    // 13 is Return and 27 is Escape; 0 stands for a click on OK.
    for (int32_t key : {13, 27, 0}) {
        ASSERT_EQ(IsGamePaused(), 0u);
        ShowBriefing(0);
        ASSERT_TRUE(BriefingIsOpen());
        EXPECT_NE(IsGamePaused(), 0u) << "the dialog pauses a running game";
        if (key)
            GetBriefingDialog()->SendMessage(kMsgKeyDown, 0, key);
        else
            Click(1);
        EXPECT_FALSE(BriefingIsOpen()) << key;
        EXPECT_EQ(IsGamePaused(), 0u) << key;
        EXPECT_EQ(GetBriefingState().state, 0u);
    }
    // The dialog has to give back the pause it found. Clearing it on closing would start a game
    // that was paused for another reason.
    SetGamePaused(1);
    ShowBriefing(0);
    Click(1);
    EXPECT_NE(IsGamePaused(), 0u) << "a game paused before stays paused";
}

// The sample looks make a dialog unit 4 by 8 pixels: the briefing's frame is laid out in pixels, so that at 640 by
// 480 it stays on the screen with its tabs, list and OK inside it.
TEST_F(BriefingDialog, TheFrameFitsA640By480ScreenWithTheSampleLooks)
{
    const int32_t width = InterfaceTables.screenWidth, height = InterfaceTables.screenHeight;
    InterfaceTables.screenWidth = 640;
    InterfaceTables.screenHeight = 480;
    AddBriefing("Page");
    ShowBriefing(0);
    // The size matters while the dialog is laid out at opening, so it is put back at once, before
    // an assertion can leave the test with the changed values.
    InterfaceTables.screenWidth = width;
    InterfaceTables.screenHeight = height;
    CDialog* dialog = GetBriefingDialog();
    ASSERT_NE(dialog, nullptr);
    const UiRect frame = dialog->GetRect();
    EXPECT_TRUE(RectLiesInside(frame, UiRect{0, 0, 640, 480})) << RectText(frame);
    for (int32_t id : {kBriefingTabs, kBriefingList, kBriefingCounter, kBriefingNext, 1}) {
        ASSERT_NE(dialog->GetItem(id), nullptr) << id;
        EXPECT_TRUE(RectLiesInside(dialog->GetItem(id)->GetRect(), frame))
            << id << " at " << RectText(dialog->GetItem(id)->GetRect());
    }
    EXPECT_EQ(BriefingListRows(), Rows{"Page"});
}

TEST_F(BriefingDialog, TheConsoleTakesAPageAndOnlyTheProgramATextKey)
{
    AddBriefing("Page");
    AddGoal("Goal", 0, 1);
    // The argument is the page to show: 0 for the briefings and 1 for the goals.
    TheConsole().Execute("ShowBriefing 1");
    ASSERT_TRUE(BriefingIsOpen());
    auto* tabs = dynamic_cast<CTabCtrl*>(GetBriefingDialog()->GetItem(kBriefingTabs));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    Click(1);
    TheConsole().Execute("ShowBriefing 7");
    ASSERT_TRUE(BriefingIsOpen());
    // Fetched again, since the click above closed the dialog that the earlier tab control belonged
    // to.
    tabs = dynamic_cast<CTabCtrl*>(GetBriefingDialog()->GetItem(kBriefingTabs));
    EXPECT_EQ(tabs->GetCurSel(), 0) << "any other number is the briefings page, never a text";
    EXPECT_EQ(BriefingListRows(), Rows{"Page"});
    Click(1);

    // The mission still has a briefing and a goal, but neither is shown beside a text given by
    // key, and there is no page counter because the text is not one of the mission's pages.
    ShowBriefingKey("translateHelpText");
    tabs = dynamic_cast<CTabCtrl*>(GetBriefingDialog()->GetItem(kBriefingTabs));
    EXPECT_EQ(tabs->GetCount(), 1) << "a text alone has no goals page";
    EXPECT_EQ(BriefingListRows(), Rows{"translateHelpText"});
    EXPECT_EQ(BriefingPageCounter(), "");
}

} // namespace briefing_dialog_test
