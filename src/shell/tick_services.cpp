/*
 * Hands out the pacing rates as signed integers, loaded afresh at each call, and sets the run
 * event.
 */
#include "shell/tick_services.h"

int32_t GetGameRate()
{
    return static_cast<int32_t>(GameRate.load());
}

int32_t GetGraphRate()
{
    return static_cast<int32_t>(GraphRate.load());
}

int32_t GetMinFrameRate()
{
    return static_cast<int32_t>(GraphMinRate.load());
}

void SetTickRunEvent()
{
    TickRunEvent().Set();
}
