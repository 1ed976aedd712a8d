// The game step with a full session (16 players on 4 worlds of 64 by 64 cells) and 500, 2,000 and 8,000 units
// on the maps, so that the step's cost follows the units it ticks; and the order queue's run of 50 orders for
// 100 objects each. The benchmark steps the game itself: the tick thread that the game mode starts is held
// back while the session is made and stopped before the measurement, and autosaves are off.
#include "objects/active.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "script/runtime_natives.h"
#include "shell/game_tick.h"
#include "shell/session_console.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class CBenchUnit : public CActive
{
public:
    uint32_t GetClassId() const override { return 0xC00101; }
    void ReceiveOrder(COrder* order) override { last = order->code; }
    int32_t last = 0;
};

CMesh* GameStepPlainMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    return mesh;
}

struct Session
{
    // `onMap` units in all, spread over the worlds' maps; `perPart` more in each side's list on each world.
    Session(int onMap, int perPart)
    {
        ParSourceResult result;
        ParDatabase().Clear();
        CompileParSource("class 1 1\nrecord \"Eye3\"\n" +
                             ParTypeWords(0x101, 31, "Meshes\\Eye",
                                          {{14, "200"}, {15, "5"}, {17, "100"}, {18, "500"}, {21, "3"}}),
                         "bench.txt", ParDatabase(), result);
        CMesh::SetLoader(&GameStepPlainMesh);
        InitWorldGrids();
        for (int y = 0; y < kMapSize; ++y)
            for (int x = 0; x < kMapSize; ++x)
                HeightGrid.Set(x, y, 2048);
        UseAutoSave() = 0;
        GameRandomSeed() = 1;
        {
            SessionChange change;
            SetGameMode(kModeSkirmish);
            for (int w = 0; w < 4; ++w) {
                auto* world = new CWorld;
                world->CreateGrids(64, 64, 64 * w, 0);
                AddWorld(world, w, 0);
            }
            for (int slot = 0; slot < 16; ++slot)
                CreatePlayer(slot, 1 + slot % 3, 16, 0, 0, "Side");
            for (int slot = 0; slot < 16; ++slot)
                for (int w = 0; w < 4; ++w)
                    for (int i = 0; i < perPart; ++i)
                        Add(slot, w, -1, -1);
            uint32_t seed = 7;
            for (int i = 0; i < onMap; ++i) {
                seed = seed * 214013u + 2531011u;
                const int w = int((seed >> 16) % 4);
                seed = seed * 214013u + 2531011u;
                const int x = 64 * w + 2 + int((seed >> 16) % 60);
                seed = seed * 214013u + 2531011u;
                const int y = 2 + int((seed >> 16) % 60);
                Add(i % 16, w, x, y);
            }
            StartGameTickThread(0);
        }
    }
    ~Session()
    {
        for (CBenchUnit* unit : placed)
            unit->RemoveFromMap(1);
        for (CBenchUnit* unit : units)
            unit->Release();
        SetGameMode(kModeNoGame);
        ClearSectorGrid();
    }

    void Add(int slot, int w, int x, int y)
    {
        CWorldPlayer* part = GetSessionTables().players[slot]->GetWorldPlayer(w);
        auto* unit = new CBenchUnit;
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay;
        if (x < 0) {
            unit->flags |= kGameObjectOnMap;
            unit->SetPlayer(part);
            part->InsertObject(unit, 4, 0);
        } else {
            unit->InitFromType(ParDatabase().FindId("Eye3"));
            unit->SetPlayer(part);
            unit->InitForPlayer(-1);
            unit->MoveToCell(x, y, 0, 0, 1);
            unit->position.z = 2048 + 64;
            placed.push_back(unit);
        }
        units.push_back(unit);
    }

    std::vector<CBenchUnit*> units;
    std::vector<CBenchUnit*> placed;
};

void BM_GameStep(benchmark::State& state)
{
    Session session(int(state.range(0)), 0);
    for (auto _ : state)
        GameStep(0);
    state.counters["units"] = double(state.range(0));
}
BENCHMARK(BM_GameStep)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

void BM_OrderQueueRun(benchmark::State& state)
{
    Session session(0, 100);
    CWorldPlayer* part = GetSessionTables().players[0]->GetWorldPlayer(0);
    CObjectArray& units = **part->GetUnitList();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 50; ++i) {
            COrder* order = COrder::COrderWithCode(uint16_t(7 + i % 3));
            part->QueueOrder(order, units);
            order->Release();
        }
        state.ResumeTiming();
        part->RunOrderQueue();
    }
}
BENCHMARK(BM_OrderQueueRun)->Unit(benchmark::kMicrosecond);

} // namespace
