/*
 * Saves running sessions to files and loads them back, judging the result mostly by
 * HashSessionState: the hash taken at the save has to return after the load, although the game was
 * played on in between. Other tests check the bytes of a file, headers written by hand into a
 * memory archive, damaged or unwritable saves, and the numbers that tie quicksaves, autosaves and
 * start-of-game companions together. A load replaces worlds, players and view, so pointers taken
 * before it are dead and must be fetched again from GetSessionTables. Tests step the game
 * themselves with GameStep, which keeps tick counts exact.
 */
#include "buildings/building.h"
#include "fixtures/control_fixture.h"
#include "fixtures/level_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/saved_game_fixture.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "foundation/vfs_file.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "gameview/placement_view.h"
#include "objects/par_database.h"
#include "objects/tech_record.h"
#include "platform/file.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "shell/campaign_services.h"
#include "shell/saved_game.h"
#include "shell/session_console.h"
#include "shell/session_tables.h"
#include "shell/tick_services.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"
#include "world/placement.h"
#include "world/placement_marks.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace saved_game_test {

// Adds to the shared fixture a way to see what a save holds byte for byte, for tests that compare
// two saves or cut one short.
class SavedGame : public SavedGameTest
{
protected:
    // The bytes after the data-file header, expanded.
    static std::vector<uint8_t> Body(int32_t number)
    {
        // A file that does not open is reported but does not end the test, since gtest's ASSERT
        // macros need a function returning void. Callers that index into the result check its size
        // first.
        std::vector<uint8_t> bytes;
        CVfsFile file;
        EXPECT_TRUE(file.Open(MakeSaveFileName(number).c_str(), kStreamRead));
        uint8_t byte = 0;
        // Any state but kStreamOk ends the loop, so the end of the file and a read error look the
        // same here.
        while (file.ReadByte(byte).GetState() == kStreamOk)
            bytes.push_back(byte);
        return bytes;
    }
};

TEST_F(SavedGame, ARunningSessionLoadsBackToTheSameState)
{
    StartSession();
    // These values live outside the session tables' worlds and players, in globals and the
    // campaign state; they are given unusual values so that a load that skipped them would show.
    ResearchTimeDivisor = 3;
    MoneyPerContainer() = 300;
    GetCampaignState().missions.resize(2);
    GetCampaignState().missions[1].levelName = "Plain";
    GetCampaignState().missions[1].extra[2] = 7;
    GetCampaignState().aiLevel = 2;
    // Taken before the save, so the comparison after the load also catches a save that changes the
    // game it writes.
    const uint64_t before = HashSessionState();
    ASSERT_EQ(SaveGame(MakeSaveFileName(12).c_str(), "Before", 0), 1);

    // Play on a little, then go back.
    for (int i = 0; i < 30; ++i)
        GameStep(0);
    // Together with the 30 steps this moves the state away from the saved one. Without the check
    // that the hash really differs, a load that did nothing could pass.
    ResearchTimeDivisor = 1;
    ASSERT_NE(HashSessionState(), before);
    ASSERT_EQ(LoadGame(MakeSaveFileName(12).c_str(), 0), 1);

    SessionTables& session = GetSessionTables();
    EXPECT_EQ(HashSessionState(), before);
    EXPECT_EQ(session.gameMode, kModeSkirmish);
    // Entering skirmish mode starts the clock at 6144, so 9000 has to come from the save and must
    // not be overwritten by the mode change.
    EXPECT_EQ(session.tickCounter, 9000u);
    EXPECT_EQ(session.loadingSaveVersion, kCurrentSaveVersion) << "the version comes from the save's own header";
    EXPECT_EQ(ResearchTimeDivisor, 3);
    EXPECT_EQ(MoneyPerContainer(), 300);
    EXPECT_EQ(GetCampaignState().missions.size(), 2u);
    EXPECT_EQ(GetCampaignState().missions[1].extra[2], 7);
    ASSERT_NE(session.worlds[0], nullptr);
    EXPECT_EQ(session.currentWorld, session.worlds[0]);
    EXPECT_EQ(session.worlds[0]->right, 64);
    ASSERT_NE(session.players[0], nullptr);
    ASSERT_NE(session.players[1], nullptr);
    EXPECT_STREQ(session.players[1]->GetNameText(), "Second");
    EXPECT_EQ(session.players[1]->GetWorldPlayer(0)->GetMoney(), 777);
    // Checks a link between two loaded objects: the player's part has to point at the new world in
    // the tables, not at the one that was replaced.
    EXPECT_EQ(session.players[1]->GetWorldPlayer(0)->world, session.worlds[0]);
    ASSERT_NE(session.gameView, nullptr);
    EXPECT_EQ(session.gameView->GetCurrentPlayer(), session.players[0]->GetWorldPlayer(0));
    EXPECT_TRUE(IsGameTickThreadRunning());

    // And the loaded game plays on as the first one did.
    for (int i = 0; i < 30; ++i)
        GameStep(0);
    // One tick for each GameStep: 9000 + 30. The sum holds only while the tick thread, though
    // running, takes no step of its own.
    EXPECT_EQ(session.tickCounter, 9030u);
}

// A building raised on a site on sloping ground: the site levels every corner point of its cells, and the ground
// around it is worked out again over the rectangles the site and the building touched. Loading works the whole
// map out again; the game must still come back as it was saved.
TEST_F(SavedGame, ABuildingItsSiteLevelledOnASlopeLoadsBackToTheSameState)
{
    // The hut stands on 2 by 2 cells, its own the north-west one (the test meshes have no footprint).
    CMesh::SetLoader([](const char* name) {
        CMesh* mesh = new CMesh(name);
        mesh->word5 = 1u << 24;
        // 0xCC00 is 1100 1100 0000 0000 in binary: two adjacent bits in each of two neighbouring
        // groups of four, which gives the 2 by 2 square. Every word of the footprint gets it;
        // other meshes keep the footprint they were constructed with.
        if (std::string(name) == "Meshes\\Hut")
            for (uint32_t& word : mesh->footprint)
                word = 0xCC00;
        return mesh;
    });
    StartSession();
    first->GetWorldPlayer(0)->money = 100000;
    // Builds an object of the named type and ties it to the first player, the type before the
    // player. The caller holds the reference that comes with new and gives it up with Release once
    // something else holds the building.
    auto make = [&](const char* type) {
        auto* building = new CBuilding;
        building->flags |= kGameObjectInitialized;
        EXPECT_TRUE(building->InitFromType(ParDatabase().FindId(type))) << type;
        building->SetPlayer(first->GetWorldPlayer(0));
        building->InitForPlayer(-1);
        return building;
    };
    const int x = 30, y = 12;
    CBuilding* hut = make("Hut");
    ASSERT_EQ(hut->singleCell, 0);
    CBuilding* site = make("Site");
    site->StartConstruction(hut, CPoint3{uint16_t(x), uint16_t(y), 0}, 64, 1, 0);
    hut->Release(); // the site holds it, then the map
    site->workCounter = site->remainsDelay = 20; // a short build: the levelling, not the waiting, is the point
    // Puts the site on the map, which then keeps it alive; only after that may the test drop its
    // own reference.
    site->MoveToCell(x, y, 0, 64, 1);
    site->Release();
    // Stops at the step that puts the hut on the map, and gives up after 60 so that a site that
    // never finishes fails the test instead of hanging it. The plain pointer stays usable because
    // the site, and later the map, holds the hut.
    for (int i = 0; i < 60 && !(hut->flags & kGameObjectOnMap); ++i)
        GameStep(0);
    ASSERT_TRUE(hut->flags & kGameObjectOnMap) << "the site has finished";
    // Two cells in a row have three corner points, so both loops include their upper end: nine
    // points, from 30,12 to 32,14.
    for (int cy = y; cy <= y + 2; ++cy)
        for (int cx = x; cx <= x + 2; ++cx)
            EXPECT_LT(std::abs(HeightGrid.Get(cx, cy) - hut->position.z), 20) // the step is rounded down
                << "corner point " << cx << "," << cy;
    hut = nullptr; // the loaded game has its own

    // Hashed only now, with the ground already levelled, so the load is measured against the
    // altered heights and not against the slope the level file describes.
    const uint64_t atSave = HashSessionState();
    ASSERT_EQ(SaveGame(MakeSaveFileName(13).c_str(), "Levelled", 0), 1);
    for (int i = 0; i < 10; ++i)
        GameStep(0);
    ASSERT_EQ(LoadGame(MakeSaveFileName(13).c_str(), 0), 1);
    EXPECT_EQ(HashSessionState(), atSave);
}

TEST_F(SavedGame, TheFileStartsWithItsHeaderAndTheSaveHeader)
{
    StartSession();
    ASSERT_EQ(SaveGame(MakeSaveFileName(3).c_str(), "Golden", 0), 1);
    CFileEntry entry;
    ASSERT_NE(CFileSystem::Global().FindFile(MakeSaveFileName(3).c_str(), entry), nullptr);
    EXPECT_EQ(entry.flags, 0x39) << "compressed, with name, value and GUID";
    // The low half, 0x5347, is the bytes 47 53, the letters GS. The top byte is the minor version,
    // 0x11 or 17, and the byte below it the major version, 0.
    EXPECT_EQ(entry.tag, 0x11005347u);
    EXPECT_EQ(entry.title, "Golden");
    ASSERT_TRUE(entry.guid.has_value());
    EXPECT_FALSE(entry.guid->IsZero());

    const std::vector<uint8_t> body = Body(3);
    ASSERT_GT(body.size(), 64u);
    // Numbers are stored low byte first, so the tag reads 47 53 00 11. A string is a four-byte
    // length and its characters without a terminator: 4 + 4 + 6 makes the 14 bytes compared.
    const std::vector<uint8_t> head = {0x47, 0x53, 0x00, 0x11, 6, 0, 0, 0, 'G', 'o', 'l', 'd', 'e', 'n'};
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.begin() + 14), head);
    // After the time: the level's title key untranslated, the play time of world 0, one database file.
    const std::string title = "translateTestLevel";
    // The time is eight 16-bit values, 16 bytes, so the title's length starts at 30. The title has
    // 18 characters, which makes 4 + 18 + 4 = 26 expected bytes; they end at 56, inside the 64
    // checked above.
    size_t at = 14 + 16;
    std::vector<uint8_t> expected = {uint8_t(title.size()), 0, 0, 0};
    expected.insert(expected.end(), title.begin(), title.end());
    for (uint8_t b : {0xD2, 0x04, 0x00, 0x00}) // 1234 ticks
        expected.push_back(b);
    EXPECT_EQ(std::vector<uint8_t>(body.begin() + long(at), body.begin() + long(at + expected.size())), expected);
}

TEST_F(SavedGame, HeaderResultsTellMissingAndChangedLevelsAndNewerSaves)
{
    StartSession();
    // Each case alters one thing against the first. Major counts before minor: 0x0001 in the upper
    // half is version 1.0 and too new although its minor is lower than 17, while 0x0200 is version
    // 0.2, older than the current one and still accepted.
    struct Case
    {
        const char* what;
        uint32_t tag;
        const char* level;
        uint8_t guidSeed;
        int32_t result;
    } cases[] = {
        {"as written", 0x11005347, "Plain", 1, kSaveHeaderOk},
        {"another GUID", 0x11005347, "Plain", 9, kSaveHeaderOtherLevel},
        {"missing level", 0x11005347, "Gone", 1, kSaveHeaderLevelMissing},
        {"minor 18", 0x12005347, "Plain", 1, kSaveHeaderTooNew},
        {"major 1", 0x00015347, "Plain", 1, kSaveHeaderTooNew},
        {"version 0.2", 0x02005347, "Plain", 1, kSaveHeaderOk},
    };
    for (const Case& c : cases) {
        // The header is spelled out field by field instead of being made by SaveGame, so that tag,
        // level name and GUID can be set to values a real save would not get. The order of the
        // writes is the file format.
        MemoryArchive archive;
        CArchive& out = archive.Writer();
        out.WriteU32(c.tag);
        WriteString(out, CString("D"));
        for (int i = 0; i < 8; ++i)
            out.WriteU16(uint16_t(i));
        WriteString(out, CString("T"));
        out.WriteU32(5);
        out.WriteU32(0); // no database files
        out.Write("0123456789abcdef", 16);
        // Two players, then one world; the name, GUID and rectangle that follow are repeated once
        // per world.
        out.WriteU32(2).WriteU32(1);
        WriteString(out, CString(c.level));
        uint8_t guid[16];
        TestGuid(0x4C, c.guidSeed).ToBytes(guid);
        out.Write(guid, 16);
        for (int32_t v : {0, 0, 64, 64})
            out.WriteI32(v);
        SaveHeader header;
        EXPECT_EQ(ReadSaveHeader(archive.Reader(), header), c.result) << c.what;
        // The layout behind a newer version is unknown, so nothing is expected of the fields then.
        // A missing or changed level, by contrast, still leaves the header read to its end.
        if (c.result != kSaveHeaderTooNew) {
            ASSERT_EQ(header.rects.size(), 1u) << c.what;
            EXPECT_EQ(header.rects[0][2], 64);
            EXPECT_EQ(header.playerCount, 2u);
        }
    }
}

TEST_F(SavedGame, AHeaderThatEndsEarlyOrCountsTooManyWorldsIsRefused)
{
    MemoryArchive archive;
    CArchive& out = archive.Writer();
    out.WriteU32(kCurrentSaveVersion);
    WriteString(out, CString("D"));
    for (int i = 0; i < 8; ++i)
        out.WriteU16(0);
    WriteString(out, CString());
    out.WriteU32(0).WriteU32(0);
    out.Write("0123456789abcdef", 16);
    // The stream ends right after the count, and 900 is far beyond the four world slots of a
    // session. The empty rects below show that the count was not used as a size before it was
    // checked.
    out.WriteU32(1).WriteU32(900); // worlds
    SaveHeader header;
    EXPECT_EQ(ReadSaveHeader(archive.Reader(), header), kSaveHeaderLevelMissing);
    EXPECT_TRUE(header.rects.empty());
}

TEST_F(SavedGame, ACorruptSaveFailsCleanlyIntoTheMenus)
{
    StartSession();
    ASSERT_EQ(SaveGame(MakeSaveFileName(14).c_str(), "Good", 0), 1);
    std::vector<uint8_t> body = Body(14);
    // The same header, the body cut short: written as a save of its own.
    body.resize(body.size() * 2 / 3);
    {
        CVfsFile file;
        ASSERT_TRUE(file.Open(MakeSaveFileName(15).c_str(), 0x6000 | kStreamWrite));
        plat::Guid guid = TestGuid(1, 1);
        // Body leaves out the data-file header, so a new one is written here. It is complete,
        // which lets the file open normally and puts the failure inside the session data: of 3000
        // bytes, say, 2000 remain.
        WriteFileHeader(file, &guid, "Cut", kCurrentSaveVersion, true);
        file.Write(body.data(), int32_t(body.size()));
        ASSERT_TRUE(file.Close());
    }
    // From the menus, where no running game is read back afterwards (that case: saved_game_console_test).
    EnterGameMode(kModeNoGame);
    GetSessionTables().gameMode = kModeNoGame;
    // The header and the first objects can still be read, so the load fails with part of a game
    // made. It has to take that part down again, which the checks below look for in worlds,
    // players, view and tick thread.
    EXPECT_EQ(LoadGame(MakeSaveFileName(15).c_str(), 0), 0);
    SessionTables& session = GetSessionTables();
    EXPECT_EQ(session.gameMode, kModeNoGame);
    EXPECT_EQ(CountSessionWorlds(), 0);
    for (CPlayer* player : session.players)
        EXPECT_EQ(player, nullptr);
    EXPECT_EQ(session.gameView, nullptr);
    EXPECT_FALSE(IsGameTickThreadRunning());

    // A missing file leaves the running game as it was.
    StartSession();
    // The file has to be found before the running game is given up; otherwise a mistyped name
    // would cost the player the session.
    EXPECT_EQ(LoadGame("Players\\Tester\\nothing.sav", 0), 0);
    EXPECT_EQ(session.gameMode, kModeSkirmish);
    EXPECT_EQ(CountSessionWorlds(), 1);
}

TEST_F(SavedGame, ASaveThatCannotBeWrittenReportsFailureAndKeepsTheOldFile)
{
    StartSession();
    // Three requests refused with 0: a name that climbs out of the output folder, a null
    // description and an empty name.
    EXPECT_EQ(SaveGame("..\\outside.sav", "Escape", 0), 0);
    EXPECT_EQ(SaveGame(MakeSaveFileName(16).c_str(), nullptr, 0), 0);
    EXPECT_EQ(SaveGame("", "Empty", 0), 0);
    ASSERT_EQ(SaveGame(MakeSaveFileName(16).c_str(), "Old", 0), 1);
    // A folder where the new file must go: the save cannot be put in place.
    std::string disk;
    ASSERT_TRUE(CFileSystem::Global().MapOutputName(MakeSaveFileName(17).c_str(), disk));
    ASSERT_TRUE(plat::CreateFolder(disk));
    EXPECT_EQ(SaveGame(MakeSaveFileName(17).c_str(), "New", 0), 0);
    CString description;
    // ReadSaveInfo reads only as far as the description needs and does not touch the session.
    EXPECT_EQ(ReadSaveInfo(MakeSaveFileName(16).c_str(), description), kSaveHeaderOk);
    EXPECT_STREQ(description.c_str(), "Old");
}

TEST_F(SavedGame, NamesAndNumbers)
{
    EXPECT_STREQ(MakeSaveFileName(12).c_str(), "Players\\Tester\\000012.sav");
    EXPECT_STREQ(MakeSaveFileName(999999).c_str(), "Players\\Tester\\999999.sav");
    // The digits are taken from the last part of the path up to its first dot: the dot in the
    // folder a.b is passed over, 7.1.sav gives 7, and a name without digits gives -1.
    struct Case
    {
        const char* name;
        int32_t number;
    } cases[] = {{"Players\\Tester\\000012.sav", 12},
                 {"100012.sav", 100012},
                 {"a.b\\42", 42},
                 {"Players\\x\\save.sav", -1},
                 {"", -1},
                 {"7.1.sav", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(GetSaveNumber(c.name), c.number) << c.name;
}

TEST_F(SavedGame, CompanionsFollowTheirSaveAndComeBackAsTheStartSave)
{
    StartSession();
    // A companion has its save's number plus 100000, here 100012. Having no start-of-game save to
    // copy is no failure: the save itself still returns 1.
    ASSERT_EQ(SaveGame(MakeSaveFileName(12).c_str(), "NoStart", 1), 1);
    EXPECT_FALSE(SaveExists(100012)) << "no start-of-game save to keep yet";
    ASSERT_EQ(SaveStartOfGame(), 1);
    ASSERT_EQ(SaveGame(MakeSaveFileName(12).c_str(), "Twelve", 1), 1);
    EXPECT_TRUE(SaveExists(100012));
    // With the start save gone, the one found after the load can only have come from the
    // companion.
    EXPECT_TRUE(CFileSystem::Global().DeleteFile(MakeSaveFileName(kStartOfGameSave).c_str()));
    ASSERT_EQ(LoadGame(MakeSaveFileName(12).c_str(), 1), 1);
    EXPECT_TRUE(SaveExists(kStartOfGameSave)) << "restart goes back to the start of this game";
    // Deleting takes the companion along, and a second try returns 0. The start save has a number
    // of its own and stays, so the restart below still works.
    EXPECT_EQ(DeleteSavedGame(MakeSaveFileName(12).c_str()), 1);
    EXPECT_FALSE(SaveExists(12));
    EXPECT_FALSE(SaveExists(100012));
    EXPECT_EQ(DeleteSavedGame(MakeSaveFileName(12).c_str()), 0);
    EXPECT_EQ(RestartFromStartSave(), 1);
    EXPECT_EQ(GetSessionTables().gameMode, kModeSkirmish);
}

// The game menu's restart never restarted: the box closes with -1 after recording the button, and the answer was
// looked for in the close. Answered through the box's own buttons, No keeps the game and Yes goes back to the
// start-of-game save.
TEST_F(SavedGame, TheGameMenusRestartAnsweredYesGoesBackToTheStartOfTheGame)
{
    ASSERT_TRUE(LoadControlLookSet());
    StartSession();
    ASSERT_EQ(SaveStartOfGame(), 1);
    // Marks the running game after its start was saved with 5000. Later reads go through the
    // session tables, because the restart replaces the player that first points to.
    first->GetWorldPlayer(0)->money = 12;
    // An ASSERT that fails in here leaves only the lambda; the test goes on with the checks after
    // the call.
    const auto askAndPress = [](int32_t answer) {
        CGameView* view = GetSessionTables().gameView;
        ASSERT_NE(view, nullptr);
        view->MenuProc(nullptr, 273, 8196, 0);
        // The cast gives null both when no window has the focus and when it is not a dialog, so
        // one check covers the two.
        auto* box = dynamic_cast<CDialog*>(GetFocusWindow());
        ASSERT_NE(box, nullptr) << "the question";
        CControl* button = box->GetItem(answer);
        ASSERT_NE(button, nullptr) << answer;
        const UiRect r = button->GetRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        // Pressing the button closes the box and may drop its last reference; this one keeps the
        // object alive for the IsOpen check.
        box->AddRef();
        DispatchLButtonDown(x, y, 1);
        DispatchLButtonUp(x, y, 0);
        EXPECT_FALSE(box->IsOpen()) << "the button closed the box";
        box->Release();
    };
    // 7 is the No button and 6 the Yes. No comes first, as Yes replaces the game whose money it is
    // checked by.
    askAndPress(7);
    EXPECT_EQ(GetSessionTables().players[0]->GetWorldPlayer(0)->money, 12) << "No keeps the game";
    askAndPress(6);
    ASSERT_NE(GetSessionTables().players[0], nullptr);
    EXPECT_EQ(GetSessionTables().players[0]->GetWorldPlayer(0)->money, 5000) << "the game as it started";
    EXPECT_EQ(GetSessionTables().gameMode, kModeSkirmish);
    RemoveAllTopLevelWindows();
    ClearFocusWindow();
    ReleaseInterfaceData();
}

// A placement that follows the cursor when the game is saved shows its mark at the cursor as soon as the loaded game
// is entered, not only after the pointer moves.
TEST_F(SavedGame, ALoadedPlacementIsMarkedAgainAtTheCursor)
{
    StartSession();
    SetCurrentViewLayer(0); // the surface is shown
    SetGameViewCursorCell(30, 30);
    // This reference belongs to the view of the game before the load, so the check afterwards asks
    // the session for its view again.
    CPlacement& placement = GetSessionTables().gameView->GetPlacement();
    placement.BeginMark(3, kMarkAssembly);
    ASSERT_EQ(placement.Update(30, 30, 0, 0, -1), 1);
    ASSERT_EQ(GetCellMarkAt(30, 30, 0), kMarkAssembly);
    ASSERT_EQ(SaveGame(MakeSaveFileName(5).c_str(), "Placing", 1), 1);
    // Removes the mark by hand after saving, so that the one found later was set by the load.
    SetCellMarkAt(30, 30, 0, 0);
    ASSERT_EQ(LoadGame(MakeSaveFileName(5).c_str(), 1), 1);
    EXPECT_TRUE(GetSessionTables().gameView->GetPlacement().IsFollowingCursor());
    EXPECT_EQ(GetCellMarkAt(30, 30, 0), kMarkAssembly);
    SetGameViewCursorCell(-1, -1);
}

TEST_F(SavedGame, QuickSavesRotateThroughFourSlots)
{
    StartSession();
    // The first empty slot is written and the slot after it deleted, which leaves the gap for the
    // next quicksave: with 0, 1 and 3 present, 2 is written and 3 goes. With all four present,
    // slot 0 is overwritten and nothing is deleted.
    struct Case
    {
        std::vector<int> present;
        int written;
        int deleted; // -1 none
    } cases[] = {
        {{}, 0, -1}, {{0, 1}, 2, -1}, {{0, 1, 3}, 2, 3}, {{0, 1, 2, 3}, 0, -1}, {{1, 2, 3}, 0, 1}, {{0, 2, 3}, 1, 2},
    };
    for (const Case& c : cases) {
        for (int slot = 0; slot < 4; ++slot)
            DeleteSavedGame(MakeSaveFileName(kQuickSaveFirst + slot).c_str());
        for (int slot : c.present)
            ASSERT_EQ(SaveGame(MakeSaveFileName(kQuickSaveFirst + slot).c_str(), "Older", 0), 1);
        ASSERT_EQ(QuickSave(), 1);
        // Existence alone would not tell in the full case, where slot 0 was there before. The
        // description does: a quicksave's starts with the prefix key, the older ones are called
        // Older.
        CString description;
        ReadSaveInfo(MakeSaveFileName(kQuickSaveFirst + c.written).c_str(), description);
        EXPECT_EQ(std::string(description.c_str()).rfind("translateQuickSaveNamePrefix", 0), 0u)
            << "slot " << c.written;
        for (int slot = 0; slot < 4; ++slot) {
            bool expected =
                slot == c.written || (slot != c.deleted && std::count(c.present.begin(), c.present.end(), slot));
            EXPECT_EQ(SaveExists(kQuickSaveFirst + slot), expected) << "slot " << slot << " case " << c.written;
        }
    }
}

TEST_F(SavedGame, PlayTimeShowsHoursOnlyFromOneHourOn)
{
    CTranslationMap& map = TheTranslationMap();
    map.Set("translateSaveLoadMinSecFormat", CString("<%0>:<%1>"));
    map.Set("translateSaveLoadHourMinSecFormat", CString("<%0>h<%1>:<%2>"));
    SetTranslateHook(&TranslateFromMapHook);
    // 20 ticks make a second, 1200 a minute and 72000 an hour, so this is 1 hour, 2 minutes and 5
    // seconds. One tick short of an hour is 3599.95 seconds, cut to 59:59.
    EXPECT_STREQ(FormatPlayTime(72000 + 2 * 1200 + 5 * 20).c_str(), "1h2:5");
    EXPECT_STREQ(FormatPlayTime(71999).c_str(), "59:59");
    // The hook is global; tests that expect untranslated keys in titles and descriptions need the
    // default back.
    SetTranslateHook(&DefaultTranslateHook);
}

TEST_F(SavedGame, AutosaveRunsOnlyInCampaignAndSkirmishGames)
{
    StartSession();
    for (int32_t mode : {kModeNetwork, kModeEditor}) {
        // Writes the field alone, without a mode change, so the session stays as it was started
        // and only the mode can stop the autosave.
        GetSessionTables().gameMode = mode;
        const int32_t before = AutosaveCount();
        Autosave();
        EXPECT_EQ(AutosaveCount(), before);
        EXPECT_FALSE(SaveExists(kAutosaveNumber));
    }
    GetSessionTables().gameMode = kModeSkirmish;
    Autosave();
    // Autosave may return before its file is in place; true waits for it, and only then does
    // looking for the file mean anything.
    FinishPendingSave(true);
    EXPECT_TRUE(SaveExists(kAutosaveNumber));
}

// The autosave's file is written beside the ticks from the game as it was on the tick that saved: it holds
// what a save made then holds (but for the time of saving), and loads back to that game.
TEST_F(SavedGame, AnAutosaveWrittenBesideTheTicksHoldsTheGameOfItsTick)
{
    StartSession();
    ASSERT_EQ(SaveStartOfGame(), 1);
    const uint64_t atSave = HashSessionState();
    // Has to equal the autosave's own description, play time included, or the two files would
    // differ in length. It is therefore made on the same tick.
    const std::string description =
        std::string(TranslateKey("translateAutosaveName").c_str()) + ": " + MakeTitleWithPlayTime().c_str();
    // No step may come between this save and the autosave, since they are compared byte for byte.
    // The 20 steps after it would show in the autosave if it were written from the live game.
    ASSERT_EQ(SaveGame(MakeSaveFileName(7).c_str(), description.c_str(), 0), 1);
    Autosave();
    for (int i = 0; i < 20; ++i)
        GameStep(0);
    FinishPendingSave(true);
    CFileEntry entry;
    ASSERT_NE(CFileSystem::Global().FindFile(MakeSaveFileName(kAutosaveNumber).c_str(), entry), nullptr);
    EXPECT_EQ(entry.title, description);

    std::vector<uint8_t> autosaved = Body(kAutosaveNumber), saved = Body(7);
    ASSERT_EQ(autosaved.size(), saved.size());
    // 4 bytes of tag and 4 of string length come before the description. The time behind it is set
    // to zero in both copies, as the saves were made at different moments.
    const size_t time = 8 + description.size(); // tag, description, then the 16 bytes of the time
    ASSERT_GT(saved.size(), time + 16);
    std::fill(autosaved.begin() + long(time), autosaved.begin() + long(time + 16), 0);
    std::fill(saved.begin() + long(time), saved.begin() + long(time + 16), 0);
    EXPECT_EQ(autosaved, saved);
    EXPECT_TRUE(SaveExists(kCompanionSaveBase + kAutosaveNumber)) << "the start-of-game save is kept beside it";

    ASSERT_EQ(LoadGame(MakeSaveFileName(kAutosaveNumber).c_str(), 0), 1);
    EXPECT_EQ(HashSessionState(), atSave);
}

TEST_F(SavedGame, EndOfMissionSavesAreNumberedByMission)
{
    StartSession();
    ASSERT_EQ(SaveEndOfMission(3), 1);
    // The number is 40000 plus the mission, so mission 3 gives 40003.
    EXPECT_TRUE(SaveExists(40003));
}

} // namespace
