// The think step on its busiest phases: resources and harvesters (10), builders, role-12 units, scouts, power and
// long-range weapons (175), factories (185), for 4 computer sides on 4 worlds, each side with 40 buildings (power
// plants, refineries and consumers that want power). Goal: under 1 ms a tick for all 16 controllers together.
#include "ai/ai.h"
#include "buildings/building.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/session_tables.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Times the controllers of four sides on four worlds while the world clock is held at one chosen
// phase. The fixture compiles three building types, lays the worlds side by side and gives every
// side the same base on each. It is built once and shared by all phases, so whatever a controller
// keeps besides the two emptied lists carries over from round to round.
CMesh* EconomyCellMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    for (uint32_t& word : mesh->footprint)
        word = 0x8000;
    return mesh;
}

struct Worlds
{
    Worlds()
    {
        std::string s = "class 1 3\n";
        s += "record \"AURBPP\"\n" + ParTypeWords(0x10101, 82, "Meshes\\AURBPP", {{31, "1"}, {57, "40"}});
        s += "record \"AURBRF\"\n" + ParTypeWords(0x10101, 82, "Meshes\\AURBRF", {{31, "10"}});
        s += "record \"AURBLA\"\n" + ParTypeWords(0x10101, 82, "Meshes\\AURBLA", {{31, "18"}, {53, "30"}});
        ParSourceResult result;
        ParDatabase().Clear();
        CompileParSource(s, "bench.txt", ParDatabase(), result);
        CMesh::SetLoader(&EconomyCellMesh);
        InitWorldGrids();
        // Each world is 64 cells square and starts 64 columns after the last, at 0, 64, 128 and
        // 192, so together they span the map's 256 columns without overlapping.
        for (int w = 0; w < 4; ++w) {
            worlds[w] = new CWorld;
            worlds[w]->CreateGrids(64, 64, 64 * w, 0);
            AddWorld(worlds[w], w, -1);
        }
        const char* types[] = {"AURBPP", "AURBRF", "AURBLA"};
        for (int i = 0; i < 4; ++i) {
            sides[i] = CreatePlayer(i, 1, 16, i == 0, 0, "Side");
            sides[i]->kind = 2;
        }
        for (int w = 0; w < 4; ++w)
            for (int i = 0; i < 4; ++i) {
                CWorldPlayer* part = sides[i]->GetWorldPlayer(w);
                CAIPlayer* ai = part->GetController();
                // Every feature bit is on except bit 3.
                ai->features = 0xFFFFFFF7u;
                ai->controls = 0x7E;
                ai->status = kAIEconomyRunning;
                for (int b = 0; b < 40; ++b) {
                    auto* building = new CBuilding;
                    building->flags |= kGameObjectInitialized | kGameObjectInPlay;
                    building->InitFromType(ParDatabase().FindId(types[b % 3]));
                    building->SetPlayer(part);
                    building->InitForPlayer(-1);
                    // Ten buildings to a row, 6 cells apart, rows 3 apart, and a band of 15 rows
                    // for each side. World 2, side 3, building 27 lands on (172, 53). The largest
                    // offsets are 56 both ways, inside the 64 cells.
                    building->MoveToCell(64 * w + 2 + (b % 10) * 6, 2 + i * 15 + (b / 10) * 3, 0, 0, 1);
                    // The upper half of the key depends on the building type, the lower half
                    // counts within that type, so keys do not repeat within a base: building 7
                    // gets 0x70002.
                    SetBuildKey(building, uint32_t(b % 3 == 0 ? 1 : b % 3 == 1 ? 7 : 0) << 16 | uint32_t(b / 3));
                    building->Release();
                }
            }
    }
    CWorld* worlds[4] = {};
    CPlayer* sides[4] = {};
};

Worlds& EconomyBench()
{
    // Built on the first call, before the timed loop starts, so the set-up is not measured.
    static Worlds worlds;
    return worlds;
}

// One tick of all 16 controllers at the phase; the lists the steps fill are emptied again each round.
void ThinkAtPhase(benchmark::State& state)
{
    Worlds& b = EconomyBench();
    const int32_t phase = int32_t(state.range(0));
    for (auto _ : state) {
        for (int w = 0; w < 4; ++w) {
            // Written again each round so that Think always meets the same phase: 410 for phase
            // 10.
            b.worlds[w]->tickCounter = 400 + phase;
            for (CPlayer* side : b.sides) {
                CAIPlayer* ai = side->GetWorldPlayer(w)->GetController();
                ai->Think(0);
                ai->productionRequests.SetSize(0);
                ai->buildList.SetSize(0);
            }
        }
    }
}
BENCHMARK(ThinkAtPhase)->Arg(10)->Arg(175)->Arg(185)->Unit(benchmark::kMicrosecond);

} // namespace
