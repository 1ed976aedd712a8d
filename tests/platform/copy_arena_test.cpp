// The arena of the game's objects: blocks as a heap gives them, and a process copy that gets them by a copy made
// at the fork, so that this process keeps its pages to itself.
#include "platform/copy_arena.h"
#include "platform/process_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace copy_arena_test {

TEST(CopyArena, BlocksAreZeroedDistinctAndOfTheirSizeAndOthersAreRefused)
{
    plat::CopyArena arena;
    const std::size_t sizes[] = {1, 15, 16, 17, 200, 1000, 4095, plat::CopyArena::kMaxBlock};
    std::vector<std::pair<uint8_t*, std::size_t>> blocks;
    for (int round = 0; round < 3; ++round)
        for (std::size_t size : sizes)
            for (int i = 0; i < 40; ++i) {
                auto* block = static_cast<uint8_t*>(arena.Allocate(size));
                ASSERT_NE(block, nullptr) << size;
                for (std::size_t at = 0; at < size; ++at)
                    ASSERT_EQ(block[at], 0) << "size " << size << " byte " << at << " round " << round;
                std::memset(block, 0xA5, size);
                blocks.push_back({block, size});
            }
    // No two blocks overlap.
    std::set<uint8_t*> starts;
    for (const auto& [block, size] : blocks)
        starts.insert(block);
    ASSERT_EQ(starts.size(), blocks.size());
    for (const auto& [block, size] : blocks) {
        auto next = starts.upper_bound(block);
        if (next != starts.end())
            EXPECT_GE(std::size_t(*next - block), size);
    }
    // Freed blocks come back zeroed.
    for (const auto& [block, size] : blocks)
        ASSERT_TRUE(arena.Free(block, size));
    for (std::size_t size : sizes) {
        auto* block = static_cast<uint8_t*>(arena.Allocate(size));
        ASSERT_NE(block, nullptr);
        for (std::size_t at = 0; at < size; ++at)
            ASSERT_EQ(block[at], 0) << "reused block of " << size;
        arena.Free(block, size);
    }

    EXPECT_EQ(arena.Allocate(plat::CopyArena::kMaxBlock + 1), nullptr) << "larger blocks are the heap's";
    int onStack = 0;
    std::vector<uint8_t> onHeap(64);
    EXPECT_FALSE(arena.Free(&onStack, sizeof onStack));
    EXPECT_FALSE(arena.Free(onHeap.data(), onHeap.size()));
    EXPECT_FALSE(arena.Free(nullptr, 8));
}

// Whether this process's page holding `address` is mapped by this process alone (/proc/self/pagemap, bit 56).
bool ExclusivelyMapped(const void* address)
{
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    uint64_t entry = 0;
    const off_t at = off_t(reinterpret_cast<uintptr_t>(address) / 4096 * sizeof entry);
    const bool read = ::pread(fd, &entry, sizeof entry, at) == ssize_t(sizeof entry);
    ::close(fd);
    return read && (entry >> 63 & 1) && (entry >> 56 & 1);
}

// Takes a process copy, runs `meanwhile` in the original (which checks and then changes the state), and only then
// lets the copy answer what `check` finds of the state: "as taken" when it is the state of the moment of the copy.
std::string CopyThenChange(const std::function<std::string()>& check, const std::function<void()>& meanwhile)
{
    int go[2];
    if (::pipe(go) != 0)
        return "no pipe";
    plat::ProcessCopy copy;
    std::string answer = "no copy";
    if (copy.Start(
            [&] {
                char ready = 0;
                if (::read(go[0], &ready, 1) != 1)
                    return std::string("no go");
                return check();
            },
            20)) {
        meanwhile();
        answer = ::write(go[1], "g", 1) == 1 && copy.Finish(true) ? copy.Answer() : "failed: " + copy.Failure();
    }
    ::close(go[0]);
    ::close(go[1]);
    return answer;
}

// The copy sees the blocks as they were when it was taken, whether their chunk was handed over by a copy (its spare
// ready) or went by the ordinary fork; a handed-over chunk stays this process's own while the copy works.
TEST(CopyArena, AProcessCopySeesTheBlocksOfItsMomentAndTheOriginalKeepsItsPages)
{
    plat::CopyArena& arena = plat::CopyArena::Global();
    for (const bool spareReady : {true, false}) {
        SCOPED_TRACE(spareReady ? "spares ready" : "a new chunk without its spare");
        std::vector<uint32_t*> blocks;
        if (!spareReady) {
            // A chunk's worth of blocks, so that the last ones lie in a chunk just made.
            const std::size_t chunksBefore = arena.ChunkCount();
            while (arena.ChunkCount() == chunksBefore)
                blocks.push_back(static_cast<uint32_t*>(arena.Allocate(4000)));
        } else {
            for (int i = 0; i < 64; ++i)
                blocks.push_back(static_cast<uint32_t*>(arena.Allocate(4000)));
            ASSERT_TRUE(arena.WaitForSpares(20000)) << "no spares made";
        }
        for (std::size_t i = 0; i < blocks.size(); ++i)
            *blocks[i] = uint32_t(i + 1);

        const std::string answer = CopyThenChange(
            [&] {
                for (std::size_t i = 0; i < blocks.size(); ++i)
                    if (*blocks[i] != uint32_t(i + 1))
                        return "block " + std::to_string(i) + " holds " + std::to_string(*blocks[i]);
                return std::string("as taken");
            },
            [&] {
                // (The new chunk's spare may be made before the copy is taken; the copy must see the same either
                // way.)
                if (spareReady) {
                    EXPECT_GT(arena.LastHandedOver(), 0u);
                    EXPECT_TRUE(ExclusivelyMapped(blocks.front())) << "the original's page is shared with the copy";
                }
                for (uint32_t* block : blocks)
                    *block = 0xDEAD;
            });
        EXPECT_EQ(answer, "as taken");
        for (uint32_t* block : blocks)
            arena.Free(block, 4000);
    }
}

// A region (the scripts' memory) reaches a copy as it was when taken, and stays this process's own meanwhile;
// given back, its pages are gone from the arena.
TEST(CopyArena, ARegionReachesACopyAsTakenAndIsGivenBack)
{
    plat::CopyArena& arena = plat::CopyArena::Global();
    const std::size_t regionsBefore = arena.RegionCount();
    uint8_t* region = arena.MapRegion(3 * 4096 + 1);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(arena.RegionCount(), regionsBefore + 1);
    for (std::size_t at = 0; at < 4 * 4096; ++at)
        ASSERT_EQ(region[at], 0) << "a region starts zero, whole pages";
    for (std::size_t page = 0; page < 4; ++page)
        region[page * 4096 + 7] = uint8_t(page + 1);
    ASSERT_TRUE(arena.WaitForSpares(20000)) << "no spares made";

    const std::string answer = CopyThenChange(
        [&] {
            for (std::size_t page = 0; page < 4; ++page)
                if (region[page * 4096 + 7] != page + 1)
                    return "page " + std::to_string(page) + " holds " + std::to_string(region[page * 4096 + 7]);
            return std::string("as taken");
        },
        [&] {
            EXPECT_GE(arena.LastHandedOver(), arena.ChunkCount() + arena.RegionCount());
            EXPECT_TRUE(ExclusivelyMapped(region + 4096)) << "the original's page is shared with the copy";
            for (std::size_t page = 0; page < 4; ++page)
                region[page * 4096 + 7] = 0xEE;
        });
    EXPECT_EQ(answer, "as taken");

    EXPECT_TRUE(arena.UnmapRegion(region));
    EXPECT_EQ(arena.RegionCount(), regionsBefore);
    EXPECT_FALSE(arena.UnmapRegion(region)) << "given back twice";
    int other = 0;
    EXPECT_FALSE(arena.UnmapRegion(&other));
}

} // namespace copy_arena_test
