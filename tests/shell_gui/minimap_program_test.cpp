// Clicks on the minimap of the game program on the sample data, with the mouse queued as the window system
// delivers it: a left click sends the selected unit to the clicked cell, a right click brings the view there, and
// the camera keys still reach the view afterwards.
#include "fixtures/sample_program_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace minimap_program_test {

// The values of the program's state lines ("game-state tick=T ... camera=X,Y selected=N cell=X,Y ..."), in order.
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
            if (const size_t eq = word.find('='); eq != std::string::npos) {
                std::string& value = values[word.substr(0, eq)];
                value += (value.empty() ? "" : " ") + word.substr(eq + 1); // several cells: "X,Y X,Y"
            }
        states.push_back(values);
    }
    return states;
}

// The minimap shows the Outpost level's 64 by 64 cells at two pixels a cell from the pixel 508,324 of the 640 by 480
// picture: cell x lies at 508 + 2x and 509 + 2x, and the clicks aim at the first (the pointer may come to rest a
// pixel on). The person's builder stands at cell 31,29 (clicked where the camera shows it); the list window its
// selection opens narrows the view, which keeps the builder under the pointer (the "shot" waits for the window).
TEST(MinimapProgram, ALeftClickSendsTheSelectionThereAndARightClickBringsTheViewThere)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n600: Quit\n");
    ChildProcess game;
    const std::string input = "40:left object 31 29;+10:shot;+1:report;" // the builder is selected
                              "+1:left 560 382;+10:report;"      // cell 26,29 on the minimap
                              "500:report;"                      // it has arrived
                              "+1:right 584 370;+10:report;"     // cell 38,23
                              "+1:key Left;+5:report;+1:quit";   // the camera key after the click on the map
    ASSERT_EQ(sample.Run("161,1241=Tester,163,265", game, input), 0) << game.Output();
    const auto states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 5u) << game.Output();
    ASSERT_EQ(states[0].at("cell"), "31,29") << "the click on the builder selects it";
    EXPECT_EQ(states[1].at("camera"), states[0].at("camera")) << "a left click leaves the view where it is";
    EXPECT_EQ(states[2].at("cell"), "26,29") << "the left click sent the builder to the clicked cell";
    EXPECT_EQ(states[2].at("camera"), states[0].at("camera"));
    EXPECT_EQ(states[3].at("camera"), "38,23") << "the right click brought the view to the clicked cell";
    EXPECT_EQ(states[3].at("cell"), "26,29") << "and gave no order";
    EXPECT_EQ(states[4].at("camera"), "37,23") << "the map window did not keep the keys";
}

} // namespace minimap_program_test
