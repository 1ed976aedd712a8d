// The terrain derivation over a whole 256 by 256 world (a level load derives both layers once), and over the
// small rectangle that a building or a brush stroke changes.
#include "editor/editor.h"
#include "foundation/vector_stream.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

namespace {

uint16_t Code(int a, int b, int c, int d)
{
    return uint16_t(a << 9 | b << 6 | c << 3 | d);
}

// Tiles for every mix of rock, soil and sand, two of each plain class; rolling ground with a lake and a tunnel.
struct TerrainCellsMap
{
    TerrainCellsMap()
    {
        TerrainSet set;
        set.textureSet = "BENCH";
        const int mix[3] = {1, 3, 5};
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < 8; ++c)
                set.codes.push_back(Code(c, c, c, c));
        for (int a : mix)
            for (int b : mix)
                for (int c : mix)
                    for (int d : mix)
                        set.codes.push_back(Code(a, b, c, d));
        std::vector<uint8_t> bytes;
        CVectorStream out(bytes, kStreamWrite);
        WriteTerrainBody(out, set);
        out.Close();
        TerrainSet back;
        CVectorStream in(bytes, kStreamRead);
        ReadTerrainBody(in, kTerrainChunk, "Terrains\\BENCH.dat", back);
        InstallTerrain(plat::Guid{}, std::move(back));

        world.CreateGrids(256, 256, 0, 0);
        CClassicRandom random;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                int h = 2048 + ((x * 37 + y * 11) % 300) + random.Draw() % 40;
                if ((x - 128) * (x - 128) + (y - 100) * (y - 100) < 400)
                    h = 1800;
                HeightGrid.At(x, y) = uint16_t(h);
                TerrainGrid.At(x, y) = uint8_t(mix[random.Draw() % 3]);
                LiquidGrid.At(x, y) = (x - 128) * (x - 128) + (y - 100) * (y - 100) < 500 ? 1900 : 0;
                CellGrid.At(x, y) = (x > 60 && x < 90 && y > 150 && y < 160) ? uint32_t(kCellTunnelLevel) : 0u;
            }
    }
    CWorld world;
};

void BM_DeriveWholeWorld(benchmark::State& state)
{
    TerrainCellsMap map;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeTerrainCells(map.world, 0, 0, 256, 256, 0));
        benchmark::DoNotOptimize(ComputeTerrainCells(map.world, 0, 0, 256, 256, 1));
    }
}
BENCHMARK(BM_DeriveWholeWorld)->Unit(benchmark::kMillisecond);

void BM_DeriveBuildingArea(benchmark::State& state)
{
    TerrainCellsMap map;
    ComputeTerrainCells(map.world, 0, 0, 256, 256, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeTerrainCells(map.world, 118, 118, 126, 126, 0));
}
BENCHMARK(BM_DeriveBuildingArea)->Unit(benchmark::kMicrosecond);

} // namespace
