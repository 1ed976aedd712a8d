// The sample campaign started as a player starts it: the first side's menu offers its two campaigns over a
// background (its picture is checked), the first is chosen, its mission on the outpost level opens with its
// briefing over the paused game (its picture is checked), and Return lets the mission run. Won or lost, the mission
// ends with its closing message, after which the race menu comes back.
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

// The "game-state" lines of the program's output in order.
std::vector<std::string> CampaignProgramReports(const std::string& output)
{
    std::vector<std::string> lines;
    for (size_t at = output.find("game-state "); at != std::string::npos; at = output.find("game-state ", at + 1))
        lines.push_back(output.substr(at, output.find('\n', at) - at));
    return lines;
}

int CampaignProgramValue(const std::string& line, const char* name)
{
    const size_t at = line.find(name);
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + std::strlen(name));
}

// Main menu: campaign (2), the first side (33), a new player "Tester" entering the game (2), the side's campaign
// button (257); on the choice: a picture, the first campaign picked in the list and started (its OK, 1). In the
// mission: a report at its first tick, a picture of the briefing, a report, Return, and a report and a picture
// once the mission has run to tick 60.
TEST(CampaignProgram, TheChosenSampleCampaignOpensItsMissionWithTheBriefing)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n120: Quit\n");
    ChildProcess game;
    ASSERT_EQ(sample.Run("2,33,1241=Tester,2,257,!Graph.ScreenShot,1427#0,1", game,
                         "1:report;+20:shot;+5:report;+5:key Return;60:report;+1:shot"),
              0)
        << game.Output();
    const std::string output = game.Output();
    const std::vector<std::string> reports = CampaignProgramReports(output);
    ASSERT_EQ(reports.size(), 3u) << "the mission's ticks ran\n" << output;
    EXPECT_EQ(CampaignProgramValue(reports[1], " tick="), CampaignProgramValue(reports[0], " tick="))
        << "the briefing holds the game: " << reports[0] << "\n" << reports[1];
    const std::string& line = reports[2];
    EXPECT_GE(CampaignProgramValue(line, " tick="), 60) << "Return closed the briefing and the game ran on: " << line;
    EXPECT_NE(line.find(" mode=0"), std::string::npos) << "a campaign game: " << line;
    // The outpost of the mission's level: its base and its units.
    for (const char* count : {" buildings=", " units="})
        EXPECT_GT(CampaignProgramValue(line, count), 0) << count << " in " << line;

    const std::vector<uint8_t> choice = CampaignProgramScreenshot(sample.output / "SShot000.bmp");
    ASSERT_FALSE(choice.empty()) << "no campaign choice was shown\n" << output;
    golden::ExpectMatchesGolden("campaign_program_choice", kWidth / kReduce, kHeight / kReduce, choice,
                                "tests/shell_gui/golden");
    const std::vector<uint8_t> briefing = CampaignProgramScreenshot(sample.output / "SShot001.bmp");
    ASSERT_FALSE(briefing.empty()) << "no picture of the briefing\n" << output;
    golden::ExpectMatchesGolden("campaign_program_briefing", kWidth / kReduce, kHeight / kReduce, briefing,
                                "tests/shell_gui/golden");
    const std::vector<uint8_t> mission = CampaignProgramScreenshot(sample.output / "SShot002.bmp");
    ASSERT_FALSE(mission.empty()) << "no picture of the mission\n" << output;
}

// The share of 4 by 4 blocks in which two reduced screenshots differ (a colour apart by more than a little).
double CampaignProgramDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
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

// The sample campaign's first mission played to its end, won and lost (the console's cheats do the fighting: the
// warlords' corners and the middle, where one of them may have begun to build, swept; or everything around the
// person's outpost, where the view starts, destroyed). The mission looks for its end every 100 ticks, so the
// closing message is open well before tick 350; its OK (Return) leaves the game, and with the campaign's only
// world gone the race menu comes back, as it was before the campaign (its picture before and after).
TEST(CampaignProgram, TheFirstMissionWonOrLostEndsWithItsClosingMessageAndTheRaceMenu)
{
    std::string sweep = "GameRate 100\n50: Q_gotta_blink 1\n";
    int32_t tick = 52;
    for (const char* cell : {"49,49", "49,14", "14,49", "55,55", "55,8", "8,55",  "43,43", "43,20", "20,43", "55,43",
                             "43,55", "55,20", "20,55", "8,43",  "43,8", "32,32", "24,24", "40,40", "24,40", "40,24"}) {
        sweep += std::to_string(tick) + ": LookAt " + cell + ",-1,-1,-1\n";
        sweep += std::to_string(tick + 1) + ": Our_sickle_at_Vrem 1\n";
        tick += 2;
    }
    struct Case
    {
        const char* name;
        std::string script;
        const char* buildings; // the person's after the end
    };
    for (const Case& c :
         {Case{"victory", sweep, "1"}, Case{"defeat", "GameRate 100\n50: Q_gotta_blink 1\n52: Cobbling 1\n", "0"}}) {
        SCOPED_TRACE(c.name);
        SampleProgramHome sample;
        ASSERT_TRUE(sample.Prepare());
        sample.WriteStartScript(c.script);
        ChildProcess game;
        ASSERT_EQ(sample.Run("2,33,1241=Tester,2,!Graph.ScreenShot,257,1427#0,1,!Graph.ScreenShot,!Quit", game,
                             "1:report;+5:key Return;350:report;+1:shot;+5:key Return"),
                  0)
            << "the closing message's OK ended the game, or the program would not have quit\n"
            << game.Output();
        const std::vector<std::string> reports = CampaignProgramReports(game.Output());
        ASSERT_EQ(reports.size(), 2u) << game.Output();
        EXPECT_EQ(CampaignProgramValue(reports[1], " buildings="), std::atoi(c.buildings)) << reports[1];
        const std::vector<uint8_t> before = CampaignProgramScreenshot(sample.output / "SShot000.bmp");
        const std::vector<uint8_t> closing = CampaignProgramScreenshot(sample.output / "SShot001.bmp");
        const std::vector<uint8_t> after = CampaignProgramScreenshot(sample.output / "SShot002.bmp");
        ASSERT_FALSE(closing.empty()) << "no picture of the closing message\n" << game.Output();
        ASSERT_FALSE(after.empty()) << "no picture after the game\n" << game.Output();
        EXPECT_LT(CampaignProgramDifference(before, after), 0.02) << "the race menu came back";
        EXPECT_GT(CampaignProgramDifference(before, closing), 0.5) << "the closing message is shown over the game";
    }
}

} // namespace campaign_program_test
