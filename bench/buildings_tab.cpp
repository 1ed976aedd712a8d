// The Buildings tab's collection of the current player's buildings, run on every building notice: 500 buildings
// of 40 types in the player's list, sorted by type into the tab's list (goal: well under a millisecond).
#include "buildings/building.h"
#include "panels/buildings_tab.h"
#include "panels/panel_view.h"
#include "players/object_list.h"
#include "players/world_player.h"

#include <benchmark/benchmark.h>

namespace {

CWorldPlayer* benchPart = nullptr;

void BM_CollectBuildings(benchmark::State& state)
{
    auto* part = new CWorldPlayer;
    const int32_t count = int32_t(state.range(0));
    for (int32_t i = 0; i < count; ++i) {
        auto* building = new CBuilding;
        building->flags |= kGameObjectInitialized;
        // Types spread over the list so that the sort has real work: 40 types, interleaved.
        building->typeId = int32_t((1 << 16) | ((i * 7) % 40));
        AppendToOptional(part->buildings, building);
        building->Release();
    }
    benchPart = part;
    PanelView.currentPlayer = [] { return benchPart; };
    CObjectArray list;
    for (auto _ : state) {
        CBuildingsTab::CollectBuildings(list);
        benchmark::DoNotOptimize(list.GetSize());
    }
    list.SetSize(0);
    ResetPanelView();
    // Never entered in a world: they go without the close a live object gets.
    for (int32_t i = 0; i < part->buildings->GetSize(); ++i)
        static_cast<CBuilding*>((*part->buildings)[i])->flags &= ~uint32_t(kGameObjectInitialized);
    FreeOptional(part->buildings);
    delete part;
    benchPart = nullptr;
}
BENCHMARK(BM_CollectBuildings)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
