// Three machines of a session as three processes on 127.0.0.1: joining with the right and a wrong password,
// arrivals, data, chat and ordered messages at the host, and one new host once the old one is killed.
#include "fixtures/child_process.h"
#include "process_lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

#ifdef VANTREL_NET_PEER

namespace {

using process_lines::WaitFor;

bool Has(const ChildProcess& p, const std::string& line)
{
    return ("\n" + p.Output()).find("\n" + line + "\n") != std::string::npos;
}

int Count(const std::string& text, const std::string& prefix)
{
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

// The numbers of the messages from one sender, in the order the host got them.
std::vector<int> Numbers(const std::string& text, int sender)
{
    std::vector<int> numbers;
    std::istringstream in(text);
    const std::string prefix = "GOT " + std::to_string(sender) + " ";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            numbers.push_back(std::stoi(line.substr(prefix.size())));
    return numbers;
}

TEST(NetProcesses, ThreeMachinesJoinTalkAndSurviveTheirHost)
{
    const std::string base = testing::TempDir() + "vantrel_net_" + std::to_string(::getpid());
    const std::string portFile = base + ".port";
    const std::string stopFile = base + ".stop";
    std::remove(portFile.c_str());
    std::remove(stopFile.c_str());
    ChildProcess host, eve, ann, bob;
    ASSERT_TRUE(host.Start({VANTREL_NET_PEER, "host", portFile, "pw", "60"}, {}, base + ".host"));
    std::string port;
    ASSERT_TRUE(WaitFor([&] { return bool(std::ifstream(portFile) >> port); }, 30000)) << host.Output();

    // The wrong password and the first member try at the same time; the refusal gives away no id.
    constexpr int kCount = 50;
    ASSERT_TRUE(eve.Start({VANTREL_NET_PEER, "join", port, "nope", "Eve", "30", "0", stopFile}, {}, base + ".eve"));
    ASSERT_TRUE(ann.Start({VANTREL_NET_PEER, "join", port, "pw", "Ann", "60", std::to_string(kCount), stopFile}, {}, base + ".ann"));
    ASSERT_EQ(eve.Wait(45000), 0) << eve.Output();
    EXPECT_TRUE(Has(eve, "REFUSED 5")) << eve.Output(); // InvalidPassword
    ASSERT_TRUE(WaitFor([&] { return Has(ann, "JOINED 2"); }, 30000)) << ann.Output();
    ASSERT_TRUE(bob.Start({VANTREL_NET_PEER, "join", port, "pw", "Bob", "60", std::to_string(kCount), stopFile}, {}, base + ".bob"));
    ASSERT_TRUE(WaitFor([&] { return Has(bob, "JOINED 3"); }, 30000)) << bob.Output();

    ASSERT_TRUE(WaitFor([&] { return Numbers(host.Output(), 2).size() == kCount && Numbers(host.Output(), 3).size() == kCount; },
                        30000))
        << host.Output();
    std::vector<int> expected(kCount);
    for (int i = 0; i < kCount; ++i)
        expected[i] = i;
    EXPECT_EQ(Numbers(host.Output(), 2), expected);
    EXPECT_EQ(Numbers(host.Output(), 3), expected);
    for (const char* line : {"CREATE 2 Ann", "CREATE 3 Bob", "DATA 2", "DATA 3", "CHAT 2 hello from Ann", "CHAT 3 hello from Bob"})
        EXPECT_TRUE(Has(host, line)) << line << "\n" << host.Output();
    EXPECT_TRUE(WaitFor([&] { return Has(ann, "CREATE 3 Bob") && Has(ann, "CHAT 3 hello from Bob"); }, 15000)) << ann.Output();
    EXPECT_TRUE(WaitFor([&] { return Count(ann.Output(), "DONE ") == 1 && Count(bob.Output(), "DONE ") == 1; }, 15000));
    EXPECT_EQ(host.Output().find("pw"), std::string::npos) << "the password is never written out";

    ::kill(host.pid, SIGKILL);
    host.Wait(5000);
    // Both survivors notice, one of them takes over; a moment more shows that no second one does.
    EXPECT_TRUE(WaitFor([&] {
        return Has(ann, "DESTROY 1 256") && Has(bob, "DESTROY 1 256") &&
               Count(ann.Output(), "HOST ") + Count(bob.Output(), "HOST ") > 0;
    }, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string annSaw = ann.Output(), bobSaw = bob.Output();
    std::ofstream(stopFile) << "stop\n";
    ASSERT_EQ(ann.Wait(30000), 0);
    ASSERT_EQ(bob.Wait(30000), 0);
    EXPECT_EQ(Count(annSaw, "HOST ") + Count(bobSaw, "HOST "), 1) << annSaw << bobSaw;
    EXPECT_EQ(Count(annSaw, "HOST 2"), 1) << "the survivor with the lowest id";
    EXPECT_EQ(Count(bobSaw, "DESTROY 2"), 0) << "the survivors stay together";
    for (const char* suffix : {".port", ".stop", ".host", ".eve", ".ann", ".bob"})
        std::remove((base + suffix).c_str());
}

} // namespace

#endif
