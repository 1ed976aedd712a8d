// The tutorial's words against the interface they name, in the game program on the sample data. The first side's
// tutorial tells the player to select the builder and take a building from the list window at the right: selected,
// the builder shows its buildings there, and doing what the line says (a building picked there, placed on the
// ground) finishes the tutorial. The third side's, whose buildings come down by air, names the side panel's Build tab.
#include "fixtures/sample_program_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tutorial_program_test {

// The values of every state line, in order, and the mission's line ("console=", which holds blanks) whole.
struct TutorialState
{
    std::map<std::string, std::string> values;
    std::string console;
};

std::vector<TutorialState> TutorialStates(const std::string& output)
{
    std::vector<TutorialState> states;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find("game-state ");
        if (at == std::string::npos)
            continue;
        TutorialState state;
        const size_t console = line.find(" console=");
        if (console != std::string::npos)
            state.console = line.substr(console + 9);
        std::istringstream words(line.substr(at + 11, console == std::string::npos ? std::string::npos : console - at - 11));
        std::string word;
        while (words >> word)
            if (const size_t eq = word.find('='); eq != std::string::npos)
                state.values[word.substr(0, eq)] = word.substr(eq + 1);
        states.push_back(state);
    }
    return states;
}

// Campaign (2), the first side (33), a new player entering (2), the side's Tutorial button (260). The briefing closes
// with Return; the builder (the first of the row of vehicles from cell 31,29) is selected and driven off, which
// achieves the first goal; then the line names where the buildings are, and the list window's first building
// (the civil factory at the top of the production page) placed by the pond's field is raised by the builder.
TEST(TutorialProgram, TheFirstSidesTutorialNamesTheListWindowWhereTheBuilderShowsItsBuildings)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n1010: Quit\n");
    ChildProcess game;
    ASSERT_EQ(sample.Run("2,33,1241=Tester,2,260", game,
                         "1:report;+5:key Return;40:left object 31 29;+10:shot;+1:report;+1:left cell 31 35;"
                         "200:report;+1:left 565 100;+10:left cell 36 33;+5:report;1000:report;+1:quit"),
              0)
        << game.Output();
    const std::vector<TutorialState> states = TutorialStates(game.Output());
    ASSERT_EQ(states.size(), 5u) << game.Output();
    EXPECT_EQ(states[0].console, "Left-click your builder to select it.");
    EXPECT_EQ(states[1].values.at("list"), "9") << "the builder shows its construction pages";
    EXPECT_GT(std::stoi(states[1].values.at("items")), 0);
    EXPECT_EQ(states[2].console, "Select the builder, then a building at right.") << "the first goal is done";
    EXPECT_EQ(states[2].values.at("list"), "9") << "the list window at the right shows the builder's buildings";
    EXPECT_EQ(states[3].values.at("mode"), "0") << "the building picked there was placed";
    EXPECT_EQ(states[4].values.at("buildings"), "2") << "the builder raised it";
    EXPECT_NE(states[4].console.find("Well done: the tutorial is complete."), std::string::npos) << states[4].console;
}

// Campaign (2), the third side (97), a new player entering (2), the side's Tutorial button (262): once a unit has
// moved, the line names the Build tab, where the third race's buildings are.
TEST(TutorialProgram, TheThirdSidesTutorialNamesTheBuildTab)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n300: Quit\n");
    ChildProcess game;
    ASSERT_EQ(sample.Run("2,97,1241=Tester,2,262", game,
                         "1:report;+5:key Return;40:left object 31 29;+10:left cell 31 35;250:report;+1:quit"),
              0)
        << game.Output();
    const std::vector<TutorialState> states = TutorialStates(game.Output());
    ASSERT_EQ(states.size(), 2u) << game.Output();
    EXPECT_EQ(states[0].console, "Left-click one of your units to select it.");
    EXPECT_EQ(states[1].console, "Pick a building on the Build tab, place it.");
}

} // namespace tutorial_program_test
