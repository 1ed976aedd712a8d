// A node of the session layer as a process of its own, for the tests that run several machines on 127.0.0.1.
//
//   net_peer host <port file> <password> <seconds>
//       creates a session, writes its port into the file and reports what happens until the time is up;
//   net_peer join <port> <password> <name> <seconds> <count> <stop file>
//       finds the session at that port, joins, sets its data, chats and sends count numbered guaranteed
//       messages to the host; it ends when the stop file appears or the time is up;
//   net_peer lockstep ...
//       a machine of a network game (net_peer_lockstep.cpp);
//   net_peer screens ...
//       a machine that the session screen lists and joins, or that joins it (net_peer_screens.cpp);
//   net_peer setup ...
//       a machine of a network game's set-up on the sample data, then of its lockstep (net_peer_setup.cpp);
//   net_peer game ...
//       a machine of a network game of the game itself on the sample data (net_peer_game.cpp);
//   net_peer hostile ...
//       a member of a lockstep game that sends the game's messages wrongly on purpose (net_peer_hostile.cpp).
//
// Every event is one line on standard output: READY, JOINED, REFUSED, CREATE, DESTROY, DATA, CHAT, HOST, LOST,
// DONE and GOT (a player message with its number).
#include "platform/netplay.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace net_peer {

const plat::Guid kApp{0x5A17E002, 0x4321, 0x8765, {8, 7, 6, 5, 4, 3, 2, 1}};

using Clock = std::chrono::steady_clock;

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

plat::NetSessionDesc Desc(const std::string& password)
{
    plat::NetSessionDesc d;
    d.application = kApp;
    d.flags = plat::kNetSessionMigrateHost | plat::kNetSessionReliableProtocol |
              (password.empty() ? 0 : plat::kNetSessionPasswordRequired);
    d.maxPlayers = 15;
    d.name = "PEERS";
    d.password = password;
    return d;
}

// Reports everything that arrived.
void Report(plat::NetPlay& play)
{
    std::string buffer(64, '\0');
    for (;;) {
        plat::NetId from = 0, to = 0;
        uint32_t size = uint32_t(buffer.size());
        const plat::NetResult r = play.Receive(from, to, buffer.data(), size);
        if (r == plat::NetResult::BufferTooSmall) {
            buffer.resize(size);
            continue;
        }
        if (r != plat::NetResult::Ok)
            return;
        if (from != plat::kNetIdSystem) {
            uint32_t n = 0;
            if (size >= 4)
                std::memcpy(&n, buffer.data(), 4);
            Say("GOT " + std::to_string(from) + " " + std::to_string(n));
            continue;
        }
        plat::NetSystemMessage m;
        if (!plat::DecodeSystemMessage(buffer.data(), size, m)) {
            Say("BAD");
            continue;
        }
        switch (m.type) {
        case plat::kNetSysCreatePlayer:
            Say("CREATE " + std::to_string(m.player) + " " + m.text);
            break;
        case plat::kNetSysDestroyPlayer:
            Say("DESTROY " + std::to_string(m.player) + " " + std::to_string(m.playerFlags));
            break;
        case plat::kNetSysSetPlayerData:
            Say("DATA " + std::to_string(m.player));
            break;
        case plat::kNetSysChat:
            Say("CHAT " + std::to_string(m.player) + " " + m.text);
            break;
        case plat::kNetSysHost:
            Say("HOST " + std::to_string(m.player));
            break;
        case plat::kNetSysSessionLost:
            Say("LOST");
            break;
        case plat::kNetSysSendComplete:
            Say("DONE " + std::to_string(m.messageId) + " " + std::to_string(int(m.result)));
            break;
        default:
            break;
        }
    }
}

plat::NetTestHooks Hooks()
{
    plat::NetTestHooks hooks;
    hooks.leaveTimeoutMs = 800;
    return hooks;
}

int RunHost(const std::string& portFile, const std::string& password, int seconds)
{
    plat::Event event(false, false); // outlives the layer, which sets it
    plat::NetPlay play;
    play.SetTestHooks(Hooks());
    play.InitializeConnection("127.0.0.1", plat::NetPlay::kNetAnyPort);
    plat::NetId id = 0;
    if (play.Open(Desc(password), plat::kNetOpenCreate) != plat::NetResult::Ok ||
        play.CreatePlayer(id, "Host", "Host", &event, nullptr, 0, plat::kNetPlayerServer) != plat::NetResult::Ok)
        return 2;
    {
        std::ofstream(portFile + ".tmp") << play.Port() << "\n";
    }
    std::rename((portFile + ".tmp").c_str(), portFile.c_str());
    Say("READY " + std::to_string(play.Port()));
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < until) {
        event.Wait(20);
        Report(play);
    }
    return 0;
}

int RunJoin(uint16_t port, const std::string& password, const std::string& name, int seconds, uint32_t count,
            const std::string& stopFile)
{
    plat::Event event(false, false); // outlives the layer, which sets it
    plat::NetPlay play;
    play.SetTestHooks(Hooks());
    play.InitializeConnection("127.0.0.1", port);
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    plat::NetSessionDesc found;
    bool seen = false;
    while (!seen && Clock::now() < until) {
        play.EnumSessions(Desc({}), 0,
                          [&](const plat::NetSessionDesc* d) {
                              if (d) {
                                  found = *d;
                                  seen = true;
                              }
                              return true;
                          },
                          plat::kNetEnumAvailable | plat::kNetEnumAsync | plat::kNetEnumPasswordRequired |
                              plat::kNetEnumReturnStatus);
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
        r = play.CreatePlayer(id, name, name, &event, nullptr, 0, 0);
    if (r != plat::NetResult::Ok) {
        Say("REFUSED " + std::to_string(int(r)));
        return 0;
    }
    Say("JOINED " + std::to_string(id));
    std::string data(100, char('a' + id));
    play.SetPlayerData(id, data.data(), uint32_t(data.size()), plat::kNetSetGuaranteed);
    play.SendChatMessage(id, 0, "hello from " + name);
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t flags = plat::kNetSendGuaranteed | plat::kNetSendAsync |
                               (n + 1 == count ? 0 : plat::kNetSendNoComplete);
        play.SendEx(id, plat::kNetServerPlayer, flags, &n, 4, 0, 0, nullptr);
    }
    while (Clock::now() < until && !std::ifstream(stopFile)) {
        event.Wait(20);
        Report(play);
    }
    Report(play);
    return 0;
}

} // namespace net_peer

int RunLockstepPeer(int argc, char** argv);
int RunScreenPeer(int argc, char** argv);
int RunSetupPeer(int argc, char** argv);
int RunGamePeer(int argc, char** argv);
int RunHostilePeer(int argc, char** argv);

int main(int argc, char** argv)
{
    const std::string role = argc > 1 ? argv[1] : "";
    if (role == "lockstep")
        return RunLockstepPeer(argc, argv);
    if (role == "screens")
        return RunScreenPeer(argc, argv);
    if (role == "setup")
        return RunSetupPeer(argc, argv);
    if (role == "game")
        return RunGamePeer(argc, argv);
    if (role == "hostile")
        return RunHostilePeer(argc, argv);
    if (role == "host" && argc == 5)
        return net_peer::RunHost(argv[2], argv[3], std::atoi(argv[4]));
    if (role == "join" && argc == 8)
        return net_peer::RunJoin(uint16_t(std::atoi(argv[2])), argv[3], argv[4], std::atoi(argv[5]),
                       uint32_t(std::atoi(argv[6])), argv[7]);
    std::fprintf(stderr, "usage: net_peer host <port file> <password> <seconds>\n"
                         "       net_peer join <port> <password> <name> <seconds> <count> <stop file>\n");
    return 1;
}
