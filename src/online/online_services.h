// The online service client: the connections to the service's servers, driven by the main window's messages
// (the end of a host look-up, the events of a socket) on the main thread; the handshake blocks and the text lines;
// what the client knows of users, channels and games; the connecting, login and server choice screens; and what
// the multiplayer layer calls of the client.
#pragma once
#include "platform/guid.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A host look-up ended (byName: the name look-up's message, else the address look-up's): the record connects.
// 1 when a record waited for it.
int32_t OnlineConnect(uintptr_t handle, bool noError, bool byName);
// A socket event; eventAndError: the event in the low word, the error in the high word. 0 when no record has
// the socket.
int32_t OnlineOnSocketEvent(uintptr_t socket, uint32_t eventAndError, bool noError);

// The local player's result of an online game (1 won, 0 lost, -1 ended without a result): "/playv" or "/playd"
// for a result, then "/join" back to the channel. What the last line queued answered; 0 when the game is no
// running online game.
int32_t OnlineSendGameResult(int32_t result);
// The last result given, -1 for none.
int32_t& OnlinePendingGameResult();
// Queues one command line to the service on the chosen server's connection; 0 without one. From another thread
// than the main one the line goes through a locked mailbox that the main thread empties.
int32_t OnlineSendLine(const std::string& line);
// Announces the hosted game as starting (0: "/plays") or running (1: "/playi", only while the local player's
// result is still to be reported). 1 on success or when there is nothing to announce; 0 on failure.
int32_t OnlineAnnounceGame(int32_t running);
// The network game screen shows in an online-service game: the host offers its session to the service
// ("/plays"), a client tells it that it joined ("/playc"), each with the stamp, the game's name and the session's
// instance. What queueing answered.
int32_t OnlineAnnounceSetupScreen(int32_t hosting);
// "/join" back to the channel the player left for a game. What queueing answered.
int32_t OnlineReturnToChannel();
// Closes every connection to the service and frees what they hold.
void OnlineCloseAll();
// The name the player logged in with (empty when not logged in).
std::string OnlineUserName();
// This machine's IPv4 address as the service saw it (lowest byte first); 0 without a connection.
uint32_t OnlineLocalAddress();

// The run-time bound libraries the network screens ask for: 1 when the library loaded and every entry point of
// its table was found. The socket library's entry points are those of the library's stand-in (plat/socket); a
// test may put a lacking one in its place. The shell's opener is always there; a test may make it fail.
int32_t LoadSocketEntryPoints(const char* fileName = "ws2_32.dll");
void FreeSocketEntryPoints();
int32_t LoadOleAutEntryPoints(const char* fileName = "OleAut32.dll");
int32_t LoadShellEntryPoints();
void FreeShellEntryPoints();
void SetShellEntryPointsMissing(bool missing);
// The socket library's start (the connection-type screen, before it offers the service).
int32_t OnlineSocketStartup();

// --- the handshake (before the text lines) ---------------------------------------------------------------------

// The service's default port; the port in use is a setting (OnlineServicePort), as is the server list.
constexpr uint16_t kOnlineDefaultPort = 17171;
// Bounds of what a server may send; a breach closes that connection.
constexpr uint32_t kOnlineMinBlock = 4;
constexpr uint32_t kOnlineMaxBlock = 64 * 1024;       // a handshake block as sent, its length field included
constexpr size_t kOnlineMaxPayload = 256 * 1024;      // a block's payload inflated
constexpr size_t kOnlineMaxText = 259;                // texts of the login reply
constexpr size_t kOnlineMaxIndexEntries = 256;        // entries of one index list
constexpr uint32_t kOnlineMaxBanner = 1024 * 1024;    // a banner sent as data
constexpr size_t kOnlineMaxLine = 4096;               // a text line, its zero byte included

// A block: the 32-bit total length (the 4 bytes included), then the payload as a zlib stream (level 6).
std::vector<uint8_t> OnlineMakeBlock(const std::vector<uint8_t>& payload);

// Receives one block the way the handshake reads it: first the 4 bytes of the length, then exactly the rest.
class OnlineBlockReader
{
public:
    enum class State { More, Complete, Bad };
    // How many bytes the next read should ask for (0 once complete or bad).
    size_t Wanted() const;
    // Takes bytes that were read (at most Wanted()). Bad: a length outside 4 to 64 KB.
    State Take(const uint8_t* data, size_t size);
    State GetState() const { return state_; }
    // The inflated payload of a complete block; false when it does not inflate within 256 KB.
    bool Payload(std::vector<uint8_t>& out) const;
    void Reset();

private:
    std::vector<uint8_t> bytes_;
    uint32_t expected_ = 0; // 0 while the length field is incomplete
    State state_ = State::More;
};

struct OnlineFirstReply
{
    int32_t status = 0;
    std::string text; // the server list, or the reason of a refusal
};

struct OnlineLoginBlock
{
    std::string name, password;
    int32_t newAccount = 0;
    // A new account's details.
    std::string email;
    int32_t icq = -1;
    std::string location;
    uint8_t age = 255, gender = 255;
    std::string description;
    std::vector<plat::Guid> banners;
};

// A banner of the login reply: size 0 names a file by GUID (zero: none), otherwise the bytes of a texture file.
struct OnlineBannerField
{
    plat::Guid guid{};
    std::vector<uint8_t> bytes;
};

struct OnlineLoginReply
{
    int32_t status = 0;
    // status 0
    uint32_t address = 0;
    std::string textA, textB;
    uint8_t eight[8] = {};
    int32_t counters[9] = {};
    std::vector<std::pair<uint8_t, std::string>> lists[3];
    uint8_t ownStatus = 0;
    std::string channel;
    OnlineBannerField banners[2];
    // other statuses
    std::string message;
    std::vector<std::string> proposals; // status 1
};

std::vector<uint8_t> WriteOnlineHello(const plat::Guid& stamp, const std::string& language);
std::vector<uint8_t> WriteOnlineLoginBlock(const OnlineLoginBlock& block);
// What a log may say of a login block: the lengths of its fields, never the password.
std::string DescribeOnlineLoginBlock(const OnlineLoginBlock& block);
// Payload readers: true when the payload holds the whole reply within the bounds above.
bool ReadOnlineFirstReply(const uint8_t* payload, size_t size, OnlineFirstReply& out);
bool ReadOnlineLoginReply(const uint8_t* payload, size_t size, OnlineLoginReply& out);

// --- text lines --------------------------------------------------------------------------------------------------

// Assembles the zero-terminated lines of the text state from reads of any size.
class OnlineLineReader
{
public:
    // Appends the complete lines (without their zero byte) to lines, in order. False when a line grows past
    // 4 KB without its zero byte: the connection closes.
    bool Take(const uint8_t* data, size_t size, std::vector<std::string>& lines);
    size_t Pending() const { return partial_.size(); }
    void Reset() { partial_.clear(); }

private:
    std::string partial_;
};

// --- the connection ---------------------------------------------------------------------------------------------

struct OnlineLoginBlock;
class CDialog;
class CTexture;

// Bits of OnlineConnection::flags beside the state (0 to 5).
constexpr uint32_t kOnlineStateMask = 0x7;
constexpr uint32_t kOnlineAddressLookup = 0x8;
constexpr uint32_t kOnlineNameLookup = 0x10;

// One server connection from its host look-up to the text lines. State: 0 look-up or connect, 1 hello being
// sent, 2 waiting for the first reply, 3 login block being sent, 4 waiting for the login reply, 5 text lines.
struct OnlineConnection
{
    std::string address; // as chosen: host, optionally ":" and a port
    std::string name;    // the server's display name
    uint32_t lookup = 0; // the look-up's task handle
    int32_t socket = -1; // -1 none; 0 the placeholder that keeps the connecting screen after a refusal
    uint32_t flags = 0;
    OnlineBlockReader block; // the handshake block being received
    OnlineLineReader lines;  // the text state's partial line
    std::vector<uint8_t> send;

    uint32_t State() const { return flags & kOnlineStateMask; }
    void SetState(uint32_t state) { flags = (flags & ~kOnlineStateMask) | state; }
};
using OnlineConnectionRef = std::shared_ptr<OnlineConnection>;

// The connection list; once a server is chosen its record is the first entry, which the text lines use.
std::vector<OnlineConnectionRef>& OnlineConnections();
// Starts two look-ups (by address and by name) for every non-empty address; the number of records made.
int32_t OnlineResolveServers(std::vector<std::string>& addresses, const std::vector<std::string>& names);
// Queues the hello; the result of the immediate send (0 when the record's socket is gone).
int32_t OnlineSendHello(const OnlineConnectionRef& record);
// The first reply and the login reply of a complete block: 0 closes the record.
int32_t OnlineOnHandshakeReply(const OnlineConnectionRef& record);
int32_t OnlineOnLoginReply(const OnlineConnectionRef& record);
// Queues a login block on the record that waits for one (state 2 or 4), else on the first record; 0 when
// none can take it.
int32_t OnlineSendLoginBlock(const OnlineLoginBlock& block);
// The connecting screen's procedure (front-end screen 10, "DIALOG8A"); 1.
int32_t OnlineShowConnecting(CDialog* dialog, uint32_t event, int32_t a, int32_t b);
// The banner images of the login block and reply: the GUIDs of the files in "Banners" ("????????.tex"), the
// slot's texture from a reply's field (a GUID names a file, bytes become a new file there), and the end of both.
std::vector<plat::Guid> OnlineBannerGuids();
void OnlineSetBanner(int32_t slot, const OnlineBannerField& field);
void OnlineReleaseBanners();

// The login screen's part in the login reply: the proposed names (shown with their label when the reply has
// status 1 and a message, else hidden) and its controls enabled again after a refusal. None: no login screen.
constexpr int32_t kOnlineLoginName = 1380;
constexpr int32_t kOnlineLoginPassword = 1242;
constexpr int32_t kOnlineProposalLabel = 1378;
constexpr int32_t kOnlineProposalList = 1379;
constexpr int32_t kOnlineConnectingText = 1387;
void OnlineShowProposals(CDialog* login, const OnlineLoginReply* reply);
void OnlineEnableLoginControls(CDialog* login);

// The login screen's procedure (front-end screen 11, "DIALOG8B"): 0 when it consumed a typed character.
int32_t OnlineUserInfoScreen(CDialog* dialog, uint32_t event, int32_t a, int32_t b);
// The server choice's procedure (front-end screen 14, "DIALOG8E"): 0 when handled. While it is open its two
// arrays hold the choices, the first the entry that tries every server (no address).
int32_t OnlineChooseServer(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
std::vector<std::string>& OnlineServerNames();
std::vector<std::string>& OnlineServerAddresses();

// What the refusal's message box answered; -1 while it is open (the connection-type screen sets -1).
int32_t& OnlineRefusalResult();
// The banner textures of the login reply (slot 0 or 1), none when the reply named none.
CTexture* OnlineBanner(int32_t slot);

// --- records and lists ---------------------------------------------------------------------------------------

constexpr uint32_t kOnlineListed = 0x80000000; // from a record of the server (or the own user), not only seen

struct OnlineUserEntry
{
    uint32_t flags = 0;
    uint8_t status = 0; // an index into index list 1
};

struct OnlineChannelInfo
{
    uint32_t flags = 0;
    uint32_t users = 0;
    std::string text;
};

struct OnlineGameInfo
{
    uint32_t flags = 0;
    uint32_t count = 0;
    uint8_t kind = 0; // an index into index list 2
    uint32_t value = 0;
    plat::Guid guid{};
    std::string text;
};

// Names compared without regard to (ASCII) case: Bob and bob are one user.
struct OnlineNameLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

// A map of the online client keyed by name; a name keeps the case it was first entered with.
template <class Value> class OnlineNameMap
{
public:
    const Value* Lookup(const std::string& name) const
    {
        auto it = entries_.find(name);
        return it == entries_.end() ? nullptr : &it->second;
    }
    void SetAt(const std::string& name, const Value& value) { entries_[name] = value; }
    bool RemoveKey(const std::string& name) { return entries_.erase(name) != 0; }
    void RemoveAll() { entries_.clear(); }
    size_t GetCount() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::map<std::string, Value, OnlineNameLess> entries_;
};

using OnlineUserMap = OnlineNameMap<OnlineUserEntry>;
using OnlineChannelMap = OnlineNameMap<OnlineChannelInfo>;
using OnlineGameMap = OnlineNameMap<OnlineGameInfo>;
using OnlineDisplayNameMap = OnlineNameMap<std::string>;

OnlineUserMap& OnlineUsers();
OnlineChannelMap& OnlineChannels();
OnlineGameMap& OnlineGames();
OnlineDisplayNameMap& OnlineDisplayNames();

// One period of a statistic kind.
struct OnlineStatPeriod
{
    uint32_t victories = 0, defeats = 0, disconnects = 0, value4 = 0;
    int32_t position = 0; // -1 shows an empty field
    uint32_t value6 = 0;
    std::string rank;
};

// A statistic kind: when last played (empty: no data) and the periods all time, week, month, previous week,
// previous month.
struct OnlineStatRecord
{
    std::string lastPlayed;
    OnlineStatPeriod periods[5];
};

// One user's data as a "/whois" answer gives it.
struct OnlineUserInfo
{
    std::string name, status, status2, where, email;
    uint32_t icq = 0xFFFFFFFF;
    std::string location;
    uint8_t age = 255, gender = 255;
    std::string description;
    std::vector<OnlineStatRecord> statistics; // index: the statistic kind (index list 3)
};

// The values of the online session, set by the login reply and by later lines.
struct OnlineSessionValues
{
    std::string serverName;
    uint32_t ownAddress = 0;
    std::string textA, textB;
    uint8_t eight[8] = {};
    int32_t counters[9] = {};
    std::vector<std::string> lists[3]; // user statuses, game kinds, statistic kinds
    uint8_t ownStatus = 0;
    std::string channel;
    std::string userName; // the profile's online name the login used
};
OnlineSessionValues& OnlineSession();
// Takes a login reply of status 0 into the session values: its index lists set the items they name.
void OnlineTakeLoginReply(const OnlineLoginReply& reply, const std::string& serverName);
// Empties the maps and the session values (the connection-type screen).
void OnlineClearSession();
// The item of an index list, empty when the index is outside it.
std::string OnlineListItem(int32_t list, int64_t index);

// --- the server's lines ------------------------------------------------------------------------------------------

class CDialog;
class CListBox;

// The main online screen while it is open (its chat list 1372, texts 1391 and 1393); none when it closes.
void OnlineSetMainScreen(CDialog* dialog);
// The screen that reads the server's lines now: 12 the main online screen, 6 or 7 a network setup screen, 0 none.
int32_t OnlineReadingScreen();
// Handles one line: list records, keywords, or chat text. 0 when no screen reads lines (the line is dropped).
int32_t OnlineHandleServerLine(const std::string& line);
// A "/whois" answer's arguments as a user's data; statistic dates as this machine's local time.
void OnlineReadWhois(std::string args, OnlineUserInfo& info);
// Where a user is, as the user information shows it.
std::string OnlineWhereText(const std::string& where);
// An automation date of a server line (UTC) as the local short date and time; empty when it does not read.
std::string OnlineDateText(const std::string& text);
// The ladder dialog (one at a time) and the user information dialog for a "/whois" answer, ignored while one
// is open.
int32_t OnlineShowLadder(const std::string& text, int32_t kind);
void OnlineShowUserInfo(const OnlineUserInfo& info);
// Appends the text to the list box in lines that fit its width; with indent the continuation lines stand under
// the text after the speaker's "name: ". 1 when both were given.
int32_t AddWrappedListText(CListBox* list, const char* text, int32_t indent);

// --- the server list -----------------------------------------------------------------------------------------

// The servers kept in the settings ("Network\VantrelNet", "AddressIP"): quoted name and address pairs. The number
// of names read.
int32_t OnlineReadServerList(std::vector<std::string>& addresses, std::vector<std::string>& names);
int32_t OnlineWriteServerList(const std::vector<std::string>& addresses, const std::vector<std::string>& names);
// A first reply's list (a separator character, a name and an address, repeated) is taken apart; the stored list
// is written back as it was. 0 when the stored list could not be read.
int32_t OnlineStoreServerList(const std::string& text);
// The text of a server list and its reading, without the settings.
std::string OnlineServerListText(const std::vector<std::string>& addresses, const std::vector<std::string>& names);
int32_t OnlineParseServerList(const std::string& text, std::vector<std::string>& addresses,
                              std::vector<std::string>& names);
// The port of a server address that names none: the setting "Port" beside the list, 17171 when it is missing
// or no port.
uint16_t OnlineServicePort();

// --- the main online screen and its dialogs -------------------------------------------------------------------

class CControl;
class CTexture;
namespace plat {
struct NetSessionDesc;
}
using DialogProc = int32_t (*)(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);

// Controls of the main online screen, which is built in code.
constexpr int32_t kOnlineTitlePicture = 1382;
constexpr int32_t kOnlineBanner0 = 1430;
constexpr int32_t kOnlineBanner1 = 1431;
constexpr int32_t kOnlineMainList = 1395;
constexpr int32_t kOnlineKindList = 1392;
constexpr int32_t kOnlineStatusServer = 1391;
constexpr int32_t kOnlineStatusCounts = 1393;
constexpr int32_t kOnlineChatList = 1372;
constexpr int32_t kOnlineChatLine = 1383;
constexpr int32_t kOnlineNewChannel = 1384;
constexpr int32_t kOnlineNewGame = 1233;
constexpr int32_t kOnlineWhisper = 1386;
constexpr int32_t kOnlineLadder = 1024;
constexpr int32_t kOnlineWeekLadder = 1025;
constexpr int32_t kOnlineMonthLadder = 1026;
constexpr int32_t kOnlineBack = 132;
// Screen codes the main screen's commands lead to: the host's and the client's network setup screens.
constexpr int32_t kOnlineHostScreen = 6;
constexpr int32_t kOnlineClientScreen = 7;
// Dialog resources.
constexpr int32_t kOnlineUserInfoDialogId = 15533;
constexpr int32_t kOnlineChannelDialogId = 15535;
constexpr int32_t kOnlineGameDialogId = 15537;
constexpr int32_t kOnlineLadderDialogId = 15538;
// The longest channel or game name and game password the dialogs take.
constexpr size_t kOnlineMaxField = 20;

// The main online screen's procedure (front-end screen 12): 0 when the message is fully handled.
int32_t OnlineMainScreen(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
void OnlineBuildMainScreen(CDialog* dialog, CTexture* banner0, CTexture* banner1);
// The main screen while it is open, else none.
CDialog* OnlineGetMainScreen();
// Status lines 1391 and 1393 from the session values.
void OnlineShowStatusLines();
// The kind list 1395 shows (0 users, 1 channels, 2 games, -1 none), and its filling from the maps.
int32_t OnlineMainListKind();
void OnlineFillMainList(CDialog* dialog);
// A user, channel or game comes (leaving none), goes (arriving none) or changes (both). 0 while the main
// screen is closed.
int32_t OnlineListUserChanged(const std::string& name, const OnlineUserEntry* leaving, const OnlineUserEntry* arriving);
int32_t OnlineListChannelChanged(const std::string& name, const OnlineChannelInfo* leaving,
                                 const OnlineChannelInfo* arriving);
int32_t OnlineListGameChanged(const std::string& name, const OnlineGameInfo* leaving, const OnlineGameInfo* arriving);
// The given name, or the name behind the selected row of list 1395 (out unchanged without one). 0 while the
// main screen is closed.
int32_t OnlineGetSelectedUserName(std::string& out, const std::string* name);
// A text at the end of the main screen's chat, the oldest line dropped at 256.
void OnlineAddChatText(const std::string& text);
// A text escaped for a quoted field (mode 4) and cut to room bytes without splitting an escape.
std::string OnlineEscapeBounded(const std::string& text, size_t room);

// The channel and game dialogs (resources 15535, 15537); the join dialog shows the game name set before it runs.
int32_t OnlineCreateChannelDialog(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
int32_t OnlineCreateGameDialog(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
int32_t OnlineJoinGameDialog(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
std::string& OnlineJoinGameName();
// A dialog over the main screen ended: the screen gets the focus back.
void OnlineDialogEnded();
// Creates a dialog from its resource and runs it modally; the running dialog, or none.
CDialog* OnlineRunDialog(int32_t resource, DialogProc procedure, int32_t parameter = 0);

// The ladder dialog (resource 15538): columns position, player, points, games, victories, defeats, disconnects,
// last played. 1 when a ladder was shown.
int32_t OnlineFillStatisticTable(CControl* title, CListBox* const columns[8], int32_t kind, const std::string* text);
int32_t OnlineLadderDialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
CDialog* OnlineLadderDialog();

// The user information dialog (resource 15533) and the data it shows.
int32_t OnlineShowStatistics(CDialog* dialog, uint32_t event, int32_t a, int32_t b);
void OnlineShowStatPeriod(CDialog* dialog, const OnlineUserInfo& info, int32_t kind, int32_t period);
const OnlineUserInfo& OnlineShownUserInfo();

// The online game's start from the main screen's timer: state 2 hosts, state 3 looks for the announced session
// (30 s at most) and joins it. The search's callback: 0 at the end of the list.
void OnlineSessionStep(CDialog* dialog);
// What the log may say of a line sent: a game line's keyword and game, nothing of the others.
void OnlineLogLine(const std::string& line);
int32_t OnlineFindSessionCallback(const plat::NetSessionDesc* desc);
