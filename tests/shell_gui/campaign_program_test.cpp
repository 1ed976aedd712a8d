// The sample campaign started as a player starts it: the first side's menu offers its two campaigns over a
// background (its picture is checked), the one with a description is chosen, and the program plays its mission
// on the outpost level.
#include "fixtures/sample_program_fixture.h"
#include "platform/file.h"
#include "ui_gui/golden_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace campaign_program_test {

constexpr int kWidth = 640, kHeight = 480, kReduce = 4;

std::vector<uint8_t> CampaignProgramScreenshot(const std::filesystem::path& file)
{
    std::vector<uint8_t> bmp;
    if (!plat::ReadWholeFile(file.string(), bmp))
        return {};
    return SampleProgramHome::ReducedScreenshot(bmp);
}

// Main menu: campaign (2), the first side (33), a new player "Tester" entering the game (2), the side's campaign
// button (257); on the choice: a picture, the first campaign picked in the list and started (its OK, 1).
TEST(CampaignProgram, TheChosenSampleCampaignStartsItsMission)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n120: Quit\n");
    ChildProcess game;
    ASSERT_EQ(sample.Run("2,33,1241=Tester,2,257,!Graph.ScreenShot,1427#0,1", game,
                         "40:report;+1:shot"),
              0)
        << game.Output();
    const std::string output = game.Output();
    const size_t state = output.find("game-state ");
    ASSERT_NE(state, std::string::npos) << "the mission's ticks ran\n" << output;
    const std::string line = output.substr(state, output.find('\n', state) - state);
    EXPECT_NE(line.find(" mode=0"), std::string::npos) << "a campaign game: " << line;
    // The outpost of the mission's level: its base and its units.
    for (const char* count : {" buildings=", " units="}) {
        const size_t at = line.find(count);
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_GT(std::atoi(line.c_str() + at + std::strlen(count)), 0) << count << " in " << line;
    }

    const std::vector<uint8_t> choice = CampaignProgramScreenshot(sample.output / "SShot000.bmp");
    ASSERT_FALSE(choice.empty()) << "no campaign choice was shown\n" << output;
    golden::ExpectMatchesGolden("campaign_program_choice", kWidth / kReduce, kHeight / kReduce, choice,
                                "tests/shell_gui/golden");
    const std::vector<uint8_t> mission = CampaignProgramScreenshot(sample.output / "SShot001.bmp");
    ASSERT_FALSE(mission.empty()) << "no picture of the mission\n" << output;
}

} // namespace campaign_program_test
