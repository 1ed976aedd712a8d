#include "tick_fixture.h"

#include "net/net_services.h"
#include "shell/session_services.h"

#include <vector>

namespace game_tick_test {

using GameTickTest = TickFixture;

// Ticks that each take longer than a tick period run back to back inside one hold of the semaphore, until the
// last frame start is 200 ms (GraphMinRate 5) behind; then a frame gets its turn.
TEST_F(GameTickTest, ALateThreadCatchesUpUntilAFrameIsDue)
{
    std::vector<int> ticksPerHold{0};
    std::vector<uint64_t> tickStarts;
    onTick = [&] {
        EXPECT_TRUE(SemaphoreHeld());
        tickStarts.push_back(clock.Ms());
        ++ticksPerHold.back();
        clock.AdvanceMs(80); // each tick takes 80 ms of a 50 ms period
        if (tickStarts.size() == 9)
            TickStopEvent().Set();
    };
    clock.onSleep = [&](uint32_t) {
        EXPECT_FALSE(SemaphoreHeld());
        StartFrame();
        ticksPerHold.push_back(0);
    };
    StartFrame();
    TickStopEvent().Reset();
    GameTickThread();

    // Starts at 0, 80, 160 ms: after the third the frame start is 240 ms old, past the 200 ms bound.
    EXPECT_EQ(ticksPerHold, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(tickStarts[1] - tickStarts[0], 80u);
    EXPECT_FALSE(SemaphoreHeld()) << "the semaphore is given back when the stop event ends the thread";
}

// With the frame lock every tick waits for a frame start, however many yields that takes.
TEST_F(GameTickTest, FrameLockMakesTicksAndFramesAlternate)
{
    SetFrameLock(1);
    EXPECT_EQ(MinFramePeriod.load(), 0u);
    std::string order;
    int yields = 0;
    int ticks = 0;
    onTick = [&] {
        order += 'T';
        if (++ticks == 6)
            TickStopEvent().Set();
    };
    clock.onSleep = [&](uint32_t ms) {
        if (ms == 0 && ++yields % 3 == 0) { // the frame loop is slow to come round
            StartFrame();
            order += 'F';
        }
    };
    TickStopEvent().Reset();
    GameTickThread();
    EXPECT_EQ(order, "TFTFTFTFTFT");

    SetFrameLock(0);
    EXPECT_EQ(MinFramePeriod.load(), 200u * FakeGameClock::kCountsPerMs);
}

// A tick on time waits out the rest of its period on the stop event, outside the semaphore.
TEST_F(GameTickTest, AnEarlyTickWaitsForTheRestOfItsPeriod)
{
    std::vector<uint64_t> tickStarts;
    std::vector<uint32_t> waits;
    onTick = [&] {
        tickStarts.push_back(clock.Ms());
        clock.AdvanceMs(10);
        if (tickStarts.size() == 4)
            TickStopEvent().Set();
    };
    clock.onSleep = [&](uint32_t ms) { waits.push_back(ms); };
    TickStopEvent().Reset();
    GameTickThread();
    ASSERT_EQ(tickStarts.size(), 4u);
    EXPECT_EQ(tickStarts[1] - tickStarts[0], 50u);
    EXPECT_EQ(tickStarts[3] - tickStarts[2], 50u);
    EXPECT_EQ(waits, (std::vector<uint32_t>{40, 40, 40}));
}

// The thread is kept from running for 300 ms. Outside a network game it simply starts a fresh schedule; a
// network game keeps its schedule and catches the missed ticks up; a pause in between re-arms the clock, so
// even a network game starts afresh.
struct StallCase
{
    const char* name;
    uint32_t gameMode;
    bool pauseDuringStall;
    int ticksAfterStall; // in the hold that follows the stall
};

class GameTickStallTest : public TickFixture, public ::testing::WithParamInterface<StallCase>
{
};

TEST_P(GameTickStallTest, MissedTicksAreCaughtUpOnlyInNetworkGames)
{
    const StallCase& c = GetParam();
    GetSessionTables().gameMode = static_cast<int32_t>(c.gameMode);
    std::vector<int> ticksPerHold{0};
    int waitsSeen = 0;
    onTick = [&] { ++ticksPerHold.back(); };
    clock.onSleep = [&](uint32_t) {
        ++waitsSeen;
        if (waitsSeen == 2) {
            clock.AdvanceMs(300);
            if (c.pauseDuringStall) {
                EXPECT_EQ(SetGamePaused(1), 1);
                EXPECT_EQ(IsGamePaused(), c.gameMode == kGameModeNetwork ? 0u : 1u);
                EXPECT_EQ(SetGamePaused(0), 1);
            }
        }
        StartFrame();
        if (ticksPerHold.size() == 4)
            TickStopEvent().Set();
        ticksPerHold.push_back(0);
    };
    TickStopEvent().Reset();
    GameTickThread();
    ASSERT_GE(ticksPerHold.size(), 3u) << c.name;
    EXPECT_EQ(ticksPerHold[0], 1) << c.name;
    EXPECT_EQ(ticksPerHold[1], 1) << c.name;
    EXPECT_EQ(ticksPerHold[2], c.ticksAfterStall) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Stalls, GameTickStallTest,
                         ::testing::Values(StallCase{"skirmish", 1, false, 1}, StallCase{"network", 2, false, 6},
                                           StallCase{"network, paused", 2, true, 1}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(GameTickTest, PauseIsTheRunEventAndNetworkGamesAskTheSession)
{
    EXPECT_EQ(IsGamePaused(), 0u);
    EXPECT_EQ(SetGamePaused(0), 0) << "already running";
    TickClockRearm = 0;
    EXPECT_EQ(SetGamePaused(1), 1);
    EXPECT_EQ(TickClockRearm.load(), 1u);
    EXPECT_EQ(SetGamePaused(1), 0) << "already paused";
    EXPECT_EQ(IsGamePaused(), 1u);

    GetSessionTables().gameMode = static_cast<int32_t>(kGameModeNetwork);
    NetSessionFlags = 0x1004;
    EXPECT_EQ(IsGamePaused(), 0x1000u);
    NetSessionFlags = 4;
    EXPECT_EQ(IsGamePaused(), 0u);
    NetSessionFlags = 0;
    GetSessionTables().gameMode = static_cast<int32_t>(4);
    EXPECT_EQ(SetGamePaused(0), 1);
    EXPECT_EQ(IsGamePaused(), 0u);
}

// The rates the console lets through reach 0, which has no period: 0 counts as 1.
TEST_F(GameTickTest, RatesOfZeroCountAsOne)
{
    const uint64_t second = 1000u * FakeGameClock::kCountsPerMs;
    SetGameRate(40);
    EXPECT_EQ(TickPeriod.load(), second / 40);
    SetGameRate(0);
    EXPECT_EQ(GameRate.load(), 1u);
    EXPECT_EQ(TickPeriod.load(), second);
    SetFrameRates(0, 0);
    EXPECT_EQ(FramePeriod.load(), second);
    EXPECT_EQ(MinFramePeriod.load(), second);
    SetFrameRates(30, 10);
    EXPECT_EQ(FramePeriod.load(), second / 30);
    EXPECT_EQ(MinFramePeriod.load(), second / 10);

    CConsole& console = TheConsole();
    EXPECT_TRUE(console.Execute("GameRate 0"));
    EXPECT_EQ(GameRate.load(), 1u);
    EXPECT_FALSE(console.Execute("GameRate 161"));
    EXPECT_TRUE(console.Execute("GameRate 20"));
    EXPECT_EQ(TickPeriod.load(), second / 20);
    EXPECT_TRUE(console.Execute("GraphRate 25"));
    EXPECT_EQ(GraphRate.load(), 25u);
    EXPECT_EQ(GraphMinRate.load(), 10u) << "GraphRate keeps the minimum frame rate";
    EXPECT_TRUE(console.Execute("GraphMinRate 4"));
    EXPECT_EQ(MinFramePeriod.load(), second / 4);
    EXPECT_EQ(GraphRate.load(), 25u);
}

TEST_F(GameTickTest, AdjustTickPeriodStaysWithinTheLimit)
{
    const uint64_t second = 1000u * FakeGameClock::kCountsPerMs;
    SetGameRate(20);
    const uint64_t period = TickPeriod;
    struct Case
    {
        int32_t nudge, limit;
        uint64_t expected;
    } cases[] = {
        {0, 200, period},
        {10, 200, period + period / 100},
        {-10, 200, period - period / 100},
        {1000, 200, second / 16},         // the period of 16 ticks a second
        {-1000, 200, second / 24},        // the period of 24 ticks a second
        {-5000, 200, second / 24},        // a proposal below zero
        {500, 1000, period + period / 2}, // a limit of 1000 would divide by zero: held at 999
    };
    for (const Case& c : cases) {
        TickPeriod = period;
        EXPECT_EQ(AdjustTickPeriod(c.nudge, c.limit), c.expected) << c.nudge << " " << c.limit;
        EXPECT_EQ(TickPeriod.load(), c.expected);
    }
    TickPeriod = second / 16;
    EXPECT_EQ(AdjustTickPeriod(1, 200), second / 16) << "an adjusted period moves from where it is";
}

} // namespace
