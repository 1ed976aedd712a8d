// Damaged copies of a real save loaded as a player loads them on the console ("Game.LoadGame"): cut anywhere, or
// with a 32-bit field set to a huge value, in the file as stored (compressed) or in the body it inflates to. Each
// loads whole or is refused with the running game going on as it was; the save they were made from is never
// written and still loads; and the game loaded last is left cleanly (the sanitizers see the rest).
#include "buildings/building.h"
#include "fixtures/level_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "foundation/console.h"
#include "foundation/file_system.h"
#include "foundation/vfs_file.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "platform/file.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_tick.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace saved_game_console_damage_test {

std::string* consoleSink = nullptr;

constexpr int32_t kGood = 30;
constexpr int32_t kDamaged = 31;

class SavedGameConsoleDamage : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        consoleSink = &said;
        TheConsole().SetOutput([](const char* text) {
            if (consoleSink)
                *consoleSink += text;
        });
    }

    void TearDown() override
    {
        TheConsole().SetOutput([](const char*) {});
        consoleSink = nullptr;
        SavedGameTest::TearDown();
    }

    static std::string DiskName(int32_t number)
    {
        std::string disk;
        EXPECT_TRUE(CFileSystem::Global().MapOutputName(MakeSaveFileName(number).c_str(), disk));
        return disk;
    }

    static std::vector<uint8_t> DiskBytes(int32_t number)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(plat::ReadWholeFile(DiskName(number), bytes));
        return bytes;
    }

    // The fixture's session run for a while, with a unit of the first side that the second side's script keeps
    // in a slot of its own (as the script call may), saved on the console as save kGood.
    void SaveRunningGame()
    {
        StartSession();
        auto* rover = dynamic_cast<CGameObject*>(
            CreateObjectOfType(ParDatabase().FindId("Rover"), first->GetWorldPlayer(0), true));
        ASSERT_NE(rover, nullptr);
        rover->MoveToCell(30, 30, 0, 0, 1);
        second->SetScriptUnit(2, rover);
        rover->Release(); // the map, the side and the slot hold it
        ASSERT_EQ(second->scriptUnits[2], rover);
        for (int i = 0; i < 20; ++i)
            GameStep(0);
        said.clear();
        ASSERT_TRUE(TheConsole().Execute(("Game.SaveGame " + std::to_string(kGood) + " Good").c_str()));
        ASSERT_NE(said.find("-> 1"), std::string::npos) << said;
        stored = DiskBytes(kGood);
        CVfsFile file;
        ASSERT_TRUE(file.Open(MakeSaveFileName(kGood).c_str(), 0x6000 | kStreamRead));
        uint8_t byte = 0;
        while (file.ReadByte(byte).GetState() == kStreamOk)
            inflated.push_back(byte);
        ASSERT_GT(stored.size(), 64u);
        ASSERT_GT(inflated.size(), stored.size()) << "the body read is the inflated one";
    }

    // The bytes as save kDamaged, exactly as given (a copy of the stored file).
    static void WriteStored(const std::vector<uint8_t>& bytes)
    {
        CVfsFile file;
        ASSERT_TRUE(file.Open(MakeSaveFileName(kDamaged).c_str(), kStreamWrite));
        file.Write(bytes.data(), int32_t(bytes.size()));
        ASSERT_TRUE(file.Close());
        ASSERT_EQ(DiskBytes(kDamaged), bytes);
    }

    // The inflated body under a header of its own, compressed again, as save kDamaged.
    static void WriteInflated(const std::vector<uint8_t>& body)
    {
        CVfsFile file;
        ASSERT_TRUE(file.Open(MakeSaveFileName(kDamaged).c_str(), 0x6000 | kStreamWrite));
        plat::Guid guid = TestGuid(2, 3);
        WriteFileHeader(file, &guid, "Damaged", kCurrentSaveVersion, true);
        file.Write(body.data(), int32_t(body.size()));
        ASSERT_TRUE(file.Close());
    }

    // Loads save kDamaged on the console. It goes through, or it is refused and the running game goes on as it
    // was; either way the game steps on.
    void LoadOnTheConsole(const std::string& what)
    {
        SessionTables& session = GetSessionTables();
        ASSERT_EQ(session.gameMode, kModeSkirmish) << what;
        const uint64_t before = HashSessionState();
        const uint32_t ticks = session.tickCounter;
        said.clear();
        ASSERT_TRUE(TheConsole().Execute(("Game.LoadGame " + std::to_string(kDamaged)).c_str())) << what;
        const bool loaded = said.find("-> 1") != std::string::npos;
        ASSERT_TRUE(loaded || said.find("-> 0") != std::string::npos) << what << ": " << said;
        if (!loaded) {
            ++refused;
            EXPECT_NE(said.find("Cannot load"), std::string::npos) << what << ": " << said;
            EXPECT_EQ(HashSessionState(), before) << what;
            EXPECT_EQ(session.tickCounter, ticks) << what;
            EXPECT_EQ(CountSessionWorlds(), 1) << what;
            EXPECT_NE(session.players[0], nullptr) << what;
            EXPECT_NE(session.players[1], nullptr) << what;
        }
        EXPECT_EQ(session.gameMode, kModeSkirmish) << what;
        EXPECT_TRUE(IsGameTickThreadRunning()) << what;
        GameStep(0);
        ++tried;
    }

    // The damaged copies, every `stride`th of them: 30 cuts of the stored file, then 30 places each in the stored
    // file and in the inflated body set to 0xFFFFFFFF and to 0x7FFFFFFF.
    void LoadDamagedCopies(size_t stride)
    {
        SaveRunningGame();
        constexpr size_t kCuts = 30, kPlaces = 30;
        size_t index = 0;
        auto due = [&] { return index++ % stride == 0; };
        for (size_t i = 0; i < kCuts; ++i) {
            if (!due())
                continue;
            const size_t cut = stored.size() * i / kCuts;
            WriteStored(std::vector<uint8_t>(stored.begin(), stored.begin() + std::ptrdiff_t(cut)));
            LoadOnTheConsole("stored file cut at " + std::to_string(cut));
        }
        for (const bool inBody : {false, true}) {
            const std::vector<uint8_t>& source = inBody ? inflated : stored;
            for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu})
                for (size_t i = 0; i < kPlaces; ++i) {
                    if (!due())
                        continue;
                    std::vector<uint8_t> damaged = source;
                    const size_t at = (source.size() - 4) * i / (kPlaces - 1);
                    std::memcpy(&damaged[at], &value, 4);
                    if (inBody)
                        WriteInflated(damaged);
                    else
                        WriteStored(damaged);
                    LoadOnTheConsole(std::string(inBody ? "inflated body" : "stored file") + ": field at " +
                                     std::to_string(at) + " set to " + std::to_string(value));
                }
        }
        EXPECT_EQ(tried, int32_t((kCuts + 4 * kPlaces + stride - 1) / stride));
        EXPECT_GT(refused, 0);

        // The save they were copied from was only read: it is as it was and loads.
        EXPECT_EQ(DiskBytes(kGood), stored);
        said.clear();
        ASSERT_TRUE(TheConsole().Execute(("Game.LoadGame " + std::to_string(kGood)).c_str()));
        EXPECT_NE(said.find("-> 1"), std::string::npos) << said;
        SessionTables& session = GetSessionTables();
        ASSERT_NE(session.players[1], nullptr);
        EXPECT_NE(session.players[1]->scriptUnits[2], nullptr) << "the slot came back";
        // Leaving the game takes down each side in turn; the second side's slot must not outlive the first
        // side's part that its unit belongs to.
        EnterGameMode(kModeNoGame);
        session.gameMode = kModeNoGame;
        EXPECT_EQ(CountSessionWorlds(), 0);
    }

    std::string said;
    std::vector<uint8_t> stored;
    std::vector<uint8_t> inflated;
    int32_t tried = 0;
    int32_t refused = 0;
};

TEST_F(SavedGameConsoleDamage, EveryFifthDamagedCopyLoadsWholeOrIsRefusedAndTheSaveStaysAsItWas)
{
    LoadDamagedCopies(5);
}

// A building that names a side's part which no player holds (a reference changed in the file can do that) would
// leave the part to no one: the save is refused and the part freed with the rest of what the load made.
TEST_F(SavedGameConsoleDamage, ASaveWhoseBuildingNamesAPartNoPlayerHoldsIsRefused)
{
    StartSession();
    auto* stray = new CWorldPlayer;
    stray->SetInitialized();
    stray->SetOwner(second);
    stray->SetWorld(world, 0);
    auto* building = new CBuilding;
    building->flags |= kGameObjectInitialized;
    ASSERT_TRUE(building->InitFromType(ParDatabase().FindId("Depot")));
    building->SetPlayer(stray);
    building->InitForPlayer(-1);
    building->MoveToCell(30, 30, 0, 64, 1);
    building->Release(); // the map and the part hold it
    ASSERT_NE(building->flags & kGameObjectOnMap, 0u);
    ASSERT_TRUE(TheConsole().Execute("Game.SaveGame 32 Stray"));
    ASSERT_NE(said.find("-> 1"), std::string::npos) << said;
    // Loaded from the menus, with no running game to go back to.
    EnterGameMode(kModeNoGame);
    GetSessionTables().gameMode = kModeNoGame;
    delete stray;
    said.clear();
    ASSERT_TRUE(TheConsole().Execute("Game.LoadGame 32"));
    EXPECT_NE(said.find("-> 0"), std::string::npos) << said;
    EXPECT_NE(said.find("Cannot load"), std::string::npos) << said;
    EXPECT_EQ(GetSessionTables().gameMode, kModeNoGame);
    EXPECT_EQ(CountSessionWorlds(), 0);
}

// All 150 copies: ctest runs this as saved_game_console_damage.long.
TEST_F(SavedGameConsoleDamage, DISABLED_EveryDamagedCopyLoadsWholeOrIsRefusedAndTheSaveStaysAsItWas)
{
    LoadDamagedCopies(1);
}

} // namespace saved_game_console_damage_test
