// The turn length and turns-ahead limit, the wait line, "Network.Info", and the host's pause and resume.
#include "foundation/string.h"
#include "foundation/translation.h"
#include "net/net_services.h"
#include "scene/text_console.h"

#include <gtest/gtest.h>

namespace net_timing_test {

// Fixture for the timing functions, which take no session argument and are called directly by the
// tests. The hooks feed the fixture's own fields: message texts go to lines, the game clock is the
// bool clock, and restarts and cancels count their calls. Time is now, in milliseconds, and moves
// only when a test adds to it, so the countdowns are exact.
class Timing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NetSessionFlags = 0;
        session = std::make_unique<CNetSession>();
        session->settings.runThread = false;
        session->play.reset();
        session->hooks.setMessageText = [this](const std::string& text) { lines.push_back(text); };
        session->hooks.setClock = [this](bool run) { clock = run; };
        session->hooks.clockRuns = [this] { return clock; };
        // Waiting costs no real time in these tests.
        session->hooks.sleep = [](uint32_t) {};
        session->hooks.restartTickTiming = [this] { ++restarts; };
        session->hooks.cancelMode = [this] { ++cancels; };
        plat::SetNetClock([this] { return now; });
        session->ownId = 1;
        // Ids run from 1 to 3 and states from 0 to 2, so slot 1 belongs to player 2, Bea. The wait
        // line looks its player up by slot, not by id.
        for (uint32_t id = 1; id <= 3; ++id) {
            NetPlayerEntry p;
            p.id = id;
            p.name = id == 2 ? "Bea" : "P" + std::to_string(id);
            p.state = uint8_t(id - 1);
            session->players.push_back(p);
        }
    }
    void TearDown() override
    {
        session.reset();
        // The clock function holds a pointer to this fixture and must not stay installed after it
        // is gone.
        plat::SetNetClock(nullptr);
        NetSessionFlags = 0;
    }

    std::unique_ptr<CNetSession> session;
    std::vector<std::string> lines;
    bool clock = true;
    int restarts = 0, cancels = 0;
    uint64_t now = 5000000;
};

TEST_F(Timing, TicksPerTurnStayWithin2And50AndTheLimitCoversAFifthOfTheDropDelay)
{
    // 1 is raised to 2 and 60 lowered to 50; the values between pass unchanged.
    const std::pair<int32_t, int32_t> cases[] = {{1, 2}, {2, 2}, {5, 5}, {50, 50}, {60, 50}};
    for (const auto& [asked, got] : cases) {
        NetSetTicksPerTurn(asked);
        EXPECT_EQ(NetGetTicksPerTurn(), got) << asked;
    }
    // 45 s at 20 ticks is 900 ticks, or 180 turns of 5 ticks, and a fifth of that is 36. Turns of
    // 10 ticks halve it to 18.
    EXPECT_EQ(NetSetTicksPerTurn(5), 36) << "45 s of 20 ticks, 5 a turn, a fifth of it";
    EXPECT_EQ(NetSetTicksPerTurn(10), 18);
}

TEST_F(Timing, TheWaitLineCountsDownAndStaysAtNought)
{
    SetTranslateHook(&TranslateFromMapHook);
    TheTranslationMap().Set("translateWaitingForPlayer_s_i", "<%0>wait for <%1>: <%2>");
    TheTranslationMap().Set("translateWaitingForInitialisation_i", "start in <%0>");
    TheTranslationMap().Set("translateHostMigration", "new host");
    // The countdown is measured from here. After 10.5 s, 34.5 s of the 45 remain and show as 34;
    // after 70.5 s the result would be negative and is held at 0.
    session->waitStart = NetFileTimeNow();
    session->waitByte = 1;
    NetShowWaitState();
    now += 10500;
    NetShowWaitState();
    now += 60000;
    NetShowWaitState();
    ASSERT_EQ(lines.size(), 3u);
    // The search skips whatever the first placeholder puts in front of the text.
    EXPECT_NE(lines[0].find("wait for Bea: 45"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("wait for Bea: 34"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("wait for Bea: 0"), std::string::npos) << lines[2];
    // The start of the wait is unchanged, so 70.5 s have already passed: 109 is what remains of
    // 180 s, with the fraction dropped.
    session->waitByte = 16;
    NetShowWaitState();
    EXPECT_EQ(lines.back(), "start in 109");
    session->waitByte = 9; // nobody plays slot 9
    NetShowWaitState();
    EXPECT_EQ(lines.back(), "");
    session->waitByte = 255;
    NetSessionFlags = kNetMigration;
    NetShowWaitState();
    EXPECT_EQ(lines.back(), "new host");
    // The hook is shared by the whole process, so later tests must find the default one again.
    SetTranslateHook(&DefaultTranslateHook);
}

TEST_F(Timing, NetworkInfoPrintsTheIndexesAndWithOneTheQueuesAndTheMissingBlocks)
{
    NetSetTicksPerTurn(5);
    NetStartLockstep(true);
    // These are set after NetStartLockstep so that the indexes printed are the test's own. The
    // first three columns are the next sequence, the current turn and the run position.
    session->nextSequence = 4;
    session->currentTurn = 9;
    session->runPosition = 8;
    session->slots[1] = 3;
    // Slot 1 stands at 3 while its only waiting block is for turn 6, which leaves 3, 4 and 5
    // missing.
    NetTurnEntry block;
    block.turn = 6;
    block.slot = 1;
    block.bytes = {1};
    session->pending.push_back(block);
    // Rows are read by their index from the top, so older console text would shift them.
    ClearTextConsole();
    NetPrintInfo(0);
    std::vector<std::string> rows = GetTextConsoleLines();
    EXPECT_EQ(rows[5], "Indexes      4      9      8      1      3      1      1      1");
    EXPECT_EQ(rows[6], "");
    NetPrintInfo(1);
    rows = GetTextConsoleLines();
    EXPECT_EQ(rows[6], "Output   1      0");
    EXPECT_EQ(rows[7], "Input    1");
    EXPECT_EQ(rows[8], "     3      4      5") << "slot 1 owes blocks 3 to 5";
    ClearTextConsole();
}

TEST_F(Timing, TheHostsResumeWaitsForEveryConfirmation)
{
    NetSetTicksPerTurn(5);
    NetStartLockstep(true);
    NetSessionFlags.fetch_and(~kNetTurnLimit);
    NetSetPause(1);
    EXPECT_EQ(NetSessionFlags.load() & kNetPauseBits, kNetPauseBits);
    // Stopped by hand, so that a later true can only come from the resume itself.
    clock = false;
    // The turn-0 entry still lacks the clients: the clock stays stopped until they confirm.
    NetSetPause(0);
    EXPECT_FALSE(clock);
    // The pause bits are already gone, but the resume is still held back by kNetPauseAtTurn.
    EXPECT_EQ(NetSessionFlags.load() & (kNetPauseBits | kNetPauseAtTurn), kNetPauseAtTurn);
    // With no turn entry left to wait for, the same pause and resume go through at once.
    session->turns.clear();
    NetSetPause(1);
    NetSetPause(0);
    EXPECT_TRUE(clock);
    // Counted over both resumes: the one that was held back did not restart the tick timing.
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(cancels, 1);
}

} // namespace net_timing_test
