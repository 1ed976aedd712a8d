// Ground locomotion of 2,000 moving vehicles as one game tick: each interpolates its step and, when the step
// ends, plans the next; a vehicle that stops is sent back along a fixed queue of 18 directions.
#include "objects/par_database.h"
#include "vehicles/path_budget.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world_grids.h"

#include "fuzz/vehicle_fuzz_world.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Nine cells east and nine back.
void SendOff(CVehicle& v)
{
    uint64_t queue = 0;
    for (int i = 0; i < 18; ++i)
        queue |= uint64_t(i < 9 ? 1 : 3) << (3 * i);
    v.pathQueue = queue | kPathReachesGoal | (uint64_t(18) << kPathCountShift);
    v.SetMoveGoal(v.position.x >> 8, v.position.y >> 8, 0, 255, 255, -1);
}

void GroundStepsInOneTick(benchmark::State& state)
{
    InstallVehicleFuzzWorld();
    // Every cell open both ways on layer 0, kind 0.
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x)
            CellGrid.Set(x, y, 0xF0);
    UpdateRegions(0, 0, kMapSize, kMapSize, 0);
    ResetPathBudgets();
    const int32_t count = int32_t(state.range(0));
    std::vector<CVehicle*> vehicles;
    // Rows three cells apart, ten cells between vehicles of a row: nobody is in anybody's way.
    for (int32_t i = 0; i < count; ++i) {
        auto* v = new CVehicle();
        v->InitFromType(ParDatabase().FindId("Truck"));
        v->MoveToCell(20 + (i % 20) * 11, 4 + (i / 20) * 2, 0, 0x40, 1);
        SendOff(*v);
        vehicles.push_back(v);
    }
    for (auto _ : state) {
        AdvancePathBudgets();
        for (CVehicle* v : vehicles) {
            if (v->InterpolateGroundStep())
                continue;
            if (!v->PlanGroundStep() && !(v->flags & kVehicleMoving))
                SendOff(*v);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    for (CVehicle* v : vehicles) {
        v->RemoveFromMap(1);
        v->Release();
    }
    ClearSectorGrid();
    ClearAllRegions();
    CellGrid.Fill(0);
}

} // namespace

BENCHMARK(GroundStepsInOneTick)->Arg(2000)->Unit(benchmark::kMicrosecond);
