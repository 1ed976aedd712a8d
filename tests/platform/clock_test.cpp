/*
 * Sleeps 20 ms and checks that the time stamp and the millisecond tick count both advance by at
 * least that much.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(Clock, MonotonicAndSleepAdvancesAtLeastTheAskedTime)
{
    uint64_t a = plat::ReadTimeStamp();
    uint32_t ms0 = plat::TickCountMs();
    plat::SleepMs(20);
    uint64_t b = plat::ReadTimeStamp();
    EXPECT_GE(b - a, 20 * plat::kTimeStampTicksPerMs);
    // The cast keeps the difference modulo 2^32, so it stays right when the tick count wraps
    // during the sleep.
    EXPECT_GE(uint32_t(plat::TickCountMs() - ms0), 20u);
    EXPECT_EQ(plat::QueryPerformanceFrequency(), 1000000000ull);
}
