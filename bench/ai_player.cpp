// The computer player's hot paths on a 256 by 256 world: a placement search that finds nothing (both passes over
// the whole searchable area, 200 buildings of the side standing), the keep-out map it is preceded by, and one
// tick of the think schedule for 16 computer sides. Goals: a failed search under 2 ms; Think for 16 sides under
// 1 ms a tick in total.
#include "ai/ai.h"
#include "open_map.h"
#include "buildings/building.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/session_tables.h"
#include "world/path_regions.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

CMesh* SquareMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    for (uint32_t& word : mesh->footprint)
        word = 0xCC00; // a 2 by 2 body
    return mesh;
}

struct World
{
    World()
    {
        std::string s = "class 1 3\n";
        s += "record \"Hall\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Hall", {{31, "12"}});
        s += "record \"Pit\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Pit", {{31, "9"}});
        ParSourceResult result;
        ParDatabase().Clear();
        CompileParSource(s, "bench.txt", ParDatabase(), result);
        CMesh::SetLoader(&SquareMesh);
        InitWorldGrids();
        OpenMap();
        world = new CWorld;
        world->CreateGrids(256, 256, 0, 0);
        AddWorld(world, 0, -1);
        for (int i = 0; i < 16; ++i) {
            sides[i] = CreatePlayer(i, 1 + i % 2, 16, i == 0, 0, "Side");
            sides[i]->kind = 2;
            world->descriptor.slots[size_t(i)] = LevelSlot{1, uint8_t(20 + 13 * (i % 4)), uint8_t(20 + 13 * (i / 4))};
        }
        part = sides[0]->GetWorldPlayer(0);
        // 200 halls in a grid across the searchable area.
        const int32_t hallType = ParDatabase().FindId("Hall");
        for (int i = 0; i < 200; ++i) {
            auto* building = new CBuilding;
            building->flags |= kGameObjectInitialized | kGameObjectInPlay;
            building->InitFromType(hallType);
            building->SetPlayer(part);
            building->InitForPlayer(-1);
            building->MoveToCell(20 + (i % 20) * 11, 20 + (i / 20) * 21, 0, 0, 1);
            part->AddBuilding(building);
            building->Release();
        }
        hall = new CBuilding;
        hall->flags |= kGameObjectInitialized;
        hall->InitFromType(hallType);
        hall->SetPlayer(part);
        preview = new CBuilding;
        preview->flags |= kGameObjectInitialized;
        preview->InitFromType(ParDatabase().FindId("Pit"));
        preview->SetPlayer(part);
    }
    CWorld* world = nullptr;
    CPlayer* sides[16] = {};
    CWorldPlayer* part = nullptr;
    CBuilding* preview = nullptr;
    CBuilding* hall = nullptr;
};

World& PlayerBench()
{
    static World world;
    return world;
}

// A mine with no resource anywhere: every cell of both passes is tested and refused.
void FailedFindPlace(benchmark::State& state)
{
    World& w = PlayerBench();
    CAIPlayer* ai = w.part->GetController();
    ai->BuildKeepOutMap(6);
    for (auto _ : state) {
        int32_t x = 128, y = 128;
        benchmark::DoNotOptimize(ai->FindPlace(AIPlaceTest::Mine, *w.preview, x, y, true));
    }
}
BENCHMARK(FailedFindPlace)->Unit(benchmark::kMillisecond);

// A hall where every cell holds resource: the placement test refuses every cell the keep-out map leaves.
void FailedGeneralFindPlace(benchmark::State& state)
{
    World& w = PlayerBench();
    CAIPlayer* ai = w.part->GetController();
    ai->BuildKeepOutMap(11);
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x)
            DetailGrid.At(x, y) = 1;
    for (auto _ : state) {
        int32_t x = 128, y = 128;
        benchmark::DoNotOptimize(ai->FindPlace(AIPlaceTest::General, *w.hall, x, y, true));
    }
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x)
            DetailGrid.At(x, y) = 0;
}
BENCHMARK(FailedGeneralFindPlace)->Unit(benchmark::kMillisecond);

void KeepOutMap(benchmark::State& state)
{
    CAIPlayer* ai = PlayerBench().part->GetController();
    for (auto _ : state)
        ai->BuildKeepOutMap(11);
}
BENCHMARK(KeepOutMap)->Unit(benchmark::kMicrosecond);

// One game tick of 16 computer sides, averaged over the 400-tick schedule.
void ThinkSixteenSides(benchmark::State& state)
{
    World& w = PlayerBench();
    for (CPlayer* side : w.sides) {
        CAIPlayer* ai = side->GetWorldPlayer(0)->GetController();
        ai->features = 0xFFFFFFF7u;
        ai->status = kAIEconomyRunning;
    }
    int32_t tick = 0;
    for (auto _ : state) {
        w.world->tickCounter = tick;
        tick = (tick + 1) % 400;
        for (CPlayer* side : w.sides)
            side->GetWorldPlayer(0)->GetController()->Think(0);
    }
}
BENCHMARK(ThinkSixteenSides)->Unit(benchmark::kMicrosecond);

} // namespace
