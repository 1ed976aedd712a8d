// Damaged saved games: a save cut anywhere, or with one 32-bit field set to a huge value, either loads whole or
// is refused into the empty session, every object it made let go once (the sanitizer catches the rest).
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

namespace {

class SavedGameDamage : public SavedGameTest
{
protected:
    // The body of a good save (after its data-file header), expanded.
    std::vector<uint8_t> GoodBody()
    {
        StartSession();
        EXPECT_EQ(SaveGame(MakeSaveFileName(20).c_str(), "Good", 0), 1);
        std::vector<uint8_t> bytes;
        CVfsFile file;
        EXPECT_TRUE(file.Open(MakeSaveFileName(20).c_str(), kStreamRead));
        uint8_t byte = 0;
        while (file.ReadByte(byte).GetState() == kStreamOk)
            bytes.push_back(byte);
        return bytes;
    }

    // Writes the body as save 21 and loads it; a refused load must leave nothing of the save behind.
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
        const int32_t modeBefore = session.gameMode;
        CWorld* const worldBefore = session.worlds[0];
        if (LoadGame(MakeSaveFileName(21).c_str(), 0) == 0) {
            // Refused before the running game was left (the header): that game goes on as it was.
            if (session.gameMode != kModeNoGame) {
                EXPECT_EQ(session.gameMode, modeBefore) << what;
                EXPECT_EQ(session.worlds[0], worldBefore) << what;
                EmptySession();
                return;
            }
            EXPECT_EQ(session.gameMode, kModeNoGame) << what;
            EXPECT_EQ(CountSessionWorlds(), 0) << what;
            for (CPlayer* player : session.players)
                EXPECT_EQ(player, nullptr) << what;
            EXPECT_EQ(session.gameView, nullptr) << what;
            EXPECT_FALSE(IsGameTickThreadRunning()) << what;
        }
        EmptySession();
    }
};

TEST_F(SavedGameDamage, ACutAnywhereLoadsNothingHalfAndFreesEverythingOnce)
{
    const std::vector<uint8_t> body = GoodBody();
    ASSERT_GT(body.size(), 64u);
    constexpr size_t kCuts = 24;
    for (size_t i = 1; i <= kCuts; ++i) {
        const size_t cut = body.size() * i / (kCuts + 1);
        LoadDamaged(std::vector<uint8_t>(body.begin(), body.begin() + std::ptrdiff_t(cut)),
                    "cut at " + std::to_string(cut) + " of " + std::to_string(body.size()));
    }
}

TEST_F(SavedGameDamage, AHugeFieldAnywhereLoadsNothingHalfAndFreesEverythingOnce)
{
    const std::vector<uint8_t> body = GoodBody();
    ASSERT_GT(body.size(), 64u);
    constexpr size_t kPlaces = 20;
    for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu}) {
        for (size_t i = 0; i < kPlaces; ++i) {
            std::vector<uint8_t> damaged = body;
            const size_t at = (body.size() - 4) * i / (kPlaces - 1) / 4 * 4;
            std::memcpy(&damaged[at], &value, 4);
            LoadDamaged(damaged, "field at " + std::to_string(at) + " set to " + std::to_string(value));
        }
    }
}

} // namespace
