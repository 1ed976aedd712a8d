/*
 * Hands out the clock that pacing code runs on: the processor's time stamp with real sleeps, or
 * whichever clock was put in its place. The choice is an atomic pointer, so several threads may
 * ask for it.
 */
#include "shell/game_clock.h"

#include "foundation/timing.h"
#include "platform/clock.h"
#include "platform/thread.h"

#include <atomic>
#include <thread>

namespace {

class CProcessorClock final : public CGameClock
{
public:
    uint64_t Now() override { return ReadTimeStamp(); }
    uint32_t CountsPerMs() override
    {
        // Measured on first need. Should measuring still leave 0, the platform's constant steps
        // in, because callers divide by the result.
        if (CpuTicksPerMs.load() == 0)
            MeasureCpuSpeed();
        uint32_t counts = CpuTicksPerMs.load();
        return counts ? counts : static_cast<uint32_t>(plat::kTimeStampTicksPerMs);
    }
    void Sleep(uint32_t ms) override
    {
        if (ms == 0)
            std::this_thread::yield();
        else
            plat::SleepMs(ms);
    }
    bool WaitEvent(plat::Event& event, uint32_t ms) override { return event.Wait(ms); }
};

CProcessorClock processorClock;
std::atomic<CGameClock*> currentClock{nullptr};

} // namespace

CGameClock& GameClock()
{
    CGameClock* clock = currentClock.load();
    return clock ? *clock : processorClock;
}

void SetGameClock(CGameClock* clock)
{
    currentClock.store(clock);
}
