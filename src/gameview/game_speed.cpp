#include "gameview/game_speed.h"

#include "shell/game_timing.h"

#include <algorithm>

uint32_t NetIncreaseGameSpeed()
{
    SetGameRate(std::min<uint32_t>(GameRate.load() + 5, 50));
    return GameRate.load();
}

uint32_t NetDecreaseGameSpeed()
{
    const uint32_t rate = GameRate.load();
    SetGameRate(rate >= 10 ? rate - 5 : 5);
    return GameRate.load();
}

uint32_t NetResetGameSpeed()
{
    SetGameRate(20);
    return GameRate.load();
}
