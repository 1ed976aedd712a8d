// Thirty unit transporters sent to land at one transport centre: they come down the one column of levels over its
// exit, refuse each other's bands, clear the column and wait, each tick timed on its own. The figure to watch is
// the worst tick of the run, against a goal of 2 ms: worst_tick_ms in thread CPU time and worst_wall_ms in wall
// time.
#include "objectclasses/transporter.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "world/world_grids.h"

#include "fuzz/vehicle_fuzz_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <time.h>
#include <vector>

namespace {

// Steps thirty transporters towards one centre and keeps the slowest tick seen over all runs.
// InstallTransporterWorld must succeed first, because the benchmark looks up the types "Ferry" and
// "Pad" by name. Each iteration creates its own centre and transporters and removes them again,
// while the world grids are global: they are filled before the loop and reset after it.
double TransporterLandingThreadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Adds two types to the fixture's source text and compiles the result into ParDatabase; returns
// false if either the base world or the compilation fails.
bool InstallTransporterWorld()
{
    if (!InstallVehicleFuzzWorld())
        return false;
    std::string source = FuzzVehicleParSource();
    const std::string types =
        "record \"Ferry\"\n" +
        ParTypeWords(CTransporter::kClassId, 43, "Meshes\\Ferry", {{14, "200"}, {31, "32"}, {33, "4"}, {34, "512"}}) +
        "record \"Pad\"\n" + ParTypeWords(0x1, 21, "Meshes\\Pad", {{14, "100"}});
    // The records go in just before this exact line, which the fixture's text must contain: with
    // no match, insert throws std::out_of_range.
    source.insert(source.find("class 0 10\n"), types);
    ParSourceResult result;
    return CompileParSource(source, "bench", ParDatabase(), result);
}

void ThirtyTransportersLandAtOneCentre(benchmark::State& state)
{
    if (!InstallTransporterWorld()) {
        state.SkipWithError("the database did not compile");
        return;
    }
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x) {
            CellGrid.Set(x, y, 0xF0);
            // The value is 0x1258: 1 in the top four bits and 600 in the low twelve.
            AirGrid.Set(x, y, uint16_t(0x1000 | 600));
        }
    AirMarkGrid.Fill(0);
    double worst = 0;
    double worstWall = 0;
    double landed = 0;
    int64_t ticks = 0;
    for (auto _ : state) {
        auto* centre = new CMapObject;
        centre->InitFromType(ParDatabase().FindId("Pad"));
        centre->singleCell = 1;
        centre->MoveToCell(128, 128, 0, 0, 1);
        std::vector<CTransporter*> transporters;
        for (int32_t i = 0; i < 30; ++i) {
            // The cast relies on the "Ferry" record carrying CTransporter's class id.
            auto* t = dynamic_cast<CTransporter*>(CreateObjectByType(ParDatabase().FindId("Ferry")));
            t->DockAtTransportCenter(*centre);
            transporters.push_back(t);
        }
        for (int32_t tick = 0; tick < 600; ++tick) {
            // The wall clock starts before the CPU clock is read and stops after it, so the wall
            // figure includes those reads.
            const auto start = std::chrono::steady_clock::now();
            const double cpu = TransporterLandingThreadMilliseconds();
            for (CTransporter* t : transporters)
                t->Tick(0);
            worst = std::max(worst, TransporterLandingThreadMilliseconds() - cpu);
            worstWall = std::max(
                worstWall, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            ++ticks;
        }
        // Overwritten by each iteration, so the counter reports the last run only.
        landed = double(std::count_if(transporters.begin(), transporters.end(),
                                      [](CTransporter* t) { return t->transporterState == kTransporterLanded; }));
        for (CTransporter* t : transporters) {
            t->RemoveFromMap(1);
            t->Release();
        }
        centre->RemoveFromMap(1);
        centre->Release();
        // Clears the marks so that the next iteration starts with the same empty grid as the
        // first.
        AirMarkGrid.Fill(0);
    }
    state.counters["worst_tick_ms"] = worst;
    state.counters["worst_wall_ms"] = worstWall;
    state.counters["ticks"] = double(ticks);
    state.counters["landed"] = landed;
    ClearSectorGrid();
    CellGrid.Fill(0);
    AirGrid.Fill(0xF000);
}

} // namespace

// Three iterations of 600 ticks give 1,800 samples for the worst case. The library's own time per
// iteration also covers creating and removing the objects, so the tick figures come from the
// counters.
BENCHMARK(ThirtyTransportersLandAtOneCentre)->Iterations(3)->Unit(benchmark::kMillisecond);
