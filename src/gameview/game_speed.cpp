/*
 * Reads and sets the one shared GameRate. Outside network mode the plain steps forward to their
 * Net counterparts; in it they just report the rate.
 */
#include "gameview/game_speed.h"

#include "shell/game_mode_link.h"
#include "shell/game_timing.h"

#include <algorithm>

namespace {

bool NetworkMode()
{
    return CurrentGameMode() == kGameModeNetwork;
}

} // namespace

uint32_t IncreaseGameSpeed()
{
    return NetworkMode() ? GameRate.load() : NetIncreaseGameSpeed();
}

uint32_t DecreaseGameSpeed()
{
    return NetworkMode() ? GameRate.load() : NetDecreaseGameSpeed();
}

uint32_t ResetGameSpeed()
{
    return NetworkMode() ? GameRate.load() : NetResetGameSpeed();
}

uint32_t SetGameSpeed(uint32_t rate)
{
    if (!NetworkMode())
        SetGameRate(rate);
    return GameRate.load();
}

uint32_t NetIncreaseGameSpeed()
{
    SetGameRate(std::min<uint32_t>(GameRate.load() + 5, 50));
    return GameRate.load();
}

uint32_t NetDecreaseGameSpeed()
{
    const uint32_t rate = GameRate.load();
    // Testing before subtracting keeps the unsigned rate from wrapping: 12 gives 7, 9 gives 5, and
    // 3 is raised to 5.
    SetGameRate(rate >= 10 ? rate - 5 : 5);
    return GameRate.load();
}

uint32_t NetResetGameSpeed()
{
    SetGameRate(20);
    return GameRate.load();
}
