// The least of the cheat mode's research switches that the sides read each research step. The cheat
// commands set them; every game start clears them.
#pragma once
#include <cstdint>

// Nonzero: every side's current research completes at its next research step without payment.
extern int32_t InstantResearchAll;
// The same for human sides only.
extern int32_t InstantResearchHuman;
