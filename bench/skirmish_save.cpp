// The autosave of the crowded skirmish (four sides with 2,000 combat units each besides what the game gives
// them): the game is played up to its first autosave, then autosaved again and again between ticks. What an
// autosave costs the tick that takes it is the game written to memory; the file is compressed and written on a
// thread of its own, so this counts the processor time of the tick's thread only. Goal: no tick over 10 ms.
// Run it alone: --benchmark_filter=SkirmishAutosave.
#include "shell/saved_game.h"
#include "skirmish_bench.h"
#include "skirmish_game.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace skirmish_save {

using skirmish_bench::ThreadCpuMs;

// The page faults of this thread so far: memory written for the first time costs the tick one every 4 KB.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

void SkirmishAutosave(benchmark::State& state)
{
    static bool played = false;
    if (std::exchange(played, true)) {
        state.SkipWithError("one skirmish a process: pick one with --benchmark_filter");
        return;
    }
    std::string root;
    if (const std::string error = skirmish_bench::StartBenchSkirmish("vantrel_bench_save", root); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int32_t perSide = int32_t(state.range(0));
    AddSkirmishUnits(perSide);
    // The game's own first autosave, from its tick.
    double gameSaveCpuMs = 0, tickBeforeCpuMs = 0;
    uint32_t ticks = 0;
    long faults = 0;
    while (AutosaveCount() == 0 && ticks < 20000) {
        const long faultsBefore = MinorFaults();
        const double start = ThreadCpuMs();
        StepSkirmish();
        ++ticks;
        (AutosaveCount() != 0 ? gameSaveCpuMs : tickBeforeCpuMs) = ThreadCpuMs() - start;
        faults = MinorFaults() - faultsBefore;
    }
    std::vector<double> costs;
    for (auto _ : state) {
        const double start = ThreadCpuMs();
        Autosave();
        costs.push_back(ThreadCpuMs() - start);
    }
    std::sort(costs.begin(), costs.end());
    const double median = costs.empty() ? 0 : costs[costs.size() / 2];
    // The file is in place once the writer is done.
    FinishPendingSave(true);
    std::error_code failed;
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/output", failed))
        if (entry.is_regular_file() && entry.path().filename().string().starts_with("099999"))
            bytes = entry.file_size();
    state.counters["game_autosave_cpu_ms"] = gameSaveCpuMs;
    state.counters["autosave_cpu_ms_median"] = median;
    state.counters["file_bytes"] = double(bytes);
    std::printf(
        "first autosave at tick %u: %.3f ms of processor time, %ld page faults (the tick before it %.3f ms); %zu more "
        "between ticks: median %.3f ms, least %.3f ms; file %ju bytes (goal: no tick over 10 ms)\n",
        ticks, gameSaveCpuMs, faults, tickBeforeCpuMs, costs.size(), median, costs.empty() ? 0 : costs.front(), bytes);
    FinishSkirmishProcess();
    std::filesystem::remove_all(root);
}

} // namespace skirmish_save

BENCHMARK(skirmish_save::SkirmishAutosave)->Arg(2000)->Iterations(20)->Unit(benchmark::kMillisecond);
