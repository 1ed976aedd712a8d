// A full minimap redraw of a 256 by 256 world (inner 224 by 224) in a 224-pixel window, at the smallest zoom
// that shows the whole map in few pixels (-4) and at the largest (4), in the heights mode with the resource
// overlay.
#include "world/minimap.h"
#include "players/player.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

namespace {

class BenchWindow : public CWorldMapWindow
{
public:
    void GetClientSize(int32_t& w, int32_t& h) override { w = h = 224; }
    void SetHorizontalScrollRange(int32_t) override {}
    void SetVerticalScrollRange(int32_t) override {}
    void SetScrollPositions(int32_t, int32_t) override {}
    void SetTiles(CTexture*, int32_t) override {}
    void Repaint() override {}
};

void FullRedraw(benchmark::State& state)
{
    for (int32_t y = 0; y < kMapSize; ++y)
        for (int32_t x = 0; x < kMapSize; ++x) {
            HeightGrid.Set(x, y, uint16_t(1800 + (x * 7 + y * 3) % 600));
            DetailGrid.Set(x, y, uint8_t((x * y) & 0xFF));
        }
    for (int32_t i = 0; i < kLegendSize; ++i)
        WorldMapLegend[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    CWorld world;
    world.CreateGrids(256, 256, 0, 0);
    world.worldFlags = kMapSurface | kMapResources | 2;
    CPlayer player;
    BenchWindow window;
    WorldMapSetWorld(&world);
    WorldMapSetPlayer(&player);
    WorldMapAttachWindow(&window);
    WorldMapSetZoom(int32_t(state.range(0)));
    for (auto _ : state)
        WorldMapRedraw(-1, -1, -1, -1, true);
    state.SetLabel("zoom " + std::to_string(world.minimapScale));
    WorldMapClear();
    WorldMapClearPlayer();
    WorldMapClearWorld();
}
BENCHMARK(FullRedraw)->Arg(-4)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace
