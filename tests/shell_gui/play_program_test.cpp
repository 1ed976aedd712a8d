// The game program on the sample data played as a player plays it: from the front end into a skirmish, then the
// mouse (queued as the window system delivers it) selects a unit by a click on it and sends it off by a click on
// the ground. The program's state line (printed on a tick) proves what changed; the program's own screenshots at
// each step are checked against small goldens, and a failing step names the part of the picture that differs.
#include "fixtures/sample_program_fixture.h"
#include "platform/file.h"
#include "ui_gui/golden_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace play_program_test {

constexpr int kWidth = 640, kHeight = 480, kReduce = 4;

// The screenshot file in 4 by 4 means; empty when it is none.
std::vector<uint8_t> ReducedScreenshot(const std::filesystem::path& file)
{
    std::vector<uint8_t> bmp;
    if (!plat::ReadWholeFile(file.string(), bmp))
        return {};
    return SampleProgramHome::ReducedScreenshot(bmp);
}

// The parts of the in-game picture, in 640 by 480 pixels, for naming what differs.
struct Element
{
    const char* name;
    int left, top, right, bottom;
};
const Element kElements[] = {
    {"the battlefield", 0, 0, 640, 336},
    {"the side panel's page", 0, 340, 504, 456},
    {"the minimap", 508, 326, 636, 456},
    {"the interface bar", 0, 456, 640, 480},
};
// Message lines expire by frames, which the machine's speed sets: their corner is left out of every picture.
const Element kMessageLines = {"the message lines", 0, 0, 360, 160};

// The step's screenshot against its golden, within the golden helper's one tolerance; on a mismatch the elements
// whose pixels differ clearly (more than 48 in a channel on over 2% of them) are named.
void ExpectStepPicture(const char* step, const std::filesystem::path& file)
{
    std::vector<uint8_t> rgb = ReducedScreenshot(file);
    ASSERT_FALSE(rgb.empty()) << step << ": no screenshot " << file;
    const int w = kWidth / kReduce, h = kHeight / kReduce;
    for (int y = kMessageLines.top / kReduce; y < kMessageLines.bottom / kReduce; ++y)
        for (int x = kMessageLines.left / kReduce; x < kMessageLines.right / kReduce; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = 0;
    int gw = 0, gh = 0;
    std::vector<uint8_t> expected;
    const std::string golden = std::string(VANTREL_SOURCE_DIR) + "/tests/shell_gui/golden/" + step + ".ppm";
    const bool renew = std::getenv("VANTREL_RENEW_PICTURES") != nullptr;
    if (golden::ReadPpm(golden, gw, gh, expected) && gw == w && gh == h)
        for (const Element& e : kElements) {
            int differing = 0, all = 0;
            for (int y = e.top / kReduce; y < e.bottom / kReduce; ++y)
                for (int x = e.left / kReduce; x < e.right / kReduce; ++x, ++all) {
                    const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 3;
                    int d = 0;
                    for (int c = 0; c < 3; ++c)
                        d = std::max(d, std::abs(int(rgb[at + c]) - int(expected[at + c])));
                    differing += d > 48;
                }
            if (renew && differing * 50 > all) {
                golden::WritePpm(golden, w, h, rgb); // renewing: an element moved, so the picture is replaced
                return;
            }
            EXPECT_LE(differing * 50, all) << step << ": " << e.name << " differs";
        }
    golden::ExpectMatchesGolden(step, w, h, rgb, "tests/shell_gui/golden");
}

// The program's state lines ("game-state tick=T hash=H name=value ... cell=X,Y ..."), in order: under load a
// line asked for on a tick may come a few ticks later.
struct GameState
{
    int tick = -1;
    std::string hash;
    std::map<std::string, std::string> values;
    std::vector<std::string> cells; // of the selected objects
};

std::vector<GameState> StateLines(const std::string& output)
{
    std::vector<GameState> states;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find("game-state ");
        if (at == std::string::npos)
            continue;
        std::istringstream words(line.substr(at + 11));
        std::string word;
        GameState state;
        while (words >> word) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string name = word.substr(0, eq), value = word.substr(eq + 1);
            if (name == "tick")
                state.tick = std::atoi(value.c_str());
            else if (name == "hash")
                state.hash = value;
            else if (name == "cell")
                state.cells.push_back(value);
            else
                state.values[name] = value;
        }
        states.push_back(state);
    }
    return states;
}

// The person's outpost in the first view: the builder stands at cell 31,29; the ground right of the resource
// field's lowest row, cell 36,33, is free. Both are clicked where the camera shows them, however far it stands.
TEST(PlayProgram, AUnitIsSelectedByAClickAndMovedByAClickOnTheGround)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    // The pictures do not depend on how fast the machine runs: the first is taken as soon as the selection is
    // seen, the second once the builder has long arrived.
    sample.WriteStartScript("GameRate 100\n900: Graph.ScreenShot\n901: Quit\n");

    ChildProcess game;
    ASSERT_EQ(sample.Run("161,1241=Tester,163,265", game,
                         "40:report;50:left object 31 29;90:report;+2:shot;100:left cell 36 33;890:report"),
              0)
        << game.Output();
    std::vector<GameState> states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 3u) << game.Output();
    EXPECT_EQ(states[0].values["selected"], "0") << "nothing is selected at the start";
    ASSERT_EQ(states[1].cells, std::vector<std::string>{"31,29"}) << "the click on the builder selects it";
    ASSERT_EQ(states[2].cells.size(), 1u) << "it stays selected";
    EXPECT_NE(states[2].cells[0], "31,29") << "the click on the ground sends it off";

    ExpectStepPicture("play_unit_selected", sample.output / "SShot000.bmp");
    ExpectStepPicture("play_unit_moved", sample.output / "SShot001.bmp");
}

// The game menu rises from its title at the right of the interface bar; the save and load dialogs stand in the
// free area above the side panel. Their buttons in 640 by 480 pixels:
constexpr const char* kGameMenu = "left 467 473";
constexpr const char* kMenuSave = "left 467 377";
constexpr const char* kMenuLoad = "left 467 361";
constexpr const char* kSaveButton = "left 165 300";
constexpr const char* kFirstSave = "left 300 35";
constexpr const char* kLoadButton = "left 165 295";

// The sample program started into a skirmish from the front end (a new player "Tester", the set-up screen as it
// comes) with the start script and the game input; `afterStart` holds the presses for the screens after the game.
// The program's exit code.
int PlaySkirmish(ChildProcess& game, SampleProgramHome& sample, const std::string& script, const std::string& input,
                 const std::string& afterStart = "")
{
    if (!sample.Prepare())
        return -1;
    sample.WriteStartScript(script);
    return sample.Run("161,1241=Tester,163,265" + afterStart, game, input);
}

// The game is paused (its pause key) and saved through the game menu's dialog under the name it offers; it goes
// on for a while, then the menu's load dialog lists the save and loading it takes the game back to the tick it
// was saved on, with the play as it was then. (The play hash, not the saved form's: the objects' animation
// phases move with every frame drawn, paused or not.)
TEST(PlayProgram, AGameSavedFromTheMenuLoadsBackToItsTick)
{
    const std::string input = std::string("40:key Numlock;+10:report;+1:") + kGameMenu + ";+10:" + kMenuSave +
                              ";+20:shot;+1:" + kSaveButton + ";+1:report;+1:key Numlock;+60:report;+1:" + kGameMenu +
                              ";+10:" + kMenuLoad + ";+20:shot;+1:" + kFirstSave + ";+1:" + kLoadButton +
                              ";+1:report;+30:report;+1:quit";
    SampleProgramHome sample;
    ChildProcess game;
    ASSERT_EQ(PlaySkirmish(game, sample, "GameRate 100\n600: Quit\n", input), 0) << game.Output();
    std::vector<GameState> states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 5u) << game.Output();
    const std::string paused = states[0].values["at"];
    EXPECT_EQ(states[1].values["at"], paused) << "saving changes no tick";
    EXPECT_GT(std::atoi(states[2].values["at"].c_str()), std::atoi(paused.c_str())) << "the game went on";
    EXPECT_EQ(states[3].values["at"], paused) << "the load takes the game back to its tick";
    for (const char* count : {"buildings", "sites", "units"})
        EXPECT_EQ(states[3].values[count], states[1].values[count]) << count;
    EXPECT_NE(states[2].values["play"], states[1].values["play"]) << "the play moved on after the save";
    EXPECT_EQ(states[3].values["play"], states[1].values["play"]) << "the load brings the play back as it was saved";
    EXPECT_GT(std::atoi(states[4].values["at"].c_str()), std::atoi(paused.c_str())) << "and the loaded game runs";
    EXPECT_TRUE(std::filesystem::exists(sample.output / "Players" / "Tester.Skirmish"));

    ExpectStepPicture("play_save_dialog", sample.output / "SShot000.bmp");
    ExpectStepPicture("play_load_dialog", sample.output / "SShot001.bmp");
}

// The game menu's last item ends the mission; the question's Yes button.
constexpr const char* kMenuEnd = "left 467 457";
constexpr const char* kQuestionYes = "left 284 254";

// A skirmish against one computer player is ended from the game menu: the question is answered Yes and the
// front end shows the results of both sides (its screenshot is taken once the pages' counters have run).
TEST(PlayProgram, AGameEndedFromTheMenuShowsBothSidesResults)
{
    const std::string input = std::string("40:") + kGameMenu + ";+10:" + kMenuEnd + ";+20:shot;+1:" + kQuestionYes;
    SampleProgramHome sample;
    ChildProcess game;
    ASSERT_EQ(PlaySkirmish(game, sample, "GameRate 100\n", input,
                           ",!GameRate 100,!GameRate 100,!GameRate 100,!GameRate 100,!Graph.ScreenShot,!Quit"),
              0)
        << game.Output();
    ExpectStepPicture("play_end_question", sample.output / "SShot000.bmp");
    const std::vector<uint8_t> results = ReducedScreenshot(sample.output / "SShot001.bmp");
    ASSERT_FALSE(results.empty()) << "no results screen was shown";
    golden::ExpectMatchesGolden("play_results", kWidth / kReduce, kHeight / kReduce, results, "tests/shell_gui/golden");
}

// The set-up screen's level list, sorted by title ("Outpost", "Parade", "Showdown", ..., "Walkover"): the last,
// "Walkover", where the person's four guns face one bare chassis of the computer side.
constexpr const char* kPickWalkover = "1297#7";

// A short game against one computer player (the set-up screen's game type as it comes) that ends by itself: the
// person's guns destroy the computer side's one unit, the game type declares the person the winner, and the
// closing message's OK (Return) leaves the game for the results screen (taken once the pages' counters have run).
// The game type looks for the end every 100 ticks, so the closing message is open well before the Return.
TEST(PlayProgram, AGameWonAgainstTheComputerEndsOnTheResultsScreen)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n");
    ChildProcess game;
    ASSERT_EQ(sample.Run(std::string("161,1241=Tester,163,") + kPickWalkover +
                             ",265,!GameRate 100,!GameRate 100,!GameRate 100,!GameRate 100,!Graph.ScreenShot,!Quit",
                         game, "40:report;600:report;+1:key Return"),
              0)
        << "the game ended on the Return, or the program would not have quit\n"
        << game.Output();
    std::vector<GameState> states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 2u) << game.Output();
    EXPECT_EQ(states[0].values["units"], "4") << "the person's guns";
    EXPECT_EQ(states[1].values["units"], "4") << "the guns came through (the closing box is open by now)";
    const std::vector<uint8_t> results = ReducedScreenshot(sample.output / "SShot000.bmp");
    ASSERT_FALSE(results.empty()) << "no results screen was shown\n" << game.Output();
    golden::ExpectMatchesGolden("play_won_results", kWidth / kReduce, kHeight / kReduce, results,
                                "tests/shell_gui/golden");
}

// The person moved to the set-up screen's third slot (the Outpost level's Korvan corner, start cell 49,14; the first
// slot's side goes empty): the first view looks at the person's own base there, not at the middle of the map, where
// the person has nothing and sees only fog.
TEST(PlayProgram, TheFirstViewOfAPersonInAnotherSlotIsOnItsOwnBase)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n41: Quit\n");
    ChildProcess game;
    ASSERT_EQ(sample.Run("161,1241=Tester,163,1327#3,265", game, "40:report"), 0) << game.Output();
    std::vector<GameState> states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 1u) << game.Output();
    EXPECT_EQ(states[0].values["buildings"], "1") << "the headquarters of the Korvan corner";
    EXPECT_EQ(states[0].values["units"], "3") << "its builder, harvester and gun";
    EXPECT_EQ(states[0].values["camera"], "49,14") << "the view is on the side's start cell";
}

// "Start units: Some" (the set-up screen's second option row): a band drawn over the whole first view, above the
// panel, takes the builder, the harvester and both armed raiders, so the player sees them all at the start.
TEST(PlayProgram, TheFirstViewShowsSomeStartUnits)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n80: Quit\n");
    ChildProcess game;
    ASSERT_EQ(sample.Run("161,1241=Tester,163,1119#1,265", game, "40:drag 2 20 630 334;+10:report"), 0)
        << game.Output();
    std::vector<GameState> states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 1u) << game.Output();
    EXPECT_EQ(states[0].values["units"], "4");
    EXPECT_EQ(states[0].values["selected"], "4") << "every start unit stands in the first view";
}

// A band begun on the top edge of the picture, where the pointer stands to scroll the view, is a band like any
// other: the selected builder is let go for what the band holds, and its release sends nothing anywhere.
TEST(PlayProgram, ADragBegunOnTheTopEdgeIsAFrameAndGivesNoOrder)
{
    SampleProgramHome sample;
    ChildProcess game;
    ASSERT_EQ(PlaySkirmish(game, sample, "GameRate 100\n400: Quit\n",
                           "40:left object 31 29;+10:report;+1:drag 120 0 400 200;+10:report;390:report"),
              0)
        << game.Output();
    std::vector<GameState> states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 3u) << game.Output();
    ASSERT_EQ(states[0].cells, std::vector<std::string>{"31,29"}) << "the click on the builder selects it";
    EXPECT_NE(states[1].values["selected"], "0") << "the band takes the units inside it";
    EXPECT_EQ(states[2].cells, states[1].cells) << "no unit was sent off";
    EXPECT_EQ(std::count(states[2].cells.begin(), states[2].cells.end(), "31,29"), 1) << "the builder stays";
}

} // namespace play_program_test

namespace play_program_test {

// The models of the research views stand still, seen as a model without a view record is, so that their pictures do
// not depend on the frame the screenshot falls on.
const std::string kStillModels = "GameRate 100\nanimbutton.useconsole 1\nanimbutton.speedAlpha 0\nanimbutton.x 0\n"
                                 "animbutton.y 0\nanimbutton.z 2\nanimbutton.alpha 0\nanimbutton.beta 1\n";

// The research list's first model in 640 by 480 pixels (the chassis tab, the first research of the sample data).
constexpr const char* kFirstResearchModel = "left 40 90";

// The Research key opens the list (its own release is used up), a click on a research's model queues it on the
// side, and the key again swaps the list for the tree.
TEST(PlayProgram, TheResearchKeyOpensTheListAClickQueuesAndTheKeyAgainShowsTheTree)
{
    const std::string input = std::string("40:key F2;+20:shot;+1:report;+1:") + kFirstResearchModel +
                              ";+20:report;+1:key F2;+20:shot;+1:report;+1:key Escape;+5:report;+1:quit";
    SampleProgramHome sample;
    ChildProcess game;
    ASSERT_EQ(PlaySkirmish(game, sample, kStillModels + "900: Quit\n", input), 0) << game.Output();
    std::vector<GameState> states = StateLines(game.Output());
    ASSERT_EQ(states.size(), 4u) << game.Output();
    EXPECT_EQ(states[0].values["dialog"], "12") << "the list is open";
    EXPECT_EQ(states[0].values["research"], "0");
    EXPECT_EQ(states[1].values["research"], "1") << "the click queued a research";
    EXPECT_EQ(states[1].values["dialog"], "12");
    EXPECT_EQ(states[2].values["dialog"], "14") << "the key again shows the tree";
    EXPECT_EQ(states[3].values["dialog"], "0") << "Esc closes it";

    ExpectStepPicture("play_research_list", sample.output / "SShot000.bmp");
    ExpectStepPicture("play_research_tree", sample.output / "SShot001.bmp");
}

} // namespace play_program_test
