// Start-up cost of the parameter database: 2,000 vehicle types read from memory, indexed by name and
// checked against the record layouts with every name reference resolved.
#include "foundation/memory_stream.h"
#include "objects/par_database.h"
#include "objects/record_types.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Builds a database of vehicle records once, saves it to bytes, and times loading those bytes into
// a fresh CParDatabase. Each iteration loads, indexes the names and checks the records, in that
// order, and a failed step skips the later ones.
std::vector<uint8_t> MakeDatabase(int types)
{
    CParDatabase db;
    db.RecordClasses().resize(1);
    db.RecordClasses()[0].category = 1;
    for (int i = 0; i < types; ++i) {
        CTypeRecord record;
        record.SetName("Vehicle" + std::to_string(i));
        record.AddNumber(0xC00101);
        // The 2,000 types share 50 mesh names, 40 types to each.
        record.AddText("Meshes\\Vehicle" + std::to_string(i % 50));
        for (int w = 2; w < 49; ++w) {
            bool text = w == 6 || w == 8 || w == 10 || w == 12 || w == 22 || w == 24 || w == 39 || w == 41 || w == 43 ||
                        w == 45 || w == 47;
            // Word 10 names the next type and the last one wraps round, so type 1999 refers to
            // Vehicle0. Every such reference has a real target to resolve; the other text words
            // stay empty.
            if (text)
                record.AddText(w == 10 ? "Vehicle" + std::to_string((i + 1) % types) : std::string());
            else
                record.AddNumber(0);
        }
        db.RecordClasses()[0].records.push_back(record);
    }
    return db.SaveBytes();
}

void LoadTwoThousandTypes(benchmark::State& state)
{
    std::vector<uint8_t> bytes = MakeDatabase(2000);
    for (auto _ : state) {
        void* block = bytes.data();
        int32_t size = int32_t(bytes.size());
        CMemoryStream stream(&block, &size, kStreamRead);
        CParDatabase db;
        bool ok = db.Load(stream) && db.BuildNameIndex() &&
                  CheckRecordTypes(db, BuiltInRecordLayouts(), BuiltInRecordReferences(), true, nullptr);
        if (!ok)
            state.SkipWithError("the database did not load");
        benchmark::DoNotOptimize(db.FindId("Vehicle1999"));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(LoadTwoThousandTypes)->Unit(benchmark::kMillisecond);

} // namespace
