// The arena of the game's objects: blocks as a heap gives them, and a process copy that gets them by a copy made
// at the fork, so that this process keeps its pages to itself.
#include "platform/copy_arena.h"
#include "platform/process_copy.h"

#include "fixtures/exclusive_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <sys/mman.h>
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

// Takes process copies until one gets the watched page by the arena's handover (the spare thread makes the spares
// beside the test, and a copy takes them): in each, the original notes whether the page is its own, then changes
// the state; the copy answers what `check` finds. Every copy, handed over or not, must find the state of its
// moment; `restore` puts the state back between copies. True when a copy got the page by the handover within
// some 13 s.
bool CopyUntilHandedOver(const void* watched, const std::function<std::string()>& check,
                         const std::function<void()>& change, const std::function<void()>& restore)
{
    // Each copy takes the spares that are ready, so the copies come further and further apart. The spares are made
    // by a thread of the lowest priority, which a machine busy with other tests leaves waiting for a long while.
    std::chrono::milliseconds pause{100};
    for (int copies = 1;; ++copies) {
        bool own = false;
        // Every other copy with the helper that copies woken ahead, as the tick before an autosave does.
        if (copies % 2 == 0)
            plat::ProcessCopy::Expect(2000);
        const std::string answer = CopyThenChange(check, [&] {
            own = test_pages::ExclusivelyMapped(watched);
            change();
        });
        EXPECT_EQ(answer, "as taken") << "copy " << copies << (own ? " (handed over)" : " (ordinary fork)");
        if (own || answer != "as taken" || pause > std::chrono::seconds(60))
            return own;
        restore();
        std::this_thread::sleep_for(pause);
        pause *= 2;
    }
}

// The copy sees the blocks as they were when it was taken, whether their chunk went by the ordinary fork (a chunk
// just made, its spare not yet ready) or was handed over; a handed-over chunk stays this process's own while the
// copy works.
TEST(CopyArena, AProcessCopySeesTheBlocksOfItsMomentAndTheOriginalKeepsItsPages)
{
    plat::CopyArena& arena = plat::CopyArena::Global();
    // More blocks than a chunk holds: the last ones lie in a chunk made now.
    std::vector<uint32_t*> blocks;
    for (std::size_t i = 0; i < plat::CopyArena::kChunkSize / 4000 + 2; ++i) {
        blocks.push_back(static_cast<uint32_t*>(arena.Allocate(4000)));
        ASSERT_NE(blocks.back(), nullptr);
    }
    const auto restore = [&] {
        for (std::size_t i = 0; i < blocks.size(); ++i)
            *blocks[i] = uint32_t(i + 1);
    };
    restore();
    EXPECT_TRUE(CopyUntilHandedOver(
        blocks.back(),
        [&] {
            for (std::size_t i = 0; i < blocks.size(); ++i)
                if (*blocks[i] != uint32_t(i + 1))
                    return "block " + std::to_string(i) + " holds " + std::to_string(*blocks[i]);
            return std::string("as taken");
        },
        [&] {
            for (uint32_t* block : blocks)
                *block = 0xDEAD;
        },
        restore))
        << "the original's page stays shared with the copy";
    for (uint32_t* block : blocks)
        arena.Free(block, 4000);
}

// Copies of a process whose arena holds many megabytes, each copy reading at once from the last block, which is
// copied last; the answers go to the error stream. 0 when every copy found the blocks as taken and some got them
// by the handover.
int CopiesReadingAtOnce()
{
    plat::CopyArena& arena = plat::CopyArena::Global();
    std::vector<uint32_t*> blocks;
    for (std::size_t i = 0; i < (std::size_t(64) << 20) / 4000; ++i) {
        blocks.push_back(static_cast<uint32_t*>(arena.Allocate(4000)));
        if (!blocks.back())
            return 2;
        *blocks.back() = uint32_t(i + 1);
    }
    // Whether a copy reads a page before it is copied is a matter of timing: several copies by the handover.
    int handedOverCopies = 0;
    bool allAsTaken = true;
    for (auto pause = std::chrono::milliseconds(200); handedOverCopies < 3 && pause <= std::chrono::seconds(64);
         pause = handedOverCopies > 0 ? std::chrono::milliseconds(1500) : pause * 2) {
        std::this_thread::sleep_for(pause);
        plat::ProcessCopy copy;
        if (!copy.Start(
                [&] {
                    for (std::size_t i = blocks.size(); i-- > 0;)
                        if (*blocks[i] != uint32_t(i + 1))
                            return "block " + std::to_string(i) + " holds " + std::to_string(*blocks[i]);
                    return std::string("as taken");
                },
                20))
            return 3;
        const bool handedOver = test_pages::ExclusivelyMapped(blocks.back());
        handedOverCopies += handedOver ? 1 : 0;
        for (uint32_t* block : blocks)
            *block = 0xDEAD;
        copy.Finish(true);
        std::fprintf(stderr, "%s: %s\n", handedOver ? "handed over" : "ordinary fork", copy.Answer().c_str());
        allAsTaken = allAsTaken && copy.Answer() == "as taken";
        for (std::size_t i = 0; i < blocks.size(); ++i)
            *blocks[i] = uint32_t(i + 1);
    }
    return allAsTaken && handedOverCopies > 0 ? 0 : 1;
}

// A copy that reads the arena as soon as it starts finds every block as taken, though the copying into the pages
// it is given goes on while the fork runs and after it. In a process of its own: the many megabytes would slow
// every later handover of this one.
TEST(CopyArena, ACopyThatReadsAtOnceWaitsForTheCopying)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(CopiesReadingAtOnce()), ::testing::ExitedWithCode(0), "handed over: as taken");
}

// Processor time, in the system's ticks, of this process's threads of the given name.
long ThreadTicks(const std::string& name)
{
    long ticks = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string taskName;
        std::getline(comm, taskName);
        if (taskName != name)
            continue;
        std::ifstream statFile(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        // The fields after the name in parentheses: state is the 3rd, user and system time the 14th and 15th.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        for (int at = 3; at <= 15 && fields >> field; ++at)
            if (at >= 14)
                ticks += std::stol(field);
    }
    return ticks;
}

// Copies taken with the helper woken ahead, as the tick before an autosave does: the first at once, before any
// spare is ready (a handover with nothing to copy), the others with spares. 0 when the helper took almost no
// processor time in the 300 ms after each copy.
int HelperTimeAfterWokenCopies()
{
    auto* block = static_cast<uint32_t*>(plat::CopyArena::Global().Allocate(4000));
    if (!block)
        return 2;
    const long tick = ::sysconf(_SC_CLK_TCK);
    for (uint32_t copies = 1; copies <= 3; ++copies) {
        *block = copies;
        plat::ProcessCopy::Expect(5000);
        plat::ProcessCopy copy;
        if (!copy.Start([&] { return std::to_string(*block); }, 20))
            return 3;
        copy.Finish(true);
        if (copy.Answer() != std::to_string(copies))
            return 4;
        const long before = ThreadTicks("arena copy");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const long spentMs = (ThreadTicks("arena copy") - before) * 1000 / tick;
        std::fprintf(stderr, "copy %u: the helper took %ld ms afterwards\n", copies, spentMs);
        if (spentMs > 60)
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    return 0;
}

// The helper woken ahead of a copy waits running only until that copy's handover, with parts to copy or none; it
// sleeps afterwards rather than for the rest of the time it was given. In a process of its own, so that the
// helper is this test's alone.
TEST(CopyArena, AHelperWokenAheadSleepsOnceItsHandoverIsOver)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(HelperTimeAfterWokenCopies()), ::testing::ExitedWithCode(0), "copy 3: ");
}

// A region (the scripts' memory) reaches a copy as it was when taken, and stays this process's own meanwhile;
// it is given back once.
TEST(CopyArena, ARegionReachesACopyAsTakenAndIsGivenBack)
{
    plat::CopyArena& arena = plat::CopyArena::Global();
    uint8_t* region = arena.MapRegion(3 * 4096 + 1);
    ASSERT_NE(region, nullptr);
    for (std::size_t at = 0; at < 4 * 4096; ++at)
        ASSERT_EQ(region[at], 0) << "a region starts zero, whole pages";
    const auto restore = [&] {
        for (std::size_t page = 0; page < 4; ++page)
            region[page * 4096 + 7] = uint8_t(page + 1);
    };
    const auto spoil = [&] {
        for (std::size_t page = 0; page < 4; ++page)
            region[page * 4096 + 7] = 0xEE;
    };
    restore();
    EXPECT_TRUE(CopyUntilHandedOver(
        region + 4096,
        [&] {
            for (std::size_t page = 0; page < 4; ++page)
                if (region[page * 4096 + 7] != page + 1)
                    return "page " + std::to_string(page) + " holds " + std::to_string(region[page * 4096 + 7]);
            return std::string("as taken");
        },
        spoil,
        restore))
        << "the original's page stays shared with the copy";

    // Pages written before and zero again now reach the next copy zero: a zero page is not copied, so this
    // holds only while every handover takes spares that are zero.
    const auto clearEven = [&] {
        restore();
        region[0 * 4096 + 7] = 0;
        region[2 * 4096 + 7] = 0;
    };
    clearEven();
    EXPECT_TRUE(CopyUntilHandedOver(
        region + 4096,
        [&] {
            for (std::size_t at = 0; at < 4 * 4096; ++at) {
                const std::size_t page = at / 4096;
                const uint8_t expected = at % 4096 == 7 && page % 2 == 1 ? uint8_t(page + 1) : 0;
                if (region[at] != expected)
                    return "byte " + std::to_string(at) + " holds " + std::to_string(region[at]);
            }
            return std::string("as taken");
        },
        spoil,
        clearEven))
        << "the original's page stays shared with the copy";

    EXPECT_TRUE(arena.UnmapRegion(region));
    EXPECT_FALSE(arena.UnmapRegion(region)) << "given back twice";
    int other = 0;
    EXPECT_FALSE(arena.UnmapRegion(&other));
}

// This process's pages in memory from `base` for `size` bytes.
std::size_t ResidentPages(uint8_t* base, std::size_t size)
{
    std::vector<unsigned char> resident(size / 4096);
    if (::mincore(base, size, resident.data()) != 0)
        return SIZE_MAX;
    std::size_t count = 0;
    for (unsigned char page : resident)
        count += page & 1;
    return count;
}

// A region's pages that are never written stay out of memory, also through handovers, which neither read nor
// copy them; the page written reaches the copy as it was taken.
TEST(CopyArena, ARegionsUnwrittenPagesStayOutOfMemoryThroughHandovers)
{
    plat::CopyArena& arena = plat::CopyArena::Global();
    constexpr std::size_t kSize = std::size_t(4) << 20, kWritten = 5 * 4096;
    auto* region = static_cast<uint8_t*>(arena.MapRegion(kSize));
    ASSERT_NE(region, nullptr);
    region[kWritten] = 7;
    EXPECT_TRUE(CopyUntilHandedOver(
        region + kWritten,
        [&] {
            if (region[kWritten] != 7 || region[kSize - 1] != 0)
                return "the pages hold " + std::to_string(region[kWritten]) + " and " +
                       std::to_string(region[kSize - 1]);
            return std::string("as taken");
        },
        [&] { region[kWritten] = 9; }, [&] { region[kWritten] = 7; }))
        << "the original's page stays shared with the copy";
    EXPECT_EQ(ResidentPages(region, kSize), 1u);
    EXPECT_TRUE(arena.UnmapRegion(region));
}

// Zero-initialised static data, as the game's grids are.
uint8_t staticPages[4 * 4096];

// The program's static data reaches a copy as it was when taken, and stays this process's own meanwhile.
TEST(CopyArena, TheStaticDataReachesACopyAsTakenAndStaysTheOriginals)
{
    plat::CopyArena::Global();
    const auto restore = [] {
        for (std::size_t page = 0; page < 4; ++page)
            staticPages[page * 4096 + 5] = uint8_t(page + 1);
    };
    restore();
    EXPECT_TRUE(CopyUntilHandedOver(
        staticPages + 2 * 4096,
        [] {
            for (std::size_t page = 0; page < 4; ++page)
                if (staticPages[page * 4096 + 5] != page + 1)
                    return "page " + std::to_string(page) + " holds " +
                           std::to_string(staticPages[page * 4096 + 5]);
            return std::string("as taken");
        },
        [] {
            for (std::size_t page = 0; page < 4; ++page)
                staticPages[page * 4096 + 5] = 0xEE;
        },
        restore))
        << "the original's page stays shared with the copy";
}

} // namespace copy_arena_test
