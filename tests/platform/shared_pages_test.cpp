// Pages for large data written once: blocks of whole pages shared with a process copy, taken back and handed out
// again zero, and blocks the pages could not serve left to the heap.
#include "platform/process_copy.h"
#include "platform/shared_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace shared_pages_test {

using SharedBytes = std::vector<uint8_t, plat::SharedPageAllocator<uint8_t>>;

TEST(SharedPages, BlocksAreSharedWithACopyAndComeBackZero)
{
    struct Case
    {
        std::size_t bytes;
        bool shared;
    } cases[] = {
        {plat::kSharedPagesMinimum - 1, false},
        {plat::kSharedPagesMinimum, true},
        {3 * plat::kSharedPagesMinimum + 5, true},
        {std::size_t(5) << 20, true}, // past a chunk: a mapping of its own
    };
    for (const Case& c : cases) {
        SharedBytes block(c.bytes, 7);
        plat::ProcessCopy copy;
        ASSERT_TRUE(copy.Start(
            [&block] {
                block.front() = 1;
                block.back() = 2;
                return std::string();
            },
            10));
        ASSERT_TRUE(copy.Finish(true));
        ASSERT_TRUE(copy.Completed()) << copy.Failure();
        EXPECT_EQ(block.front(), c.shared ? 1 : 7) << c.bytes;
        EXPECT_EQ(block.back(), c.shared ? 2 : 7) << c.bytes;
    }

    // A freed block's address serves the next block of its length, with its pages zero again.
    void* first = plat::AllocateSharedPages(2 * plat::kSharedPagesMinimum);
    ASSERT_NE(first, nullptr);
    static_cast<uint8_t*>(first)[100] = 9;
    ASSERT_TRUE(plat::FreeSharedPages(first, 2 * plat::kSharedPagesMinimum));
    void* again = plat::AllocateSharedPages(2 * plat::kSharedPagesMinimum - 10);
    EXPECT_EQ(again, first);
    EXPECT_EQ(static_cast<uint8_t*>(again)[100], 0);
    EXPECT_TRUE(plat::FreeSharedPages(again, 2 * plat::kSharedPagesMinimum));

    // A copy that frees a block or takes a new one touches none of the original's pages.
    SharedBytes kept(plat::kSharedPagesMinimum, 3);
    plat::ProcessCopy copy;
    ASSERT_TRUE(copy.Start(
        [&kept] {
            SharedBytes().swap(kept);
            SharedBytes taken(plat::kSharedPagesMinimum, 5);
            return std::string(taken.front() == 5 ? "1" : "0");
        },
        10));
    ASSERT_TRUE(copy.Finish(true));
    EXPECT_EQ(copy.Answer(), "1") << copy.Failure();
    EXPECT_EQ(kept.back(), 3) << "the copy's free and new block left the pages alone";
    const auto* bytes = static_cast<const uint8_t*>(plat::AllocateSharedPages(plat::kSharedPagesMinimum));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0) << "nothing the copy wrote is carved again";
    plat::FreeSharedPages(const_cast<uint8_t*>(bytes), plat::kSharedPagesMinimum);

    int onTheStack = 0;
    std::vector<uint8_t> heap(plat::kSharedPagesMinimum);
    EXPECT_FALSE(plat::FreeSharedPages(&onTheStack, plat::kSharedPagesMinimum)) << "not a block of these pages";
    EXPECT_FALSE(plat::FreeSharedPages(heap.data(), std::size_t(8) << 20));
    EXPECT_EQ(plat::AllocateSharedPages(0), nullptr);
}

} // namespace shared_pages_test
