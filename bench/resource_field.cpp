// The harvester's field under the unit panel, summed every tick: a large field of the whole 256 by 256 map and a
// typical one of 12 by 12 cells.
#include "world/resource_field.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SumResourceFieldWholeMap(benchmark::State& state)
{
    DetailGrid.Fill(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(SumResourceField(128, 128, 0, 0, kMapSize, kMapSize));
    DetailGrid.Fill(0);
}
BENCHMARK(BM_SumResourceFieldWholeMap);

void BM_SumResourceFieldTypical(benchmark::State& state)
{
    DetailGrid.Fill(0);
    DetailGrid.FillRect(100, 100, 112, 112, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(SumResourceField(105, 105, 0, 0, kMapSize, kMapSize));
    DetailGrid.Fill(0);
}
BENCHMARK(BM_SumResourceFieldTypical);

} // namespace
