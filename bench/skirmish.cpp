// The whole skirmish of four computer sides on the sample data (the end-to-end test's game), 20,000 ticks on one
// thread: the mean, 99th-percentile and largest cost of a tick over the thousand ticks up to tick 2,000, 10,000
// and 20,000, the mean and the largest of all, and the process's peak memory. Goal: a mean under 2 ms and no tick
// over 10 ms. The argument is the number of combat units each side has on the map besides what the game gives it
// (Skirmish20000/0 the plain game, Skirmish20000/2000 the crowded game of 8,000): run one with
// --benchmark_filter=Skirmish20000/2000.
#include "shell/saved_game.h"
#include "skirmish_bench.h"
#include "skirmish_game.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using skirmish_bench::ThreadCpuMs;

struct Window
{
    uint32_t last;
    double meanMs = 0, p99Ms = 0, maxMs = 0;
};

void Skirmish20000(benchmark::State& state)
{
    // The game's tables live once in a process and end with the skirmish.
    static bool played = false;
    if (std::exchange(played, true)) {
        state.SkipWithError("one skirmish a process: pick one with --benchmark_filter");
        return;
    }
    std::string root;
    if (const std::string error = skirmish_bench::StartBenchSkirmish("vantrel_bench_skirmish", root); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int32_t perSide = int32_t(state.range(0));
    const int32_t added = AddSkirmishUnits(perSide);
    if (perSide > 0 && added < 4 * perSide * 9 / 10) {
        FinishSkirmishProcess();
        state.SkipWithError("the map took too few of the units");
        return;
    }
    constexpr uint32_t kTicks = 20000;
    std::vector<double> costs; // ms per tick
    costs.reserve(kTicks);
    // The dearest tick that autosaved, and the dearest tick in this thread's processor time: on a shared
    // machine the clock also counts the time that other processes took.
    double autosaveMs = 0, autosaveCpuMs = 0, maxCpuMs = 0, otherMaxMs = 0, otherMaxCpuMs = 0, totalCpuMs = 0;
    uint32_t maxCpuTick = 0, otherMaxTick = 0, otherMaxCpuTick = 0;
    std::vector<std::pair<uint32_t, double>> overGoal; // ticks over 10 ms of processor time
    // VANTREL_BENCH_TICK_COSTS=<file> writes every tick's processor time, to compare kinds of ticks (the sight
    // scans' ticks, the script handlers' ticks) between builds on a busy machine.
    std::vector<double> cpuCosts;
    cpuCosts.reserve(kTicks);
    const char* markEnv = std::getenv("VANTREL_BENCH_MARK_TICK");
    const uint32_t markTick = markEnv ? uint32_t(std::strtoul(markEnv, nullptr, 10)) : 0;
    for (auto _ : state) {
        for (uint32_t tick = 1; tick <= kTicks; ++tick) {
            const int32_t saves = AutosaveCount();
            const double cpuStart = ThreadCpuMs();
            const auto start = std::chrono::steady_clock::now();
            StepSkirmish();
            const auto end = std::chrono::steady_clock::now();
            // Read before the bookkeeping below, whose first write to its pages after an autosave is a fault.
            const double cpu = ThreadCpuMs() - cpuStart;
            costs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            // Digests of the game along the way, for comparing the play of two builds.
            if (tick % 2500 == 0)
                std::printf("tick %u digest %016llx\n", tick, static_cast<unsigned long long>(SkirmishStateDigest()));
            if (cpu > 10.0)
                overGoal.emplace_back(tick, cpu);
            // For profiles of single ticks (perf record -k CLOCK_MONOTONIC, then perf report --time from,to):
            // VANTREL_BENCH_MARK_TICK=<tick> prints when that tick ran, =slow every tick over 6 ms of processor time.
            if (tick == markTick || (markEnv && std::string(markEnv) == "slow" && cpu > 6.0))
                std::printf("tick %u ran from %.6f to %.6f s\n", tick,
                            std::chrono::duration<double>(start.time_since_epoch()).count(),
                            std::chrono::duration<double>(end.time_since_epoch()).count());
            cpuCosts.push_back(cpu);
            totalCpuMs += cpu;
            if (cpu > maxCpuMs) {
                maxCpuMs = cpu;
                maxCpuTick = tick;
            }
            if (AutosaveCount() != saves) {
                autosaveMs = std::max(autosaveMs, costs.back());
                autosaveCpuMs = std::max(autosaveCpuMs, cpu);
            } else {
                if (costs.back() > otherMaxMs) {
                    otherMaxMs = costs.back();
                    otherMaxTick = tick;
                }
                if (cpu > otherMaxCpuMs) {
                    otherMaxCpuMs = cpu;
                    otherMaxCpuTick = tick;
                }
            }
        }
    }
    Window windows[] = {{2000}, {10000}, {20000}};
    for (Window& w : windows) {
        std::vector<double> slice(costs.begin() + (w.last - 1000), costs.begin() + w.last);
        double sum = 0;
        for (double c : slice)
            sum += c;
        w.meanMs = sum / double(slice.size());
        std::sort(slice.begin(), slice.end());
        w.p99Ms = slice[size_t(double(slice.size()) * 0.99)];
        w.maxMs = slice.back();
        state.counters["mean_ms_" + std::to_string(w.last)] = w.meanMs;
        state.counters["p99_ms_" + std::to_string(w.last)] = w.p99Ms;
        state.counters["max_ms_" + std::to_string(w.last)] = w.maxMs;
    }
    const auto dearest = std::max_element(costs.begin(), costs.end());
    double total = 0;
    for (double c : costs)
        total += c;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["mean_ms_all"] = total / double(costs.size());
    state.counters["max_ms"] = *dearest;
    state.counters["max_tick"] = double(dearest - costs.begin() + 1);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["units_added"] = double(added);
    state.counters["autosave_max_ms"] = autosaveMs;
    state.counters["autosave_max_cpu_ms"] = autosaveCpuMs;
    state.counters["max_cpu_ms"] = maxCpuMs;
    state.counters["max_ms_without_autosave"] = otherMaxMs;
    state.counters["max_cpu_ms_without_autosave"] = otherMaxCpuMs;
    state.counters["mean_cpu_ms_all"] = totalCpuMs / double(costs.size());
    std::printf("%d units added (%d a side asked)\n", added, perSide);
    for (const Window& w : windows)
        std::printf("ticks %u-%u: mean %.3f ms, largest %.3f ms, 99th percentile %.3f ms\n", w.last - 999, w.last,
                    w.meanMs, w.maxMs, w.p99Ms);
    std::printf("all %u ticks: mean %.3f ms, largest %.3f ms at tick %ld (goal: mean under 2 ms, none over 10 ms)\n",
                kTicks, total / double(costs.size()), *dearest, long(dearest - costs.begin() + 1));
    std::printf("dearest tick %ld: %.3f ms; dearest autosave tick %.3f ms; dearest other tick %u: %.3f ms; peak "
                "memory %.1f MB\n",
                long(dearest - costs.begin() + 1), *dearest, autosaveMs, otherMaxTick, otherMaxMs,
                double(usage.ru_maxrss) / 1024.0);
    std::printf("in processor time: mean %.3f ms; dearest tick %u: %.3f ms; dearest autosave tick %.3f ms; dearest "
                "other tick %u: %.3f ms\n",
                totalCpuMs / double(costs.size()), maxCpuTick, maxCpuMs, autosaveCpuMs, otherMaxCpuTick, otherMaxCpuMs);
    std::printf("%zu ticks over 10 ms of processor time:", overGoal.size());
    for (const auto& [tick, ms] : overGoal)
        std::printf(" %u (%.1f)", tick, ms);
    std::printf("\n");
    PrintSkirmishReport(stdout);
    if (const char* costsFile = std::getenv("VANTREL_BENCH_TICK_COSTS"))
        if (FILE* out = std::fopen(costsFile, "w")) {
            for (size_t i = 0; i < cpuCosts.size(); ++i)
                std::fprintf(out, "%zu %.4f\n", i + 1, cpuCosts[i]);
            std::fclose(out);
        }
    // The game's tick thread must stop, or the process waits for it at exit.
    FinishSkirmishProcess();
    std::filesystem::remove_all(root);
}

} // namespace

BENCHMARK(Skirmish20000)->Arg(0)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
