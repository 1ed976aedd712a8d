// Saved games are files anyone can hand around: a damaged one must load whole or leave the session empty in
// the menus, never half loaded. The input changes a real saved session of two sides (saved_game_fuzz_world.h):
// op 0 flips bytes (pairs of a 16-bit offset and a mask), op 1 cuts the body at a 16-bit offset, op 2 replaces
// the body by the rest of the input (the corpus holds the session's whole body so, for libFuzzer to change it
// field by field); anything else loads the save as written. The level is small: a load recomputes every cell
// of its map.
#include "foundation/file_system.h"
#include "foundation/vfs_file.h"
#include "fuzz/saved_game_fuzz_world.h"
#include "platform/file.h"
#include "players/player.h"
#include "shell/game_tick.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world_grids.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const kSaveName = "000001.sav";
const char* const kScratchPrefix = "vantrel_fuzz_saved_game_";

std::string& ScratchFolder()
{
    static std::string root;
    return root;
}

void RemoveScratchFolder()
{
    std::error_code ignored;
    if (!ScratchFolder().empty())
        std::filesystem::remove_all(ScratchFolder(), ignored);
}

// A run that crashes or is killed (as libFuzzer ends its jobs and every run that finds a fault) never gets to
// its exit handlers: the next run takes away the folders of processes that are gone.
void RemoveFoldersOfEndedRuns(const std::string& base)
{
    std::error_code error;
    std::vector<std::filesystem::path> ended;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, std::strlen(kScratchPrefix), kScratchPrefix) != 0)
            continue;
        const std::string digits = name.substr(std::strlen(kScratchPrefix));
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = pid_t(std::stol(digits));
        if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
            ended.push_back(entry.path());
    }
    for (const auto& folder : ended)
        std::filesystem::remove_all(folder, error);
}

// The save and its level live in a folder of this process's own, gone when the process ends.
bool MakeScratchFolder()
{
    // Every input is written as a save, which the file layer syncs to disk: memory-backed storage keeps that
    // cheap where the system has it.
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    RemoveFoldersOfEndedRuns(base);
    const std::string root = base + "/" + kScratchPrefix + std::to_string(::getpid());
    ScratchFolder() = root;
    std::atexit(RemoveScratchFolder);
    if (!plat::CreateFolder(root))
        return false;
    std::string folder = "Z:" + root + "/";
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    CFileSystem::Global().SetOutputFolder(folder);
    return true;
}

const std::vector<uint8_t>* Baseline()
{
    static std::vector<uint8_t> body;
    static bool ready = false;
    if (!ready) {
        ready = true;
        // The tick thread that a loaded game starts waits for this semaphore and never runs a step here.
        FrameSemaphore().Wait(plat::kInfinite);
        if (!InstallSavedGameFuzzTypes() || !MakeScratchFolder() || !WriteSavedGameFuzzFiles())
            std::abort();
        body = SaveSavedGameFuzzSession();
    }
    return &body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> body = *Baseline();
    if (size > 0 && body.size() > 1) {
        const uint8_t op = data[0];
        if (op == 0) {
            for (size_t i = 1; i + 2 < size; i += 3)
                body[(size_t(data[i]) | size_t(data[i + 1]) << 8) % body.size()] ^= data[i + 2];
        } else if (op == 1 && size >= 3) {
            body.resize((size_t(data[1]) | size_t(data[2]) << 8) % body.size());
        } else if (op == 2) {
            body.assign(data + 1, data + size);
        }
    }
    {
        CVfsFile file;
        if (!file.Open(kSaveName, 0x6000 | kStreamWrite))
            std::abort();
        const plat::Guid guid = SavedGameFuzzGuid(1);
        WriteFileHeader(file, &guid, "Fuzz", kCurrentSaveVersion, true);
        file.Write(body.data(), int32_t(body.size()));
        if (!file.Close())
            std::abort();
    }
    SessionTables& session = GetSessionTables();
    const int32_t loaded = LoadGame(kSaveName, 0);
    if (!loaded) {
        // Nothing of a refused save may stay behind.
        if (session.gameMode != kModeNoGame || CountSessionWorlds() != 0 || session.gameView != nullptr)
            std::abort();
        for (CPlayer* player : session.players)
            if (player)
                std::abort();
    }
    EnterGameMode(kModeNoGame);
    session.gameMode = kModeNoGame;
    ClearSectorGrid();
    return 0;
}
