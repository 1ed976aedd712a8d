// The sample campaign's first mission saved from the game menu and loaded back through it: the loaded mission is
// drawn (its battlefield, not a black picture) and runs on from the tick it was saved on.
#include "fixtures/sample_program_fixture.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace campaign_save_program_test {

constexpr int kWidth = 640, kHeight = 480, kReduce = 4;

// The game menu rises from its title at the right of the interface bar; the campaign's menu has one item fewer
// than a skirmish's, so its Load and Save stand one row lower. The save and load dialogs' buttons in 640 by 480.
constexpr const char* kGameMenu = "left 467 473";
constexpr const char* kMenuSave = "left 467 393";
constexpr const char* kMenuLoad = "left 467 377";
constexpr const char* kSaveButton = "left 165 300";
constexpr const char* kFirstSave = "left 300 35";
constexpr const char* kLoadButton = "left 165 295";

std::vector<std::string> Reports(const std::string& output)
{
    std::vector<std::string> lines;
    for (size_t at = output.find("game-state "); at != std::string::npos; at = output.find("game-state ", at + 1))
        lines.push_back(output.substr(at, output.find('\n', at) - at));
    return lines;
}

std::string Value(const std::string& line, const char* name)
{
    const std::string key = std::string(" ") + name + "=";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return "";
    const size_t from = at + key.size();
    return line.substr(from, line.find(' ', from) - from);
}

// The share of the reduced picture's blocks of the battlefield, above the interface's panels, that are black: the
// ground where the scene draws, the dark of nothing drawn where it does not (the texts and the compass stay).
double BlackBattlefieldShare(const std::vector<uint8_t>& rgb)
{
    size_t black = 0, all = 0;
    const int w = kWidth / kReduce;
    for (int y = 0; y < 360 / kReduce; ++y)
        for (int x = 0; x < w; ++x, ++all) {
            const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 3;
            black += rgb[at] < 16 && rgb[at + 1] < 16 && rgb[at + 2] < 16 ? 1 : 0;
        }
    return double(black) / double(all);
}

TEST(CampaignSaveProgram, AMissionSavedFromTheMenuLoadsBackAndIsDrawn)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n400: Quit\n");
    const std::string input = std::string("1:report;+5:key Return;40:key Numlock;+10:report;+1:shot;+1:") + kGameMenu +
                              ";+10:" + kMenuSave + ";+20:" + kSaveButton + ";+1:report;+1:key Numlock;" +
                              "+60:report;+1:" + kGameMenu + ";+10:" + kMenuLoad + ";+20:" + kFirstSave +
                              ";+1:" + kLoadButton + ";+1:report;+30:report;+1:shot;+1:quit";
    ChildProcess game;
    ASSERT_EQ(sample.Run("2,33,1241=Tester,2,257,1427#0,1", game, input), 0) << game.Output();
    const std::string output = game.Output();
    const std::vector<std::string> reports = Reports(output);
    ASSERT_EQ(reports.size(), 6u) << output;
    const std::string paused = Value(reports[1], "at");
    EXPECT_EQ(Value(reports[2], "at"), paused) << "saving changes no tick";
    EXPECT_GT(std::atoi(Value(reports[3], "at").c_str()), std::atoi(paused.c_str())) << "the game went on";
    EXPECT_EQ(Value(reports[4], "at"), paused) << "the load takes the mission back to its tick: " << reports[4];
    EXPECT_EQ(Value(reports[4], "play"), Value(reports[2], "play")) << "and its play as it was saved";
    EXPECT_EQ(Value(reports[4], "buildings"), Value(reports[2], "buildings"));
    EXPECT_GT(std::atoi(Value(reports[5], "at").c_str()), std::atoi(paused.c_str())) << "the loaded mission runs";

    std::vector<uint8_t> bmp;
    ASSERT_TRUE(plat::ReadWholeFile((sample.output / "SShot000.bmp").string(), bmp)) << output;
    const std::vector<uint8_t> before = SampleProgramHome::ReducedScreenshot(bmp);
    ASSERT_TRUE(plat::ReadWholeFile((sample.output / "SShot001.bmp").string(), bmp)) << output;
    const std::vector<uint8_t> loaded = SampleProgramHome::ReducedScreenshot(bmp);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(loaded.empty());
    EXPECT_LT(BlackBattlefieldShare(before), 0.2) << "the mission's battlefield is drawn before the save";
    EXPECT_LT(BlackBattlefieldShare(loaded), 0.2) << "and after the load";
}

} // namespace campaign_save_program_test
