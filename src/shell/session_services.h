// The game session's tables: the players by index, the worlds, the current world and the session bounds, the
// game view, the game clock and the game mode, the full-update request, the mission-file flag with the
// mission's world, the version of the saved game being read and the player record list. The session's own
// operations (session_tables.h, game_step.h) fill them; object code reads them.
#pragma once
#include "players/player_counters.h"

#include <cstdint>
#include <vector>

class CGameView;
class CPlayer;
class CWorld;

// Game modes.
enum : int32_t {
    kModeCampaign = 0,
    kModeSkirmish = 1,
    kModeNetwork = 2,
    kModeEditor = 3,
    kModeNoGame = 4,
    kModeStartUp = 5,
};

// The saved-game tag the program writes: "GS", major 0, minor 17.
constexpr uint32_t kCurrentSaveVersion = 0x11005347;

struct PlayerRecord
{
    CPlayerCounters counters;
};

// What a vehicle's stop-cell and supply-centre queries leave for the script to read right after the call: the
// stop cell (x, y, layer, facing), the supply centre's exit and its entry (x, y, layer).
struct VehicleQueryRecords
{
    int32_t stopCell[4] = {};
    int32_t supplyExit[3] = {};
    int32_t supplyEntry[3] = {};
};

struct SessionTables
{
    CPlayer* players[16] = {};
    CWorld* worlds[4] = {};
    CWorld* currentWorld = nullptr;
    int32_t bounds[4] = {}; // left, top, right, bottom of every world added so far
    CGameView* gameView = nullptr;
    // Views of further sides played on this machine; owned, destroyed with the game view.
    std::vector<CGameView*> otherViews;
    uint32_t tickCounter = 0; // the game clock; its low 14 bits are the time of day
    int32_t editorSteps = 0;
    int32_t gameMode = kModeStartUp;
    int32_t fullUpdateRequest = 0;
    int32_t missionFile = 0;
    int32_t missionWorld = 0;
    uint32_t loadingSaveVersion = 0;
    int32_t loadingCampaign = 0;
    // The statistics snapshots of the end-of-mission screens, with the mission's result and one kept value.
    std::vector<PlayerRecord> playerRecords;
    int32_t recordResult = 0;
    int32_t recordValue = 0;
    VehicleQueryRecords vehicleQueries;
};

SessionTables& GetSessionTables();

// Number of the four world slots that hold a world.
int CountSessionWorlds();

// True while a mission file is written or read; objects then store owners as player numbers and
// positions relative to the origin of the mission's world.
bool InMissionFile();
int GetMissionWorld();
bool IsMissionFileIo();
int32_t GetMissionWorldIndex();
// The session sets these around the world's level write or read for a mission.
void SetMissionFile(bool inMissionFile, int worldIndex);

// Whether the saved game being read is of version major.minor or later; outside a load (version 0) every
// field of the current form is present.
bool IsSaveVersionAtLeast(int32_t major, int32_t minor);

// Session start-up and tear-down, run once by the program's start-up and shut-down. They fill and empty the
// session tables (and anything that lives exactly as long as them, such as the script natives).
void InitSessionTables();
void DoneSessionTables();

// One game tick, run by the game-tick thread while it holds the frame semaphore. flags: update-flag bits the
// caller wants set (the tick thread passes 0). Returns 0.
uint32_t GameStep(uint32_t flags);
