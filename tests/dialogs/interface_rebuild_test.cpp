// A settings record that asks for a new layout or a new scheme reaches the windows of a running game: they are
// made again at the rectangles of the new layout, with the looks of the new scheme.
#include "dialogs/game_options.h"
#include "dialogs/game_settings.h"
#include "dialogs/keyboard_page.h"
#include "dialogs/live_settings_guard.h"
#include "dialogs/options_dialog.h"
#include "dialogs/player_profile.h"
#include "dialogs/save_load_dialog.h"
#include "dialogs/shortcut_table.h"
#include "fixtures/interface_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace interface_rebuild_test {

class InterfaceRebuild : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The mounted files stay named in the file system after the suite, and a newer file of the same name
        // wins over an older one: the folder lives until the program ends so that no later suite finds a name
        // whose file is gone.
        struct RemovedAtExit
        {
            std::string folder = testing::TempDir() + "vantrel_iface_rebuild_" + std::to_string(::getpid());
            std::string made = MakeSampleInterfaceData(VANTREL_BINARY_DIR, folder);
            ~RemovedAtExit()
            {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
                std::filesystem::remove(folder + ".log", ignored);
            }
        };
        static const RemovedAtExit data;
        made = data.made;
    }
    void SetUp() override
    {
        ASSERT_EQ(made, "");
        savedMode = GetSessionTables().gameMode;
        GetSessionTables().gameMode = kModeSkirmish;
        InterfaceFlags = kInterfaceFlagsStart | kIfMap | kIfSidePanel;
        gameInterface = std::make_unique<CGameInterface>();
        CGameInterface::SetScreenSize(640, 480);
        CGameInterface::Reset(kModeSkirmish, 0);
        ASSERT_EQ(CGameInterface::Create(640, 480, "Game", 0), 1);
        // A live name the options' scheme list holds, so that OK alone asks for no other scheme.
        GameOptions.schemeName = "Game";
    }
    void TearDown() override
    {
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        SetGamePaused(0);
        PlayerProfile = PlayerProfileState();
        gameInterface.reset();
        ReleaseInterfaceData();
        GetSessionTables().gameMode = savedMode;
    }

    static GameSettings Gathered()
    {
        GameSettings record;
        record.Gather();
        return record;
    }
    // Every game window stands at its rectangle of the live layout word and the loaded look set.
    static void ExpectWindowsAtTheLayout()
    {
        const InterfaceLayout layout = ComputeInterfaceLayout(InterfaceFlags, 640, 480, CurrentInterfaceMetrics());
        const UiRect* rects[] = {&layout.bar, &layout.map, &layout.sidePanel};
        for (int which = 0; which < 3; ++which) {
            ASSERT_NE(CGameInterface::GetWindow(which), nullptr) << which;
            EXPECT_EQ(CGameInterface::GetWindow(which)->GetRect(), *rects[which]) << which;
        }
    }

    static inline std::string made;
    LiveSettingsGuard guard;
    InterfaceFixture fixture;
    std::unique_ptr<CGameInterface> gameInterface;
    int32_t savedMode = 0;
};

TEST_F(InterfaceRebuild, ALayoutChangeMovesTheWindowsOfARunningGame)
{
    const UiRect barBefore = CGameInterface::GetWindow(0)->GetRect();
    ASSERT_EQ(barBefore.bottom, 480) << "the bar starts at the bottom";

    GameSettings record = Gathered();
    record.interfaceFlags |= kSettingsToolbarTop | kSettingsLayoutChanged;
    record.panelPosition = 3;
    record.Apply();

    EXPECT_EQ(InterfaceFlags & 0xFu, 3u) << "side panel right, bar at the top";
    EXPECT_EQ(CGameInterface::GetWindow(0)->GetRect().top, 0) << "the bar went to the top";
    ExpectWindowsAtTheLayout();

    // In the editor the layout stays as it is, and the request waits.
    GetSessionTables().gameMode = kModeEditor;
    record = Gathered();
    record.interfaceFlags |= kSettingsLayoutChanged;
    record.interfaceFlags &= ~kSettingsToolbarTop;
    record.Apply();
    EXPECT_EQ(CGameInterface::GetWindow(0)->GetRect().top, 0);
    EXPECT_NE(record.interfaceFlags & kSettingsLayoutChanged, 0u);
}

// Over a running game the save and load dialogs stand whole on the screen and clear of the bar and the panels,
// at the smallest screen and a larger one.
TEST_F(InterfaceRebuild, TheSaveAndLoadDialogsFitBesideThePanels)
{
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1024, 768}}) {
        gameInterface.reset();
        ReleaseInterfaceData();
        InterfaceFlags = kInterfaceFlagsStart | kIfMap | kIfSidePanel | kIfListPanel;
        gameInterface = std::make_unique<CGameInterface>();
        CGameInterface::SetScreenSize(width, height);
        CGameInterface::Reset(kModeSkirmish, 0);
        ASSERT_EQ(CGameInterface::Create(width, height, "Game", 0), 1);
        for (int32_t mode : {0, 1}) {
            CSaveLoadDialog* dialog = CSaveLoadDialog::Open(mode, -1, nullptr);
            ASSERT_NE(dialog, nullptr);
            const UiRect r = dialog->GetRect();
            EXPECT_GE(r.left, 0) << width << " mode " << mode;
            EXPECT_GE(r.top, 0) << width << " mode " << mode;
            EXPECT_LE(r.right, width) << width << " mode " << mode;
            EXPECT_LE(r.bottom, height) << width << " mode " << mode;
            for (int32_t which : {0, 2, 3}) {
                const UiRect w = CGameInterface::GetWindow(which)->GetRect();
                const bool apart = r.right <= w.left || w.right <= r.left || r.bottom <= w.top || w.bottom <= r.top;
                EXPECT_TRUE(apart) << width << " mode " << mode << " covers interface window " << which;
            }
            dialog->EndDialog(-1);
            dialog->Release();
        }
        RemoveAllTopLevelWindows();
    }
}

TEST_F(InterfaceRebuild, ASchemeChangeMakesTheWindowsAgainWithTheNewLooks)
{
    // The two sample look sets differ in the bar's height.
    const int32_t gameBar = CGameInterface::GetWindow(0)->GetRect().Height();

    GameSettings record = Gathered();
    std::strcpy(record.schemeName, "Second");
    record.interfaceFlags |= kSettingsSchemeChanged;
    record.Apply();

    EXPECT_EQ(GameOptions.schemeName, "Second");
    EXPECT_EQ(record.interfaceFlags & kSettingsSchemeChanged, 0u);
    EXPECT_NE(CGameInterface::GetWindow(0)->GetRect().Height(), gameBar) << "the bar has the new scheme's look";
    ExpectWindowsAtTheLayout();

    // Outside a game only the name changes: the front end keeps its windows.
    GetSessionTables().gameMode = kModeNoGame;
    CDialog* bar = CGameInterface::GetWindow(0);
    std::strcpy(record.schemeName, "Game");
    record.interfaceFlags |= kSettingsSchemeChanged;
    record.Apply();
    EXPECT_EQ(GameOptions.schemeName, "Game");
    EXPECT_EQ(CGameInterface::GetWindow(0), bar);
}

// A game's windows take the scheme the profile names, so that a scheme chosen in the options outlives the game;
// a name the data has no selection file for keeps the game's own scheme.
TEST_F(InterfaceRebuild, AGameStartsWithTheProfilesScheme)
{
    const int32_t gameBar = CGameInterface::GetWindow(0)->GetRect().Height();
    const struct
    {
        const char* profileScheme;
        bool gameLooks;
    } cases[] = {{"Standard", false}, {"InterfaceKORsolid", true}, {"", true}, {"Game", true}};
    for (const auto& c : cases) {
        GameOptions.schemeName = c.profileScheme;
        CGameInterface::Reset(kModeSkirmish, 1);
        ASSERT_NE(CGameInterface::GetWindow(0), nullptr) << c.profileScheme;
        EXPECT_EQ(CGameInterface::GetWindow(0)->GetRect().Height() == gameBar, c.gameLooks) << c.profileScheme;
        ExpectWindowsAtTheLayout();
    }
}

// OK after new shortcuts makes the windows again so that their tool-tips show the new keys; a layout change
// on the same OK has made them already, and Cancel leaves them.
TEST_F(InterfaceRebuild, NewShortcutsOnOkMakeTheWindowsAgain)
{
    const struct
    {
        bool ok;
        bool layout;
        int rebuilt; // windows made by the end of the dialog
    } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 1}};
    for (const auto& c : cases) {
        CDialog* bar = CGameInterface::GetWindow(0);
        bar->AddRef();
        COptionsDialog::Show();
        ASSERT_NE(OptionsState().dialog, nullptr);
        KeyboardPage().ResetShortcuts();
        if (c.layout) {
            // The side panel on the left instead of at the bottom.
            CDialog* page = OptionsPage(kInterfacePage);
            dynamic_cast<CButton*>(page->GetItem(9218))->SetCheck(0);
            dynamic_cast<CButton*>(page->GetItem(9219))->SetCheck(1);
        }
        OptionsState().dialog->SendMessage(kMsgCommand, c.ok ? 1 : 2, 0);
        EXPECT_EQ(OptionsState().dialog, nullptr);
        EXPECT_EQ(CGameInterface::GetWindow(0) != bar, c.rebuilt == 1) << c.ok << c.layout;
        ExpectWindowsAtTheLayout();
        bar->Release();
    }
}

} // namespace interface_rebuild_test
