// Particle emitters: 300 looping emitters, each keeping about 30 particles alive, ticked for 1,000 ticks with
// the wind blowing. Reports the time per game tick and the peak number of particle pool chunks against the
// pool's cap.
#include "foundation/block_pool.h"
#include "objectclasses/object_80401.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Makes a mesh from its name alone, so the mesh names in the record below need no model files.
CMesh* EmittersPlainMesh(const char* name)
{
    return new CMesh(name);
}

// A particle every 2 ticks in the steady phase, each living 60 ticks: 30 alive at a time.
void InstallEmitterType()
{
    // The pairs are word numbers and their values, written over the record's 33 words.
    std::string source = "class 0 3\n";
    source += "record \"Smoke\"\n" + ParTypeWords(0x80401, 33, "Meshes\\Emitter",
                                                  {{21, "\"Meshes\\P0\""},
                                                   {22, "\"Meshes\\P1\""},
                                                   {23, "\"Meshes\\P2\""},
                                                   {24, "60"},
                                                   {25, "60"},
                                                   {26, "60"},
                                                   {27, "2"},
                                                   {28, "1"},
                                                   {29, "100000"},
                                                   {30, "1"},
                                                   {31, "2"},
                                                   {32, "1000"}});
    ParSourceResult result;
    // Cleared first, so that "Smoke" is the only record FindId can meet.
    ParDatabase().Clear();
    CompileParSource(source, "bench.txt", ParDatabase(), result);
    CMesh::SetLoader(&EmittersPlainMesh);
}

void EmittersOverAThousandTicks(benchmark::State& state)
{
    InstallEmitterType();
    auto* world = new CWorld;
    world->wind[3] = 3;
    world->wind[4] = -2;
    // Set before the first emitter is made and held through every tick; the world must outlive
    // them all.
    GetSessionTables().currentWorld = world;
    const int32_t type = ParDatabase().FindId("Smoke");
    const int32_t count = int32_t(state.range(0));
    size_t peakChunks = 0;
    for (auto _ : state) {
        std::vector<CObject80401*> emitters;
        for (int32_t i = 0; i < count; ++i) {
            // Rows of 20, 700 units apart: emitter 299 is in column 19, row 14, at (14300, 10800),
            // which fits the 16-bit coordinates.
            const CPoint3 at{uint16_t(1000 + (i % 20) * 700), uint16_t(1000 + (i / 20) * 700), 2048};
            const uint8_t angles[3] = {0, 0, 0};
            CObject80401* emitter = MakeEmitter(type, 0xFFFF, at, angles);
            emitter->SetFlagBit0();
            emitters.push_back(emitter);
        }
        // Ticks are the outer loop, as in a game: every emitter takes tick 5 before one takes tick
        // 6, so particles of different emitters mix in the pool.
        for (int tick = 0; tick < 1000; ++tick)
            for (CObject80401* emitter : emitters)
                emitter->Tick(0);
        // Read after the last tick and before the teardown; the largest value over the passes is
        // kept.
        peakChunks = std::max<size_t>(peakChunks, Particle::GetPool().GetChunkCount());
        // Teardown is left out of the time, while making the emitters is counted.
        state.PauseTiming();
        for (CObject80401* emitter : emitters) {
            // The emitter is stopped and taken off the map while this reference still keeps it
            // alive.
            emitter->Stop();
            emitter->RemoveFromMap(0);
            emitter->Release();
        }
        state.ResumeTiming();
    }
    state.counters["peak_particle_chunks"] = double(peakChunks);
    state.counters["chunk_cap"] = double(CBlockPool::kMaxChunks);
    state.counters["particles_per_chunk"] = double(CBlockPool::kBlocksPerChunk);
    // An item is one tick of all the emitters. A pass has 1,000 ticks, so its time in milliseconds
    // reads as microseconds per tick.
    state.SetItemsProcessed(state.iterations() * 1000);
    // The sector grid is emptied and the session's pointer dropped before the world they refer to
    // is deleted.
    ClearSectorGrid();
    GetSessionTables().currentWorld = nullptr;
    delete world;
}
BENCHMARK(EmittersOverAThousandTicks)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
