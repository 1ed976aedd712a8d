// The editor's terrain refresh: a whole 256 x 256 map with every step (goal under 50 ms), and one altitude
// stroke step of a 24-cell brush with its reseat, reflood and retile (goal under 2 ms).
#include "editor/editor.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Fills the shared grids as well as the world's bounds. Heights run from 1748 to 2348 (2048 plus
// or minus 300), and cells below 1900 get liquid at 1950, so the hollows are flooded.
void RollingMap(CWorld& world)
{
    world.left = 0, world.top = 0, world.right = kMapSize, world.bottom = kMapSize;
    world.border = 4;
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x) {
            const int h = 2048 + int(300 * std::sin(x * 0.11) * std::cos(y * 0.07));
            HeightGrid.At(x, y) = uint16_t(h);
            FloorGrid.At(0, x, y) = uint16_t(h);
            LiquidGrid.At(x, y) = uint16_t(h < 1900 ? 1950 : 0);
            // Squares of 16 cells, numbered 0 to 7 along diagonals: x 40, y 20 gives (2 + 1) % 8 =
            // 3.
            TerrainGrid.At(x, y) = uint8_t((x / 16 + y / 16) % 8);
        }
}

void BM_UpdateWholeMap(benchmark::State& state)
{
    CWorld world;
    // Filled once, so later passes work on what the earlier ones left in the grids.
    RollingMap(world);
    for (auto _ : state)
        EditorUpdateTerrainRect(world, 0, 0, kMapSize, kMapSize, 0x7F);
}
BENCHMARK(BM_UpdateWholeMap)->Unit(benchmark::kMillisecond);

void BM_AltitudeStrokeStep(benchmark::State& state)
{
    CWorld world;
    RollingMap(world);
    SessionTables& session = GetSessionTables();
    CWorld* saved = session.currentWorld;
    // The session points at a local world here; the saved pointer must return before this function
    // ends.
    session.currentWorld = &world;
    {
        // Scoped so that the view is destroyed while its world is still the current one.
        CEditorView view;
        view.brushForce = 20;
        view.altitudeBrush = 0;
        view.altitudeSizeIndex = 4;
        view.SetToolMode(kModeAltitudes);
        int step = 0;
        for (auto _ : state) {
            // The stroke walks x from 60 to 99, so its far edge stays at 123 or below, well inside
            // the map. The last argument changes with each walk: step 39 passes 1, step 40 passes
            // 2 and starts again at x 60.
            const int x = 60 + (step % 40), y = 80;
            view.ApplyAltitudeBrush(x, y, x + 24, y + 24, (step / 40) % 2 ? 2 : 1);
            ++step;
        }
    }
    session.currentWorld = saved;
}
BENCHMARK(BM_AltitudeStrokeStep)->Unit(benchmark::kMicrosecond);

} // namespace
