// The dialogs over a game drawn through the OpenGL back end under Xvfb: the alliance and give-to-ally dialogs
// with the sample look set, both pages of the briefing dialog with the game screen's, against their stored
// pictures; clicks
// put into the window manager offer an alliance from one view, agree from the other, give money at the order's
// turn and page the briefing.
#include "ai/ai_player.h"
#include "dialogs/game_dialogs.h"
#include "fixtures/control_fixture.h"
#include "fixtures/game_dialog_fixture.h"
#include "fixtures/player_fixture.h"
#include "gameview/game_view.h"
#include "players/player.h"
#include "players/world_player.h"
#include "render/renderer_interface.h"
#include "shell/game_tick.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"
#include "ui_gui/golden_picture.h"
#include "ui_gui/opengl_window.h"
#include "world/world.h"

#include <string>
#include <vector>

namespace game_dialogs_gui_test {

// The players' session fixture, set up and torn down inside the window fixture.
struct Session : SessionTest
{
    using SessionTest::SetUp;
    using SessionTest::TearDown;
    void TestBody() override {}
};

class GameDialogsGui : public OpenGLWindowTest
{
protected:
    void SetUp() override
    {
        OpenGLWindowTest::SetUp();
        OpenDevice();
        // The lists of sides are drawn with the sample interface data the game runs with, whose row looks give
        // each side its colour, and its dialog unit of 4 by 8 pixels: these dialogs are laid out in pixels.
        ASSERT_EQ(LoadGameDialogInterface(), "");
        session.SetUp();
        GetSessionTables().gameMode = kModeSkirmish;
        world = new CWorld;
        world->right = world->bottom = 64;
        AddWorld(world, 0, -1);
        GetSessionTables().currentWorld = world;
        const char* names[] = {"Ada", "Bruno", "Cyra", ""};
        const int32_t races[] = {1, 2, 3, 2}, colours[] = {0, 4, 3, 7};
        for (int32_t slot = 0; slot < 4; ++slot) {
            players[slot] = CreatePlayer(slot, races[slot], slot >= 2 ? 16 : 0, slot == 0, 0, names[slot]);
            ASSERT_NE(players[slot], nullptr);
            players[slot]->colourIndex = colours[slot];
            parts[slot] = players[slot]->GetWorldPlayer(0);
        }
        parts[2]->GetController()->features = CAIPlayer::kFeatureOn;
        parts[3]->GetController()->features = 0; // not listed
        for (int32_t v = 0; v < 2; ++v) {
            views[v] = new CGameView;
            views[v]->SetCurrentPlayer(parts[v]);
            views[v]->Init();
        }
        GetSessionTables().gameView = views[0];
    }
    void TearDown() override
    {
        EndBriefing();
        for (CGameView*& view : views)
            delete view;
        GetSessionTables().gameView = nullptr;
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        SetGamePaused(0);
        session.TearDown();
        OpenGLWindowTest::TearDown();
    }
    void ExpectPicture(const std::string& name)
    {
        golden::ExpectMatchesGolden(name, 640, 480, golden::ToRgb(WindowsPicture()), "tests/dialogs_gui/golden");
    }
    static void Click(const UiRect& r)
    {
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        DispatchMouseMove(x, y, 0);
        DispatchLButtonDown(x, y, 0);
        DispatchLButtonUp(x, y, 0);
        DispatchClick(x, y, 0);
    }
    static void ClickItem(CDialog* dialog, int32_t id)
    {
        ASSERT_NE(dialog->GetItem(id), nullptr) << id;
        Click(dialog->GetItem(id)->GetRect());
    }
    static void ClickRow(CDialog* dialog, int32_t listId, int32_t row)
    {
        auto* list = dynamic_cast<CListBox*>(dialog->GetItem(listId));
        ASSERT_NE(list, nullptr);
        ASSERT_LT(size_t(row), list->Rows().size());
        Click(list->Rows()[size_t(row)]->GetRect());
    }
    // The view of a side acts: its view is the session's.
    CGameView* On(int32_t v)
    {
        GetSessionTables().gameView = views[v];
        return views[v];
    }
    void RunOrders()
    {
        for (CWorldPlayer* part : parts)
            part->RunOrderQueue();
    }

    Session session;
    CWorld* world = nullptr;
    CPlayer* players[4] = {};
    CWorldPlayer* parts[4] = {};
    CGameView* views[2] = {};
};

TEST_F(GameDialogsGui, AlliancesGiftsAndTheBriefingLookRightAndAnswerClicks)
{
    On(0)->OpenAllianceDialog();
    CDialog* alliances = views[0]->activeDialog;
    ASSERT_NE(alliances, nullptr);
    WindowsPicture();
    ClickRow(alliances, kAlliancePlayers, 0);
    EXPECT_EQ(dynamic_cast<CListBox*>(alliances->GetItem(kAllianceStatuses))->GetCurSel(), 0);
    ExpectPicture("alliance_dialog");
    ClickItem(alliances, kAllianceFirstAction);
    RunOrders();
    EXPECT_EQ(AllianceStatusOf(*players[0], 1), kAllianceWaiting);

    for (int i = 0; i < 16; ++i)
        On(1)->Tick(0);
    CDialog* request = views[1]->activeDialog;
    ASSERT_NE(request, nullptr);
    ASSERT_EQ(request->GetKind(), CAllianceRequestDialog::kKind);
    WindowsPicture();
    ClickItem(request, kAllianceRequestAgree);
    RunOrders();
    EXPECT_EQ(AllianceStatusOf(*players[0], 1), kAllianceAlly);
    EXPECT_EQ(AllianceStatusOf(*players[1], 0), kAllianceAlly);
    On(0)->Tick(0);
    ClickItem(alliances, kAllianceFirstAction + 2); // close, the third button for an ally
    EXPECT_FALSE(alliances->IsOpen());

    parts[0]->SetMoney(1200);
    for (int i = 0; i < 16; ++i)
        On(0)->Tick(0);
    views[0]->OpenGiveMoneyDialog();
    CDialog* gift = views[0]->activeDialog;
    ASSERT_NE(gift, nullptr);
    ASSERT_EQ(gift->GetKind(), CGiveToAllyDialog::kKind);
    ExpectPicture("give_to_ally_dialog");
    ClickItem(gift, kGiveToAllyGive);
    EXPECT_EQ(parts[0]->GetMoney(), 1200) << "the money waits for the order's turn";
    RunOrders();
    EXPECT_EQ(parts[0]->GetMoney(), 700);
    EXPECT_EQ(parts[1]->GetMoney(), 500);
    ClickItem(gift, kGiveToAllyClose);
    EXPECT_FALSE(gift->IsOpen());

    // The briefing in the game screen's look set, where it runs: its page arrows and its goals' state boxes.
    ASSERT_EQ(LoadGameDialogInterface("Game"), "");
    CMissionScript& mission = *world->missionScript;
    for (const char* text : {"Hold the ford until the relief column arrives.",
                             "Scouts saw armour north of the river.\n\nThe bridge must not fall: "
                             "Antidisestablishmentarianismusquerfeldeinwanderungsgesellschaft stays."}) {
        mission.briefings.SetSize(mission.briefings.GetSize() + 1);
        mission.briefings[mission.briefings.GetSize() - 1] = CString(text);
    }
    const MissionGoal goals[] = {{CString("Hold the ford for ten minutes"), 1, 1},
                                 {CString("A goal nobody sees"), 0, 0},
                                 {CString(""), 2, 1},
                                 {CString("Keep the bridge standing until the column has crossed it"), 0, 1}};
    for (const MissionGoal& goal : goals) {
        mission.goals.SetSize(mission.goals.GetSize() + 1);
        mission.goals[mission.goals.GetSize() - 1] = goal;
    }
    ShowBriefing(0);
    CDialog* briefing = GetBriefingDialog();
    ASSERT_NE(briefing, nullptr);
    ExpectPicture("briefing_page");
    ClickItem(briefing, kBriefingPrevious);
    EXPECT_EQ(BriefingPageCounter(), "1/2");
    auto* tabs = dynamic_cast<CTabCtrl*>(briefing->GetItem(kBriefingTabs));
    ASSERT_NE(tabs, nullptr);
    Click(tabs->GetTab(1)->GetRect());
    ASSERT_EQ(tabs->GetCurSel(), 1);
    ExpectPicture("briefing_goals");
    DispatchKeyDown(13, 0);
    EXPECT_FALSE(BriefingIsOpen()) << "Return closes";
}

} // namespace game_dialogs_gui_test
