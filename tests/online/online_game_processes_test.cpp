// An online game between two processes of this test program, through the test server: both log in; alice
// creates a game with a password in the game dialog, bob joins it through the join dialog; the server tells
// alice to host; her network setup screen (6) announces the session, and only then can the server tell bob to
// join it; his screen (7) tells the server that he is in; he leaves it, back to the channel; alice's victory
// sends "/playv", then "/join" back to the channel. The two machines are the disabled tests below, which the
// parent runs as children.
#include "fixtures/child_process.h"
#include "foundation/guid_text.h"
#include "net/net_setup.h"
#include "online_main_fixture.h"
#include "platform/netplay.h"
#include "platform/temp_folder.h"
#include "shell/session_services.h"
#include "ui/dialog.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace online_game_processes_test {

using namespace online_test;
using online_main_fixture::OnlineMainFixture;

constexpr const char* kProcessesGamePassword = "hunter2-duel";
const plat::Guid kProcessesGame{0x600D6A3E, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// A UDP port that nobody holds now, for the loopback session.
uint16_t FreeSessionPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    uint16_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

std::string ProcessesExe()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// One machine: logged in on the parent's server, its main screen open and its timer running.
class OnlineGamePeer : public OnlineMainFixture
{
protected:
    void SetUp() override
    {
        if (!std::getenv("VANTREL_ONLINE_SERVER_PORT"))
            GTEST_SKIP() << "runs only as a child of the process test";
        OnlineMainFixture::SetUp();
        session->connectionPort = uint16_t(std::atoi(std::getenv("VANTREL_ONLINE_SESSION_PORT")));
        stopFile = std::getenv("VANTREL_ONLINE_STOP_FILE");
    }
    void TearDown() override
    {
        if (session && session->play)
            session->play->Close();
        OnlineMainFixture::TearDown();
    }
    // The main screen's timer and the socket notices, until done() or 20 s.
    bool Run(const std::function<bool()>& done)
    {
        return PumpUntil(
            [&] {
                Send(kMsgTimer, 0);
                return done();
            },
            20000);
    }
    static void Say(const std::string& line)
    {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    void Game(DialogProc procedure)
    {
        CDialog* over = OnlineRunDialog(kOnlineGameDialogId, procedure);
        ASSERT_TRUE(over);
        over->SetItemText(1156, "Duel");
        over->SetItemText(1205, kProcessesGamePassword);
        over->SendMessage(kMsgCommand, 1, 0);
    }
    bool Ended(int32_t screen)
    {
        return std::find(ended.begin(), ended.end(), screen) != ended.end();
    }
    std::string stopFile;
};

TEST_F(OnlineGamePeer, DISABLED_Host)
{
    OpenMainScreen();
    Game(OnlineCreateGameDialog);
    ASSERT_TRUE(Run([&] { return Ended(kOnlineHostScreen); }));
    OpenSetupScreen(kOnlineHostScreen);
    Say("SCREEN 6");
    // The screen waits for the players; the session's thread takes them in.
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(stopFile); }, 30000));
    GetSessionTables().gameMode = 2;
    NetSessionFlags = NetSessionFlags.load() | kNetGameRunning;
    EXPECT_EQ(OnlineSendGameResult(1), 1);
    PumpUntil([] { return false; }, 300);
    Say("DONE");
}

TEST_F(OnlineGamePeer, DISABLED_Join)
{
    OpenMainScreen();
    Game(OnlineJoinGameDialog);
    ASSERT_TRUE(Run([&] { return Ended(kOnlineClientScreen); }))
        << "state " << (NetSessionFlags.load() & kNetStateBits) << ", chat " << ::testing::PrintToString(Rows(dialog, kOnlineChatList))
        << ", log " << ::testing::PrintToString(Logged());
    OpenSetupScreen(kOnlineClientScreen);
    Say("SCREEN 7");
    EXPECT_EQ(NetSessionFlags.load() & kNetStateBits, 5u);
    // The player goes back: out of the game and into his channel.
    Send(kMsgCommand, 133);
    EXPECT_EQ(NetSessionFlags.load() & kNetStateBits, 0u);
    PumpUntil([] { return false; }, 300);
}

// The service's part: who is who, the game as the host announced it.
struct ProcessesService
{
    std::mutex lock;
    std::map<std::string, std::vector<std::string>> lines; // by user
    plat::Guid instance{};
};

void ProcessesScript(ProcessesService& service, ServerPeer& peer)
{
    Bytes hello, login;
    if (!peer.ReadBlock(hello))
        return;
    peer.SendBlock(FirstReply(0, ""));
    LoginFields fields;
    if (!peer.ReadBlock(login) || !ReadLoginFields(login, fields))
        return; // the slower of a machine's two connections
    const bool alice = fields.name == "alice";
    peer.SendBlock(LoginAccepted("Welcome", "Lobby", {}, alice ? 0x0100007F : 0x0200007F));
    const std::string game = GuidToString(kProcessesGame);
    for (;;) {
        std::string line;
        // A read that times out while the host waits for the joiner must not drop the lines that come after it.
        if (!peer.ReadLine(line)) {
            if (peer.Ended())
                return;
            continue;
        }
        std::string args = line;
        const std::string keyword = OnlineParseArgument(args, false);
        OnlineParseArgument(args, false); // the stamp
        const std::string name = OnlineParseArgument(args, false);
        const std::string third = OnlineParseArgument(args, false);
        plat::Guid instance;
        std::lock_guard guard(service.lock);
        service.lines[fields.name].push_back(line);
        if (keyword == "/plays" && plat::Guid::Parse(third, instance)) {
            service.instance = instance; // the host's announcement
        } else if (keyword == "/plays") {
            peer.SendLine("/plays \"" + game + "\" \"" + name + "\" \"" + third + "\" \"0x0100007F\" \"" +
                          GuidToString(plat::Guid{}) + "\"");
        } else if (keyword == "/playc") {
            // Until the host has announced its session the joiner is told to ask again.
            if (service.instance.IsZero())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            peer.SendLine("/playc \"" + game + "\" \"" + name + "\" \"" + third + "\" \"0x0100007F\" \"" +
                          GuidToString(service.instance) + "\"");
        }
    }
}

TEST(OnlineGameProcesses, TwoMachinesMeetThroughTheServiceAndReachTheSetupScreens)
{
    ProcessesService service;
    TestServer server([&](ServerPeer& peer, int) { ProcessesScript(service, peer); });
    ASSERT_TRUE(server.Bound());
    const uint16_t sessionPort = FreeSessionPort();
    ASSERT_NE(sessionPort, 0);
    TempFolder folder;
    const std::string stop = folder / "stop";
    const auto environment = [&](const char* user) {
        return std::vector<std::string>{"VANTREL_ONLINE_SERVER_PORT=" + std::to_string(server.Port()),
                                        "VANTREL_ONLINE_SESSION_PORT=" + std::to_string(sessionPort),
                                        "VANTREL_ONLINE_STOP_FILE=" + stop, std::string("VANTREL_ONLINE_USER=") + user};
    };
    ChildProcess host, join;
    ASSERT_TRUE(host.Start({ProcessesExe(), "--gtest_also_run_disabled_tests", "--gtest_filter=OnlineGamePeer.DISABLED_Host"},
                           environment("alice"), folder / "host.txt"));
    // The joiner starts once the host is there, as a player would.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (host.Output().find("SCREEN 6") == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(join.Start({ProcessesExe(), "--gtest_also_run_disabled_tests", "--gtest_filter=OnlineGamePeer.DISABLED_Join"},
                           environment("bob"), folder / "join.txt"));
    const int joined = join.Wait(30000);
    std::ofstream(stop) << "stop\n";
    const int hosted = host.Wait(30000);
    EXPECT_EQ(joined, 0) << join.Output();
    EXPECT_EQ(hosted, 0) << host.Output();
    EXPECT_NE(join.Output().find("SCREEN 7"), std::string::npos);

    // The last lines can still be on their way to the service's thread when their machine has ended.
    const auto heard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < heard) {
        {
            std::lock_guard guard(service.lock);
            const auto back = [&](const char* user) {
                const auto found = service.lines.find(user);
                return found != service.lines.end() && !found->second.empty() &&
                       found->second.back() == "/join \"Lobby\"";
            };
            if (back("alice") && back("bob"))
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::lock_guard guard(service.lock);
    const std::string stamp = "\"" + GuidToString(LookUpProgramStamp()) + "\"";
    const std::vector<std::string>& alice = service.lines["alice"];
    const std::vector<std::string>& bob = service.lines["bob"];
    ASSERT_EQ(alice.size(), 4u) << ::testing::PrintToString(alice) << host.Output();
    EXPECT_EQ(alice[0], "/plays " + stamp + " \"Duel\" \"" + kProcessesGamePassword + "\"") << "the game dialog";
    ASSERT_FALSE(service.instance.IsZero());
    const std::string instance = "\"" + GuidToString(service.instance) + "\"";
    EXPECT_EQ(alice[1], "/plays " + stamp + " \"Duel\" " + instance) << "the host's setup screen";
    EXPECT_EQ(alice[2], "/playv " + stamp + " \"Duel\" \"" + kProcessesGamePassword + "\" " + instance);
    EXPECT_EQ(alice[3], "/join \"Lobby\"");
    // The join dialog's request, asked again while the game was not yet announced (those lines all alike).
    ASSERT_GE(bob.size(), 3u) << ::testing::PrintToString(bob);
    const std::string request = "/playc " + stamp + " \"Duel\" \"" + kProcessesGamePassword + "\"";
    for (size_t i = 0; i + 2 < bob.size(); ++i)
        EXPECT_EQ(bob[i], request) << "the join dialog";
    EXPECT_EQ(bob[bob.size() - 2], "/playc " + stamp + " \"Duel\" " + instance) << "the client's setup screen";
    EXPECT_EQ(bob.back(), "/join \"Lobby\"") << "leaving the setup screen";
    for (const std::string& output : {host.Output(), join.Output()})
        EXPECT_EQ(output.find(kProcessesGamePassword), std::string::npos) << "no password in a child's output";
}

} // namespace online_game_processes_test
