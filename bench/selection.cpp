// Selection changes: the mode table recomputed for 300 selected units (on every selection change and every
// placement-validity change while dragging), and a band over 300 units packed into a small area, as a cell
// rectangle and through a turned camera.
#include "gameview/game_view.h"
#include "objects/active.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times three selection operations of a game view on the same scene of 300 units. Each benchmark
// builds its own scene, with a world, a player, a view and units entered in the sector grid, and
// takes it down on return, so neither is timed. The mode-table benchmark fills the selection
// before its loop, while the two band benchmarks leave that to the timed call and report how many
// units ended up selected.
class CSelectionUnit : public CActive
{
public:
    uint32_t GetClassId() const override { return 0xC00101; }
};

struct SelectionGame
{
    SelectionGame()
    {
        ResetSessionFlags();
        auto* world = new CWorld;
        world->CreateGrids(64, 64, 0, 0);
        AddWorld(world, 0, -1);
        player = CreatePlayer(0, 1, 0, 1, 0, "A");
        part = player->GetWorldPlayer(0);
        view = new CGameView;
        view->SetCurrentPlayer(part);
        // 300 units on a 20 by 15 cell patch: about 19 to each 4 by 4 block.
        for (int i = 0; i < 300; ++i) {
            auto* unit = new CSelectionUnit;
            unit->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
            unit->SetPlayer(part);
            const int x = 22 + i % 20, y = 24 + i / 20;
            // The cell is in the high byte and 128 is half a cell, so unit 21, in cell 23, 25,
            // stands at 6016, 6528.
            unit->position = CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0x800};
            SectorGridAdd(unit, x >> 2, y >> 2);
            units.push_back(unit);
        }
    }
    ~SelectionGame()
    {
        delete view;
        for (CActive* unit : units) {
            // Each unit leaves the sector grid before its release, or the grid would keep a
            // pointer to it.
            SectorGridRemove(unit, -1, -1);
            unit->Release();
        }
        RemoveWorld(nullptr, 1);
        DestroyPlayer(nullptr);
    }
    CPlayer* player = nullptr;
    CWorldPlayer* part = nullptr;
    CGameView* view = nullptr;
    std::vector<CActive*> units;
};

void BM_RecomputeModeTable300(benchmark::State& state)
{
    SelectionGame game;
    for (CActive* unit : game.units)
        game.view->AddToSelection(unit, 0, 0);
    for (auto _ : state) {
        game.view->RecomputeModeTable();
        benchmark::DoNotOptimize(game.view->modeTable.shapes[10]);
    }
}
BENCHMARK(BM_RecomputeModeTable300)->Unit(benchmark::kMicrosecond);

void BM_CellBand300(benchmark::State& state)
{
    SelectionGame game;
    // The patch spans cells 22 to 41 by 24 to 38, so this rectangle encloses it with a margin.
    for (auto _ : state)
        game.view->SelectInCellRect(20, 22, 43, 40, 0, 0);
    state.counters["selected"] = double(game.view->GetCurrentSelection().GetSize());
}
BENCHMARK(BM_CellBand300)->Unit(benchmark::kMicrosecond);

void BM_ScreenBand300(benchmark::State& state)
{
    SelectionGame game;
    // The two points lie on either side of 31, 32, close to the middle of the patch.
    for (auto _ : state)
        game.view->SelectInScreenQuad(CPoint3{31, 16, 0}, CPoint3{31, 48, 0}, 0, 32, 0);
    state.counters["selected"] = double(game.view->GetCurrentSelection().GetSize());
}
BENCHMARK(BM_ScreenBand300)->Unit(benchmark::kMicrosecond);

} // namespace
