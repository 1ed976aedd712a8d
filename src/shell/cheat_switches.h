// The least of the cheat mode: the switch that the cheat codes turn on, the gate of the debug console commands
// that change a running game, and the research switches that the sides read each research step. The cheat
// commands set them; every game start clears them.
#pragma once
#include <cstdint>

// Nonzero while cheat mode is on.
extern int32_t CheatMode;
// Nonzero: every side's current research completes at its next research step without payment.
extern int32_t InstantResearchAll;
// The same for human sides only.
extern int32_t InstantResearchHuman;

// Whether the cheat console commands may act: not a network game, cheat mode on and a game view present.
bool CheatCommandsAllowed();
