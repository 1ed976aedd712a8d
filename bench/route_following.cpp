// Route following as whole game ticks: 500 ground vehicles under seeded orders on the 256 by 256 map (mean
// tick), a jam of 40 vehicles in a corridor where making way chains (worst tick), and 300 vehicles sent to one
// cell so that the search budget stays used up (worst tick). Each benchmark iteration is one tick.
#include "objects/par_database.h"
#include "script/runtime_natives.h"
#include "vehicles/path_budget.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world_grids.h"

#include "fuzz/vehicle_fuzz_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr uint32_t kRouteFollowingOpen = 0xF0; // kind 0, every edge open on layer 0
constexpr uint32_t kRouteFollowingWall = 0x0B; // kind 11, no edge open

struct RouteFollowingScene
{
    std::vector<CVehicle*> vehicles;

    ~RouteFollowingScene()
    {
        for (CVehicle* v : vehicles) {
            v->RemoveFromMap(1);
            v->Release();
        }
        ClearSectorGrid();
        ClearAllRegions();
        CellGrid.Fill(0);
    }

    CVehicle* Add(int32_t x, int32_t y, uint8_t direction)
    {
        auto* v = new CVehicle();
        v->InitFromType(ParDatabase().FindId("Truck"));
        if (!v->MoveToCell(x, y, 0, direction, 1)) {
            v->Release();
            return nullptr;
        }
        vehicles.push_back(v);
        return v;
    }

    static void Send(CVehicle& v, int32_t x, int32_t y)
    {
        v.SetMoveGoal(x, y, 0, 255, 0, -1);
        v.SetState(kVehicleStateMoving);
    }
};

void Build(uint32_t (*cell)(int32_t x, int32_t y))
{
    InstallVehicleFuzzWorld();
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x)
            CellGrid.Set(x, y, cell(x, y));
    UpdateRegions(0, 0, kMapSize, kMapSize, 0);
    ResetPathBudgets();
    GameRandomSeed() = 4242;
}

double RouteFollowingThreadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One tick of every vehicle's update; the milliseconds of processor time it took (the shared machine's load
// would make wall time measure the waiting for a core).
double Tick(RouteFollowingScene& scene)
{
    const double start = RouteFollowingThreadMilliseconds();
    AdvancePathBudgets();
    for (CVehicle* v : scene.vehicles)
        v->Update();
    return RouteFollowingThreadMilliseconds() - start;
}

void RouteFollowingReport(benchmark::State& state, const std::vector<double>& ticks)
{
    double sum = 0;
    for (double t : ticks)
        sum += t;
    state.counters["mean_ms"] = ticks.empty() ? 0 : sum / double(ticks.size());
    state.counters["worst_ms"] = ticks.empty() ? 0 : *std::max_element(ticks.begin(), ticks.end());
}

void FiveHundredVehiclesOnTheWholeMap(benchmark::State& state)
{
    // Open ground with walls: every 32nd column is a wall with a gap every 32 cells.
    Build([](int32_t x, int32_t y) { return (x % 32 == 16 && y % 32 != 0) ? kRouteFollowingWall : kRouteFollowingOpen; });
    RouteFollowingScene scene;
    for (int32_t i = 0; scene.vehicles.size() < 500 && i < 2000; ++i)
        scene.Add(8 + (i % 40) * 6, 8 + (i / 40) * 6, uint8_t((i % 8) * 32));
    std::vector<double> ticks;
    for (auto _ : state) {
        for (CVehicle* v : scene.vehicles)
            if (v->commandState == kCommandStateIdle) {
                const int32_t x = std::clamp((v->position.x >> 8) + GameRandom() % 41 - 20, 1, kMapSize - 2);
                const int32_t y = std::clamp((v->position.y >> 8) + GameRandom() % 41 - 20, 1, kMapSize - 2);
                RouteFollowingScene::Send(*v, x, y);
            }
        ticks.push_back(Tick(scene));
    }
    RouteFollowingReport(state, ticks);
}

void CorridorJamOfForty(benchmark::State& state)
{
    // A corridor two cells wide along rows 100 and 101 from x = 20 to 140.
    Build([](int32_t x, int32_t y) { return (y == 100 || y == 101) && x >= 20 && x < 140 ? kRouteFollowingOpen : kRouteFollowingWall; });
    RouteFollowingScene scene;
    for (int32_t i = 0; i < 40; ++i)
        scene.Add(40 + i, 100 + (i & 1), (i & 1) ? 0xC0 : 0x40);
    // Every other vehicle heads for the far end it faces; the rest stand in the way.
    for (int32_t i = 0; i < 40; i += 2)
        RouteFollowingScene::Send(*scene.vehicles[size_t(i)], (i % 4) ? 22 : 137, 100);
    std::vector<double> ticks;
    for (auto _ : state)
        ticks.push_back(Tick(scene));
    RouteFollowingReport(state, ticks);
}

void ThreeHundredToOneCell(benchmark::State& state)
{
    Build([](int32_t, int32_t) { return kRouteFollowingOpen; });
    RouteFollowingScene scene;
    for (int32_t i = 0; i < 300; ++i)
        scene.Add(60 + (i % 20) * 3, 60 + (i / 20) * 3, 0);
    // Ten new orders a tick, as players give them: the crowd's re-searches then keep the budget used up.
    std::vector<double> ticks;
    int64_t saturated = 0;
    size_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10 && sent < scene.vehicles.size(); ++i)
            RouteFollowingScene::Send(*scene.vehicles[sent++], 90, 82);
        ticks.push_back(Tick(scene));
        if (GetPathBudget(kGroundPathBudget).counts[0] == GetPathBudget(kGroundPathBudget).perTick)
            ++saturated;
    }
    RouteFollowingReport(state, ticks);
    state.counters["saturated_ticks"] = double(saturated);
}

} // namespace

BENCHMARK(FiveHundredVehiclesOnTheWholeMap)->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(CorridorJamOfForty)->Iterations(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(ThreeHundredToOneCell)->Iterations(2000)->Unit(benchmark::kMillisecond);
