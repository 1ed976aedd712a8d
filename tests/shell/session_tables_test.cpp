/*
 * Exercises the tables that hold a session's worlds, players and view, and the mode changes that
 * fill, empty and time them. AddWorld and CreatePlayer link each new world with the players
 * present and each new player with the worlds, so either may come first. SetGameMode sets the
 * clock, starts or stops the tick thread and, for some modes, clears the tables. While a
 * SessionChange is open, a start of the ticks is only noted and happens when the outermost one
 * closes; stopping takes effect at once, because the thread steps the same objects a mode change
 * destroys.
 */
#include "fixtures/level_fixture.h"
#include "fixtures/map_fixture.h"
#include "fixtures/player_fixture.h"
#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "gameview/game_view.h"
#include "players/player.h"
#include "scene/camera/camera_state.h"
#include "scene/session_scene_services.h"
#include "shell/game_tick.h"
#include "shell/game_timing.h"
#include "shell/mission_script_services.h"
#include "shell/session_console.h"
#include "shell/session_tables.h"
#include "shell/tick_services.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace session_tables_test {

// The session's game view, which every step ticks: it notes whether the ticks still ran when leaving the game
// destroyed it.
class CLeaveWitnessView : public CGameView
{
public:
    ~CLeaveWitnessView() override
    {
        if (IsGameTickThreadRunning())
            ++destroyedUnderTicks;
    }
    // Static because the view is already gone when the test reads the count, and atomic because
    // the tick thread may be running beside it.
    static inline std::atomic<int> destroyedUnderTicks{0};
};

// Lets the tick thread step without frames (the fixture holds it back) at a brisk rate and without autosaves,
// until the scope ends.
struct TicksRunFree
{
    // Both old values are read in the initialisers, before the body changes the rate; autosaving
    // is switched off in the same exchange that reads it.
    TicksRunFree() : autosave(std::exchange(UseAutoSave(), 0)), rate(GameRate)
    {
        SetGameRate(200);
        FrameSemaphore().Release();
    }
    ~TicksRunFree()
    {
        // Takes back the count released in the constructor, and does so first, so that the thread
        // is held again before the old rate and autosaving return.
        FrameSemaphore().Wait(plat::kInfinite);
        SetGameRate(rate);
        UseAutoSave() = autosave;
    }
    int32_t autosave;
    uint32_t rate;
};

class Session : public SessionTest
{
protected:
    static void ExpectBounds(int l, int t, int r, int b)
    {
        const int32_t* bounds = GetSessionTables().bounds;
        EXPECT_EQ(bounds[0], l);
        EXPECT_EQ(bounds[1], t);
        EXPECT_EQ(bounds[2], r);
        EXPECT_EQ(bounds[3], b);
    }
};

TEST_F(Session, BoundsGrowWithEachWorldAndStayWhenOneIsRemoved)
{
    CWorld* first = MakeWorld(0, 0, 96, 96);
    ASSERT_EQ(AddWorld(first, 0, -1), 1);
    ExpectBounds(0, 0, 96, 96);
    ASSERT_EQ(AddWorld(MakeWorld(128, 0, 256, 128), 1, -1), 1);
    // The bounds are the rectangle around both worlds, the empty strip from 96 to 128 included.
    // They only grow: removing the second world does not shrink them.
    ExpectBounds(0, 0, 256, 128);
    EXPECT_TRUE(RemoveWorld(GetSessionTables().worlds[1], 1));
    ExpectBounds(0, 0, 256, 128);
    EXPECT_EQ(GetSessionTables().currentWorld, first);
}

TEST_F(Session, WorldsOutsideTheMapOrOffTheGridAreRefused)
{
    // 257 and 272 lie past the map's edge at 256 and -16 before its start, while 8 and 60 are
    // inside but off the grid. 272 and -16 are multiples of 16, so they are refused for their
    // range alone.
    struct Case
    {
        int l, t, r, b;
    } refused[] = {{0, 0, 257, 64}, {8, 0, 64, 64}, {0, 0, 272, 64}, {-16, 0, 64, 64}, {0, 0, 64, 60}};
    for (const Case& c : refused) {
        CWorld* world = MakeWorld(c.l, c.t, c.r, c.b);
        // Cleared for each case, so the 1 found below was set by this very call.
        GetSessionTables().fullUpdateRequest = 0;
        EXPECT_EQ(AddWorld(world, 0, -1), 0) << c.l << " " << c.t << " " << c.r << " " << c.b;
        EXPECT_EQ(GetSessionTables().worlds[0], nullptr);
        EXPECT_EQ(GetSessionTables().fullUpdateRequest, 1) << "the request is set even so";
        // A refused world still belongs to the caller and has to be deleted here; one that is
        // accepted belongs to the tables.
        delete world;
    }
    ASSERT_EQ(AddWorld(MakeWorld(0, 0, 64, 64), 2, -1), 1);
    CWorld* second = MakeWorld(64, 0, 128, 64);
    EXPECT_EQ(AddWorld(second, 2, -1), 0) << "the slot is taken";
    delete second;
    CWorld* fifth = MakeWorld(0, 0, 16, 16);
    EXPECT_EQ(AddWorld(fifth, 4, -1), 0) << "no slot 4";
    delete fifth;
}

TEST_F(Session, RemovingTheCurrentWorldMakesTheLastOneCurrent)
{
    CWorld* w0 = MakeWorld(0, 0, 64, 64);
    CWorld* w1 = MakeWorld(64, 0, 128, 64);
    CWorld* w2 = MakeWorld(128, 0, 192, 64);
    AddWorld(w0, 0, -1);
    AddWorld(w1, 1, -1);
    AddWorld(w2, 2, -1);
    // Set by hand to the middle world, so that removing it leaves a choice: slot 2 is taken, not
    // slot 0.
    GetSessionTables().currentWorld = w1;
    RemoveWorld(w1, 1);
    EXPECT_EQ(GetSessionTables().currentWorld, w2);
    RemoveWorld(w0, 1);
    EXPECT_EQ(GetSessionTables().currentWorld, w2) << "a world that was not current leaves it";
    // Null names no single world: the one still in the tables goes, and with none left there is no
    // current world.
    RemoveWorld(nullptr, 1);
    EXPECT_EQ(GetSessionTables().currentWorld, nullptr);
    EXPECT_EQ(CountSessionWorlds(), 0);
}

TEST_F(Session, RemovingAWorldDestroysThePlayersThatAreNotPersistent)
{
    AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
    AddWorld(MakeWorld(64, 0, 128, 64), 1, -1);
    // The fifth argument makes a player persistent, here Campaign but not Skirmish. Skirmish is
    // destroyed although world 0 remains; Campaign loses only its part in world 1.
    CreatePlayer(0, 1, 0, 1, 1, "Campaign");
    CreatePlayer(1, 2, 16, 0, 0, "Skirmish");
    RemoveWorld(GetSessionTables().worlds[1], 1);
    ASSERT_NE(GetSessionTables().players[0], nullptr);
    EXPECT_EQ(GetSessionTables().players[1], nullptr);
    EXPECT_EQ(GetSessionTables().players[0]->GetWorldPlayer(1), nullptr);
    EXPECT_NE(GetSessionTables().players[0]->GetWorldPlayer(0), nullptr);
}

TEST_F(Session, PlayersAndWorldsMeetInBothOrders)
{
    CPlayer* early = CreatePlayer(3, 1, 0, 1, 0, "Early");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->kind, 1);
    // The side mask is one bit at the player's slot: 1 shifted left by 3 is 8.
    EXPECT_EQ(early->sideMask, 8);
    CWorld* world = MakeWorld(0, 0, 64, 64);
    // The world is owned by slot 5, which is still empty. The player in slot 3 gets its part in
    // the world now, with the role for a world that is not its own.
    AddWorld(world, 1, 5);
    EXPECT_EQ(early->GetWorldPlayer(1)->worldRole, 2) << "another player's world";
    CPlayer* late = CreatePlayer(5, 2, 16, 0, 0, "Late");
    EXPECT_EQ(late->kind, 2) << "kind code 16 is a computer player";
    ASSERT_NE(late->GetWorldPlayer(1), nullptr);
    EXPECT_EQ(world->missionScript->playerParts[3], nullptr) << "a side that is not persistent counts on world 0 only";
    early->persistent = 1;
    // Changing the flag alone does not update the mission script; its list of parts has to be
    // recorded again.
    world->missionScript->RecordPlayerParts();
    EXPECT_EQ(world->missionScript->playerParts[3], early->GetWorldPlayer(1));
    // Slots end at 15, so 16 gives null and no player.
    EXPECT_EQ(CreatePlayer(16, 1, 0, 0, 0, "Nobody"), nullptr);
    // Has the index of a real player but is not the object in that slot. The refusal matters, as
    // this one is on the stack and must not be deleted.
    CPlayer stranger;
    stranger.index = 3;
    EXPECT_EQ(DestroyPlayer(&stranger), 0) << "not the one in its slot";
    EXPECT_EQ(DestroyPlayer(early), 1);
    EXPECT_EQ(GetSessionTables().players[3], nullptr);
}

TEST_F(Session, ModesChangeTheClockTicksAndCaches)
{
    SetGameMode(kModeSkirmish);
    EXPECT_EQ(GetSessionTables().gameMode, kModeSkirmish);
    EXPECT_EQ(GetSessionTables().tickCounter, 6144u);
    EXPECT_TRUE(IsGameTickThreadRunning());
    EXPECT_EQ(CamerasEnabled, 1);
    EXPECT_EQ(GetMinFrameRate(), 5);
    AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
    CreatePlayer(0, 1, 0, 1, 1, "Kept");
    // A value no mode starts with, so a clock set again by the repeated mode would be seen.
    GetSessionTables().tickCounter = 99;
    SetGameMode(kModeSkirmish);
    EXPECT_EQ(GetSessionTables().tickCounter, 99u) << "the same mode does nothing";
    SetGameMode(kModeNetwork);
    EXPECT_EQ(GetMinFrameRate(), 1);
    EXPECT_NE(CountSessionWorlds(), 0) << "only modes 4 and up empty the tables";
    SetGameMode(kModeEditor);
    EXPECT_EQ(GetSessionTables().tickCounter, 8192u);
    // Read after entering the editor, so the one extra clear counted below belongs to leaving it.
    int32_t clears = MeshCacheClearCount();
    SetGameMode(kModeNoGame);
    EXPECT_EQ(CountSessionWorlds(), 0);
    EXPECT_EQ(GetSessionTables().players[0], nullptr);
    EXPECT_FALSE(IsGameTickThreadRunning());
    EXPECT_EQ(CamerasEnabled, 0);
    EXPECT_EQ(MeshCacheClearCount(), clears + 1);
}

// A start, a load or leaving a game spans several mode changes and table edits; the ticks may only begin once the
// whole change is done, or their steps meet a session half made.
TEST_F(Session, TicksStartOnlyWhenTheOutermostSessionChangeEnds)
{
    {
        SessionChange change;
        SetGameMode(kModeSkirmish);
        EXPECT_FALSE(IsGameTickThreadRunning());
        {
            SessionChange inner;
            AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        }
        EXPECT_FALSE(IsGameTickThreadRunning()) << "an inner span does not start them";
        CreatePlayer(0, 1, 0, 1, 1, "Kept");
        // Returns 1 although no thread runs yet: inside the span the request is only noted, and
        // the closing brace carries it out.
        EXPECT_EQ(StartGameTickThread(1), 1) << "the start is taken, for later";
    }
    EXPECT_TRUE(IsGameTickThreadRunning());
    EXPECT_FALSE(TickStopEvent().IsSet());

    // Leaving inside a span stops the ticks at once; a start asked for and then withdrawn never happens.
    {
        SessionChange change;
        SetGameMode(kModeNoGame);
        EXPECT_FALSE(IsGameTickThreadRunning());
        // Asks for the ticks again inside the span; the 0 on the next line withdraws that before
        // the span ends, so nothing is left to start.
        SetGameMode(kModeSkirmish);
        EXPECT_EQ(StartGameTickThread(0), 1);
    }
    EXPECT_FALSE(IsGameTickThreadRunning());
    EXPECT_TRUE(TickStopEvent().IsSet());
    SetGameMode(kModeNoGame);
}

// Games started, ticked and left again and again with the ticks free to run (no frame holds them back): the
// tables are filled in the order that raced with the thread's first steps (mode first, then worlds, sides and
// units), and leaving empties them while a step may be under way. The sanitizer build sees any object freed
// twice or used after the leave.
TEST_F(Session, GamesStartedAndLeftWhileTheTicksRunMeetNoHalfMadeSession)
{
    TicksRunFree free;
    // Each tick dwells before its step, so that a leave meets a tick under way.
    static const bool registered = CConsoleEntry::InitCommand("Test.DwellingTick", [] {
                                       std::this_thread::sleep_for(std::chrono::milliseconds(3));
                                   }).Register();
    // The variable is static so that the command is registered once, even when the test is
    // repeated in one process.
    ASSERT_TRUE(registered);
    CConsole& console = TheConsole();
    console.DeleteScheduled("");
    console.Schedule(1, 1, 0, kScheduleRelative, "Test.DwellingTick");
    SessionTables& session = GetSessionTables();
    for (int round = 0; round < 12; ++round) {
        // Keeps the test's own reference to each unit until the session has been left. A unit that
        // the leave freed once too often would then be caught at the Release below.
        std::vector<CTestUnit*> units;
        {
            SessionChange change;
            SetGameMode(kModeSkirmish);
            ASSERT_EQ(AddWorld(MakeWorld(0, 0, 64, 64), 0, -1), 1);
            for (int slot = 0; slot < 4; ++slot) {
                // The kinds run 1, 2, 3, 1 over the slots and none of the four is persistent. With
                // 40 units each, a step has 160 objects to walk and the leave as many to take
                // down.
                CPlayer* player = CreatePlayer(slot, 1 + slot % 3, 16, slot == 0, 0, "Side");
                ASSERT_NE(player, nullptr);
                for (int i = 0; i < 40; ++i) {
                    CTestUnit* unit = MakeUnit(player->GetWorldPlayer(0));
                    player->GetWorldPlayer(0)->InsertObject(unit, 4, 0);
                    units.push_back(unit);
                }
            }
            auto* view = new CLeaveWitnessView;
            // From here on the session owns the view and destroys it when the game is left, which
            // is when the witness looks at the tick thread.
            session.gameView = view;
            view->SetCurrentPlayer(session.players[0]->GetWorldPlayer(0));
            view->Init();
            // A start that takes its time (a level read, a start save) still sees no step of its half-made game.
            const uint32_t made = session.tickCounter;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            ASSERT_EQ(session.tickCounter, made) << "round " << round << ": a step ran inside the start";
            ASSERT_FALSE(IsGameTickThreadRunning());
        }
        EXPECT_TRUE(IsGameTickThreadRunning());
        // Left at once on odd rounds, so that the leave also meets the thread's first steps.
        const uint32_t start = session.tickCounter;
        // Even rounds wait for three steps, at most 20 seconds; odd rounds fail the loop's first
        // condition and leave at once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (round % 2 == 0 && session.tickCounter < start + 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(round % 2 || session.tickCounter >= start + 3) << "round " << round << ": the ticks ran";
        CLeaveWitnessView::destroyedUnderTicks = 0;
        // Has to stop the thread before it destroys the view, worlds and players. The other order
        // would raise the witness count or let a step use freed objects.
        SetGameMode(kModeNoGame);
        EXPECT_EQ(CLeaveWitnessView::destroyedUnderTicks, 0) << "round " << round << ": the ticks ran while it emptied";
        EXPECT_FALSE(IsGameTickThreadRunning());
        EXPECT_EQ(session.players[0], nullptr);
        EXPECT_EQ(session.gameView, nullptr);
        for (CTestUnit* unit : units)
            unit->Release();
    }
    console.DeleteScheduled("");
}

TEST_F(Session, FindWorldAtUsesHalfOpenRectangles)
{
    CWorld* left = MakeWorld(0, 0, 64, 64);
    CWorld* right = MakeWorld(64, 0, 128, 64);
    AddWorld(left, 0, -1);
    AddWorld(right, 1, -1);
    // 63 is the last cell of the left world. The shared edge at 64 belongs to the right one, so no
    // cell has two worlds, and the outer edges at 128 and 64 belong to none.
    EXPECT_EQ(FindWorldAt(63, 63), left);
    EXPECT_EQ(FindWorldAt(64, 0), right);
    EXPECT_EQ(FindWorldAt(128, 0), nullptr);
    EXPECT_EQ(FindWorldAt(0, 64), nullptr);
}

TEST_F(Session, ViewWorldsByPane)
{
    AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
    AddWorld(MakeWorld(64, 0, 128, 64), 2, -1);
    // Pane 1 shows the world in slot 2 and is made the active pane, which -1 stands for. Other
    // numbers without a pane, -2 among them, give null.
    SetViewPaneWorldIndex(1, 2);
    SetActiveViewPane(1);
    EXPECT_EQ(GetViewWorld(-1), GetSessionTables().worlds[2]);
    EXPECT_EQ(GetViewWorld(1), GetSessionTables().worlds[2]);
    EXPECT_EQ(GetViewWorld(0), nullptr) << "the pane does not exist";
    EXPECT_EQ(GetViewWorld(3), nullptr);
    EXPECT_EQ(GetViewWorld(-2), nullptr);
    SetViewPaneWorldIndex(0, 1);
    EXPECT_EQ(GetViewWorld(0), nullptr) << "no world in that slot";
}

TEST_F(Session, NewWorldForTheEditorAndItsFallback)
{
    ScopedMapSpace map;
    UseTestOutputFolder();
    // Drops terrain an earlier test may have loaded, so that NewWorld has to find the file written
    // next.
    ForgetTerrain();
    const plat::Guid terrain = WriteTestTerrainFile("Zezoz1", MakeTestTerrain(3), TestGuid(0x7E, 1));
    SetGameMode(kModeEditor);
    // Heights and details are global grids that outlive a world, so a new map has to reset them:
    // 3000 must become the flat 2048, and 40 must become 0.
    HeightGrid.Set(10, 10, 3000); // left by an earlier map
    DetailGrid.Set(11, 11, 40);
    CWorld* world = NewWorld(96, 96);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(GetSessionTables().worlds[0], world);
    EXPECT_EQ(world->right, 96);
    EXPECT_EQ(GetSessionTables().gameMode, kModeEditor);
    EXPECT_EQ(LoadedTerrainGuid(), terrain) << "a new map stands on the first terrain";
    EXPECT_EQ(HeightGrid.Get(10, 10), 2048) << "and is flat";
    EXPECT_EQ(DetailGrid.Get(11, 11), 0);
    // 100 is off the grid. The refusal comes after the old map was given up, which is why the
    // editor is left too.
    EXPECT_EQ(NewWorld(100, 96), nullptr);
    EXPECT_EQ(GetSessionTables().gameMode, kModeNoGame) << "a failed map falls back to the menus";
    EXPECT_EQ(CountSessionWorlds(), 0);
    // 512 is on the grid but twice the map's width of 256.
    EXPECT_EQ(NewWorld(512, 16), nullptr);
    ForgetTerrain();
}

TEST_F(Session, PlayerRecordsSnapshotTheFirstWorld)
{
    BuildPlayerRecordList(3, -1);
    EXPECT_TRUE(GetSessionTables().playerRecords.empty()) << "no world 0";
    AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
    CPlayer* a = CreatePlayer(0, 1, 0, 1, 0, "A");
    CPlayer* b = CreatePlayer(1, 1, 0, 0, 0, "B");
    // Leaves B out of the snapshot, so the one record below has to be A's.
    b->GetWorldPlayer(0)->inStatistics = 0;
    CTestUnit* unit = MakeUnit(a->GetWorldPlayer(0), "Tank");
    a->GetWorldPlayer(0)->InsertObject(unit, 4, 0);
    // A cell is 256 units wide, so this is the corner of cell 10,10. The position is set before
    // the unit enters the sector grid and registers its presence there.
    unit->position = CPoint3{uint16_t(10 * 256), uint16_t(10 * 256), 0};
    SectorGridAdd(unit, -1, -1);
    unit->RegisterPresence();
    CGameView* view = CreateGameView(a, 0);
    a->GetWorldPlayer(0)->money = 55;
    // 2 is kept as the result, and 0 names the player whose objects are destroyed once the
    // snapshot is made. The recorded value, 55, is A's money.
    BuildPlayerRecordList(2, 0);
    ASSERT_EQ(GetSessionTables().playerRecords.size(), 1u);
    EXPECT_STREQ(GetSessionTables().playerRecords[0].counters.playerName.c_str(), "A");
    EXPECT_EQ(GetSessionTables().recordResult, 2);
    EXPECT_EQ(GetSessionTables().recordValue, 55);
    EXPECT_EQ(unit->flags & kGameObjectInPlay, 0u) << "the named player's objects are destroyed";
    EXPECT_EQ(view, GetSessionTables().gameView);
    ClearPlayerRecordList();
    EXPECT_TRUE(GetSessionTables().playerRecords.empty());
    // The test's own reference kept the unit readable after it was destroyed, which the flag check
    // above relies on.
    unit->Release();
}

} // namespace session_tables_test
