// The list window in the game program on the sample data: the person selects the first race's construction
// vehicle, the window shows its construction pages, a click on the factory there starts the placement, a click on
// the ground places it, and the vehicle builds it; then the factory, selected, shows its production page, a
// click on a design there makes a unit, and a right click takes a second one off the queue. A second run shows a
// third-race factory's two production pages and produces from the first. The state lines prove each step; the window's
// pictures with the pages are checked against small goldens.
#include "fixtures/sample_program_fixture.h"
#include "platform/file.h"
#include "ui_gui/golden_picture.h"

#include <gtest/gtest.h>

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

// The list window's part of the screenshot (it stands at the right of the battlefield) against its golden.
void ListWindowMatchesGolden(const char* name, const std::filesystem::path& file)
{
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(plat::ReadWholeFile(file.string(), bmp)) << name;
    std::vector<uint8_t> rgb = SampleProgramHome::ReducedScreenshot(bmp);
    ASSERT_FALSE(rgb.empty()) << name;
    const int w = kWidth / kReduce, left = 540 / kReduce, bottom = 336 / kReduce;
    std::vector<uint8_t> window;
    for (int y = 0; y < bottom; ++y)
        for (int x = left; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                window.push_back(rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)]);
    // The script holds the item buttons' models at their first angle, so the picture does not follow the tick.
    golden::ExpectMatchesGolden(name, w - left, bottom, window, "tests/shell_gui/golden");
}

// The outpost's builder stands at cell 31,29 (clicked where the camera shows it); once selected, the list window
// stands at the right of the battlefield with its four construction tabs, the production page first with the
// civil factory at the top. The ground right of the resource field's lowest row, cell 35,33, takes the factory;
// the placement follows the pointer without a button held. The side panel's Buildings tab lists the person's buildings
// by type, the new factory first; selected, it shows its production page in the list window, the first design at the
// top (the latest the design help gave the side). The sample skirmish starts every side with 20,000 (the game type's
// "Resources" option at "Normal"); buildings cost 800, the first design 650.
TEST(ListWindowProgram, AConstructionVehicleBuildsAFactoryThatProducesAUnit)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n1310: Quit\n");
    ChildProcess game;
    ASSERT_EQ(
        sample.Run("161,1241=Tester,163,265", game,
                   "40:report;50:left object 31 29;80:report;+2:shot;90:left 565 100;100:report;110:left cell 35 33;"
                   "120:report;800:report;810:left 96 351;830:left 38 420;850:report;+2:shot;"
                   "860:left 565 100;870:left 565 100;880:right 565 100;1300:report"),
        0)
        << game.Output();
    std::vector<std::map<std::string, std::string>> states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 7u) << game.Output();
    EXPECT_EQ(states[0]["list"], "0") << "nothing selected: the window shows nothing";
    EXPECT_EQ(states[0]["money"], "20000") << "the game type pays the start money";
    EXPECT_EQ(states[0]["units"], "2");
    EXPECT_EQ(states[1]["selected"], "1");
    EXPECT_EQ(states[1]["list"], "9") << "the builder shows its construction pages";
    EXPECT_EQ(states[2]["mode"], "4") << "the factory's click starts its placement";
    EXPECT_EQ(states[2]["order"], "28");
    EXPECT_EQ(states[3]["mode"], "0") << "the click on the ground places it";
    // The builder drives over and raises the factory under its site, which takes the whole price.
    EXPECT_EQ(states[4]["buildings"], "2") << "the factory is built";
    EXPECT_EQ(states[4]["sites"], "0");
    EXPECT_EQ(states[4]["money"], "19200");
    // The Buildings tab's first icon selects the factory (not the headquarters at 28,32).
    EXPECT_EQ(states[5]["selected"], "1");
    EXPECT_EQ(states[5]["cell"], "35,33");
    EXPECT_EQ(states[5]["list"], "8") << "the factory shows its production page";
    // The click on the design queues it through the order path; the factory makes it and pays for it. A second
    // click queues another, and a right click takes that one off again: nothing more is made or paid.
    EXPECT_EQ(states[6]["units"], "3") << "the factory produced a unit";
    EXPECT_EQ(states[6]["money"], "18550") << "the second one, taken off the queue, was neither made nor paid";

    ListWindowMatchesGolden("list_window_construction", sample.output / "SShot000.bmp");
    ListWindowMatchesGolden("list_window_production", sample.output / "SShot001.bmp");
}

// The "Showdown" level, where the person plays the third race: a ground and flying factory (type 32) raised for the
// person from the start script is the side's only building, first in the Buildings tab; selected, it shows its two
// production pages in the list window, the military page first. The side starts with one civil design, the raider
// with a cargo pod; a military one, the raider with its gun (500 + 200), is made in the designer while the factory
// stays selected, and the military page takes it as the design reaches the side. Two clicks on it queue two through
// the order path and a right click takes one off again: one unit is made and paid. The computer side's units wait
// in the east, far from the factory; a second computer building far off is raised as well.
TEST(ListWindowProgram, AThirdRaceFactoryShowsItsTwoPagesAndProducesFromThem)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n30: Q_gotta_blink\n31: CreateIFF 22, 28, 0, 0 SELBBF\n"
                            "32: CreateIFF 58, 58, 1, 0 KORBHQ\n900: Quit\n");
    // The designer at 640 by 480 pixels: the raider chassis, its first slot, the slot's first item (the gun) and the
    // add button.
    const std::string design = "+20:left 350 85;+10:left 60 68;+10:left 245 85;+10:left 140 327";
    ChildProcess game;
    EXPECT_EQ(sample.Run("161,1241=Tester,163,1297#2,265", game,
                         "40:report;45:left 147 351;55:left 38 420;65:report;+1:key F1;" + design +
                             ";+20:report;+1:key Escape;+10:report;+2:shot;+1:left 565 100;+10:left 565 100;"
                             "+10:right 565 100;+10:report;+5:left 594 14;+10:report;+2:shot;+500:report;+1:quit"),
              0)
        << game.Output();
    std::vector<std::map<std::string, std::string>> states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 7u) << game.Output();
    EXPECT_EQ(states[0]["buildings"], "1") << "the factory stands for the person";
    EXPECT_EQ(states[0]["lists"], "0,1,0") << "the side starts with one civil design";
    EXPECT_EQ(states[0]["list"], "0");
    EXPECT_EQ(states[1]["selected"], "1");
    EXPECT_EQ(states[1]["cell"], "22,28");
    EXPECT_EQ(states[1]["list"], "8") << "the factory shows its production pages";
    EXPECT_EQ(states[1]["items"], "0") << "no military design yet";
    EXPECT_EQ(states[2]["dialog"], "10");
    EXPECT_EQ(states[2]["lists"], "1,1,0") << "the designer added a military design";
    EXPECT_EQ(states[3]["dialog"], "0");
    EXPECT_EQ(states[3]["items"], "1") << "the military page took the new design";
    EXPECT_EQ(states[5]["list"], "8") << "the second page is a production page too";
    EXPECT_EQ(states[5]["items"], "1") << "the civil page shows the cargo pod design";
    EXPECT_EQ(states[6]["units"], "8") << "the factory made one unit beside the seven raiders";
    EXPECT_EQ(states[6]["money"], "19300") << "the second one, taken off the queue, was neither made nor paid";

    ListWindowMatchesGolden("list_window_two_pages_first", sample.output / "SShot000.bmp");
    ListWindowMatchesGolden("list_window_two_pages_second", sample.output / "SShot001.bmp");
}

} // namespace list_window_program_test
