// Writing and reading saved games, their headers and names.
#include "shell/saved_game.h"

#include "dialogs/player_profile.h"
#include "foundation/archive.h"
#include "foundation/file_stream.h"
#include "foundation/file_system.h"
#include "foundation/memory_stream.h"
#include "foundation/object_base.h"
#include "foundation/translation.h"
#include "foundation/vfs_file.h"
#include "gameview/game_view.h"
#include "gameview/interface_state.h"
#include "gameview/startup_services.h"
#include "net/net_services.h"
#include "objects/par_database.h"
#include "objects/tech_record.h"
#include "panels/list_window.h"
#include "platform/file.h"
#include "platform/local_time.h"
#include "platform/log.h"
#include "platform/process_copy.h"
#include "platform/resource.h"
#include "platform/text.h"
#include "players/player.h"
#include "scene/camera/camera_view.h"
#include "scene/session_scene_services.h"
#include "shell/campaign_services.h"
#include "shell/game_tick.h"
#include "shell/loading_progress.h"
#include "shell/session_console.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "shell/tick_services.h"
#include "vehicles/route_state.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_map_services.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace {

int32_t resourcesPerContainer = 8;
int32_t moneyPerContainer = 250;

// Far more than any parameter database is made of; a larger count in a header is damage.
constexpr uint32_t kMaxDatabaseFiles = 256;

std::string BaseName(const std::string& path)
{
    std::string name = path;
    size_t slash = name.rfind('\\');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// A save or load that fails says why where the player looks: the log reaches the console once it can show it.
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Report(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    plat::Log("%s\n", text);
}

// Why a saved game cannot be opened: the file the name stands for, looked at on disk (the file system does not
// take in folders, FIFOs, empty files or files without a data-file header).
std::string WhyUnreadable(const char* name)
{
    CFileSystem& fs = CFileSystem::Global();
    std::string disk, error;
    CFileEntry entry;
    const char* registered = fs.FindFile(name, entry);
    if (registered ? !plat::MapPath(registered, disk, &error) : !fs.MapOutputName(name, disk, &error))
        return error;
    plat::File file;
    if (!file.Open(disk, plat::OpenMode::Read)) {
        switch (errno) {
        case ENOENT:
            return "there is no such file";
        case EISDIR:
            return "it is a folder";
        case ENXIO:
            return "it is not a regular file (a FIFO, socket or device)";
        default:
            return std::strerror(errno);
        }
    }
    if (file.Size() == 0)
        return "the file is empty";
    return registered ? "the file cannot be read"
                      : "it is not among the game's files (no saved game, or put there while the game runs)";
}

std::string SaveFolder()
{
    std::string folder = ProfileFolder().c_str();
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

std::string SaveExtension()
{
    const std::string pattern = plat::LoadString(kSaveExtensionId);
    const size_t dot = pattern.rfind('.');
    return dot == std::string::npos ? std::string() : pattern.substr(dot);
}

CString NameOfGuid(const plat::Guid& guid)
{
    return CString(BaseName(CFileSystem::Global().GetNameByGuid(guid)).c_str());
}

void WriteGuidBytes(CStream& stream, const plat::Guid& guid)
{
    uint8_t bytes[16];
    guid.ToBytes(bytes);
    stream.Write(bytes, 16);
}

plat::Guid ReadGuidBytes(CStream& stream)
{
    uint8_t bytes[16] = {};
    stream.Read(bytes, 16);
    return plat::Guid::FromBytes(bytes);
}

// A database file's name in the list may carry its extension already.
CString DatabaseFilePath(const std::string& name)
{
    const bool hasExtension = name.size() > 4 && plat::EqualNoCase(name.substr(name.size() - 4), ".par");
    return LoadResString(5121, hasExtension ? "%s" : "", name.c_str());
}

CWorld* ShownWorld()
{
    SessionTables& session = GetSessionTables();
    if (session.gameView)
        if (CWorldPlayer* part = session.gameView->GetCurrentPlayer(); part && part->world)
            return part->world;
    return session.currentWorld;
}

int32_t SavedGameIndexOf(const CWorld* world)
{
    for (int32_t i = 0; i < 4; ++i)
        if (world && GetSessionTables().worlds[i] == world)
            return i;
    return -1;
}

bool FileExists(const CString& name)
{
    CFileEntry entry;
    return CFileSystem::Global().FindFile(name.c_str(), entry) != nullptr;
}

void CopyCompanion(int32_t from, int32_t to)
{
    const CString source = MakeSaveFileName(from);
    if (FileExists(source))
        CFileSystem::Global().CopyFile(MakeSaveFileName(to).c_str(), source.c_str());
}

// Leaves the running game for the empty session of game mode 4, the ticks stopped.
void TearDownForLoad()
{
    SessionTables& session = GetSessionTables();
    // Leaving the game reloads the interface's looks: the loading window must not keep the freed ones.
    DropLoadingDialog();
    EnterGameMode(kModeNoGame);
    session.tickCounter = 0;
    ResetGameInterface(kModeNoGame, 0);
    session.gameMode = kModeNoGame;
    RemakeLoadingDialog();
}

// A load that failed after the session was torn down leaves it empty, nothing of the save kept.
int32_t FailLoad(CArchive& archive, const char* name, const char* what)
{
    plat::Log("saved game \"%s\": %s; the game is left", name, what);
    // A load given up for any reason is a refused read, not only when the stream failed: what the archive made
    // and no table took is taken down and freed, or objects that hold each other would outlive the game.
    if (archive.GetState() == kStreamOk)
        archive.SetState(kStreamMisuse);
    // Counted objects that only the archive holds go first, while what they point into still stands; then
    // the session; then the rest of what the archive made and no table took (the session never points at it).
    archive.ReleaseCounted();
    SessionTables& session = GetSessionTables();
    EnterGameMode(kModeNoGame);
    session.gameMode = kModeNoGame;
    session.loadingSaveVersion = 0;
    ClearSectorGrid();
    archive.Close();
    CloseLoadingWindow();
    return 0;
}

bool ReadSessionSettings(CArchive& archive, bool hasWorlds)
{
    CString terrainName;
    ReadString(archive, terrainName);
    if (archive.GetState() != kStreamOk)
        return false;
    // A session without worlds (the game before anything is started) was saved without a terrain and needs
    // none; worlds always do.
    if (hasWorlds || !terrainName.IsEmpty()) {
        const plat::Guid terrain = LoadResStringV(4356, "", terrainName.c_str());
        if (!ReadTerrainData(terrain))
            return false;
    }
    int32_t resources = 0, money = 0, divide = 0;
    archive.ReadI32(resources).ReadI32(money).ReadI32(divide);
    // A count of 0 or below would divide resources by nothing: the game's default stands instead.
    resourcesPerContainer = resources > 0 ? resources : 8;
    moneyPerContainer = money;
    ArtefactRespawnDivide() = divide == 0 ? 1 : divide;
    const uint32_t tag = GetSessionTables().loadingSaveVersion;
    if (((tag >> 16) & 0xFF) != 0 || tag > 0x02FFFFFFu) {
        int32_t time = 1, cost = 1;
        archive.ReadI32(time).ReadI32(cost);
        ResearchTimeDivisor = time < 1 ? 1 : time;
        ResearchCostDivisor = cost < 1 ? 1 : cost;
    } else {
        ResearchTimeDivisor = 1;
        ResearchCostDivisor = 1;
    }
    return archive.GetState() == kStreamOk;
}

bool HoldsPlayer(const SessionTables& session, const CPlayer* player)
{
    for (const CPlayer* held : session.players)
        if (held == player)
            return true;
    return false;
}

// A world or player read at the top level is the caller's; one the tables refuse and do not hold already goes
// back to the archive, which frees it with the refused read.
bool Refuse(CArchive& archive, CStreamable* stray)
{
    if (stray)
        archive.GiveBack(stray);
    archive.SetState(kStreamMisuse);
    return false;
}

// The tables as read: each world and player once, players in the slot of their own index, the current world
// one of the table's. Anything else would be freed twice or never.
bool ReadTables(CArchive& archive)
{
    SessionTables& session = GetSessionTables();
    for (int32_t slot = 0; slot < 4; ++slot) {
        CWorld* world = nullptr;
        archive.ReadObjectAs<CWorld>(world, 0x4004);
        if (world && SavedGameIndexOf(world) >= 0)
            return Refuse(archive, nullptr); // the table frees it
        session.worlds[slot] = world;
    }
    CWorld* current = nullptr;
    archive.ReadObjectAs<CWorld>(current, 0x4004);
    if (current && SavedGameIndexOf(current) < 0)
        return Refuse(archive, current);
    session.currentWorld = current;
    for (int32_t slot = 0; slot < 16; ++slot) {
        CPlayer* player = nullptr;
        archive.ReadObjectAs<CPlayer>(player, CPlayer::kClassId);
        if (player && (player->index != slot || session.players[slot] || HoldsPlayer(session, player)))
            return Refuse(archive, HoldsPlayer(session, player) ? nullptr : player);
        session.players[slot] = player;
    }
    // Every part belongs to the player that holds it, and to no other: a part held twice is dropped from
    // the later holder so that it is freed once.
    bool owned = true;
    for (int32_t slot = 0; slot < 16; ++slot) {
        CPlayer* player = session.players[slot];
        if (!player)
            continue;
        for (CWorldPlayer*& part : player->worldPlayers) {
            bool held = false;
            for (int32_t earlier = 0; earlier < slot && part; ++earlier)
                if (CPlayer* other = session.players[earlier])
                    for (CWorldPlayer* seen : other->worldPlayers)
                        held = held || seen == part;
            if (held)
                part = nullptr;
            owned = owned && !held && (!part || part->owner == player);
        }
    }
    // A part that an object names and no player holds would be freed by no one, its objects left on a side
    // that is in no table.
    if (!owned || archive.HasObjectsWithoutOwner(CWorldPlayer::kClassId))
        archive.SetState(kStreamMisuse);
    return archive.GetState() == kStreamOk;
}

int32_t autosaves = 0;

} // namespace

int32_t& ResourcesPerContainer()
{
    return resourcesPerContainer;
}

int32_t& MoneyPerContainer()
{
    return moneyPerContainer;
}

CString MakeSaveFileName(int32_t number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", number);
    return CString((SaveFolder() + digits + SaveExtension()).c_str());
}

CString ConsoleSaveName(const char* typed)
{
    const std::string text = typed ? typed : "";
    if (text.empty() || text.find_first_of("\\/:") != std::string::npos)
        return CString(text.c_str());
    std::string stem = text;
    const std::string extension = SaveExtension();
    if (stem.size() > extension.size() && plat::EqualNoCase(stem.substr(stem.size() - extension.size()), extension))
        stem.erase(stem.size() - extension.size());
    const bool number = !stem.empty() && stem.size() <= 6 && stem.find_first_not_of("0123456789") == std::string::npos;
    if (number)
        return MakeSaveFileName(std::atoi(stem.c_str()));
    return CString((SaveFolder() + text).c_str());
}

int32_t GetSaveNumber(const char* fileName)
{
    std::string name = fileName ? fileName : "";
    const size_t slash = name.rfind('\\');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    // As "%d" reads it, but a number too large for 32 bits is no number rather than undefined.
    const char* start = name.c_str();
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(start, &end, 10);
    if (end == start || errno == ERANGE || number < INT32_MIN || number > INT32_MAX)
        return -1;
    return int32_t(number);
}

void GetDefaultSaveDescription(CString& title, uint32_t& playTime)
{
    title = CString();
    playTime = 0xFFFFFFFFu;
    CWorld* world = ShownWorld();
    if (!world)
        return;
    if (!world->name.IsEmpty())
        title = TranslateKey(world->name.c_str());
    if (SavedGameIndexOf(world) == 0)
        playTime = uint32_t(world->tickCounter);
}

CString FormatPlayTime(uint32_t ticks)
{
    const uint32_t hours = ticks / 72000, minutes = ticks / 1200 % 60, seconds = ticks / 20 % 60;
    const std::string h = std::to_string(hours), m = std::to_string(minutes), s = std::to_string(seconds);
    CString out;
    if (hours == 0)
        FormatTranslated(out, "translateSaveLoadMinSecFormat", m.c_str(), s.c_str(), nullptr);
    else
        FormatTranslated(out, "translateSaveLoadHourMinSecFormat", h.c_str(), m.c_str(), s.c_str(), nullptr);
    return out;
}

CString MakeTitleWithPlayTime()
{
    CString title;
    uint32_t playTime = 0;
    GetDefaultSaveDescription(title, playTime);
    if (playTime == 0xFFFFFFFFu)
        return title;
    return CString((std::string(title.c_str()) + " " + FormatPlayTime(playTime).c_str()).c_str());
}

void WriteSaveHeader(CStream& stream, const char* description)
{
    SessionTables& session = GetSessionTables();
    stream.WriteU32(kCurrentSaveVersion);
    WriteString(stream, CString(description ? description : ""));
    uint16_t now[8] = {};
    plat::GetLocalSystemTime(now);
    for (uint16_t field : now)
        stream.WriteU16(field);
    CString title;
    uint32_t playTime = 0;
    GetDefaultSaveDescription(title, playTime);
    WriteString(stream, title);
    stream.WriteU32(playTime);
    const std::vector<std::string>& files = ParDatabase().LoadedFileNames();
    stream.WriteU32(uint32_t(files.size()));
    for (const std::string& name : files) {
        WriteString(stream, CString(name.c_str()));
        const CString path = DatabaseFilePath(name);
        CFileEntry entry;
        const bool known = CFileSystem::Global().FindFile(path.c_str(), entry) != nullptr;
        WriteGuidBytes(stream, known && entry.guid ? *entry.guid : plat::Guid{});
        stream.WriteU32(known ? entry.tag : 0);
    }
    WriteGuidBytes(stream, LoadedTerrainGuid());
    uint32_t players = 0;
    for (CPlayer* player : session.players)
        players += player != nullptr;
    stream.WriteU32(players);
    stream.WriteU32(uint32_t(CountSessionWorlds()));
    for (CWorld* world : session.worlds) {
        if (!world)
            continue;
        WriteString(stream, NameOfGuid(world->descriptor.levelGuid));
        WriteGuidBytes(stream, world->descriptor.levelGuid);
        for (int32_t v : {world->left, world->top, world->right, world->bottom})
            stream.WriteI32(v);
    }
}

int32_t ReadSaveHeader(CStream& stream, SaveHeader& header)
{
    stream.ReadU32(header.tag);
    ReadString(stream, header.description);
    const uint32_t major = (header.tag >> 16) & 0xFF, minor = header.tag >> 24;
    if (major != 0 || minor > 17)
        return kSaveHeaderTooNew;
    for (uint16_t& field : header.savedAt)
        stream.ReadU16(field);
    ReadString(stream, header.title);
    stream.ReadU32(header.playTime);
    uint32_t files = 0;
    stream.ReadU32(files);
    if (!stream.CheckReadCount(files, 4 + 16 + 4, kMaxDatabaseFiles))
        return kSaveHeaderLevelMissing;
    for (uint32_t i = 0; i < files; ++i) {
        CString name;
        uint32_t value = 0;
        ReadString(stream, name);
        ReadGuidBytes(stream);
        stream.ReadU32(value);
    }
    header.terrainGuid = ReadGuidBytes(stream);
    stream.ReadU32(header.playerCount).ReadU32(header.worldCount);
    // Four slots hold the worlds and sixteen the players: larger counts are damage.
    if (header.playerCount > 16 || !stream.CheckReadCount(header.worldCount, 4 + 16 + 16, 4))
        return kSaveHeaderLevelMissing;
    for (uint32_t i = 0; i < header.worldCount; ++i) {
        CString name;
        ReadString(stream, name);
        const plat::Guid guid = ReadGuidBytes(stream);
        std::array<int32_t, 4> rect{};
        for (int32_t& v : rect)
            stream.ReadI32(v);
        if (stream.GetState() != kStreamOk)
            stream.SetState(kStreamMisuse);
        header.levelNames.push_back(name);
        header.levelGuids.push_back(guid);
        header.rects.push_back(rect);
    }
    if (stream.GetState() != kStreamOk)
        return kSaveHeaderLevelMissing;
    for (const CString& name : header.levelNames)
        if (LoadResStringF(4865, "", name.c_str()) == 0)
            return kSaveHeaderLevelMissing;
    for (size_t i = 0; i < header.levelNames.size(); ++i)
        if (!(LoadResStringV(4865, "", header.levelNames[i].c_str()) == header.levelGuids[i]))
            return kSaveHeaderOtherLevel;
    return kSaveHeaderOk;
}

bool WriteSessionBody(CArchive& archive)
{
    SessionTables& session = GetSessionTables();
    archive.WriteI32(session.gameMode);
    WriteString(archive, NameOfGuid(LoadedTerrainGuid()));
    archive.WriteI32(resourcesPerContainer).WriteI32(moneyPerContainer).WriteI32(ArtefactRespawnDivide());
    archive.WriteI32(ResearchTimeDivisor).WriteI32(ResearchCostDivisor);
    if (!SaveCampaign(archive))
        archive.SetState(kStreamMisuse);
    for (CWorld* world : session.worlds)
        archive.WriteObject(world);
    archive.WriteObject(session.currentWorld);
    for (CPlayer* player : session.players)
        archive.WriteObject(player);
    archive.WriteU32(session.tickCounter);
    for (int32_t v : session.bounds)
        archive.WriteI32(v);
    archive.WriteI32(session.fullUpdateRequest);
    archive.WriteObject(session.gameView);
    WorldMapSave(archive);
    if (!SaveInterfaceState(archive))
        archive.SetState(kStreamMisuse);
    // Last, so that saves without it load: what loading would otherwise plan anew.
    WriteVehicleRoutes(archive);
    return archive.GetState() == kStreamOk;
}

uint64_t HashSessionState()
{
    void* block = nullptr;
    int32_t size = 0;
    uint64_t hash = 0xCBF29CE484222325ull;
    {
        CArchive archive(new CMemoryStream(&block, &size, kStreamWrite));
        if (!WriteSessionBody(archive))
            hash ^= 1;
        archive.Close();
    }
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (int32_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    std::free(block);
    return hash;
}

namespace {

// The memory block of the last save, kept for the next one: a large game's save is megabytes, and memory the
// tick writes for the first time costs it a page fault every few kilobytes. Held through an atomic pointer,
// which the end of the process need not take down before a save still being written lets go of its block.
struct SpareBlock
{
    void* block = nullptr;
    int32_t capacity = 0;
};
std::atomic<SpareBlock*> spareBlock{nullptr};
// How many objects the last save wrote: the next one makes room for as many at once.
std::atomic<std::size_t> lastSaveObjects{0};

void KeepSpareBlock(void* block, int32_t capacity)
{
    if (!block)
        return;
    SpareBlock* old = spareBlock.exchange(new SpareBlock{block, capacity});
    if (old) {
        std::free(old->block);
        delete old;
    }
}

// A save taken from the running game: its bytes after the data-file header, and where and how they go. The
// slow part (compressing, writing, syncing, the companion's copy) needs nothing of the game, so an autosave
// leaves it to a thread of its own and the tick that saves only writes the game to memory.
struct SaveJob
{
    CString name;       // the file system's name
    std::string path;   // the output folder's path of it
    std::string description; // the save header's
    std::string title;       // the data-file header's
    plat::Guid guid;
    bool guidMade = false;
    void* block = nullptr;
    int32_t size = 0;
    // The start-of-game save copied beside this one: the disk files, when both are plain files on disk;
    // otherwise the file system copies it when the save is put in place.
    CString companionName;
    std::string companionFrom, companionTo;
    bool companionByFileSystem = false;
    // Results of the writing.
    bool written = false;
    bool companionCopied = false;
    std::string error;

    SaveJob() = default;
    SaveJob(const SaveJob&) = delete;
    SaveJob& operator=(const SaveJob&) = delete;
    ~SaveJob() { KeepSpareBlock(block, size); }
};

// Makes ready everything that writing the game and putting it into the file need from this process's tables:
// the names, the header's GUID and title, the companion; nullptr (said why) when the name cannot be written.
std::unique_ptr<SaveJob> PrepareSave(const char* fileName, const char* description, int32_t keep)
{
    ReleaseHoveredObject();
    auto job = std::make_unique<SaveJob>();
    job->name = fileName;
    std::string disk;
    CFileSystem& fs = CFileSystem::Global();
    if (!fs.MapOutputName(fileName, disk, &job->error)) {
        Report("Cannot save \"%s\": %s", fileName, job->error.c_str());
        return nullptr;
    }
    job->path = fs.GetOutputFolder() + fileName;
    SessionTables& session = GetSessionTables();
    session.loadingSaveVersion = kCurrentSaveVersion;
    job->guidMade = plat::NewGuid(job->guid);
    job->description = description;
    // The header's title has a one-byte length; the save header keeps the whole description.
    job->title = job->description.substr(0, 255);
    SetMissionFile(false, 0);
    const int32_t number = GetSaveNumber(fileName);
    if (keep && number >= 0 && number < kCompanionSaveBase) {
        const CString source = MakeSaveFileName(kStartOfGameSave);
        CFileEntry entry;
        if (const char* path = fs.FindFile(source.c_str(), entry)) {
            job->companionName = MakeSaveFileName(kCompanionSaveBase + number);
            std::string to;
            if (entry.length == -1 && plat::MapPath(path, job->companionFrom) &&
                fs.MapOutputName(job->companionName.c_str(), to))
                job->companionTo = to;
            else
                job->companionByFileSystem = true;
        }
    }
    return job;
}

// Writes the running game to memory, into the job's block; false when it cannot be written.
bool WriteGameToMemory(SaveJob& job)
{
    bool ok = job.guidMade;
    // Written into the last save's block, which grows by its own size when this save is larger.
    int32_t capacity = -1, step = 0;
    if (SpareBlock* spare = spareBlock.exchange(nullptr)) {
        job.block = spare->block;
        capacity = step = spare->capacity;
        delete spare;
    }
    CArchive archive(new CMemoryStream(&job.block, &job.size, kStreamWrite, capacity, step));
    archive.ReserveObjects(lastSaveObjects.load());
    WriteSaveHeader(archive, job.description.c_str());
    ok = WriteSessionBody(archive) && ok;
    lastSaveObjects.store(archive.WrittenObjectCount());
    return archive.Close() && ok;
}

constexpr const char* kUnwritableState = "the game's state cannot be written";

// Writes the running game to memory and makes ready everything that putting it into the file needs; nullptr
// (said why) when it cannot be written.
std::unique_ptr<SaveJob> TakeSave(const char* fileName, const char* description, int32_t keep)
{
    std::unique_ptr<SaveJob> job = PrepareSave(fileName, description, keep);
    if (job && !WriteGameToMemory(*job)) {
        Report("Cannot save \"%s\": %s", fileName, kUnwritableState);
        return nullptr;
    }
    return job;
}

// Compresses and writes the taken save under a temporary name, puts it in place and copies the companion;
// touches nothing of the game or the file system's tables, so it may run on any thread.
void WriteSave(SaveJob& job)
{
    auto* file = new CFileStream;
    file->SetErrorSink(&job.error);
    file->OpenPath(job.path.c_str(), 0x6000 | kStreamWrite, 0, -1);
    CArchive archive(file);
    WriteFileHeader(archive, &job.guid, job.title.empty() ? nullptr : job.title.c_str(), kCurrentSaveVersion, true);
    if (job.size > 0)
        archive.Write(job.block, job.size);
    const bool ok = archive.GetState() == kStreamOk && archive.Close();
    archive.Close();
    job.written = ok;
    if (ok && !job.companionTo.empty()) {
        plat::CreateFolder(job.companionTo.substr(0, job.companionTo.rfind('/') + 1));
        job.companionCopied = plat::CopyFile(job.companionFrom, job.companionTo, false);
    }
}

// Registers a written save with the file system (and its companion), or says why it was not written.
int32_t PutSaveInPlace(SaveJob& job)
{
    CFileSystem& fs = CFileSystem::Global();
    if (!job.written) {
        Report("Cannot save \"%s\": %s", job.name.c_str(),
               job.error.empty() ? "the game's state cannot be written" : job.error.c_str());
        return 0;
    }
    fs.MountFile(fs.GetOutputFolder(), job.name.c_str());
    // A save of this name that was cut off by the end of its process left its temporary behind.
    std::string disk;
    if (fs.MapOutputName(job.name.c_str(), disk))
        plat::RemoveStaleTemporaries(disk);
    if (job.companionCopied)
        fs.MountFile(fs.GetOutputFolder(), job.companionName.c_str());
    else if (job.companionByFileSystem || !job.companionTo.empty())
        CopyCompanion(kStartOfGameSave, GetSaveNumber(job.companionName.c_str()));
    return 1;
}

// The autosave being written beside the ticks, if any: by a copy of the process taken on the tick that saves,
// or, where no copy can be made, by a thread of its own from the game the tick wrote to memory.
struct PendingSave
{
    std::unique_ptr<SaveJob> job;
    plat::ProcessCopy copy;
    std::thread writer;
    std::atomic<bool> done{false};
    // The tick finishes a save while a dialog or the console on the main thread may wait for the same one.
    std::mutex lock;

    ~PendingSave()
    {
        // At the end of the process the file is still finished; registering it no longer matters.
        if (writer.joinable())
            writer.join();
        copy.Finish(true);
    }
};

PendingSave& Pending()
{
    static PendingSave pending;
    return pending;
}

// A copy that writes a save for longer than this is taken to be stuck (waiting for a lock that a thread of the
// original held when the copy was taken) and is ended; its save is reported as not written.
constexpr unsigned kSaveCopyTimeLimit = 30;

// The copy's part of an autosave: the game as it was on the tick, written to memory and then to the file.
// The answer: whether the file was written, whether the companion was copied, then the error's text.
std::string WriteSaveInCopy(SaveJob& job)
{
    if (!WriteGameToMemory(job))
        job.error = kUnwritableState;
    else
        WriteSave(job);
    return std::string(job.written ? "1" : "0") + (job.companionCopied ? "1" : "0") + job.error;
}

void TakeCopyAnswer(SaveJob& job, const plat::ProcessCopy& copy)
{
    const std::string& answer = copy.Answer();
    if (!copy.Completed() || answer.size() < 2) {
        job.written = false;
        job.error = "the process writing it " + (copy.Failure().empty() ? "gave no answer" : copy.Failure());
        return;
    }
    job.written = answer[0] == '1';
    job.companionCopied = answer[1] == '1';
    job.error = answer.substr(2);
}

} // namespace

void FinishPendingSave(bool wait)
{
    PendingSave& pending = Pending();
    std::unique_lock<std::mutex> guard(pending.lock, std::defer_lock);
    if (wait)
        guard.lock();
    else if (!guard.try_lock())
        return;
    if (!pending.job)
        return;
    if (pending.copy.Started()) {
        if (!pending.copy.Finish(wait))
            return;
        TakeCopyAnswer(*pending.job, pending.copy);
    } else {
        if (!wait && !pending.done.load(std::memory_order_acquire))
            return;
        if (pending.writer.joinable())
            pending.writer.join();
    }
    std::unique_ptr<SaveJob> job = std::move(pending.job);
    pending.done.store(false);
    PutSaveInPlace(*job);
}

int32_t SaveGame(const char* fileName, const char* description, int32_t keep)
{
    if (!fileName || !*fileName || !description)
        return 0;
    FinishPendingSave(true);
    std::unique_ptr<SaveJob> job = TakeSave(fileName, description, keep);
    if (!job)
        return 0;
    WriteSave(*job);
    return PutSaveInPlace(*job);
}

namespace {

// The running game written to memory before a load tears it down, so that a save refused halfway leaves the
// game as it was, its ticks and scheduled console lines going on.
struct SessionSnapshot
{
    void* block = nullptr;
    int32_t size = 0;
    bool taken = false;

    SessionSnapshot() = default;
    SessionSnapshot(const SessionSnapshot&) = delete;
    SessionSnapshot& operator=(const SessionSnapshot&) = delete;
    ~SessionSnapshot() { std::free(block); }

    void Take()
    {
        CArchive archive(new CMemoryStream(&block, &size, kStreamWrite));
        WriteSaveHeader(archive, "");
        const bool written = WriteSessionBody(archive);
        taken = archive.Close() && written;
    }
};

enum LoadResult { kLoadRefused = 0, kLoaded = 1, kLoadFailedAfterTearDown = -1 };

// A failure after the tear-down: FailLoad leaves the session empty, `why` keeps the reason for the caller.
LoadResult Fail(CArchive& archive, const char* name, const char* what, std::string& why)
{
    why = what;
    FailLoad(archive, name, what);
    return kLoadFailedAfterTearDown;
}

// Everything of a load after the file is open and the loading window shows. The running game is written to
// `snapshot` (when given) just before it is torn down.
LoadResult ReadSavedGame(CArchive& archive, const char* name, SessionSnapshot* snapshot, std::string& why)
{
    SessionTables& session = GetSessionTables();
    SetMissionFile(false, 0);
    SaveHeader header;
    const int32_t result = ReadSaveHeader(archive, header);
    if (result == kSaveHeaderTooNew || result == kSaveHeaderLevelMissing || archive.GetState() != kStreamOk) {
        why = result == kSaveHeaderTooNew       ? "it was made by a newer version of the program"
              : archive.GetState() != kStreamOk ? "the file is cut short or damaged"
                                                : "a level it needs is missing";
        CloseLoadingWindow();
        return kLoadRefused;
    }
    int32_t rects[4][4] = {};
    for (size_t i = 0; i < header.rects.size() && i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            rects[i][k] = header.rects[i][size_t(k)];
    SetLoadProgressWeights(header.terrainGuid, int32_t(header.worldCount), rects, int32_t(header.playerCount));
    int32_t savedMode = 0;
    archive.ReadI32(savedMode);
    // A saved game is a running game: the editor and the menus are not saved.
    if (archive.GetState() != kStreamOk || savedMode < kModeCampaign || savedMode > kModeNetwork) {
        why = "the file is cut short or damaged";
        CloseLoadingWindow();
        return kLoadRefused;
    }
    if (snapshot && session.gameMode >= kModeCampaign && session.gameMode <= kModeNetwork)
        snapshot->Take();
    if (session.gameMode != kModeNoGame)
        TearDownForLoad();
    session.tickCounter = 0;
    session.loadingSaveVersion = header.tag;
    AdvanceProgress(0);
    if (!ReadSessionSettings(archive, header.worldCount > 0))
        return Fail(archive, name, "the terrain or the session values cannot be read", why);
    if (!LoadCampaign(archive))
        return Fail(archive, name, "the campaign cannot be read", why);
    if (!ReadTables(archive))
        return Fail(archive, name, "the worlds and players cannot be read", why);
    archive.ReadU32(session.tickCounter);
    for (int32_t& v : session.bounds)
        archive.ReadI32(v);
    archive.ReadI32(session.fullUpdateRequest);
    CGameView* view = nullptr;
    archive.ReadObjectAs<CGameView>(view, CGameView::kClassId);
    session.gameView = view;
    WorldMapLoad(archive);
    if (archive.GetState() != kStreamOk)
        return Fail(archive, name, "the session's state cannot be read", why);

    CWorld* current = session.currentWorld;
    for (CWorld* world : session.worlds) {
        if (!world)
            continue;
        InterfaceEnterWorld(world);
        if (!GetWorldMapWorld())
            WorldMapSetWorld(world);
        session.currentWorld = world;
        world->RebuildCells();
    }
    session.currentWorld = current;
    for (CPlayer* player : session.players)
        if (player)
            player->FinishLoading();
    if (session.gameView)
        session.gameView->FinishLoading();
    for (CPlayer* player : session.players)
        if (player)
            LoadPlayerBanner(player);
    CloseLoadingWindow();

    ResetGameInterface(savedMode, 1);
    CamerasEnabled = savedMode < kModeNoGame ? 1 : 0;
    NetOnGameModeStart(savedMode);
    SetFrameRates(GetGraphRate(), savedMode == kModeNetwork ? 1 : 5);
    StartGameTickThread(1);
    session.gameMode = savedMode;
    if (!LoadInterfaceState(archive) || archive.GetState() != kStreamOk)
        return Fail(archive, name, "the interface state cannot be read", why);
    // A save made before the vehicles' routes were kept ends here; its vehicles plan their routes anew.
    if (!archive.AtEnd() && !ReadVehicleRoutes(archive))
        return Fail(archive, name, "the vehicles' routes cannot be read", why);
    if (archive.HasObjectsWithoutOwner(CWorldPlayer::kClassId))
        return Fail(archive, name, "the file is cut short or damaged", why);
    if (!archive.Close())
        return Fail(archive, name, "the file is cut short or damaged", why);
    WorldMapRedraw(-1, -1, -1, -1, true);
    // The game view's after-load update. Its own finishing step came before the interface was built anew, and
    // reading the interface state (the views take the current player again) emptied the list window: the
    // loaded selection chooses its pages once more.
    if (session.gameView)
        ListWindowFollowSelection();
    SetGameRate(uint32_t(GetGameRate()));
    return kLoaded;
}

} // namespace

int32_t LoadGame(const char* fileName, int32_t keep)
{
    // The ticks start once the whole save is read, its interface state and routes too, or the running game is
    // read back: whoever loads, from a frame, the console or the tick thread.
    SessionChange change;
    FinishPendingSave(true);
    SessionTables& session = GetSessionTables();
    const char* name = fileName ? fileName : "";
    auto* file = new CVfsFile;
    const bool opened = file->Open(name, 0x6000 | kStreamRead);
    CArchive archive(file);
    CFileEntry entry;
    const bool known = CFileSystem::Global().FindFile(name, entry) != nullptr;
    OpenLoadingWindow(known && !entry.title.empty() ? entry.title.c_str() : name);
    if (!opened || !archive.IsUsable()) {
        Report("Cannot load \"%s\": %s", name, WhyUnreadable(name).c_str());
        CloseLoadingWindow();
        return 0;
    }
    SessionSnapshot running;
    std::string why;
    const uint32_t version = session.loadingSaveVersion;
    const LoadResult result = ReadSavedGame(archive, name, &running, why);
    if (result == kLoadFailedAfterTearDown && running.taken) {
        CArchive again(new CMemoryStream(&running.block, &running.size, kStreamRead));
        std::string ignored;
        const bool restored = ReadSavedGame(again, "the running game", nullptr, ignored) == kLoaded;
        if (restored)
            session.loadingSaveVersion = version;
        Report("Cannot load \"%s\": %s; %s", name, why.c_str(),
               restored ? "the running game was read back and goes on" : "the game is left");
        return 0;
    }
    if (result != kLoaded) {
        Report("Cannot load \"%s\": %s%s", name, why.c_str(), result == kLoadRefused ? "" : "; the game is left");
        return 0;
    }
    const int32_t number = GetSaveNumber(name);
    if (keep && number >= 0 && number < kCompanionSaveBase)
        CopyCompanion(kCompanionSaveBase + number, kStartOfGameSave);
    const int32_t pane = GetActiveViewPane();
    int32_t shown = -1;
    if (pane >= 0 && pane <= 2 && GetViewPaneWorldIndex(pane, shown) && SavedGameIndexOf(session.currentWorld) >= 0)
        SetViewPaneWorldIndex(pane, SavedGameIndexOf(session.currentWorld));
    return 1;
}

int32_t DeleteSavedGame(const char* fileName)
{
    FinishPendingSave(true);
    if (!fileName)
        return 0;
    const bool deleted = CFileSystem::Global().DeleteFile(fileName);
    const int32_t number = GetSaveNumber(fileName);
    if (deleted && number >= 0 && number < kCompanionSaveBase)
        CFileSystem::Global().DeleteFile(MakeSaveFileName(kCompanionSaveBase + number).c_str());
    return deleted ? 1 : 0;
}

int32_t ReadSaveInfo(const char* fileName, CString& description)
{
    FinishPendingSave(true);
    auto* file = new CVfsFile;
    if (!file->Open(fileName ? fileName : "", 0x6000 | kStreamRead)) {
        delete file;
        description = fileName ? fileName : "";
        return kSaveHeaderLevelMissing;
    }
    CArchive archive(file);
    SaveHeader header;
    const int32_t result = ReadSaveHeader(archive, header);
    description = header.description;
    return result;
}

int32_t ReadSaveTime(const char* fileName, uint16_t out[8])
{
    FinishPendingSave(true);
    auto* file = new CVfsFile;
    if (!file->Open(fileName ? fileName : "", 0x6000 | kStreamRead)) {
        delete file;
        return 0;
    }
    CArchive archive(file);
    uint32_t tag = 0;
    CString description;
    archive.ReadU32(tag);
    ReadString(archive, description);
    for (int i = 0; i < 8; ++i)
        archive.ReadU16(out[i]);
    return 1;
}

void Autosave()
{
    const int32_t mode = GetSessionTables().gameMode;
    if (mode == kModeNetwork || mode == kModeEditor)
        return;
    ++autosaves;
    static const CString message = TranslateKey("translateAutosaveMessage");
    static const CString prefix = TranslateKey("translateAutosaveName");
    const std::string description = std::string(prefix.c_str()) + ": " + MakeTitleWithPlayTime().c_str();
    GameInterfacePrint(message.c_str());
    // The file is written beside the game's ticks and registered by the first tick after it is done (or by
    // whatever touches the saves first). A copy of the process writes it from the game of this tick, so the tick
    // itself writes nothing however large the game.
    FinishPendingSave(true);
    std::unique_ptr<SaveJob> job = PrepareSave(MakeSaveFileName(kAutosaveNumber).c_str(), description.c_str(), 1);
    if (!job)
        return;
    PendingSave& pending = Pending();
    std::lock_guard<std::mutex> guard(pending.lock);
    SaveJob& taken = *job;
    if (pending.copy.Start([&taken] { return WriteSaveInCopy(taken); }, kSaveCopyTimeLimit)) {
        pending.job = std::move(job);
        return;
    }
    if (!WriteGameToMemory(*job)) {
        Report("Cannot save \"%s\": %s", job->name.c_str(), kUnwritableState);
        return;
    }
    pending.job = std::move(job);
    pending.writer = std::thread([&pending] {
        WriteSave(*pending.job);
        pending.done.store(true, std::memory_order_release);
    });
}

void ExpectAutosave(int32_t ticksPerSecond)
{
    const int32_t mode = GetSessionTables().gameMode;
    if (mode == kModeNetwork || mode == kModeEditor)
        return;
    // The helper waits running no longer than this if the game stops before the tick.
    plat::ProcessCopy::Expect(unsigned(std::clamp(2000 / std::max(ticksPerSecond, 1), 1, 250)));
}

int32_t AutosaveCount()
{
    return autosaves;
}

int32_t QuickSave()
{
    FinishPendingSave(true);
    bool exists[kQuickSaveSlots];
    for (int32_t i = 0; i < kQuickSaveSlots; ++i)
        exists[i] = FileExists(MakeSaveFileName(kQuickSaveFirst + i));
    int32_t slot = -1;
    for (int32_t i = 0; i < kQuickSaveSlots && slot < 0; ++i)
        if (!exists[i])
            slot = i;
    const bool freeSlot = slot >= 0;
    if (!freeSlot)
        slot = 0;
    const std::string description =
        std::string(TranslateKey("translateQuickSaveNamePrefix").c_str()) + MakeTitleWithPlayTime().c_str();
    const int32_t saved = SaveGame(MakeSaveFileName(kQuickSaveFirst + slot).c_str(), description.c_str(), 1);
    // The slot after the new save holds the oldest quick save; it goes only once the new one is safe, so that
    // one slot stays free.
    const int32_t next = (slot + 1) % kQuickSaveSlots;
    if (saved && freeSlot && exists[next])
        DeleteSavedGame(MakeSaveFileName(kQuickSaveFirst + next).c_str());
    return saved;
}

int32_t SaveStartOfGame()
{
    CString title;
    uint32_t playTime = 0;
    GetDefaultSaveDescription(title, playTime);
    return SaveGame(MakeSaveFileName(kStartOfGameSave).c_str(), title.c_str(), 0);
}

int32_t RestartFromStartSave()
{
    const int32_t loaded = LoadGame(MakeSaveFileName(kStartOfGameSave).c_str(), 0);
    if (IsGamePaused())
        SetTickRunEvent();
    return loaded;
}

int32_t SaveEndOfMission(int32_t mission)
{
    CString title;
    uint32_t playTime = 0;
    GetDefaultSaveDescription(title, playTime);
    const std::string description = std::string(TranslateKey("translateEndMissionNamePrefix").c_str()) + title.c_str();
    return SaveGame(MakeSaveFileName(kEndOfMissionSaveBase + mission).c_str(), description.c_str(), 1);
}
