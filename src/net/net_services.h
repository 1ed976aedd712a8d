// What the program's start-up, frame loop, game-tick thread and session need of the multiplayer layer. Until the
// network sessions exist these keep the state of "no network game".
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Flag bits of the session: a lobby launched the program and its connection waits, the two pause bits of a
// network game, a network game is open.
constexpr uint32_t kNetLobbyConnection = 0x400000;
constexpr uint32_t kNetPauseBits = 0x3000;
constexpr uint32_t kNetGameOpen = 4;
extern std::atomic<uint32_t> NetSessionFlags;

// The network layer object, alive from start-up to shut-down.
class CNetSession
{
public:
    CNetSession();
    ~CNetSession();
    CNetSession(const CNetSession&) = delete;
    CNetSession& operator=(const CNetSession&) = delete;
};

// The lobby player's short name, else long name, else empty.
std::string NetGetLobbyConnection();
// Once a game tick, on the game-tick thread.
void NetGameTick(uint32_t flags);
// After every change of the tick period (time-stamp counts).
void NetSetTurnTiming(uint64_t tickPeriod);
// At every change of the game mode.
void NetOnGameModeStart(int32_t gameMode);
// At shut-down, unless a lobby launched the program.
void NetOpenProviderSite();

// Whether this machine hosts the network game (the least form: set by whoever opens the session).
bool NetIsHosting();
void NetSetHosting(bool hosting);
// A script's text for every player: shown here at once when hosting or playing alone, else kept to be sent to
// the other players.
void NetPostScriptMessage(const char* text);
// The script texts kept to be sent, oldest first; the session empties it as it sends them.
std::vector<std::string>& NetOutgoingScriptMessages();
