/*
 * Saves the current world as a mission with its level, and loads a mission or a bare level into
 * one of four world slots. Files are found by GUID and opened through OpenTagged, which also
 * settles which form of the file it is. Loading checks everything it can on separate streams
 * first, and only then removes the old world, builds the new one, adds it to the session and reads
 * the mission part into it. The session tables are the shared state, and a failed load takes back
 * the players it created.
 */
#include "shell/mission_file.h"

#include "foundation/archive.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "foundation/vfs_file.h"
#include "platform/log.h"
#include "players/player.h"
#include "scene/startup_services.h"
#include "shell/loading_progress.h"
#include "shell/session_console.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/level_file.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSubWorldWidth = 64;
constexpr int32_t kSubWorldHeight = 80;

int32_t IndexOf(const CWorld* world)
{
    // A null world gives -1, the same as a world that is in no slot.
    for (int32_t i = 0; i < 4; ++i)
        if (world && GetSessionTables().worlds[i] == world)
            return i;
    return -1;
}

// Opens a file by GUID in an archive and checks its tag: the header's value, or in the older form the first
// u32. A version whose high half is set must match the tag's.
std::unique_ptr<CArchive> OpenTagged(const plat::Guid& guid, uint32_t tag, uint32_t oldTag, uint32_t version,
                                     uint32_t& found)
{
    CFileSystem& fs = CFileSystem::Global();
    CFileEntry entry;
    const std::string name = fs.GetNameByGuid(guid);
    if (name.empty() || !fs.FindFile(name, entry))
        return nullptr;
    CVfsFile* file = CVfsFile::CreateOpenByGuid(guid, kStreamRead);
    if (!file)
        return nullptr;
    auto archive = std::make_unique<CArchive>(file);
    // A directory tag of 0 marks the older form, whose tag is the first u32 of the data. Reading
    // it here leaves the stream at the content for the caller.
    found = entry.tag;
    if (found == 0)
        archive->ReadU32(found);
    if (!archive->IsUsable() || (entry.tag != 0 && found != tag) || (entry.tag == 0 && found != oldTag))
        return nullptr;
    // Version 0x04000002 accepts only tags that start with 0x0400; version 2 has an empty high
    // half and accepts either form.
    if ((version >> 16) != 0 && (version & 0xFFFF0000u) != (found & 0xFFFF0000u))
        return nullptr;
    return archive;
}

void EmptyIntoNoGame()
{
    SessionTables& session = GetSessionTables();
    if (session.gameMode != kModeNoGame) {
        EnterGameMode(kModeNoGame);
        session.gameMode = kModeNoGame;
    }
}

// The players a failed load created go again (those a removed world took along are gone already).
void RemoveCreatedPlayers(const std::vector<CPlayer*>& created)
{
    // The pointers are compared with the live slots before use, because a player in the list may
    // already have been destroyed along with a world.
    SessionTables& session = GetSessionTables();
    for (CPlayer* player : created)
        for (CPlayer* slot : session.players)
            if (slot && slot == player)
                DestroyPlayer(player);
}

// Reads a level's body aside and loads its terrain, so that a level which would not load is refused before the
// world it replaces is removed (a failure after that point would leave no world at all).
bool LevelLoadsAside(const plat::Guid& levelGuid, uint32_t version, uint32_t width, uint32_t height)
{
    uint32_t tag = 0;
    std::unique_ptr<CArchive> level = OpenTagged(levelGuid, kLevelChunk, kLevelChunkV3, version, tag);
    // The size is read first because ReadLevelBodyAfterSize expects the stream just behind it; the
    // body is only parsed when the size is the one the caller saw.
    uint32_t w = 0, h = 0;
    if (!level || !level->ReadU32(w).ReadU32(h).IsUsable() || w != width || h != height)
        return false;
    const bool version3 = (tag >> 16) != 0x0400;
    LevelFileData data;
    if (!IsValidLevelSize(w, h, 0) || !ReadLevelBodyAfterSize(*level, version3, w, h, data))
        return false;
    // Loads the terrain for real, so the terrain work is already done when the world itself is
    // built.
    return ReadTerrainData(ResolveLevelTerrain(version3, data.terrainName, data.terrainGuid)) != 0;
}

} // namespace

int32_t SaveMission(const char* name, const plat::Guid& guid, uint32_t version)
{
    SessionTables& session = GetSessionTables();
    CWorld* world = session.currentWorld;
    if (!name || !*name || !world)
        return 0;
    // Version 0x04000002 gives the tag 0x0400444D; a version without a high half takes
    // kMissionTag.
    const uint32_t tag = (version >> 16) != 0 ? (version & 0xFFFF0000u) | 0x444D : kMissionTag;
    auto* file = new CVfsFile;
    if (!file->Open(LoadResString(4866, "", name).c_str(), 0x6000 | kStreamWrite)) {
        delete file;
        return 0;
    }
    CArchive archive(file);
    plat::Guid missionGuid = guid;
    // A zero GUID asks for a new one. If none can be made, the stream is marked failed and the
    // usability check after SaveLevel ends the save.
    if (missionGuid.IsZero() && !plat::NewGuid(missionGuid))
        archive.SetState(kStreamError);
    WriteFileHeader(archive, &missionGuid, name, tag, true);
    // Reduces the level's path to its bare name: maps\north.lvl becomes north. The folder is cut
    // first, so a dot in a folder name cannot shorten the result. A world without a level GUID, or
    // with no name left, saves its level under the mission's name.
    std::string levelName = CFileSystem::Global().GetNameByGuid(world->descriptor.levelGuid);
    const size_t slash = levelName.rfind('\\');
    if (slash != std::string::npos)
        levelName.erase(0, slash + 1);
    const size_t dot = levelName.rfind('.');
    if (dot != std::string::npos)
        levelName.erase(dot);
    if (world->descriptor.levelGuid.IsZero() || levelName.empty())
        levelName = name;
    if (!world->SaveLevel(levelName.c_str(), plat::Guid{}, version & 0xFFFF) || !archive.IsUsable()) {
        // A failed stream never reaches its name: no mission without its level stays behind.
        archive.SetState(kStreamError);
        archive.Close();
        return 0;
    }
    const int32_t index = IndexOf(world);
    // The flag is set just for the call that writes the mission part and is cleared before the
    // result is looked at, so a failure cannot leave it set.
    SetMissionFile(true, index);
    const int32_t result = world->SaveMissionPart(archive, (tag & 0xFFFF0000u) | (version & 0xFFFF));
    SetMissionFile(false, index);
    // Only a mission that reached its file completely counts as saved.
    const bool closed = archive.GetState() == kStreamOk && archive.Close();
    return result && closed ? 1 : 0;
}

int32_t LoadMission(const plat::Guid& missionGuid, int32_t worldArgument, uint32_t version, int32_t worldIndex,
                    int32_t localPlayerIndex)
{
    // The order matters: create players, check the level and mission aside, find a place, remove
    // the old world, build the new one. A refusal before the removal leaves the running world in
    // place.
    SessionTables& session = GetSessionTables();
    if (worldIndex < 0 || worldIndex > 3)
        return 0;
    // Worlds 1, 2 and 3 loaded in turn share one window: world 1 opens it and world 3 closes it in
    // finish. World 0 does both.
    if ((worldIndex == 0 || worldIndex == 1) && !IsLoadingWindowOpen()) {
        OpenLoadingWindow("");
    }
    std::vector<CPlayer*> created;
    const char* failure = nullptr;
    // Every exit from here on goes through finish, which logs the reason, destroys the created
    // players on failure and closes the window for worlds 0 and 3.
    auto finish = [&](int32_t result) {
        if (!result) {
            plat::Log("mission %s: %s", missionGuid.ToString().c_str(), failure ? failure : "refused");
            RemoveCreatedPlayers(created);
        }
        if (worldIndex == 0 || worldIndex == 3)
            CloseLoadingWindow();
        return result;
    };

    uint32_t tag = 0;
    std::unique_ptr<CArchive> mission = OpenTagged(missionGuid, kMissionTag, kMissionTagOld, version, tag);
    if (!mission) {
        failure = "no such file, or not a mission of that version";
        return finish(0);
    }
    // Joins the file's high half with the caller's low half: tag 0x0400444D and version 2 give
    // 0x04000002.
    const uint32_t content = (tag & 0xFFFF0000u) | (version & 0xFFFF);
    CLevelInfo descriptor;
    if (!descriptor.Read(*mission, content).IsUsable()) {
        failure = "the level header cannot be read";
        return finish(0);
    }

    // Players are made here for a further world, or for a main world that comes back beside world
    // 1. Slots that already hold a player keep it.
    if (worldIndex != 0 || session.worlds[1]) {
        for (int32_t slot = 0; slot < 16; ++slot) {
            const uint32_t flags = descriptor.slots[size_t(slot)].word;
            if (!(flags & 1) || session.players[slot])
                continue;
            auto* player = new CPlayer;
            // Slot 3 gives the mask 8. A flags word of 13 (binary 1101) has bit 0 set, so the slot
            // is used, and bits 2 and 3 pass the value 3.
            if (!player->Init(uint16_t(1u << slot), int32_t(flags >> 2 & 3), 2, 0, nullptr)) {
                delete player;
                return finish(0);
            }
            AttachPlayerToWorlds(player);
            player->persistent = 0;
            created.push_back(player);
        }
    }

    uint32_t levelTag = 0;
    // Version 0 accepts a level of either form, whatever the mission's version. This stream stays
    // just behind the two sizes until LoadLevel goes on from there; LevelLoadsAside opens its own.
    std::unique_ptr<CArchive> level = OpenTagged(descriptor.levelGuid, kLevelChunk, kLevelChunkV3, 0, levelTag);
    uint32_t width = 0, height = 0;
    if (level)
        level->ReadU32(width).ReadU32(height);
    if (!level || !level->IsUsable() || width != descriptor.width || height != descriptor.height) {
        failure = "its level is missing or of another size";
        return finish(0);
    }
    if (!LevelLoadsAside(descriptor.levelGuid, 0, width, height)) {
        failure = "its level or its terrain is damaged";
        return finish(0);
    }
    // The objects come last: a mission cut among them would otherwise be found out after the world it replaces
    // has gone.
    {
        uint32_t againTag = 0;
        // A second stream, because the trial read uses it up; `mission` must stay just behind the
        // level header for LoadMissionPart.
        std::unique_ptr<CArchive> again = OpenTagged(missionGuid, kMissionTag, kMissionTagOld, version, againTag);
        CLevelInfo skipped;
        if (!again || !skipped.Read(*again, content).IsUsable() ||
            !MissionPartReads(*again, int32_t(width), int32_t(height))) {
            failure = "its mission content cannot be read";
            return finish(0);
        }
    }

    int32_t x = 0, y = 0;
    if (worldIndex > 0) {
        if (width != kSubWorldWidth || height != kSubWorldHeight || session.worlds[worldIndex]) {
            failure = "a further world must be 64 by 80 cells in a free slot";
            return finish(0);
        }
        // Further worlds are stacked in the column at x 0: world 1 at y 0, world 2 at 80, world 3
        // at 160.
        y = (worldIndex - 1) * kSubWorldHeight;
    } else {
        const bool others = session.worlds[1] || session.worlds[2] || session.worlds[3];
        // The further worlds take 64 of the 256 columns, so a main world of 192 cells still fits
        // and one of 193 is refused.
        if (others && width + kSubWorldWidth > 256) {
            failure = "the main world is too wide beside the further worlds";
            return finish(0);
        }
        if (CWorld* replaced = session.worlds[0]) {
            // Read before RemoveWorld, since the old world is gone after it. The new main world
            // takes over its left edge; without an old one it starts at 64 beside further worlds,
            // otherwise at 0.
            x = replaced->left;
            RemoveWorld(replaced, 0);
        } else {
            x = others ? kSubWorldWidth : 0;
        }
    }

    const int32_t rect[4] = {x, y, x + int32_t(width), y + int32_t(height)};
    // Worlds 2 and 3 keep the progress and weights that world 1 began. The terrain is loaded by
    // now, so step 1 gets no weight.
    if (worldIndex == 0 || worldIndex == 1)
        SetMissionProgressWeights(LoadedTerrainGuid(), rect, worldIndex);
    auto* world = new CWorld(&descriptor);
    if (!world->LoadLevel(*level, descriptor.levelGuid, int32_t(width), int32_t(height),
                          (levelTag & 0xFFFF0000u) | (version & 0xFFFF), x, y, worldIndex)) {
        delete world;
        // The players go while the session still stands, and the list is emptied so that finish
        // does not go through it again after the mode change.
        RemoveCreatedPlayers(created);
        created.clear();
        EmptyIntoNoGame();
        failure = "its level cannot be loaded";
        return finish(0);
    }
    if (!AddWorld(world, worldIndex, localPlayerIndex)) {
        world->Uninit();
        delete world;
        failure = "its world does not fit the map";
        return finish(0);
    }
    SetMissionFile(true, worldIndex);
    const int32_t read = world->LoadMissionPart(*mission, worldArgument);
    SetMissionFile(false, worldIndex);
    // A world whose mission content failed would stay half loaded: it goes again.
    if (!read || mission->GetState() != kStreamOk) {
        // The world is in the session by now, so it leaves through RemoveWorld and is not deleted
        // directly as in the failures above.
        RemoveWorld(world, 1);
        failure = "its mission content cannot be read";
        return finish(0);
    }
    return finish(1);
}

int32_t LoadLevelForEditor(const plat::Guid& levelGuid, uint32_t version)
{
    uint32_t tag = 0;
    std::unique_ptr<CArchive> level = OpenTagged(levelGuid, kLevelChunk, kLevelChunkV3, version, tag);
    if (!level)
        return 0;
    uint32_t width = 0, height = 0;
    level->ReadU32(width).ReadU32(height);
    // Tried on a separate stream before RemoveWorld below, so a damaged level leaves the open one
    // untouched; `level` stays just behind its size for LoadLevel.
    if (!level->IsUsable() || !LevelLoadsAside(levelGuid, version, width, height)) {
        plat::Log("level %s: damaged, or its terrain is", levelGuid.ToString().c_str());
        return 0;
    }
    RemoveWorld(nullptr, 0);
    auto* world = new CWorld(nullptr);
    if (!world->LoadLevel(*level, levelGuid, int32_t(width), int32_t(height), (tag & 0xFFFF0000u) | (version & 0xFFFF),
                          0, 0, 0)) {
        delete world;
        // The old world is already removed here, so the session falls back to the no-game mode.
        EmptyIntoNoGame();
        return 0;
    }
    // The level goes into the main slot, with -1 in place of a local player's index.
    AddWorld(world, 0, -1);
    ForEachWorld(world, 1);
    return 1;
}
