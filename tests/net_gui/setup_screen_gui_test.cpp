// The skirmish setup screen on the sample data set, drawn through the OpenGL back end under Xvfb: it lists what
// datakit wrote and draws.
#include "dialogs/player_profile.h"
#include "fixtures/child_process.h"
#include "fixtures/control_fixture.h"
#include "fixtures/script_fixture.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "platform/temp_folder.h"
#include "render/renderer_interface.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"
#include "ui_gui/opengl_window.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace setup_screen_gui_test {

// Generates a small data set with the datakit program, opens the skirmish setup screen on it and
// checks what the screen lists, lays out and draws. SetUp runs datakit to its end before the
// global file system scans the folder, since the screen can only list files that the scan found.
// The test then reads the controls and the shared setup state, and finally renders one frame.
// TearDown empties that state, the windows, the file system and the player profile, all of which
// outlive a single test.
std::string WindowsFolder(const std::string& folder)
{
    // For example "/tmp/x" becomes "Z:\tmp\x\": the drive goes in front, a closing slash is added,
    // and then all slashes are turned.
    std::string path = "Z:" + folder + "/";
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

class SetupScreenGui : public OpenGLWindowTest
{
protected:
    void SetUp() override
    {
        OpenGLWindowTest::SetUp();
        OpenDevice();
        ASSERT_TRUE(LoadControlLookSet());
        InstallScriptTestNatives();
        ChildProcess datakit;
        // datakit gets the folder's path as it is; only the game's file system takes the
        // drive-letter form.
        ASSERT_TRUE(
            datakit.Start({VANTREL_DATAKIT, "--only",
                           "levels,skirmish mission,game setup,computer-player scripts,game types", data.path()},
                          {}, output / "datakit.log"));
        // Waiting for the exit code makes sure the data is complete before the scan below; on
        // failure the program's output is shown.
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
        CFileSystem& fs = CFileSystem::Global();
        // Entries of an earlier scan must go first, or they would be listed beside the sample
        // data.
        fs.Clear();
        fs.SetOutputFolder(WindowsFolder(output.path()));
        fs.ScanFolder(WindowsFolder(data.path()), ">");
        PlayerProfile = PlayerProfileState();
        PlayerProfile.playerName = "Smoke";
    }
    void TearDown() override
    {
        // The setup state is global, so its lists and game type are dropped here, before the file
        // system is cleared.
        TheGameSetupState().EmptyLists();
        TheGameSetupState().ReleaseGameType();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        CFileSystem::Global().Clear();
        PlayerProfile = PlayerProfileState();
        OpenGLWindowTest::TearDown();
    }

    // Members of the fixture, so both folders exist before SetUp and last until after TearDown.
    TempFolder data, output;
};

TEST_F(SetupScreenGui, TheScreenListsTheSampleDataAndDraws)
{
    CDialog* screen = CreateNetSetupScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->Run(NetSetupScreenProc, 0, 0, 0), 1);
    GameSetupState& state = TheGameSetupState();
    EXPECT_EQ(state.SetupFlags, 0);

    std::vector<std::string> levels;
    CListBox* list = SetupList(screen, kSetupLevelList);
    ASSERT_NE(list, nullptr);
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        CString text;
        list->GetItemText(i, text);
        levels.push_back(text.c_str());
    }
    // Comparing vectors checks the order as well as the names, so the list has to show the levels
    // in exactly this sequence.
    EXPECT_EQ(levels, (std::vector<std::string>{"Outpost", "Showdown", "The Frontier", "Twin Fields",
                                                "Twin Fields Square", "Valleys of Eight", "Walkover"}));
    std::set<std::string> types;
    CComboBox* typeCombo = SetupCombo(screen, kSetupGameTypeCombo);
    for (int32_t i = 0; i < typeCombo->List()->GetCount(); ++i) {
        CString text;
        typeCombo->List()->GetItemText(i, text);
        types.insert(text.c_str());
    }
    // A set ignores the order and would hide a duplicate. The item texts are compared raw, with
    // their colour codes still in them.
    EXPECT_EQ(types, (std::set<std::string>{"Destruction", "<0xff0000ff>*<*>Outposts", "<0xff0000ff>*<*>Skirmish"}));
    EXPECT_EQ(state.computerCount, 2);
    EXPECT_EQ(state.slotValues[0], 3) << "the local player in the first slot of the first level";
    EXPECT_EQ(state.slotValues[1], 1);
    EXPECT_EQ(state.slotValues[2], 0) << "the outpost's third and fourth sides open and empty";
    EXPECT_EQ(state.slotValues[3], 0);
    EXPECT_EQ(state.slotValues[4], -1) << "no fifth side";

    // The chosen game type and race are shown as text: no scroll bar covers the line, the text is not scrolled
    // away, and the game type's colour codes are read as codes.
    CComboBox* raceCombo = SetupCombo(screen, kSetupFirstRaceCombo);
    ASSERT_NE(raceCombo, nullptr);
    for (CComboBox* combo : {typeCombo, raceCombo}) {
        SCOPED_TRACE(combo->GetId());
        EXPECT_FALSE(combo->GetState() & kControlHidden);
        CString first;
        combo->List()->GetItemText(0, first);
        EXPECT_STREQ(combo->GetText(), first.c_str());
        EXPECT_EQ(combo->Edit()->HScrollBar(), nullptr);
        // The shift binds tighter than the mask, so this takes the ten bits 12 to 21 of the flags;
        // a value of 0x3000 there would give 3 and fail.
        EXPECT_EQ(combo->Edit()->GetTextFlags() >> 12 & 0x3FF, 0u);
    }
    EXPECT_STRNE(raceCombo->GetText(), "");
    EXPECT_TRUE(typeCombo->Edit()->GetTextFlags() & kTextTags);

    // The check box's fixed-size box fits its row: it covers neither the text above nor the buttons below.
    CControl* box = screen->GetItem(kSetupRandomPositionsBox);
    CControl* resources = screen->GetItem(kSetupResourcesText);
    CControl* start = screen->GetItem(kSetupStartButton);
    ASSERT_TRUE(box && resources && start);
    // Y grows downwards, so the box must start at or below the bottom of the text and end at or
    // above the top of the button; touching edges pass.
    EXPECT_GE(box->GetRect().top, resources->GetRect().bottom);
    EXPECT_LE(box->GetRect().bottom, start->GetRect().top);

    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(Renderer.BeginFrame(clear, 1), 1);
    DrawWindows();
    std::vector<uint32_t> pixels(size_t(640) * 480);
    Renderer.ReadPixels(0, 0, 639, 479, pixels.data());
    Renderer.EndFrame(1);
    // A frame that was only cleared holds a single colour, so more than two means that something
    // was drawn over it. Unlike a stored picture, this does not pin down the exact look.
    std::set<uint32_t> colours(pixels.begin(), pixels.end());
    EXPECT_GT(colours.size(), 2u) << "the screen's controls were drawn";

    screen->EndDialog(-1);
    screen->Release();
}

} // namespace setup_screen_gui_test
