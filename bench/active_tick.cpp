// Active objects on a 256 by 256 map: game ticks per second with 500, 2,000 and 8,000 actives of two sides (the
// tick of every active, sight scans every 19th tick and the period end every 21st), and the cost of one surface
// sight scan at radius 5, 15 and 31 among 1,000 enemies. Goal: 8,000 actives within 5 times the tick of 2,000.
#include "objects/active.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "script/runtime_natives.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Measures how the cost of ticking and of sight scans grows with the number of actives, on a map
// built afresh for each run. Both benchmarks make their own Map, fill it through Populate and then
// drive the actives kept in its vector. The constructor works on global state (type database, mesh
// loader, grids, players), so only one Map may live at a time, and its destructor takes down what
// the next one sets up again.
CMesh* PlainMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    return mesh;
}

class CBenchActive : public CActive
{
public:
    uint32_t GetClassId() const override { return 0xC00101; }
};

struct Map
{
    Map()
    {
        // The four records differ only in name and in word 21, which takes the sight value: the
        // crowd uses Eye3, the scanning active one of the others.
        std::string s = "class 1 1\n";
        for (int sight : {3, 5, 15, 31})
            s += "record \"Eye" + std::to_string(sight) + "\"\n" +
                 ParTypeWords(0x101, 31, "Meshes\\Eye",
                              {{14, "200"}, {15, "5"}, {17, "100"}, {18, "500"}, {21, std::to_string(sight)}});
        ParSourceResult result;
        // The database is global, so records left by an earlier Map must go before the same names
        // are compiled again.
        ParDatabase().Clear();
        CompileParSource(s, "bench.txt", ParDatabase(), result);
        CMesh::SetLoader(&PlainMesh);
        InitWorldGrids();
        // Cells where 7x + 13y divides by 11 stand 200 higher, one in eleven along a row: (0, 0)
        // gets 2248 and (1, 0) gets 2048.
        for (int y = 0; y < kMapSize; ++y)
            for (int x = 0; x < kMapSize; ++x)
                HeightGrid.Set(x, y, uint16_t(2048 + ((x * 7 + y * 13) % 11 == 0 ? 200 : 0)));
        world = new CWorld;
        world->CreateGrids(256, 256, 0, 0);
        AddWorld(world, 0, -1);
        sides[0] = CreatePlayer(0, 1, 0, 1, 0, "A");
        sides[1] = CreatePlayer(1, 2, 0, 0, 0, "B");
        sides[0]->AddEnemies(sides[1]->sideMask);
        sides[1]->AddEnemies(sides[0]->sideMask);
    }
    ~Map()
    {
        // The actives go first, while the world and the players they belong to still exist.
        for (CActive* active : actives) {
            active->RemoveFromMap(1);
            active->Release();
        }
        RemoveWorld(nullptr, 1);
        DestroyPlayer(nullptr);
        ClearSectorGrid();
    }

    CActive* Add(const char* type, int side, int x, int y)
    {
        auto* active = new CBenchActive;
        active->flags |= kGameObjectInitialized | kGameObjectInPlay;
        active->InitFromType(ParDatabase().FindId(type));
        active->SetPlayer(sides[side]->GetWorldPlayer(0));
        active->InitForPlayer(-1);
        active->MoveToCell(x, y, 0, 0, 1);
        // Set after the move so that this value stands: 2112 for everyone, 64 above the low cells
        // and 136 below the raised ones.
        active->position.z = 2048 + 64;
        actives.push_back(active);
        return active;
    }

    // Spread over the map by a fixed generator.
    void Populate(int count)
    {
        // The fixed seed gives the same layout on every run. The upper 16 bits are used because
        // the low bits of such a generator repeat quickly. The first x is 63: the seed becomes
        // 4029102, its upper half is 61, plus 2. Coordinates stay within 2 to 253, and nothing
        // stops two actives from drawing the same cell.
        uint32_t seed = 7;
        for (int i = 0; i < count; ++i) {
            seed = seed * 214013u + 2531011u;
            const int x = 2 + int((seed >> 16) % 252);
            seed = seed * 214013u + 2531011u;
            const int y = 2 + int((seed >> 16) % 252);
            Add("Eye3", i % 2, x, y);
        }
    }

    CWorld* world = nullptr;
    CPlayer* sides[2] = {};
    std::vector<CActive*> actives;
};

void BM_ActiveTicks(benchmark::State& state)
{
    Map map;
    map.Populate(int(state.range(0)));
    GameRandomSeed() = 1;
    SessionTables& session = GetSessionTables();
    session.tickCounter = 0;
    for (auto _ : state) {
        ++session.tickCounter;
        // The counter is raised first, so the run starts at tick 1. Scans fall on 19, 38 and so
        // on, period ends on 21, 42; they first meet at tick 399.
        const int32_t flags = session.tickCounter % 19 == 0 ? 1 : 0;
        for (CActive* active : map.actives)
            active->Tick(flags);
        if (session.tickCounter % 21 == 0)
            for (CActive* active : map.actives)
                active->UpdateVisibility(0);
    }
    state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ActiveTicks)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_SightScan(benchmark::State& state)
{
    Map map;
    map.Populate(1000);
    // The benchmark argument becomes part of the type name, so a new radius also needs its record
    // in the Map constructor.
    const std::string type = "Eye" + std::to_string(state.range(0));
    CActive* eye = map.Add(type.c_str(), 0, 128, 128);
    GetSessionTables().tickCounter = 100 * 64; // day
    for (auto _ : state) {
        // Resetting the masks of all 1,001 actives would otherwise be counted as part of the scan.
        state.PauseTiming();
        // A new period: every enemy must be looked at again.
        for (CActive* active : map.actives)
            active->visibilityMask = active->GetPlayer()->sideMask;
        state.ResumeTiming();
        eye->ScanSightSurface();
    }
}
BENCHMARK(BM_SightScan)->Arg(5)->Arg(15)->Arg(31)->Unit(benchmark::kMicrosecond);

} // namespace
