// Strings, name lookups and stream throughput: the paths every loader and saver runs through.
#include "foundation/hash_map.h"
#include "foundation/memory_stream.h"
#include "foundation/string.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

void BM_CStringCopy(benchmark::State& state)
{
    CString source("Textures\\Terrain\\Desert\\Sand01.tex");
    for (auto _ : state) {
        CString copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CStringCopy);

void BM_CStringAppend(benchmark::State& state)
{
    const int pieces = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CString path("Data");
        for (int i = 0; i < pieces; ++i) {
            path += "\\Part";
            path += 'x';
        }
        benchmark::DoNotOptimize(path);
    }
    state.SetItemsProcessed(state.iterations() * pieces * 2);
}
BENCHMARK(BM_CStringAppend)->Arg(4)->Arg(16);

void BM_CStringFormat(benchmark::State& state)
{
    CString s;
    int i = 0;
    for (auto _ : state) {
        s.Format("Levels\\%s%03d.lnd", "Mission", ++i % 1000);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_CStringFormat);

// Lookups in a name map of N entries with the given bucket count (17 is what a map starts with).
void BM_NameMapLookup(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    CNameStringMap map;
    map.InitHashTable(static_cast<uint32_t>(state.range(1)));
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) {
        keys.push_back("translateKey" + std::to_string(i * 7919));
        map.SetAt(keys.back().c_str(), CString("text"));
    }
    // Looked up in another case, as callers do.
    for (std::string& k : keys) {
        k[0] = 'T';
    }
    CString out;
    size_t i = 0;
    for (auto _ : state) {
        bool found = map.Lookup(keys[i].c_str(), out);
        benchmark::DoNotOptimize(found);
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_NameMapLookup)->Args({1000, 17})->Args({1000, 503})->Args({10000, 503})->Args({10000, 4099});

std::vector<uint8_t> Payload(size_t n)
{
    std::mt19937 random(3);
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = (i / 64) % 3 == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(i / 64);
    }
    return bytes;
}

// Writes 1 MiB in records of 64 bytes, as object saves do. Argument 2: 0 starts from no block, so the block
// grows as it fills (from 2048 bytes, by its own size at each step); 1 writes into a block that already has
// room, which measures the stream alone.
void BM_StreamWrite(benchmark::State& state)
{
    const uint32_t mode = static_cast<uint32_t>(state.range(0));
    const bool withRoom = state.range(1) != 0;
    std::vector<uint8_t> data = Payload(1 << 20);
    const int32_t room = 2 << 20;
    for (auto _ : state) {
        void* block = withRoom ? std::malloc(static_cast<size_t>(room)) : nullptr;
        int32_t size = 0;
        CMemoryStream out(&block, &size, mode, withRoom ? room : -1);
        for (size_t at = 0; at < data.size(); at += 64) {
            out.Write(data.data() + at, 64);
        }
        out.Close();
        std::free(block);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_StreamWrite)
    ->Args({0x2, 0})
    ->Args({0x2, 1})
    ->Args({0x6002, 0})
    ->Args({0x6002, 1})
    ->Unit(benchmark::kMillisecond);

void BM_StreamRead(benchmark::State& state)
{
    const uint32_t mode = static_cast<uint32_t>(state.range(0));
    std::vector<uint8_t> data = Payload(1 << 20);
    void* block = nullptr;
    int32_t size = 0;
    {
        CMemoryStream out(&block, &size, (mode & ~kStreamRead) | kStreamWrite);
        out.Write(data.data(), static_cast<int32_t>(data.size()));
        out.Close();
    }
    std::vector<uint8_t> record(64);
    for (auto _ : state) {
        CMemoryStream in(&block, &size, mode);
        for (size_t at = 0; at < data.size(); at += 64) {
            in.Read(record.data(), 64);
        }
        benchmark::DoNotOptimize(record.data());
    }
    std::free(block);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_StreamRead)->Arg(0x1)->Arg(0x6001)->Unit(benchmark::kMillisecond);

// A saved game of a few MB written from no block in 64-byte records: the growth of the block must not copy
// it over and over.
void BM_StreamWriteSavedGame(benchmark::State& state)
{
    std::vector<uint8_t> data = Payload(size_t(state.range(0)) << 20);
    for (auto _ : state) {
        void* block = nullptr;
        int32_t size = 0;
        CMemoryStream out(&block, &size, 0x2);
        for (size_t at = 0; at < data.size(); at += 64) {
            out.Write(data.data() + at, 64);
        }
        out.Close();
        std::free(block);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_StreamWriteSavedGame)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
