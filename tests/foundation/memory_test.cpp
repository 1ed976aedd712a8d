#include "foundation/memory.h"
#include "foundation/string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace memory_test {

TEST(AllocZeroed, EveryByteStartsZero)
{
    for (size_t size : {size_t{0}, size_t{1}, size_t{17}, size_t{4096}}) {
        auto* block = static_cast<unsigned char*>(AllocZeroed(size));
        ASSERT_NE(block, nullptr);
        for (size_t i = 0; i < size; ++i) {
            ASSERT_EQ(block[i], 0) << size;
        }
        std::free(block);
    }
}

// Callers write through what they get, so exhaustion must stop the program rather than hand back none.
TEST(AllocZeroedDeathTest, ExhaustionEndsTheProgramWithAMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Under the address sanitizer its own allocator may report the request first; either way nothing returns.
    EXPECT_DEATH(AllocZeroed(SIZE_MAX / 2), "Out of memory|requested allocation size|allocation-size-too-big");
    EXPECT_DEATH(AllocZeroedArray(SIZE_MAX / 4, 8), "Out of memory");
    EXPECT_DEATH(CString().AllocBuffer(-1), "beyond what a string can hold");
}

} // namespace
