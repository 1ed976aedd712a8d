// A whole skirmish of four computer sides on the sample data, run headless by skirmish_run in separate processes:
// two runs of one seed agree on the state hash at every tick, a game saved half-way and loaded in a new process
// goes on exactly as the straight run, and the sides play (the long form checks the economy and the army).
//
// A saved game does not keep the shared random generator's state; the run that saves writes it beside the save
// and the run that loads sets it again. Everything else comes back from the file.
#include "fixtures/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(VANTREL_DATAKIT) && defined(VANTREL_SKIRMISH_RUN)

namespace skirmish_test {

// One folder for the runs of a test, removed at the end; datakit's data, which the runs only read, made once for all.
class Skirmish : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        data = testing::TempDir() + "vantrel_skirmish_data";
        std::filesystem::remove_all(data);
        ChildProcess datakit;
        made = datakit.Start({VANTREL_DATAKIT, data}, {}, data + ".log") && datakit.Wait(300000) == 0;
        if (!made)
            datakitOutput = datakit.Output();
    }
    void SetUp() override
    {
        ASSERT_TRUE(made) << datakitOutput;
        root = testing::TempDir() + "vantrel_skirmish_" + std::to_string(::getpid());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Starts a run; its output folder is `output` under the root, its console output `<name>.log`.
    void Start(ChildProcess& child, const std::string& name, const std::string& output,
               const std::vector<std::string>& extra)
    {
        std::filesystem::create_directories(root + "/" + output);
        std::vector<std::string> argv = {VANTREL_SKIRMISH_RUN, "--data", data, "--output", root + "/" + output};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ASSERT_TRUE(child.Start(argv, {"VANTREL_HOME=" + root + "/" + output, "VANTREL_NO_MESSAGE_BOXES=1"},
                                root + "/" + name + ".log"));
    }
    std::string Path(const std::string& name) const { return root + "/" + name; }

    // tick -> the hash columns of a run: the state hash, and the saved form's hash ("-" where not computed).
    static std::map<uint32_t, std::pair<std::string, std::string>> ReadHashes(const std::string& path)
    {
        std::map<uint32_t, std::pair<std::string, std::string>> lines;
        std::ifstream in(path);
        uint32_t tick = 0;
        std::string state, saved;
        while (in >> tick >> state >> saved)
            lines[tick] = {state, saved};
        return lines;
    }

    // The first tick within [from, to] at which two runs' hashes differ (the saved form's too when asked); 0 when
    // they agree on every tick.
    static uint32_t FirstDifference(const std::string& a, const std::string& b, uint32_t from, uint32_t to,
                                    bool savedForm)
    {
        auto left = ReadHashes(a), right = ReadHashes(b);
        for (uint32_t tick = from; tick <= to; ++tick) {
            if (!left.count(tick) || !right.count(tick) || left[tick].first != right[tick].first)
                return tick;
            if (savedForm && left[tick].second != right[tick].second)
                return tick;
        }
        return 0;
    }

    // The first line of two state dumps that differs, for the failure message.
    static std::string FirstDumpDifference(const std::string& a, const std::string& b)
    {
        std::ifstream left(a), right(b);
        std::string l, r;
        for (int line = 1;; ++line) {
            const bool hasLeft = bool(std::getline(left, l)), hasRight = bool(std::getline(right, r));
            if (!hasLeft && !hasRight)
                return "the dumps agree (only the hash of the saved form differs)";
            if (!hasLeft || !hasRight || l != r)
                return "line " + std::to_string(line) + ":\n  " + (hasLeft ? l : "(none)") + "\n  " +
                       (hasRight ? r : "(none)");
        }
    }

    // PROBLEM lines of a run. The game type picks the computer sides' enemies, so not even the report of a
    // side without one is expected.
    static int32_t CountProblems(const std::string& output)
    {
        std::istringstream in(output);
        std::string line;
        int32_t problems = 0;
        while (std::getline(in, line))
            if (line.rfind("PROBLEM", 0) == 0)
                ++problems;
        return problems;
    }

    // Dumps the straight run and the run from the save at a tick; the first difference of the two.
    std::string StraightAndLoaded(uint32_t tick, int timeoutMs)
    {
        ChildProcess straight, loaded;
        const std::string at = std::to_string(tick);
        Start(straight, "dump_straight", "dump_straight",
              {"--ticks", at, "--seed", "7", "--dump-at", at, "--dump", Path("straight.dump")});
        Start(loaded, "dump_loaded", "first",
              {"--ticks", at, "--load", "Saves\\skirmish.sav", "--random", Path("random.txt"), "--dump-at", at,
               "--dump", Path("loaded.dump")});
        straight.Wait(timeoutMs);
        loaded.Wait(timeoutMs);
        return FirstDumpDifference(Path("straight.dump"), Path("loaded.dump"));
    }

    // Runs the whole check: a straight run that saves at `saveAt`, a second straight run, and a run from the save.
    void RunAndCompare(uint32_t ticks, uint32_t saveAt, int timeoutMs, std::string& report)
    {
        const std::string ticksText = std::to_string(ticks), saveText = std::to_string(saveAt);
        ChildProcess first, second, resumed;
        Start(first, "first", "first",
              {"--ticks", ticksText, "--seed", "7", "--hashes", Path("first.hashes"), "--save-at", saveText, "--save",
               "Saves\\skirmish.sav", "--random", Path("random.txt"), "--report-every", "1000"});
        Start(second, "second", "second", {"--ticks", ticksText, "--seed", "7", "--hashes", Path("second.hashes")});
        ASSERT_EQ(first.Wait(timeoutMs), 0) << first.Output();
        ASSERT_EQ(second.Wait(timeoutMs), 0) << second.Output();
        report = first.Output();

        // Two processes, one seed: the same game at every tick (and saving does not disturb the game).
        const uint32_t apart = FirstDifference(Path("first.hashes"), Path("second.hashes"), 1, ticks, true);
        if (apart != 0) {
            ChildProcess a, b;
            const std::string at = std::to_string(apart);
            Start(a, "dump_a", "dump_a", {"--ticks", at, "--seed", "7", "--dump-at", at, "--dump", Path("a.dump")});
            Start(b, "dump_b", "dump_b", {"--ticks", at, "--seed", "7", "--dump-at", at, "--dump", Path("b.dump")});
            a.Wait(timeoutMs);
            b.Wait(timeoutMs);
            ADD_FAILURE() << "two runs of one seed part at tick " << apart << ", first difference at "
                          << FirstDumpDifference(Path("a.dump"), Path("b.dump"));
        }

        // The save, loaded in a new process, goes on as the straight run.
        Start(resumed, "resumed", "first",
              {"--ticks", ticksText, "--load", "Saves\\skirmish.sav", "--random", Path("random.txt"), "--hashes",
               Path("resumed.hashes")});
        ASSERT_EQ(resumed.Wait(timeoutMs), 0) << resumed.Output();
        // Loading rebuilds what a save leaves to it (the terrain's diagonal bits, drawn anew over the whole map), so
        // the saved form of a game just loaded need not equal its straight run's: the game's state must, every tick.
        const uint32_t differs =
            FirstDifference(Path("first.hashes"), Path("resumed.hashes"), saveAt + 1, ticks, false);
        if (differs != 0)
            ADD_FAILURE() << "the game loaded at tick " << saveAt << " parts from the straight run at tick " << differs
                          << ", first difference at " << StraightAndLoaded(differs, timeoutMs);
        const uint32_t savedApart =
            FirstDifference(Path("first.hashes"), Path("resumed.hashes"), saveAt + 1, ticks, true);
        if (savedApart != 0 && differs == 0)
            std::printf(
                "note: the saved forms of the straight and the loaded game differ from tick %u on, first at %s\n",
                savedApart, StraightAndLoaded(savedApart, timeoutMs).c_str());
        EXPECT_EQ(CountProblems(first.Output()), 0) << first.Output();
        EXPECT_EQ(CountProblems(resumed.Output()), 0) << resumed.Output();
    }

    std::string root;
    static inline std::string data, datakitOutput;
    static inline bool made = false;
};

TEST_F(Skirmish, TwoRunsAgreeAtEveryTickAndASaveGoesOnAsTheStraightRun)
{
    std::string report;
    RunAndCompare(3000, 1500, 110000, report);
    std::printf("%s", report.c_str());
}

// The four computer sides of Frontier once paired off: each pair's armies met in the middle, every side sent one
// wave in the whole game, and no base lost more than a tower. Now the sides go against one side together and
// keep attacking, and its base falls building by building from the first waves on. Later waves once came late and
// thin: a side whose platoons were all out made no units, and the few it made joined a platoon across the map;
// the base then lost 3 buildings by tick 10,000, now half of them.
TEST_F(Skirmish, ComputerSidesTakeBuildingsOfABase)
{
    ChildProcess run;
    Start(run, "bases", "bases", {"--ticks", "10000", "--seed", "7", "--report-every", "10000"});
    ASSERT_EQ(run.Wait(600000), 0) << run.Output();
    const std::string output = run.Output();
    const std::regex side(R"(side (\d+) race \d+: .*buildings \d+ \(placed \d+, lost (\d+)\))");
    std::map<int, int> lost;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (std::smatch m; std::regex_search(line, m, side))
            lost[std::stoi(m[1])] = std::stoi(m[2]);
    ASSERT_EQ(lost.size(), 4u) << output;
    EXPECT_GE(std::max_element(lost.begin(), lost.end(), [](auto& a, auto& b) { return a.second < b.second; })->second,
              6)
        << output;
    EXPECT_EQ(CountProblems(output), 0) << output;
}

// A save of a real game of four sides, cut or with a field set huge, loaded into the running game: each either
// loads whole or is refused and leaves the game as it was, nothing it made freed twice or kept (the sanitizers
// of the run's process see to that).
TEST_F(Skirmish, DamagedSavesLoadWholeOrLeaveTheRunningGameAsItWas)
{
    ChildProcess run;
    Start(run, "damaged", "damaged",
          {"--ticks", "1000", "--seed", "7", "--damage-cuts", "40", "--damage-fields", "30"});
    ASSERT_EQ(run.Wait(600000), 0) << run.Output();
    const std::regex refusedLine(R"(damaged loads refused (\d+))");
    std::smatch m;
    const std::string output = run.Output();
    ASSERT_TRUE(std::regex_search(output, m, refusedLine)) << output;
    // A cut save never loads; some of the huge fields are values a game may hold.
    EXPECT_GE(std::stoi(m[1]), 40) << output;
    EXPECT_EQ(CountProblems(output), 0) << output;
}

// The Outpost game of a person who does nothing against one computer side, as the set-up screen starts it: the
// computer side's construction vehicle and harvester used to meet head-on by its base and wait for each other for
// good, so that it never raised a factory. Now its base grows past its first buildings and it makes units of its
// own (beyond the builder and harvester it starts with).
TEST_F(Skirmish, AComputerSideOnOutpostGrowsItsBaseAndMakesUnits)
{
    ChildProcess run;
    Start(run, "outpost", "outpost",
          {"--ticks", "6000", "--seed", "7", "--outpost", "Raider", "--report-every", "300"});
    ASSERT_EQ(run.Wait(600000), 0) << run.Output();
    const std::string output = run.Output();
    const std::regex side(R"(side (\d+) race \d+: .*buildings \d+ \(placed (\d+), .*units \d+ \(made (\d+), )");
    std::map<int, std::pair<int, int>> sides; // placed, made
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (std::smatch m; std::regex_search(line, m, side))
            sides[std::stoi(m[1])] = {std::stoi(m[2]), std::stoi(m[3])};
    ASSERT_EQ(sides.count(1), 1u) << output;
    EXPECT_GT(sides[1].first, 6) << "buildings the computer side placed\n" << output;
    EXPECT_GT(sides[1].second, 4) << "units the computer side made\n" << output;
    EXPECT_EQ(CountProblems(output), 0) << output;
    // An order given to a factory is done once its unit comes out: the side has one order a factory at work at
    // most. The factory's unit once reached the side's computer player without the factory, so every order
    // stayed, and the side counted every unit it had ever ordered as still coming.
    const std::regex orderedLine(R"(side 1 groups: .* ordered (\d+))");
    int32_t reports = 0, most = 0;
    std::istringstream again(output);
    for (std::string line; std::getline(again, line);)
        if (std::smatch m; std::regex_search(line, m, orderedLine)) {
            ++reports;
            most = std::max(most, std::stoi(m[1]));
        }
    EXPECT_GE(reports, 10) << output;
    EXPECT_LE(most, 4) << "orders waiting at once";
}

// The tick of a line "<what> at tick N<after>" of a run's output, or -1.
int32_t TickOf(const std::string& output, const std::string& what, const std::string& after = {})
{
    std::smatch m;
    if (!std::regex_search(output, m, std::regex(what + R"( at tick (\d+))" + after)))
        return -1;
    return std::stoi(m[1]);
}

// The same game against each sample computer player: its army, ground units and fliers out of its factories,
// takes on the person's base and leaves nothing of it within seven and a half minutes (9000 ticks); the README
// says "five to six minutes of game time". Its first attack comes after the person could have raised a factory
// and made a few units of its own (a refinery, a factory and six units take 2,500 ticks:
// AnActivePersonHoldsTheFirstAttack). The last case is the game as a person first meets it from the front end:
// "Start units: Some", and the generator at 1, as the first game of a program run has it.
TEST_F(Skirmish, APersonWhoDoesNothingLosesOutpostInAFewMinutes)
{
    struct Case
    {
        const char* script;
        const char* startUnits;
        const char* seed;
    };
    for (const Case& c : {Case{"Raider", "0", "7"}, Case{"Steady", "0", "7"}, Case{"Raider", "1", "1"}}) {
        SCOPED_TRACE(testing::Message() << c.script << ", start units " << c.startUnits << ", seed " << c.seed);
        ChildProcess run;
        const std::string name = std::string("outpost_lost_") + c.script + "_" + c.startUnits;
        Start(run, name, name,
              {"--ticks", "9000", "--seed", c.seed, "--outpost", c.script, "--start-units", c.startUnits});
        ASSERT_EQ(run.Wait(600000), 0) << run.Output();
        const std::string output = run.Output();
        const int32_t attack = TickOf(output, R"(attack of \d+ units)"), lost = TickOf(output, "person defeated");
        std::printf("%s, start units %s, seed %s: first attack at tick %d, person defeated at tick %d\n", c.script,
                    c.startUnits, c.seed, attack, lost);
        ASSERT_NE(lost, -1) << output;
        EXPECT_GE(attack, 2500) << output;
        EXPECT_EQ(CountProblems(output), 0) << output;
    }
}

// With "Start units: Some" each side has two armed raiders by its base. The computer side's platoons once went
// for everything their leader saw, a third of the map, so its start raiders drove at the person's base at once
// and won the game in a minute and a half. Now nothing of the person's is harmed before the computer side sets
// out on its first attack.
TEST_F(Skirmish, TheComputerSideHarmsNothingBeforeItsFirstAttack)
{
    ChildProcess run;
    Start(run, "outpost_some", "outpost_some",
          {"--ticks", "4000", "--seed", "7", "--outpost", "Raider", "--start-units", "1"});
    ASSERT_EQ(run.Wait(600000), 0) << run.Output();
    const std::string output = run.Output();
    const int32_t attack = TickOf(output, R"(attack of \d+ units)"), harm = TickOf(output, "first harm");
    EXPECT_TRUE(harm == -1 || (attack != -1 && harm > attack))
        << "first harm at tick " << harm << ", first attack at tick " << attack << "\n"
        << output;
    EXPECT_EQ(TickOf(output, "person defeated"), -1) << output;
}

// A person who raises a refinery and a military factory and keeps the factory's units at home by the
// headquarters holds the computer side's first attack: the base stands, and the attackers are lost.
TEST_F(Skirmish, AnActivePersonHoldsTheFirstAttack)
{
    ChildProcess run;
    Start(run, "outpost_active", "outpost_active",
          {"--ticks", "6500", "--seed", "7", "--outpost", "Raider", "--person", "active"});
    ASSERT_EQ(run.Wait(600000), 0) << run.Output();
    const std::string output = run.Output();
    const int32_t attack = TickOf(output, R"(attack of \d+ units)");
    ASSERT_NE(attack, -1) << "the computer side attacked\n" << output;
    EXPECT_LT(TickOf(output, "person: military factory stands"), 1500) << output;
    EXPECT_EQ(TickOf(output, "person defeated"), -1) << output;
    const std::regex side(
        R"(side (\d+) race \d+: .*buildings (\d+) \(placed \d+, lost (\d+)\).*units \d+ \(made \d+, lost (\d+)\))");
    std::map<int, std::smatch> last;
    std::istringstream in(output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    for (const std::string& line : lines)
        if (std::smatch m; std::regex_search(line, m, side))
            last[std::stoi(m[1])] = m;
    ASSERT_EQ(last.size(), 2u) << output;
    EXPECT_EQ(std::stoi(last[0][3]), 0) << "the person's buildings lost\n" << output;
    EXPECT_GE(std::stoi(last[1][4]), 4) << "the computer side's units lost\n" << output;
    EXPECT_EQ(CountProblems(output), 0) << output;
}

// The game menu's Restart loads the save that the game took at its start. A skirmish started from the set-up
// screen once took it before the screen handed over the game type and the computer side's script: the game
// restarted from it paid no start money and gave no start units or design help, and its computer side did
// nothing. Now the person's side after a restart is what it is in a game never restarted, and the computer side
// builds again.
TEST_F(Skirmish, ARestartedSkirmishHasItsGameTypeAndComputerPlayerAgain)
{
    const std::vector<std::string> game = {"--ticks",   "1500",   "--seed",        "1",
                                           "--outpost", "Raider", "--start-units", "1"};
    std::vector<std::string> restart = game;
    restart.insert(restart.end(), {"--restart-at", "50"});
    ChildProcess straight, restarted;
    Start(straight, "straight", "straight", game);
    Start(restarted, "restarted", "restarted", restart);
    ASSERT_EQ(straight.Wait(600000), 0) << straight.Output();
    ASSERT_EQ(restarted.Wait(600000), 0) << restarted.Output();
    ASSERT_EQ(TickOf(restarted.Output(), "restarted"), 50) << restarted.Output();
    // The last report line of each side.
    auto sides = [](const std::string& output) {
        std::map<int, std::string> last;
        std::istringstream in(output);
        const std::regex side(R"(side (\d+) race \d+: .*)");
        for (std::string line; std::getline(in, line);)
            if (std::smatch m; std::regex_search(line, m, side))
                last[std::stoi(m[1])] = m[0];
        return last;
    };
    std::map<int, std::string> before = sides(straight.Output()), after = sides(restarted.Output());
    ASSERT_EQ(after.size(), 2u) << restarted.Output();
    // The person does nothing, so its side does not hang on the generator: money, start units, designs alike.
    EXPECT_EQ(after[0], before[0]);
    const std::regex computer(R"(spent (\d+)\), buildings \d+ \(placed (\d+), )");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(after[1], m, computer)) << after[1];
    EXPECT_GT(std::stoi(m[1]), 0) << "the computer side spent nothing: " << after[1];
    EXPECT_GT(std::stoi(m[2]), 2) << "buildings the computer side placed: " << after[1];
    EXPECT_EQ(CountProblems(restarted.Output()), 0) << restarted.Output();
}

// The first campaign mission is an easy one: its warlords leave the outpost alone for seven and a half minutes
// and start poorer than the person. A person who does nothing holds out past that and loses a few minutes later;
// one who raises a factory and keeps its units at home holds out. The warlords once went for the outpost at once
// and took it within a minute and a half.
TEST_F(Skirmish, TheFirstCampaignMissionIsAnEasyOne)
{
    ChildProcess passive, active;
    Start(passive, "campaign", "campaign", {"--ticks", "16000", "--seed", "7", "--campaign", "1"});
    Start(active, "campaign_active", "campaign_active",
          {"--ticks", "12000", "--seed", "7", "--campaign", "1", "--person", "active"});
    ASSERT_EQ(passive.Wait(600000), 0) << passive.Output();
    ASSERT_EQ(active.Wait(600000), 0) << active.Output();
    const std::string output = passive.Output();
    const int32_t harm = TickOf(output, "first harm"), lost = TickOf(output, "person defeated");
    std::printf("a person who does nothing: first harm at tick %d, defeated at tick %d\n", harm, lost);
    EXPECT_GE(harm, 9000) << output;
    EXPECT_GT(lost, 9000) << output;
    EXPECT_NE(lost, -1) << output;
    EXPECT_EQ(CountProblems(output), 0) << output;
    EXPECT_EQ(TickOf(active.Output(), "person defeated"), -1) << active.Output();
    EXPECT_EQ(CountProblems(active.Output()), 0) << active.Output();
}

// A new player does what the briefing says: a refinery, the harvester on the field, a factory and four units
// gathered by the headquarters. Against three warlords that attacked together five minutes in, with platoons of
// five, he fell in the ninth to eleventh minute whatever the draws. Now the warlords are allied and come one
// after another, seven and a half minutes in and then two and a half minutes apart, with platoons of two: he
// holds the headquarters, and so the mission, for ten minutes (12,000 ticks; with these draws he loses it at tick
// 15,251; against platoons of three he lost it at tick 11,615, though his side stood until tick 13,126).
TEST_F(Skirmish, ANewPlayerWhoBuildsHoldsTheOutpostForTenMinutes)
{
    ChildProcess run;
    Start(run, "campaign_new", "campaign_new",
          {"--ticks", "12000", "--seed", "7", "--campaign", "1", "--person", "new"});
    ASSERT_EQ(run.Wait(600000), 0) << run.Output();
    const std::string output = run.Output();
    EXPECT_NE(TickOf(output, "person: unit 4 posted"), -1) << output;
    EXPECT_EQ(TickOf(output, "person defeated"), -1) << output;
    EXPECT_NE(output.find("warlords allied"), std::string::npos) << output;
    // Each warlord's first attack waits for its own grace.
    for (int32_t side = 1; side <= 3; ++side) {
        const int32_t attack = TickOf(output, R"(attack of \d+ units)", " by side " + std::to_string(side));
        EXPECT_TRUE(attack == -1 || attack >= 9000 + (side - 1) * 3000) << "side " << side << "\n" << output;
    }
    EXPECT_EQ(CountProblems(output), 0) << output;
}

// The 20,000-tick game: the ctest entry with the label "long" runs it (CI does not).
TEST_F(Skirmish, DISABLED_TwentyThousandTicksOfEconomyAndWar)
{
    std::string report;
    RunAndCompare(20000, 5000, 3600000, report);
    std::printf("%s", report.c_str());
    // The reports: a line a side after each "tick N:" line; the half-way and the last are compared.
    const std::regex tickLine(R"(^tick (\d+): )");
    const std::regex side(
        R"(side (\d+) race (\d+): money (-?\d+) \(income (-?\d+), spent (-?\d+)\), buildings (\d+) \(placed (\d+), )"
        R"(lost (\d+)\), units (\d+) \(made (\d+), lost (\d+)\), platoons (\d+), research (\d+), designs (\d+), )"
        R"(destroyed (\d+) buildings (\d+) units, carriers (\d+) \(carried (\d+)\))");
    std::map<int, std::smatch> last, halfWay;
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    int tick = 0;
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_search(line, m, tickLine))
            tick = std::stoi(m[1]);
        else if (std::regex_search(line, m, side)) {
            last[std::stoi(m[1])] = m;
            if (tick == 10000)
                halfWay[std::stoi(m[1])] = m;
        }
    }
    ASSERT_EQ(last.size(), 4u);
    ASSERT_EQ(halfWay.size(), 4u);
    int32_t destroyedBuildings = 0, destroyedUnits = 0, sidesThatDestroyed = 0, defeated = 0;
    std::map<int, int> raceSeen;
    for (const auto& [slot, m] : last) {
        SCOPED_TRACE("side " + std::to_string(slot));
        ++raceSeen[std::stoi(m[2])];
        EXPECT_GE(std::stoi(m[7]), 4) << "buildings placed";
        EXPECT_GT(std::stoi(m[4]), 0) << "income from resources";
        EXPECT_GE(std::stoi(m[10]), 2) << "units made";
        EXPECT_GT(std::stoi(m[12]) + std::stoi(m[11]), 0) << "platoons formed or units lost";
        EXPECT_GT(std::stoi(m[13]), 0) << "research finished";
        // Buildings, units and research have prices: a side spends a fair share (a quarter at least) of its start
        // money of 20,000 and its income, not a sliver of it.
        EXPECT_GE(4 * std::stoi(m[5]), 20000 + std::stoi(m[4])) << "money spent";
        // The second race's mines fill containers that only its carriers take to its refineries.
        if (std::stoi(m[2]) == 2) {
            EXPECT_GT(std::stoi(m[18]), 0) << "containers carried";
        }
        const bool standing = std::stoi(m[6]) + std::stoi(m[9]) > 0;
        defeated += standing ? 0 : 1;
        // A side still standing keeps earning in the second half of the game.
        if (standing) {
            EXPECT_GT(std::stoi(m[4]), std::stoi(halfWay[slot][4])) << "income after tick 10,000";
        }
        const int32_t buildings = std::stoi(m[15]), units = std::stoi(m[16]);
        destroyedBuildings += buildings;
        destroyedUnits += units;
        sidesThatDestroyed += buildings + units > 0 ? 1 : 0;
    }
    EXPECT_EQ(raceSeen.size(), 3u) << "units of every race";
    EXPECT_GT(destroyedBuildings, 0) << "buildings were destroyed";
    EXPECT_GT(destroyedUnits, 0) << "units were destroyed";
    EXPECT_GE(sidesThatDestroyed, 2) << "more than one side fought";
    EXPECT_GE(defeated, 1) << "a side was defeated";
}

} // namespace skirmish_test

#endif
