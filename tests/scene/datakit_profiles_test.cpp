// The sample template profiles against the selection bars: a player's new profile takes the template's settings,
// so a template that carries the bars off hides every mark over a selected unit for that player for good.
#include "dialogs/game_options.h"
#include "dialogs/live_settings_guard.h"
#include "dialogs/player_profile.h"
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "foundation/file_system.h"
#include "platform/temp_folder.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"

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

TEST(DatakitProfiles, ANewPlayerOfEveryKindKeepsTheSelectionBarsTheGraphicsStartSwitchedOn)
{
    const std::string data = testing::TempDir() + "vantrel_datakit_profiles_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "profiles", data}, {}, data + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    const char* const templates[] = {"Players\\_.AUR\\UserInfo.dat", "Players\\_.KOR\\UserInfo.dat",
                                     "Players\\_.SEL\\UserInfo.dat", "Players\\_.Skirmish\\UserInfo.dat"};
    for (const char* name : templates)
        ASSERT_NO_FATAL_FAILURE(MountCopyOf(data, name));

    LiveSettingsGuard guard;
    TempFolder output;
    CFileSystem& files = CFileSystem::Global();
    const std::string previousOutput = files.GetOutputFolder();
    files.SetOutputFolder(ProgramPath(output.path()) + "\\");
    const PlayerProfileState previousProfile = PlayerProfile;

    SetSelectionSwitches();
    const SelectionBars started = LiveBars();
    ASSERT_EQ(started, (SelectionBars{1, 1, 0, 1, 1, 0}));
    for (int32_t kind = 0; kind < 4; ++kind) {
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

} // namespace datakit_profiles_test

#endif
