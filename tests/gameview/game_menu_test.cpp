// The in-game menu and the side panel: the menu's load, save and alliance commands in single-player and network
// games and over an open dialog, the side panel's tabs by race and the page change message, the research views
// switching with their page, and the panel's tab, scroll and message routing.
#include "dialogs/game_dialogs.h"
#include "fixtures/selection_fixture.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/interface_calls.h"
#include "gameview/interface_mode.h"
#include "net/net_services.h"
#include "panels/panel_pages.h"
#include "panels/panel_services.h"
#include "players/player.h"
#include "shell/session_services.h"

#include <gtest/gtest.h>

namespace game_menu_test {

// A window of the side panel's kind.
class SidePanelWindow : public CDialog
{
public:
    int32_t GetKind() override { return 6; }
};

class GameMenu : public SelectionTest
{
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        ResetSidePanelPages();
        CGameDialog::ResetCounts();
        savedFlags = InterfaceFlags;
        GetPanelState().sidePanelExists = true;
    }
    void TearDown() override
    {
        NetSessionFlags = 0;
        GetSessionTables().gameMode = kModeStartUp;
        InterfaceFlags = savedFlags;
        ResetSidePanelPages();
        SelectionTest::TearDown();
    }
    int32_t Menu(int32_t id) { return view->MenuProc(nullptr, 273, id, 0); }
    int32_t OpenedKind() const { return view->activeDialog ? view->activeDialog->GetKind() : 0; }
    void EndDialog()
    {
        if (view->activeDialog)
            view->activeDialog->EndDialog(-1);
    }

    uint32_t savedFlags = 0;
};

TEST_F(GameMenu, LoadAndSaveOpenOnlyOutsideNetworkGamesAndOverNoDialog)
{
    EXPECT_EQ(Menu(8193), 1);
    ASSERT_EQ(OpenedKind(), CSaveLoadDialog::kKind);
    EXPECT_EQ(static_cast<CSaveLoadDialog*>(view->activeDialog)->GetMode(), 1);
    Menu(8194);
    EXPECT_EQ(static_cast<CSaveLoadDialog*>(view->activeDialog)->GetMode(), 1) << "one dialog at a time";
    EndDialog();
    Menu(8194);
    EXPECT_EQ(static_cast<CSaveLoadDialog*>(view->activeDialog)->GetMode(), 0);
    EndDialog();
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
    GetSessionTables().worlds[1] = world;
    Menu(8199);
    EXPECT_EQ(view->activeDialog, nullptr) << "a campaign with two worlds";
    GetSessionTables().worlds[1] = nullptr;
    Menu(8199);
    EXPECT_EQ(OpenedKind(), kAllianceDialogKind);
}

TEST_F(GameMenu, TheSidePanelHasABuildPageForTheThirdRaceOnly)
{
    SidePanelWindow panel;
    for (int32_t race : {1, 2, 3}) {
        first->race = race;
        view->currentTab = 4;
        EXPECT_EQ(view->MenuProc(&panel, 272, 0, 0), 1);
        const SidePanelPages& pages = GetSidePanelPages();
        EXPECT_EQ(pages.tabs.size(), race == 3 ? 5u : 4u) << race;
        EXPECT_EQ(pages.pages[kPageSelected].tab, 0);
        EXPECT_EQ(pages.pages[kPageBuild].tab, race == 3 ? 1 : -1) << race;
        EXPECT_EQ(pages.pages[kPageUnits].tab, race == 3 ? 4 : 3) << race;
        EXPECT_EQ(view->currentTab, race == 3 ? 4 : 0) << "a tab beyond the panel falls back to the first";
    }
    // The tab control changed its page: the pages learn which one is active.
    EXPECT_EQ(view->MenuProc(&panel, uint32_t(-552), 0, 2), 1);
    EXPECT_EQ(view->currentTab, 2);
    EXPECT_TRUE(GetSidePanelPages().pages[kPageBuildings].active);
    EXPECT_FALSE(GetSidePanelPages().pages[kPageSelected].active);
    // Any other message goes to the selected page, and nowhere while a network game is paused.
    GetSidePanelPages().pages[kPageBuildings].messageResult = 7;
    EXPECT_EQ(view->MenuProc(&panel, 600, 1, 2), 7);
    GetSessionTables().gameMode = kModeNetwork;
    NetSessionFlags = kNetGameOpen | kNetPaused;
    EXPECT_EQ(view->MenuProc(&panel, 600, 1, 2), 1);
    EXPECT_EQ(GetSidePanelPages().pages[kPageBuildings].messages, 1);
    EXPECT_EQ(view->MenuProc(&panel, 2, 1, 2), 1);
    EXPECT_EQ(GetSidePanelPages().pages[kPageUnits].messages, 1) << "a child's notification reaches every page";
}

TEST_F(GameMenu, TheResearchViewSwitchesBetweenListAndTreeKeepingThePage)
{
    view->SwitchResearchView(4);
    ASSERT_EQ(OpenedKind(), CResearchDialog::kKind);
    static_cast<CResearchDialog*>(view->activeDialog)->refuse = 1;
    view->SwitchResearchView(0);
    EXPECT_EQ(OpenedKind(), CResearchDialog::kKind) << "a list that refuses to close stays";
    static_cast<CResearchDialog*>(view->activeDialog)->refuse = 0;
    view->SwitchResearchView(0);
    ASSERT_EQ(OpenedKind(), CResearchTreeWindow::kKind);
    EXPECT_EQ(static_cast<CResearchTreeWindow*>(view->activeDialog)->GetPage(), 4);
    view->SwitchResearchView(0);
    ASSERT_EQ(OpenedKind(), CResearchDialog::kKind);
    EXPECT_EQ(static_cast<CResearchDialog*>(view->activeDialog)->GetPage(), 4);
    // Construction ends the research view; change weapon ends construction.
    view->OpenConstructionDialog();
    EXPECT_EQ(OpenedKind(), 10);
    view->OpenChangeWeaponDialog();
    ASSERT_EQ(OpenedKind(), 10);
    EXPECT_EQ(static_cast<CFullScreenDialog*>(view->activeDialog)->GetMode(), 1);
    EXPECT_EQ(static_cast<CFullScreenDialog*>(view->activeDialog)->GetBuilding(), nullptr) << "no building selected";
}

TEST_F(GameMenu, PanelTabsAndScrollsFollowTheLayout)
{
    first->race = 1;
    view->BuildSidePanel();
    SidePanelPages& pages = GetSidePanelPages();
    InterfaceFlags = (InterfaceFlags & ~0x3u) | kIfSidePanel | kIfListPanel | 1;
    view->ExecuteCommand(210, 1, 1);
    EXPECT_EQ(pages.pages[kPageSelected].subPageSteps, 1) << "the selected-object page steps its sub-pages";
    view->MenuProc(nullptr, uint32_t(-552), 0, 1);
    view->ExecuteCommand(210, 1, 1);
    EXPECT_EQ(GetPanelState().shownTab, 2) << "other pages step the tab control";
    // Layouts 0 and 1 scroll the side panel sideways and the unit list up and down; 2 and 3 the other way.
    view->ExecuteCommand(213, 1, 1);
    view->ExecuteCommand(214, 1, 1);
    EXPECT_EQ(pages.pages[kPageBuildings].scrolls, 1);
    EXPECT_EQ(pages.unitListScrolls, -1);
    InterfaceFlags = (InterfaceFlags & ~0x3u) | 2;
    view->ExecuteCommand(212, 1, 1);
    view->ExecuteCommand(215, 1, 1);
    EXPECT_EQ(pages.unitListScrolls, -2);
    EXPECT_EQ(pages.pages[kPageBuildings].scrolls, 2);
    InterfaceFlags &= ~(kIfSidePanel | kIfListPanel);
    view->ExecuteCommand(215, 1, 1);
    view->ExecuteCommand(211, 1, 1);
    EXPECT_EQ(pages.pages[kPageBuildings].scrolls, 2) << "a hidden panel does not scroll";
    EXPECT_EQ(pages.unitListPageSteps, 0);
}

} // namespace game_menu_test
