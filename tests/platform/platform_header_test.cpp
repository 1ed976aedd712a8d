// The umbrella header must stand on its own.
#include "platform/platform.h"

#include <gtest/gtest.h>

TEST(PlatformHeader, CompilesAlone)
{
    EXPECT_GT(plat::QueryPerformanceFrequency(), 0u);
}
