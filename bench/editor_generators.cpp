// The editor's relief generators on a whole 256 x 256 map: one inverse transform of 256 x 256 complex values
// (goal under 1 s) and the noise relief of 8 octaves (goal under 1 s).
#include "editor/editor.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_FourierTransform256(benchmark::State& state)
{
    std::vector<float> data(256 * 256 * 2);
    CClassicRandom random;
    for (float& v : data)
        v = float(random.Draw()) / 32767.0f;
    const int32_t lengths[2] = {256, 256};
    for (auto _ : state) {
        FourierTransformND(data.data(), data.size(), lengths, 2, 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FourierTransform256)->Unit(benchmark::kMillisecond);

void BM_NoiseTerrain8Octaves(benchmark::State& state)
{
    CWorld world;
    world.left = 0, world.top = 0, world.right = kMapSize, world.bottom = kMapSize;
    for (auto _ : state)
        EditorNoiseTerrain(world, 8, 1000.0f, 0.355f, 1);
}
BENCHMARK(BM_NoiseTerrain8Octaves)->Unit(benchmark::kMillisecond);

} // namespace
