// The game view's core: its defaults, the menu it builds, the current player and the worlds coming and going,
// and its tick (first tick, the one tick an order runs while paused, the 16-tick work, the HUD values).
#include "dialogs/alliance_request_dialog.h"
#include "fixtures/player_fixture.h"
#include "foundation/console.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "gameview/hud_options.h"
#include "gameview/interface_calls.h"
#include "net/net_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/campaign_services.h"
#include "shell/game_tick.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/menu.h"
#include "vehicles/order.h"
#include "world/world.h"

#include <gtest/gtest.h>

namespace game_view_test {

// Sets up a session with one world in slot 0 and one player, then calls the view's methods and
// Tick by hand and compares its fields and the texts of the interface bar. Tests use either the
// session's view from MakeView or a local CGameView that they link to the player's part
// themselves. The frame counter, pause, network flags, console variables and translations are
// global, so they are reset in TearDown or at the end of the test that changes them. Tests of
// later ticks first run one Tick, since a new view does its start work there.
class ViewTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        NetSessionFlags = 0;
        NetResetSession();
        ResetInterfaceTexts();
        // The world must be in slot 0 before the player is created and asked for its part on that
        // world.
        AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        player = CreatePlayer(2, 1, 0, 1, 1, "P");
        part = player->GetWorldPlayer(0);
    }
    void TearDown() override
    {
        // The pause test ends with the game paused, so the pause is lifted while the session still
        // exists.
        SetGamePaused(0);
        GetSessionTables().gameMode = kModeStartUp;
        NetSessionFlags = 0;
        NetResetSession();
        SessionTest::TearDown();
    }
    // The session's view for the player, as the session makes it.
    CGameView* MakeView() { return CreateGameView(player, 0); }

    CPlayer* player = nullptr;
    CWorldPlayer* part = nullptr;
};

TEST_F(ViewTest, ConstructionSetsTheDefaults)
{
    // Set before the view is made, because the constructor derives feedbackStart from it: 12345 -
    // 10000 = 2345.
    FrameCount = 12345;
    CGameView view;
    EXPECT_EQ(view.GetClassId(), 0x104u);
    EXPECT_EQ(view.firstTickPending, 1);
    EXPECT_EQ(view.lastGroupKey, -1);
    EXPECT_EQ(view.pauseAfterTick, -1);
    EXPECT_EQ(view.placingType, -1);
    EXPECT_EQ(view.bandStartCell[0], -1);
    EXPECT_EQ(view.bandStartCell[1], -1);
    // The layer sits in the bits from 13 up. In three bits -1 is 111, which reads as 7.
    EXPECT_EQ(view.lastTalkPos.z >> 13, 7) << "layer -1";
    EXPECT_EQ(view.lastTalkIndex, -1);
    EXPECT_EQ(view.keptAfterTab, -1);
    EXPECT_EQ(view.pendingOrder, 2);
    EXPECT_EQ(view.commandRefreshCountdown, 15);
    // The lowest 32-bit value stands for "nothing shown yet", as it will not match a real reading.
    EXPECT_EQ(view.shownTemperature, int32_t(0x80000000));
    EXPECT_EQ(view.shownWind[0], int32_t(0x80000000));
    EXPECT_EQ(view.shownWind[1], int32_t(0x80000000));
    // 255 lies outside the hours and minutes of a clock, so the first update finds a difference
    // and writes the text.
    EXPECT_EQ(view.shownHours, 255);
    EXPECT_EQ(view.shownMinutes, 255);
    EXPECT_EQ(view.feedbackStart, 12345 - 10000);
    EXPECT_EQ(view.currentPlayer, nullptr);
    EXPECT_EQ(view.currentWorld, 0);
    EXPECT_EQ(view.mode, 0);
    // Starts at 0, so the 16-tick work is due on the very first tick.
    EXPECT_EQ(view.selectionCheckCountdown, 0);
    EXPECT_EQ(view.allPlayersReady, 0);
    for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(view.GetSelectionSlot(w), nullptr);
        EXPECT_EQ(view.consoleTexts[w].GetLength(), 0);
    }
    // The frame counter is global and would carry the odd value into later tests.
    FrameCount = 0;
}

TEST_F(ViewTest, TheMenuFollowsTheWorldsTheNetworkAndTheCampaign)
{
    struct Case
    {
        const char* name;
        // The slot the additional world goes into.
        int extraWorld; // -1 none
        bool network;
        bool campaign;
        int32_t menu;
    };
    // The last row sets everything at once: a world outside slot 0 decides the menu before the
    // network and the campaign are considered.
    const Case cases[] = {
        {"one world", -1, false, false, 8193},
        {"network game", -1, true, false, 8194},
        {"campaign script", -1, false, true, 8195},
        {"second world", 1, false, false, 8192},
        {"second world in a network game", 2, true, true, 8192},
    };
    for (const Case& c : cases) {
        // The new world covers x 64 to 128, next to the first one's 0 to 64, so the two do not
        // overlap.
        if (c.extraWorld >= 0)
            AddWorld(MakeWorld(64, 0, 128, 64), c.extraWorld, -1);
        NetSessionFlags = c.network ? kNetGameOpen : 0;
        // Only whether a campaign script runs counts; the object itself is never used here.
        GetCampaignState().script = c.campaign ? reinterpret_cast<CScriptObject*>(&player) : nullptr;
        EXPECT_EQ(CGameView::ChooseMenu(), c.menu) << c.name;
        // The pointer does not lead to a real script object, so it is taken back before
        // RemoveWorld runs any more session code.
        GetCampaignState().script = nullptr;
        NetSessionFlags = 0;
        if (c.extraWorld >= 0)
            RemoveWorld(GetSessionTables().worlds[c.extraWorld], 1);
    }
    // Only a world in a later slot also counts as "another world than the first".
    CWorld* first = GetSessionTables().worlds[0];
    // The only world moves from slot 0 to slot 3. There is still just one, so it is the slot and
    // not the number of worlds that leads to 8192.
    GetSessionTables().worlds[0] = nullptr;
    GetSessionTables().worlds[3] = first;
    EXPECT_EQ(CGameView::ChooseMenu(), 8192);
    GetSessionTables().worlds[3] = nullptr;
    // Slot 0 must be filled again before MakeView, which is expected to choose the one-world menu
    // 8193.
    GetSessionTables().worlds[0] = first;

    CGameView* view = MakeView();
    ASSERT_NE(view->GetMenuBar(), nullptr) << "the menu bar is built from the menu resource";
    EXPECT_EQ(view->menuId, 8193);
    ASSERT_EQ(view->GetMenuBar()->Items().size(), 1u) << "one pop-up";
}

TEST_F(ViewTest, TheSessionsViewTakesThePlayerAndItsWorld)
{
    CGameView* view = MakeView();
    // The view's current player is the player's part on one world, not the CPlayer it was created
    // for.
    EXPECT_EQ(view->GetCurrentPlayer(), part);
    EXPECT_EQ(part->GetView(), view);
    EXPECT_EQ(view->currentWorld, 0);
    EXPECT_EQ(view->music.race, 1);
    EXPECT_EQ(view->production.loaded, 1) << "the profile designs of the side's race wait in the view";
    EXPECT_EQ(view->production.race, 1);
    // View and part point at each other, so taking the player away has to clear the part's side as
    // well.
    view->SetCurrentPlayer(nullptr);
    EXPECT_EQ(part->GetView(), nullptr) << "the old player forgets the view";
}

TEST_F(ViewTest, RemovingThePlayersWorldEmptiesItsStateAndLeavesNoPlayer)
{
    CGameView* view = MakeView();
    CTestUnit* unit = MakeUnit(part);
    view->GetCurrentSelection().Add(unit);
    // The size of two leaves a second group untouched; only group 0 belongs to the world that is
    // about to go.
    view->groups.SetSize(2);
    view->groups[0].world = 0;
    view->groups[0].members.Add(unit);
    view->consoleTexts[0] = "gone";
    view->SetConsoleText(GetSessionTables().worlds[0], "line");
    // The test gives up its own reference before the world goes, so it does not keep the unit
    // alive through the removal.
    unit->Release();
    RemoveWorld(GetSessionTables().worlds[0], 0);
    EXPECT_EQ(view->GetCurrentPlayer(), nullptr);
    EXPECT_EQ(view->GetSelectionSlot(0), nullptr);
    // A world of -1 marks the group as belonging to no world; the group itself stays in the array.
    EXPECT_EQ(view->groups[0].world, -1);
    EXPECT_EQ(view->groups[0].members.GetSize(), 0);
    EXPECT_EQ(view->consoleTexts[0].GetLength(), 0);

    // A new world gives the view the first player's part on it.
    AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
    // Asked from the player again, because the member part belonged to the removed world.
    EXPECT_EQ(view->GetCurrentPlayer(), player->GetWorldPlayer(0));
}

TEST_F(ViewTest, AnOrderWhilePausedRunsExactlyOneTick)
{
    CGameView* view = MakeView();
    CTestUnit* unit = MakeUnit(part);
    view->GetCurrentSelection().Add(unit);
    view->Tick(0); // the first tick's work is done
    // 9 is neither due nor freshly reset: plain counting would give 8, so the 15 found at the end
    // can only come from the work itself having run.
    view->selectionCheckCountdown = 9;
    view->commandRefreshCountdown = 9;
    GetSessionTables().gameMode = kModeSkirmish;
    // Starts from a running game, so that the next call is a real change to paused and returns 1.
    SetGamePaused(0);
    ASSERT_EQ(SetGamePaused(1), 1);
    ASSERT_NE(IsGamePaused(), 0u);

    COrder* order = COrder::COrderWithCode(40);
    // Without an object list the order takes the current selection, here the one unit. The test
    // then releases its own reference, and the order stays in the queue.
    EXPECT_EQ(view->PostOrder(order, nullptr), 1);
    order->Release();
    ASSERT_EQ(part->orderQueue.size(), 1u) << "queued at once";
    EXPECT_EQ(part->orderQueue[0].objects.GetSize(), 1) << "with the live selection";
    // 0 means pause again after the coming tick; -1, the default, means no such pause is waiting.
    EXPECT_EQ(view->pauseAfterTick, 0);
    EXPECT_EQ(IsGamePaused(), 0u) << "the game runs";

    view->Tick(0);
    EXPECT_NE(IsGamePaused(), 0u) << "paused again after one tick";
    EXPECT_EQ(view->pauseAfterTick, -1);
    EXPECT_EQ(view->selectionCheckCountdown, 15) << "the 16-tick work ran on that tick";
    EXPECT_EQ(view->commandRefreshCountdown, 15);
    unit->Release();
}

TEST_F(ViewTest, TheFirstTickShowsOrHidesTheMapAndPanelByTheVariables)
{
    for (int shown : {0, 1}) {
        TheConsole().Execute(shown ? "interface.ShowMapAtStart 1" : "interface.ShowMapAtStart 0");
        TheConsole().Execute(shown ? "interface.ShowPanelAtStart 1" : "interface.ShowPanelAtStart 0");
        // The map and the panel start in the opposite state, so a first tick that did nothing
        // would be noticed for both values.
        InterfaceShowMap(!shown);
        InterfaceShowSidePanel(!shown);
        CGameView view;
        view.SetCurrentPlayer(part);
        view.Tick(0);
        EXPECT_EQ(view.firstTickPending, 0);
        EXPECT_EQ(InterfaceMapShown(), shown);
        EXPECT_EQ(InterfaceSidePanelShown(), shown);
        // Later ticks leave what the player chose.
        InterfaceShowMap(!shown);
        // firstTickPending is now 0, so the start variables are not applied a second time over the
        // player's choice.
        view.Tick(0);
        EXPECT_EQ(InterfaceMapShown(), !shown);
        // Unlinks the player's part from this local view before the view goes out of scope.
        view.SetCurrentPlayer(nullptr);
    }
    // Console variables outlast the test, so both are left at 1 for the tests that follow.
    TheConsole().Execute("interface.ShowMapAtStart 1");
    TheConsole().Execute("interface.ShowPanelAtStart 1");
}

TEST_F(ViewTest, TheSixteenTickWorkAsksAboutAlliancesAndShowsTheMoney)
{
    CGameView* view = MakeView();
    part->SetMoney(750);
    // One tick is enough for the money to appear, as the 16-tick work of a new view is due at
    // once.
    view->Tick(0);
    EXPECT_EQ(InterfaceBarText(8464), "750");
    EXPECT_EQ(InterfaceBarText(8465), "0") << "a new view shows a side without power as 0, not a blank";
    EXPECT_EQ(view->activeDialog, nullptr);

    // Sides 3 and 5 ask, in that order.
    CPlayer::SetAllianceRequest(player, 3, true);
    CPlayer::SetAllianceRequest(player, 5, true);
    // After the work the countdown stands at 15. Fifteen ticks bring it to 0 and the sixteenth
    // runs the work again, so 16 ticks are exactly one round.
    for (int i = 0; i < 16; ++i)
        view->Tick(0);
    ASSERT_NE(view->activeDialog, nullptr);
    EXPECT_EQ(view->activeDialog->GetKind(), 17);
    EXPECT_EQ(static_cast<CAllianceRequestDialog*>(view->activeDialog)->GetRequestingSide(), 3);

    CPlayer::SetAllianceRequest(player, 3, false); // side 3 withdrew
    // This round only closes the dialog about side 3; the question of side 5 has to wait for the
    // next one.
    for (int i = 0; i < 16; ++i)
        view->Tick(0);
    EXPECT_EQ(view->activeDialog, nullptr) << "the dialog about a withdrawn request ends";
    for (int i = 0; i < 16; ++i)
        view->Tick(0);
    ASSERT_NE(view->activeDialog, nullptr);
    EXPECT_EQ(static_cast<CAllianceRequestDialog*>(view->activeDialog)->GetRequestingSide(), 5);

    // An answer holds the next request back for five rounds of the 16-tick work.
    player->allianceRequests = 0;
    // With no request left, this round closes the dialog for side 5, so the delay is measured from
    // a view without a dialog.
    for (int i = 0; i < 16; ++i)
        view->Tick(0);
    view->allianceRequestDelay = 5;
    // Requests are kept as one bit per side: 0x20 is bit 5, side 5.
    player->allianceRequests = 0x20;
    // The delay of 5 uses up five rounds, 80 ticks, without a dialog. The sixth round, ending at
    // tick 96, asks.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 16; ++i)
            view->Tick(0);
        EXPECT_EQ(view->activeDialog, nullptr) << "round " << round;
    }
    for (int i = 0; i < 16; ++i)
        view->Tick(0);
    EXPECT_NE(view->activeDialog, nullptr);
}

TEST_F(ViewTest, TheClockShowsTheTimeOfDayInTens)
{
    CGameView* view = MakeView();
    SetShowClock(1);
    TheTranslationMap().Set("translateClockTimeAM", "%d:%02d AM");
    TheTranslationMap().Set("translateClockTimePM", "%d:%02d PM");
    struct Case
    {
        uint32_t tick;
        const char* shown;
    };
    // 16384 ticks make a day, so 8192 is noon and 16384 is midnight again. The minutes are cut
    // down to tens, not rounded: tick 682 is minute 59.9 of the day and shows 0:50, while 683 is
    // just past minute 60 and shows 1:00.
    const Case cases[] = {{0, "0:00 AM"},   {16383, "12:00 PM"}, {16384, "0:00 AM"}, {8192, "12:00 PM"},
                          {700, "1:00 AM"}, {683, "1:00 AM"},    {682, "0:50 AM"},   {8875, "1:00 PM"}};
    for (const Case& c : cases) {
        GetSessionTables().tickCounter = c.tick;
        // Forces the text to be written for each case. Ticks 700 and 683 both show 1:00 AM, so
        // without this the second could pass on the text left by the first.
        view->shownHours = view->shownMinutes = 255;
        view->UpdateHudValues();
        // The same number 8464 names the money text on the interface bar; here it is looked up
        // among the message controls.
        EXPECT_EQ(InterfaceMessageControlText(8464), c.shown) << c.tick;
    }
    // The translation map is global, so the formats are replaced by the plain keys for later
    // tests.
    TheTranslationMap().Set("translateClockTimeAM", "translateClockTimeAM");
    TheTranslationMap().Set("translateClockTimePM", "translateClockTimePM");
}

TEST_F(ViewTest, OwnershipMarksAreTakenAtTheNextTick)
{
    CGameView* view = MakeView();
    // Gets the first tick's work out of the way, so the second Tick below is an ordinary one.
    view->Tick(0);
    CTestUnit* unit = MakeUnit(part);
    view->MarkOwnershipChanged(unit);
    // Marking only notes the change; the mark stays until the next tick takes it up and clears it.
    EXPECT_EQ(view->ownershipChanged, 1);
    EXPECT_EQ(view->ownershipWorlds, 1);
    view->Tick(0);
    EXPECT_EQ(view->ownershipChanged, 0);
    unit->Release();
}

} // namespace game_view_test
