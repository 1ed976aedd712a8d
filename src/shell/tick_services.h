// The least of the tick pacing that the session's mode changes and the game step need: the game rate, the
// frame rates, the run event and whether the tick thread runs. The frame loop and tick thread replace these
// bodies with the real pacing; until then they only keep the values.
#pragma once
#include <cstdint>

// Game ticks a second ("GameRate", 20 by default).
int32_t GetGameRate();
// Re-arms the tick clock at the rate.
void SetGameRate(int32_t rate);
int32_t GetGraphRate();
// The frame rate and the lowest frame rate the tick thread's catch-up keeps.
void SetFrameRates(int32_t graphRate, int32_t minRate);
int32_t GetMinFrameRate();
// Starts the tick thread (run) or stops it.
void StartGameTickThread(bool run);
bool IsGameTickThreadRunning();
// The game is not paused.
void SetTickRunEvent();
