// The game in a full-screen mode, as the setup program writes it after a passed test: the display's own mode (Xvfb
// has one, 1280 by 1024) gives a window of the mode's size over the whole screen, with no window manager to size
// it, and the player sees the whole main menu. A mode the display does not offer is told, and the game plays in a
// window of that size instead.
#include "fixtures/sample_program_fixture.h"
#include "fixtures/x_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace full_screen_program_test {

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

// The share of the pixels that are not black.
double LitShare(const std::vector<uint8_t>& rgb)
{
    size_t lit = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        lit += rgb[i] > 16 || rgb[i + 1] > 16 || rgb[i + 2] > 16;
    return rgb.empty() ? 0.0 : double(lit) / double(rgb.size() / 3);
}

// What the screen showed once the menu had been drawn (the program's first screenshot is taken then; it quits ten
// frames later), with the game's window as the display had it.
struct Seen
{
    XWindowSeen window;
    std::vector<uint8_t> screen;
};

Seen WatchTheMenu(SampleProgramHome& sample, ChildProcess& game, int& code)
{
    Seen seen;
    code = -1;
    if (!sample.Start("!Graph.ScreenShot,!Quit", game))
        return seen;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::minutes(3)) {
        if (seen.screen.empty() && std::filesystem::exists(sample.output / "SShot000.bmp")) {
            seen.window = FindXWindow("Vantrel");
            seen.screen = XScreenPixels(0, 0, kScreenWidth, kScreenHeight);
        }
        if (!seen.screen.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    code = game.Wait(180000);
    return seen;
}

TEST(FullScreenProgram, TheDisplaysOwnModeGivesAWindowOfItsSizeOverTheWholeScreen)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    ASSERT_TRUE(sample.SetDisplayMode(kScreenWidth, kScreenHeight, true));
    ChildProcess game;
    int code = 0;
    const Seen seen = WatchTheMenu(sample, game, code);
    ASSERT_EQ(code, 0) << game.Output();
    ASSERT_FALSE(seen.screen.empty()) << "the menu was never drawn\n" << game.Output();
    ASSERT_TRUE(seen.window.found);
    EXPECT_TRUE(seen.window.mapped);
    EXPECT_EQ(seen.window.x, 0);
    EXPECT_EQ(seen.window.y, 0);
    EXPECT_EQ(seen.window.width, kScreenWidth) << "the window has the mode's size";
    EXPECT_EQ(seen.window.height, kScreenHeight);
    // The menu's background fills the window; a window of 640 by 480 left four fifths of the screen black.
    EXPECT_GT(LitShare(seen.screen), 0.95);
}

TEST(FullScreenProgram, AModeTheDisplayLacksIsToldAndPlayedInAWindow)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    ASSERT_TRUE(sample.SetDisplayMode(SampleProgramHome::kWidth, SampleProgramHome::kHeight, true));
    ChildProcess game;
    int code = 0;
    const Seen seen = WatchTheMenu(sample, game, code);
    ASSERT_EQ(code, 0) << game.Output();
    EXPECT_NE(game.Output().find("could not be started at 640 x 480 x 16 full screen (the display offers no "
                                 "640 x 480 mode"),
              std::string::npos)
        << game.Output();
    EXPECT_NE(game.Output().find("the game plays in a window of that size instead"), std::string::npos);
    EXPECT_NE(game.Output().find("set FullScreen to 0"), std::string::npos);
    EXPECT_NE(game.Output().find("no message box could be shown"), std::string::npos) << "the box was tried";
    ASSERT_FALSE(seen.screen.empty()) << "the menu was never drawn\n" << game.Output();
    ASSERT_TRUE(seen.window.found);
    EXPECT_TRUE(seen.window.mapped);
    EXPECT_EQ(seen.window.width, SampleProgramHome::kWidth);
    EXPECT_EQ(seen.window.height, SampleProgramHome::kHeight);
}

} // namespace full_screen_program_test
