// Pools of equal blocks for classes that are created and destroyed in large numbers during play. Blocks come
// from chunks of 512; a freed block is the next one its chunk hands out (last in, first out).
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

class CBlockPool
{
public:
    static constexpr int kBlocksPerChunk = 512;
    // The chunk count is one byte wide, so 255 chunks (130,560 blocks) is the most a pool makes.
    static constexpr int kMaxChunks = 255;

    CBlockPool(size_t blockSize, bool zeroFill);
    virtual ~CBlockPool();
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;

    // One block, zero-filled when the pool says so. Once all 255 chunks are full, blocks come from the general
    // heap instead (logged once), so play goes on. Memory exhaustion ends the program, as in AllocZeroed.
    void* Alloc();
    // Takes back a block from this pool's Alloc; none is ignored.
    void Free(void* block);

    size_t GetBlockSize() const { return blockSize_; }
    bool GetZeroFill() const { return zeroFill_ != 0; }
    uint8_t GetChunkCount() const { return chunkCount_; }
    // A statistic of Alloc minus Free calls; it wraps at 16 bits.
    uint16_t GetBlocksInUse() const { return blocksInUse_; }
    uint16_t GetFreeCount(int chunk) const { return chunk >= 0 && chunk < chunkCount_ ? freeCounts_[chunk] : 0; }
    // Blocks handed out from the heap because every chunk was full, and not yet freed.
    size_t GetOverflowBlocks() const { return overflowBlocks_; }
    // Whether a block lies in one of this pool's chunks (heap overflow blocks do not).
    bool HoldsBlock(const void* block) const { return FindChunk(block) >= 0; }

private:
    int FindChunk(const void* block) const;
    void MakeChunk();

    uint8_t* chunks_[kMaxChunks] = {};
    uint16_t* freeStacks_[kMaxChunks] = {};
    uint16_t freeCounts_[kMaxChunks] = {};
    uint16_t blocksInUse_ = 0;
    uint8_t chunkCount_ = 0;
    int32_t zeroFill_ = 0;
    size_t blockSize_ = 0;
    // The lowest chunk that may have a free block; every chunk below it is full. Saves the scan, not the rule.
    int firstFree_ = 0;
    size_t overflowBlocks_ = 0;
    bool overflowLogged_ = false;
};

// Checks that an object of `size` bytes fits the pool's blocks, then takes one. A class derived from a pooled
// class needs a pool of its own; inheriting a smaller pool is a programming error and stops the program.
void* BlockPoolAllocChecked(CBlockPool& pool, size_t size) noexcept;

// Gives a class its own block pool: inside the class body, DECLARE_BLOCK_POOL(CMyClass, zeroFill) makes every
// `new CMyClass` take a block of that pool and every delete give it back. The pool is a function-local static,
// so static initialisers may use it safely, and it is torn down at exit.
#define DECLARE_BLOCK_POOL(Class, zeroFill)                                                                            \
public:                                                                                                                \
    static CBlockPool& GetPool()                                                                                       \
    {                                                                                                                  \
        static CBlockPool pool(sizeof(Class), zeroFill);                                                               \
        return pool;                                                                                                   \
    }                                                                                                                  \
    static void* operator new(size_t size) noexcept                                                                    \
    {                                                                                                                  \
        return BlockPoolAllocChecked(GetPool(), size);                                                                 \
    }                                                                                                                  \
    static void operator delete(void* block) noexcept                                                                  \
    {                                                                                                                  \
        GetPool().Free(block);                                                                                         \
    }                                                                                                                  \
                                                                                                                       \
private:
