// A machine of a network game as a process of its own: the session object with its receive thread, a tick loop
// that plays a small model game in lockstep, and a line per tick with the game's state hash.
//
//   net_peer lockstep host <port file> <players> <ticks> <seed> <loss %> <leave ms>
//   net_peer lockstep join <port> <ticks> <seed> <loss %> <leave ms>
//
// Loss (and reordering) start with the game; a leave time of 0 keeps the session layer's own.
//
// Lines: READY <port>, START <slot>, H <tick> <hash>, Q <command>, X <turn> <slot> <command>, HOST, W <tick> <ms>
// (the clock stood that long before this tick), END <ms>, and FAILED <why> before a machine gives up.
#include "net_peer_lockstep.h"

#include "platform/clock.h"

#include <algorithm>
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
constexpr uint32_t kSpeedUp = 10; // the game's nominal tick is 50 ms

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

plat::NetSessionDesc Desc()
{
    plat::NetSessionDesc d;
    d.application = kApp;
    d.flags = plat::kNetSessionMigrateHost | plat::kNetSessionReliableProtocol;
    d.maxPlayers = 15;
    d.name = "LOCKSTEP";
    return d;
}

bool OthersEnded(CNetSession& session)
{
    NetLockSession();
    bool ended = true;
    for (size_t i = 0; i < session.players.size() && ended; ++i) {
        if (session.players[i].id == session.ownId)
            continue;
        char mark[8] = {};
        ended = NetGetPlayerData(int32_t(i), mark, sizeof mark) == sizeof kEndMark - 1 &&
                std::memcmp(mark, kEndMark, sizeof kEndMark - 1) == 0;
    }
    NetUnlockSession();
    return ended;
}

int JoinSession(CNetSession& session, const plat::NetSessionDesc& wanted, uint16_t port)
{
    NetSetConnection("127.0.0.1", port);
    const Clock::time_point until = Clock::now() + kStartLimit;
    plat::NetSessionDesc found;
    bool seen = false;
    while (!seen && Clock::now() < until) {
        session.play->EnumSessions(wanted, 0,
                                   [&](const plat::NetSessionDesc* d) {
                                       if (d)
                                           found = *d, seen = true;
                                       return true;
                                   },
                                   0xD1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A join that fails (on a loaded machine the session layer may give it up) is tried again.
    plat::NetResult r = plat::NetResult::Connecting;
    int attempts = 0;
    while (seen && r != plat::NetResult::Ok && Clock::now() < until) {
        r = session.play->Open(found, plat::kNetOpenJoin | plat::kNetOpenReturnStatus);
        if (r == plat::NetResult::Failed)
            ++attempts;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!seen || r != plat::NetResult::Ok || !NetStartSession(0)) {
        Say("FAILED join: " + std::string(seen ? "refused " : "no session ") + std::to_string(int(r)));
        return 3;
    }
    if (attempts)
        Say("JOINED after " + std::to_string(attempts) + " failed attempts");
    return 0;
}

Clockwork::Clockwork(CNetSession& session)
{
    session.settings.closeLingerMs = 100;
    session.settings.closeDrainLimitMs = 500;
    // The time-outs that give a player up stay as they are: a loaded machine must not lose a live peer.
    session.settings.sendIntervalMs /= kSpeedUp;
    session.settings.commandSendDelayMs /= kSpeedUp;
    session.settings.clientResendPullMs /= kSpeedUp;
    session.settings.hostResendPullMs /= kSpeedUp;
    session.settings.guaranteedResendMs /= kSpeedUp;
    NetGameHooks& h = session.hooks;
    h.setClock = [this](bool run) { clock = run; };
    h.clockRuns = [this] { return clock.load(); };
    h.adjustTickPeriod = [this](int32_t nudge, int32_t limit) {
        std::lock_guard<std::mutex> guard(lock);
        pacing.Adjust(nudge, limit);
    };
    h.restartTickTiming = [this] {
        std::lock_guard<std::mutex> guard(lock);
        pacing.due = Clock::now();
    };
    h.ticksOverdue = [this] {
        std::lock_guard<std::mutex> guard(lock);
        return pacing.Overdue();
    };
    h.sleep = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

Clock::time_point Clockwork::Due()
{
    std::lock_guard<std::mutex> guard(lock);
    return pacing.due;
}

void Clockwork::StartAt(Clock::time_point when)
{
    std::lock_guard<std::mutex> guard(lock);
    pacing.due = when;
}

void Clockwork::Next()
{
    std::lock_guard<std::mutex> guard(lock);
    pacing.Next();
}

Machine::Machine(CNetSession& session) : clockwork(session)
{
    NetGameHooks& h = session.hooks;
    h.execute = [this](const uint8_t* bytes, int32_t length, int32_t slot) {
        CNetSession* s = NetSession();
        const int32_t turn = (NetSessionFlags.load() & kNetClient) ? s->currentTurn : s->runPosition;
        Say("X " + std::to_string(turn) + " " + std::to_string(slot) + " " +
            std::string(reinterpret_cast<const char*>(bytes), size_t(length)));
        game.Command(slot, bytes, length);
    };
    h.cancelMode = [] {};
    h.refreshPauseText = [this] {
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
}

int Run(bool hosting, const std::string& where, int players, int ticks, uint32_t seed, int lossPercent, int leaveMs)
{
    CNetSession session;
    Machine machine(session);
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
        const int joined = JoinSession(session, Desc(), uint16_t(std::atoi(where.c_str())));
        if (joined != 0)
            return joined;
    }
    // The start: the host waits for everybody, then says so in its data; slots are player id - 1.
    for (const Clock::time_point until = Clock::now() + kStartLimit; Clock::now() < until;) {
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
    if (!(NetSessionFlags.load() & kNetGameRunning)) {
        Say("FAILED start: " + std::to_string(session.players.size()) + " players");
        return 4;
    }
    if (hosting)
        NetSetOwnData("START", 5);
    // The game runs on a faulty network; finding each other did not.
    session.play->SetTestHooks(hooks);
    return machine.Play(session, ticks, seed);
}

int Machine::Play(CNetSession& session, int ticks, uint32_t seed)
{
    Say("START " + std::to_string(NetGetLocalSlot()));
    std::mt19937 random(seed);
    int counter = 0;
    playing = true;
    const Clock::time_point started = Clock::now();
    Clock::time_point lastTick = started, lastWake = started, ended{}, lastLook{};
    clockwork.StartAt(started);
    // After its last tick a machine goes on with the lockstep (no more commands or hashes) until every other one
    // has played all its ticks: one that left early would take the turns it ran with it, and a machine still
    // waiting for a lost turn would then decide it anew.
    int result = 0;
    for (int tick = 1;;) {
        if (!(NetSessionFlags.load() & kNetGameRunning)) {
            Say("FAILED game ended at tick " + std::to_string(tick));
            result = 5;
            break;
        }
        const Clock::time_point now = Clock::now();
        if (tick > ticks && ended == Clock::time_point{}) {
            ended = now;
            playing = false;
            Say("END " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count()));
            NetSetOwnData(kEndMark, sizeof kEndMark - 1);
        }
        if (ended != Clock::time_point{}) {
            if (now - lastLook > std::chrono::milliseconds(20)) {
                lastLook = now;
                if (OthersEnded(session))
                    break;
            }
            if (now - ended > kEndLimit) {
                Say("FAILED others did not end");
                result = 5;
                break;
            }
        } else if (now - lastTick > kStuckLimit) {
            Say("FAILED stuck at tick " + std::to_string(tick));
            result = 5;
            break;
        }
        if (clockwork.Runs() && now >= clockwork.Due()) {
            const auto stood = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTick).count();
            if (stood > 100 && tick <= ticks)
                Say("W " + std::to_string(tick) + " " + std::to_string(stood));
            lastTick = now;
            if (tick <= ticks && random() % 4 == 0) {
                const std::string command = "c" + std::to_string(NetGetLocalSlot()) + "." + std::to_string(counter++);
                Say("Q " + command);
                NetQueueCommand(command.data(), int32_t(command.size()));
            }
            NetGameTick();
            if (tick <= ticks) {
                game.Step(tick);
                Say("H " + std::to_string(tick) + " " + std::to_string(game.state));
            }
            ++tick;
            clockwork.Next();
        }
        // The receive thread looks at least as often as the ticks come.
        if (session.messageEvent && Clock::now() - lastWake >= std::chrono::milliseconds(int(kTickMs))) {
            lastWake = Clock::now();
            session.messageEvent->Set();
        }
        // Until the next tick, or a little while when the clock stands (the receive thread starts it).
        Clock::time_point wake = Clock::now() + std::chrono::milliseconds(1);
        if (clockwork.Runs())
            wake = std::max(wake, std::min(clockwork.Due(), lastWake + std::chrono::milliseconds(int(kTickMs))));
        std::this_thread::sleep_until(wake);
    }
    playing = false;
    NetSessionFlags.fetch_and(~kNetGameRunning);
    return result;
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
