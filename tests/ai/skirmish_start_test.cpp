// A skirmish started from the sample data: the Outpost mission with the person's side and a computer side of
// each race, and the sample attacking script loaded on one of them from the console.
#include "ai/ai_player.h"
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "fixtures/saved_game_fixture.h"
#include "foundation/console.h"
#include "platform/file.h"
#include "players/player.h"
#include "players/world_player.h"
#include "script/native_registration.h"
#include "script/native_table.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "script/script_type.h"
#include "shell/game_start.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace skirmish_start_test {

// Does its own small setup instead of using SampleWorldTest: it mounts just the three level files
// and loads no parameter file or game type script.
class SampleSkirmish : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        const std::string folder = testing::TempDir() + "vantrel_datakit_start_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(
            datakit.Start({VANTREL_DATAKIT, "--only", "levels,skirmish mission", folder}, {}, folder + ".log"));
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
        for (const char* name : {"Terrains/Zezoz1.dat", "Levels/Outpost.lnd", "Levels/Outpost.mis"}) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(plat::ReadWholeFile(folder + "/" + name, bytes)) << name;
            std::string virtualName = name;
            // Turning the first '/' is enough because each name above has a single folder:
            // "Levels/Outpost.mis" becomes "Levels\Outpost.mis". A deeper path would need every
            // separator turned.
            virtualName[virtualName.find('/')] = '\\';
            MountTestFile(virtualName, bytes);
        }
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
        CScriptModule::SetLoader(nullptr);
    }
    void TearDown() override
    {
        SavedGameTest::TearDown();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
    }
};

TEST_F(SampleSkirmish, APersonAgainstAComputerSideOfEachRace)
{
    // The last byte picks the mission, as missionNumber does in SampleWorldTest::StartSkirmish;
    // here it is 1.
    const uint8_t missionBytes[16] = {0x5A, 0x7E, 0x44, 0x4B, 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    GameStartSettings settings;
    SetGameStartMission(settings, plat::Guid::FromBytes(missionBytes), 15, 0, false, false);
    for (int slot = 0; slot < 16; ++slot)
        SetGameStartSlot(settings, slot, kSlotEmpty, 0, 0, nullptr, nullptr);
    SetGameStartSlot(settings, 0, 0, 1, 1, "Person", nullptr);
    // The slot number doubles as the race, so slots 1, 2 and 3 get races 1, 2 and 3. The person in
    // slot 0 also has race 1, which is why the check below treats that slot apart. Slots 4 to 15
    // stay empty.
    for (int slot = 1; slot <= 3; ++slot)
        SetGameStartSlot(settings, slot, kSlotComputer, slot, 0, "Computer", nullptr);
    ASSERT_EQ(StartMultiplayerGame(settings), 1);

    SessionTables& session = GetSessionTables();
    for (int slot = 0; slot <= 3; ++slot) {
        CPlayer* player = session.players[slot];
        ASSERT_NE(player, nullptr) << slot;
        EXPECT_EQ(player->race, slot == 0 ? 1 : slot) << slot;
        CWorldPlayer* part = player->GetWorldPlayer(0);
        ASSERT_NE(part, nullptr) << slot;
        ASSERT_NE(part->GetController(), nullptr) << slot;
        EXPECT_EQ(part->GetController()->IsComputerSide(), slot != 0) << slot;
        // The person's outpost in the middle, the computer sides in three corners.
        const int32_t startCells[4][2] = {{32, 32}, {49, 49}, {49, 14}, {14, 49}};
        // No expected cell has a -1 in it, so coordinates that were left unset fail the
        // comparisons below too.
        int32_t x = -1, y = -1;
        EXPECT_TRUE(part->GetController()->GetStartCell(x, y)) << slot;
        EXPECT_EQ(x, startCells[slot][0]) << slot;
        EXPECT_EQ(y, startCells[slot][1]) << slot;
    }

    std::ifstream in(VANTREL_BINARY_DIR "/scripts/Raider.eco", std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The skip ends the test here, but the checks of the started sides above have already run and
    // still count.
    if (file.empty())
        GTEST_SKIP() << "the sample scripts were not built (no clang)";
    // The script has to be mounted before the console command, which names it without its folder
    // or extension.
    MountTestFile("Scripts\\AIPlayers\\Raider.eco", file);
    // The digit right before the script's name is the slot: 3 here, so the script is looked for on
    // players[3], and 2 in the later command.
    TheConsole().Execute("AI.LoadScript 0,3Raider");
    CAIPlayer* ai = session.players[3]->GetWorldPlayer(0)->GetController();
    ASSERT_NE(ai->GetScript(), nullptr);
    // The side sets out on no attack in the first stretch of the game, then decides every 600 ticks.
    EXPECT_GT(ai->attackPeriod, 1000000);
    // Runs only the side's script, not the game step, so the rest of the game stands still. The
    // loop ends as soon as the period becomes 600; the 4200 runs are just the limit for a script
    // that never gets there.
    for (int tick = 0; tick < 4200 && ai->attackPeriod != 600; ++tick)
        ai->GetScript()->RunState();
    EXPECT_EQ(ai->attackPeriod, 600);
    // A campaign mission hands its warlords the script and then sets a period of its own: that one stays.
    TheConsole().Execute("AI.LoadScript 0,2Raider");
    CAIPlayer* warlord = session.players[2]->GetWorldPlayer(0)->GetController();
    ASSERT_NE(warlord->GetScript(), nullptr);
    // Has to come after the script is loaded, since the case under test is a period set over one
    // that the script already controls.
    warlord->SetAttackPeriod(250);
    // Unlike the loop above, this one has no early end: the period must still be 250 after all
    // 4200 runs, the same span in which the other side's script has to reach 600.
    for (int tick = 0; tick < 4200; ++tick)
        warlord->GetScript()->RunState();
    EXPECT_EQ(warlord->attackPeriod, 250);
}

} // namespace

#endif
