// The build step of a computer side with 30 tasks and a base of 30 buildings on a 256 by 256 world: the walk
// over tasks that all wait for their constructions, and a step whose first task is ordered (keep-out map, a
// search that succeeds near the base, the order). Goal: a build step with 30 tasks under 0.2 ms.
#include "ai/ai.h"
#include "open_map.h"
#include "buildings/building.h"
#include "objects/active.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/session_tables.h"
#include "world/path_regions.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

CMesh* OneCellMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    for (uint32_t& word : mesh->footprint)
        word = 0x8000;
    return mesh;
}

class CBenchBuilder : public CActive
{
public:
    uint32_t GetClassId() const override { return 0x2C00101; }
};

struct Base
{
    Base()
    {
        std::string s = "class 1 3\n";
        s += "record \"AURBPP\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Plant", {{31, "1"}});
        s += "record \"AURBBA\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Works", {{31, "5"}});
        ParSourceResult result;
        ParDatabase().Clear();
        CompileParSource(s, "bench.txt", ParDatabase(), result);
        CMesh::SetLoader(&OneCellMesh);
        InitWorldGrids();
        OpenMap();
        world = new CWorld;
        world->CreateGrids(256, 256, 0, 0);
        AddWorld(world, 0, -1);
        side = CreatePlayer(0, 1, 16, 1, 0, "Side");
        side->kind = 2;
        part = side->GetWorldPlayer(0);
        ai = part->GetController();
        ai->features = kAIRuns | kAIThinkStep;
        ai->controls = 0;
        for (const char* name : {"AURBPP", "AURBBA"})
            CPlayerTechnology::SortedInsert(side->GetTechnology()->worldBuildings[0], ParDatabase().FindId(name));
        // 30 plants in rows around the base centre.
        const int32_t plant = ParDatabase().FindId("AURBPP");
        for (int i = 0; i < 30; ++i) {
            auto* building = new CBuilding;
            building->flags |= kGameObjectInitialized | kGameObjectInPlay;
            building->InitFromType(plant);
            building->SetPlayer(part);
            building->InitForPlayer(-1);
            building->MoveToCell(100 + (i % 6) * 6, 100 + (i / 6) * 6, 0, 0, 1);
            building->Release();
        }
        builder = new CBenchBuilder;
        builder->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        builder->position.x = 90 * 256;
        builder->position.y = 90 * 256;
        ai->lists[CAIPlayer::kBuilders].Add(builder);
        // 30 factory tasks, each with its own key.
        for (int i = 0; i < 30; ++i)
            ai->AddBuildTask(11, 0xB0000 + i);
    }
    CWorld* world = nullptr;
    CPlayer* side = nullptr;
    CWorldPlayer* part = nullptr;
    CAIPlayer* ai = nullptr;
    CBenchBuilder* builder = nullptr;
};

Base& Bench()
{
    static Base base;
    return base;
}

// Every task's construction is under way: the step looks at each task and orders nothing.
void BuildStepThirtyWaitingTasks(benchmark::State& state)
{
    Base& b = Bench();
    b.ai->pendingConstructions.SetSize(0);
    for (const AIBuildTask& task : b.ai->buildList) {
        AIPendingConstruction pending;
        pending.x = 1;
        pending.y = 1;
        pending.key = task.key;
        b.ai->pendingConstructions.Add(pending);
    }
    for (auto _ : state)
        b.ai->ExecuteBuildList();
    b.ai->pendingConstructions.SetSize(0);
    state.counters["tasks"] = b.ai->buildList.GetSize();
}
BENCHMARK(BuildStepThirtyWaitingTasks)->Unit(benchmark::kMicrosecond);

// The first task is ordered: keep-out map of the base, a search from the base centre, the order.
void BuildStepOrdersTheFirstOfThirty(benchmark::State& state)
{
    Base& b = Bench();
    int64_t ordered = 0;
    for (auto _ : state) {
        b.ai->ExecuteBuildList();
        ordered += b.ai->pendingConstructions.GetSize();
        b.ai->pendingConstructions.SetSize(0); // the same task is ordered again next time
    }
    state.counters["tasks"] = b.ai->buildList.GetSize();
    state.counters["ordered"] = benchmark::Counter(double(ordered), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BuildStepOrdersTheFirstOfThirty)->Unit(benchmark::kMicrosecond);

} // namespace
