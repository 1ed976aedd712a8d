// Air locomotion of thirty fliers sent to one cell: they climb, plan their levels around each other, find the
// goal crowded and look for room to hover nearby, each tick timed on its own. The figure to watch is the worst
// tick of the run, against a goal of 10 ms: worst_tick_ms in thread CPU time (what the tick costs, whatever else
// the machine runs) and worst_wall_ms in wall time.
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "vehicles/path_budget.h"
#include "vehicles/vehicle.h"
#include "world/world_grids.h"

#include "fuzz/vehicle_fuzz_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <time.h>
#include <vector>

namespace {

double ThreadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool InstallAirWorld()
{
    if (!InstallVehicleFuzzWorld())
        return false;
    std::string source = FuzzVehicleParSource();
    const std::string copter =
        "record \"Copter\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Copter",
                                             {{14, "200"}, {31, "8"}, {32, "8"}, {33, "8"}, {37, "8"}, {38, "26"}});
    source.insert(source.find("class 0 10\n"), copter);
    ParSourceResult result;
    return CompileParSource(source, "bench", ParDatabase(), result);
}

void ThirtyFliersToOneCell(benchmark::State& state)
{
    if (!InstallAirWorld()) {
        state.SkipWithError("the database did not compile");
        return;
    }
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x) {
            CellGrid.Set(x, y, 0xF0);
            const bool border = x < 2 || y < 2 || x >= kMapSize - 2 || y >= kMapSize - 2;
            AirGrid.Set(x, y, uint16_t(border ? 0xF000 : 0x1000 | 1200));
        }
    AirMarkGrid.Fill(0);
    ResetPathBudgets();
    double worst = 0;
    double worstWall = 0;
    double restingCells = 0;
    int64_t ticks = 0;
    for (auto _ : state) {
        std::vector<CVehicle*> fliers;
        for (int32_t i = 0; i < 30; ++i) {
            auto* v = new CVehicle();
            v->InitFromType(ParDatabase().FindId("Copter"));
            const double angle = 6.2831853 * i / 30;
            v->MoveToCell(128 + int32_t(std::lround(12 * std::cos(angle))),
                          128 + int32_t(std::lround(12 * std::sin(angle))), 0, 0, 1);
            v->rotorSpeed = 126;
            v->SetMoveGoal(128, 128, 2, 255, 255, -1);
            fliers.push_back(v);
        }
        for (int32_t tick = 0; tick < 1200; ++tick) {
            const auto start = std::chrono::steady_clock::now();
            const double cpu = ThreadMilliseconds();
            AdvancePathBudgets();
            for (CVehicle* v : fliers)
                v->InterpolateOrPlanStep();
            worst = std::max(worst, ThreadMilliseconds() - cpu);
            worstWall = std::max(
                worstWall, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            ++ticks;
        }
        // Where they came to rest: the goal cell is crowded, so most hover around it.
        std::vector<int32_t> cells;
        for (CVehicle* v : fliers)
            cells.push_back((v->position.y >> 8) * kMapSize + (v->position.x >> 8));
        std::sort(cells.begin(), cells.end());
        restingCells = double(std::unique(cells.begin(), cells.end()) - cells.begin());
        for (CVehicle* v : fliers) {
            v->RemoveFromMap(1);
            v->Release();
        }
        AirMarkGrid.Fill(0);
    }
    state.counters["worst_tick_ms"] = worst;
    state.counters["worst_wall_ms"] = worstWall;
    state.counters["ticks"] = double(ticks);
    state.counters["resting_cells"] = restingCells;
    ClearSectorGrid();
    CellGrid.Fill(0);
    AirGrid.Fill(0xF000);
}

} // namespace

BENCHMARK(ThirtyFliersToOneCell)->Iterations(3)->Unit(benchmark::kMillisecond);
