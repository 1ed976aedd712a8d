// Whole display passes in this process: WinMain against settings and data of the test's own, listing the real
// OpenGL device on the display (under Xvfb in the test run). Each ctest case runs in a process of its own, so the
// settings store can be pointed at the test's folder before first use; run together in one process, the cases skip
// themselves.
#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "foundation/file_system.h"
#include "foundation/platform_services.h"
#include "platform/registry.h"
#include "platform/temp_folder.h"
#include "render/full_screen_video.h"
#include "scene/startup_services.h"
#include "shell/game_sound_scene.h"
#include "shell/game_timing.h"
#include "shell/win_main.h"
#include "sound/sound_scene.h"
#include "sound/sound_system.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace display_pass_test {

int passes = 0;
int soundStartedInPass = -1;
int soundWithoutGameScene = 0;

void CountPass()
{
    ++passes;
    // The first pass queues a video for its end, as a campaign does before it ends the frame loop.
    if (passes == 1)
        SetPendingVideo("video\\intro1.wd1");
}

// The front end runs no game ticks, so a timed console line never comes; the sound is watched from beside the
// program instead.
void NoteSound()
{
    if (SoundReady.load() != 0) {
        soundStartedInPass = 1;
        // While sound plays the update must hear the running game, or no unit, blast, rain or wind sounds.
        if (GetSoundScene() != &GameSoundScene())
            soundWithoutGameScene = 1;
    }
}

struct PassCase
{
    uint32_t soundType;
    uint32_t showIntro;
};

class DisplayPassTest : public ::testing::TestWithParam<PassCase>
{
protected:
    void SetUp() override
    {
        setenv("VANTREL_HOME", home.path().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (plat::Registry::Global().HivePath(plat::Hive::CurrentUser) != home / "user.reg")
            GTEST_SKIP() << "the settings store was opened before this case (run it through ctest)";
        static const bool registered = CConsoleEntry::InitCommand("Test.CountPass", CountPass).Register() &&
                                       CConsoleEntry::InitCommand("Test.NoteSound", NoteSound).Register();
        (void)registered;
    }

    plat::RegKey Machine(const std::string& subkey)
    {
        plat::RegKey key;
        EXPECT_TRUE(key.Create(plat::Hive::LocalMachine, EditionBaseKey() + "\\" + subkey, plat::RegAccess::All));
        return key;
    }

    TempFolder home;
};

// Two passes: the video queued in the first plays between them and the second builds a new window. The intro
// plays in the first pass only, and only when asked; SoundType 0 starts no sound.
TEST_P(DisplayPassTest, APendingVideoStartsASecondPass)
{
    const PassCase& c = GetParam();
    std::filesystem::create_directories(home / "data/video");
    // Files that are no video: each is passed over without a word (the playing itself has tests of its own).
    for (int i = 0; i < 2; ++i)
        std::ofstream(home / ("data/video/intro" + std::to_string(i) + ".wd1")) << "frames";
    std::ofstream(home / "data/autoexec.con") << "Test.CountPass\nQuit\n";
    std::string folder = home / "data";
    std::replace(folder.begin(), folder.end(), '/', '\\');
    Machine("FileSystem").SetString("DataPath", "Z:" + folder + "/>");
    plat::RegKey device = Machine("Graphics\\Default");
    device.SetString("Renderer", "OpenGL Hardware");
    for (auto [name, value] : {std::pair{"Width", 640}, {"Height", 480}, {"BitDepth", 16}, {"RendererType", 1}})
        device.SetDword(name, static_cast<uint32_t>(value));
    Machine("Sound").SetDword("SoundType", c.soundType);
    Machine("Intro").SetDword("ShowOnStart", c.showIntro);

    InitGlobalFileSystem();
    InitGameTiming();
    const uint32_t videosBefore = PlayedVideoCount();
    const uint32_t framesBefore = RenderedSceneCount();
    soundStartedInPass = 0;
    std::atomic<bool> ended{false};
    std::thread watcher([&ended] {
        while (!ended.load()) {
            NoteSound();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int result = WinMain(1);
    ended = true;
    watcher.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(PlayedVideoCount(), videosBefore) << "no file was a video";
    EXPECT_GT(RenderedSceneCount(), framesBefore) << "the frame loop draws";
    EXPECT_EQ(GetPendingVideo(), "");
    EXPECT_EQ(soundStartedInPass, c.soundType ? 1 : 0);
    EXPECT_FALSE((SoundReady.load() != 0)) << "stopped with the pass";
    EXPECT_EQ(soundWithoutGameScene, 0) << "sound played without the game's scene";
    EXPECT_EQ(GetSoundScene(), nullptr) << "the scene goes with the pass";
}

INSTANTIATE_TEST_SUITE_P(Settings, DisplayPassTest, ::testing::Values(PassCase{1, 1}, PassCase{0, 1}, PassCase{1, 0}),
                         [](const auto& info) {
                             return "Sound" + std::to_string(info.param.soundType) + "Intro" +
                                    std::to_string(info.param.showIntro);
                         });

} // namespace display_pass_test
