// A machine of a network game of the game itself as a process of its own, on the sample data of a folder. Before
// the network game it may play a short skirmish alone: the "Walkover" mission, where the person's guns destroy
// the computer's one unit at once, and the unit's end throws debris that draws from the effect generator. Then it
// hosts or joins a session; both machines start "Walkover" as a network game through the game's own start (the
// host has the guns, the guest the unit) and play it in lockstep on the game's own turns, saying the game's state
// hash every tick.
//
//   net_peer game host <data folder> <output folder> <port file> <skirmish ticks> <ticks>
//   net_peer game join <data folder> <output folder> <port> <skirmish ticks> <ticks>
//
// Lines: READY <port>, SKIRMISH <ticks> <effect generator>, START <slot>, M <wait line>, H <tick> <hash>,
// END <ms>, EFFECTS <effect generator> and FAILED <why>.
#include "net_peer_lockstep.h"
#include "skirmish_game.h"

#include "foundation/file_system.h"
#include "net/net_setup.h"
#include "objectclasses/effect_random.h"
#include "shell/game_start.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace net_peer_game {

using net_peer_lockstep::Clock;
using net_peer_lockstep::Say;

const plat::Guid kApp{0x5A17E004, 0x3333, 0x4444, {5, 5, 5, 5, 6, 6, 6, 6}};
const char* const kMission = "Levels\\Walkover.mis";

plat::NetSessionDesc Desc()
{
    plat::NetSessionDesc d;
    d.application = kApp;
    d.flags = plat::kNetSessionMigrateHost | plat::kNetSessionReliableProtocol;
    d.maxPlayers = 15;
    d.name = "GAME";
    return d;
}

// "Walkover": the guns in slot 0 (the third race), the one unit in slot 1 (the second). In a network game the
// slots' kinds are the player-table places of the host and the guest; alone, the computer has the unit.
GameStartSettings Walkover(const plat::Guid& mission, bool network, int32_t localSlot)
{
    GameStartSettings settings;
    SetGameStartMission(settings, mission, 15, 0, false, network);
    for (int32_t slot = 0; slot < 16; ++slot)
        SetGameStartSlot(settings, slot, kSlotEmpty, 0, 0, nullptr, nullptr);
    SetGameStartSlot(settings, 0, 0, 3, localSlot == 0, network ? "Host" : "Person", nullptr);
    SetGameStartSlot(settings, 1, network ? 1 : kSlotComputer, 2, localSlot == 1, network ? "Guest" : "Computer",
                     nullptr);
    return settings;
}

// The skirmish alone, then back to the menus, where a network game starts from.
std::string PlaySkirmish(const plat::Guid& mission, int ticks)
{
    if (StartMultiplayerGame(Walkover(mission, false, 0)) != 1)
        return "the skirmish did not start";
    for (int tick = 0; tick < ticks; ++tick)
        GameStep(0);
    Say("SKIRMISH " + std::to_string(ticks) + " " + std::to_string(EffectRandomSeed()));
    SetGameMode(kModeNoGame);
    return {};
}

// Until both are in: the host says so in its data, the guest waits for that. Both hold the table in the order of
// the players' ids, the host's first, as the set-up's name list gives it. False when the other never came.
bool MeetForTheStart(CNetSession& session, bool hosting)
{
    for (const Clock::time_point until = Clock::now() + net_peer_lockstep::kStartLimit; Clock::now() < until;) {
        bool go = false;
        NetLockSession();
        if (hosting) {
            go = session.players.size() == 2;
        } else {
            char mark[8] = {};
            go = NetGetHostData(mark, sizeof mark) == 5 && std::memcmp(mark, "START", 5) == 0 &&
                 session.players.size() == 2;
        }
        if (go)
            std::sort(session.players.begin(), session.players.end(),
                      [](const NetPlayerEntry& a, const NetPlayerEntry& b) { return a.id < b.id; });
        NetUnlockSession();
        if (go) {
            if (hosting)
                NetSetOwnData("START", 5);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The ticks of the started game, then on with the lockstep until the other has played all of them too.
int Play(CNetSession& session, net_peer_lockstep::Clockwork& clockwork, int ticks)
{
    using namespace net_peer_lockstep;
    Say("START " + std::to_string(NetGetLocalSlot()));
    const Clock::time_point started = Clock::now();
    Clock::time_point lastTick = started, lastWake = started, ended{}, lastLook{};
    clockwork.StartAt(started);
    for (int tick = 1;;) {
        if (!(NetSessionFlags.load() & kNetGameRunning)) {
            Say("FAILED game ended at tick " + std::to_string(tick));
            return 5;
        }
        const Clock::time_point now = Clock::now();
        if (tick > ticks && ended == Clock::time_point{}) {
            ended = now;
            Say("END " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count()));
            Say("EFFECTS " + std::to_string(EffectRandomSeed()));
            NetSetOwnData(kEndMark, sizeof kEndMark - 1);
        }
        if (ended != Clock::time_point{}) {
            if (now - lastLook > std::chrono::milliseconds(20)) {
                lastLook = now;
                if (OthersEnded(session))
                    return 0;
            }
            if (now - ended > kEndLimit) {
                Say("FAILED the other did not end");
                return 5;
            }
        } else if (now - lastTick > kStuckLimit) {
            Say("FAILED stuck at tick " + std::to_string(tick));
            return 5;
        }
        // As the game's tick thread: the turns first, then the game's step.
        if (clockwork.Runs() && now >= clockwork.Due()) {
            lastTick = now;
            NetGameTick(0);
            if (tick <= ticks) {
                GameStep(0);
                Say("H " + std::to_string(tick) + " " + std::to_string(SkirmishStateHash()));
            }
            ++tick;
            clockwork.Next();
        }
        if (session.messageEvent && Clock::now() - lastWake >= std::chrono::milliseconds(int(kTickMs))) {
            lastWake = Clock::now();
            session.messageEvent->Set();
        }
        Clock::time_point wake = Clock::now() + std::chrono::milliseconds(1);
        if (clockwork.Runs())
            wake = std::max(wake, std::min(clockwork.Due(), lastWake + std::chrono::milliseconds(int(kTickMs))));
        std::this_thread::sleep_until(wake);
    }
}

// A machine that gives up ends at once: a game half started may hold threads that an orderly exit would wait for.
int Fail(const std::string& why, int code)
{
    Say("FAILED " + why);
    std::fflush(stdout);
    std::_Exit(code);
}

int Run(bool hosting, const std::string& data, const std::string& output, const std::string& where,
        int skirmishTicks, int ticks)
{
    if (const std::string error = InitSkirmishProcess(data, output); !error.empty())
        return Fail(error, 2);
    CFileEntry entry;
    if (!CFileSystem::Global().FindFile(kMission, entry) || !entry.guid)
        return Fail(std::string("no ") + kMission, 2);
    const plat::Guid mission = *entry.guid;
    // The program's start leaves the session in the menus.
    SetGameMode(kModeNoGame);
    if (skirmishTicks > 0)
        if (const std::string error = PlaySkirmish(mission, skirmishTicks); !error.empty())
            return Fail(error, 2);

    int result = 0;
    {
        CNetSession session;
        net_peer_lockstep::Clockwork clockwork(session);
        // The game's own view runs the turns' commands; the wait line is said.
        session.hooks.setMessageText = [](const std::string& text) { Say("M " + text); };
        if (hosting) {
            NetSetConnection("127.0.0.1", plat::NetPlay::kNetAnyPort);
            if (session.play->Open(Desc(), plat::kNetOpenCreate) != plat::NetResult::Ok || !NetStartSession(1))
                return Fail("no session", 2);
            {
                std::ofstream(where + ".tmp") << session.play->Port() << "\n";
            }
            std::rename((where + ".tmp").c_str(), where.c_str());
            Say("READY " + std::to_string(session.play->Port()));
        } else if (const int joined = net_peer_lockstep::JoinSession(session, Desc(), uint16_t(std::atoi(where.c_str())));
                   joined != 0) {
            return Fail("no game to join", joined);
        }
        if (!MeetForTheStart(session, hosting))
            return Fail("nobody to play with", 4);
        GameSetupState& state = TheGameSetupState();
        state.EmptyStart();
        state.start.settings = Walkover(mission, true, hosting ? 0 : 1);
        // As the set-up's start: the player table stays as the start saw it until the game runs.
        NetLockSession();
        const int32_t started = NetStartGame(state, hosting ? 1 : 0);
        session.lastGuaranteedSend = NetFileTimeNow();
        NetUnlockSession();
        if (started != 1)
            return Fail("the network game did not start", 4);
        result = Play(session, clockwork, ticks);
        NetSessionFlags.fetch_and(~kNetGameRunning);
        SetGameMode(kModeNoGame);
    }
    FinishSkirmishProcess();
    return result;
}

} // namespace net_peer_game

int RunGamePeer(int argc, char** argv)
{
    const std::string role = argc > 2 ? argv[2] : "";
    if ((role == "host" || role == "join") && argc == 8)
        return net_peer_game::Run(role == "host", argv[3], argv[4], argv[5], std::atoi(argv[6]), std::atoi(argv[7]));
    std::fprintf(stderr, "usage: net_peer game host <data> <output> <port file> <skirmish ticks> <ticks>\n"
                         "       net_peer game join <data> <output> <port> <skirmish ticks> <ticks>\n");
    return 1;
}
