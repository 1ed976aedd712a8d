// The session's view of the tick pacing: the rates as plain numbers and the run event. The pacing itself is
// the game-tick thread's (game_tick.h, game_timing.h).
#pragma once
#include "shell/game_tick.h"
#include "shell/game_timing.h"

#include <cstdint>

// Game ticks a second ("GameRate", 20 by default).
int32_t GetGameRate();
int32_t GetGraphRate();
// The lowest frame rate the tick thread's catch-up keeps ("GraphMinRate").
int32_t GetMinFrameRate();
// The game is not paused.
void SetTickRunEvent();
