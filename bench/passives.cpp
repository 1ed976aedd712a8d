// Passive objects: 5,000 pieces of scenery with every placement variation put on a 256 by 256 map (as a level's
// object list does while the world holds its updates), and 500 touch objects ticked through one game tick.
// Goals: placing under 20 ms, the touch tick under 0.1 ms.
#include "objectclasses/passive.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

CMesh* PassiveMesh(const char* name)
{
    CMesh* mesh = new CMesh(name);
    mesh->heightProfile.assign(16, 40);
    return mesh;
}

CWorld& Setup()
{
    static CWorld* world = nullptr;
    if (world)
        return *world;
    std::string source = "class 0 6\n";
    source += "record \"Bush\"\n" + ParTypeWords(0x201, 24, "Meshes\\Bush", {{14, "10"}, {20, "0x3F4"}, {21, "8"}});
    source += "record \"Mine\"\n" + ParTypeWords(0x20201, 24, "Meshes\\Mine", {{14, "10"}, {21, "8"}});
    ParSourceResult result;
    ParDatabase().Clear();
    CompileParSource(source, "bench.txt", ParDatabase(), result);
    CMesh::SetLoader(&PassiveMesh);
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x)
            HeightGrid.At(x, y) = uint16_t(2048 + (x * 7 + y * 3) % 64);
    world = new CWorld;
    world->right = world->bottom = kMapSize;
    GetSessionTables().worlds[0] = world;
    GetSessionTables().currentWorld = world;
    return *world;
}

void PlaceFiveThousandPassives(benchmark::State& state)
{
    Setup();
    const int32_t type = ParDatabase().FindId("Bush");
    std::vector<CGameObject*> made;
    made.reserve(5000);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 5000; ++i)
            made.push_back(CreateObjectOfType(type, nullptr, true));
        state.ResumeTiming();
        for (int i = 0; i < 5000; ++i)
            made[size_t(i)]->MoveToCell((i * 13) % 250 + 3, (i * 7 + i / 250) % 250 + 3, 0, 0, 1);
        state.PauseTiming();
        for (CGameObject* object : made) {
            object->RemoveFromMap(1);
            object->Release();
        }
        made.clear();
        ClearSectorGrid();
        state.ResumeTiming();
    }
}
BENCHMARK(PlaceFiveThousandPassives)->Unit(benchmark::kMillisecond);

void TickFiveHundredTouchObjects(benchmark::State& state)
{
    Setup();
    const int32_t type = ParDatabase().FindId("Mine");
    std::vector<CGameObject*> mines;
    for (int i = 0; i < 500; ++i) {
        CGameObject* mine = CreateObjectOfType(type, nullptr, true);
        mine->MoveToCell((i * 11) % 250 + 3, (i * 17) % 250 + 3, 0, 0, 1);
        // Every tenth one lies on an occupied cell with nobody there to find: it looks and finds nothing.
        if (i % 10 == 0)
            CellGrid.At(mine->GetCellX(), mine->GetCellY()) = WithCellOccupancy(0, 0, 2);
        mines.push_back(mine);
    }
    for (auto _ : state)
        for (CGameObject* mine : mines)
            benchmark::DoNotOptimize(mine->Tick(0));
    for (CGameObject* mine : mines) {
        mine->RemoveFromMap(1);
        mine->Release();
    }
    ClearSectorGrid();
}
BENCHMARK(TickFiveHundredTouchObjects)->Unit(benchmark::kMicrosecond);

} // namespace
