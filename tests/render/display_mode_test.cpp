#include "platform/window.h"
#include "render/direct_draw.h"

#include <gtest/gtest.h>

// Without a window nothing can change, and the answer must say so.
TEST(DisplayMode, FullScreenModeFailsWhenNothingChanged)
{
    SetDisplayWindow(nullptr);
    EXPECT_EQ(SetFullScreenMode(640, 480, 16, kCooperativeNormal), 0);
    plat::Window closed;
    SetDisplayWindow(&closed);
    EXPECT_EQ(SetFullScreenMode(640, 480, 16, kCooperativeFullScreenExclusive), 0);
    ReleaseDirectDraw(); // nothing was set: harmless
    SetDisplayWindow(nullptr);
}
