// What start-up, the frame loop and the game-tick thread need of the sound output: its start with the
// settings, its stop and one update of the sound state. Until the mixer is built these only keep the state.
#pragma once
#include <cstdint>

// Starts the output; 0 when the frequency is neither 22050 nor 44100. soundType is the setting less one.
int StartSound(uint32_t frequency, uint32_t soundType, uint32_t hardwareChannels, uint32_t softwareChannels);
void StopSound();
bool IsSoundStarted();
// One update of the sound state: from the tick thread, or from the frame loop while no ticks run.
void UpdateSound(uint32_t flags);
// Updates run (the least form counts them).
uint32_t SoundUpdateCount();
