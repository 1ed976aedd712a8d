// The side panel's list tabs in the game program on the sample data: the Buildings tab opened by a click on its
// tab, a click on the headquarters' icon selects the building and a double click turns the panel to the units
// page; the Selection tab then sorts the person's two vehicles into their categories, a right click on a vehicle's
// icon moves the camera to it and a click selects it. The state lines prove each step; the program's screenshots
// of the two tabs are checked against small goldens.
#include "fixtures/sample_program_fixture.h"
#include "platform/file.h"
#include "ui_gui/golden_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace side_panel_tabs_program_test {

constexpr int kWidth = 640, kHeight = 480, kReduce = 4;

// The values of every state line, in order.
std::vector<std::map<std::string, std::string>> StateLines(const std::string& output)
{
    std::vector<std::map<std::string, std::string>> states;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find("game-state ");
        if (at == std::string::npos)
            continue;
        std::istringstream words(line.substr(at + 11));
        std::map<std::string, std::string> values;
        std::string word;
        while (words >> word)
            if (const size_t eq = word.find('='); eq != std::string::npos)
                values[word.substr(0, eq)] = word.substr(eq + 1);
        states.push_back(values);
    }
    return states;
}

// The side panel's part of the screenshot (the message lines and the battlefield depend on timing) against its
// golden.
void PanelMatchesGolden(const char* name, const std::filesystem::path& file)
{
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(plat::ReadWholeFile(file.string(), bmp)) << name;
    std::vector<uint8_t> rgb = SampleProgramHome::ReducedScreenshot(bmp);
    ASSERT_FALSE(rgb.empty()) << name;
    const int w = kWidth / kReduce, top = 336 / kReduce, bottom = 456 / kReduce, right = 504 / kReduce;
    std::vector<uint8_t> panel;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < right; ++x)
            for (int c = 0; c < 3; ++c)
                panel.push_back(rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)]);
    golden::ExpectMatchesGolden(name, right, bottom - top, panel, "tests/shell_gui/golden");
}

// The first view of the outpost: the side panel lies along the bottom with its tabs at y 351; the Buildings
// tab lists the person's one building, the headquarters, as the first icon. The Selection tab's category list
// takes the page's left end, its first vehicle icon follows from x 149.
TEST(SidePanelTabsProgram, TheBuildingsTabSelectsAndShowsABuildingAndTheSelectionTabSortsTheVehicles)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n600: Quit\n");
    ChildProcess game;
    ASSERT_EQ(sample.Run("161,1241=Tester,163,265", game,
                         "40:report;50:left 96 351;60:report;70:left 38 420;80:report;+2:shot;90:double 38 420;"
                         "100:report;110:left 254 351;120:report;+2:shot;130:right 200 420;140:report;"
                         "150:left 200 420;160:report;+1:quit"),
              0)
        << game.Output();
    std::vector<std::map<std::string, std::string>> states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 7u) << game.Output();
    EXPECT_EQ(states[0]["page"], "1") << "the units page at the start";
    EXPECT_EQ(states[0]["selected"], "0");
    EXPECT_EQ(states[1]["page"], "3") << "the click on the tab shows the Buildings tab";
    EXPECT_EQ(states[2]["selected"], "1") << "the click on the icon selects the headquarters";
    EXPECT_EQ(states[2]["cell"], "28,32");
    EXPECT_EQ(states[2]["page"], "3") << "a click leaves the tab open";
    EXPECT_EQ(states[3]["page"], "1") << "the double click shows the units page";
    EXPECT_EQ(states[3]["selected"], "1");
    EXPECT_EQ(states[4]["page"], "5") << "the click on the last tab shows the Selection tab";
    EXPECT_NE(states[5]["camera"], states[4]["camera"]) << "the right click on the vehicle's icon moves the camera";
    EXPECT_EQ(states[5]["selected"], states[4]["selected"]) << "and selects nothing";
    EXPECT_EQ(states[6]["selected"], "1") << "a click on the icon selects the vehicle";
    EXPECT_EQ(states[6]["cell"], states[5]["camera"]) << "the camera looks at its cell";

    PanelMatchesGolden("buildings_tab_selected", sample.output / "SShot000.bmp");
    PanelMatchesGolden("selection_tab_builders", sample.output / "SShot001.bmp");
}

// A double click on a vehicle on the battlefield selects the visible vehicles of its kind and turns the side panel
// to the units page, which shows the vehicle's commands; it had turned to the fourth tab (the Selection tab here,
// the Platoons tab for the third race) and left the commands out of sight.
TEST(SidePanelTabsProgram, ADoubleClickOnAVehicleShowsTheUnitsPageWithItsCommands)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n400: Quit\n");
    ChildProcess game;
    // The Buildings tab first, so that any other page than the units page shows; the builder stands on cell
    // 31,29.
    ASSERT_EQ(sample.Run("161,1241=Tester,163,265", game,
                         "40:left 96 351;50:report;60:double object 31 29;80:report;+1:quit"),
              0)
        << game.Output();
    std::vector<std::map<std::string, std::string>> states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 2u) << game.Output();
    EXPECT_EQ(states[0]["page"], "3");
    EXPECT_EQ(states[0]["selected"], "0");
    EXPECT_EQ(states[1]["page"], "1") << "the units page";
    EXPECT_EQ(states[1]["selected"], "1") << "the builder, the one vehicle of its kind";
    EXPECT_NE(states[1]["commands"], "0") << "its commands on the units page";
}

} // namespace side_panel_tabs_program_test
