// A machine of a network game as a process of its own: the session object with its receive thread, a tick loop
// that plays a small model game in lockstep, and a line per tick with the game's state hash.
//
//   net_peer lockstep host <port file> <players> <ticks> <seed> <loss %> <leave ms>
//   net_peer lockstep join <port> <ticks> <seed> <loss %> <leave ms>
//
// Loss (and reordering) start with the game; a leave time of 0 keeps the session layer's own.
//
// Lines: READY <port>, START <slot>, H <tick> <hash>, Q <command>, X <turn> <slot> <command>, HOST, END.
#include "net/net_services.h"
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace net_peer_lockstep {

const plat::Guid kApp{0x5A17E003, 0x1111, 0x2222, {3, 3, 3, 3, 4, 4, 4, 4}};
constexpr uint32_t kTickMs = 5;

std::mutex& OutLock()
{
    static std::mutex lock;
    return lock;
}

void Say(const std::string& line)
{
    std::lock_guard<std::mutex> guard(OutLock());
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The model game: one running value a slot, changed by that slot's commands, all folded into the state once a
// tick.
struct ModelGame
{
    uint64_t values[16] = {};
    uint64_t state = 1469598103934665603ull;

    static uint64_t Mix(uint64_t h, uint64_t v)
    {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        return h * 1099511628211ull;
    }
    void Command(int32_t slot, const uint8_t* bytes, int32_t length)
    {
        uint64_t& v = values[slot & 15];
        for (int32_t i = 0; i < length; ++i)
            v = Mix(v, bytes[i]);
        v = Mix(v, uint64_t(length));
    }
    void Step(int32_t tick)
    {
        state = Mix(state, uint64_t(tick));
        for (uint64_t v : values)
            state = Mix(state, v);
    }
};

plat::NetSessionDesc Desc()
{
    plat::NetSessionDesc d;
    d.application = kApp;
    d.flags = plat::kNetSessionMigrateHost | plat::kNetSessionReliableProtocol;
    d.maxPlayers = 15;
    d.name = "LOCKSTEP";
    return d;
}

int Run(bool hosting, const std::string& where, int players, int ticks, uint32_t seed, int lossPercent, int leaveMs)
{
    std::atomic<bool> clock{true};
    ModelGame game;
    CNetSession session;
    session.settings.closeLingerMs = 100;
    session.settings.closeDrainLimitMs = 500;
    NetGameHooks& h = session.hooks;
    h.setClock = [&](bool run) { clock = run; };
    h.clockRuns = [&] { return clock.load(); };
    h.adjustTickPeriod = [](int32_t, int32_t) {};
    h.restartTickTiming = [] {};
    h.execute = [&](const uint8_t* bytes, int32_t length, int32_t slot) {
        CNetSession* s = NetSession();
        const int32_t turn = (NetSessionFlags.load() & kNetClient) ? s->currentTurn : s->runPosition;
        Say("X " + std::to_string(turn) + " " + std::to_string(slot) + " " +
            std::string(reinterpret_cast<const char*>(bytes), size_t(length)));
        game.Command(slot, bytes, length);
    };
    h.cancelMode = [] {};
    std::atomic<bool> playing{false};
    h.refreshPauseText = [&] {
        if (playing)
            Say("HOST");
    };
    h.queuePlayerLeft = [](int32_t slot) {
        const std::string left = "L" + std::to_string(slot);
        NetQueueCommand(left.data(), int32_t(left.size()));
    };
    h.setMessageText = [](const std::string&) {};
    h.leaveGame = [] { Say("LEAVE"); };
    h.showScriptMessage = [](const std::string&) {};
    h.ticksOverdue = [] { return 0; };
    h.sleep = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };

    plat::NetTestHooks hooks;
    hooks.lossRate = lossPercent / 100.0;
    hooks.jitterMs = 40;
    hooks.seed = seed;
    hooks.leaveTimeoutMs = uint32_t(leaveMs);
    if (hosting) {
        NetSetConnection("127.0.0.1", plat::NetPlay::kNetAnyPort);
        if (session.play->Open(Desc(), plat::kNetOpenCreate) != plat::NetResult::Ok || !NetStartSession(1))
            return 2;
        {
            std::ofstream(where + ".tmp") << session.play->Port() << "\n";
        }
        std::rename((where + ".tmp").c_str(), where.c_str());
        Say("READY " + std::to_string(session.play->Port()));
    } else {
        NetSetConnection("127.0.0.1", uint16_t(std::atoi(where.c_str())));
        plat::NetSessionDesc found;
        bool seen = false;
        for (int i = 0; i < 1000 && !seen; ++i) {
            session.play->EnumSessions(Desc(), 0,
                                       [&](const plat::NetSessionDesc* d) {
                                           if (d)
                                               found = *d, seen = true;
                                           return true;
                                       },
                                       0xD1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        plat::NetResult r = plat::NetResult::Connecting;
        for (int i = 0; i < 1000 && r == plat::NetResult::Connecting; ++i) {
            r = session.play->Open(found, plat::kNetOpenJoin | plat::kNetOpenReturnStatus);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!seen || r != plat::NetResult::Ok || !NetStartSession(0))
            return 3;
    }
    // The start: the host waits for everybody, then says so in its data; slots are player id - 1.
    for (int i = 0; i < 3000; ++i) {
        bool go = false;
        session.sessionSemaphore.Wait();
        if (hosting)
            go = int(session.players.size()) == players;
        else {
            char mark[8] = {};
            go = NetGetHostData(mark, sizeof mark) == 5 && std::memcmp(mark, "START", 5) == 0 &&
                 session.players.size() >= 2;
        }
        if (go) {
            for (NetPlayerEntry& p : session.players)
                p.state = uint8_t(p.id - 1);
            NetSetTicksPerTurn(5);
            NetStartLockstep(hosting);
            session.lastGuaranteedSend = NetFileTimeNow();
        }
        session.sessionSemaphore.Release();
        if (go)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!(NetSessionFlags.load() & kNetGameRunning))
        return 4;
    if (hosting)
        NetSetOwnData("START", 5);
    // The game runs on a faulty network; finding each other did not.
    session.play->SetTestHooks(hooks);
    Say("START " + std::to_string(NetGetLocalSlot()));
    std::mt19937 random(seed);
    int counter = 0;
    playing = true;
    auto lastTick = std::chrono::steady_clock::now();
    for (int tick = 1; tick <= ticks;) {
        if (!(NetSessionFlags.load() & kNetGameRunning))
            break;
        if (std::chrono::steady_clock::now() - lastTick > std::chrono::seconds(30)) {
            Say("STUCK");
            break;
        }
        if (clock) {
            lastTick = std::chrono::steady_clock::now();
            if (random() % 4 == 0) {
                const std::string command = "c" + std::to_string(NetGetLocalSlot()) + "." + std::to_string(counter++);
                Say("Q " + command);
                NetQueueCommand(command.data(), int32_t(command.size()));
            }
            NetGameTick();
            game.Step(tick);
            Say("H " + std::to_string(tick) + " " + std::to_string(game.state));
            ++tick;
        }
        if (session.messageEvent)
            session.messageEvent->Set();
        std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
    }
    // The others may be behind, waiting for a lost turn: this machine still answers them for a while before it
    // leaves, since a machine that leaves early takes the turns it ran with it.
    playing = false;
    Say("END");
    std::this_thread::sleep_for(std::chrono::seconds(15));
    NetSessionFlags.fetch_and(~kNetGameRunning);
    return 0;
}

} // namespace net_peer_lockstep

int RunLockstepPeer(int argc, char** argv)
{
    const std::string role = argc > 2 ? argv[2] : "";
    if (role == "host" && argc == 9)
        return net_peer_lockstep::Run(true, argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                                      uint32_t(std::atoi(argv[6])), std::atoi(argv[7]), std::atoi(argv[8]));
    if (role == "join" && argc == 8)
        return net_peer_lockstep::Run(false, argv[3], 0, std::atoi(argv[4]), uint32_t(std::atoi(argv[5])),
                                      std::atoi(argv[6]), std::atoi(argv[7]));
    std::fprintf(stderr, "usage: net_peer lockstep host <port file> <players> <ticks> <seed> <loss %%> <leave ms>\n"
                         "       net_peer lockstep join <port> <ticks> <seed> <loss %%> <leave ms>\n");
    return 1;
}
