// The unit designer in the game program on the sample data, in one run: its key opens it over a skirmish, where the
// side starts with civil designs; clicks turn to their page and select the first, and the delete button takes it out
// of the side's list through the order path; a new design, a combat chassis with the gun chosen for its slot, is
// added by clicks and joins it. Then a gun tower is raised for the side from the start script, the refit key opens the
// designer in refit mode, and clicks load the tower, choose a salvo gun for its first slot and update it. The program's
// state lines prove each step; the pictures of both modes are checked against small goldens.
#include "fixtures/sample_program_fixture.h"
#include "platform/file.h"
#include "ui_gui/golden_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace designer_program_test {

constexpr int kWidth = 640, kHeight = 480, kReduce = 4;

// The designer's controls at 640 by 480 pixels.
constexpr const char* kCivilTab = "left 220 368";
constexpr const char* kFirstStoredDesign = "left 175 420";
constexpr const char* kDeleteButton = "left 612 347";
constexpr const char* kNewDesignButton = "left 64 415";
constexpr const char* kArmedChassis = "left 350 180"; // a combat chassis with one weapon slot
constexpr const char* kFirstSlot = "left 60 68";
constexpr const char* kFirstItem = "left 245 85";
constexpr const char* kAddButton = "left 140 327";
// In refit mode: the tower's entry, its first slot's category, the salvo gun (second item) and the update button.
constexpr const char* kRefitTower = "left 65 410";
constexpr const char* kGunCategory = "left 60 68";
constexpr const char* kSalvoGun = "left 345 90";
constexpr const char* kUpdateButton = "left 139 331";

// The values of the program's state lines ("game-state ... name=value ..."), in order.
std::vector<std::string> Values(const std::string& output, const std::string& name)
{
    std::vector<std::string> values;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("game-state ") == std::string::npos)
            continue;
        const size_t at = line.find(" " + name + "=");
        if (at == std::string::npos) {
            values.emplace_back();
            continue;
        }
        const size_t start = at + name.size() + 2;
        values.push_back(line.substr(start, line.find(' ', start) - start));
    }
    return values;
}

TEST(DesignerProgram, ItsKeysOpenBothModesAndClicksEditDesignsAndRefitATower)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    // The game type keeps a design of every role in a person's lists, refreshed every 200 ticks; switched off here
    // so that only the designer's edits change the count.
    sample.WriteStartScript("GameRate 100\n5: AI.Features 0,2,0\n"
                            "42: Q_gotta_blink\n43: CreateIFF 24, 36, 0, 0 AURRefitTower # AURSingleGun\n400: Quit\n");
    const std::string input =
        std::string("40:report;+1:key F1;+10:report;+20:shot;+1:") + kCivilTab + ";+10:" + kFirstStoredDesign +
        ";+10:report;+1:" + kDeleteButton + ";+20:report;+1:" + kNewDesignButton + ";+10:" + kArmedChassis +
        ";+10:" + kFirstSlot + ";+10:" + kFirstItem + ";+10:" + kAddButton +
        ";+20:report;+1:key Escape;+10:report;+5:key F3;+20:report;+1:" + kRefitTower + ";+10:" + kGunCategory +
        ";+10:" + kSalvoGun + ";+30:shot;+1:" + kUpdateButton + ";+20:report;+1:quit";
    ChildProcess game;
    const int exitCode = sample.Run("161,1241=Tester,163,265", game, input);
    const std::vector<std::string> dialogs = Values(game.Output(), "dialog");
    const std::vector<std::string> designs = Values(game.Output(), "designs");
    const std::vector<std::string> buildings = Values(game.Output(), "buildings");
    ASSERT_EQ(designs.size(), 8u) << game.Output();
    EXPECT_EQ(dialogs[0], "0") << "no dialog at the start";
    EXPECT_EQ(dialogs[1], "10") << "the key of command 138 opens the designer";
    const int stored = std::atoi(designs[1].c_str());
    EXPECT_GT(stored, 0) << "the side starts with designs";
    EXPECT_EQ(designs[2], designs[1]) << "selecting a design changes no list";
    EXPECT_EQ(std::atoi(designs[3].c_str()), stored - 1) << "the deleted design leaves the side's list";
    EXPECT_EQ(std::atoi(designs[4].c_str()), stored) << "the added design joins the side's list";
    EXPECT_EQ(dialogs[5], "0") << "Esc closes the designer";
    EXPECT_EQ(dialogs[6], "10") << "the key of command 140 opens the designer in refit mode";
    EXPECT_EQ(std::atoi(buildings[6].c_str()), std::atoi(buildings[0].c_str()) + 1) << "the tower stands";
    EXPECT_EQ(dialogs[7], "10") << "an update keeps the designer open";
    // The update's order reaches the tower through the side's queue, which runs as the order resumes the game: the
    // salvo gun is paid for.
    const std::vector<std::string> money = Values(game.Output(), "money");
    EXPECT_EQ(std::atoi(money[6].c_str()) - std::atoi(money[7].c_str()), 260) << "the salvo gun's price";
    // The designer holds the game's ticks, so the script's Quit never comes: the input's last item ends the run.
    EXPECT_EQ(exitCode, 0) << game.Output();

    for (const auto& [shot, golden] :
         {std::pair{"SShot000.bmp", "designer_design_mode"}, std::pair{"SShot001.bmp", "designer_refit_mode"}}) {
        std::vector<uint8_t> bmp;
        ASSERT_TRUE(plat::ReadWholeFile((sample.output / shot).string(), bmp)) << shot;
        const std::vector<uint8_t> rgb = SampleProgramHome::ReducedScreenshot(bmp);
        ASSERT_FALSE(rgb.empty()) << shot;
        // The script holds the part buttons' models at their first angle, so the picture does not follow the tick.
        golden::ExpectMatchesGolden(golden, kWidth / kReduce, kHeight / kReduce, rgb, "tests/shell_gui/golden");
    }
}

} // namespace designer_program_test
