// The game step's companions: the full-update request and the time of day.
#pragma once
#include <cstdint>

// The next game step runs every periodic update.
void RequestFullUpdate();
// Moves the game clock forward to the time of day t (0 to 255, 64 ticks a step), the next day when that time
// has passed today.
void SetTimeOfDay(int32_t t);
// The update flags a step at this clock hands on: 1 every 19th tick, 2 every 21st, all three on a full update.
uint32_t UpdateFlagsFor(uint32_t clock, bool fullUpdate);
