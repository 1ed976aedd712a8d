// A campaign mission's cut-scene in the running program: "The Far Frontier" plays the first side's video through
// the game view once its briefing is read. The video joins the player's seen videos: after the mission the race
// menu's Videos button, refused while nothing was seen, opens the list of them.
#include "fixtures/sample_program_fixture.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace cutscene_program_test {

std::vector<uint8_t> CutsceneProgramScreenshot(const std::filesystem::path& file)
{
    std::vector<uint8_t> bmp;
    if (!plat::ReadWholeFile(file.string(), bmp))
        return {};
    return SampleProgramHome::ReducedScreenshot(bmp);
}

// The share of 4 by 4 blocks in which two reduced screenshots differ by more than a little.
double CutsceneProgramDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 8) {
                ++differing;
                break;
            }
    return double(differing) / double(a.size() / 3);
}

// Main menu: campaign (2), the first side (33), a new player entering (2), a picture of the race menu, Videos (36,
// refused: nothing seen yet), another picture, the side's campaigns (257) and the second of them (1427#1, its
// OK). In the mission: Return closes the briefing; a second later the cut-scene plays over the paused game, ends
// by itself, and the game runs on; the cheats then take everything around the column, the mission is lost, and
// its closing message's OK (Return) leads back to the race menu. There Videos (36) opens the list of the seen
// videos: a picture, and the end.
TEST(CutsceneProgram, AMissionsCutsceneJoinsTheSeenVideosAndTheVideosButtonOpensThem)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n60: Q_gotta_blink 1\n62: Cobbling 1\n");
    ChildProcess game;
    ASSERT_EQ(sample.Run("2,33,1241=Tester,2,!Graph.ScreenShot,36,!Graph.ScreenShot,257,1427#1,1,36,"
                         "!Graph.ScreenShot,!Quit",
                         game, "1:report;+5:key Return;40:report;350:report;+5:key Return"),
              0)
        << game.Output();
    const std::string output = game.Output();
    size_t reports = 0;
    for (size_t at = output.find("game-state "); at != std::string::npos; at = output.find("game-state ", at + 1))
        ++reports;
    EXPECT_EQ(reports, 3u) << "the game ran on after the cut-scene\n" << output;
    const std::vector<uint8_t> menu = CutsceneProgramScreenshot(sample.output / "SShot000.bmp");
    const std::vector<uint8_t> refused = CutsceneProgramScreenshot(sample.output / "SShot001.bmp");
    const std::vector<uint8_t> videos = CutsceneProgramScreenshot(sample.output / "SShot002.bmp");
    ASSERT_FALSE(menu.empty()) << output;
    ASSERT_FALSE(videos.empty()) << "no picture after the mission\n" << output;
    EXPECT_LT(CutsceneProgramDifference(menu, refused), 0.02) << "Videos does nothing before a video was seen";
    EXPECT_GT(CutsceneProgramDifference(menu, videos), 0.05) << "after the mission Videos opens the list";
}

} // namespace cutscene_program_test
