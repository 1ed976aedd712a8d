// The multiplayer layer: the one network session object with its flags word, settings and console entries; the
// opening and closing of a session and its receive thread; chat lines and the escaping of chat and online texts;
// the session name and the players' data; and the least of the lockstep turns that the game view hands its
// commands to.
#pragma once
#include "platform/netplay.h"
#include "platform/thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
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

// An entry of the pending-command list and of the turn queue. The complement of a number marks an entry that
// must be sent (again); kNetUnnumbered is a client's command that has no block number yet.
constexpr int32_t kNetUnnumbered = int32_t(0x80000000u);
// The largest turn or block number a peer may send. Numbers count up by one a turn or command from 1, so no game
// comes near it, and the numbers counted on from one received stay far from overflowing.
constexpr int32_t kNetMaxNumber = 0x3FFFFFFF;
struct NetTurnEntry
{
    int32_t turn = 0;     // the turn (queue) or the block sequence number (pending list)
    int32_t sequence = 0; // the block sequence number (queue only)
    uint8_t slot = 0;     // low 4 bits the sender's slot, high 4 bits how often the host sent it
    uint16_t confirmed = 0;
    std::vector<uint8_t> bytes; // none for an empty turn entry or a placeholder
};

// What the lockstep asks of the machine around it: the game clock, the tick pacing, the game view and the
// interface. The defaults reach the shell and the session's game view; in-process test machines bring their
// own.
struct NetGameHooks
{
    std::function<void(bool run)> setClock;
    std::function<bool()> clockRuns;
    std::function<void(int32_t nudge, int32_t limit)> adjustTickPeriod;
    std::function<void()> restartTickTiming;
    std::function<void(const uint8_t* bytes, int32_t length, int32_t slot)> execute;
    std::function<void()> cancelMode;
    std::function<void()> refreshPauseText;
    std::function<void(int32_t slot)> queuePlayerLeft; // the game view's player-left command (code 160)
    std::function<void(const std::string& text)> setMessageText;
    std::function<void()> leaveGame;
    std::function<void(const std::string& text)> showScriptMessage;
    std::function<int32_t()> ticksOverdue; // whole ticks the local clock is behind its schedule
    std::function<void(uint32_t ms)> sleep;
};
NetGameHooks NetDefaultGameHooks();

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
    // Machines of one process drive the receive thread's work themselves (NetServiceMessages).
    bool runThread = true;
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
    // The connection type in use (zero: none made) and the visible name of the session (empty when joining).
    plat::Guid connectionProvider{};
    std::string sessionName;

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
    std::atomic<uint64_t> semaphoreOwner{0};
    std::vector<uint8_t> receiveBuffer;
    plat::Semaphore chatSemaphore{1, 1};

    uint64_t turnCounts = 0;
    int32_t turnsAhead = 0;

    std::vector<std::string> chatLines;
    std::string scriptMessage;
    // The script message once its turn is confirmed everywhere, until the game view's tick takes it; under the
    // chat semaphore, as the session thread hands it over.
    std::string dueScriptMessage;
    bool scriptMessageDue = false;
    // The end of a pause asked the game view to cancel its pending mode; its next tick does.
    std::atomic<bool> modeCancelDue{false};
    std::vector<std::unique_ptr<struct NetTransfer>> transfers;
    NetGameHooks hooks;
    // A -5/4 that came from another player before the host's departure was announced; acted on when it is.
    plat::NetId hostClaim = 0;
    int32_t hostClaimTurn = 0;
    // Set when the host player's departure was announced and no new host has spoken yet.
    bool hostGone = false;
    // The first time the host's run position passed the announce delay.
    bool announced = false;
    // Player messages that were malformed, out of range or from a sender who may not send them, and dropped.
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
// Takes and gives back the session semaphore, remembering the holder: code that a handler reaches on the same
// thread (a command queued while a turn runs) must not take it again.
void NetLockSession();
void NetUnlockSession();
bool NetHoldsSession();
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
// The host's kept text, due once every turn is confirmed: handed over by the session thread and taken by the game
// view's tick, which shows it as a client shows its own. True when one was waiting.
void NetHandOverScriptMessage(const std::string& text);
bool NetTakeDueScriptMessage(std::string& text);
// The end of a pause asks the game view to cancel its pending mode (the cancelMode hook's default, on whichever
// thread decided it); the view's tick takes the request.
void NetAskModeCancel();
bool NetTakeModeCancel();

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

// --- lockstep messages and the turn queue ---------------------------------------------------------------------

// Message kinds below 0 (0 and above: a command block or a turn block under that number).
constexpr int32_t kNetMsgBundle = -1;
constexpr int32_t kNetMsgResend = -2;
constexpr int32_t kNetMsgChunk = -3;
constexpr int32_t kNetMsgProgress = -4;
constexpr int32_t kNetMsgControl = -5;
// Control sub-kinds.
constexpr int32_t kNetCtlSync = 2;
constexpr int32_t kNetCtlPause = 3;
constexpr int32_t kNetCtlTurnDataWanted = 4;
constexpr int32_t kNetCtlTurnData = 5;
constexpr int32_t kNetCtlMigrationDone = 6;
// Old blocks and turns ride along only while a packet stays below this.
constexpr int32_t kNetPaddingLimit = 512;

// Writes messages into a packet buffer from `used` on, growing it.
class NetMessage
{
public:
    NetMessage(std::vector<uint8_t>& buffer, int32_t& used) : buffer_(buffer), used_(used) {}
    // Starts a message of this kind; End writes the length of the message begun last (messages may nest: turn
    // blocks inside turn data).
    void Begin(int32_t kind);
    void End();
    void I32(int32_t value);
    void U8(uint8_t value);
    void Bytes(const uint8_t* data, size_t size);

private:
    std::vector<uint8_t>& buffer_;
    int32_t& used_;
    std::vector<int32_t> starts_;
};

// Reads a received message field by field; a read past the end fails and stays failed.
class NetReader
{
public:
    NetReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int32_t I32();
    uint8_t U8();
    const uint8_t* Bytes(size_t size);
    size_t Left() const { return ok_ ? size_ - pos_ : 0; }
    bool Ok() const { return ok_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// NetQueueCommand: copies the command into the pending list from this machine's slot (numbered at once on the
// host). 1, or 0 for an empty command or without the session semaphore. The caller keeps its buffer.
int32_t NetQueueCommand(const void* bytes, int32_t length);
// Once a game tick, on the game-tick thread, before the game step.
int32_t NetGameTick(uint32_t flags = 0);
// The receive thread's work after it woke: drains the session layer and sends what is due. Under the session
// semaphore; in-process test machines call it in place of the thread.
void NetServiceMessages(bool timedOut);
// Hands a player message (from the kind on) to the role's handler; a bundle's messages one by one. Malformed
// ones are dropped and counted.
int32_t NetDispatchPlayerMessage(const uint8_t* body, uint32_t size, plat::NetId sender);

// The turn of an entry without its resend mark, and the mark.
inline int32_t NetEntryNumber(int32_t n)
{
    return n < 0 && n != kNetUnnumbered ? ~n : n;
}
inline bool NetEntryFlagged(int32_t n)
{
    return n < 0 && n != kNetUnnumbered;
}
// Moves the last send time back so that a packet leaves within `ms`.
void NetPullSend(uint32_t ms);
// The slot of a player id from the player table, 255 when none.
uint8_t NetSlotOf(plat::NetId id);
uint8_t NetLocalSlot();
// Appends a turn block of the entries [first, last) of the queue under one turn; flags them sent.
void NetWriteTurnBlock(NetMessage& out, std::vector<NetTurnEntry>& queue, size_t first, size_t last, bool countSend);
// The bytes a turn block of the entries [first, last) takes.
int32_t NetTurnBlockSize(const std::vector<NetTurnEntry>& queue, size_t first, size_t last);
// Inserts a received turn block (its entries) as a client accepts it, as sent entries with that confirmation
// mask; a turn already held or older than the current one is refused, a malformed block (a turn or block number
// above kNetMaxNumber among its faults) changes nothing. Each inserted entry is handed to `inserted`.
enum class NetTurnBlockResult { Inserted, Refused, Malformed };
NetTurnBlockResult NetInsertTurnBlock(int32_t turn, NetReader& entries, uint16_t confirmed,
                                      const std::function<void(const NetTurnEntry&)>& inserted);
// Whether every turn entry is confirmed by everybody.
bool NetAllConfirmed();
// Shows a waiting script message once every turn is confirmed.
void NetShowScriptMessageIfDue();

// Role handlers (Parts of the host and the client).
int32_t NetHostOnSystemMessage(const uint8_t* message, uint32_t size);
int32_t NetHostOnPlayerMessage(const uint8_t* body, uint32_t size, plat::NetId sender);
int32_t NetHostBuildPacket(std::vector<uint8_t>& buffer, int32_t& used);
int32_t NetHostCloseTurn();
int32_t NetHostRunTurn();
int32_t NetHostOnTick();
int32_t NetHostOnTimeout(int32_t slot);
int32_t NetClientOnSystemMessage(const uint8_t* message, uint32_t size);
int32_t NetClientOnPlayerMessage(const uint8_t* body, uint32_t size, plat::NetId sender);
int32_t NetClientBuildPacket(std::vector<uint8_t>& buffer, int32_t& used);
int32_t NetClientRunTurn();
int32_t NetClientOnTick();
int32_t NetClientOnTimeout(int32_t slot);
// What both roles do with chat, arrivals, data changes and completed sends.
void NetCommonSystemMessage(const plat::NetSystemMessage& m);

// Host migration: this machine takes over; a client answers the new host; the new host merges an answer.
int32_t NetBecomeHost();
int32_t NetSendTurnData(int32_t turn);
int32_t NetMergeTurnData(const uint8_t* data, uint32_t size, int32_t slot);

// Prepares the lockstep state for a game's start on every machine: slots of the table players must be set.
// (The network game's start does this before the game runs.)
void NetStartLockstep(bool hosting);

// --- pause, wait display and timing ---------------------------------------------------------------------------

int32_t NetSetPause(int32_t pause);
void NetShowWaitState();
// Clamped to 2..50; returns the new turns-ahead limit.
int32_t NetSetTicksPerTurn(int32_t ticks);
int32_t NetGetTicksPerTurn();
int32_t NetSetTurnTiming(uint64_t tickPeriod);
// The "Network.Info" command.
int32_t NetPrintInfo(int32_t detail);
// The tick-rate nudges ("Network.Up", "Network.Down", "Network.Up1", "Network.Down1").
struct NetTickTuning
{
    int32_t up = 50;
    int32_t down = -25;
    int32_t up1 = 300;
    int32_t down1 = 200;
};
NetTickTuning& NetTuning();

// --- file transfer --------------------------------------------------------------------------------------------

struct NetTransfer
{
    std::string targetName; // the virtual name a received file takes; empty = a unique name
    std::string tempName;   // the temporary file of a receiving transfer
    uint64_t lastProgress = 0;
    int32_t id = 0;
    int32_t messageId = 0; // the chunk in flight, 0 none, -1 a receiving transfer
    std::unique_ptr<struct NetTransferStream> stream;
    int32_t chunk = -1;    // next chunk to send or receive; -1 = the last one went (sending, or not started)
    plat::NetId peer = 0;
    ~NetTransfer();
};
// Where received files go below the output folder.
constexpr const char* kNetReceivedFolder = "Received";
// Whether a received file's name is one we write: letters, digits, "_-!." and one level of folders below the
// received folder at most; no "..", no drive, no absolute path.
bool NetIsSafeReceivedName(const std::string& name);
// Opens a data file by GUID and queues it for a receiver (table index; 0 the host, below 0 everybody). The
// transfer id, or -1.
int32_t NetBeginSendFile(const uint8_t fileGuid[16], int32_t playerIndex);
// The same from bytes in memory under a name (the setup screens' own files, the tests).
int32_t NetBeginSendBytes(const std::vector<uint8_t>& bytes, int32_t playerIndex);
int32_t NetSendFileData(int32_t id);
NetTransfer* NetPickNextTransfer();
int32_t NetSendNextChunk(NetTransfer& transfer);
int32_t NetBeginReceiveFile(int32_t id, plat::NetId sender, const std::string& targetName);
int32_t NetWriteTransferChunk(NetTransfer& transfer, const uint8_t* chunk, uint32_t size, int32_t number,
                              int32_t next);
int32_t NetCancelTransfer(int32_t id, plat::NetId peer);
int32_t NetCheckTransferTimeouts();
// A chunk message's body (from the kind on) from that sender.
int32_t NetReceiveChunk(const uint8_t* body, uint32_t size, plat::NetId sender);
// A completed send of a chunk.
void NetTransferSendComplete(uint32_t messageId, plat::NetId receiver, bool ok);
void NetClearTransfers();
// What hears of a transfer's end: the setup screens (NetSetupTransferDone), or another listener; null puts the
// setup screens back.
using NetTransferDone = void (*)(int32_t id, plat::NetId peer, bool ok);
void NetSetTransferDone(NetTransferDone done);
// The transfer whose end is being reported, while the report runs (none otherwise).
const NetTransfer* NetReportingTransfer();

// --- what the game view and its tests use ---------------------------------------------------------------------

// The player's name from the lobby's connection settings: the long name, else the short name, else empty.
std::string NetGetLobbyConnection();
// At shut-down: opens the site of the lobby provider chosen on the connection screen, unless a lobby launched
// the program. 1 when nothing was to be done or the site opened.
int32_t NetOpenProviderSite();
// A network timing value that order code 159 sets (40 by default).
extern int32_t NetWaitSetting;
// The slot of the machine that hosts the game, and the slot this machine plays (the session's player table
// while a network game runs; otherwise the values set here, for machines of one process).
int32_t NetGetHostSlot();
void NetSetHostSlot(int32_t slot);
int32_t NetGetLocalSlot();
void NetSetLocalSlot(int32_t slot);
// Without a running session game, commands wait here and a turn runs them on this machine: through the
// delivery set below, or the session's game view.
using NetTurnDelivery = void (*)(const uint8_t* bytes, int32_t length, int32_t slot);
void NetSetTurnDelivery(NetTurnDelivery delivery);
NetTurnDelivery NetGetTurnDelivery();
void NetRunTurn();
int32_t NetPendingCommandCount();
// Drops the waiting commands and the delivery, and puts the timing values back (a game ends).
void NetResetSession();
// The GUIDs of the files the network layer received as banner textures from other players.
void NetAddReceivedBanner(const uint8_t guid[16]);
bool NetIsReceivedBanner(const uint8_t guid[16]);
// Makes another session object the current one (machines of one process).
void NetMakeCurrent(CNetSession* session);
