// Machines of one network game in one process over the session layer with loss and reordering: the turns they
// run, holding at the turns-ahead limit, dropping a silent player, pausing, and a host that leaves.
#include "lockstep_machines.h"

#include <map>
#include <random>
#include <set>

namespace net_lockstep_test {

using lockstep_machines::Executed;
using lockstep_machines::Machines;

plat::NetTestHooks Lossy(uint32_t seed)
{
    plat::NetTestHooks hooks;
    hooks.lossRate = 0.2;
    hooks.jitterMs = 120; // fake milliseconds: plain messages overtake each other
    hooks.seed = seed;
    // The transport times a link out on its own real clock after a guaranteed message went unanswered through
    // several resends and 5 s: on a busy machine at 20 % loss that happens now and then, and the player is gone.
    // Only the host-death test is about links that fail; it sets its own time-out.
    hooks.leaveTimeoutMs = 60000;
    return hooks;
}

// Runs until every live machine ran as many turns as the host, or the steps run out.
void Settle(Machines& m, int steps)
{
    for (int k = 0; k < steps; ++k) {
        bool same = true;
        for (int i = 1; i < m.Count(); ++i)
            if (!m[i].frozen && !m[i].gone && m.Turn(i) < m.Turn(0) - 1)
                same = false;
        if (same && k > 40)
            return;
        m.Step();
    }
}

// The turns that every machine ran, up to the last turn all of them reached, are the same.
void ExpectSameRuns(Machines& m, const std::vector<int>& which)
{
    int32_t common = INT32_MAX;
    for (int i : which)
        common = std::min(common, m[i].executed.empty() ? 0 : m[i].executed.back().turn);
    auto upTo = [&](int i) {
        std::vector<Executed> out;
        for (const Executed& e : m[i].executed)
            if (e.turn <= common)
                out.push_back(e);
        return out;
    };
    const std::vector<Executed> first = upTo(which[0]);
    for (int i : which) {
        const std::vector<Executed> runs = upTo(i);
        // The first entry that differs says more than the counts.
        for (size_t k = 0; k < std::min(runs.size(), first.size()); ++k)
            ASSERT_TRUE(runs[k] == first[k])
                << "machine " << i << " entry " << k << ": turn " << runs[k].turn << " " << runs[k].bytes
                << " against turn " << first[k].turn << " " << first[k].bytes << " (up to turn " << common << ")";
        ASSERT_EQ(runs.size(), first.size())
            << "machine " << i << " up to turn " << common << ": last " << (runs.empty() ? -1 : runs.back().turn) << " "
            << (runs.empty() ? "" : runs.back().bytes) << " against " << (first.empty() ? -1 : first.back().turn) << " "
            << (first.empty() ? "" : first.back().bytes);
        for (size_t k = 0; k < runs.size(); ++k)
            ASSERT_TRUE(runs[k] == first[k])
                << "machine " << i << " entry " << k << ": turn " << runs[k].turn << " " << runs[k].bytes
                << " against turn " << first[k].turn << " " << first[k].bytes;
    }
}

class Lockstep : public ::testing::TestWithParam<int>
{
};

TEST_P(Lockstep, EveryMachineRunsTheSameCommandsAtTheSameTurnsDespiteLossAndReordering)
{
    const int n = GetParam();
    Machines m(n, Lossy(uint32_t(n)));
    // The transport resends a lost guaranteed message on its own real clock, while a step here is 50 ms of the
    // game's fake time in about 1 ms: on a busy machine the resends of one confirmation can outlast the 45 s of
    // fake silence after which the host drops a player. Dropping is the hold test's matter; here nobody may go.
    for (int i = 0; i < n; ++i) {
        m.Session(i).settings.dropDelayMs = 3600000;
        m.Session(i).settings.firstTurnWaitMs = 3600000;
    }
    std::mt19937 random(uint32_t(n) * 7919u);
    std::set<std::string> queued;
    std::vector<plat::NetId> hosts;
    for (int i = 0; i < n; ++i)
        hosts.push_back(m.Session(i).hostId);
    int counter = 0;
    // A game that stalls for good ends the run rather than hanging it.
    int steps = 0;
    for (; m[0].ticks < 2000 && steps < 40000; ++steps) {
        if (random() % 3 == 0) {
            const int who = int(random() % uint32_t(n));
            std::string bytes = "c" + std::to_string(who) + "." + std::to_string(counter++) + ":";
            bytes.append(random() % 40, char('a' + random() % 26));
            m.Queue(who, bytes);
            queued.insert(bytes);
        }
        m.Step();
    }
    ASSERT_GE(m[0].ticks, 2000) << "the host's clock stood still for good";
    Settle(m, 4000);
    // Nobody was dropped or left and nobody else took over as host: a run that did either is not one game any
    // more, and the comparison below would only show its counts.
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(m[i].leaves, 0) << "machine " << i;
        EXPECT_FALSE(m.Session(0).absentSlots & (1u << i)) << "the host dropped machine " << i;
        EXPECT_EQ(m.Session(i).hostId, hosts[size_t(i)]) << "machine " << i;
        EXPECT_EQ(bool(m.Flags(i) & kNetClient), i != 0) << "machine " << i;
    }
    std::vector<int> all;
    for (int i = 0; i < n; ++i)
        all.push_back(i);
    ExpectSameRuns(m, all);
    // Each command ran once; the ones still on their way are all from the last moments.
    std::map<std::string, int> seen;
    for (const Executed& e : m[0].executed)
        ++seen[e.bytes];
    for (const auto& [bytes, times] : seen)
        EXPECT_EQ(times, 1) << bytes;
    EXPECT_GE(seen.size() + 60, queued.size());
    for (int i = 1; i < n; ++i)
        EXPECT_GT(m.Turn(i), 380) << "machine " << i << " kept up";
}

INSTANTIATE_TEST_SUITE_P(Machines, Lockstep, ::testing::Values(3, 5, 8));

TEST(LockstepHold, TheHostHoldsAtTheLimitAndDropsASilentPlayerAfterTheDelayAtOneTurnEverywhere)
{
    Machines m(3, Lossy(11));
    for (int k = 0; k < 100; ++k)
        m.Step();
    m.Queue(1, "before");
    for (int k = 0; k < 40; ++k)
        m.Step();
    // Machine 2 falls silent: the host goes on until the oldest unconfirmed turn is the limit behind, then holds.
    m[2].frozen = true;
    const int32_t frozenAt = m.Turn(2);
    const int32_t limit = m.Session(0).turnsAhead;
    // The machines talk over real sockets: on a busy machine the host may need more steps to reach the limit, but
    // well inside the 45 s of silence (900 steps) after which the silent player is dropped.
    for (int k = 0; k < 800 && !(k >= 400 && m.Turn(0) - frozenAt >= limit - 12); ++k)
        m.Step();
    EXPECT_EQ(limit, 36);
    EXPECT_TRUE(m.Flags(0) & kNetTurnLimit);
    EXPECT_FALSE(m[0].clock);
    EXPECT_LE(m.Turn(0) - frozenAt, limit + 3);
    // The host counts from the last turn it heard the silent machine confirm; with 20 % loss that report can trail
    // the machine's own turn by a few (nine were seen on a loaded machine).
    EXPECT_GE(m.Turn(0) - frozenAt, limit - 12);
    EXPECT_EQ(m.Session(0).waitByte, 2);
    // 45 s of silence after the hold began: the player is dropped, and the others go on.
    const int32_t heldAt = m.Turn(0);
    for (int k = 0; k < 45000 / 50 + 200; ++k)
        m.Step();
    EXPECT_GT(m.Turn(0), heldAt + 20);
    EXPECT_TRUE(m.Session(0).absentSlots & (1u << 2));
    Settle(m, 2000);
    ExpectSameRuns(m, {0, 1});
    int32_t leftAt = -1;
    for (int i : {0, 1}) {
        int count = 0;
        for (const Executed& e : m[i].executed)
            if (e.bytes == "L2") {
                ++count;
                if (leftAt < 0)
                    leftAt = e.turn;
                EXPECT_EQ(e.turn, leftAt) << "machine " << i;
                EXPECT_EQ(e.slot, 0) << "the host announces it";
            }
        EXPECT_EQ(count, 1) << "machine " << i;
    }
}

TEST(LockstepPause, APauseCommandStopsEveryMachineAtOneTurnAndTheHostsResumeGoesOn)
{
    Machines m(3, Lossy(5));
    for (int k = 0; k < 120; ++k)
        m.Step();
    m.Queue(1, "P1");
    // A command block that is lost is asked for again only after the host hears of it in the client's next
    // packet, which an idle client sends every 2 s: at 20 % loss a few lost in a row happen, and the pause takes
    // that much longer.
    auto allPaused = [&] {
        for (int i = 0; i < 3; ++i)
            if (!(m.Flags(i) & kNetPaused))
                return false;
        return true;
    };
    for (int k = 0; k < 600 && !(k >= 150 && allPaused()); ++k)
        m.Step();
    std::vector<int32_t> paused;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(m.Flags(i) & kNetPaused) << i;
        paused.push_back(m.Turn(i));
    }
    for (int k = 0; k < 200; ++k)
        m.Step();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.Turn(i), paused[size_t(i)]) << "machine " << i << " stands still";
    m.Activate(0);
    NetSetPause(0);
    m.Deactivate();
    m.Queue(2, "after");
    for (int k = 0; k < 300; ++k)
        m.Step();
    Settle(m, 1000);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(m.Turn(i), paused[size_t(i)] + 20) << i;
    ExpectSameRuns(m, {0, 1, 2});
    int32_t pauseTurn = -1;
    for (int i = 0; i < 3; ++i)
        for (const Executed& e : m[i].executed)
            if (e.bytes == "P1") {
                if (pauseTurn < 0)
                    pauseTurn = e.turn;
                EXPECT_EQ(e.turn, pauseTurn);
            }
}

TEST(LockstepMigration, WhenTheHostDiesOneMachineTakesOverAndEveryQueuedCommandRunsOnce)
{
    plat::NetTestHooks hooks = Lossy(23);
    hooks.lossRate = 0.1;
    hooks.leaveTimeoutMs = 1500;
    Machines m(4, hooks);
    // The survivors learn of the host's death on the session layer's real time, a step here is 50 ms of fake
    // time: nobody may be dropped for being slower to notice.
    for (int i = 0; i < 4; ++i) {
        m.Session(i).settings.dropDelayMs = 3600000;
        m.Session(i).settings.migrationWaitMs = 3600000;
    }
    std::mt19937 random(99);
    std::set<std::string> queued;
    int counter = 0;
    auto play = [&](int steps, int realMs) {
        for (int k = 0; k < steps; ++k) {
            if (random() % 2 == 0) {
                int who = int(random() % 4);
                if (m[who].gone)
                    who = 1 + int(random() % 3);
                const std::string bytes = "c" + std::to_string(who) + "." + std::to_string(counter++);
                m.Queue(who, bytes);
                queued.insert(bytes);
            }
            m.Step(realMs);
        }
    };
    play(800, 1);
    // The host's commands that it never got out are lost with it; everybody else's must run.
    m.Activate(0);
    m.Session(0).play->Kill();
    m.Deactivate();
    m[0].gone = true;
    // The survivors notice on the session layer's own (real) time: up to twice the leave time-out after the host
    // last answered, and choosing the new host takes resends on top of that on a busy machine. Steps go on until
    // they agree; the bound only keeps a fault from hanging the run.
    const auto hosts = [&] {
        int n = 0;
        for (int i = 1; i < 4; ++i)
            n += !(m.Flags(i) & kNetClient);
        return n;
    };
    const auto agreed = [&] {
        for (int i = 1; i < 4; ++i)
            if (m.Flags(i) & kNetMigration)
                return false;
        return hosts() == 1;
    };
    play(1200, 3);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!agreed() && std::chrono::steady_clock::now() < until)
        m.Step(3);
    for (int k = 0; k < 400; ++k)
        m.Step();
    Settle(m, 3000);
    EXPECT_EQ(hosts(), 1);
    for (int i = 1; i < 4; ++i) {
        CNetSession& s = m.Session(i);
        EXPECT_FALSE(m.Flags(i) & kNetMigration)
            << i << ": flags " << std::hex << m.Flags(i) << std::dec << " host " << s.hostId << " own " << s.ownId
            << " slots " << s.slots[0] << " " << s.slots[1] << " " << s.slots[2] << " " << s.slots[3] << " turn "
            << s.currentTurn << " players " << s.players.size() << " dropped " << s.droppedMessages;
    }
    ExpectSameRuns(m, {1, 2, 3});
    std::map<std::string, int> seen;
    for (const Executed& e : m[1].executed)
        ++seen[e.bytes];
    for (const auto& [bytes, times] : seen)
        EXPECT_EQ(times, 1) << bytes;
    for (const std::string& bytes : queued) {
        if (bytes[1] != '0' && std::stoi(bytes.substr(bytes.find('.') + 1)) < counter - 80) {
            EXPECT_EQ(seen[bytes], 1) << bytes << " ran";
        }
    }
    EXPECT_EQ(seen["L0"], 1) << "the old host's leaving";
}

} // namespace net_lockstep_test
