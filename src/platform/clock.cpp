/*
 * Serves all time readings from one monotonic clock, and sleeps for given times.
 */
#include "platform/clock.h"

#include <ctime>

namespace plat {

uint64_t MonotonicNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

uint64_t ReadTimeStamp()
{
    return MonotonicNanoseconds();
}

uint64_t QueryPerformanceCounter()
{
    return MonotonicNanoseconds();
}

uint64_t QueryPerformanceFrequency()
{
    return 1000000000ull;
}

uint32_t TickCountMs()
{
    return uint32_t(MonotonicNanoseconds() / 1000000ull);
}

void SleepMs(uint32_t ms)
{
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // An interrupted nanosleep writes the remaining time back into ts, so the loop sleeps just the
    // rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

} // namespace plat
