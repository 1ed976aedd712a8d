// The rates and clock values that pace game ticks and frames. Clock values are time-stamp counts of the game
// clock (game_clock.h); periods are counts between two ticks or two frame starts. Every value here is shared
// by the main thread and the game-tick thread, so each is atomic.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> GameRate;     // game ticks a second (20)
extern std::atomic<uint32_t> GraphRate;    // frames a second (20)
extern std::atomic<uint32_t> GraphMinRate; // the lowest frame rate that catching-up ticks must leave (5)

extern std::atomic<uint64_t> TickPeriod;     // counts between ticks
extern std::atomic<uint64_t> FramePeriod;    // counts between frame starts
extern std::atomic<uint64_t> MinFramePeriod; // 0: frames and ticks alternate one to one
extern std::atomic<uint64_t> NextTickTime;   // when the next tick is due
extern std::atomic<uint64_t> FrameStartTime; // start of the last frame
extern std::atomic<uint32_t> TickClockRearm; // 1: the next tick restarts the tick schedule from now
extern std::atomic<uint32_t> FrameCount;     // frames run

// The start values: 20 ticks and 20 frames a second, a 200 ms bound on catching up, nothing run yet.
void InitGameTiming();

// counts-per-ms x 1000 / rate. A rate of 0 counts as 1: the console lets 0 through and a period must exist.
uint64_t PeriodOfRate(uint32_t rate);

// The highest tick rate the console takes; a host can publish no other, so a network start must hold 1 to it.
constexpr uint32_t kMaxGameRate = 160;

// Sets the tick rate (0 counts as 1), its period, re-arms the tick clock and tells the network layer.
void SetGameRate(uint32_t rate);
// Sets the frame rate and the minimum frame rate (each 0 counts as 1) and their periods.
void SetFrameRates(int32_t frameRate, int32_t minimumFrameRate);
// 1: frames and ticks alternate one to one (the frame capture); 0: back to the bound GraphMinRate gives.
void SetFrameLock(int32_t flag);
// Nudges the tick period by `nudge` per mille, kept within `limit` per mille of the GameRate period (limit
// is held below 1000). Returns the new period.
uint64_t AdjustTickPeriod(int32_t nudge, int32_t limit);
