// The options dialog over its templates: the pages of each game mode, a frame and pages that fit the screen, OK
// taking the pages into the live settings and the profile, Cancel taking back the live previews, the gamma link, the
// autosave arrows and the scheme list that leaves out hidden schemes.
#include "dialogs/options_dialog.h"

#include "dialogs/game_options.h"
#include "dialogs/game_settings.h"
#include "dialogs/keyboard_page.h"
#include "dialogs/live_settings_guard.h"
#include "dialogs/player_profile.h"
#include "fixtures/control_fixture.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "platform/file.h"
#include "platform/temp_folder.h"
#include "render/renderer_interface.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "sound/sound_system.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/interface_tables.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace options_dialog_test {

// Opens the options dialog as the game does, drives it by sending messages straight to it, and
// checks the live settings, the saved profile and the calls made to the renderer. The dialog and
// its working record are reached through OptionsState, whose dialog pointer is null again once
// command 1 (OK) or 2 (Cancel) has ended it. The helpers that look up tabs, sliders and buttons
// therefore work only between Open and Press. Gamma calls are collected in a global list that
// SetUp empties, while the list of follow-up calls is emptied by the test that uses it.
std::vector<std::vector<float>> gammaCalls;

// Takes the place of Renderer.SetGamma, which is a plain function pointer, so the calls have to go
// into a global.
void RecordGamma(float r, float g, float b)
{
    gammaCalls.push_back({r, g, b});
}

// What the live settings held each time the opener's follow-up ran.
std::vector<int32_t> followUpLines;

// Reads the setting at the moment of the call, so the recorded value shows whether the settings
// had been applied by then.
void RecordFollowUp()
{
    followUpLines.push_back(GameOptions.messageLines);
}

class OptionsDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        // Scheme files mounted by earlier tests would otherwise turn up in the scheme list.
        CFileSystem::Global().Clear();
        std::string output = "Z:" + folder.path() + "/";
        for (char& c : output)
            if (c == '/')
                c = '\\';
        CFileSystem::Global().SetOutputFolder(output);
        ASSERT_TRUE(LoadControlLookSet());
        PlayerProfile = PlayerProfileState();
        savedMode = GetSessionTables().gameMode;
        GetSessionTables().gameMode = kModeSkirmish;
        savedGamma = Renderer.SetGamma;
        gammaCalls.clear();
    }
    void TearDown() override
    {
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        // A test that stops at a failed assertion can leave the dialog open and with it the game
        // paused.
        SetGamePaused(0);
        Renderer.SetGamma = savedGamma;
        GetSessionTables().gameMode = savedMode;
        ReleaseInterfaceData();
        CFileSystem::Global().Clear();
        PlayerProfile = PlayerProfileState();
    }

    CDialog* Open()
    {
        COptionsDialog::Show();
        CDialog* dialog = OptionsState().dialog;
        // An ASSERT macro cannot stand in a function that returns a value, so callers that need to
        // stop check the result themselves.
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    static CTabCtrl* Tabs() { return dynamic_cast<CTabCtrl*>(OptionsState().dialog->GetItem(kOptionsTabs)); }
    // The page must exist in the current game mode. The cast gives null when the id belongs to
    // another kind of control.
    static CSlider* Slider(int32_t page, int32_t id) { return dynamic_cast<CSlider*>(OptionsPage(page)->GetItem(id)); }
    static CButton* Button(int32_t page, int32_t id) { return dynamic_cast<CButton*>(OptionsPage(page)->GetItem(id)); }
    // As a drag of the slider's thumb.
    static void Move(int32_t page, int32_t id, int32_t position)
    {
        // The position is set first and then reported to the dialog, which previews or links
        // sliders on the message.
        Slider(page, id)->SetPos(position);
        OptionsState().dialog->SendMessage(kMsgScrollTrack, id, position);
    }
    static void Press(int32_t id) { OptionsState().dialog->SendMessage(kMsgCommand, id, 0); }
    // Writes a scheme file of three text lines into the temporary folder and mounts it. With a
    // header, the encoded header bytes come before the text; with null, the file is plain text.
    void WriteScheme(const std::string& name, const DataFileHeader* header)
    {
        std::vector<uint8_t> bytes;
        if (header)
            bytes = EncodeDataFileHeader(*header);
        const std::string text = "Standard\r\nCursor\r\nCompass\r\n";
        bytes.insert(bytes.end(), text.begin(), text.end());
        std::filesystem::create_directories(folder.path() + "/Interface");
        ASSERT_TRUE(plat::WriteWholeFile(folder / ("Interface/" + name + ".int"), bytes.data(), bytes.size()));
        std::string mount = "Z:" + folder.path();
        for (char& c : mount)
            if (c == '/')
                c = '\\';
        // The file is written with forward slashes but mounted with backslashes, and here the
        // folder has no slash at its end, unlike the output folder in SetUp.
        CFileSystem::Global().MountFile(mount, "Interface\\" + name + ".int");
    }

    // Declared first, so it is destroyed last and puts the live settings back after TearDown has
    // run.
    LiveSettingsGuard guard;
    TempFolder folder;
    int32_t savedMode = 0;
    decltype(Renderer.SetGamma) savedGamma = nullptr;
};

TEST_F(OptionsDialogTest, EachGameModeHasItsPagesAndTheEditorsOkClearsTheCommandList)
{
    // The network game adds a page to the usual six. The editor has only four and lacks the
    // Selection page, and its Keyboard page sits at tab 2 instead of 3.
    const struct
    {
        int32_t mode;
        int32_t pages;
        int32_t keyboardTab;
    } cases[] = {{kModeSkirmish, 6, 3}, {kModeNetwork, 7, 3}, {kModeEditor, 4, 2}, {kModeNoGame, 6, 3}};
    for (const auto& c : cases) {
        GetSessionTables().gameMode = c.mode;
        // Set to 1 before each opening so that a clearing on OK can be seen.
        GameOptions.commandList = 1;
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(Tabs()->GetCount(), c.pages) << c.mode;
        EXPECT_EQ(Tabs()->GetPage(c.keyboardTab), OptionsPage(kKeyboardPageTemplate)) << c.mode;
        EXPECT_EQ(Tabs()->GetCurSel(), 0);
        EXPECT_EQ(OptionsPage(kSelectionPage) != nullptr, c.mode != kModeEditor);
        EXPECT_EQ(OptionsPage(kNetworkPage) != nullptr, c.mode == kModeNetwork);
        // The dialog must end before the next mode opens its own.
        Press(1);
        EXPECT_EQ(OptionsState().dialog, nullptr) << "ended";
        EXPECT_EQ(GameOptions.commandList, c.mode == kModeEditor ? 0 : 1) << c.mode;
    }
}

// The frame stays on the screen, and every page fills the tab area below the tabs and holds its items, whatever
// the look set's dialog unit.
TEST_F(OptionsDialogTest, TheFrameFitsTheScreenAndEveryPageItemLiesInTheTabArea)
{
    // The network mode has the most pages, so it covers the greatest number of layouts.
    GetSessionTables().gameMode = kModeNetwork;
    ASSERT_NE(Open(), nullptr);
    // Edges may touch: a rectangle equal to the area counts as inside.
    const auto inside = [](const UiRect& r, const UiRect& area) {
        return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
    };
    const UiRect screen{0, 0, 640, 480};
    const UiRect frame = OptionsState().dialog->GetRect();
    EXPECT_TRUE(inside(frame, screen)) << frame.left << "," << frame.top << " " << frame.right << "," << frame.bottom;
    for (int32_t id : {kOptionsTabs, 1, 2})
        EXPECT_TRUE(inside(OptionsState().dialog->GetItem(id)->GetRect(), frame)) << id;
    const UiRect area = Tabs()->GetRect();
    ASSERT_EQ(Tabs()->GetCount(), 7);
    for (int32_t i = 0; i < Tabs()->GetCount(); ++i) {
        CDialog* page = Tabs()->GetPage(i);
        int32_t items = 0;
        for (CWindow* item; (item = page->GetChild(items)) != nullptr; ++items) {
            const UiRect r = item->GetRect();
            EXPECT_TRUE(inside(r, area)) << "page " << i << " item " << items << " at " << r.left << "," << r.top << " "
                                         << r.right << "," << r.bottom << " in " << area.left << "," << area.top << " "
                                         << area.right << "," << area.bottom;
        }
        // Without this check a page with no items would pass the loop above unnoticed.
        EXPECT_GT(items, 0) << i;
        // A page narrower than the tab area left an empty strip of the tab control's look beside it.
        const UiRect r = page->GetRect();
        EXPECT_TRUE(inside(r, area)) << "page " << i << " at " << r.left << "," << r.top << " " << r.right << ","
                                     << r.bottom;
        // Six pixels are allowed for both sides together: in an area 400 wide, a page of 394
        // passes and one of 393 fails.
        EXPECT_GE(r.Width(), area.Width() - 6) << "page " << i << " is narrower than the tab area";
        EXPECT_GE(r.Height(), area.Height() - 6) << "page " << i << " is lower than the tab area";
    }
    Press(2);
}

TEST_F(OptionsDialogTest, OkTakesThePagesIntoTheLiveSettingsAndTheProfileKeepsThem)
{
    ASSERT_EQ(CreateProfile("Opal", 3), 1);
    ASSERT_EQ(LoadProfile("Opal", 3), 1);
    GameOptions.messageLines = 2;
    Open();
    EXPECT_TRUE(IsGamePaused()) << "a single-player game waits";
    EXPECT_EQ(Slider(kInterfacePage, 1260)->GetPos(), 2);
    EXPECT_EQ(Slider(kSpeedPage, 9225)->LineSize(), 5) << "the game speed moves in fives";
    EXPECT_EQ(Slider(kSpeedPage, 9225)->PageSize(), 5);
    Move(kInterfacePage, 1260, 7);
    Move(kSpeedPage, 9225, 30);
    // The check box is only set and no message is sent, so OK has to read the state from the
    // control itself.
    Button(kSelectionPage, 9233)->SetCheck(0);
    Press(1);
    EXPECT_FALSE(IsGamePaused());
    EXPECT_EQ(GameOptions.messageLines, 7);
    EXPECT_EQ(GameRate.load(), 30u);
    EXPECT_EQ(GraphSettings.showExperience, 0);

    // As after a restart: the live values differ until the profile is read.
    GameOptions.messageLines = 1;
    // The live value is 1 at this point, so a 7 can only come from the profile that OK wrote.
    ASSERT_EQ(LoadProfile("Opal", 3), 1);
    EXPECT_EQ(GameOptions.messageLines, 7);
}

TEST_F(OptionsDialogTest, TheOpenersFollowUpRunsOnlyAfterOkOnceTheSettingsApply)
{
    // SetUp does not empty this list.
    followUpLines.clear();
    GameOptions.messageLines = 2;
    COptionsDialog::Show(&RecordFollowUp);
    ASSERT_NE(OptionsState().dialog, nullptr);
    Move(kInterfacePage, 1260, 5);
    Press(2);
    EXPECT_TRUE(followUpLines.empty()) << "nothing changed on Cancel";

    COptionsDialog::Show(&RecordFollowUp);
    ASSERT_NE(OptionsState().dialog, nullptr);
    Move(kInterfacePage, 1260, 7);
    Press(1);
    // One entry with the value 7 shows two things: the follow-up ran once, and the new setting was
    // already live when it did.
    EXPECT_EQ(followUpLines, std::vector<int32_t>{7});

    // A later opener without a follow-up does not inherit the last one.
    Open();
    Press(1);
    EXPECT_EQ(followUpLines.size(), 1u);
}

TEST_F(OptionsDialogTest, CancelTakesBackThePreviewsAndStillWritesTheProfile)
{
    ASSERT_EQ(CreateProfile("Pia", 3), 1);
    ASSERT_EQ(LoadProfile("Pia", 3), 1);
    // The renderer's function must be in place before the dialog opens, because the gamma controls
    // are hidden without it.
    Renderer.SetGamma = &RecordGamma;
    GameOptions.gamma[0] = GameOptions.gamma[1] = GameOptions.gamma[2] = 1.0f;
    MouseSpeed = 1.0f;
    TerrainState.tunnelAmbient[0] = TerrainState.tunnelAmbient[1] = TerrainState.tunnelAmbient[2] = 0.3f;
    SoundTrackVolume = 100;
    const InterfaceInputOptions input = GetInterfaceInputOptions();
    SetInterfaceInputOptions(input.cameraKeyStep, input.edgeScrollSpeed, 99); // live, not yet in the profile
    Open();
    Move(kGraphicsPage, 1276, 50);
    // The timer message comes before gamma is looked at. Position 50 times 0.04 gives 2.0.
    OptionsState().dialog->SendMessage(kMsgTimer, 0, 0);
    EXPECT_FLOAT_EQ(GameOptions.gamma[0], 2.0f);
    Move(kGraphicsPage, 1275, 80);
    Move(kSoundPage, 1268, 200);
    Move(kSpeedPage, 9228, 50);
    // One slider sets all three parts of the ambient light: position 80 gives 0.8.
    EXPECT_FLOAT_EQ(TerrainState.tunnelAmbient[2], 0.8f);
    EXPECT_EQ(SoundTrackVolume, 200);
    // The playing volume is a quarter of the setting: 200 gives 50 here, and 100 gives 25 after
    // Cancel.
    EXPECT_EQ(CurrentMusicVolume, 50) << "the music playing now follows the slider";
    // Position 50 gives 1.875 + 0.2125 = 2.0875, well away from the 1.0 that Cancel has to bring
    // back.
    EXPECT_FLOAT_EQ(MouseSpeed, 50 * 0.0375f + 0.2125f);
    Move(kInterfacePage, 1260, 9); // no preview: nothing to take back
    Press(2);
    EXPECT_FLOAT_EQ(GameOptions.gamma[1], 1.0f);
    // It is not enough to restore the option: the renderer has to be told the old gamma as well.
    EXPECT_EQ(gammaCalls.back(), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(TerrainState.tunnelAmbient[0], 0.3f);
    EXPECT_EQ(SoundTrackVolume, 100);
    EXPECT_EQ(CurrentMusicVolume, 25);
    EXPECT_FLOAT_EQ(MouseSpeed, 1.0f);
    EXPECT_NE(GameOptions.messageLines, 9);

    // The live value is changed to 8 so that the 99 read back below can only come from the
    // profile.
    SetInterfaceInputOptions(input.cameraKeyStep, input.edgeScrollSpeed, 8);
    ASSERT_EQ(LoadProfile("Pia", 3), 1);
    EXPECT_EQ(GetInterfaceInputOptions().messageLifetime, 99) << "the profile was written on Cancel";
}

TEST_F(OptionsDialogTest, LinkedGammaSlidersMoveTogetherWithinTheirRange)
{
    Renderer.SetGamma = &RecordGamma;
    // At 0.04 a step these are positions 25, 95 and 10.
    GameOptions.gamma[0] = 1.0f, GameOptions.gamma[1] = 3.8f, GameOptions.gamma[2] = 0.4f;
    Open();
    EXPECT_EQ(Slider(kGraphicsPage, 1173)->GetPos(), 95);
    // From 25 to 40 is a move of 15, which the other two follow: 95 + 15 = 110 is cut to 100, and
    // 10 + 15 = 25.
    Move(kGraphicsPage, 1276, 40);
    EXPECT_EQ(Slider(kGraphicsPage, 1173)->GetPos(), 100) << "clamped at the top";
    EXPECT_EQ(Slider(kGraphicsPage, 1174)->GetPos(), 25);
    // From 25 to 5 is a move of -20, so 40 becomes 20 and 100 becomes 80. The part cut off before
    // is not remembered, so the sliders do not return to their first distances.
    Move(kGraphicsPage, 1174, 5);
    EXPECT_EQ(Slider(kGraphicsPage, 1276)->GetPos(), 20);
    EXPECT_EQ(Slider(kGraphicsPage, 1173)->GetPos(), 80);
    // Clearing this box unlinks the three sliders.
    Button(kGraphicsPage, 1277)->SetCheck(0);
    Move(kGraphicsPage, 1173, 60);
    EXPECT_EQ(Slider(kGraphicsPage, 1276)->GetPos(), 20) << "unlinked sliders move alone";
    OptionsState().dialog->SendMessage(kMsgTimer, 0, 0);
    ASSERT_FALSE(gammaCalls.empty());
    EXPECT_EQ(gammaCalls.back(), (std::vector<float>{20 * 0.04f, 60 * 0.04f, 5 * 0.04f}));
    // The reset button puts the sliders at 25, which is 1.0, and reaches the renderer without a
    // timer message in between.
    Press(1279);
    EXPECT_EQ(Slider(kGraphicsPage, 1174)->GetPos(), 25);
    EXPECT_EQ(gammaCalls.back(), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    Press(2);

    Renderer.SetGamma = nullptr;
    Open();
    EXPECT_TRUE(Slider(kGraphicsPage, 1276)->GetState() & kControlHidden) << "no gamma without the renderer's";
    EXPECT_TRUE(Button(kGraphicsPage, 1279)->GetState() & kControlHidden);
    Press(2);
}

TEST_F(OptionsDialogTest, TheAutosaveArrowsStayWithinOneToTwenty)
{
    Open();
    // Brings the Selection page to the front, as the arrows answer only there.
    Tabs()->SetCurSel(2);
    CControl* spin = OptionsPage(kSelectionPage)->GetItem(kAutosaveSpinId);
    ASSERT_NE(spin, nullptr);
    const UiRect r = spin->GetRect();
    // One point lies just inside the top edge and the other just inside the bottom edge, so they
    // hit the up and the down half of the control.
    const int32_t up = PointParam(r.left + 1, r.top + 1), down = PointParam(r.left + 1, r.bottom - 1);
    // Starting at 18, five presses would give 23 without the limit. The thirty presses down are
    // more than the 19 needed to get from 20 to 1.
    OptionsState().record->autosaveInterval = 18;
    for (int i = 0; i < 5; ++i)
        OptionsState().dialog->SendMessage(kMsgLButtonUp, kAutosaveSpinId, up);
    EXPECT_EQ(OptionsState().record->autosaveInterval, 20);
    for (int i = 0; i < 30; ++i)
        OptionsState().dialog->SendMessage(kMsgLButtonUp, kAutosaveSpinId, down);
    EXPECT_EQ(OptionsState().record->autosaveInterval, 1);
    EXPECT_STREQ(Button(kSelectionPage, 1396)->GetText(), "translateOptionsAutosaveFormat")
        << "a key without a fitting format shows the key";
    Tabs()->SetCurSel(0);
    OptionsState().dialog->SendMessage(kMsgLButtonUp, kAutosaveSpinId, up);
    // A press that was taken would have made this 2.
    EXPECT_EQ(OptionsState().record->autosaveInterval, 1) << "only on the Selection page";
    Press(1);
    EXPECT_EQ(AutoSaveTime(), 1);
}

TEST_F(OptionsDialogTest, TheSchemeListLeavesOutHiddenSchemesAndChoosesTheLiveOne)
{
    // One header has a title and the other has a tag but no title. Only the second kind is
    // expected to be missing from the list; a file without a header is listed.
    DataFileHeader titled;
    titled.title = "translateSchemeBeta";
    titled.flags = MakeHeaderFlags(false, false, titled.title, 0, false);
    DataFileHeader hidden;
    hidden.tag = 0x1234;
    hidden.flags = MakeHeaderFlags(false, false, "", hidden.tag, false);
    // Written in reverse order of name, so the expected list shows that its order does not come
    // from the order of mounting.
    WriteScheme("Gamma", &hidden);
    WriteScheme("Beta", &titled);
    WriteScheme("Alpha", nullptr);
    GameOptions.schemeName = "Beta";
    Open();
    EXPECT_EQ(OptionsState().schemeNames, (std::vector<std::string>{"Alpha", "Beta"}));
    auto* combo = dynamic_cast<CComboBox*>(OptionsPage(kInterfacePage)->GetItem(1259));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->List()->GetCurSel(), 1);
    CString line;
    combo->List()->GetItemText(1, line);
    // The list shows the title from the header, while schemeNames holds the file name at the same
    // index. That name is what goes into the settings.
    EXPECT_STREQ(line.c_str(), "translateSchemeBeta");
    combo->SetCurSel(0);
    Press(1);
    EXPECT_EQ(GameOptions.schemeName, "Alpha") << "a changed scheme is taken";
}

} // namespace options_dialog_test
