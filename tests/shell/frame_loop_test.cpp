#include "tick_fixture.h"

#include "foundation/console_entry.h"
#include "gameview/startup_services.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "scene/startup_services.h"
#include "shell/frame_loop.h"
#include "shell/main_window.h"
#include "shell/session_console.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <utility>
#include <vector>

namespace frame_loop_test {

// A program message of nobody's: the main window procedure passes it by.
constexpr uint32_t kUnhandledMessage = 0x7F00;

class FrameLoopTest : public TickFixture
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(plat::StartVideo());
        plat::WindowMessage drained;
        while (plat::PeekWindowMessage(drained)) {
        }
        TickFixture::SetUp();
    }
};

// Without ticks every frame draws, updates the sound itself and sleeps out the rest of its period.
TEST_F(FrameLoopTest, FramesArePacedByGraphRateAndEndOnQuit)
{
    SetFrameRates(25, 5);
    const uint32_t scenes = RenderedSceneCount();
    std::vector<uint32_t> sleeps;
    clock.onSleep = [&](uint32_t ms) {
        EXPECT_FALSE(SemaphoreHeld());
        clock.AdvanceMs(0);
        sleeps.push_back(ms);
        if (sleeps.size() == 5)
            plat::PostQuit(7);
    };
    EXPECT_EQ(RunFrameLoop(), 7);
    EXPECT_EQ(FrameCount.load(), 5u);
    EXPECT_EQ(RenderedSceneCount() - scenes, 5u);
    EXPECT_EQ(sleeps, (std::vector<uint32_t>(5, 40)));
    EXPECT_TRUE(TickStopEvent().IsSet());
}

// Messages that keep coming hold no frame back for longer than a frame's period: the rest wait for the next
// frame, and none is lost.
TEST_F(FrameLoopTest, MessagesThatTakeAFramesPeriodLeaveTheRestForTheNextFrame)
{
    SetFrameRates(25, 5); // frames every 40 ms
    constexpr int kMessages = 200;
    for (int i = 0; i < kMessages; ++i)
        ASSERT_TRUE(plat::PostWindowMessage(kUnhandledMessage, i, 0));
    clock.countsPerLook = FakeGameClock::kCountsPerMs; // each message takes a millisecond
    const uint32_t scenes = RenderedSceneCount();
    std::vector<int> waiting;
    clock.onSleep = [&](uint32_t) {
        waiting.push_back(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT));
        if (waiting.back() == 0)
            plat::PostQuit(0);
    };
    EXPECT_EQ(RunFrameLoop(), 0);
    clock.countsPerLook = 0;
    ASSERT_GE(waiting.size(), 2u);
    EXPECT_GT(waiting[0], kMessages / 2) << "the first frame came after about 40 of them";
    EXPECT_LT(waiting[0], kMessages);
    EXPECT_EQ(waiting.back(), 0);
    EXPECT_EQ(RenderedSceneCount() - scenes, uint32_t(waiting.size()));
}

// The frame lock makes each frame wait for a tick, but not while the game is paused: no tick would ever come.
TEST_F(FrameLoopTest, FrameLockWaitsForATickOnlyWhileTicksRun)
{
    SetFrameLock(1);
    TickStopEvent().Reset(); // ticks "run" (the test plays the tick thread)
    int yields = 0;
    int frames = 0;
    clock.onSleep = [&](uint32_t ms) {
        if (ms != 0) {
            ++frames;
            if (frames == 3)
                SetGamePaused(1);
            if (frames == 6)
                plat::PostQuit(0);
            return;
        }
        if (++yields % 4 == 0)
            NextTickTime += 1; // a tick has run
    };
    EXPECT_EQ(RunFrameLoop(), 0);
    EXPECT_EQ(yields, 8) << "two frames waited for four yields each; the paused ones did not wait";
    SetGamePaused(0);
}

// The real threads: a console line scheduled for the fifth tick quits, and the loop stops the tick thread.
TEST(FrameLoopThreads, QuitWhileTickingStopsTheTickThread)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(plat::StartVideo());
    InitGameTiming();
    SetGameRate(160);
    SetFrameRates(160, 5);
    CreateTickObjects();
    CConsole& console = TheConsole();
    console.SetOutput([](const char*) {});
    console.DeleteScheduled("");
    console.Schedule(5, 0, 1, kScheduleRelative, "Quit");
    const uint32_t firstTick = console.CurrentTick();
    ASSERT_EQ(StartGameTickThread(1), 1);
    EXPECT_EQ(StartGameTickThread(1), 0) << "a running thread is not started twice";
    EXPECT_EQ(RunFrameLoop(), 0);
    EXPECT_FALSE(IsGameTickThreadRunning());
    EXPECT_TRUE(TickStopEvent().IsSet());
    EXPECT_GE(console.CurrentTick() - firstTick, 5u);
    EXPECT_GE(FrameCount.load(), 1u);
    EXPECT_EQ(StartGameTickThread(0), 0) << "already stopped";
}

// The tick thread may stop itself from inside a tick without waiting for itself.
TEST(FrameLoopThreads, TheTickThreadStopsItselfWithoutWaiting)
{
    InitGameTiming();
    SetGameRate(160);
    CreateTickObjects();
    static std::atomic<int> answer{-1};
    static const bool registered =
        CConsoleEntry::InitCommand("Test.StopTicks", [] { answer = StartGameTickThread(0); }).Register();
    (void)registered;
    CConsole& console = TheConsole();
    console.SetOutput([](const char*) {});
    console.DeleteScheduled("");
    console.Schedule(2, 0, 1, kScheduleRelative, "Test.StopTicks");
    ASSERT_EQ(StartGameTickThread(1), 1);
    ASSERT_TRUE(plat::WaitFor(TickStopEvent(), 10000));
    for (int i = 0; i < 1000 && IsGameTickThreadRunning(); ++i)
        plat::SleepMs(5);
    EXPECT_FALSE(IsGameTickThreadRunning());
    EXPECT_EQ(answer.load(), 1);
    EXPECT_EQ(StartGameTickThread(0), 0);
}

// The real tick thread without a frame loop (160 ticks a second, none waiting for a frame), and the console, with
// nothing scheduled and its output dropped, for the lines the ticks run.
CConsole& FreeTicksConsole()
{
    InitGameTiming();
    SetGameRate(160);
    SetFrameRates(160, 5);
    CreateTickObjects();
    CConsole& console = TheConsole();
    console.SetOutput([](const char*) {});
    console.DeleteScheduled("");
    return console;
}

// A console line on the tick thread that leaves a game and starts another (a load from the console) stops the
// ticks and starts them again from the thread itself: the thread goes on instead of ending.
TEST(FrameLoopThreads, TheTickThreadStoppedAndStartedByItselfGoesOn)
{
    CConsole& console = FreeTicksConsole();
    // The steps run on whatever session is there; none of them may write an autosave into the working folder.
    const int32_t autosave = std::exchange(UseAutoSave(), 0);
    static std::atomic<int> stopped{-1}, started{-1};
    static std::atomic<uint32_t> ticks{0};
    static const bool registered =
        CConsoleEntry::InitCommand("Test.RestartTicks",
                                   [] {
                                       stopped = StartGameTickThread(0);
                                       started = StartGameTickThread(1);
                                   })
            .Register() &&
        CConsoleEntry::InitCommand("Test.CountTick", [] { ++ticks; }).Register();
    (void)registered;
    console.Schedule(2, 0, 1, kScheduleRelative, "Test.RestartTicks");
    console.Schedule(1, 1, 0, kScheduleRelative, "Test.CountTick");
    ticks = 0;
    ASSERT_EQ(StartGameTickThread(1), 1);
    for (int i = 0; i < 2000 && ticks.load() < 10; ++i)
        plat::SleepMs(5);
    EXPECT_EQ(stopped.load(), 1);
    EXPECT_EQ(started.load(), 1);
    EXPECT_GE(ticks.load(), 10u) << "the ticks went on after the restart";
    EXPECT_TRUE(IsGameTickThreadRunning());
    EXPECT_FALSE(TickStopEvent().IsSet());
    EXPECT_EQ(StartGameTickThread(0), 1);
    EXPECT_FALSE(IsGameTickThreadRunning());
    console.DeleteScheduled("");
    UseAutoSave() = autosave;
}

// The window system ends the process with exit() when the display goes away, with the ticks running: their thread
// must stop before the statics a step works with are destroyed. Here a step reads a static made before the ticks
// started, and a handler that runs after its destructor gives a thread still running time to read it freed (the
// sanitizer build stops on that read).
std::vector<int>& ReadByTicks()
{
    static std::vector<int> values(64, 1);
    return values;
}

TEST(FrameLoopThreads, EndingTheProgramWhileTheTicksRunStopsThemFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit([] { plat::SleepMs(100); });
            ReadByTicks();
            static std::atomic<int> sum{0};
            static const bool registered = CConsoleEntry::InitCommand("Test.ReadStatic", [] {
                                               for (int pass = 0; pass < 20; ++pass) {
                                                   int total = 0;
                                                   for (int v : ReadByTicks())
                                                       total += v;
                                                   sum = total;
                                                   plat::SleepMs(1);
                                               }
                                           }).Register();
            (void)registered;
            UseAutoSave() = 0;
            FreeTicksConsole().Schedule(1, 1, 0, kScheduleRelative, "Test.ReadStatic");
            if (StartGameTickThread(1) != 1)
                std::_Exit(2);
            for (int i = 0; i < 2000 && sum.load() == 0; ++i)
                plat::SleepMs(1);
            std::exit(7);
        },
        testing::ExitedWithCode(7), "");
}

} // namespace
