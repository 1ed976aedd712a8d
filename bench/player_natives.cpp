// Counting a side's units as computer-player and mission scripts do: GetNumberOfUnits with a kind and movement
// mask on a 256 by 256 world holding 3,000 objects of two sides (units of several kinds and buildings), through
// the native as a script calls it. Goal: 200 us a call or better.
#include "natives/player_natives.h"
#include "objects/active.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "script/native_registration.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_type.h"
#include "shell/session_tables.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Builds a world of 3,000 objects, then times calls to one script native by its number in the
// native table. The benchmarks each make their own fixture before the loop, so set-up stays
// outside the timing, and the fixture clears the global tables it fills because the library may
// run a benchmark function more than once. Set-up order matters: the records must be compiled
// before objects look up their types by name, and world and players must exist before an object
// gets its side.
constexpr uint32_t kGetNumberOfUnitsMasked = 460;
constexpr uint32_t kGetNumberOfUnits = 461;

CMesh* PlayerNativesPlainMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    return mesh;
}

// The class id comes from the constructor, so this one class can pose as each kind of unit and as
// a building, independently of the type record loaded into it.
class CBenchObject : public CActive
{
public:
    explicit CBenchObject(uint32_t classId) : classId_(classId) {}
    uint32_t GetClassId() const override { return classId_; }

private:
    uint32_t classId_;
};

struct PlayerNativesWorld
{
    PlayerNativesWorld()
    {
        std::string s = "class 1 1\n";
        s += "record \"Rover\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Rover", {{14, "200"}, {38, "0"}});
        s += "record \"Glider\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Glider", {{14, "200"}, {38, "24"}});
        s += "record \"Barge\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Barge", {{14, "200"}, {38, "8"}});
        s += "class 1 3\n";
        s += "record \"Hall\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Hall", {{14, "400"}});
        ParSourceResult result;
        ParDatabase().Clear();
        CompileParSource(s, "bench.txt", ParDatabase(), result);
        CMesh::SetLoader(&PlayerNativesPlainMesh);
        InitWorldGrids();
        world = new CWorld;
        world->CreateGrids(256, 256, 0, 0);
        AddWorld(world, 0, -1);
        sides[0] = CreatePlayer(0, 1, 0, 1, 0, "A");
        sides[1] = CreatePlayer(1, 2, 0, 0, 0, "B");
        ScriptNativeTable().Clear();
        RegisterScriptNatives();

        // A fixed spread: two thirds of the objects are the first side's, one in ten a building.
        const char* types[] = {"Rover", "Glider", "Barge"};
        const uint32_t unitClasses[] = {0xC00101, 0x8C00101, 0x2C00101, 0xC00101, 0x4C00101};
        // The constant seed gives the same layout in every run. The high bits are used because the
        // low bits of such a generator repeat quickly. Coordinates lie in 2..253, two cells clear
        // of each map edge: the first object draws 74 and 27648, giving cell (76, 182).
        uint32_t seed = 11;
        for (int i = 0; i < 3000; ++i) {
            seed = seed * 214013u + 2531011u;
            const int x = 2 + int((seed >> 16) % 252);
            seed = seed * 214013u + 2531011u;
            const int y = 2 + int((seed >> 16) % 252);
            const bool building = i % 10 == 0;
            auto* object = new CBenchObject(building ? 0x10101 : unitClasses[i % 5]);
            object->flags |= kGameObjectInitialized | kGameObjectInPlay;
            object->InitFromType(ParDatabase().FindId(building ? "Hall" : types[i % 3]));
            // Side and type both follow i % 3, so the second side's units are all of type Barge.
            // The first side, the one counted, owns 2,000 objects: 1,800 units and 200 halls.
            object->SetPlayer(sides[i % 3 == 2 ? 1 : 0]->GetWorldPlayer(0));
            object->InitForPlayer(-1);
            object->MoveToCell(x, y, 0, 0, 1);
            objects.push_back(object);
        }
        // Native arguments are 32-bit words, so the side is passed as a handle to its world
        // player, made once here and not per call.
        side = ScriptHandles().FromObject(sides[0]->GetWorldPlayer(0));
    }
    // Objects leave the map and are released first, while the world and players they were attached
    // to still exist.
    ~PlayerNativesWorld()
    {
        for (CActive* object : objects) {
            object->RemoveFromMap(1);
            object->Release();
        }
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        RemoveWorld(nullptr, 1);
        DestroyPlayer(nullptr);
        ClearSectorGrid();
    }

    // The index must be registered, as the entry is used unchecked. The table lookup and the
    // building of the argument vector are part of the measured time.
    uint32_t Call(uint32_t index, std::vector<uint32_t> args) const
    {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        return entry->function(SScriptNativeCall{ScriptCpu(), index, args.data(), uint32_t(args.size())});
    }

    CWorld* world = nullptr;
    CPlayer* sides[2] = {};
    std::vector<CActive*> objects;
    uint32_t side = 0;
};

void BM_GetNumberOfUnitsMasked(benchmark::State& state)
{
    PlayerNativesWorld w;
    const uint32_t mask = uint32_t(state.range(0));
    uint32_t count = 0;
    for (auto _ : state) {
        count = w.Call(kGetNumberOfUnitsMasked, {w.side, mask});
        benchmark::DoNotOptimize(count);
    }
    // Shows how many units the mask let through, so that a quick call that counted nothing can be
    // told apart.
    state.counters["units"] = count;
}
BENCHMARK(BM_GetNumberOfUnitsMasked)->Arg(0x1001)->Arg(0xFFFFFFFF)->Unit(benchmark::kMicrosecond);

void BM_GetNumberOfUnits(benchmark::State& state)
{
    PlayerNativesWorld w;
    uint32_t count = 0;
    for (auto _ : state) {
        count = w.Call(kGetNumberOfUnits, {w.side});
        benchmark::DoNotOptimize(count);
    }
    state.counters["units"] = count;
}
BENCHMARK(BM_GetNumberOfUnits)->Unit(benchmark::kMicrosecond);

} // namespace
