/*
 * Decides when a periodic script timer fires and passes one numbered call with four values to the
 * campaign script first, then to the mission scripts in array order.
 */
#include "script/campaign_calls.h"

#include "script/script_handlers.h"
#include "script/script_object.h"

bool IsScriptTimerDue(uint32_t tick, int32_t period)
{
    // Tick 0 is due for any positive period; with period 30, so are 30 and 60.
    return period > 0 && tick % static_cast<uint32_t>(period) == 0;
}

void CallCampaignFunction(CScriptObject* campaign, CScriptObject* const* missions, uint32_t missionCount, int32_t k,
                          int32_t a, int32_t b, int32_t c, int32_t d)
{
    if (k < 0 || k > 8)
        return;
    const uint32_t ua = uint32_t(a), ub = uint32_t(b), uc = uint32_t(c), ud = uint32_t(d);
    if (campaign)
        campaign->CallFunction4(kScriptCampaignFunctionCall0 + uint32_t(k), ua, ub, uc, ud);
    for (uint32_t i = 0; missions && i < missionCount; ++i)
        if (missions[i])
            missions[i]->CallFunction4(kScriptMissionFunctionCall0 + uint32_t(k), ua, ub, uc, ud);
}
