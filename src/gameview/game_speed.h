// The game speed steps that the network speed commands take: up 5 to at most 50, down 5 to at least 5, and the
// default 20. Each answers the rate in force afterwards.
#pragma once
#include <cstdint>

uint32_t NetIncreaseGameSpeed();
uint32_t NetDecreaseGameSpeed();
uint32_t NetResetGameSpeed();
