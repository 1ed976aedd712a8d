// The in-game menu and the side panel: the menu's load, save and alliance commands in single-player and network
// games and over an open dialog, the side panel's tabs by race and the page change message, the research views
// switching with their page, and the panel's tab, scroll and message routing.
#include "designer/full_screen_dialog.h"
#include "dialogs/game_dialogs.h"
#include "dialogs/options_dialog.h"
#include "fixtures/level_fixture.h"
#include "fixtures/panel_fixture.h"
#include "fixtures/selection_fixture.h"
#include "gameview/front_end.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "gameview/interface_calls.h"
#include "gameview/interface_mode.h"
#include "net/net_services.h"
#include "objects/par_database.h"
#include "panels/build_tab.h"
#include "panels/interface_panel.h"
#include "panels/interface_settings.h"
#include "panels/panel_services.h"
#include "panels/side_panel.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "shell/session_services.h"
#include "ui/menu.h"
#include "ui/progress_bar.h"
#include "ui/tab_control.h"

#include <gtest/gtest.h>

namespace game_menu_test {

// Drives the view with plain message and command numbers and then reads what changed: the dialog
// in view->activeDialog, the current tab, or the counters of the panel state. The view, the
// players and the world come from the base fixture, while tests that need the side panel hold a
// ScopedSidePanel for as long as they run. Network flags, game mode, interface flags and the model
// view switch are globals shared by the tests, so TearDown puts them back before the base fixture
// ends. Dialogs are closed through EndDialog(), which leaves the closed dialog in the view.
class GameMenu : public SelectionTest
{
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        ResetPanelState();
        CGiveToAllyDialog::ResetAmount();
        // Saved after the base fixture and the resets have run, so TearDown returns to the flags a
        // test really started with.
        savedFlags = InterfaceFlags;
    }
    void TearDown() override
    {
        // Done here and not only in the tests, because a failed ASSERT leaves a test before its
        // own last lines.
        NetSessionFlags = 0;
        GetSessionTables().gameMode = kModeStartUp;
        InterfaceFlags = savedFlags;
        // The side panel test switches this to 0 and expects to find 1 at its start.
        CInterfacePanel::ModelViewSwitch() = 1;
        ResetPanelState();
        SelectionTest::TearDown();
    }
    // Sends the id as command message 273 without a window, so the view treats it as a menu
    // command and not as a message of the side panel.
    int32_t Menu(int32_t id) { return view->MenuProc(nullptr, 273, id, 0); }
    // Gives 0 when the view holds no dialog. A dialog that has ended but is still held gives its
    // kind too, so this alone does not prove that one is open.
    int32_t OpenedKind() const { return view->activeDialog ? view->activeDialog->GetKind() : 0; }
    void EndDialog()
    {
        // Ends the dialog but leaves the pointer in activeDialog. Tests that compare pointers or
        // expect null afterwards have to allow for that.
        if (view->activeDialog)
            view->activeDialog->EndDialog(-1);
    }

    uint32_t savedFlags = 0;
};

TEST_F(GameMenu, LoadAndSaveOpenOnlyOutsideNetworkGamesAndOverNoDialog)
{
    // The dialog lists and writes its files in the output folder: this process's own, not the working folder.
    UseTestOutputFolder();
    EXPECT_EQ(Menu(8193), 1);
    ASSERT_EQ(OpenedKind(), CSaveLoadDialog::kKind);
    EXPECT_EQ(static_cast<CSaveLoadDialog*>(view->activeDialog)->GetMode(), 1);
    // 8194 asks for mode 0, so a mode that stays 1 shows that the load dialog was not replaced.
    Menu(8194);
    EXPECT_EQ(static_cast<CSaveLoadDialog*>(view->activeDialog)->GetMode(), 1) << "one dialog at a time";
    EndDialog();
    Menu(8194);
    EXPECT_EQ(static_cast<CSaveLoadDialog*>(view->activeDialog)->GetMode(), 0);
    EndDialog();
    // The ended save dialog is still held by the view. The network check therefore compares with
    // this pointer and asks whether it is open, instead of expecting null.
    CDialog* closed = view->activeDialog;
    NetSessionFlags = kNetGameOpen;
    Menu(8193);
    Menu(8194);
    EXPECT_EQ(view->activeDialog, closed) << "nothing opens in a network game";
    EXPECT_FALSE(closed->IsOpen());
    EXPECT_EQ(Menu(8202), 1) << "the interface's own ids are left to it";
}

TEST_F(GameMenu, TheAllianceDialogOpensOnlyWithOneWorld)
{
    // The same world stands in both slots, which is enough for a second world to be counted. The
    // check after it is an EXPECT, so the slot is emptied again even when that check fails.
    GetSessionTables().worlds[1] = world;
    Menu(8199);
    EXPECT_EQ(view->activeDialog, nullptr) << "a campaign with two worlds";
    GetSessionTables().worlds[1] = nullptr;
    Menu(8199);
    EXPECT_EQ(OpenedKind(), CAllianceDialog::kKind);
}

TEST_F(GameMenu, TheSidePanelHasABuildPageForTheThirdRaceOnly)
{
    ScopedSidePanel side;
    ASSERT_NE(side.window, nullptr);
    CTabCtrl* tabs = SidePanelTabs();
    ASSERT_NE(tabs, nullptr);
    // Race 3 comes last on purpose: the checks after the loop go on with its five tabs and with
    // tab 4 selected.
    for (int32_t race : {1, 2, 3}) {
        first->race = race;
        // Tab 4 is the last of five tabs but lies beyond four. Races 1 and 2 must therefore fall
        // back to 0, while race 3 keeps it.
        view->currentTab = 4;
        // Message 272 builds the panel anew for the race set just above.
        EXPECT_EQ(view->MenuProc(side.window, 272, 0, 1), 1);
        EXPECT_EQ(tabs->GetCount(), race == 3 ? 5 : 4) << race;
        EXPECT_EQ(SidePanelKindAtTab(0), kPageUnits);
        EXPECT_EQ(SidePanelTabOfKind(kPageBuild), race == 3 ? 1 : -1) << race;
        EXPECT_EQ(SidePanelTabOfKind(kPageSelection), race == 3 ? 4 : 3) << "the Selection tab is the last";
        EXPECT_EQ(view->currentTab, race == 3 ? 4 : 0) << "a tab beyond the panel falls back to the first";
        EXPECT_EQ(tabs->GetCurSel(), view->currentTab);
    }
    // The tab control changes its page: the view keeps the tab.
    EXPECT_EQ(view->MenuProc(side.window, uint32_t(-552), 0, 0), 1);
    EXPECT_EQ(view->currentTab, 0);
    // Brings the control to the tab the view now holds, so that both name the units page before
    // messages are sent on to it.
    tabs->SetCurSel(0);
    // Other messages go to the current page (a click on the units page's model switches its view), and nowhere
    // while a network game is paused.
    ASSERT_EQ(CInterfacePanel::ModelViewSwitch(), 1);
    EXPECT_EQ(view->MenuProc(side.window, 0, kIdPanelModel, 0), 1);
    EXPECT_EQ(CInterfacePanel::ModelViewSwitch(), 0);
    GetSessionTables().gameMode = kModeNetwork;
    NetSessionFlags = kNetGameOpen | kNetPaused;
    EXPECT_EQ(view->MenuProc(side.window, 0, kIdPanelModel, 0), 1);
    // The call returns 1 whether or not the page got the message, so only the unchanged switch
    // shows that the pause stopped it.
    EXPECT_EQ(CInterfacePanel::ModelViewSwitch(), 0);
}

TEST_F(GameMenu, AClickOnABuildIconStartsThePlacementOfItsBuilding)
{
    ScopedSidePanel side;
    // The race has to be set before the panel is built, since the other races get no build page.
    first->race = 3;
    const int32_t hut = ParDatabase().FindId("Hut");
    // Buildings are listed per world, so the hut goes into the list for the world of firstPart. It
    // must be there before BuildSidePanel, as the build page is then expected to hold exactly this
    // one type.
    first->GetTechnology()->worldBuildings[firstPart->GetWorldIndex()].Add(uint32_t(hut));
    view->BuildSidePanel();
    CBuildTab* build = GetBuildTab();
    ASSERT_NE(build, nullptr);
    ASSERT_EQ(build->types, std::vector<int32_t>{hut});
    // Notifications go to the current page only, so the build page has to be in front before the
    // click.
    view->SetPanelTab(SidePanelTabOfKind(kPageBuild));
    // The item button's notification travels as the window's message to the view and on to the current page.
    EXPECT_EQ(side.window->SendMessage(0, kIdIconButton, 0), 1);
    // A newly made view has mode 0, placingType -1 and pendingOrder 2, so each of these three
    // values shows an effect of the click.
    EXPECT_EQ(view->mode, 4);
    EXPECT_EQ(view->placingType, hut);
    EXPECT_EQ(view->pendingOrder, 292) << "the placed building becomes order 292";
}

TEST_F(GameMenu, TheResearchViewSwitchesBetweenListAndTreeAfterTheShortcutsOwnRelease)
{
    // The argument 1 stands for the key press that opens the view, 0 for a release. The first
    // release after the press is swallowed, otherwise a single keystroke would open the list and
    // at once turn it into the tree.
    view->SwitchResearchView(1);
    ASSERT_EQ(OpenedKind(), CResearchDialog::kKind);
    CDialog* list = view->activeDialog;
    view->SwitchResearchView(0);
    EXPECT_EQ(view->activeDialog, list) << "the release of the key that opened it is used up";
    view->SwitchResearchView(0);
    ASSERT_EQ(OpenedKind(), CResearchTreeWindow::kKind);
    // With 0 here no release is waiting to be swallowed, so the very next call already leads back
    // to the list.
    EXPECT_EQ(static_cast<CResearchTreeWindow*>(view->activeDialog)->openedByShortcut, 0);
    view->SwitchResearchView(0);
    ASSERT_EQ(OpenedKind(), CResearchDialog::kKind);
    // Construction ends the research view; change weapon ends construction.
    view->OpenConstructionDialog();
    EXPECT_EQ(OpenedKind(), 10);
    view->OpenChangeWeaponDialog();
    ASSERT_EQ(OpenedKind(), 10);
    // Construction and change weapon share kind 10, so only the mode tells them apart: 0 for
    // construction, 1 for change weapon.
    EXPECT_EQ(static_cast<CFullScreenDialog*>(view->activeDialog)->GetMode(), 1);
    EXPECT_EQ(static_cast<CFullScreenDialog*>(view->activeDialog)->GetBuilding(), nullptr) << "no building selected";
}

TEST_F(GameMenu, TheBarsResearchAndBuildButtonsOpenTheirViewsUnlessANetworkGameIsPaused)
{
    EXPECT_EQ(InterfaceBarCommand(kIdResearchButton), 1);
    ASSERT_EQ(OpenedKind(), CResearchDialog::kKind) << "the research list opens from the button";
    // A button has no key release to follow, so the mark must be 0 or the first real switch to the
    // tree would be lost.
    EXPECT_EQ(static_cast<CResearchDialog*>(view->activeDialog)->openedByShortcut, 0);
    EXPECT_EQ(InterfaceBarCommand(kIdConstructionButton), 1);
    ASSERT_EQ(OpenedKind(), 10) << "the designer in construction mode replaces it";
    EXPECT_EQ(static_cast<CFullScreenDialog*>(view->activeDialog)->GetMode(), 0);
    EndDialog();
    // The view still holds its reference to the ended dialog. It is given back and the pointer
    // cleared together, so that the null check below can tell whether the paused game opened
    // something.
    view->activeDialog->Release();
    view->activeDialog = nullptr;

    GetSessionTables().gameMode = kModeNetwork;
    NetSessionFlags = kNetGameOpen | kNetPaused;
    // The command still counts as handled while paused; the proof that nothing opened is the null
    // dialog.
    EXPECT_EQ(InterfaceBarCommand(kIdResearchButton), 1);
    EXPECT_EQ(InterfaceBarCommand(kIdConstructionButton), 1);
    EXPECT_EQ(view->activeDialog, nullptr) << "a paused network game opens nothing";
}

TEST_F(GameMenu, TheMenusCommandsReachTheViewOrTheInterfaceWindowProcedure)
{
    ScopedSidePanel side;
    const int32_t savedMode = InterfaceData().mode;
    InterfaceData().mode = 1; // a game's interface
    view->Init();             // builds the menu bar
    CMenuBar* menu = view->GetMenuBar();
    ASSERT_NE(menu, nullptr);
    // Comes after Init, because the procedure is attached to the menu bar that Init builds.
    AttachGameMenu(side.window);
    ASSERT_NE(menu->procedure, nullptr);
    // Options belong to the interface's window procedure: before, the view dropped them and nothing opened.
    EXPECT_EQ(menu->procedure(menu, kMenuMsgCommand, kMenuOptions, 0), 1);
    ASSERT_NE(OptionsState().dialog, nullptr) << "the options dialog opens from the menu";
    // Command 2 is Cancel, which closes the options before the save command is tried.
    OptionsState().dialog->SendMessage(kMsgCommand, 2, 0);
    EXPECT_EQ(menu->procedure(menu, kMenuMsgCommand, 8194, 0), 1);
    EXPECT_EQ(OpenedKind(), 22) << "saving is the view's";
    EndDialog();
    // Detached while the side panel's window and the view still exist.
    DetachGameMenu();
    InterfaceData().mode = savedMode;
}

TEST_F(GameMenu, PanelTabsAndScrollsFollowTheLayout)
{
    ScopedSidePanel side;
    first->race = 3;
    view->BuildSidePanel();
    CTabCtrl* tabs = SidePanelTabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetCount(), 5);
    // The low two bits hold the layout, 0 to 3, so they are cleared before layout 1 is set. Both
    // panel bits are set because hidden panels ignore these commands.
    InterfaceFlags = (InterfaceFlags & ~0x3u) | kIfSidePanel | kIfListPanel | 1;
    view->ExecuteCommand(210, 1, 1);
    EXPECT_EQ(tabs->GetCurSel(), 0) << "the units page pages its commands instead";
    view->SetPanelTab(4);
    EXPECT_EQ(tabs->GetCurSel(), 4);
    // One step on from tab 4 of five tabs would be tab 5, which wraps round to 0.
    view->ExecuteCommand(210, 1, 1);
    EXPECT_EQ(tabs->GetCurSel(), 0) << "other pages step the tab control, the last to the first";
    EXPECT_EQ(view->currentTab, 0);
    // Layouts 0 and 1 scroll the side panel sideways and the unit list up and down; 2 and 3 the other way.
    view->ExecuteCommand(214, 1, 1);
    EXPECT_EQ(GetPanelState().unitListScrolls, -1);
    InterfaceFlags = (InterfaceFlags & ~0x3u) | 2;
    view->ExecuteCommand(212, 1, 1);
    // The counter adds up over the test: -1 from command 214 in layout 1 and another -1 from 212
    // in layout 2.
    EXPECT_EQ(GetPanelState().unitListScrolls, -2);
    InterfaceFlags &= ~(kIfSidePanel | kIfListPanel);
    view->ExecuteCommand(212, 1, 1);
    view->ExecuteCommand(211, 1, 1);
    // Choosing a tab directly still works on a hidden panel. Tab 1 is picked because a step by 210
    // would move away from it and be seen.
    view->SetPanelTab(1);
    view->ExecuteCommand(210, 1, 1);
    EXPECT_EQ(GetPanelState().unitListScrolls, -2) << "a hidden panel does not scroll";
    EXPECT_EQ(GetPanelState().unitListPageSteps, 0);
    EXPECT_EQ(tabs->GetCurSel(), 1) << "nor step";
}

TEST_F(GameMenu, AnEquipmentNoticeRedrawsTheUnitThePanelShows)
{
    ScopedSidePanel side;
    view->BuildSidePanel();
    CInterfacePanel* panel = GetInterfacePanel();
    ASSERT_NE(panel, nullptr);
    CTestUnit* shown = Unit(firstPart, 5, 5);
    CTestUnit* other = Unit(firstPart, 7, 5);
    // With a maximum of 200 the bar shows percent: 200 points give 100, 50 give 25 and 100 give
    // 50.
    shown->maxHitPoints = other->maxHitPoints = 200;
    shown->hitPoints = other->hitPoints = 200;
    view->SelectObjects(shown, 0);
    panel->Refresh(0);
    ASSERT_EQ(panel->mode, kPanelUnit);
    ASSERT_EQ(CInterfacePanel::DisplayedObject(), shown);
    ASSERT_NE(panel->hpBar, nullptr);
    ASSERT_EQ(panel->hpBar->GetPos(), 100);

    // The side's notice reaches the page through the view; only kinds 1 and 2 of the shown object redraw it.
    shown->hitPoints = 50;
    struct Case
    {
        CGameObject* object;
        int32_t kind;
        int32_t bar;
    };
    // The refused notices come first, while the bar still shows the old 100 although the unit is
    // down to 50 points; had one of them redrawn the page, the bar would read 25. Kind 0x102 is
    // accepted because its low byte is 2, so the higher bits do not count.
    const Case cases[] = {{other, 1, 100}, {shown, 0, 100}, {shown, 3, 100}, {shown, 0x102, 25}};
    for (const Case& c : cases) {
        firstPart->NotifyInterface(c.object, c.kind);
        EXPECT_EQ(panel->hpBar->GetPos(), c.bar) << c.kind;
    }
    // A new value is needed to see the second redraw, this time for plain kind 1: 100 of 200
    // points is 50 percent.
    shown->hitPoints = 100;
    firstPart->NotifyInterface(shown, 1);
    EXPECT_EQ(panel->hpBar->GetPos(), 50);
}

TEST_F(GameMenu, OptionsAcceptedFromTheMenuRebuildThePanelsTips)
{
    ScopedSidePanel side;
    const InterfaceSwitches savedSwitches = InterfaceSettings;
    const int32_t savedMode = InterfaceData().mode;
    InterfaceData().mode = 1; // a game's interface
    InterfaceSettings.showTabToolTips = 1;
    InterfaceFlags = (InterfaceFlags & ~0x3u) | kIfSidePanel | 2;
    view->BuildSidePanel();
    CInterfacePanel* panel = GetInterfacePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->tabTips.size(), size_t(SidePanelTabs()->GetCount()));

    // The panel went out of sight while the options were open: only accepted options make its tips again, and a
    // hidden panel keeps none.
    auto optionsThen = [&](int32_t button) {
        // A failed ASSERT in this lambda leaves only the lambda, not the test.
        EXPECT_EQ(InterfaceWindowProc(nullptr, kMenuMsgCommand, kMenuOptions, 0), 1);
        ASSERT_NE(OptionsState().dialog, nullptr);
        // The panel is hidden only while the button is handled. Tips rebuilt in that moment come
        // out empty, which makes a rebuild visible in the size of tabTips.
        InterfaceFlags &= ~uint32_t(kIfSidePanel);
        OptionsState().dialog->SendMessage(kMsgCommand, button, 0);
        InterfaceFlags |= kIfSidePanel;
    };
    // Button 2 cancels: the tips made before are still there, one for each tab, so no rebuild took
    // place.
    optionsThen(2);
    EXPECT_EQ(panel->tabTips.size(), size_t(SidePanelTabs()->GetCount())) << "Cancel changes nothing";
    optionsThen(1);
    EXPECT_TRUE(panel->tabTips.empty());

    // TearDown does not restore the switches or the interface mode, so the test puts them back
    // itself.
    InterfaceSettings = savedSwitches;
    InterfaceData().mode = savedMode;
}

} // namespace game_menu_test
