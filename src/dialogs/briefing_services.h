// The briefing screen's pending flag: set when a mission has a briefing to open, cleared when a campaign ends.
// The briefing screen completes this.
#pragma once

void SetPendingBriefing();
bool IsBriefingPending();
void ClearPendingBriefing();
