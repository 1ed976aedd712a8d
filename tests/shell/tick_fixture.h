// Runs the game-tick thread's procedure on the test's own thread against a fake clock. Every tick calls
// `onTick` (through a console line scheduled for every tick); the fake clock's hook plays the frame loop.
#pragma once
#include "fixtures/fake_game_clock.h"
#include "foundation/console.h"
#include "shell/game_mode_link.h"
#include "shell/game_tick.h"
#include "shell/game_timing.h"

#include <functional>
#include <gtest/gtest.h>

class TickFixture : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    // Plays one frame start, as the frame loop would between two holds of the semaphore.
    void StartFrame()
    {
        FrameStartTime = clock.now;
        ++frames;
    }
    bool SemaphoreHeld() { return FrameSemaphore().Count() == 0; }

    FakeGameClock clock;
    std::function<void()> onTick;
    int frames = 0;

    static TickFixture* current;
};
