#include "foundation/block_pool.h"

#include "foundation/memory.h"
#include "platform/copy_arena.h"
#include "platform/log.h"

#include <cstdlib>
#include <cstring>

CBlockPool::CBlockPool(size_t blockSize, bool zeroFill) : zeroFill_(zeroFill ? 1 : 0), blockSize_(blockSize)
{
    // A zero-sized block would give every block of a chunk the same address.
    if (blockSize_ == 0) {
        blockSize_ = 1;
    }
}

CBlockPool::~CBlockPool()
{
    for (int i = 0; i < chunkCount_; ++i) {
        if (plat::CopyArena::Global().UnmapRegion(chunks_[i]))
            continue;
        std::free(chunks_[i]);
        std::free(freeStacks_[i]);
    }
}

void CBlockPool::MakeChunk()
{
    // The blocks and their stack in one region of the copy arena: pooled objects change on every tick, and an
    // autosave's process copy then leaves their pages this process's own. From the heap when the system has no
    // memory for a region.
    const size_t blockBytes = kBlocksPerChunk * blockSize_;
    uint8_t* chunk = plat::CopyArena::Global().MapRegion(blockBytes + kBlocksPerChunk * sizeof(uint16_t));
    uint16_t* stack = chunk ? reinterpret_cast<uint16_t*>(chunk + blockBytes) : nullptr;
    if (!chunk) {
        chunk = static_cast<uint8_t*>(AllocZeroedArray(kBlocksPerChunk, blockSize_));
        stack = static_cast<uint16_t*>(AllocZeroedArray(kBlocksPerChunk, sizeof(uint16_t)));
    }
    // Entry j holds 511 - j, so a fresh chunk hands out its blocks in address order.
    for (int j = 0; j < kBlocksPerChunk; ++j) {
        stack[j] = uint16_t(kBlocksPerChunk - 1 - j);
    }
    chunks_[chunkCount_] = chunk;
    freeStacks_[chunkCount_] = stack;
    freeCounts_[chunkCount_] = kBlocksPerChunk;
    ++chunkCount_;
}

void* CBlockPool::Alloc()
{
    int chunk = firstFree_;
    while (chunk < chunkCount_ && freeCounts_[chunk] == 0) {
        ++chunk;
    }
    firstFree_ = chunk;
    if (chunk == chunkCount_) {
        if (chunkCount_ == kMaxChunks) {
            if (!overflowLogged_) {
                overflowLogged_ = true;
                plat::Log("block pool of %zu-byte blocks: all %d chunks are full; further blocks come from the heap",
                          blockSize_, kMaxChunks);
            }
            ++overflowBlocks_;
            ++blocksInUse_;
            return AllocZeroed(blockSize_);
        }
        MakeChunk();
    }
    uint16_t index = freeStacks_[chunk][--freeCounts_[chunk]];
    ++blocksInUse_;
    uint8_t* block = chunks_[chunk] + size_t(index) * blockSize_;
    if (zeroFill_) {
        std::memset(block, 0, blockSize_);
    }
    return block;
}

int CBlockPool::FindChunk(const void* block) const
{
    auto address = reinterpret_cast<uintptr_t>(block);
    for (int i = 0; i < chunkCount_; ++i) {
        auto first = reinterpret_cast<uintptr_t>(chunks_[i]);
        if (address >= first && address <= first + (kBlocksPerChunk - 1) * blockSize_) {
            return i;
        }
    }
    return -1;
}

void CBlockPool::Free(void* block)
{
    if (block == nullptr) {
        return;
    }
    int chunk = FindChunk(block);
    if (chunk < 0) {
        // Only the heap blocks handed out after the chunk table filled up live outside every chunk.
        if (overflowBlocks_ == 0) {
            plat::Log("block pool of %zu-byte blocks: freeing %p, which it never handed out", blockSize_, block);
            return;
        }
        --overflowBlocks_;
        --blocksInUse_;
        std::free(block);
        return;
    }
    size_t offset = static_cast<uint8_t*>(block) - chunks_[chunk];
    // A full stack means the block is already free (a double free); pushing it would write past the stack.
    if (freeCounts_[chunk] == kBlocksPerChunk || offset % blockSize_ != 0) {
        plat::Log("block pool of %zu-byte blocks: freeing %p twice or inside a block", blockSize_, block);
        return;
    }
    freeStacks_[chunk][freeCounts_[chunk]++] = uint16_t(offset / blockSize_);
    --blocksInUse_;
    if (chunk < firstFree_) {
        firstFree_ = chunk;
    }
}

void* BlockPoolAllocChecked(CBlockPool& pool, size_t size) noexcept
{
    if (size > pool.GetBlockSize()) {
        plat::Log("block pool: a %zu-byte object does not fit the pool's %zu-byte blocks; the class needs a pool "
                  "of its own",
                  size, pool.GetBlockSize());
        std::abort();
    }
    return pool.Alloc();
}
