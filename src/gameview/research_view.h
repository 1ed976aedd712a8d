// What the game view tells its open full-screen dialog: the research list or tree its tick, a completed research,
// a change of the side's research centres and a change of the pause; the unit designer its tick and a completed
// research (it follows the pause itself).
#pragma once
#include <cstdint>

class CGameView;

void TickResearchView(CGameView& view);
void ResearchViewCompleted(CGameView& view, int32_t research);
void ResearchViewCentresChanged(CGameView& view);
// The pause changes to `paused` (the paused notes follow it).
void ResearchViewPauseChanged(CGameView& view, int32_t paused);
