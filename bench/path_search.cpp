// Path search on a 256 by 256 map: unit path requests (short, across the map, toward an unreachable goal), the
// flyers' flood fill on an open and a maze map, and the full region rebuild.
#include "world/path_search.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

namespace {

const uint16_t kGroundCosts[16] = {10, 12, 8, 8, 8, 8, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0};
const uint16_t kOccupancyCosts[8] = {0, 0xFFFF, 0xFFFF, 0xFFFF, 5, 0xFFFF, 0xFFFF, 0xFFFF};

bool Enterable(int x, int y)
{
    return CCellWordGrid::Contains(x, y) && CellKind(CellGrid.Get(x, y)) < 11;
}

// Cells of kind 11 where wall(x, y) says so, kind 0 elsewhere; edges open between enterable cells, diagonals
// only when both cells beside them are enterable.
template <class Wall> void DrawMap(Wall wall)
{
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x)
            CellGrid.At(x, y) = wall(x, y) ? 11u : 0u;
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x) {
            uint32_t& word = CellGrid.At(x, y);
            if (!Enterable(x, y))
                continue;
            if (Enterable(x, y - 1))
                word |= CellEdgeBit(0, kEdgeNorth);
            if (Enterable(x - 1, y))
                word |= CellEdgeBit(0, kEdgeWest);
            if (Enterable(x - 1, y - 1) && Enterable(x - 1, y) && Enterable(x, y - 1))
                word |= CellEdgeBit(0, kEdgeNorthWest);
            if (Enterable(x + 1, y - 1) && Enterable(x + 1, y) && Enterable(x, y - 1))
                word |= CellEdgeBit(0, kEdgeNorthEast);
        }
    UpdateRegionsInWorld(0, 0, kMapSize, kMapSize, 0, 0, kMapSize, kMapSize, 0);
}

bool OpenWithBox(int x, int y)
{
    // A closed square ring around (200, 60) holds the unreachable goal.
    const bool ring = (x >= 190 && x <= 210 && (y == 50 || y == 70)) || (y >= 50 && y <= 70 && (x == 190 || x == 210));
    return ring || x == 0 || y == 0 || x == kMapSize - 1 || y == kMapSize - 1;
}

// Walls every eighth column, each with one gap, alternately at the top and the bottom.
bool Maze(int x, int y)
{
    if (x == 0 || y == 0 || x == kMapSize - 1 || y == kMapSize - 1)
        return true;
    if (x % 8 != 4)
        return false;
    return (x / 8) % 2 == 0 ? y > 3 : y < kMapSize - 4;
}

void FindPathBench(benchmark::State& state, bool (*wall)(int, int), int x, int y, int gx, int gy)
{
    DrawMap(wall);
    CRegionArray path;
    StepSequence steps = 0;
    for (auto _ : state) {
        path.RemoveAll();
        steps = FindPath(x, y, 0, gx, gy, 0, 0, kGroundCosts, kOccupancyCosts, path);
        benchmark::DoNotOptimize(steps);
    }
    // What a search found, so that a figure for no way at all shows as such.
    state.counters["steps"] = StepCount(steps);
    state.counters["regions"] = path.GetSize();
    ClearAllRegions();
}

void BM_FindPathShort(benchmark::State& state)
{
    FindPathBench(state, OpenWithBox, 100, 100, 106, 103);
}
void BM_FindPathAcrossTheMap(benchmark::State& state)
{
    FindPathBench(state, OpenWithBox, 10, 240, 245, 12);
}
void BM_FindPathAcrossTheMaze(benchmark::State& state)
{
    FindPathBench(state, Maze, 2, 128, 253, 128);
}
void BM_FindPathUnreachable(benchmark::State& state)
{
    FindPathBench(state, OpenWithBox, 10, 240, 200, 60);
}

void AirBench(benchmark::State& state, bool maze)
{
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x)
            AirGrid.At(x, y) = maze && Maze(x, y) ? 0xF000 : 0x1000;
    int32_t distance = 0;
    for (auto _ : state) {
        distance = AirFloodFill(250, 250, 5, 5);
        benchmark::DoNotOptimize(distance);
    }
    state.counters["distance"] = distance;
}
void BM_AirFloodFillOpen(benchmark::State& state)
{
    AirBench(state, false);
}
void BM_AirFloodFillMaze(benchmark::State& state)
{
    AirBench(state, true);
}

void BM_RegionRebuildFullMap(benchmark::State& state)
{
    DrawMap(state.range(0) ? Maze : OpenWithBox);
    for (auto _ : state)
        UpdateRegionsInWorld(0, 0, kMapSize, kMapSize, 0, 0, kMapSize, kMapSize, 0);
    ClearAllRegions();
}

} // namespace

BENCHMARK(BM_FindPathShort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPathAcrossTheMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPathAcrossTheMaze)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPathUnreachable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AirFloodFillOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AirFloodFillMaze)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionRebuildFullMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
