// Two machines of a network game of the game itself, each a process on the sample data: the host first plays a
// short skirmish alone, in which a unit's end throws debris that draws from the effect generator; then both
// play the same mission as a network game, where a unit's end throws debris again, and the game's state hash is
// the same on both machines every tick: the network start set the shared generators back, the effects' own
// among them. The waits here only bound a failure: a loaded machine starts and runs the processes late.
#include "fixtures/child_process.h"
#include "process_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#if defined(VANTREL_NET_PEER) && defined(VANTREL_DATAKIT)

namespace net_game_processes_test {

using process_lines::Events;
using process_lines::Lines;
using process_lines::WaitFor;

// What the sample data's skirmish and network game need: the missions and their level, the units with their
// scripts, models and effects, the game types and computer players the headless start looks for, and the texts.
const char* const kSteps = "parameters,levels,skirmish mission,game types,unit scripts,computer-player scripts,"
                           "meshes,race models,language";

TEST(NetGameProcesses, ASkirmishPlayedBeforeLeavesTheNetworkGamesOfBothMachinesAlike)
{
    // The guns destroy the unit within the first hundred ticks; its debris flies, lands and smoulders for about
    // two hundred more.
    constexpr int kSkirmishTicks = 300, kTicks = 400;
    const std::string root = testing::TempDir() + "vantrel_game_processes_" + std::to_string(::getpid());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    {
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", kSteps, root + "/data"}, {}, root + "/datakit.log"));
        ASSERT_EQ(datakit.Wait(300000), 0) << datakit.Output();
    }
    const std::string port = root + "/port";
    std::vector<ChildProcess> machines(2);
    auto start = [&](size_t i, std::vector<std::string> argv) {
        const std::string home = root + "/home" + std::to_string(i);
        std::filesystem::create_directories(home);
        return machines[i].Start(argv, {"VANTREL_HOME=" + home, "VANTREL_NO_MESSAGE_BOXES=1"},
                                 root + "/machine" + std::to_string(i) + ".log");
    };
    const std::string ticks = std::to_string(kTicks);
    ASSERT_TRUE(start(0, {VANTREL_NET_PEER, "game", "host", root + "/data", root + "/home0", port,
                          std::to_string(kSkirmishTicks), ticks}));
    std::string number;
    ASSERT_TRUE(WaitFor([&] { return bool(std::ifstream(port) >> number); }, 240000)) << machines[0].Output();
    ASSERT_TRUE(start(1, {VANTREL_NET_PEER, "game", "join", root + "/data", root + "/home1", number, "0", ticks}));
    std::string report;
    std::vector<int> codes;
    for (size_t i = 0; i < machines.size(); ++i) {
        codes.push_back(machines[i].Wait(240000));
        report += "machine " + std::to_string(i) + " exit " + std::to_string(codes.back()) + ":\n" +
                  Events(machines[i].Output());
    }
    for (int code : codes)
        ASSERT_EQ(code, 0) << report;

    const std::string host = machines[0].Output(), guest = machines[1].Output();
    // The skirmish drew from the effect generator, and so did the network game on both machines.
    const std::vector<std::string> skirmish = Lines(host, "SKIRMISH ");
    ASSERT_EQ(skirmish.size(), 1u) << report;
    EXPECT_NE(skirmish[0], std::to_string(kSkirmishTicks) + " 1") << "the skirmish threw no debris";
    EXPECT_TRUE(Lines(guest, "SKIRMISH ").empty());
    for (const std::string& out : {host, guest}) {
        const std::vector<std::string> effects = Lines(out, "EFFECTS ");
        ASSERT_EQ(effects.size(), 1u) << report;
        EXPECT_NE(effects[0], "1") << "the network game threw no debris";
        EXPECT_EQ(effects, Lines(host, "EFFECTS "));
        // The game's start shows the wait for the first turns.
        const std::vector<std::string> waits = Lines(out, "M ");
        ASSERT_FALSE(waits.empty()) << report;
        EXPECT_NE(waits[0].find("Waiting for the other players"), std::string::npos) << waits[0];
    }
    process_lines::ExpectEqualHashes({host, guest}, kTicks);
    if (!HasFailure())
        std::filesystem::remove_all(root);
}

} // namespace net_game_processes_test

#endif
