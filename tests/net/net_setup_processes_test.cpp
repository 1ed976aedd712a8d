// A network game's set-up as three processes on 127.0.0.1, each on sample data of its own folder: the host and
// one client have the whole data set, the other client's lacks the mission, its level, the game type and a
// computer player, and nobody but the host has the host's banner. Through the network game screen each client
// gets what it lacks from the host, in the order the record lists it; then the host counts down, all three
// start with the same settings and play the lockstep with the same state hash every tick.
#include "fixtures/child_process.h"
#include "process_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#if defined(VANTREL_NET_PEER) && defined(VANTREL_DATAKIT)

namespace net_setup_processes_test {

using process_lines::Events;
using process_lines::Lines;
using process_lines::WaitFor;

// File kinds as the setup asks for them: game type, mission, level, computer player, other (the banner).
const std::vector<std::string> kEverything = {"1", "2", "4", "8", "16"};

std::vector<std::string> Kinds(const std::string& output)
{
    std::vector<std::string> kinds;
    for (const std::string& line : Lines(output, "GET "))
        kinds.push_back(line.substr(0, line.find(' ')));
    return kinds;
}

// About 40 s on two cores (two data sets, the transfers, the countdown): the ctest entry labelled "long" runs it.
TEST(NetSetupProcesses, DISABLED_AClientLackingFilesGetsThemAndThreeMachinesStartAlike)
{
    constexpr int kTicks = 300;
    const std::string root = testing::TempDir() + "vantrel_setup_processes_" + std::to_string(::getpid());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    {
        ChildProcess whole, lacking;
        ASSERT_TRUE(whole.Start({VANTREL_DATAKIT, root + "/data"}, {}, root + "/datakit.log"));
        ASSERT_TRUE(lacking.Start({VANTREL_DATAKIT, "--network-client", root + "/client"}, {},
                                  root + "/datakit-client.log"));
        ASSERT_EQ(whole.Wait(300000), 0) << whole.Output();
        ASSERT_EQ(lacking.Wait(300000), 0) << lacking.Output();
    }
    const std::string port = root + "/port";
    std::vector<ChildProcess> machines(3);
    auto start = [&](size_t i, std::vector<std::string> argv) {
        const std::string home = root + "/home" + std::to_string(i);
        std::filesystem::create_directories(home);
        return machines[i].Start(argv, {"VANTREL_HOME=" + home, "VANTREL_NO_MESSAGE_BOXES=1"},
                                 root + "/machine" + std::to_string(i) + ".log");
    };
    const std::string ticks = std::to_string(kTicks);
    ASSERT_TRUE(start(0, {VANTREL_NET_PEER, "setup", "host", root + "/data", root + "/home0", port, "3", ticks, "1"}));
    std::string number;
    ASSERT_TRUE(WaitFor([&] { return bool(std::ifstream(port) >> number); }, 120000)) << machines[0].Output();
    ASSERT_TRUE(start(1, {VANTREL_NET_PEER, "setup", "join", root + "/data", root + "/home1", number, "Ann", ticks, "2"}));
    ASSERT_TRUE(
        start(2, {VANTREL_NET_PEER, "setup", "join", root + "/client", root + "/home2", number, "Bob", ticks, "3"}));
    std::vector<int> codes;
    std::string report;
    for (size_t i = 0; i < machines.size(); ++i) {
        codes.push_back(machines[i].Wait(240000));
        report += "machine " + std::to_string(i) + " exit " + std::to_string(codes.back()) + ":\n" +
                  Events(machines[i].Output());
    }
    for (int code : codes)
        ASSERT_EQ(code, 0) << report;

    std::vector<std::string> outputs;
    for (ChildProcess& machine : machines)
        outputs.push_back(machine.Output());
    // The client lacking everything asked for each file in the record's order; the other only for the banner.
    EXPECT_EQ(Kinds(outputs[2]), kEverything) << report;
    EXPECT_EQ(Kinds(outputs[1]), std::vector<std::string>{"16"}) << report;
    EXPECT_TRUE(Kinds(outputs[0]).empty()) << report;
    for (const std::string& out : outputs) {
        EXPECT_EQ(Lines(out, "MISSING "), std::vector<std::string>{"0"}) << report;
        EXPECT_EQ(Lines(out, "STARTED "), Lines(outputs[0], "STARTED ")) << report;
    }
    EXPECT_EQ(Lines(outputs[0], "COUNTDOWN").size(), 1u);
    process_lines::ExpectEqualHashes(outputs, kTicks);
    if (!HasFailure())
        std::filesystem::remove_all(root);
}

// A set-up that fails once the screen's data is loaded (here: data without the four-side mission) says why and
// ends releasing what it loaded: a leak report would fail the run of every test that sees such a failure.
TEST(NetSetupProcesses, AFailedSetUpSaysWhyAndLeavesNothingBehind)
{
    const std::string root = testing::TempDir() + "vantrel_setup_failed_" + std::to_string(::getpid());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/home");
    {
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "language,interface,interface schemes", root + "/data"},
                                  {}, root + "/datakit.log"));
        ASSERT_EQ(datakit.Wait(300000), 0) << datakit.Output();
    }
    ChildProcess host;
    ASSERT_TRUE(host.Start({VANTREL_NET_PEER, "setup", "host", root + "/data", root + "/home", root + "/port", "2",
                            "10", "1"},
                           {"VANTREL_HOME=" + root + "/home", "VANTREL_NO_MESSAGE_BOXES=1"}, root + "/host.log"));
    const int code = host.Wait(120000);
    const std::string said = host.Output();
    EXPECT_EQ(code, 2) << said;
    EXPECT_NE(said.find("FAILED no four-side mission"), std::string::npos) << said;
    EXPECT_EQ(said.find("LeakSanitizer"), std::string::npos) << said;
    if (!HasFailure())
        std::filesystem::remove_all(root);
}

} // namespace net_setup_processes_test

#endif
