// The options dialog and the save and load dialogs drawn through the OpenGL back end under Xvfb, each page and
// dialog against its stored picture, and the options used through mouse events pushed into SDL's queue: a tab,
// the message-lines slider and OK, after which the profile holds the new value.
#include "dialogs/game_options.h"
#include "dialogs/live_settings_guard.h"
#include "dialogs/options_dialog.h"
#include "dialogs/player_profile.h"
#include "dialogs/save_load_dialog.h"
#include "fixtures/control_fixture.h"
#include "fixtures/mounted_file.h"
#include "foundation/file_system.h"
#include "gameview/input.h"
#include "platform/input.h"
#include "platform/temp_folder.h"
#include "render/renderer_interface.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/dialog.h"
#include "ui/scroll_bar.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"
#include "ui_gui/golden_picture.h"
#include "ui_gui/opengl_window.h"
#include "ui_gui/pushed_mouse.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace options_gui_test {

class OptionsGui : public OpenGLWindowTest
{
protected:
    void SetUp() override
    {
        OpenGLWindowTest::SetUp();
        OpenDevice();
        ASSERT_TRUE(LoadControlLookSet());
        CFileSystem::Global().SetOutputFolder(ProgramPath(folder.path() + "/"));
        PlayerProfile = PlayerProfileState();
        savedMode = GetSessionTables().gameMode;
        GetSessionTables().gameMode = kModeSkirmish;
        ASSERT_NO_FATAL_FAILURE(mouse.Start());
    }
    void TearDown() override
    {
        mouse.Stop();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        SetGamePaused(0);
        GetSessionTables().gameMode = savedMode;
        PlayerProfile = PlayerProfileState();
        OpenGLWindowTest::TearDown();
    }

    PushedMouse mouse;
    LiveSettingsGuard guard;
    TempFolder folder;
    int32_t savedMode = 0;
};

TEST_F(OptionsGui, EveryPageAndTheSaveAndLoadDialogsMatchTheirPictures)
{
    Renderer.SetGamma = nullptr;
    COptionsDialog::Show();
    ASSERT_NE(OptionsState().dialog, nullptr);
    auto* tabs = dynamic_cast<CTabCtrl*>(OptionsState().dialog->GetItem(kOptionsTabs));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetCount(), 6);
    for (int32_t i = 0; i < tabs->GetCount(); ++i) {
        tabs->SetCurSel(i);
        golden::ExpectMatchesGolden("options_page" + std::to_string(i), 640, 480, golden::ToRgb(WindowsPicture()),
                                    "tests/dialogs_gui/golden");
    }
    OptionsState().dialog->SendMessage(kMsgCommand, 2, 0);

    for (int32_t mode : {kSaveMode, kLoadMode}) {
        CSaveLoadDialog* dialog = CSaveLoadDialog::Open(mode, -1, nullptr);
        ASSERT_NE(dialog, nullptr);
        golden::ExpectMatchesGolden(mode == kSaveMode ? "save_dialog" : "load_dialog", 640, 480,
                                    golden::ToRgb(WindowsPicture()), "tests/dialogs_gui/golden");
        dialog->EndDialog(-1);
        dialog->Release();
    }
}

TEST_F(OptionsGui, ClicksChangeTheMessageLinesAndOkKeepsThemInTheProfile)
{
    ASSERT_EQ(CreateProfile("Gus", 3), 1);
    ASSERT_EQ(LoadProfile("Gus", 3), 1);
    GameOptions.messageLines = 1;
    COptionsDialog::Show();
    CDialog* dialog = OptionsState().dialog;
    ASSERT_NE(dialog, nullptr);
    auto* tabs = dynamic_cast<CTabCtrl*>(dialog->GetItem(kOptionsTabs));
    WindowsPicture();
    mouse.Click(tabs->GetTab(1)->GetRect());
    ASSERT_EQ(tabs->GetCurSel(), 1) << "the Interface page";
    auto* lines = dynamic_cast<CSlider*>(OptionsPage(kInterfacePage)->GetItem(1260));
    ASSERT_NE(lines, nullptr);
    const UiRect r = lines->GetRect();
    mouse.ClickAt(r.left + r.Width() * 3 / 4, (r.top + r.bottom) / 2);
    const int32_t chosen = lines->GetPos();
    EXPECT_GT(chosen, 8) << "a click on the track's far part takes the thumb there";
    mouse.Click(dialog->GetItem(1)->GetRect());
    EXPECT_EQ(OptionsState().dialog, nullptr) << "OK ends the dialog";
    EXPECT_EQ(GameOptions.messageLines, chosen);

    // The profile file on disk: its real path in the output folder, drive Z: being the root.
    std::string file = CFileSystem::Global().GetRealPath(FindProfileFile("Gus", 3).c_str());
    ASSERT_EQ(file.rfind("Z:\\", 0), 0u) << file;
    file.erase(0, 2);
    std::replace(file.begin(), file.end(), '\\', '/');
    EXPECT_EQ(std::filesystem::path(file).filename(), "UserInfo.dat");
    EXPECT_TRUE(std::filesystem::exists(file)) << file;

    // A restart: live settings and profile as the program starts them, then the profile read from its file.
    GameOptions = GameOptionValues();
    PlayerProfile = PlayerProfileState();
    ASSERT_NE(GameOptions.messageLines, chosen);
    ASSERT_EQ(LoadProfile("Gus", 3), 1);
    EXPECT_EQ(GameOptions.messageLines, chosen);
}

} // namespace options_gui_test
