// Saving and loading as a player does it from the console, on the main thread and in scheduled lines on the
// tick thread: where the files go, that a refused load leaves the game running, and the reasons shown.
#include "fixtures/level_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "foundation/file_system.h"
#include "foundation/vfs_file.h"
#include "platform/file.h"
#include "players/player.h"
#include "shell/game_tick.h"
#include "shell/game_timing.h"
#include "shell/saved_game.h"
#include "shell/session_console.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace saved_game_console_test {

std::string* consoleSink = nullptr;
std::atomic<int32_t> marks{0};

void Mark(int32_t)
{
    ++marks;
}

class SavedGameConsole : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        static const bool registered = CConsoleEntry::InitCommandVoidInt("Test.SavedGameMark", &Mark).Register();
        ASSERT_TRUE(registered);
        consoleSink = &said;
        TheConsole().SetOutput([](const char* text) {
            if (consoleSink)
                *consoleSink += text;
        });
    }

    void TearDown() override
    {
        TheConsole().DeleteScheduled("");
        TheConsole().SetOutput([](const char*) {});
        consoleSink = nullptr;
        SavedGameTest::TearDown();
    }

    static std::string DiskName(const CString& name)
    {
        std::string disk;
        EXPECT_TRUE(CFileSystem::Global().MapOutputName(name.c_str(), disk)) << name.c_str();
        return disk;
    }

    // The save of that number with its body cut to two thirds: the header reads, the objects do not.
    void WriteCutSave(int32_t good, int32_t cut)
    {
        std::vector<uint8_t> body;
        {
            CVfsFile file;
            ASSERT_TRUE(file.Open(MakeSaveFileName(good).c_str(), kStreamRead));
            uint8_t byte = 0;
            while (file.ReadByte(byte).GetState() == kStreamOk)
                body.push_back(byte);
        }
        body.resize(body.size() * 2 / 3);
        CVfsFile file;
        ASSERT_TRUE(file.Open(MakeSaveFileName(cut).c_str(), 0x6000 | kStreamWrite));
        plat::Guid guid = TestGuid(2, 2);
        WriteFileHeader(file, &guid, "Cut", kCurrentSaveVersion, true);
        file.Write(body.data(), int32_t(body.size()));
        ASSERT_TRUE(file.Close());
    }

    // Runs `work` as on a disk that fills up: a file may not grow past 256 bytes (the write fails, no signal).
    template <class Work> static void WithFilesOf256BytesAtMost(Work&& work)
    {
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = 256;
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        work();
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }

    std::string said;
};

TEST_F(SavedGameConsole, TypedNamesLieInTheProfileFolder)
{
    struct Case
    {
        const char* typed;
        const char* name;
    } cases[] = {
        {"7", "Players\\Tester\\000007.sav"},
        {"7.sav", "Players\\Tester\\000007.sav"},
        {"000012.SAV", "Players\\Tester\\000012.sav"},
        {"999999", "Players\\Tester\\999999.sav"},
        {"1234567", "Players\\Tester\\1234567"},
        {"Mine", "Players\\Tester\\Mine"},
        {"7a", "Players\\Tester\\7a"},
        {"Players\\Other\\000003.sav", "Players\\Other\\000003.sav"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ConsoleSaveName(c.typed).c_str(), c.name) << c.typed;
}

TEST_F(SavedGameConsole, TheRunningGameSavedOnTheConsoleLoadsBackAndGoesOn)
{
    StartSession();
    const uint64_t before = HashSessionState();
    EXPECT_TRUE(TheConsole().Execute("Game.SaveGame 7 Mine"));
    EXPECT_NE(said.find("-> 1"), std::string::npos) << said;
    EXPECT_TRUE(SaveExists(7));
    CFileEntry entry;
    EXPECT_EQ(CFileSystem::Global().FindFile("7", entry), nullptr) << "not in the output folder as typed";

    for (int i = 0; i < 20; ++i)
        GameStep(0);
    ASSERT_NE(HashSessionState(), before);
    said.clear();
    EXPECT_TRUE(TheConsole().Execute("Game.LoadGame 7"));
    EXPECT_NE(said.find("-> 1"), std::string::npos) << said;
    EXPECT_EQ(HashSessionState(), before);
    EXPECT_EQ(GetSessionTables().gameMode, kModeSkirmish);
    EXPECT_TRUE(IsGameTickThreadRunning());
    for (int i = 0; i < 20; ++i)
        GameStep(0);
    EXPECT_EQ(GetSessionTables().tickCounter, 9020u);
}

// The program starts in a skirmish without worlds; what it saves then must load.
TEST_F(SavedGameConsole, TheGameBeforeAnythingIsStartedSavesAndLoads)
{
    ForgetTerrain();
    EnterGameMode(kModeSkirmish);
    GetSessionTables().gameMode = kModeSkirmish;
    ASSERT_EQ(CountSessionWorlds(), 0);
    ASSERT_EQ(SaveGame(MakeSaveFileName(8).c_str(), "Empty", 0), 1);
    EXPECT_EQ(LoadGame(MakeSaveFileName(8).c_str(), 0), 1) << said;
    EXPECT_EQ(GetSessionTables().gameMode, kModeSkirmish);
    EXPECT_EQ(CountSessionWorlds(), 0);
    EXPECT_TRUE(IsGameTickThreadRunning());

    // A save with worlds still needs its terrain.
    StartSession();
    ASSERT_EQ(SaveGame(MakeSaveFileName(9).c_str(), "Worlds", 0), 1);
    const std::string terrainFile = DiskName("Terrains\\Zezoz1.dat");
    ASSERT_TRUE(plat::RenameFile(terrainFile, terrainFile + ".away"));
    ForgetTerrain();
    CFileSystem::Global().MountFile(CFileSystem::Global().GetOutputFolder(), "Terrains\\Zezoz1.dat");
    said.clear();
    EXPECT_EQ(LoadGame(MakeSaveFileName(9).c_str(), 0), 0);
    EXPECT_NE(said.find("the terrain or the session values cannot be read"), std::string::npos) << said;
    ASSERT_TRUE(plat::RenameFile(terrainFile + ".away", terrainFile));
    CFileSystem::Global().MountFile(CFileSystem::Global().GetOutputFolder(), "Terrains\\Zezoz1.dat");
}

TEST_F(SavedGameConsole, ARefusedLoadLeavesTheRunningGameAsItWas)
{
    StartSession();
    ASSERT_EQ(SaveGame(MakeSaveFileName(14).c_str(), "Good", 0), 1);
    WriteCutSave(14, 15);
    for (int i = 0; i < 10; ++i)
        GameStep(0);
    const uint64_t before = HashSessionState();
    said.clear();
    EXPECT_EQ(LoadGame(MakeSaveFileName(15).c_str(), 0), 0);
    EXPECT_NE(said.find("Cannot load \"Players\\Tester\\000015.sav\""), std::string::npos) << said;
    EXPECT_NE(said.find("the running game was read back and goes on"), std::string::npos) << said;
    SessionTables& session = GetSessionTables();
    EXPECT_EQ(HashSessionState(), before);
    EXPECT_EQ(session.gameMode, kModeSkirmish);
    EXPECT_EQ(session.tickCounter, 9010u);
    EXPECT_EQ(CountSessionWorlds(), 1);
    ASSERT_NE(session.players[1], nullptr);
    EXPECT_EQ(session.players[1]->GetWorldPlayer(0)->GetMoney(), 777);
    EXPECT_TRUE(IsGameTickThreadRunning());
    for (int i = 0; i < 10; ++i)
        GameStep(0);
    EXPECT_EQ(session.tickCounter, 9020u);
}

// A save whose tables name a world or player they cannot hold (a player in another's slot, a current world
// that is none of the table's) is refused; what it read for them is freed (the sanitizer sees a leak).
TEST_F(SavedGameConsole, TablesThatCannotHoldWhatTheyNameAreRefused)
{
    StartSession();
    SessionTables& session = GetSessionTables();
    std::swap(session.players[0], session.players[1]);
    ASSERT_EQ(SaveGame(MakeSaveFileName(40).c_str(), "Swapped", 0), 1);
    std::swap(session.players[0], session.players[1]);
    CWorld* const held = std::exchange(session.worlds[0], nullptr);
    ASSERT_EQ(session.currentWorld, held);
    ASSERT_EQ(SaveGame(MakeSaveFileName(41).c_str(), "Outside", 0), 1);
    session.worlds[0] = held;

    const uint64_t before = HashSessionState();
    for (int32_t number : {40, 41}) {
        said.clear();
        EXPECT_EQ(LoadGame(MakeSaveFileName(number).c_str(), 0), 0);
        EXPECT_NE(said.find("the worlds and players cannot be read"), std::string::npos) << number << ": " << said;
        EXPECT_NE(said.find("the running game was read back and goes on"), std::string::npos) << said;
        EXPECT_EQ(HashSessionState(), before) << number;
        EXPECT_EQ(session.gameMode, kModeSkirmish);
    }
}

// Scheduled lines run on the tick thread: a load there must not end the ticks, whether it succeeds or fails.
TEST_F(SavedGameConsole, ScheduledLinesRunOnAfterLoadsOnTheTickThread)
{
    StartSession();
    ASSERT_EQ(SaveGame(MakeSaveFileName(9).c_str(), "Nine", 0), 1);
    WriteCutSave(9, 10);
    marks = 0;
    CConsole& console = TheConsole();
    ASSERT_TRUE(console.Execute("+2: Game.LoadGame 9"));
    ASSERT_TRUE(console.Execute("+4: Game.LoadGame 10"));
    ASSERT_TRUE(console.Execute("+6: Test.SavedGameMark 1"));
    ASSERT_TRUE(IsGameTickThreadRunning());

    const uint32_t rate = GameRate;
    SetGameRate(200);
    FrameSemaphore().Release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (marks == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    FrameSemaphore().Wait(plat::kInfinite);
    SetGameRate(rate);

    EXPECT_EQ(marks, 1) << said;
    EXPECT_NE(said.find("Cannot load \"Players\\Tester\\000010.sav\""), std::string::npos) << said;
    EXPECT_NE(said.find("the running game was read back and goes on"), std::string::npos) << said;
    EXPECT_EQ(GetSessionTables().gameMode, kModeSkirmish);
    EXPECT_EQ(CountSessionWorlds(), 1);
    EXPECT_TRUE(IsGameTickThreadRunning());
}

// Loads from outside a frame with the ticks free to run: a load stops them, rebuilds the session and starts them
// only once the whole save is read (its interface state and routes too), and a refused load reads the running game
// back first. The sanitizer build sees a step that meets a half-read session.
TEST_F(SavedGameConsole, LoadsWhileTheTicksRunLeaveNoStepInAHalfReadGame)
{
    StartSession();
    ASSERT_EQ(SaveGame(MakeSaveFileName(9).c_str(), "Nine", 0), 1);
    WriteCutSave(9, 10);
    const int32_t autosave = std::exchange(UseAutoSave(), 0);
    const uint32_t rate = GameRate;
    SetGameRate(200);
    FrameSemaphore().Release();
    for (int round = 0; round < 6; ++round) {
        EXPECT_EQ(LoadGame(MakeSaveFileName(9).c_str(), 0), 1) << said;
        EXPECT_TRUE(IsGameTickThreadRunning());
        std::this_thread::sleep_for(std::chrono::milliseconds(round));
        EXPECT_EQ(LoadGame(MakeSaveFileName(10).c_str(), 0), 0);
        EXPECT_TRUE(IsGameTickThreadRunning());
    }
    FrameSemaphore().Wait(plat::kInfinite);
    SetGameRate(rate);
    UseAutoSave() = autosave;
    EXPECT_EQ(GetSessionTables().gameMode, kModeSkirmish);
    EXPECT_EQ(CountSessionWorlds(), 1);
}

// What the file system never takes in, made on disk beside the saves; gone again when the test ends.
class OddFiles
{
public:
    explicit OddFiles(std::string root) : root_(std::move(root)) {}
    ~OddFiles()
    {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            ::remove(it->c_str());
    }
    std::string Folder(const std::string& name) { return Made(name, plat::CreateFolder(root_ + name)); }
    std::string Fifo(const std::string& name) { return Made(name, ::mkfifo((root_ + name).c_str(), 0600) == 0); }
    std::string File(const std::string& name, const std::string& text)
    {
        plat::File file;
        const bool ok = file.Open(root_ + name, plat::OpenMode::Write) &&
                        file.Write(text.data(), text.size()) == int64_t(text.size());
        return Made(name, ok);
    }

private:
    std::string Made(const std::string& name, bool ok)
    {
        EXPECT_TRUE(ok) << name;
        made_.push_back(root_ + name);
        return made_.back();
    }
    std::string root_;
    std::vector<std::string> made_;
};

TEST_F(SavedGameConsole, RefusedSavesAndLoadsSayWhyOnTheConsole)
{
    StartSession();
    const std::string disk = DiskName(MakeSaveFileName(930));
    OddFiles odd(disk.substr(0, disk.rfind('/') + 1));
    odd.Folder("000930.sav");
    odd.Fifo("000931.sav");
    odd.File("000932.sav", "");
    odd.File("000934.sav", "not a save");
    struct Case
    {
        int32_t number;
        const char* reason;
    } loads[] = {
        {930, "it is a folder"},        {931, "it is not a regular file"},   {932, "the file is empty"},
        {933, "there is no such file"}, {934, "not among the game's files"},
    };
    const uint64_t before = HashSessionState();
    for (const Case& c : loads) {
        said.clear();
        EXPECT_EQ(LoadGame(MakeSaveFileName(c.number).c_str(), 0), 0);
        EXPECT_NE(said.find("Cannot load"), std::string::npos) << c.number << ": " << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.number << ": " << said;
    }
    EXPECT_EQ(HashSessionState(), before);

    // A folder where the save must go, and a file where its folder must be.
    said.clear();
    EXPECT_EQ(SaveGame(MakeSaveFileName(930).c_str(), "Folder", 0), 0);
    EXPECT_NE(said.find("Cannot save \"Players\\Tester\\000930.sav\""), std::string::npos) << said;
    EXPECT_NE(said.find("is not a regular file"), std::string::npos) << said;
    said.clear();
    EXPECT_EQ(SaveGame("Players\\Tester\\000932.sav\\000001.sav", "Below", 0), 0);
    EXPECT_NE(said.find("Not a directory"), std::string::npos) << said;

    // A disk that fills up while the save is written: the file grows past what may be written.
    said.clear();
    int32_t saved = -1;
    WithFilesOf256BytesAtMost([&] { saved = SaveGame(MakeSaveFileName(935).c_str(), "Full", 0); });
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(SaveExists(935));
    EXPECT_NE(said.find("Cannot save \"Players\\Tester\\000935.sav\": File too large"), std::string::npos) << said;

    // A folder the program may not write in (the superuser may write anywhere).
    if (::geteuid() != 0) {
        const std::string folder = odd.Folder("Locked");
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        said.clear();
        EXPECT_EQ(SaveGame("Players\\Tester\\Locked\\000001.sav", "Locked", 0), 0);
        ::chmod(folder.c_str(), 0755);
        EXPECT_NE(said.find("Permission denied"), std::string::npos) << said;
    }
}

// The autosave is written beside the ticks by a copy of the process: what goes wrong there is said here, on the
// first tick after it, and the game goes on; the autosave after it is written.
TEST_F(SavedGameConsole, AnAutosaveThatCannotBeWrittenSaysWhyOnTheNextTick)
{
    StartSession();
    ASSERT_EQ(SaveStartOfGame(), 1);
    said.clear();
    WithFilesOf256BytesAtMost([] { Autosave(); });
    const uint64_t before = HashSessionState();
    for (int i = 0; i < 200 && said.find("Cannot save") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        FinishPendingSave(false);
    }
    EXPECT_NE(said.find("Cannot save \"Players\\Tester\\099999.sav\": File too large"), std::string::npos) << said;
    EXPECT_FALSE(SaveExists(kAutosaveNumber));
    EXPECT_FALSE(SaveExists(kCompanionSaveBase + kAutosaveNumber));
    EXPECT_EQ(HashSessionState(), before);

    GameStep(0);
    Autosave();
    FinishPendingSave(true);
    EXPECT_TRUE(SaveExists(kAutosaveNumber));
    EXPECT_TRUE(SaveExists(kCompanionSaveBase + kAutosaveNumber));
}

TEST_F(SavedGameConsole, ASaveRemovesTheTemporariesOfSavesCutOffBefore)
{
    StartSession();
    ASSERT_EQ(SaveGame(MakeSaveFileName(912).c_str(), "First", 0), 1);
    const std::string disk = DiskName(MakeSaveFileName(912));
    const std::string folder = disk.substr(0, disk.rfind('/') + 1);
    const std::string own = ".000912.sav.tmp" + std::to_string(::getpid()) + "-77";
    const std::string files[] = {
        ".000912.sav.tmp999999999-3", // a process that no longer runs: goes
        ".000912.sav.tmp4194304-12",  // above any process id there can be: goes
        own,                          // this program, writing it now: stays
        ".000912.sav.tmp1-0",         // a process that runs: stays
        ".000913.sav.tmp999999999-3", // another save's: stays
        ".000912.sav.tmp999999999-x", // not a temporary's name: stays
    };
    for (const std::string& name : files) {
        plat::File file;
        ASSERT_TRUE(file.Open(folder + name, plat::OpenMode::Write)) << name;
    }
    ASSERT_EQ(SaveGame(MakeSaveFileName(912).c_str(), "Second", 0), 1);
    const bool kept[] = {false, false, true, true, true, true};
    for (size_t i = 0; i < std::size(files); ++i)
        EXPECT_EQ(plat::FileExists(folder + files[i]), kept[i]) << files[i];

    // A failed save leaves them alone.
    OddFiles odd(folder);
    odd.Folder("000913.sav");
    const std::string cut = odd.File(".000913.sav.tmp999999999-9", "");
    EXPECT_EQ(SaveGame(MakeSaveFileName(913).c_str(), "Folder", 0), 0);
    EXPECT_TRUE(plat::FileExists(cut));
    for (const std::string& name : files)
        plat::DeleteFile(folder + name);
}

} // namespace
