// Missiles as one game tick of a world: 200 missiles in flight (straight shots crossing the map high over the
// ground, each tested for contact whenever it crosses a 128-unit step) and 10 area waves of radius 4 sweeping
// over 300 standing objects. Missiles that end are replaced, so every tick carries the same load.
#include "objectclasses/missile.h"
#include "objects/map_object.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A flat 128 by 128 world gets a field of posts, and its tick is timed while the benchmark keeps
// the numbers of shots and waves constant. InstallTypes must run first, because posts and missiles
// look up their types by the record names it compiles. A missile that has ended is recognised by
// its cleared on-map flag, but the benchmark's vectors keep their reference until topUp or the
// final cleanup releases it. Replacement happens with the timer paused.
CMesh* MissilesPlainMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    mesh->footprint[0] = mesh->footprint[1] = mesh->footprint[2] = mesh->footprint[3] = 0x8000;
    return mesh;
}

// Replaces the whole content of the shared type database and the mesh loader, so ids found before
// this call must not be kept.
void InstallTypes()
{
    std::string s = "class 1 1\n";
    s += "record \"Shot\"\n" + ParTypeWords(0x10401, 36, "Meshes\\Thing", {{21, "12"}, {27, "24"}, {29, "40"}});
    s += "record \"Wave\"\n" +
         ParTypeWords(0x10401, 36, "Meshes\\Thing", {{21, "12"}, {27, "24"}, {30, "1"}, {31, "4"}});
    s += "record \"Post\"\n" + ParTypeWords(0x1, 21, "Meshes\\Thing", {{14, "30000"}});
    ParSourceResult result;
    ParDatabase().Clear();
    CompileParSource(s, "bench.txt", ParDatabase(), result);
    CMesh::SetLoader(&MissilesPlainMesh);
}

// The fixed start repeats the same draws in every program run. It is not reset when the benchmark
// function is called again.
uint32_t seed = 12345;
// Returns 0 to n - 1. The upper half of the seed is used because the low bits of such a generator
// repeat after short periods. It has 16 bits, so n must be from 1 to 65536; the largest here is 88
// * 256 = 22528.
int32_t Next(int32_t n)
{
    seed = seed * 1103515245u + 12345u;
    return int32_t((seed >> 16) % uint32_t(n));
}

// Coordinates are cut to 16 bits, so callers must stay within 0 to 65535.
CPoint3 Point(int32_t x, int32_t y, int32_t z)
{
    return CPoint3{uint16_t(x), uint16_t(y), uint16_t(z)};
}

// The caller owns the result and still has to give it its course, with LaunchAtPoint for a shot or
// StartAreaWave for a wave.
CMissile* Fire(const char* type, const CPoint3& from)
{
    auto* missile = new CMissile;
    missile->SetInitialized();
    missile->InitFromType(ParDatabase().FindId(type));
    missile->Launch(0, 40, nullptr, 255, 0);
    const uint8_t direction[3] = {0, 0, 0};
    missile->SetPosition(from, direction, 1);
    return missile;
}

void MissilesAndWavesInOneTick(benchmark::State& state)
{
    InstallTypes();
    ResetSessionFlags();
    auto* world = new CWorld;
    world->CreateGrids(128, 128, 0, 0);
    AddWorld(world, 0, -1);
    GetSessionTables().currentWorld = world;
    HeightGrid.Fill(2048);
    std::vector<CMapObject*> posts;
    for (int32_t i = 0; i < 300; ++i) {
        auto* post = new CMapObject;
        post->SetInitialized();
        post->InitFromType(ParDatabase().FindId("Post"));
        // Twenty posts a row, three cells apart, fill columns 30 to 87 and rows 30 to 72; the
        // last, i = 299, stands at 87, 72.
        post->MoveToCell(30 + (i % 20) * 3, 30 + (i / 20) * 3, 0, 0, 1);
        posts.push_back(post);
    }
    std::vector<CMissile*> shots;
    std::vector<CMissile*> waves;
    // Ended missiles are released and nulled first and the nulls erased afterwards, so the size
    // tests below count only missiles in flight.
    auto topUp = [&] {
        for (size_t i = 0; i < shots.size(); ++i)
            if (!(shots[i]->flags & kGameObjectOnMap)) {
                shots[i]->Release();
                shots[i] = nullptr;
            }
        std::erase(shots, nullptr);
        while (shots.size() < 200) {
            // Start and target lie in cells 20 to 107, well inside the map, and both at height
            // 3000, which is 952 above the ground set to 2048.
            CMissile* m = Fire("Shot", Point(20 * 256 + Next(88 * 256), 20 * 256 + Next(88 * 256), 3000));
            m->LaunchAtPoint(Point(20 * 256 + Next(88 * 256), 20 * 256 + Next(88 * 256), 3000));
            shots.push_back(m);
        }
        for (size_t i = 0; i < waves.size(); ++i)
            if (!(waves[i]->flags & kGameObjectOnMap)) {
                waves[i]->Release();
                waves[i] = nullptr;
            }
        std::erase(waves, nullptr);
        while (waves.size() < 10) {
            // Waves start at ground height in columns 30 to 86 and rows 30 to 71, so their centres
            // always fall within the field of posts.
            CMissile* m = Fire("Wave", Point(30 * 256 + Next(57 * 256), 30 * 256 + Next(42 * 256), 2048));
            m->StartAreaWave(m->position);
            waves.push_back(m);
        }
    };
    // Fills both vectors before timing, so the first tick already carries the full load.
    topUp();
    for (auto _ : state) {
        ++GetSessionTables().tickCounter;
        world->Tick(0);
        state.PauseTiming();
        topUp();
        state.ResumeTiming();
    }
    for (CMissile* m : shots) {
        // Removal is only for missiles still on the map, while the reference is released in either
        // case.
        if (m->flags & kGameObjectOnMap)
            m->RemoveFromMap(0);
        m->Release();
    }
    for (CMissile* m : waves) {
        if (m->flags & kGameObjectOnMap)
            m->RemoveFromMap(0);
        m->Release();
    }
    for (CMapObject* post : posts) {
        post->RemoveFromMap(0);
        post->Release();
    }
    // Comes after every object has left the map and before the world itself is removed.
    ClearSectorGrid();
    RemoveWorld(nullptr, 1);
}
BENCHMARK(MissilesAndWavesInOneTick)->Unit(benchmark::kMicrosecond);

} // namespace
