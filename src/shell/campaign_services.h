// Campaigns: a chain of missions that one compiled campaign script drives. The campaign state (one for the
// process) holds the mission list, the campaign script and its timers, the mission on each world slot and the
// pending mission start and world switch; the game step runs its checkpoint and tick, the campaign natives
// work on it, and a saved game carries it as the campaign block.
#pragma once
#include "foundation/string.h"

#include <cstdint>
#include <vector>

class CArchive;
class CScriptObject;
class CStringArray;

// A timer period that means "off".
constexpr uint32_t kCampaignTimerOff = 0x7FFFFFFF;
// More missions than any campaign plans; a larger count in a save is damage, and scripts stay below it.
constexpr uint32_t kMaxCampaignMissions = 4096;
// Where campaign and mission scripts live.
constexpr const char* kCampaignScriptFolder = "Scripts\\Campaigns\\";

struct MissionRecord
{
    CString scriptName; // empty: the mission cannot be started
    CString levelName;
    CString description;
    uint32_t state = 0; // bits 0-3 outcome, bit 4 enabled, bit 5 visible
    uint32_t groups = 0;
    int32_t longitude = 0;
    int32_t latitude = 0;
    uint32_t reserved = 0;
    int32_t value4 = 0, value5 = 0, value6 = 0;
    int32_t extra[4] = {};
};

constexpr uint32_t kMissionEnabled = 0x10;
constexpr uint32_t kMissionVisible = 0x20;

struct CampaignState
{
    std::vector<MissionRecord> missions;
    int32_t growthStep = 0;
    CScriptObject* script = nullptr; // owned
    uint32_t timerPeriods[8] = {};
    int32_t currentMission = 0;
    int32_t slotMissions[4] = {};
    int32_t startRequest = -1;    // "AI.StartMission"
    uint32_t availableWorlds = 0; // "AI.AvailableWorlds"
    int32_t aiLevel = 0;          // "AI.Level"
    int32_t allMissions = 0;      // "AI.AllMissions"
    int32_t switchRequested = 0;
    int32_t switchSendsMoney = 0;
    int32_t checkpointDue = 0;
    int32_t lastMissionResult = 0;
    int32_t missionChoiceOffered = 0;
    int32_t campaignStage = 0;
};

CampaignState& GetCampaignState();
// The listed mission of that index; none outside the list (negative indexes too).
MissionRecord* FindMission(int32_t mission);

// Starts the campaign of that name ("AUR\CampaignAUR"): the session is torn down, the script loaded and run
// once (it normally starts the first mission), game mode 0 entered and the start-of-game save written.
// Returns 1, also when the script cannot be loaded.
int32_t StartCampaign(const char* name);
// Resets the campaign state and creates the campaign script's instance. Returns 1.
int32_t LoadCampaignScript(const char* name);
// Fills the three lists with the campaign scripts whose names begin with the prefix, ordered by the file
// system's entry value; names that begin with the exclusion prefix are skipped unless it equals the prefix.
void ListCampaignScripts(const char* prefix, const char* exclusionPrefix, CStringArray& names, CStringArray& titles,
                         CStringArray& descriptions);
// The campaign's tear-down: list emptied, script destroyed, every world available, no pending switch. Returns 1.
int32_t EndCampaign();
// Forgets the script without destroying it, clears the list, the pending switch, checkpoint and choice.
void ClearCampaign();
void ClearCampaignChoice();

// The game step's calls, once a tick: the pending start-of-game save, then (after the players) the script's
// state, timers, start request and the world switch.
void CampaignCheckpoint();
void CampaignTick(uint32_t flags);

// Reads the mission's level into the world slot with a new instance of the mission's script.
void StartMissionOnWorld(int32_t worldSlot, int32_t mission, int32_t localPlayer);
void RequestWorldSwitch(int32_t sendMoney);
// The mission of world 0 ends at the campaign's next step, which reads its result (the switch that sends money).
void RequestEndMission();
void SetStartMission(int32_t mission);
// Campaign function 2 with (current mission, a, b).
void NotifyCampaign(int32_t a, int32_t b);
uint32_t GetAvailableWorlds();
uint32_t IsWorldAvailable(int32_t worldIndex);
// The title of the mission's script file; empty when the file system does not know it.
CString GetMissionScriptTitle(const MissionRecord& record);

// The travel time in ticks between world indexes i and k as the campaign's missions give it: 0 for the same
// world, and 0 when the world slot holds no listed mission (slots are -1 after every world switch).
int32_t CampaignTravelTime(int32_t i, int32_t k);

// The campaign block of a saved game. 1, or 0 when the script instance failed; a damaged mission list leaves
// the archive's error state.
int32_t SaveCampaign(CArchive& archive);
int32_t LoadCampaign(CArchive& archive);
