/*
 * Owns the one campaign state of the process and moves it into and out of a saved game.
 * SaveCampaign and LoadCampaign pass the same fields in the same order, with the mission list and
 * the script instance nested between plain numbers, so a change to one side needs the same change
 * to the other. Loading runs EndCampaign first. The remaining functions reset parts of the state
 * or answer questions from it, with mission indexes going through FindMission.
 */
#include "shell/campaign_services.h"

#include "foundation/archive.h"
#include "script/script_object.h"
#include "dialogs/briefing_screen.h"
#include "shell/saved_game.h"

#include <utility>

namespace {

// Three empty texts and twelve numbers.
constexpr uint64_t kMinMissionBytes = 3 * 4 + 12 * 4;

// Fields go out without tags, so their order is the format: ReadMission must mirror it, and
// kMinMissionBytes must follow a change in the number of fields.
void WriteMission(CArchive& archive, const MissionRecord& record)
{
    WriteString(archive, record.scriptName);
    WriteString(archive, record.levelName);
    WriteString(archive, record.description);
    archive.WriteU32(record.state).WriteU32(record.groups).WriteI32(record.longitude).WriteI32(record.latitude);
    archive.WriteU32(record.reserved).WriteI32(record.value4).WriteI32(record.value5).WriteI32(record.value6);
    for (int32_t value : record.extra)
        archive.WriteI32(value);
}

void ReadMission(CArchive& archive, MissionRecord& record)
{
    ReadString(archive, record.scriptName);
    ReadString(archive, record.levelName);
    ReadString(archive, record.description);
    archive.ReadU32(record.state).ReadU32(record.groups).ReadI32(record.longitude).ReadI32(record.latitude);
    archive.ReadU32(record.reserved).ReadI32(record.value4).ReadI32(record.value5).ReadI32(record.value6);
    for (int32_t& value : record.extra)
        archive.ReadI32(value);
}

bool LoadMissions(CArchive& archive, CampaignState& state)
{
    uint32_t count = 0;
    int32_t step = 0;
    archive.ReadU32(count).ReadI32(step);
    // The count is checked before resize allocates from it, against the smallest record, 3 * 4 +
    // 12 * 4 = 60 bytes, and the limit of 4096.
    if (!archive.CheckReadCount(count, kMinMissionBytes, kMaxCampaignMissions))
        return false;
    // A stored -1 keeps the present growthStep, which EndCampaign does not reset either.
    if (step != -1)
        state.growthStep = step;
    state.missions.resize(count);
    for (MissionRecord& record : state.missions)
        ReadMission(archive, record);
    // The record reads are not checked one by one; a failure in them shows up here in the
    // archive's state.
    return archive.GetState() == kStreamOk;
}

} // namespace

CampaignState& GetCampaignState()
{
    static CampaignState state;
    return state;
}

// The pointer leads into the vector, so it must not be kept across a resize or clear of the list.
MissionRecord* FindMission(int32_t mission)
{
    std::vector<MissionRecord>& missions = GetCampaignState().missions;
    return mission >= 0 && size_t(mission) < missions.size() ? &missions[size_t(mission)] : nullptr;
}

int32_t EndCampaign()
{
    CampaignState& state = GetCampaignState();
    state.missions.clear();
    // The exchange empties state.script before Destroy runs, so the state does not point at an
    // instance being destroyed.
    CScriptObject::Destroy(std::exchange(state.script, nullptr));
    // 15 sets bits 0 to 3, one for each world index from 0 to 3.
    state.availableWorlds = 15;
    state.switchRequested = 0;
    state.switchSendsMoney = 0;
    state.missionChoiceOffered = 0;
    ClearPendingBriefing();
    return 1;
}

void ClearCampaign()
{
    CampaignState& state = GetCampaignState();
    // The instance belongs to whoever still holds it (EndCampaign has destroyed the campaign's own).
    state.script = nullptr;
    state.availableWorlds = 15;
    state.switchRequested = 0;
    state.switchSendsMoney = 0;
    state.checkpointDue = 0;
    state.missions.clear();
    state.missions.shrink_to_fit();
    ClearCampaignChoice();
    ClearPendingBriefing();
}

void ClearCampaignChoice()
{
    CampaignState& state = GetCampaignState();
    state.missionChoiceOffered = 0;
    state.campaignStage = 0;
}

void CampaignCheckpoint()
{
    CampaignState& state = GetCampaignState();
    if (!state.checkpointDue)
        return;
    // Cleared before the save, so the request is handled once and the flag is already down while
    // saving.
    state.checkpointDue = 0;
    SaveStartOfGame();
}

uint32_t GetAvailableWorlds()
{
    return GetCampaignState().availableWorlds;
}

uint32_t IsWorldAvailable(int32_t worldIndex)
{
    // Gives the bit itself, not 1: index 3 yields 8 when available. The range test also keeps the
    // shift below 32, where it would be undefined.
    return worldIndex >= 0 && worldIndex < 32 ? (1u << worldIndex) & GetAvailableWorlds() : 0;
}

int32_t CampaignTravelTime(int32_t i, int32_t k)
{
    if (i == k)
        return 0;
    const CampaignState& state = GetCampaignState();
    auto slotRecord = [&](int32_t entry) -> const MissionRecord* {
        return entry >= 0 && entry < 4 ? FindMission(state.slotMissions[entry]) : nullptr;
    };
    // Between two nonzero indexes the direction counts: from 2 to 3 reads value6 of the mission in
    // slot 1, from 3 to 2 reads value5 of the one in slot 2.
    if (i != 0 && k != 0) {
        const MissionRecord* record = slotRecord(i - 1);
        if (!record)
            return 0;
        switch (k) {
        case 1:
            return record->value4;
        case 2:
            return record->value5;
        case 3:
            return record->value6;
        }
        return 0;
    }
    const MissionRecord* record = slotRecord(0);
    if (!record)
        return 0;
    // With index 0 at either end the mission in slot 0 decides and direction does not matter: 0 to
    // 3 and 3 to 0 both give extra[0].
    switch (i != 0 ? i : k) {
    case 1:
        return record->value5;
    case 2:
        return record->value6;
    case 3:
        return record->extra[0];
    }
    return 0;
}

int32_t SaveCampaign(CArchive& archive)
{
    const CampaignState& state = GetCampaignState();
    archive.WriteI32(state.currentMission).WriteI32(state.missionChoiceOffered);
    archive.WriteU32(uint32_t(state.missions.size())).WriteI32(state.growthStep);
    for (const MissionRecord& record : state.missions)
        WriteMission(archive, record);
    for (uint32_t period : state.timerPeriods)
        archive.WriteU32(period);
    archive.WriteI32(state.startRequest);
    if (!CScriptObject::Save(archive, state.script))
        return 0;
    archive.WriteU32(state.availableWorlds).WriteI32(state.switchRequested).WriteI32(state.switchSendsMoney);
    archive.WriteI32(state.aiLevel);
    for (int32_t mission : state.slotMissions)
        archive.WriteI32(mission);
    archive.WriteI32(state.campaignStage).WriteI32(state.lastMissionResult);
    return 1;
}

int32_t LoadCampaign(CArchive& archive)
{
    EndCampaign();
    CampaignState& state = GetCampaignState();
    archive.ReadI32(state.currentMission).ReadI32(state.missionChoiceOffered);
    // A bad list is emptied and marked in the archive, but the function goes on, so its result
    // alone does not report the damage.
    if (!LoadMissions(archive, state)) {
        archive.SetState(kStreamMisuse);
        state.missions.clear();
    }
    for (uint32_t& period : state.timerPeriods)
        archive.ReadU32(period);
    archive.ReadI32(state.startRequest);
    if (!CScriptObject::Load(archive, state.script, nullptr))
        return 0;
    archive.ReadU32(state.availableWorlds).ReadI32(state.switchRequested).ReadI32(state.switchSendsMoney);
    archive.ReadI32(state.aiLevel);
    for (int32_t& mission : state.slotMissions)
        archive.ReadI32(mission);
    archive.ReadI32(state.campaignStage).ReadI32(state.lastMissionResult);
    return 1;
}
