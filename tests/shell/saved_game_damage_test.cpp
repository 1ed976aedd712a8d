// Damaged saved games loaded into a running game: a save cut anywhere, or with one 32-bit field set to a huge
// value, either loads whole or is refused and leaves the running game as it was, every object it made let go
// once (the sanitizer catches the rest).
#include "fixtures/level_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "foundation/vfs_file.h"
#include "players/player.h"
#include "shell/game_tick.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace saved_game_damage_test {

class SavedGameDamage : public SavedGameTest
{
protected:
    // The body of a real save (after its data-file header), expanded: the fixture's session of two sides run
    // for a while, so that the save is of a running game. The session goes on running.
    std::vector<uint8_t> GoodBody()
    {
        StartSession();
        for (int i = 0; i < 100; ++i)
            GameStep(0);
        EXPECT_EQ(SaveGame(MakeSaveFileName(20).c_str(), "Good", 0), 1);
        std::vector<uint8_t> bytes;
        CVfsFile file;
        EXPECT_TRUE(file.Open(MakeSaveFileName(20).c_str(), kStreamRead));
        uint8_t byte = 0;
        while (file.ReadByte(byte).GetState() == kStreamOk)
            bytes.push_back(byte);
        return bytes;
    }

    // Writes the body as save 21 and loads it into the running game. A load either goes through (the loaded
    // game runs on) or is refused and leaves the running game as it was: the same state, its mode, its ticks
    // running. Every object either load made is let go once (the sanitizer catches the rest).
    void LoadDamaged(const std::vector<uint8_t>& body, const std::string& what)
    {
        {
            CVfsFile file;
            ASSERT_TRUE(file.Open(MakeSaveFileName(21).c_str(), 0x6000 | kStreamWrite));
            plat::Guid guid = TestGuid(2, 1);
            WriteFileHeader(file, &guid, "Damaged", kCurrentSaveVersion, true);
            file.Write(body.data(), int32_t(body.size()));
            ASSERT_TRUE(file.Close());
        }
        SessionTables& session = GetSessionTables();
        ASSERT_EQ(session.gameMode, kModeSkirmish) << what;
        const uint64_t before = HashSessionState();
        const uint32_t ticks = session.tickCounter;
        if (LoadGame(MakeSaveFileName(21).c_str(), 0) == 0) {
            ++refused;
            EXPECT_EQ(session.gameMode, kModeSkirmish) << what;
            EXPECT_EQ(HashSessionState(), before) << what;
            EXPECT_EQ(session.tickCounter, ticks) << what;
            EXPECT_EQ(CountSessionWorlds(), 1) << what;
            EXPECT_NE(session.players[0], nullptr) << what;
            EXPECT_NE(session.players[1], nullptr) << what;
            EXPECT_NE(session.gameView, nullptr) << what;
        }
        EXPECT_TRUE(IsGameTickThreadRunning()) << what;
        // The game goes on, whichever it is.
        GameStep(0);
    }

    int32_t refused = 0;
};

TEST_F(SavedGameDamage, ACutAnywhereIsRefusedAndLeavesTheRunningGameAsItWas)
{
    const std::vector<uint8_t> body = GoodBody();
    ASSERT_GT(body.size(), 64u);
    constexpr size_t kCuts = 60;
    for (size_t i = 0; i < kCuts; ++i) {
        const size_t cut = body.size() * i / kCuts;
        LoadDamaged(std::vector<uint8_t>(body.begin(), body.begin() + std::ptrdiff_t(cut)),
                    "cut at " + std::to_string(cut) + " of " + std::to_string(body.size()));
    }
    // Cut a few bytes before its end, inside the last objects and the interface state.
    for (size_t back : {1u, 2u, 4u, 9u})
        LoadDamaged(std::vector<uint8_t>(body.begin(), body.end() - std::ptrdiff_t(back)),
                    "cut " + std::to_string(back) + " bytes before the end");
    EXPECT_EQ(refused, int32_t(kCuts) + 4) << "no cut save loads";
}

TEST_F(SavedGameDamage, AHugeFieldAnywhereLoadsWholeOrLeavesTheRunningGameAsItWas)
{
    const std::vector<uint8_t> body = GoodBody();
    ASSERT_GT(body.size(), 64u);
    constexpr size_t kPlaces = 24;
    for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu}) {
        for (size_t i = 0; i < kPlaces; ++i) {
            std::vector<uint8_t> damaged = body;
            const size_t at = (body.size() - 4) * i / (kPlaces - 1) / 4 * 4;
            std::memcpy(&damaged[at], &value, 4);
            LoadDamaged(damaged, "field at " + std::to_string(at) + " set to " + std::to_string(value));
        }
    }
    EXPECT_GT(refused, 0);
}

} // namespace saved_game_damage_test
