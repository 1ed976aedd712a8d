// The battlefield under the pointer while the list window comes and goes, in the game program on the sample data.
// The main view takes the room the list window leaves, and its scale follows its width; without more, the ground
// moved from under the pointer just before the next click (two buildings 330 pixels apart came 269 apart). The
// person clicks the headquarters (no list window), then the builder (the list window slides in beside the view),
// then the headquarters again (it slides out): each time, once the window stands still, the object clicked still
// shows under the pointer.
#include "fixtures/sample_program_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace view_scale_program_test {

struct Report
{
    int list = -1;
    int pointer[2] = {-1, -1};
    int spot[2] = {-1000, -1000};
};

std::vector<Report> Reports(const std::string& output)
{
    std::vector<Report> reports;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("game-state ") == std::string::npos)
            continue;
        Report r;
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            if (word.rfind("list=", 0) == 0)
                r.list = std::atoi(word.c_str() + 5);
            else if (word.rfind("pointer=", 0) == 0)
                std::sscanf(word.c_str() + 8, "%d,%d", &r.pointer[0], &r.pointer[1]);
            else if (word.rfind("spot=", 0) == 0)
                std::sscanf(word.c_str() + 5, "%d,%d", &r.spot[0], &r.spot[1]);
        }
        reports.push_back(r);
    }
    return reports;
}

TEST(ViewScaleProgram, TheObjectClickedStaysUnderThePointerWhileTheListWindowComesAndGoes)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n400: Quit\n");
    ChildProcess game;
    // "shot" waits until the list window stands still.
    ASSERT_EQ(sample.Run("161,1241=Tester,163,265", game,
                         "40:left object 28 32;+10:shot;+1:report;+1:left object 31 29;+3:shot;+1:report;"
                         "+1:left object 28 32;+3:shot;+1:report;+1:quit"),
              0)
        << game.Output();
    const std::vector<Report> reports = Reports(game.Output());
    ASSERT_EQ(reports.size(), 3u) << game.Output();
    const char* const steps[] = {"the headquarters", "the builder, the list window in", "the headquarters, out"};
    for (size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(steps[i]);
        EXPECT_LE(std::abs(reports[i].spot[0] - reports[i].pointer[0]), 2) << game.Output();
        EXPECT_LE(std::abs(reports[i].spot[1] - reports[i].pointer[1]), 2);
    }
    EXPECT_EQ(reports[0].list, 0) << "the headquarters opens no list window";
    EXPECT_EQ(reports[1].list, 9) << "the builder's construction pages";
    EXPECT_EQ(reports[2].list, 0);
}

} // namespace view_scale_program_test
