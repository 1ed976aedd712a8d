// The least of the campaign and of saved games that the session and the game step call: the campaign's
// tear-down and clears, its pending end-of-mission save and its timers, the autosave and the console's save and
// load. The campaign and saved-game code complete them.
#pragma once
#include <cstdint>

void CampaignTearDown();
void CampaignClear();
void CampaignClearMissions();
// Runs the end-of-mission save when one was requested.
void CampaignPendingSave();
void CampaignTimers(uint32_t flags);
void Autosave();
int32_t AutosaveCount();
int32_t SaveGame(const char* fileName, const char* description, int32_t keep);
int32_t LoadGame(const char* fileName, int32_t keep);
