// A computer side choosing its research: CAIAnalysis::ChooseResearch over a database of about 300 type entries
// (chassis, weapons, ammunition, equipment, buildings and shields), each behind research four prerequisites
// deep, with a quarter of the chains partly researched. Every call rebuilds the seven research lists and walks
// the prerequisite chains of every entry. Goal: under 2 ms a call.
#include "ai/ai_analysis.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "shell/session_tables.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

// Writes a type database as source text, compiles it and times how a computer side picks research
// from it. A counter running through all the type entries decides which chain and level unlocks
// each better version, and the research records written last define those names. The side and its
// database are built once; each timed round only clears the queue and the current research, so
// every call starts with the same completed research.
constexpr int kChains = 25;
using ParWordMap = std::map<int, std::string>;

std::string ChainName(int chain, int level)
{
    return "C" + std::to_string(chain) + "_" + std::to_string(level);
}

// The quoted form is for the source text; looking a record up in the compiled database takes the
// bare ChainName.
std::string Chain(int chain, int level)
{
    return "\"" + ChainName(chain, level) + "\"";
}

// The counter picks both chain and level: 30 gives chain 5, level 3, so "C5_3". As 25 and 4 share
// no factor, 100 entries in a row meet every pair once.
std::string Entry(const std::string& name, const std::string& words, int n)
{
    return "record \"" + name + "\"\nresearch " + Chain(n % kChains, 1 + n % 4) + "\n" + words;
}

struct Side
{
    Side()
    {
        std::string s;
        int n = 0;
        // Each family: a base version everyone has and two better ones behind research.
        auto family = [&](const char* section, const char* stem, uint32_t classId, int words, const ParWordMap& w) {
            // The base takes its name before the loop moves the counter on by two, so bases are
            // numbered 0, 2, 4 and names never clash. The versions repeat the base's words; only
            // the name and the research line differ.
            const std::string base = stem + std::to_string(n);
            s += section;
            s += "record \"" + base + "\"\n" + ParTypeWords(classId, words, "M", w);
            for (int v = 1; v <= 2; ++v, ++n)
                s += Entry(base + "v" + std::to_string(v), ParTypeWords(classId, words, "M", w), n);
            return base;
        };
        std::string ammunition;
        for (int i = 0; i < 15; ++i) {
            const std::string base = family("class 0 3\n", "Ammo", 0x10401, 36,
                                            {{21, "1"}, {29, std::to_string(i)}, {33, std::to_string(5 + i)}});
            // The weapons below name this ammunition in word 24, so it has to be set before they
            // are written. The base version is chosen because it needs no research.
            if (i == 0)
                ammunition = "\"" + base + "\"";
        }
        for (int i = 0; i < 20; ++i)
            family("class 1 1\n", "Chassis", 0xC00101, 49,
                   {{14, std::to_string(100 + i * 10)},
                    {16, "20"},
                    {27, "2"},
                    {28, i % 2 ? "6" : "0"},
                    {31, "1"},
                    {38, i % 5 == 0 ? "24" : "0"}});
        for (int i = 0; i < 20; ++i)
            family("class 1 2\n", "Weapon", 0x102, 37,
                   {{15, i % 3 ? "2" : "6"},
                    {23, "2"},
                    {24, ammunition},
                    {26, "1"},
                    {27, "1"},
                    {30, std::to_string(i % 3)},
                    {31, std::to_string(5 + i)},
                    {34, std::to_string(10 + i)}});
        for (int i = 0; i < 20; ++i)
            family("class 1 6\n", "Item", i % 2 ? 0x402 : 0x802, i % 2 ? 23 : 25, {{15, "2"}, {19, "8"}});
        for (int i = 0; i < 20; ++i)
            family("class 1 4\n", "Hall", 0x10101, 82, {{27, "2"}});
        // Shields have a plain word line instead of ParTypeWords, so they bypass the family
        // helper. Here the counter moves between the versions: Shield190 is followed by
        // Shield190v1 and Shield191v2. With the 95 families this makes 300 type entries, three for
        // each base.
        for (int i = 0; i < 5; ++i) {
            s += "class 0 7\nrecord \"Shield" + std::to_string(n) + "\"\nword 5 0 0 0 0\n";
            for (int v = 1; v <= 2; ++v, ++n)
                s += Entry("Shield" + std::to_string(n) + "v" + std::to_string(v), "word 5 0 0 0 0\n", n);
        }
        // Level 1 requires nothing, so every chain can be started; each later level requires the
        // one before it. The chain count must match the one Entry uses, or entries would name
        // research that is not defined.
        for (int c = 0; c < kChains; ++c)
            for (int level = 1; level <= 4; ++level) {
                s += "research_record " + Chain(c, level) + "\ncost " + std::to_string(50 + c) + " 50\ntime " +
                     std::to_string(level) + " " + std::to_string(level) + "\n";
                if (level > 1)
                    s += "requires " + Chain(c, level - 1) + "\n";
            }
        ParSourceResult result;
        ParDatabase().Clear();
        CompileParSource(s, "bench.txt", ParDatabase(), result);
        entries = 0;
        for (const CRecordClass& section : ParDatabase().RecordClasses())
            entries += int(section.records.size());
        side = CreatePlayer(0, 1, 16, 0, 0, "Computer");
        // Every fourth chain, seven of the 25, has levels 1 and 2 done, in the order of their
        // prerequisites. Level 3 is then the next step there, while the other chains still begin
        // at level 1.
        for (int c = 0; c < kChains; c += 4)
            for (int level = 1; level <= 2; ++level)
                side->GetTechnology()->CompleteResearch(ParDatabase().FindResearch(ChainName(c, level).c_str()),
                                                        ParDatabase());
    }
    ~Side() { DestroyPlayer(nullptr); }

    CPlayer* side = nullptr;
    int entries = 0;
};

void BM_ChooseResearch(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the database is then compiled only once.
    static Side bench;
    CAIAnalysis* analysis = bench.side->GetAIAnalysis();
    int64_t queued = 0;
    for (auto _ : state) {
        // Without this reset a call would find the choices of the previous one still queued and
        // have different work to do.
        bench.side->researchQueue.items.clear();
        bench.side->currentResearch = -1;
        analysis->ChooseResearch();
        // Read before the next round clears the queue; the counter below reports the average per
        // call.
        queued += bench.side->GetResearchQueueSize();
    }
    state.counters["entries"] = bench.entries;
    state.counters["queued"] = double(queued) / double(state.iterations());
}
BENCHMARK(BM_ChooseResearch)->Unit(benchmark::kMillisecond);

} // namespace
