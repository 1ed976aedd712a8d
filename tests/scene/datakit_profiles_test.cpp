// The sample template profiles against the selection bars, the message lines and the view range: a player's new
// profile takes the template's settings, so a template that carries the bars off hides every mark over a selected
// unit for that player for good, one whose lines go at once hides every console answer and mission message (in the
// editor, every "Map saved") from that player, and one with a short range shows that player only a circle of ground.
#include "dialogs/game_options.h"
#include "dialogs/live_settings_guard.h"
#include "dialogs/player_profile.h"
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "foundation/file_system.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/message_lines.h"
#include "platform/temp_folder.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"
#include "scene/terrain/terrain_state.h"
#include "shell/tick_services.h"
#include "ui/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#ifdef VANTREL_DATAKIT

namespace datakit_profiles_test {

struct SelectionBars
{
    int32_t hp, shield, electronics, ammo, experience, temperature;
    bool operator==(const SelectionBars&) const = default;
};

SelectionBars LiveBars()
{
    const GraphSettingValues& g = GraphSettings;
    return {g.showHitPoints, g.showShield, g.showElectronics, g.showAmmo, g.showExperience, g.showTemperature};
}

void PrintTo(const SelectionBars& b, std::ostream* out)
{
    *out << "hp " << b.hp << " shield " << b.shield << " electronics " << b.electronics << " ammo " << b.ammo
         << " experience " << b.experience << " temperature " << b.temperature;
}

const char* const kTemplates[] = {"Players\\_.AUR\\UserInfo.dat", "Players\\_.KOR\\UserInfo.dat",
                                  "Players\\_.SEL\\UserInfo.dat", "Players\\_.Skirmish\\UserInfo.dat",
                                  "Players\\_.Editor\\UserInfo.dat"};
// The sides, the skirmish and network player, and the editor's own profile, made on the editor's first start.
const int32_t kKinds[] = {0, 1, 2, 3, kEditorProfileKind};

void MountTemplates()
{
    const std::string data = testing::TempDir() + "vantrel_datakit_profiles_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "profiles", data}, {}, data + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    for (const char* name : kTemplates)
        ASSERT_NO_FATAL_FAILURE(MountCopyOf(data, name));
}

TEST(DatakitProfiles, ANewPlayerOfEveryKindKeepsTheSelectionBarsTheGraphicsStartSwitchedOn)
{
    ASSERT_NO_FATAL_FAILURE(MountTemplates());
    const auto& templates = kTemplates;

    LiveSettingsGuard guard;
    TempFolder output;
    CFileSystem& files = CFileSystem::Global();
    const std::string previousOutput = files.GetOutputFolder();
    files.SetOutputFolder(ProgramPath(output.path()) + "\\");
    const PlayerProfileState previousProfile = PlayerProfile;

    SetSelectionSwitches();
    const SelectionBars started = LiveBars();
    ASSERT_EQ(started, (SelectionBars{1, 1, 0, 1, 1, 0}));
    for (const int32_t kind : kKinds) {
        SCOPED_TRACE(kind);
        SetSelectionSwitches();
        ASSERT_EQ(CreateProfile("Tester", kind), 1);
        EXPECT_EQ(LiveBars(), started) << "the template's settings, applied when the profile is made";
        GraphSettings = GraphSettingValues();
        ASSERT_EQ(LoadProfile("Tester", kind), 1);
        EXPECT_EQ(LiveBars(), started) << "the new profile's own settings";
        files.RemoveEntry(FindProfileFile("Tester", kind).c_str());
    }

    for (const char* name : templates)
        files.RemoveEntry(name);
    files.SetOutputFolder(previousOutput);
    PlayerProfile = previousProfile;
}

TEST(DatakitProfiles, ANewPlayerOfEveryKindCanReadALoneMessageLine)
{
    ASSERT_NO_FATAL_FAILURE(MountTemplates());
    LiveSettingsGuard guard;
    TempFolder output;
    CFileSystem& files = CFileSystem::Global();
    const std::string previousOutput = files.GetOutputFolder();
    files.SetOutputFolder(ProgramPath(output.path()) + "\\");
    const PlayerProfileState previousProfile = PlayerProfile;

    auto* strip = new CDialog;
    ASSERT_TRUE(strip->Create(kDialogStylePixels | kDialogStyleFrameless | kDialogStyleVisible, UiRect{0, 0, 640, 20},
                              nullptr));
    ASSERT_EQ(strip->Run(CDialog::DefaultProc, 0, 0, 0), 1);
    InterfaceData().windows[kWinMessage] = strip;
    // Frames of the frame loop at its own rate: a console answer must stay long enough to be read.
    const int32_t readable = 4 * GetGraphRate();
    for (const int32_t kind : kKinds) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(CreateProfile("Tester", kind), 1);
        ASSERT_EQ(LoadProfile("Tester", kind), 1);
        ClearMessageLines();
        ASSERT_EQ(CGameInterface::PrintMessage("GameRate(40) -> "), 1);
        // The frame input's expiry, frame by frame, with the lifetime the profile gave it.
        int32_t frames = 0;
        while (!ShownMessageLines().empty() && frames < 100000) {
            if (MessageLineExpires(GetInterfaceInputOptions().messageLifetime))
                CGameInterface::DropOldestMessageLine();
            ++frames;
        }
        EXPECT_GE(frames, readable) << "lines " << GameOptions.messageLines << ", lifetime "
                                    << GetInterfaceInputOptions().messageLifetime << " frames";
        files.RemoveEntry(FindProfileFile("Tester", kind).c_str());
    }

    ReleaseInterfaceWindow(kWinMessage);
    for (const char* name : kTemplates)
        files.RemoveEntry(name);
    files.SetOutputFolder(previousOutput);
    PlayerProfile = previousProfile;
}

// The program's own range draws a few cells around the camera and leaves the rest of the picture black: a new
// player of every kind starts with the range that reaches the corners of a 640 by 480 picture.
TEST(DatakitProfiles, ANewPlayerOfEveryKindSeesTheGroundToTheCornersOfThePicture)
{
    ASSERT_NO_FATAL_FAILURE(MountTemplates());
    LiveSettingsGuard guard;
    TempFolder output;
    CFileSystem& files = CFileSystem::Global();
    const std::string previousOutput = files.GetOutputFolder();
    files.SetOutputFolder(ProgramPath(output.path()) + "\\");
    const PlayerProfileState previousProfile = PlayerProfile;

    for (const int32_t kind : kKinds) {
        SCOPED_TRACE(kind);
        TerrainState.viewRange = 50.0f;
        ASSERT_EQ(CreateProfile("Tester", kind), 1);
        EXPECT_EQ(TerrainState.viewRange, 100.0f) << "the template's range, applied when the profile is made";
        TerrainState.viewRange = 50.0f;
        ASSERT_EQ(LoadProfile("Tester", kind), 1);
        EXPECT_EQ(TerrainState.viewRange, 100.0f) << "the new profile's own range";
        files.RemoveEntry(FindProfileFile("Tester", kind).c_str());
    }

    for (const char* name : kTemplates)
        files.RemoveEntry(name);
    files.SetOutputFolder(previousOutput);
    PlayerProfile = previousProfile;
}

} // namespace datakit_profiles_test

#endif
