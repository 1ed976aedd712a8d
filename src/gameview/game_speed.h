// The game speed steps: up 5 to at most 50, down 5 to at least 5, and the default 20. Each answers the rate in
// force afterwards. The first four leave a network game alone: there the rate changes only through the network
// commands, so that every machine changes it at the same turn.
#pragma once
#include <cstdint>

uint32_t IncreaseGameSpeed();
uint32_t DecreaseGameSpeed();
uint32_t ResetGameSpeed();
// The options dialog's rate.
uint32_t SetGameSpeed(uint32_t rate);

uint32_t NetIncreaseGameSpeed();
uint32_t NetDecreaseGameSpeed();
uint32_t NetResetGameSpeed();
