// The generator of the effect code. It is part of the lockstep state: effects draw from it in the same order on
// every machine, and nothing else may draw from it, so that effects never disturb the game's own generator.
#pragma once
#include <cstdint>

// The state: state x 214013 + 2531011 (mod 2^32) at each draw; 1 at start-up.
uint32_t& EffectRandomSeed();
// One draw, 0 to 32767.
int32_t EffectRandom();
// Back to 1, as every machine does when a network game starts.
void ResetEffectRandomSeed();
