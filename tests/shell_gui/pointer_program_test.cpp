// The game's pointer follows the system pointer's position, in the game program on the sample data: pointing devices
// that give positions (remote desktops, virtual machines, tablets, and tools that move the pointer, as this test
// does from outside the program) moved nothing while the game read only relative motion. The test moves the system
// pointer twice over the battlefield; each time the game's pointer stands on that pixel.
#include "fixtures/sample_program_fixture.h"
#include "fixtures/x_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace pointer_program_test {

// Waits until the program's output holds the text; false when it ended or the time ran out first.
bool WaitForOutput(const ChildProcess& game, const std::string& text)
{
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(90)) {
        if (game.Output().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(PointerProgram, TheGamesPointerGoesWhereTheSystemPointerIsMoved)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 20\n");
    // A report every few frames from tick 20 on, until the test is done with the program.
    std::string input = "20:report";
    for (int i = 0; i < 400; ++i)
        input += ";+4:report";
    ChildProcess game;
    ASSERT_TRUE(sample.Start("161,1241=Tester,163,265", game, input));
    ASSERT_TRUE(WaitForOutput(game, "game-state ")) << game.Output();
    const XWindowSeen window = FindXWindow("Vantrel");
    ASSERT_TRUE(window.mapped);
    for (const auto& [x, y] : {std::pair{200, 150}, std::pair{450, 300}}) {
        SCOPED_TRACE(x);
        ASSERT_TRUE(XMoveSystemPointer(window.x + x, window.y + y));
        EXPECT_TRUE(WaitForOutput(game, " pointer=" + std::to_string(x) + "," + std::to_string(y) + " "))
            << game.Output().substr(game.Output().size() > 2000 ? game.Output().size() - 2000 : 0);
    }
    kill(game.pid, SIGTERM);
    game.Wait(60000);
}

} // namespace pointer_program_test
