#include "shell/campaign_services.h"

namespace {

int32_t autosaves = 0;

} // namespace

void CampaignTearDown() {}
void CampaignClear() {}
void CampaignClearMissions() {}
void CampaignPendingSave() {}
void CampaignTimers(uint32_t) {}

void Autosave()
{
    ++autosaves;
}

int32_t AutosaveCount()
{
    return autosaves;
}

int32_t SaveGame(const char*, const char*, int32_t)
{
    return 0;
}

int32_t LoadGame(const char*, int32_t)
{
    return 0;
}
