/*
 * Starts games from a settings record and checks the session that results: mode, players, views,
 * rate, start save and mission script. The fixture saves a mission and then empties the session,
 * so a start has to load it again by guid. A test fills slots and mission into the shared
 * settings, calls StartMultiplayerGame and reads the session tables; the editor start takes no
 * settings. The last three tests leave game starting aside and check how the loading bar's weights
 * are split and its position capped.
 */
#include "editor/editor_view.h"
#include "fixtures/level_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "fixtures/script_fixture.h"
#include "foundation/file_system.h"
#include "gameview/game_view.h"
#include "players/player.h"
#include "script/module_builder.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/game_start.h"
#include "shell/game_timing.h"
#include "shell/loading_progress.h"
#include "shell/mission_file.h"
#include "shell/mission_script_services.h"
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "shell/tick_services.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <gtest/gtest.h>

namespace game_start_test {

// Leaves each test with a saved mission, no game running and sixteen empty slots, so a test names
// just the slots it uses.
class GameStart : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        const plat::Guid level = WriteLevel("Arena", 64, 64, 2);
        auto* made = new CWorld;
        ASSERT_EQ(LoadTestLevel(*made, level, 0, 0), 1);
        ASSERT_EQ(AddWorld(made, 0, -1), 1);
        ASSERT_EQ(SaveMission("Arena", TestGuid(0x4D, 2), 0), 1);
        // The world was needed only for saving. Left in the tables, it would break the
        // missing-mission test, which expects no worlds after a failed start.
        EmptySession();
        SetGameMode(kModeNoGame);
        SetGameStartMission(settings, TestGuid(0x4D, 2), 15, 0, false, false);
        for (int slot = 0; slot < 16; ++slot)
            SetGameStartSlot(settings, slot, kSlotEmpty, 0, 0, nullptr, nullptr);
    }

    GameStartSettings settings;
    int32_t cells[16] = {};
};

TEST_F(GameStart, SlotsBecomeHumanAndComputerPlayersOfASkirmish)
{
    SetGameStartSlot(settings, 0, 0, 1, 1, "Me", &cells[0]);
    SetGameStartSlot(settings, 1, kSlotComputer, 2, 0, "Bot", &cells[1]);
    // The race sits from bit 8 up, 0x10 marks a computer and 0x20 a local player: race 2 with
    // computer gives 0x210, race 1 with local gives 0x120.
    EXPECT_EQ(settings.slots[1], 0x210u);
    EXPECT_EQ(settings.slots[0], 0x120u);
    ASSERT_EQ(StartMultiplayerGame(settings), 1);
    SessionTables& session = GetSessionTables();
    EXPECT_EQ(session.gameMode, kModeSkirmish);
    ASSERT_NE(session.players[0], nullptr);
    ASSERT_NE(session.players[1], nullptr);
    EXPECT_EQ(session.players[0]->kind, 1);
    EXPECT_EQ(session.players[1]->kind, 2);
    EXPECT_EQ(session.players[1]->race, 2);
    for (int slot = 2; slot < 16; ++slot)
        EXPECT_EQ(session.players[slot], nullptr);
    ASSERT_NE(session.gameView, nullptr);
    EXPECT_EQ(session.gameView->GetCurrentPlayer(), session.players[0]->GetWorldPlayer(0));
    EXPECT_TRUE(SaveExists(kStartOfGameSave)) << "a skirmish saves its start at once";
    EXPECT_EQ(GetGameRate(), 20);
}

TEST_F(GameStart, ANetworkGameKeepsTheHostsRateAndASkirmishRunsAtTwenty)
{
    SetGameStartSlot(settings, 0, 0, 1, 1, "Me", nullptr);
    SetGameStartSlot(settings, 1, 0, 2, 0, "Them", nullptr);
    // Both rounds set the rate to 35 first, so the skirmish round shows that the start itself puts
    // 20 in place, and the network round that it leaves the rate alone.
    for (const bool network : {true, false}) {
        SCOPED_TRACE(network ? "network" : "skirmish");
        SetGameStartMission(settings, TestGuid(0x4D, 2), 15, 0, false, network);
        // What a client took from the host's start record before the game starts.
        SetGameRate(35);
        ASSERT_EQ(StartMultiplayerGame(settings), 1);
        EXPECT_EQ(GetGameRate(), network ? 35 : 20);
        EmptySession();
    }
}

TEST_F(GameStart, ANetworkGameWritesNoStartSaveAndEveryLocalSlotGetsAView)
{
    SetGameStartSlot(settings, 0, 0, 1, 1, "Me", nullptr);
    SetGameStartSlot(settings, 2, 0, 1, 1, "AlsoMe", nullptr);
    SetGameStartSlot(settings, 3, 0, 3, 0, "Them", nullptr);
    SetGameStartMission(settings, TestGuid(0x4D, 2), 15, 3, true, true);
    // The 3 stays in the low bits, and the two booleans, both true here, set the top two.
    EXPECT_EQ(settings.flags, 0xC0000003u);
    ASSERT_EQ(StartMultiplayerGame(settings), 1);
    SessionTables& session = GetSessionTables();
    EXPECT_EQ(session.gameMode, kModeNetwork);
    EXPECT_EQ(GetMinFrameRate(), 1);
    EXPECT_FALSE(SaveExists(kStartOfGameSave));
    ASSERT_NE(session.gameView, nullptr);
    EXPECT_EQ(session.gameView->GetCurrentPlayer(), session.players[0]->GetWorldPlayer(0));
    // Slots 0 and 2 are local: the first gets the main view, the second the one extra view. Slot 3
    // is human but not local, so it adds none.
    ASSERT_EQ(session.otherViews.size(), 1u);
    EXPECT_EQ(session.otherViews[0]->GetCurrentPlayer(), session.players[2]->GetWorldPlayer(0));
}

TEST_F(GameStart, AMissingMissionStartsNoGame)
{
    SetGameStartSlot(settings, 0, 0, 1, 1, "Me", nullptr);
    // No mission was saved under this guid, so the start has to fail with the mode unchanged and
    // no world left behind.
    SetGameStartMission(settings, TestGuid(0x22, 2), 15, 0, false, false);
    EXPECT_EQ(StartMultiplayerGame(settings), 0);
    EXPECT_EQ(GetSessionTables().gameMode, kModeNoGame);
    EXPECT_EQ(CountSessionWorlds(), 0);
}

// An instance of a module without handlers, as the set-up screen makes a game type's.
CScriptObject* NewGameTypeInstance()
{
    static const uint8_t guid[16] = {0x47, 0x54, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    CModuleBuilder builder;
    builder.SetInstanceSize(8);
    CScriptImage image;
    EXPECT_TRUE(builder.Finish(image)) << builder.GetError();
    const char* name = "Scripts\\GameTypes\\Single\\Plain.eco";
    CFileEntry entry;
    // A second call finds the script mounted by the first and skips the mount.
    if (!CFileSystem::Global().FindFile(name, entry))
        MountScriptFile(name, guid, image);
    CScriptModule* module = CScriptModule::LoadByGuid(guid);
    CScriptObject* instance = module ? CScriptObject::Create(module, nullptr) : nullptr;
    // Gives back the reference from LoadByGuid once the instance exists, as the caller receives
    // only the instance.
    if (module)
        module->Release();
    return instance;
}

// The game type's instance becomes the mission script of the game's world; a game that does not start destroys
// it (the leak check of the sanitizer build sees one that is lost).
TEST_F(GameStart, TheGameTypeBecomesTheWorldsMissionScript)
{
    SetGameStartSlot(settings, 0, kSlotComputer, 1, 0, "Bot", nullptr);
    settings.gameType = NewGameTypeInstance();
    ASSERT_NE(settings.gameType, nullptr);
    ASSERT_EQ(StartMultiplayerGame(settings), 1);
    CWorld* world = GetSessionTables().worlds[0];
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->missionScript, nullptr);
    EXPECT_EQ(world->missionScript->script, settings.gameType);
    EXPECT_EQ(settings.gameType->GetOwner(), static_cast<CStreamable*>(world->missionScript));

    // The first instance now belongs to the running world, so the failing start needs one of its
    // own.
    settings.gameType = NewGameTypeInstance();
    SetGameStartMission(settings, TestGuid(0x22, 2), 15, 0, false, false);
    EXPECT_EQ(StartMultiplayerGame(settings), 0);
}

TEST_F(GameStart, TheEditorStartsOnAnEmptyWorld)
{
    ASSERT_EQ(StartEditor(), 1);
    SessionTables& session = GetSessionTables();
    EXPECT_EQ(session.gameMode, kModeEditor);
    // 8192 is the middle of the 16384-tick day that SetTimeOfDay works with.
    EXPECT_EQ(session.tickCounter, 8192u);
    ASSERT_NE(session.worlds[0], nullptr);
    EXPECT_EQ(session.worlds[0]->right, 96);
    EXPECT_EQ(session.worlds[0]->bottom, 96);
    auto* view = dynamic_cast<CEditorView*>(session.gameView);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->GetCurrentPlayer(), nullptr) << "the map start makes player 0 current";
}

TEST_F(GameStart, SaveLoadingWeightsFollowTheWorldsAndPlayers)
{
    // One 128 by 128 world, 4 players, in the menus with that terrain loaded: no tear-down, no terrain step.
    ASSERT_EQ(ReadTerrainData(terrain), 1);
    const int32_t rects[1][4] = {{0, 0, 128, 128}};
    SetLoadProgressWeights(terrain, 1, rects, 4);
    EXPECT_EQ(GetProgressWeight(0), 0.0f);
    EXPECT_EQ(GetProgressWeight(1), 0.0f);
    // The shares of all steps add up to 11.3; leaving out the two skipped steps gives 8.8. Step 4
    // then gets 1.8 / 8.8 of the bar, about 20.45 percent, divided among its 1024 runs.
    const float total = 11.3f - 1.0f - 1.5f;
    EXPECT_NEAR(GetProgressWeight(4), 1.8f * 100.0f / total / 1024.0f, 1e-5);
    EXPECT_NEAR(GetProgressWeight(5), 0.4f * 100.0f / total / 4.0f, 1e-5);
    EXPECT_NEAR(GetProgressWeight(8), 1.0f * 100.0f / total / 2.0f, 1e-5);
    float sum = 0;
    // Each weight is multiplied by the number of times its step runs, so a changed divisor in
    // SetLoadProgressWeights needs the same change here.
    sum += GetProgressWeight(2) + GetProgressWeight(3) + GetProgressWeight(7) + GetProgressWeight(10) +
           GetProgressWeight(11) + 1024 * GetProgressWeight(4) + 4 * GetProgressWeight(5) +
           1024 * 2 * GetProgressWeight(6) + 2 * GetProgressWeight(8) + 2 * GetProgressWeight(9);
    EXPECT_NEAR(sum, 100.0f, 1e-3) << "every step run as often as its divisor makes the whole bar";

    SetLoadProgressWeights(terrain, 1, rects, 0);
    EXPECT_EQ(GetProgressWeight(4), 0.0f) << "no players: no weights";
}

TEST_F(GameStart, TheBarNeverPassesOneHundred)
{
    OpenLoadingWindow("Loading");
    const int32_t rects[1][4] = {{0, 0, 16, 16}};
    // The loop below needs step 1 to have a weight, which it loses when the requested terrain is
    // already loaded.
    SetLoadProgressWeights(TestGuid(0x55, 5), 1, rects, 1);
    for (int i = 0; i < 500; ++i)
        AdvanceProgress(1);
    // The raw sum may run past 100; the cap applies to the bar's position.
    EXPECT_GT(GetProgress(), 100.0f);
    EXPECT_EQ(LoadingBarPosition(), 100);
    AdvanceProgressText("Terrain");
    EXPECT_STREQ(LoadingWindowText().c_str(), "Terrain");
    CloseLoadingWindow();
    AdvanceProgress(1);
    EXPECT_EQ(GetProgress(), 0.0f) << "nothing advances without the window";
}

TEST_F(GameStart, MissionWeightsSplitTheBarAcrossTheWorlds)
{
    ASSERT_EQ(ReadTerrainData(terrain), 1);
    const int32_t rect[4] = {0, 0, 64, 64};
    SetMissionProgressWeights(terrain, rect, 0);
    EXPECT_EQ(GetProgressWeight(1), 0.0f) << "the terrain is loaded";
    EXPECT_EQ(GetProgressWeight(0), 0.0f);
    // The remaining shares add up to 7.4. A last argument of 0 means one world and 99 percent to
    // share, 2 means three worlds and 97, so one percent per world is held back. Step 2 drops from
    // about 9.36 to 3.06, and step 8 is divided by 12, four runs for each of three worlds.
    const float total = 11.3f - 1.0f - 1.5f - 0.4f - 1.0f;
    EXPECT_NEAR(GetProgressWeight(2), 99.0f * 0.7f / total, 1e-4);
    EXPECT_NEAR(GetProgressWeight(10), 99.0f * 0.5f / total / 2.0f, 1e-4);
    SetMissionProgressWeights(terrain, rect, 2);
    EXPECT_NEAR(GetProgressWeight(2), 97.0f * 0.7f / total / 3.0f, 1e-4);
    EXPECT_NEAR(GetProgressWeight(8), 97.0f * 1.0f / total / 12.0f, 1e-4);
}

} // namespace game_start_test
