/*
 * Keeps the rates that pace ticks and frames, together with the clock-count periods derived from
 * them. InitGameTiming fills in every value from the game clock's CountsPerMs; later the setters
 * change a rate and recompute its period through PeriodOfRate. AdjustTickPeriod works differently:
 * it bends TickPeriod while leaving GameRate alone, and the next SetGameRate wipes that drift out.
 */
#include "shell/game_timing.h"

#include "net/net_services.h"
#include "shell/game_clock.h"

#include <algorithm>

std::atomic<uint32_t> GameRate{20};
std::atomic<uint32_t> GraphRate{20};
std::atomic<uint32_t> GraphMinRate{5};

std::atomic<uint64_t> TickPeriod{0};
std::atomic<uint64_t> FramePeriod{0};
std::atomic<uint64_t> MinFramePeriod{0};
std::atomic<uint64_t> NextTickTime{0};
std::atomic<uint64_t> FrameStartTime{0};
std::atomic<uint32_t> TickClockRearm{0};
std::atomic<uint32_t> FrameCount{0};

void InitGameTiming()
{
    GameRate = 20;
    GraphRate = 20;
    GraphMinRate = 5;
    const uint64_t perMs = GameClock().CountsPerMs();
    FramePeriod = perMs * 50;
    MinFramePeriod = perMs * 200;
    TickPeriod = perMs * 50;
    NextTickTime = 0;
    FrameStartTime = 0;
    TickClockRearm = 0;
    FrameCount = 0;
}

uint64_t PeriodOfRate(uint32_t rate)
{
    return uint64_t(GameClock().CountsPerMs()) * 1000 / std::max<uint32_t>(rate, 1);
}

void SetGameRate(uint32_t rate)
{
    rate = std::max<uint32_t>(rate, 1);
    GameRate = rate;
    TickPeriod = PeriodOfRate(rate);
    // Raised after TickPeriod is stored, so a thread that sees the flag also reads the new period.
    TickClockRearm = 1;
    NetSetTurnTiming(TickPeriod.load());
}

void SetFrameRates(int32_t frameRate, int32_t minimumFrameRate)
{
    GraphRate = static_cast<uint32_t>(std::max(frameRate, 1));
    GraphMinRate = static_cast<uint32_t>(std::max(minimumFrameRate, 1));
    FramePeriod = PeriodOfRate(GraphRate);
    MinFramePeriod = PeriodOfRate(GraphMinRate);
}

void SetFrameLock(int32_t flag)
{
    MinFramePeriod = flag ? 0 : PeriodOfRate(GraphMinRate);
}

uint64_t AdjustTickPeriod(int32_t nudge, int32_t limit)
{
    // A limit of 1000 or more would divide by zero below; a negative one would swap the bounds.
    limit = std::clamp(limit, 0, 999);
    const uint64_t perMs = GameClock().CountsPerMs();
    const uint64_t rate = std::max<uint32_t>(GameRate.load(), 1);
    // With GameRate 20 and a limit of 100, the period may run from about 45.5 ms (fastest) to 55.6
    // ms (slowest), around the nominal 50 ms.
    const uint64_t slowest = perMs * 1000000 / ((1000 - uint64_t(limit)) * rate);
    const uint64_t fastest = perMs * 1000000 / ((1000 + uint64_t(limit)) * rate);
    const int64_t period = static_cast<int64_t>(TickPeriod.load());
    // The nudge builds on the current period, so repeated calls add up until a bound stops them.
    const int64_t proposed = period + period * nudge / 1000;
    uint64_t result = static_cast<uint64_t>(std::max<int64_t>(proposed, 0));
    if (proposed < 0 || result < fastest)
        result = fastest;
    else if (result > slowest)
        result = slowest;
    TickPeriod = result;
    return result;
}
