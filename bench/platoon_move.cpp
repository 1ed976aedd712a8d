// Platoon moves: one move order to a platoon of 30 (the shared search, the occupancy lifted and put back, the
// replay of the path for every member), and 20 platoons of 12 crossing the 256 by 256 map back and forth as
// whole game ticks (mean tick). Times are the thread's processor time, as the shared machine's load would
// make wall time measure the waiting for a core.
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "script/runtime_natives.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/path_budget.h"
#include "vehicles/platoon.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world.h"
#include "world/world_grids.h"

#include "fuzz/vehicle_fuzz_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr uint32_t kOpen = 0xF0; // kind 0, every edge open on layer 0
constexpr uint32_t kWall = 0x0B; // kind 11, no edge open

double PlatoonMoveThreadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct PlatoonMoveScene
{
    PlatoonMoveScene()
    {
        InstallVehicleFuzzWorld();
        world = new CWorld;
        world->CreateGrids(256, 256, 0, 0);
        AddWorld(world, 0, -1);
        side = CreatePlayer(0, 1, 0, 1, 0, "A");
        part = side->GetWorldPlayer(0);
        // Open ground with walls: every 32nd column is a wall with a gap every 32 cells.
        for (int y = 0; y < kMapSize; ++y)
            for (int x = 0; x < kMapSize; ++x)
                CellGrid.Set(x, y, (x % 32 == 16 && y % 32 != 0) ? kWall : kOpen);
        UpdateRegions(0, 0, kMapSize, kMapSize, 0);
        ResetPathBudgets();
        GameRandomSeed() = 4242;
    }
    ~PlatoonMoveScene()
    {
        for (CPlatoon* p : platoons)
            p->Release();
        for (CVehicle* v : vehicles) {
            v->RemoveFromMap(1);
            v->Release();
        }
        RemoveWorld(nullptr, 1);
        DestroyPlayer(nullptr);
        ClearSectorGrid();
        ClearAllRegions();
        CellGrid.Fill(0);
    }

    CPlatoon* Platoon(int32_t x, int32_t y, int32_t count)
    {
        auto* p = new CPlatoon;
        p->flags |= kGameObjectInitialized | kGameObjectInPlay;
        p->SetPlayer(part);
        for (int32_t i = 0; i < count; ++i) {
            auto* v = new CVehicle();
            v->InitFromType(ParDatabase().FindId("Truck"));
            v->SetPlayer(part);
            if (!v->MoveToCell(x + i % 6, y + i / 6, 0, 0x40, 1)) {
                v->Release();
                continue;
            }
            v->flags |= kGameObjectInitialized | kGameObjectInPlay;
            vehicles.push_back(v);
            v->SetPlatoon(p, 1);
        }
        platoons.push_back(p);
        return p;
    }

    CWorld* world = nullptr;
    CPlayer* side = nullptr;
    CWorldPlayer* part = nullptr;
    std::vector<CPlatoon*> platoons;
    std::vector<CVehicle*> vehicles;
};

void Report(benchmark::State& state, const std::vector<double>& samples)
{
    double sum = 0;
    for (double t : samples)
        sum += t;
    state.counters["mean_ms"] = samples.empty() ? 0 : sum / double(samples.size());
    state.counters["worst_ms"] = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
}

// Goal: under 1 ms for the order.
void MoveOrderToThirty(benchmark::State& state)
{
    PlatoonMoveScene scene;
    CPlatoon* p = scene.Platoon(20, 20, 30);
    std::vector<double> orders;
    bool there = false;
    for (auto _ : state) {
        const double start = PlatoonMoveThreadMilliseconds();
        p->MoveTo(there ? 30 : 200, there ? 30 : 180, 0);
        orders.push_back(PlatoonMoveThreadMilliseconds() - start);
        there = !there;
    }
    state.counters["members"] = double(p->GetUnitCount());
    Report(state, orders);
}

// Goal: a mean tick under 2 ms.
void TwentyPlatoonsOfTwelveCrossing(benchmark::State& state)
{
    PlatoonMoveScene scene;
    for (int32_t k = 0; k < 20; ++k)
        scene.Platoon(4, 4 + 12 * k, 12);
    std::vector<bool> east(scene.platoons.size(), false);
    std::vector<double> ticks;
    int64_t orders = 0, movingMembers = 0;
    SessionTables& session = GetSessionTables();
    for (auto _ : state) {
        const double start = PlatoonMoveThreadMilliseconds();
        ++session.tickCounter;
        AdvancePathBudgets();
        for (size_t k = 0; k < scene.platoons.size(); ++k) {
            CPlatoon* p = scene.platoons[k];
            if (p->IsMoving() || p->target[0] != p->waypoint[0] || p->target[1] != p->waypoint[1])
                continue;
            bool arrived = true;
            for (const PlatoonMember& m : p->members)
                arrived = arrived && (m.memberFlags & kMemberArrived);
            if (!arrived && p->path != 0)
                continue;
            east[k] = !east[k];
            ++orders;
            p->MoveTo(east[k] ? 240 : 8, 6 + 12 * int32_t(k), 0);
        }
        for (CVehicle* v : scene.vehicles)
            v->Update();
        for (CPlatoon* p : scene.platoons)
            p->Tick(0);
        ticks.push_back(PlatoonMoveThreadMilliseconds() - start);
        for (CVehicle* v : scene.vehicles)
            movingMembers += v->IsMoving();
    }
    Report(state, ticks);
    // How much went on: the crossings ordered and the members moving in an average tick.
    state.counters["orders"] = double(orders);
    state.counters["moving"] = ticks.empty() ? 0 : double(movingMembers) / double(ticks.size());
}

} // namespace

BENCHMARK(MoveOrderToThirty)->Iterations(200);
BENCHMARK(TwentyPlatoonsOfTwelveCrossing)->Iterations(3000);
