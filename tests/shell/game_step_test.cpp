/*
 * Drives GameStep one step at a time and records who was ticked, in what order and with which
 * flags. Subclasses of world, player and view append lines to one shared log, which the tests
 * compare along with the session's clock, current world and counters. Several tests set the clock
 * directly to reach a chosen moment without running the ticks before it. The last ones cover
 * console commands and the building of resource file names.
 */
#include "fixtures/level_fixture.h"
#include "fixtures/player_fixture.h"
#include "foundation/console.h"
#include "gameview/game_view.h"
#include "players/player.h"
#include "shell/campaign_services.h"
#include "shell/game_step.h"
#include "shell/mission_script_services.h"
#include "shell/saved_game.h"
#include "shell/session_console.h"
#include "shell/session_tables.h"
#include "shell/tick_services.h"
#include "vehicles/path_budget.h"
#include "world/world.h"
#include "world/world_map_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game_step_test {

// The log outlives each test, which is why SetUp clears it.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// Replaces the world's tick entirely, so a step runs no world simulation. The step has to make a
// world current before ticking it, or the check here fails.
class CLoggingWorld : public CWorld
{
public:
    explicit CLoggingWorld(int n) : number(n) {}
    void Tick(uint32_t flags) override
    {
        Log().push_back("world " + std::to_string(number) + " flags " + std::to_string(flags));
        EXPECT_EQ(GetSessionTables().currentWorld, this) << "a world ticks as the current world";
    }
    int number;
};

class CLoggingPlayer : public CPlayer
{
public:
    // Logs and then runs the real player tick, unlike the world and view versions.
    void Tick(int32_t arg) override
    {
        Log().push_back("player " + std::to_string(index) + " flags " + std::to_string(arg));
        CPlayer::Tick(arg);
    }
};

class CLoggingView : public CGameView
{
public:
    void Tick(uint32_t flags) override { Log().push_back("view flags " + std::to_string(flags)); }
};

class Step : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        Log().clear();
    }
    void AddLoggingPlayer(int slot)
    {
        auto* player = new CLoggingPlayer;
        // Init gets the slot as a single bit, 128 for slot 7; the index printed in the log has to
        // come from this mask.
        player->Init(uint16_t(1u << slot), 1, 2, 0, "P");
        GetSessionTables().players[slot] = player;
    }
};

TEST_F(Step, ASkirmishStepTicksPlayersThenWorldsThenTheViewInSlotOrder)
{
    SetGameMode(kModeSkirmish);
    AddWorld(new CLoggingWorld(0), 0, -1);
    AddWorld(new CLoggingWorld(3), 3, -1);
    // Slot 7 is filled before slot 2, so the expected log shows slot order and not order of
    // creation.
    AddLoggingPlayer(7);
    AddLoggingPlayer(2);
    auto* view = new CLoggingView;
    GetSessionTables().gameView = view;
    GetSessionTables().tickCounter = 18; // the next clock is 19
    // Adding a world requests a full update, which would turn the expected flags from 1 into 7.
    GetSessionTables().fullUpdateRequest = 0;
    // A tick whose search budget is used up: the step opens a new tick in the window.
    ResetPathBudgets();
    while (TryStartPathSearch(kGroundPathBudget)) {
    }
    EXPECT_EQ(GameStep(0), 0u);
    EXPECT_EQ(Log(), (std::vector<std::string>{"player 2 flags 1", "player 7 flags 1", "world 0 flags 1",
                                               "world 3 flags 1", "view flags 1"}));
    EXPECT_EQ(GetSessionTables().tickCounter, 19u);
    // The used-up tick's five searches now sit at index 1, and the new tick can start searches
    // again.
    EXPECT_EQ(GetPathBudget(kGroundPathBudget).counts[1], 5);
    EXPECT_TRUE(TryStartPathSearch(kGroundPathBudget));
}

TEST_F(Step, UpdateFlagsAndTheFullUpdate)
{
    // Multiples of 19 add 1 and multiples of 21 add 2, so 399 gives 3 and 40 gives 0. A full
    // update gives 7 even at 40.
    EXPECT_EQ(UpdateFlagsFor(19 * 21, false), 3u);
    EXPECT_EQ(UpdateFlagsFor(42, false), 2u);
    EXPECT_EQ(UpdateFlagsFor(38, false), 1u);
    EXPECT_EQ(UpdateFlagsFor(40, false), 0u);
    EXPECT_EQ(UpdateFlagsFor(40, true), 7u);

    SetGameMode(kModeSkirmish);
    AddWorld(new CLoggingWorld(1), 1, -1); // also requests a full update
    // The next clock is 40, which sets no flags itself, so the 7 comes from the request. The
    // second step runs at 41 with the request used up.
    GetSessionTables().tickCounter = 39;
    int32_t redraws = WorldMapFullRedrawCount();
    GameStep(0);
    EXPECT_EQ(Log().back(), "world 1 flags 7");
    EXPECT_EQ(GetSessionTables().fullUpdateRequest, 0);
    EXPECT_EQ(WorldMapFullRedrawCount(), redraws + 1);
    GameStep(0x100);
    EXPECT_EQ(Log().back(), "world 1 flags 256") << "the caller's bits stay";
}

TEST_F(Step, AutosaveCountsMinutesOfGameTime)
{
    // The autosaves go to the test's folder, not to the folder the tests run in.
    UseTestOutputFolder();
    SetGameMode(kModeSkirmish);
    UseAutoSave() = 1;
    AutoSaveTime() = 5;
    SetGameRate(20);
    auto savesAt = [](uint32_t from, uint32_t to) {
        std::vector<uint32_t> at;
        GetSessionTables().tickCounter = from;
        while (GetSessionTables().tickCounter < to) {
            int32_t before = AutosaveCount();
            GameStep(0);
            if (AutosaveCount() != before)
                at.push_back(GetSessionTables().tickCounter);
        }
        return at;
    };
    // The period is 5 minutes * 60 seconds * 20 ticks = 6000. From 6144 the next save falls at
    // 12000, not 6000 ticks later at 12144.
    EXPECT_EQ(savesAt(6144, 18001), (std::vector<uint32_t>{12000, 18000})) << "multiples of 6000 from 0";
    SetGameRate(10);
    EXPECT_EQ(savesAt(2999, 3000), (std::vector<uint32_t>{3000})) << "a new rate counts at once";
    UseAutoSave() = 0;
    // At rate 10 the period is 3000, so a save would be due at 6000 if autosaving were on.
    EXPECT_TRUE(savesAt(5999, 6000).empty());
    UseAutoSave() = 1;
    AutoSaveTime() = 0;
    EXPECT_TRUE(savesAt(5999, 6000).empty());
    AutoSaveTime() = 5;
    SetGameRate(0);
    EXPECT_EQ(GetGameRate(), 1) << "a rate of 0 counts as 1, so the period never divides by zero";
    // A period that wraps to 0 in 32 bits must not divide by zero.
    SetGameRate(1 << 16);
    // 65536 * 60 * 65536 is 60 * 2^32, whose low 32 bits are all zero.
    AutoSaveTime() = 1 << 16;
    EXPECT_TRUE(savesAt(0, 2).empty());
    // The settings are shared by the whole program, so usual values go back for later tests.
    AutoSaveTime() = 5;
    SetGameRate(20);
}

TEST_F(Step, TheEditorTicksOnlyTheViewAndBlinksMarkers)
{
    SetGameMode(kModeEditor);
    AddWorld(new CLoggingWorld(0), 0, -1);
    AddLoggingPlayer(0);
    GetSessionTables().gameView = new CLoggingView;
    uint32_t clock = GetSessionTables().tickCounter;
    int32_t markers = WorldMapMarkerCount();
    // The markers advance twice in 22 steps although the game clock stands, so their blinking
    // cannot depend on tickCounter.
    for (int i = 0; i < 22; ++i)
        GameStep(0);
    EXPECT_EQ(GetSessionTables().tickCounter, clock) << "the clock stands";
    EXPECT_EQ(Log().size(), 22u);
    EXPECT_EQ(Log().front(), "view flags 0");
    EXPECT_EQ(WorldMapMarkerCount(), markers + 2);
}

TEST_F(Step, TheActivePaneChoosesTheCurrentWorld)
{
    SetGameMode(kModeSkirmish);
    CWorld* w0 = new CLoggingWorld(0);
    CWorld* w1 = new CLoggingWorld(1);
    AddWorld(w0, 0, -1);
    AddWorld(w1, 1, -1);
    SetActiveViewPane(0);
    // Ticking in slot order leaves w1 current; the pane showing slot 0 then brings w0 back. Slot 3
    // is empty, so after the second step w1 stays.
    SetViewPaneWorldIndex(0, 0);
    GameStep(0);
    EXPECT_EQ(GetSessionTables().currentWorld, w0);
    SetViewPaneWorldIndex(0, 3);
    GameStep(0);
    EXPECT_EQ(GetSessionTables().currentWorld, w1) << "an empty slot leaves the last ticked world";
}

TEST_F(Step, SetTimeNeverRunsTheClockBackwards)
{
    // A day has 16384 ticks and one unit of t is 64 ticks. From 8192, t = 192 is 12288, still
    // ahead today; t = 64 is 4096, already past, so it becomes 4096 + 16384 = 20480. An equal time
    // also moves on a full day.
    struct Case
    {
        uint32_t clock;
        int32_t t;
        uint32_t expected;
    } cases[] = {{8192, 64, 20480}, {8192, 192, 12288}, {8192, 128, 16384 + 8192}, {0, 0, 16384}, {16383, 255, 32704}};
    for (const Case& c : cases) {
        GetSessionTables().tickCounter = c.clock;
        SetTimeOfDay(c.t);
        EXPECT_EQ(GetSessionTables().tickCounter, c.expected) << c.clock << " " << c.t;
    }
}

TEST_F(Step, ConsoleEntries)
{
    CConsole& console = TheConsole();
    std::string output;
    // The output lambda captures nothing, so it reaches the local string through this static
    // pointer.
    static std::string* sink = nullptr;
    sink = &output;
    console.SetOutput([](const char* text) { *sink += text; });
    GetSessionTables().tickCounter = 8192;
    EXPECT_TRUE(console.Execute("Game.SetTime 64"));
    EXPECT_EQ(GetSessionTables().tickCounter, 20480u);
    output.clear();
    console.Execute("Game.SetTime 256");
    EXPECT_EQ(GetSessionTables().tickCounter, 20480u) << output;
    EXPECT_NE(output.find("Value not in range"), std::string::npos);
    output.clear();
    console.Execute("Game.SaveGame onlyone");
    EXPECT_NE(output.find("-> 0"), std::string::npos) << output;
    console.Execute("Game.AutoSaveTime 7");
    EXPECT_EQ(AutoSaveTime(), 7);
    AutoSaveTime() = 5;
    console.Execute("World.EndMission 1"); // no current world: nothing happens
    CWorld* world = MakeWorld(0, 0, 64, 64);
    AddWorld(world, 0, -1);
    console.Execute("World.EndMission 1");
    EXPECT_EQ(world->missionScript->missionFlags & CMissionScript::kEndMissionButton, 1u);
    console.Execute("World.EndMission 0");
    EXPECT_EQ(world->missionScript->missionFlags & CMissionScript::kEndMissionButton, 0u);
    // The string dies with this test, so the console must stop writing through the pointer to it.
    console.SetOutput([](const char*) {});
}

TEST(ResourceNames, FoldersComeFromTheGroupsBase)
{
    // An empty or null format falls back to the default extension of the resource's group; a given
    // format replaces the extension but keeps the folder.
    EXPECT_STREQ(LoadResString(5121, "", "X").c_str(), "Parameters\\X.par");
    EXPECT_STREQ(LoadResString(5121, nullptr, "X").c_str(), "Parameters\\X.par");
    EXPECT_STREQ(LoadResString(5121, "%s.bak", "X").c_str(), "Parameters\\X.bak");
    EXPECT_STREQ(LoadResString(4866, "", "Mission1").c_str(), "Levels\\Mission1.mis");
    EXPECT_STREQ(LoadResString(4356, "", "Moon").c_str(), "Terrains\\Moon.dat");
    // Only the first %s is filled in; %d and %n come out as plain text, since no arguments exist
    // for them.
    EXPECT_STREQ(LoadResString(5121, "%s %d %n", "X").c_str(), "Parameters\\X %d %n")
        << "a format takes only its one text";
    EXPECT_TRUE(LoadResStringV(5121, "", "Missing").IsZero());
    EXPECT_EQ(LoadResStringF(5121, "", "Missing"), 0u);
}

} // namespace
