// Machines of a network game as 2, 3 and 4 processes on 127.0.0.1 with loss and reordering: each prints its
// model game's state hash every tick, and every hash of one tick is the same on every machine; when the host is
// killed, one survivor takes over and every command of the survivors runs once. The waits here only bound a
// failure: a loaded machine starts and runs the processes late.
#include "fixtures/child_process.h"
#include "process_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

#ifdef VANTREL_NET_PEER

namespace net_lockstep_processes_test {

using process_lines::Events;
using process_lines::ExpectEqualHashes;
using process_lines::Hashes;
using process_lines::Lines;
using process_lines::WaitFor;

struct Game
{
    std::string base;
    std::vector<ChildProcess> machines;

    Game(int n, int ticks, const std::string& name, int lossPercent, int leaveMs)
    {
        const std::string loss = std::to_string(lossPercent), leave = std::to_string(leaveMs);
        base = testing::TempDir() + "vantrel_lockstep_" + name + "_" + std::to_string(::getpid());
        machines.resize(size_t(n));
        std::remove((base + ".port").c_str());
        EXPECT_TRUE(machines[0].Start({VANTREL_NET_PEER, "lockstep", "host", base + ".port", std::to_string(n),
                                       std::to_string(ticks), "1", loss, leave},
                                      {}, base + ".0"));
        std::string port;
        const bool ready = WaitFor([&] { return bool(std::ifstream(base + ".port") >> port); }, 120000);
        EXPECT_TRUE(ready) << machines[0].Output();
        for (int i = 1; ready && i < n; ++i)
            EXPECT_TRUE(machines[size_t(i)].Start({VANTREL_NET_PEER, "lockstep", "join", port, std::to_string(ticks),
                                                   std::to_string(i + 1), loss, leave},
                                                  {}, base + "." + std::to_string(i)));
    }
    ~Game()
    {
        for (ChildProcess& p : machines)
            p.Wait(1000);
        std::remove((base + ".port").c_str());
        for (size_t i = 0; i < machines.size(); ++i)
            std::remove((base + "." + std::to_string(i)).c_str());
    }
};

// Each machine's exit code and what it said, for a failure.
std::string Report(std::vector<ChildProcess>& machines, const std::vector<int>& codes)
{
    std::string out;
    for (size_t i = 0; i < machines.size(); ++i)
        out += "machine " + std::to_string(i) + " exit " + std::to_string(codes[i]) + ":\n" + Events(machines[i].Output());
    return out;
}

// Waits for the machines from `first` on; all must end well.
void ExpectAllEndWell(std::vector<ChildProcess>& machines, size_t first = 0)
{
    std::vector<int> codes(machines.size(), 0);
    bool good = true;
    for (size_t i = first; i < machines.size(); ++i) {
        codes[i] = machines[i].Wait(240000);
        good &= codes[i] == 0;
    }
    EXPECT_TRUE(good) << Report(machines, codes);
}

// The host's output holds this tick's hash.
bool Reached(const ChildProcess& machine, int tick)
{
    return machine.Output().find("\nH " + std::to_string(tick) + " ") != std::string::npos;
}

TEST(NetLockstepProcesses, TwoThreeAndFourMachinesKeepEqualStateHashesEveryTick)
{
    constexpr int kTicks = 2000;
    std::vector<std::unique_ptr<Game>> games;
    // Nobody leaves here: links are kept for 20 to 40 s of silence, so that one that a loaded machine and the
    // injected loss starve for a few seconds is not taken for dead.
    for (int n : {2, 3, 4})
        games.push_back(std::make_unique<Game>(n, kTicks, std::to_string(n), 20, 20000));
    for (auto& game : games)
        ExpectAllEndWell(game->machines);
    if (HasFailure())
        return;
    for (auto& game : games) {
        std::vector<std::string> outputs;
        for (ChildProcess& p : game->machines)
            outputs.push_back(p.Output());
        ExpectEqualHashes(outputs, kTicks);
        EXPECT_GT(Lines(outputs[0], "X ").size(), 100u) << "commands ran";
    }
}

TEST(NetLockstepProcesses, AKilledHostLeavesOneNewHostAndEveryCommandOfTheOthersRunsOnce)
{
    constexpr int kTicks = 2000;
    // A host that is killed is noticed within seconds (a link silent for 8 to 16 s is taken for gone); with less
    // loss, so that links that live are not taken for dead. A shorter time lets a loaded machine that starves a
    // survivor for a few seconds have it rightly dropped, and it then plays on alone.
    Game game(4, kTicks, "migration", 5, 8000);
    ChildProcess& host = game.machines[0];
    ASSERT_TRUE(WaitFor([&] { return Reached(host, 800); }, 240000)) << Events(host.Output());
    ::kill(host.pid, SIGKILL);
    host.Wait(5000);
    ExpectAllEndWell(game.machines, 1);
    if (HasFailure())
        return;
    std::vector<std::string> outputs;
    int hosts = 0;
    for (size_t i = 1; i < game.machines.size(); ++i) {
        outputs.push_back(game.machines[i].Output());
        hosts += int(Lines(outputs.back(), "HOST").size());
    }
    EXPECT_EQ(hosts, 1);
    ExpectEqualHashes(outputs, kTicks);
    // No command runs twice; every command that ran up to the last turn that all survivors reached ran on each of
    // them at the same turn; and every queued command ran (all but the last few, still on their way at the end).
    // The survivors play on past their last hashed tick until all are done, so a machine that leaves first may
    // not have run a turn that the others ran after it.
    std::vector<std::map<std::string, int32_t>> turnOf(outputs.size());
    int32_t common = INT32_MAX;
    for (size_t i = 0; i < outputs.size(); ++i) {
        int32_t last = 0;
        for (const std::string& line : Lines(outputs[i], "X ")) {
            std::istringstream fields(line);
            int32_t turn = 0, slot = 0;
            std::string command;
            fields >> turn >> slot >> command;
            EXPECT_TRUE(turnOf[i].emplace(command, turn).second) << "machine " << i << " ran " << command << " twice";
            last = std::max(last, turn);
        }
        common = std::min(common, last);
        EXPECT_EQ(turnOf[i].count("L0"), 1u) << "the old host's leaving";
    }
    std::map<std::string, int32_t> anywhere;
    for (const auto& machine : turnOf)
        for (const auto& [command, turn] : machine)
            anywhere.emplace(command, turn);
    for (const auto& [command, turn] : anywhere) {
        if (turn > common)
            continue;
        for (size_t i = 0; i < turnOf.size(); ++i) {
            auto it = turnOf[i].find(command);
            EXPECT_TRUE(it != turnOf[i].end() && it->second == turn) << "machine " << i << " " << command;
        }
    }
    for (const std::string& out : outputs) {
        const std::vector<std::string> queued = Lines(out, "Q ");
        for (size_t k = 0; k + 40 < queued.size(); ++k)
            EXPECT_EQ(anywhere.count(queued[k]), 1u) << queued[k] << " never ran";
    }
}

// A member without a place in the game joins while two machines play and sends them the game's messages wrongly
// on purpose, as fast as it can, for two seconds: both play on with equal hashes, end well, and it leaves.
TEST(NetLockstepProcesses, AMemberSendingTheGamesMessagesWronglyLeavesTwoMachinesAlike)
{
    constexpr int kTicks = 800;
    Game game(2, kTicks, "hostile", 0, 0);
    ASSERT_TRUE(WaitFor([&] {
        return Lines(game.machines[0].Output(), "START ").size() == 1 && Lines(game.machines[1].Output(), "START ").size() == 1;
    }, 240000)) << Events(game.machines[0].Output()) << Events(game.machines[1].Output());
    std::string port;
    ASSERT_TRUE(std::ifstream(game.base + ".port") >> port);
    ChildProcess eve;
    ASSERT_TRUE(eve.Start({VANTREL_NET_PEER, "hostile", port, "2"}, {}, game.base + ".eve"));
    ASSERT_EQ(eve.Wait(120000), 0) << eve.Output();
    ExpectAllEndWell(game.machines);
    const std::string said = eve.Output();
    std::remove((game.base + ".eve").c_str());
    EXPECT_EQ(Lines(said, "JOINED ").size(), 1u) << said;
    const std::vector<std::string> sent = Lines(said, "SENT ");
    ASSERT_EQ(sent.size(), 1u) << said;
    EXPECT_GT(std::stoull(sent[0]), 1000u);
    if (HasFailure())
        return;
    ExpectEqualHashes({game.machines[0].Output(), game.machines[1].Output()}, kTicks);
}

} // namespace net_lockstep_processes_test

#endif
