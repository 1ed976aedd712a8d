// The multiplayer layer: the one network session object with its flags word, settings and console entries; the
// opening and closing of a session and its receive thread; chat lines and the escaping of chat and online texts;
// the session name and the players' data; and the least of the lockstep turns that the game view hands its
// commands to.
#pragma once
#include "platform/netplay.h"
#include "platform/thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// --- the flags word -------------------------------------------------------------------------------------------

constexpr uint32_t kNetClient = 0x1;
constexpr uint32_t kNetConnected = 0x2;
constexpr uint32_t kNetGameOpen = 0x4; // a session is open: the local player exists and the thread runs
constexpr uint32_t kNetGameRunning = 0x8;
constexpr uint32_t kNetStateBits = 0xF;
constexpr uint32_t kNetModemAnswer = 0x10;
constexpr uint32_t kNetModemDial = 0x20;
constexpr uint32_t kNetTurnLimit = 0x200;
constexpr uint32_t kNetSync = 0x400;
constexpr uint32_t kNetLimitReached = 0x800;
constexpr uint32_t kNetPauseRequest = 0x1000;
constexpr uint32_t kNetPaused = 0x2000;
constexpr uint32_t kNetPauseBits = 0x3000;
constexpr uint32_t kNetMigration = 0x4000;
constexpr uint32_t kNetAwaitTurnData = 0x8000;
constexpr uint32_t kNetOnlineGame = 0x100000;
constexpr uint32_t kNetOnlineScreens = 0x200000;
constexpr uint32_t kNetLobbyConnection = 0x400000;
constexpr uint32_t kNetPauseAtTurn = 0x1000000;
constexpr uint32_t kNetOnlineAnnounced = 0x10000000;
constexpr uint32_t kNetScriptMessage = 0x20000000;
extern std::atomic<uint32_t> NetSessionFlags;

// --- the session object ---------------------------------------------------------------------------------------

// An entry of the player table.
struct NetPlayerEntry
{
    plat::NetId id = 0;
    std::string name;
    int32_t dataChanged = 0;
    uint64_t lastChange = 0; // FILETIME units
    uint8_t state = 255;     // readiness bits during the setup, the slot in a game
};

// An entry of the pending-command list and of the turn queue.
struct NetTurnEntry
{
    int32_t turn = 0;
    int32_t sequence = 0;
    uint8_t slot = 0;
    uint32_t confirmed = 0;
    std::vector<uint8_t> bytes;
};

// The operations of the current role: the host's or a client's set, swapped as a whole.
struct NetRoleHandlers
{
    int32_t (*onSystemMessage)(const uint8_t* message, uint32_t size) = nullptr;
    int32_t (*onPlayerMessage)(const uint8_t* body, uint32_t size, plat::NetId sender) = nullptr;
    // Appends to the buffer from `used` on; answers whether the packet must go guaranteed.
    int32_t (*buildPacket)(std::vector<uint8_t>& buffer, int32_t& used) = nullptr;
    int32_t (*closeTurn)() = nullptr;
    int32_t (*runTurn)() = nullptr;
    int32_t (*onTick)() = nullptr;
    int32_t (*onTimeout)(int32_t slot) = nullptr;
};
NetRoleHandlers NetHostHandlers();
NetRoleHandlers NetClientHandlers();

// Timing settings; times in milliseconds unless named otherwise.
struct NetSettings
{
    int32_t ticksPerTurn = 5;
    int32_t sendCountdownReload = 40; // ticks
    uint32_t sendIntervalMs = 2000;
    uint32_t commandSendDelayMs = 200;
    uint32_t clientResendPullMs = 200;
    uint32_t hostResendPullMs = 100;
    uint32_t guaranteedResendMs = 10000;
    uint32_t dropDelayMs = 45000;
    uint32_t firstTurnWaitMs = 180000;
    uint32_t migrationWaitMs = 90000;
    uint32_t lobbyWaitMs = 30000;
    uint32_t transferIdleMs = 60000;
    uint32_t sendQueueLimit = 5;
    uint32_t fileChunkSize = 2000;
    uint32_t plainSendTimeoutMs = 45000;
    uint32_t fileSendTimeoutMs = 45000;
    int32_t resumeWait = 10;
    uint32_t leadCapSeconds = 5;
    int32_t minimumLead = 2;
    int32_t turnsAheadDivisor = 5;
    int32_t onlineAnnounceDelay = 100; // ticks
    // How long the end of a session lets its last packets leave after the send queue is empty.
    uint32_t closeLingerMs = 1000;
    // How long the end of a session waits for the send queue to empty.
    uint32_t closeDrainLimitMs = 5000;
};

class CNetSession
{
public:
    CNetSession();
    virtual ~CNetSession();
    CNetSession(const CNetSession&) = delete;
    CNetSession& operator=(const CNetSession&) = delete;

    // The session layer's object and the lobby's (the lobby here only says that it did not start the program).
    std::unique_ptr<plat::NetPlay> play;
    bool lobby = false;
    std::string connectionAddress;
    uint16_t connectionPort = 0;

    plat::NetId ownId = 0;
    plat::NetId hostId = 0;
    uint16_t absentSlots = 0;

    std::vector<NetPlayerEntry> players;
    int32_t playerTableChanged = 0;
    uint64_t serverDataTime = 0;

    std::vector<NetTurnEntry> pending;
    std::vector<NetTurnEntry> turns;
    int32_t slots[16] = {};
    int32_t runPosition = 0;
    int32_t currentTurn = 0;
    int32_t nextSequence = 0;
    int32_t ticksLeft = 5;
    int32_t sendCountdown = 0x7FFFFFFF;
    uint64_t lastSend = 0, lastGuaranteedSend = 0, lastContact = 0, waitStart = 0;
    uint8_t waitByte = 255;
    uint8_t departedHostSlot = 255;

    NetRoleHandlers handlers;
    NetSettings settings;

    std::unique_ptr<plat::Thread> thread;
    std::unique_ptr<plat::Thread> retiredThread; // a thread that ended its own session and still unwinds
    std::unique_ptr<plat::Event> messageEvent;
    std::unique_ptr<plat::Event> stopEvent;
    // Both live as long as the object, so that no thread ever holds one that was closed under it.
    plat::Semaphore sessionSemaphore{1, 1};
    plat::Semaphore chatSemaphore{1, 1};

    uint64_t turnCounts = 0;
    int32_t turnsAhead = 0;

    std::vector<std::string> chatLines;
    std::string scriptMessage;
    // Player messages that were too short to carry a message and were dropped.
    uint32_t droppedMessages = 0;
    // Receive failures seen by the thread that were neither "no messages" nor "buffer too small".
    uint32_t receiveFailures = 0;
};

// The one session object (none before start-up made it and after shut-down).
CNetSession* NetSession();
// Makes the session layer's and the lobby's objects anew (the connection screen does it before it lists the
// connections); the lobby flag is set or cleared as the lobby answers. False when they cannot be made.
bool NetCreateObjects();
// The connection to use: an address ("" = this network) and a port (0 = the default).
void NetSetConnection(const std::string& address, uint16_t port);

// The "processor clock" of the session's time-outs: FILETIME units (100 ns) on the layer's injectable clock.
uint64_t NetFileTimeNow();

// --- session start, end and thread ----------------------------------------------------------------------------

// After Open succeeded: makes the local player (the server player when hosting), sets the state, publishes the
// first setup and starts the thread. 1, or 0 with nothing started.
int32_t NetStartSession(int32_t host);
// Ends the thread (not waiting when called on it), lets the queued sends go, destroys the local player and
// closes the session. Always 1; safe to call again.
int32_t NetEndSession(int32_t closeOnline);
void NetOnGameModeStart(int32_t gameMode);
// The thread body.
void NetReceiveThread();
// Swaps the role handlers (host migration; tests record with their own).
void NetInstallRoleHandlers(const NetRoleHandlers& handlers);
// The thread running now is the network thread.
bool NetOnNetworkThread();
// Sends a built packet: the build handlers wrote from offset 8; length counts those 8 bytes.
void NetSendPacket(plat::NetId to, std::vector<uint8_t>& buffer, int32_t length, bool guaranteed);
// What the setup publishes first: the local player's table entry and data. 1 on success.
int32_t NetPublishInitialSetup(int32_t host);

// --- chat and escaping ----------------------------------------------------------------------------------------

constexpr int32_t kNetEscapeDecode = 1;
constexpr int32_t kNetEscapeColour = 2;
constexpr int32_t kNetEscapeQuoted = 4;
std::string NetEscapeText(const std::string& text, int32_t mode);
// Takes the next argument off the front of the line.
std::string OnlineParseArgument(std::string& line, bool rest);
std::string NetFormatChatLine(const std::string& text, bool withColour);
// One chat to everybody when the mask and the empty slots cover all 16 slots, else one to each player of the
// mask; the shown text (or the text) joins the local chat lines. 1 when every send succeeded.
int32_t NetSendChatText(const std::string& text, const char* shownText, uint16_t slotMask);
// Moves the received lines into out (emptied first). 1.
int32_t NetGetChatLines(std::vector<std::string>& out);
// Appends a received line (the role handlers' chat messages).
void NetAppendChatLine(const std::string& line);
// A script's victory or defeat text: shown at once on a client or alone, kept on a host with others until every
// turn is confirmed. 1.
int32_t NetPostScriptMessage(const char* text);

// --- session and player data ----------------------------------------------------------------------------------

// n bytes become 2n letters A to P, low half first.
std::string NetEncodeName(const uint8_t* bytes, size_t count);
// The bytes the letters hold (length / 2); decoded into buffer only when size is at least that.
size_t NetDecodeName(const std::string& text, uint8_t* buffer, size_t size);
int32_t NetSetSessionName(const uint8_t* bytes, size_t count);
size_t NetGetSessionName(uint8_t* buffer, size_t size);
// The data size of the player at that table index (or the host), 0 on failure; copied when it fits.
uint32_t NetGetPlayerData(int32_t tableIndex, void* buffer, uint32_t size);
uint32_t NetGetHostData(void* buffer, uint32_t size);
int32_t NetSetOwnData(const void* bytes, uint32_t count);
int32_t NetDropPlayer(int32_t tableIndex);
// The player table index of a player id, -1 when none.
int32_t NetFindPlayer(plat::NetId id);

// --- the lockstep turns as far as they stand ------------------------------------------------------------------

// The lobby player's short name, else long name, else empty.
std::string NetGetLobbyConnection();
// Once a game tick, on the game-tick thread.
void NetGameTick(uint32_t flags);
// After every change of the tick period (time-stamp counts).
void NetSetTurnTiming(uint64_t tickPeriod);
// At shut-down, unless a lobby launched the program.
void NetOpenProviderSite();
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
// Until the turn exchange between machines is built, a turn runs the pending commands here: through the
// delivery set below, or the session's game view.
using NetTurnDelivery = void (*)(const uint8_t* bytes, int32_t length, int32_t slot);
void NetSetTurnDelivery(NetTurnDelivery delivery);
NetTurnDelivery NetGetTurnDelivery();
void NetRunTurn();
int32_t NetPendingCommandCount();
// Drops the pending commands and the delivery, and puts the timing values back (a game ends).
void NetResetSession();
// The GUIDs of the files the network layer received as banner textures from other players.
void NetAddReceivedBanner(const uint8_t guid[16]);
bool NetIsReceivedBanner(const uint8_t guid[16]);
