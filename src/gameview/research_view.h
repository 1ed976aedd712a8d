// What the game view tells the open research list or tree: its tick, a completed research, a change of the
// side's research centres and a change of the pause.
#pragma once
#include <cstdint>

class CGameView;

void TickResearchView(CGameView& view);
void ResearchViewCompleted(CGameView& view, int32_t research);
void ResearchViewCentresChanged(CGameView& view);
// The pause changes to `paused` (the paused notes follow it).
void ResearchViewPauseChanged(CGameView& view, int32_t paused);
