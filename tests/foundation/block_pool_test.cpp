/*
 * Checks how a block pool hands out, takes back and counts blocks of one size. Alloc opens chunks
 * of 512 blocks as they are needed and turns to the heap after 255 chunks. The fixture collects
 * log lines, which lets tests tell silent cases from reported ones. The last tests reach a pool
 * through the new and delete of a class that declares one.
 */
#include "foundation/block_pool.h"
#include "foundation/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace block_pool_test {

using BlockPoolTest = LogCaptureTest;

uint8_t* BlockOf(void* first, size_t blockSize, int index)
{
    return static_cast<uint8_t*>(first) + index * blockSize;
}

// The pool opens its first chunk at the first Alloc, not when it is built. Block i then lies i *
// 24 bytes after the first.
TEST_F(BlockPoolTest, FreshChunkHandsOutBlocksInAddressOrder)
{
    CBlockPool pool(24, false);
    EXPECT_EQ(pool.GetChunkCount(), 0);
    void* first = pool.Alloc();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 1);
    for (int i = 1; i < CBlockPool::kBlocksPerChunk; ++i) {
        ASSERT_EQ(pool.Alloc(), BlockOf(first, 24, i)) << i;
    }
    EXPECT_EQ(pool.GetFreeCount(0), 0);
    EXPECT_EQ(pool.GetBlocksInUse(), 512);

    // The 513th block opens a second chunk.
    void* second = pool.Alloc();
    EXPECT_EQ(pool.GetChunkCount(), 2);
    EXPECT_FALSE(second >= first && second <= BlockOf(first, 24, 511));
    EXPECT_EQ(pool.GetFreeCount(1), 511);
}

// Of the 600 blocks, 512 fill chunk 0 and 88 lie in chunk 1. After freeing 3, 5 and 550, chunk 0
// is served first and its latest block leads, so the order is 5, 3, 550.
TEST_F(BlockPoolTest, FreedBlocksComeBackLastInFirstOutFromTheLowestChunk)
{
    CBlockPool pool(16, false);
    std::vector<void*> blocks;
    for (int i = 0; i < 600; ++i) {
        blocks.push_back(pool.Alloc());
    }
    ASSERT_EQ(pool.GetChunkCount(), 2);

    // Block 7 of chunk 0 comes back before the free blocks of chunk 1.
    pool.Free(blocks[7]);
    EXPECT_EQ(pool.Alloc(), blocks[7]);

    pool.Free(blocks[3]);
    pool.Free(blocks[5]);
    pool.Free(blocks[550]);
    EXPECT_EQ(pool.Alloc(), blocks[5]);
    EXPECT_EQ(pool.Alloc(), blocks[3]);
    EXPECT_EQ(pool.Alloc(), blocks[550]);
    EXPECT_EQ(pool.GetBlocksInUse(), 600);
    for (void* block : blocks) {
        pool.Free(block);
    }
    EXPECT_EQ(pool.GetBlocksInUse(), 0);
    EXPECT_EQ(pool.GetFreeCount(0), 512);
    EXPECT_EQ(pool.GetFreeCount(1), 512);
    // Chunks stay until the pool goes.
    EXPECT_EQ(pool.GetChunkCount(), 2);
    EXPECT_TRUE(Lines().empty());
}

// The check means something only if the same block returns, hence the ASSERT_EQ on the address.
// Without zero fill all 40 bytes must survive, so the pool may not keep its own data inside a free
// block.
TEST_F(BlockPoolTest, ZeroFillDecidesWhatAReusedBlockHolds)
{
    struct Case
    {
        bool zeroFill;
        uint8_t expected;
    };
    for (Case c : {Case{false, 0xAB}, Case{true, 0x00}}) {
        SCOPED_TRACE(c.zeroFill);
        CBlockPool pool(40, c.zeroFill);
        auto* block = static_cast<uint8_t*>(pool.Alloc());
        std::memset(block, 0xAB, 40);
        pool.Free(block);
        auto* again = static_cast<uint8_t*>(pool.Alloc());
        ASSERT_EQ(again, block);
        for (int i = 0; i < 40; ++i) {
            ASSERT_EQ(again[i], c.expected) << i;
        }
    }
}

// The count wraps at 65536, so 65539 blocks in use read as 3. The chunk count does not wrap with
// it: 128 chunks hold 65536 blocks, and the other 3 need chunk 129.
TEST_F(BlockPoolTest, BlocksInUseIsASixteenBitStatistic)
{
    CBlockPool pool(1, false);
    for (int i = 0; i < 65536 + 3; ++i) {
        pool.Alloc();
    }
    EXPECT_EQ(pool.GetBlocksInUse(), 3);
    EXPECT_EQ(pool.GetChunkCount(), 129);
}

// Beyond 255 chunks blocks come from the heap, so play goes on; it is logged once.
TEST_F(BlockPoolTest, FullChunkTableFallsBackToTheHeap)
{
    CBlockPool pool(8, true);
    // 255 * 512 = 130560 blocks. In the 16-bit count checked at the end this reads as 130560 -
    // 65536 = 65024.
    const int capacity = CBlockPool::kMaxChunks * CBlockPool::kBlocksPerChunk;
    std::vector<void*> blocks(capacity);
    for (int i = 0; i < capacity; ++i) {
        blocks[i] = pool.Alloc();
    }
    ASSERT_EQ(pool.GetChunkCount(), 255);
    EXPECT_TRUE(Lines().empty());

    void* extra1 = pool.Alloc();
    void* extra2 = pool.Alloc();
    ASSERT_NE(extra1, nullptr);
    ASSERT_NE(extra2, nullptr);
    EXPECT_FALSE(pool.HoldsBlock(extra1));
    EXPECT_EQ(pool.GetChunkCount(), 255);
    EXPECT_EQ(pool.GetOverflowBlocks(), 2u);
    EXPECT_EQ(Lines().size(), 1u);
    // Zero fill must hold for heap blocks too; this is the last of the 8 bytes.
    EXPECT_EQ(static_cast<uint8_t*>(extra1)[7], 0);

    // A chunk block freed meanwhile is preferred to the heap again.
    pool.Free(blocks[1000]);
    EXPECT_EQ(pool.Alloc(), blocks[1000]);

    pool.Free(extra1);
    pool.Free(extra2);
    EXPECT_EQ(pool.GetOverflowBlocks(), 0u);
    EXPECT_EQ(pool.GetBlocksInUse(), uint16_t(capacity));
}

// Freeing null is silent, while the repeated free and the foreign address log a line each. Had the
// second free been taken, two later Alloc calls would both return a.
TEST_F(BlockPoolTest, MisuseOfFreeIsRefusedWithoutDamage)
{
    CBlockPool pool(32, false);
    pool.Free(nullptr);
    void* a = pool.Alloc();
    pool.Free(a);
    pool.Free(a); // a second free would push past the chunk's stack
    EXPECT_EQ(pool.GetFreeCount(0), 512);
    int outside = 0;
    pool.Free(&outside);
    EXPECT_EQ(Lines().size(), 2u);
    // The pool still hands out each block once.
    EXPECT_EQ(pool.Alloc(), a);
    EXPECT_NE(pool.Alloc(), a);
}

struct CPooledThing
{
    DECLARE_BLOCK_POOL(CPooledThing, true)
public:
    int64_t values[5];
};

struct CBiggerThing : CPooledThing
{
    int64_t more[4];
};

TEST_F(BlockPoolTest, DeclaredPoolServesNewAndDelete)
{
    CBlockPool& pool = CPooledThing::GetPool();
    EXPECT_EQ(pool.GetBlockSize(), sizeof(CPooledThing));
    // The pool belongs to the class and is shared by the whole process, so the test compares with
    // the count it finds.
    uint16_t inUse = pool.GetBlocksInUse();
    auto* thing = new CPooledThing;
    EXPECT_TRUE(pool.HoldsBlock(thing));
    EXPECT_EQ(thing->values[4], 0);
    EXPECT_EQ(pool.GetBlocksInUse(), inUse + 1);
    delete thing;
    EXPECT_EQ(pool.GetBlocksInUse(), inUse);
}

// The derived class inherits operator new with blocks sized for its base, 40 bytes against its own
// 72, and must stop the program. The threadsafe style runs the test again in a fresh process. The
// sink is reset inside the death statement so that the message reaches stderr, where the match is
// made.
TEST_F(BlockPoolTest, DerivedClassWithoutItsOwnPoolStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            plat::SetLogSink(nullptr);
            delete new CBiggerThing;
        },
        "does not fit");
}

} // namespace
