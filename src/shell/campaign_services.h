// The least of the campaign that the session, the game step and saved games call: the campaign state with its
// mission list, the tear-down and clears, the pending end-of-mission save, the timers, and the campaign block
// of a saved game. The campaign code completes them.
#pragma once
#include "foundation/string.h"

#include <cstdint>
#include <vector>

class CArchive;
class CScriptObject;

struct MissionRecord
{
    CString scriptName;
    CString levelName;
    CString description;
    uint32_t state = 0;
    uint32_t groups = 0;
    int32_t longitude = 0;
    int32_t latitude = 0;
    uint32_t reserved = 0;
    int32_t value4 = 0, value5 = 0, value6 = 0;
    int32_t extra[4] = {};
};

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
    int32_t switchRequested = 0;
    int32_t switchSendsMoney = 0;
    int32_t checkpointDue = 0;
    int32_t lastMissionResult = 0;
    int32_t missionChoiceOffered = 0;
    int32_t campaignStage = 0;
};

CampaignState& GetCampaignState();

// Empties the mission list, destroys the script, makes every world available and clears the pending switch.
void CampaignTearDown();
void CampaignClear();
void CampaignClearMissions();
// Runs the end-of-mission save when one was requested.
void CampaignPendingSave();
void CampaignTimers(uint32_t flags);

// The campaign block of a saved game. 1, or 0 when the script instance failed; a damaged mission list leaves
// the archive's error state.
int32_t SaveCampaign(CArchive& archive);
int32_t LoadCampaign(CArchive& archive);
