// The loading screen's progress: loaders advance it by numbered steps whose weights the session sets for the
// level being loaded. Until the loading screen exists the steps are only counted.
#pragma once
#include <cstdint>

// Advances the progress by the weight of a step (1 to 11 are the world loaders').
void AdvanceProgress(int32_t step);
// How often each step was advanced since the last reset (tests read it); steps outside 0..15 read 0.
int32_t ProgressStepCount(int32_t step);
void ResetProgress();
