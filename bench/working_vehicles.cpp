// The periodic scans of the working vehicles on a 256 by 256 map: 50 sappers uncovering hostile charges at
// radius 31 in one sight update (goal under 1 ms), and one tick of 100 area-effect carriers that spread their
// effects every 21 ticks (goal under 0.2 ms).
#include "objectclasses/cell_watcher.h"
#include "objectclasses/equipment_802.h"
#include "objects/active.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/sapper_vehicle.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Measures two periodic scans on a freshly built map with two hostile sides. The fixture compiles
// its own type records, installs this loader, which makes a bare mesh from the name alone, and
// then creates the world and the players. Each benchmark scatters its objects with a fixed seed,
// so the layout repeats from run to run, and times only the scan calls. The type database, world,
// players and sector grid are global, so the records must be compiled before objects look up their
// types, and the fixture's destructor removes the objects before the world and players they belong
// to.
CMesh* WorkingVehiclesPlainMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    return mesh;
}

class CWorkingVehiclesActive : public CActive
{
public:
    uint32_t GetClassId() const override { return 0xC00101; }
};

struct WorkingVehiclesMap
{
    WorkingVehiclesMap()
    {
        std::string s = "class 1 1\nrecord \"Body\"\n" + ParTypeWords(0x101, 31, "Meshes\\Body", {{14, "200"}});
        s += "record \"Sapper\"\n" + ParTypeWords(0x8C00101, 59, "Meshes\\Body", {{14, "200"}, {49, "31"}});
        s += "class 1 2\nrecord \"Beacon\"\n" +
             ParTypeWords(0x802, 25, "Meshes\\Body", {{19, "63"}, {20, "8"}, {21, "3"}, {22, "2"}, {23, "2"}, {24, "2"}});
        s += "class 1 7\nrecord \"Charge\"\n" + ParTypeWords(0x801, 24, "Meshes\\Body", {{23, "50"}});
        ParSourceResult result;
        // Both benchmarks build this fixture in one process, so records of the earlier one are
        // dropped before compiling.
        ParDatabase().Clear();
        CompileParSource(s, "bench.txt", ParDatabase(), result);
        CMesh::SetLoader(&WorkingVehiclesPlainMesh);
        InitWorldGrids();
        world = new CWorld;
        world->CreateGrids(256, 256, 0, 0);
        AddWorld(world, 0, -1);
        sides[0] = CreatePlayer(0, 1, 0, 1, 0, "A");
        sides[1] = CreatePlayer(1, 2, 0, 0, 0, "B");
        // Enmity is set by one call per side, since each call changes only the player it is made
        // on.
        sides[0]->AddEnemies(sides[1]->sideMask);
        sides[1]->AddEnemies(sides[0]->sideMask);
        // Both layers are zeroed so that cover values from an earlier fixture cannot affect this
        // one.
        for (int layer = 0; layer < 2; ++layer)
            for (int y = 0; y < kSectorGridSize; ++y)
                for (int x = 0; x < kSectorGridSize; ++x)
                    SectorCoverGrid.At(layer, x, y) = 0;
    }
    ~WorkingVehiclesMap()
    {
        // The list holds one reference per object. Objects are detached and taken off the map
        // before that reference is given up, while world and players still exist.
        for (CGameObject* object : objects) {
            object->Detach();
            object->RemoveFromMap(1);
            object->Release();
        }
        RemoveWorld(nullptr, 1);
        DestroyPlayer(nullptr);
        ClearSectorGrid();
    }

    static int Next(uint32_t& seed)
    {
        // A linear congruential step that wraps in 32 bits. The upper bits are used because the
        // low ones repeat quickly. Results run from 2 to 253, which keeps objects off the border
        // of the 256 map: seed 7 becomes 4029102, its upper half is 61, and the result is 63.
        seed = seed * 214013u + 2531011u;
        return 2 + int((seed >> 16) % 252);
    }

    CWorldPlayer* Part(int side) const { return sides[side]->GetWorldPlayer(0); }

    // Expects an object already initialised from its type. It takes over the caller's reference by
    // adding the object to the list that the destructor releases, and sets the side before the
    // object enters a cell.
    CGameObject* Place(CGameObject* object, int side, int x, int y)
    {
        object->flags |= kGameObjectInitialized | kGameObjectInPlay;
        object->SetPlayer(Part(side));
        object->MoveToCell(x, y, 0, 0, 1);
        objects.push_back(object);
        return object;
    }

    CWorld* world = nullptr;
    CPlayer* sides[2] = {};
    std::vector<CGameObject*> objects;
};

void BM_SapperReveal(benchmark::State& state)
{
    WorkingVehiclesMap map;
    uint32_t seed = 7;
    for (int i = 0; i < 2000; ++i) {
        auto* charge = new CCellWatcher();
        charge->flags |= kGameObjectInitialized | kGameObjectInPlay;
        charge->InitFromType(ParDatabase().FindId("Charge"));
        // The two initialisers run in order, x before y. Passing both Next calls directly as
        // arguments would leave their order open and could change the layout.
        const int x = WorkingVehiclesMap::Next(seed), y = WorkingVehiclesMap::Next(seed);
        charge->MoveToCell(x, y, 0, 0, 1);
        // The charges belong to side 1 and the sappers below to side 0, which makes the charges
        // hostile to them.
        charge->SetOwner(map.Part(1));
        map.objects.push_back(charge);
    }
    std::vector<CVehicle8C00101*> sappers;
    for (int i = 0; i < 50; ++i) {
        auto* sapper = new CVehicle8C00101();
        sapper->InitFromType(ParDatabase().FindId("Sapper"));
        const int x = WorkingVehiclesMap::Next(seed), y = WorkingVehiclesMap::Next(seed);
        map.Place(sapper, 0, x, y);
        sappers.push_back(sapper);
    }
    // Nothing is reset between iterations, so later passes work on whatever state the first one
    // leaves.
    for (auto _ : state)
        for (CVehicle8C00101* sapper : sappers)
            sapper->AfterSightScan();
}
BENCHMARK(BM_SapperReveal)->Unit(benchmark::kMicrosecond);

void BM_AreaEffectTick(benchmark::State& state)
{
    WorkingVehiclesMap map;
    uint32_t seed = 11;
    for (int i = 0; i < 1000; ++i) {
        auto* body = new CWorkingVehiclesActive();
        body->InitFromType(ParDatabase().FindId("Body"));
        const int x = WorkingVehiclesMap::Next(seed), y = WorkingVehiclesMap::Next(seed);
        map.Place(body, i % 2, x, y);
    }
    std::vector<CEquipment802*> beacons;
    for (int i = 0; i < 100; ++i) {
        auto* carrier = new CWorkingVehiclesActive();
        carrier->InitFromType(ParDatabase().FindId("Body"));
        const int x = WorkingVehiclesMap::Next(seed), y = WorkingVehiclesMap::Next(seed);
        map.Place(carrier, i % 2, x, y);
        auto* beacon = dynamic_cast<CEquipment802*>(CreateObjectByType(ParDatabase().FindId("Beacon")));
        carrier->SetEquipment(beacon, 0, 0);
        beacon->InitForPlayer(-1);
        // With an interval of 21, i = 0 gets 1, i = 20 gets 21 and i = 21 gets 1 again, so each
        // starting value is shared by four or five of the 100 beacons and the work is spread over
        // the ticks.
        beacon->countdown = 1 + i % CEquipment802::kSpreadInterval; // staggered like carriers made over time
        // Gives up the creation reference; the carrier now keeps the beacon alive. The vector
        // holds plain pointers that are valid only while the carriers in the map exist.
        beacon->Release();
        beacons.push_back(beacon);
    }
    for (auto _ : state)
        for (CEquipment802* beacon : beacons)
            beacon->Tick(0);
}
BENCHMARK(BM_AreaEffectTick)->Unit(benchmark::kMicrosecond);

} // namespace
