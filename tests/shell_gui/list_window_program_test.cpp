// The list window in the game program on the sample data: the person selects the first race's construction
// vehicle, the window shows its construction pages, a click on the first building there starts the placement, a
// click on the ground places it, and the vehicle sets off to build it. The state lines prove each step; the
// window's picture with the pages is checked against a small golden.
#include "fixtures/sample_program_fixture.h"
#include "platform/file.h"
#include "ui_gui/golden_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace list_window_program_test {

constexpr int kWidth = 640, kReduce = 4;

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

int Number(std::map<std::string, std::string>& state, const char* name)
{
    return std::atoi(state[name].c_str());
}

// The list window's part of the screenshot (it stands at the right of the battlefield) against its golden.
void ListWindowMatchesGolden(const char* name, const std::filesystem::path& file)
{
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(plat::ReadWholeFile(file.string(), bmp)) << name;
    std::vector<uint8_t> rgb = SampleProgramHome::ReducedScreenshot(bmp);
    ASSERT_FALSE(rgb.empty()) << name;
    const int w = kWidth / kReduce, left = 496 / kReduce, bottom = 368 / kReduce;
    std::vector<uint8_t> window;
    for (int y = 0; y < bottom; ++y)
        for (int x = left; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                window.push_back(rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)]);
    golden::ExpectMatchesGolden(name, w - left, bottom, window, "tests/shell_gui/golden");
}

// The first view of the outpost: the builder stands at the top of the picture; once selected, the list window
// stands at the right of the battlefield with its four construction tabs, the first page's first building at the
// top. The ground right of the resource field's lowest row takes the building; the placement follows the
// pointer without a button held.
TEST(ListWindowProgram, AConstructionVehicleBuildsWhatItsPagePlaces)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n1100: Quit\n");
    ChildProcess game;
    ASSERT_EQ(sample.Run("161,1241=Tester,163,265", game,
                         "40:report;50:left 250 25;80:report;+2:shot;90:left 565 100;100:report;110:left 460 320;"
                         "120:report;1000:report"),
              0)
        << game.Output();
    std::vector<std::map<std::string, std::string>> states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 5u) << game.Output();
    EXPECT_EQ(states[0]["list"], "0") << "nothing selected: the window shows nothing";
    EXPECT_EQ(states[1]["selected"], "1");
    EXPECT_EQ(states[1]["list"], "9") << "the builder shows its construction pages";
    EXPECT_EQ(states[2]["mode"], "4") << "the building's click starts its placement";
    EXPECT_EQ(states[2]["order"], "28");
    EXPECT_EQ(states[3]["mode"], "0") << "the click on the ground places it";
    // The build order reached the builder: it drives to the cell it works from, beside the building's place at
    // the lower right. (The sample skirmish starts the person without money, so the site waits for it.)
    ASSERT_EQ(states[4]["cell"].empty(), false);
    const int x = std::atoi(states[4]["cell"].c_str()), y = std::atoi(states[4]["cell"].c_str() + 3);
    EXPECT_GT(x, 31) << states[4]["cell"];
    EXPECT_GT(y, 29) << states[4]["cell"];

    ListWindowMatchesGolden("list_window_construction", sample.output / "SShot000.bmp");
}

} // namespace list_window_program_test
