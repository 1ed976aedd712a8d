// Block-pool costs with many live blocks, as in a battle full of missiles and effects.
#include "foundation/block_pool.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// 50k live blocks (98 chunks); then free and allocate one block at a time, spread over the chunks, so every
// Alloc scans for the lowest chunk with room and every Free scans for the block's chunk.
void BM_BlockPoolAllocFreeWithLiveBlocks(benchmark::State& state)
{
    const int live = int(state.range(0));
    CBlockPool pool(96, true);
    std::vector<void*> blocks(live);
    for (int i = 0; i < live; ++i) {
        blocks[i] = pool.Alloc();
    }
    uint32_t lcg = 1;
    for (auto _ : state) {
        lcg = lcg * 214013u + 2531011u;
        size_t slot = (lcg >> 8) % blocks.size();
        pool.Free(blocks[slot]);
        blocks[slot] = pool.Alloc();
        benchmark::DoNotOptimize(blocks[slot]);
    }
    state.SetItemsProcessed(state.iterations());
    for (void* block : blocks) {
        pool.Free(block);
    }
}
BENCHMARK(BM_BlockPoolAllocFreeWithLiveBlocks)->Arg(1000)->Arg(10000)->Arg(50000);

// A burst: 50k blocks made and then all freed, as when a big explosion comes and goes.
void BM_BlockPoolBurst(benchmark::State& state)
{
    const int count = int(state.range(0));
    CBlockPool pool(96, true);
    std::vector<void*> blocks(count);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            blocks[i] = pool.Alloc();
        }
        for (int i = count - 1; i >= 0; --i) {
            pool.Free(blocks[i]);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}
BENCHMARK(BM_BlockPoolBurst)->Arg(50000);

// The general heap, for comparison.
void BM_HeapAllocFreeWithLiveBlocks(benchmark::State& state)
{
    const int live = int(state.range(0));
    std::vector<void*> blocks(live);
    for (int i = 0; i < live; ++i) {
        blocks[i] = ::operator new(96);
    }
    uint32_t lcg = 1;
    for (auto _ : state) {
        lcg = lcg * 214013u + 2531011u;
        size_t slot = (lcg >> 8) % blocks.size();
        ::operator delete(blocks[slot]);
        blocks[slot] = ::operator new(96);
        benchmark::DoNotOptimize(blocks[slot]);
    }
    state.SetItemsProcessed(state.iterations());
    for (void* block : blocks) {
        ::operator delete(block);
    }
}
BENCHMARK(BM_HeapAllocFreeWithLiveBlocks)->Arg(50000);

} // namespace
