// Monotonic time for the game's timers. The "processor clock" that timing code reads stands for the
// time-stamp counter; here it is monotonic nanoseconds, so it runs at 1,000,000 ticks per millisecond.
#pragma once
#include <cstdint>

namespace plat {

// Nanoseconds on the monotonic clock since an arbitrary start.
uint64_t MonotonicNanoseconds();

// The processor clock: same source as MonotonicNanoseconds.
uint64_t ReadTimeStamp();
constexpr uint64_t kTimeStampTicksPerMs = 1000000;

// The performance counter and its frequency (ticks per second).
uint64_t QueryPerformanceCounter();
uint64_t QueryPerformanceFrequency();

// Milliseconds since an arbitrary start, wrapping at 2^32 like the tick count the game keeps.
uint32_t TickCountMs();

void SleepMs(uint32_t ms);

} // namespace plat
