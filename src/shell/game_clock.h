// The clock the frame loop and the game-tick thread pace themselves on. The program runs on the processor
// clock; tests put a clock of their own in its place so that pacing can be checked without real time passing.
#pragma once
#include <cstdint>

namespace plat {
class Event;
}

class CGameClock
{
public:
    virtual ~CGameClock() = default;
    // The time stamp, in counts.
    virtual uint64_t Now() = 0;
    // Counts per millisecond (measured once for the processor clock); never 0.
    virtual uint32_t CountsPerMs() = 0;
    // Sleeps for ms milliseconds; 0 gives up the rest of the time slice.
    virtual void Sleep(uint32_t ms) = 0;
    // Waits up to ms milliseconds for the event; true when it is set.
    virtual bool WaitEvent(plat::Event& event, uint32_t ms) = 0;
};

// The clock in use: the processor clock unless a test has put another one in.
CGameClock& GameClock();
// Puts a clock in place (nullptr: the processor clock again). Only while no tick thread or frame loop runs.
void SetGameClock(CGameClock* clock);
