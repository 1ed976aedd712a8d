// How evenly the game-tick thread ticks: 1,000 ticks on the real clock, with a frame thread that holds the
// frame semaphore for 5 ms every 50 ms as a drawing frame would. Reports the mean tick interval, its standard
// deviation and the 99th-percentile and largest distance of an interval from the tick period.
#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "foundation/timing.h"
#include "platform/clock.h"
#include "shell/game_tick.h"
#include "shell/game_timing.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr size_t kTicks = 1000;
std::vector<uint64_t> tickTimes;

void RecordTick()
{
    tickTimes.push_back(ReadTimeStamp());
    if (tickTimes.size() == kTicks)
        StartGameTickThread(0); // from the tick thread itself: ends it without waiting
}

void BM_TickJitter(benchmark::State& state)
{
    static const bool registered = CConsoleEntry::InitCommand("Bench.Tick", RecordTick).Register();
    (void)registered;
    const uint32_t rate = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        InitGameTiming();
        SetGameRate(rate);
        CreateTickObjects();
        tickTimes.clear();
        tickTimes.reserve(kTicks);
        CConsole& console = TheConsole();
        console.SetOutput([](const char*) {});
        console.DeleteScheduled("");
        console.Schedule(1, 1, 0, kScheduleRelative, "Bench.Tick");

        std::atomic<bool> framesRun{true};
        std::thread frames([&] {
            while (framesRun) {
                FrameSemaphore().Wait();
                FrameStartTime = ReadTimeStamp();
                plat::SleepMs(5);
                FrameSemaphore().Release();
                plat::SleepMs(45);
            }
        });
        StartGameTickThread(1);
        while (tickTimes.size() < kTicks || IsGameTickThreadRunning())
            plat::SleepMs(10);
        framesRun = false;
        frames.join();
        console.DeleteScheduled("");
    }

    const double perMs = double(CpuTicksPerMs.load() ? CpuTicksPerMs.load() : plat::kTimeStampTicksPerMs);
    const double period = 1000.0 / rate;
    std::vector<double> intervals, deviations;
    for (size_t i = 1; i < tickTimes.size(); ++i) {
        intervals.push_back(double(tickTimes[i] - tickTimes[i - 1]) / perMs);
        deviations.push_back(std::abs(intervals.back() - period));
    }
    double mean = 0;
    for (double v : intervals)
        mean += v;
    mean /= double(intervals.size());
    double variance = 0;
    for (double v : intervals)
        variance += (v - mean) * (v - mean);
    std::sort(deviations.begin(), deviations.end());
    state.counters["period_ms"] = period;
    state.counters["mean_ms"] = mean;
    state.counters["stddev_ms"] = std::sqrt(variance / double(intervals.size()));
    state.counters["p99_dev_ms"] = deviations[deviations.size() * 99 / 100];
    state.counters["max_dev_ms"] = deviations.back();
}

BENCHMARK(BM_TickJitter)->Arg(160)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
