// The LAN search: a node that searches with no address broadcasts its query, and a host on the same machine that
// listens on every address answers it, as two copies of the game on one machine meet.
#include "net/netplay_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace nettest;
using plat::NetResult;

namespace {

// Whether a broadcast datagram sent on this machine comes back to a socket of the same machine; containers
// without a broadcast route cannot run the search at all.
bool BroadcastComesBack()
{
    const int receiver = socket(AF_INET, SOCK_DGRAM, 0);
    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    bool back = false;
    if (receiver >= 0 && sender >= 0) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t length = sizeof a;
        const int on = 1;
        timeval wait{1, 0};
        if (bind(receiver, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(receiver, reinterpret_cast<sockaddr*>(&a), &length) == 0 &&
            setsockopt(sender, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 &&
            setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) == 0) {
            a.sin_addr.s_addr = htonl(INADDR_BROADCAST);
            const char probe = 'b';
            char got = 0;
            back = sendto(sender, &probe, 1, 0, reinterpret_cast<sockaddr*>(&a), sizeof a) == 1 &&
                   recv(receiver, &got, 1, 0) == 1 && got == probe;
        }
    }
    if (receiver >= 0)
        close(receiver);
    if (sender >= 0)
        close(sender);
    return back;
}

TEST(NetPlayLanSearch, AnEmptyAddressFindsAndJoinsAHostOnTheSameMachine)
{
    if (!BroadcastComesBack())
        GTEST_SKIP() << "no broadcast route on this machine: a broadcast to 255.255.255.255 did not come back";
    Node host, joiner;
    host.play.SetTestHooks({});
    ASSERT_EQ(host.play.InitializeConnection("", plat::NetPlay::kNetAnyPort), NetResult::Ok);
    ASSERT_EQ(host.play.Open(Desc(), plat::kNetOpenCreate), NetResult::Ok);
    ASSERT_EQ(host.play.CreatePlayer(host.id, "Host", "Host long", &host.event, nullptr, 0, plat::kNetPlayerServer),
              NetResult::Ok);
    const uint16_t port = host.play.Port();
    ASSERT_NE(port, 0);

    ASSERT_EQ(joiner.play.InitializeConnection("", port), NetResult::Ok);
    plat::NetSessionDesc found;
    ASSERT_TRUE(WaitUntil([&] {
        bool seen = false;
        joiner.play.EnumSessions(
            Desc(), 0,
            [&](const plat::NetSessionDesc* d) {
                if (d) {
                    found = *d;
                    seen = true;
                }
                return true;
            },
            0xD1);
        return seen;
    })) << "the broadcast search heard no answer";
    EXPECT_EQ(found.name, "GAME");

    NetResult r = NetResult::Connecting;
    EXPECT_TRUE(WaitUntil([&] {
        r = joiner.play.Open(found, plat::kNetOpenJoin | plat::kNetOpenReturnStatus);
        return r != NetResult::Connecting;
    }));
    ASSERT_EQ(r, NetResult::Ok);
    ASSERT_EQ(joiner.play.CreatePlayer(joiner.id, "Joiner", "Joiner long", &joiner.event, nullptr, 0, 0),
              NetResult::Ok);
    EXPECT_EQ(joiner.id, 2u);
    EXPECT_TRUE(WaitUntil([&] { return !host.System(plat::kNetSysCreatePlayer).empty(); }));
}

} // namespace
