// The other machines of the session screen's tests: sessions named as the screens name them (a state letter and
// a visible name, letter-encoded), under the application identity of a program without a stamp (zero).
//
//   net_peer screens host <port file> <letter file> <name> <password> <seconds>
//       creates the session with letter '0', writes its port, and renames it with the letter the letter file
//       holds whenever that changes; reports arrivals (CREATE) until the time is up;
//   net_peer screens join <port> <name> <password> <seconds> <stop file>
//       finds the open session ('1') of that name at the port and joins it: JOINED <id> or REFUSED <result>;
//       stays until the stop file appears.
#include "net/net_services.h"
#include "platform/netplay.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace net_peer_screens {

using Clock = std::chrono::steady_clock;

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Encoded(char letter, const std::string& name)
{
    const std::string bytes = letter + name;
    return NetEncodeName(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

constexpr uint32_t kEnumFlags =
    plat::kNetEnumAvailable | plat::kNetEnumAsync | plat::kNetEnumPasswordRequired | plat::kNetEnumReturnStatus;

int Host(const std::string& portFile, const std::string& letterFile, const std::string& name,
         const std::string& password, int seconds)
{
    plat::Event event(false, false); // outlives the layer, which sets it
    plat::NetPlay play;
    play.InitializeConnection("127.0.0.1", plat::NetPlay::kNetAnyPort);
    plat::NetSessionDesc desc;
    desc.flags = plat::kNetSessionMigrateHost | plat::kNetSessionReliableProtocol |
                 (password.empty() ? 0 : plat::kNetSessionPasswordRequired);
    desc.maxPlayers = 15;
    desc.name = Encoded('0', name);
    desc.password = password;
    plat::NetId id = 0;
    if (play.Open(desc, plat::kNetOpenCreate) != plat::NetResult::Ok ||
        play.CreatePlayer(id, "Host", "Host", &event, nullptr, 0, plat::kNetPlayerServer) != plat::NetResult::Ok)
        return 2;
    {
        std::ofstream(portFile + ".tmp") << play.Port() << "\n";
    }
    std::rename((portFile + ".tmp").c_str(), portFile.c_str());
    Say("READY " + std::to_string(play.Port()));
    char letter = '0';
    std::vector<uint8_t> buffer(256);
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < until) {
        event.Wait(20);
        std::string wanted;
        if (std::ifstream(letterFile) >> wanted && !wanted.empty() && wanted[0] != letter) {
            letter = wanted[0];
            plat::NetSessionDesc now;
            play.GetSessionDesc(now);
            now.name = Encoded(letter, name);
            play.SetSessionDesc(now);
            Say(std::string("LETTER ") + letter);
        }
        for (;;) {
            plat::NetId from = 0, to = 0;
            uint32_t size = uint32_t(buffer.size());
            const plat::NetResult r = play.Receive(from, to, buffer.data(), size);
            if (r == plat::NetResult::BufferTooSmall) {
                buffer.resize(size);
                continue;
            }
            if (r != plat::NetResult::Ok)
                break;
            plat::NetSystemMessage m;
            if (from == plat::kNetIdSystem && plat::DecodeSystemMessage(buffer.data(), size, m) &&
                m.type == plat::kNetSysCreatePlayer)
                Say("CREATE " + std::to_string(m.player) + " " + m.text);
        }
    }
    return 0;
}

int Join(uint16_t port, const std::string& name, const std::string& password, int seconds, const std::string& stopFile)
{
    plat::Event event(false, false);
    plat::NetPlay play;
    play.InitializeConnection("127.0.0.1", port);
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    const std::string wanted = Encoded('1', name);
    plat::NetSessionDesc found;
    bool seen = false;
    while (!seen && Clock::now() < until) {
        play.EnumSessions(
            plat::NetSessionDesc{}, 0,
            [&](const plat::NetSessionDesc* d) {
                if (d && d->name == wanted) {
                    found = *d;
                    seen = true;
                }
                return true;
            },
            kEnumFlags);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!seen)
        return 3;
    found.password = password;
    plat::NetResult r = plat::NetResult::Connecting;
    while (r == plat::NetResult::Connecting && Clock::now() < until) {
        r = play.Open(found, plat::kNetOpenJoin | plat::kNetOpenReturnStatus);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    plat::NetId id = 0;
    if (r == plat::NetResult::Ok)
        r = play.CreatePlayer(id, "Guest", "Guest", &event, nullptr, 0, 0);
    if (r != plat::NetResult::Ok) {
        Say("REFUSED " + std::to_string(int(r)));
        return 0;
    }
    Say("JOINED " + std::to_string(id));
    while (Clock::now() < until && !std::ifstream(stopFile))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 0;
}

} // namespace net_peer_screens

int RunScreenPeer(int argc, char** argv)
{
    const std::string mode = argc > 2 ? argv[2] : "";
    if (mode == "host" && argc == 8)
        return net_peer_screens::Host(argv[3], argv[4], argv[5], argv[6], std::atoi(argv[7]));
    if (mode == "join" && argc == 8)
        return net_peer_screens::Join(uint16_t(std::atoi(argv[3])), argv[4], argv[5], std::atoi(argv[6]), argv[7]);
    std::fprintf(stderr, "usage: net_peer screens host <port file> <letter file> <name> <password> <seconds>\n"
                         "       net_peer screens join <port> <name> <password> <seconds> <stop file>\n");
    return 1;
}
