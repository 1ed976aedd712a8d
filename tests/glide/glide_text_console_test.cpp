// The text console on a Glide board whose card holds one of its two glyph textures: binding the second within the
// frame evicts the first, and the reload notice that prints into the console must not wait for the console's own
// drawing.
#include "fixtures/glide_fixture.h"
#include "render/renderer_interface.h"
#include "scene/text_console.h"
#include "scene/texture/texture_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace glide_text_console_test {

TEST(GlideTextConsole, AFullCardsReloadNoticeDoesNotHangTheConsolesFrame)
{
    GlideFixture fx;
    ASSERT_TRUE(fx.ListAndOpen("small_memory.txt"));
    StartTextConsole();
    const int32_t savedReloading = GraphShowReloading;
    GraphShowReloading = 1;
    TextConsoleShow = 1;
    DisplayPrintf("A%c\n", char(0x81)); // one glyph of each texture
    const float black[4] = {0, 0, 0, 255};
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);

    // A hung frame never comes back: the watchdog ends the program and says why.
    std::atomic<bool> drawn{false};
    std::thread watchdog([&drawn] {
        for (int i = 0; i < 200 && !drawn; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!drawn) {
            std::fprintf(stderr, "DrawTextConsole hung on its own reload notice\n");
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
    DrawTextConsole();
    drawn = true;
    watchdog.join();

    const std::vector<std::string> lines = GetTextConsoleLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Reload ", 0) == 0; }))
        << "the first glyph texture was evicted within the frame, and said so";
    TextConsoleShow = 0;
    GraphShowReloading = savedReloading;
    StartTextConsole();
    StopTextConsole();
}

} // namespace glide_text_console_test
