// Calls into campaign and mission scripts that the campaign and mission steps and the campaign natives share.
#pragma once

#include <cstdint>

class CScriptObject;

// Whether a timer of the given period is due at this tick. A period of 0 or below is off: no step ever divides
// by it.
bool IsScriptTimerDue(uint32_t tick, int32_t period);

// CallCampaignFunction with k from 0 to 8: campaign function 11 + k, then function 14 + k of each mission script,
// each with the four values (k = 8 reaches functions 19 and 22, which only scripts that define them answer).
// Other k call nothing. Missing scripts are skipped.
void CallCampaignFunction(CScriptObject* campaign, CScriptObject* const* missions, uint32_t missionCount, int32_t k,
                          int32_t a, int32_t b, int32_t c, int32_t d);
