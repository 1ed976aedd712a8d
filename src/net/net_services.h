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

class CGameView;

// NetQueueCommand: copies the command into the pending list, sent from this machine's slot; 1, or 0 for an
// empty command. The caller keeps its buffer.
int32_t NetQueueCommand(const void* bytes, int32_t length);
// NetSetPause: sets (1) or clears (0) the network game's pause request.
void NetSetPause(int32_t on);
// NetSetTicksPerTurn: clamped to 2..50.
void NetSetTicksPerTurn(int32_t ticks);
int32_t NetGetTicksPerTurn();
// A network timing value that order code 159 sets (40 by default).
extern int32_t NetWaitSetting;
// The slot of the machine that hosts the game, and the slot this machine plays.
int32_t NetGetHostSlot();
void NetSetHostSlot(int32_t slot);
int32_t NetGetLocalSlot();
void NetSetLocalSlot(int32_t slot);

// The least of the lockstep turns: at each turn every pending command goes, in the order queued, to every
// registered view (each standing for one machine of the game, which plays the slot it was registered with),
// or to the session's game view when none is registered.
void NetRegisterView(CGameView* view, int32_t slot);
void NetUnregisterView(CGameView* view);
void NetRunTurn();
int32_t NetPendingCommandCount();
// Drops the pending commands and the registered views, and puts the timing values back (a game ends).
void NetResetSession();
// The GUIDs of the files the network layer received as banner textures from other players.
void NetAddReceivedBanner(const uint8_t guid[16]);
bool NetIsReceivedBanner(const uint8_t guid[16]);
