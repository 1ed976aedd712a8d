// What the view shows, in the game program on the sample data: the cheat that destroys the visible enemies
// destroys those on the screen and only those, and a double click on a unit selects the units of its kind that
// the screen shows. Both read the scene's visibility of the frame drawn last.
#include "fixtures/sample_program_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace visible_enemies_program_test {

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
            if (const size_t eq = word.find('='); eq != std::string::npos) {
                std::string& value = values[word.substr(0, eq)];
                value += (value.empty() ? "" : " ") + word.substr(eq + 1);
            }
        states.push_back(values);
    }
    return states;
}

// Whether the state line names an enemy on the cell.
bool EnemyAt(const std::map<std::string, std::string>& state, const std::string& cell)
{
    const auto found = state.find("enemy");
    if (found == state.end())
        return false;
    std::istringstream cells(found->second);
    std::string each;
    while (cells >> each)
        if (each == cell)
            return true;
    return false;
}

// Outpost with one computer side in the south-east corner (its headquarters at 50,50), the view on the outpost at
// 32,32. The cheats raise two buildings of the computer side beside the outpost, on the screen, and one far in the
// north-west beside a construction vehicle of the person's, which sees it, though the screen does not show it; and
// a second construction vehicle beside the first. A double click on the first selects the two on the screen. The
// cheat then takes the two buildings on the screen and nothing else; once the view is brought to the far one (a
// right click on the minimap), it takes that one.
TEST(VisibleEnemiesProgram, TheCheatDestroysTheEnemiesOnTheScreenAndADoubleClickSelectsWhatItShows)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript(
        "GameRate 100\n30: Q_gotta_blink\n31: CreateIFF 35, 30, 1, 0 AURBRC\n"
        "32: CreateIFF 26, 30, 1, 0 AURBRC\n33: CreateIFF 10, 10, 1, 0 AURBRC\n"
        "34: CreateIFF 33, 31, 0, 0 AIBuilder # AICrane\n35: CreateIFF 12, 11, 0, 0 AIBuilder # AICrane\n"
        "250: Guten_ta_morgen_bruds\n500: Guten_ta_morgen_bruds\n700: Quit\n");
    ChildProcess game;
    // The minimap shows cell x at the pixels 508 + 2x and 509 + 2x, cell y at 324 + 2y and 325 + 2y.
    const std::string input = "150:report;160:double object 31 29;+10:report;300:report;"
                              "310:right 529 345;550:report;+1:quit";
    ASSERT_EQ(sample.Run("161,1241=Tester,163,265", game, input), 0) << game.Output();
    const auto states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 4u) << game.Output();
    for (const char* cell : {"35,30", "26,30", "10,10", "50,50"})
        ASSERT_TRUE(EnemyAt(states[0], cell)) << cell << " before: " << game.Output();
    EXPECT_EQ(states[1].at("selected"), "2") << "the construction vehicles on the screen, not the far one";
    EXPECT_EQ(states[1].at("cell"), "31,29 33,31");
    EXPECT_FALSE(EnemyAt(states[2], "35,30")) << "on the screen";
    EXPECT_FALSE(EnemyAt(states[2], "26,30")) << "on the screen";
    EXPECT_TRUE(EnemyAt(states[2], "10,10")) << "seen, but not on the screen";
    EXPECT_TRUE(EnemyAt(states[2], "50,50")) << "the computer side's headquarters, far from the screen";
    EXPECT_NE(states[3].at("camera"), states[2].at("camera")) << "the view went to the far building";
    EXPECT_FALSE(EnemyAt(states[3], "10,10")) << "on the screen once the view was brought to it";
    EXPECT_TRUE(EnemyAt(states[3], "50,50"));
}

} // namespace visible_enemies_program_test
