// The cheat mode's switches: the mode itself, the gate of the debug and cheat console commands that change a
// running game, the research switches that the sides read each research step and the renderer's switch that
// shows every object. The cheat commands set them; every game start clears them.
#pragma once
#include <cstdint>

// Nonzero while cheat mode is on.
extern int32_t CheatMode;
// Nonzero: every side's current research completes at its next research step without payment.
extern int32_t InstantResearchAll;
// The same for human sides only.
extern int32_t InstantResearchHuman;
// Nonzero: the scene draws every object of the drawn layer, also those the local side does not see.
extern int32_t ShowAllObjects;

// Whether the cheat console commands may act: not a network game, cheat mode on and a game view present.
bool CheatCommandsAllowed();
// Cheat mode off and the switches of the cheat commands back to their start values; the minimap's info layer
// back to 0. Every campaign, skirmish and network game start calls it.
void ResetCheatState();
