// The game step with a full session (16 players on 4 worlds, each part with 50 units) and the order queue's
// run of 50 orders for 100 objects each.
#include "objects/active.h"
#include "players/player.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "world/world.h"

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

struct Session
{
    Session(int unitsPerPart)
    {
        SetGameMode(kModeSkirmish);
        for (int w = 0; w < 4; ++w) {
            auto* world = new CWorld;
            world->CreateGrids(64, 64, 64 * w, 0);
            AddWorld(world, w, 0);
        }
        for (int slot = 0; slot < 16; ++slot)
            CreatePlayer(slot, 1 + slot % 3, 16, 0, 0, "Side");
        for (int slot = 0; slot < 16; ++slot)
            for (int w = 0; w < 4; ++w) {
                CWorldPlayer* part = GetSessionTables().players[slot]->GetWorldPlayer(w);
                for (int i = 0; i < unitsPerPart; ++i) {
                    auto* unit = new CBenchUnit;
                    unit->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
                    unit->SetPlayer(part);
                    part->InsertObject(unit, 4, 0);
                    units.push_back(unit);
                }
            }
    }
    ~Session()
    {
        SetGameMode(kModeNoGame);
        for (CBenchUnit* unit : units)
            unit->Release();
    }
    std::vector<CBenchUnit*> units;
};

void BM_GameStep(benchmark::State& state)
{
    Session session(50);
    for (auto _ : state)
        GameStep(0);
}
BENCHMARK(BM_GameStep)->Unit(benchmark::kMicrosecond);

void BM_OrderQueueRun(benchmark::State& state)
{
    Session session(100);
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
