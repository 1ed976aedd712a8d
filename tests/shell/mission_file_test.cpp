/*
 * Loads missions from files written by the tests themselves and checks where their worlds land,
 * which players appear, which file versions are accepted and when the loading window closes. A
 * mission is made by loading a level into world 0, saving that world and emptying the session, so
 * the later load starts from the file alone. Damaged or older files are made by taking the body of
 * a good one, changing its bytes and writing it under another header. The session tables are
 * shared, so the order of loads within a test matters: worlds loaded earlier decide where, and
 * whether, the next one fits.
 */
#include "fixtures/level_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "foundation/vfs_file.h"
#include "players/player.h"
#include "shell/loading_progress.h"
#include "shell/mission_file.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace mission_file_test {

class MissionFile : public SavedGameTest
{
protected:
    // A mission made by the program from a level of that size; `slots` are the player slots it declares.
    plat::Guid MakeMission(const std::string& name, uint32_t width, uint32_t height, uint8_t seed,
                           std::vector<int> slots = {})
    {
        // The level goes through a live world because SaveMission writes what stands in the
        // session. The world has slot 0 and is gone again when the GUID is returned.
        const plat::Guid level = WriteLevel(name, width, height, seed);
        auto* made = new CWorld;
        EXPECT_EQ(LoadTestLevel(*made, level, 0, 0), 1);
        EXPECT_EQ(AddWorld(made, 0, -1), 1);
        // The slots are marked before SaveMission, so that the declaration ends up in the file.
        for (int slot : slots)
            made->descriptor.slots[size_t(slot)].word = 1;
        // The GUID depends on the seed alone, so missions that live together in one test need
        // different seeds.
        const plat::Guid guid = TestGuid(0x4D, seed);
        EXPECT_EQ(SaveMission(name.c_str(), guid, 0), 1);
        EmptySession();
        return guid;
    }
    // Reads the file byte by byte until a read fails, and the byte of the failed read is not kept.
    // The result starts behind the file header: the version test finds the length of a name at
    // offset 0. The GUID must belong to an existing file.
    static std::vector<uint8_t> FileBody(const plat::Guid& guid)
    {
        std::vector<uint8_t> bytes;
        std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByGuid(guid, kStreamRead));
        uint8_t byte = 0;
        while (file->ReadByte(byte).GetState() == kStreamOk)
            bytes.push_back(byte);
        return bytes;
    }
    // Writes the body unchanged behind a header with the given tag; 0 stands for a header without
    // one. The GUIDs begin from 0x6D instead of 0x4D, so seed 2 here doesn't collide with a
    // mission made with seed 2.
    static plat::Guid WriteRaw(const std::string& name, uint32_t headerTag, const std::vector<uint8_t>& body,
                               uint8_t seed)
    {
        CVfsFile file;
        EXPECT_TRUE(file.Open(("Levels\\" + name + ".mis").c_str(), 0x6000 | kStreamWrite));
        const plat::Guid guid = TestGuid(0x6D, seed);
        WriteFileHeader(file, &guid, name.c_str(), headerTag, true);
        file.Write(body.data(), int32_t(body.size()));
        EXPECT_TRUE(file.Close());
        return guid;
    }
};

TEST_F(MissionFile, SavedMissionsCarryTheirTagAndLevel)
{
    const plat::Guid guid = MakeMission("Plain", 64, 64, 2);
    CFileEntry entry;
    ASSERT_NE(CFileSystem::Global().FindFile("Levels\\Plain.mis", entry), nullptr);
    EXPECT_EQ(entry.tag, kMissionTag);
    EXPECT_EQ(entry.title, "Plain");
    ASSERT_TRUE(entry.guid.has_value());
    EXPECT_TRUE(*entry.guid == guid);
    ASSERT_EQ(LoadMission(guid, 15, 0, 0, -1), 1);
    CWorld* loaded = GetSessionTables().worlds[0];
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->left, 0);
    EXPECT_EQ(loaded->right, 64);
    EXPECT_FALSE(IsMissionFileIo());
    EXPECT_FALSE(IsLoadingWindowOpen()) << "world 0 closes the loading window";
}

TEST_F(MissionFile, WorldsArePlacedInTheMapSpaceByTheirSlot)
{
    const plat::Guid sub = MakeMission("Sub", 64, 80, 3);
    const plat::Guid big = MakeMission("Big", 96, 96, 4);
    const plat::Guid wide = MakeMission("Wide", 192, 64, 5);
    const plat::Guid wider = MakeMission("Wider", 208, 64, 6);
    SessionTables& session = GetSessionTables();
    // A world of the wrong size is refused for slot 2, and the slot must stay empty so that the
    // right one can still be loaded there.
    EXPECT_EQ(LoadMission(big, 15, 0, 2, -1), 0) << "a sub-world is 64 by 80";
    EXPECT_EQ(session.worlds[2], nullptr);
    ASSERT_EQ(LoadMission(sub, 15, 0, 2, -1), 1);
    EXPECT_EQ(session.worlds[2]->left, 0);
    // Slot 1 starts at 0 and a sub-world is 80 high, so slot 2 starts at 80, even though slot 1 is
    // still empty at this point.
    EXPECT_EQ(session.worlds[2]->top, 80);
    EXPECT_EQ(LoadMission(sub, 15, 0, 2, -1), 0) << "the slot is taken";
    ASSERT_EQ(LoadMission(sub, 15, 0, 1, -1), 1);
    EXPECT_EQ(session.worlds[1]->top, 0);
    // Beside the sub-worlds, world 0 starts at 64. A width of 192 ends at 256 and is accepted; 208
    // would end at 272 and is refused.
    EXPECT_EQ(LoadMission(wider, 15, 0, 0, -1), 0) << "too wide beside the sub-worlds";
    ASSERT_EQ(LoadMission(wide, 15, 0, 0, -1), 1);
    EXPECT_EQ(session.worlds[0]->left, 64);
    EXPECT_EQ(session.worlds[0]->right, 256);
    // A replaced world 0 gives its place to the new one.
    ASSERT_EQ(LoadMission(wide, 15, 0, 0, -1), 1);
    EXPECT_EQ(session.worlds[0]->left, 64);
    // Worlds 0, 1 and 2 are counted. The second load into slot 0 replaced a world and added none.
    EXPECT_EQ(CountSessionWorlds(), 3);
}

TEST_F(MissionFile, DeclaredPlayersAreCreatedAndGoAgainWhenTheLoadFails)
{
    const plat::Guid sub = MakeMission("Sub", 64, 80, 3, {2, 5});
    const plat::Guid big = MakeMission("Big", 96, 96, 4, {7});
    SessionTables& session = GetSessionTables();
    // The mission declares slot 7, but its 96 by 96 world doesn't fit slot 1, so the load fails.
    EXPECT_EQ(LoadMission(big, 15, 0, 1, -1), 0);
    EXPECT_EQ(session.players[7], nullptr) << "a failed load keeps none of the players it created";
    // Slot 2 is filled beforehand and the mission declares slots 2 and 5. The load must keep the
    // first and create just the second.
    CreatePlayer(2, 1, 0, 1, 1, "Human");
    ASSERT_EQ(LoadMission(sub, 15, 0, 1, 2), 1);
    EXPECT_STREQ(session.players[2]->GetNameText(), "Human") << "a filled slot stays";
    ASSERT_NE(session.players[5], nullptr);
    EXPECT_EQ(session.players[5]->kind, 2);
    EXPECT_EQ(session.players[5]->persistent, 0);
    EXPECT_NE(session.players[5]->GetWorldPlayer(1), nullptr);
    EXPECT_EQ(session.players[2]->GetWorldPlayer(1)->worldRole, 1) << "the local player's world";
    // World 0 without sub-worlds: the game start creates the players.
    EmptySession();
    ASSERT_EQ(LoadMission(sub, 15, 0, 0, -1), 1);
    EXPECT_EQ(session.players[5], nullptr);
}

TEST_F(MissionFile, OlderFilesCarryTheirTagAsTheFirstWord)
{
    const plat::Guid made = MakeMission("Plain", 64, 64, 2);
    const std::vector<uint8_t> body = FileBody(made);
    // The older descriptor names the level file instead of its GUID.
    uint32_t nameLength = 0;
    // The body opens with a four-byte length and a name, and the level's GUID follows. A name of 5
    // characters would put the GUID at offset 9.
    std::memcpy(&nameLength, body.data(), 4);
    const size_t guidAt = 4 + nameLength;
    // Read as a little-endian word these bytes are 0x0600444D, with the version 6 in the highest
    // byte.
    std::vector<uint8_t> older = {0x4D, 0x44, 0x00, 0x06};
    older.insert(older.end(), body.begin(), body.begin() + long(guidAt));
    for (uint8_t b : std::vector<uint8_t>{5, 0, 0, 0, 'P', 'l', 'a', 'i', 'n'})
        older.push_back(b);
    // Copying resumes 16 bytes later, which leaves the GUID out; the length 5 and "Plain" have
    // taken its place.
    older.insert(older.end(), body.begin() + long(guidAt + 16), body.end());
    const plat::Guid oldForm = WriteRaw("Old", 0, older, 1);
    ASSERT_EQ(LoadMission(oldForm, 15, 0, 0, -1), 1);

    std::vector<uint8_t> seven = older;
    // Index 3 is the highest byte of the tag, so this one change turns version 6 into version 7.
    seven[3] = 7;
    EmptySession();
    EXPECT_EQ(LoadMission(WriteRaw("Seven", 0, seven, 2), 15, 0, 0, -1), 0) << "version 7 has its tag in the header";
    EXPECT_EQ(LoadMission(WriteRaw("Six", 0x0600444D, body, 3), 15, 0, 0, -1), 0) << "version 6 has no header tag";
    // The asked version sits in the highest byte as well. The other loads pass 0 and accept both a
    // version 6 and a version 7 file.
    EXPECT_EQ(LoadMission(made, 15, 0x06000000, 0, -1), 0) << "the asked version must be the file's";
    EXPECT_EQ(LoadMission(made, 15, 0x07000000, 0, -1), 1);
}

TEST_F(MissionFile, OneLoadingWindowServesWorldsOneToThree)
{
    // One mission serves for all three slots, because a file isn't bound to the slot it is loaded
    // into. The window closes with world 3.
    const plat::Guid sub = MakeMission("Sub", 64, 80, 3);
    ASSERT_EQ(LoadMission(sub, 15, 0, 1, -1), 1);
    EXPECT_TRUE(IsLoadingWindowOpen());
    ASSERT_EQ(LoadMission(sub, 15, 0, 2, -1), 1);
    EXPECT_TRUE(IsLoadingWindowOpen());
    ASSERT_EQ(LoadMission(sub, 15, 0, 3, -1), 1);
    EXPECT_FALSE(IsLoadingWindowOpen());
}

// The loading window's text never changed: reading a level shows the level's translated title there, unless a
// campaign's window shows the campaign.
TEST_F(MissionFile, TheLoadingWindowNamesTheLevelBeingRead)
{
    TheTranslationMap().Set("translateTestLevel", CString("The test level"));
    const plat::Guid sub = MakeMission("Sub", 64, 80, 3);
    ASSERT_EQ(LoadMission(sub, 15, 0, 1, -1), 1);
    ASSERT_TRUE(IsLoadingWindowOpen()) << "open for the worlds that follow";
    EXPECT_STREQ(LoadingWindowText().c_str(), "The test level");
    // World 3, which would close the window, isn't loaded here, so the test closes it before the
    // second part.
    CloseLoadingWindow();

    EmptySession();
    OpenLoadingWindow("The campaign"); // as a campaign opens it
    // The mark must be set before the load, since it decides whether reading the level may change
    // the text.
    GetSessionTables().loadingCampaign = 1;
    ASSERT_EQ(LoadMission(sub, 15, 0, 1, -1), 1);
    EXPECT_STREQ(LoadingWindowText().c_str(), "The campaign");
    CloseLoadingWindow();
    GetSessionTables().loadingCampaign = 0;
    // The map is global; the key is given itself as its text, so later tests see the title
    // untranslated.
    TheTranslationMap().Set("translateTestLevel", CString("translateTestLevel"));
}

TEST_F(MissionFile, TheEditorLoadsALevelAsItsWorld)
{
    // The GUID is that of the level file itself, and no mission is saved around it.
    const plat::Guid level = WriteLevel("Edit", 96, 64, 8);
    ASSERT_EQ(LoadLevelForEditor(level, 0), 1);
    ASSERT_NE(GetSessionTables().worlds[0], nullptr);
    EXPECT_EQ(GetSessionTables().worlds[0]->right, 96);
    EXPECT_EQ(LoadLevelForEditor(TestGuid(0x11, 1), 0), 0) << "no such level";
}

} // namespace
