// A member of a running game of the lockstep role that has no place in it and sends the game's own messages
// wrongly on purpose to every other player, as fast as the session layer takes them, until the time is up; then
// it leaves.
//
//   net_peer hostile <port> <seconds>
//
// Lines: JOINED <id>, SENT <count> and FAILED <why>.
#include "fixtures/hostile_game_messages.h"
#include "net_peer_lockstep.h"

#include <cstdlib>
#include <thread>

namespace net_peer_hostile {

using net_peer_lockstep::Clock;
using net_peer_lockstep::Say;

// Guaranteed messages waiting for their acknowledgement at most: beyond that the plain ones go alone.
constexpr uint32_t kQueueLimit = 256;

int Run(uint16_t port, int seconds)
{
    plat::Event event(false, false); // outlives the layer, which sets it
    plat::NetPlay play;
    play.InitializeConnection("127.0.0.1", port);
    const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
    plat::NetSessionDesc found;
    bool seen = false;
    while (!seen && Clock::now() < until) {
        play.EnumSessions(net_peer_lockstep::Desc(), 0,
                          [&](const plat::NetSessionDesc* d) {
                              if (d)
                                  found = *d, seen = true;
                              return true;
                          },
                          0xD1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    plat::NetResult r = plat::NetResult::Connecting;
    while (seen && r != plat::NetResult::Ok && Clock::now() < until) {
        r = play.Open(found, plat::kNetOpenJoin | plat::kNetOpenReturnStatus);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    plat::NetId self = 0;
    if (r != plat::NetResult::Ok || play.CreatePlayer(self, "Eve", "Eve", &event, nullptr, 0, 0) != plat::NetResult::Ok) {
        Say("FAILED join " + std::to_string(int(r)));
        return 3;
    }
    Say("JOINED " + std::to_string(self));
    const std::vector<std::vector<uint8_t>> junk = hostile_game_messages::GameJunk();
    std::vector<uint8_t> buffer(64);
    uint64_t sent = 0;
    for (size_t next = 0; Clock::now() < until; ++next) {
        // What the others send it is read and thrown away, so that it never holds them up.
        for (;;) {
            plat::NetId from = 0, to = 0;
            uint32_t size = uint32_t(buffer.size());
            const plat::NetResult got = play.Receive(from, to, buffer.data(), size);
            if (got == plat::NetResult::BufferTooSmall)
                buffer.resize(size);
            else if (got != plat::NetResult::Ok)
                break;
        }
        uint32_t waiting = 0, bytes = 0;
        play.GetMessageQueue(self, 0, waiting, bytes);
        const bool guaranteed = next % 3 != 0 && waiting < kQueueLimit;
        const std::vector<uint8_t>& message = junk[next % junk.size()];
        for (plat::NetId other : play.Players())
            if (other != self &&
                play.SendEx(self, other, guaranteed ? plat::kNetSendGuaranteed : 0, message.data(),
                            uint32_t(message.size()), 0, 0, nullptr) == plat::NetResult::Ok)
                ++sent;
        if (next % 64 == 63)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Say("SENT " + std::to_string(sent));
    play.DestroyPlayer(self);
    play.Close();
    return 0;
}

} // namespace net_peer_hostile

int RunHostilePeer(int argc, char** argv)
{
    if (argc == 4)
        return net_peer_hostile::Run(uint16_t(std::atoi(argv[2])), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: net_peer hostile <port> <seconds>\n");
    return 1;
}
