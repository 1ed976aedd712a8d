// The session layer of network games: sessions that one machine creates and others find and join, players with
// replicated data, guaranteed and plain messages between them, chat, and the system messages that tell of
// arrivals, departures, data changes, completed sends and a change of host.
//
// Built on ENet over UDP: every machine of a session is a node with one ENet host (a reliable and an unsequenced
// channel, CRC32 on), linked to every other node (a full mesh), so that when the host leaves the survivors stay
// together and the one with the lowest player id becomes the host. The session's host also answers enumeration
// datagrams on its port. Each node has at most one local player, whose id is the node's: the creator of a
// session is player 1 (the server player), joiners get the next free ids.
//
// Only the session's members are heard: a node accepts a link only with the token that the host issued for it,
// every packet must come from the link of the player it names, and a malformed packet is dropped and counted.
// A link that does not join or greet in time is closed, so that silent links cannot fill a node; a joiner that
// gets no answer from a member in that time joins without a link to it: one silent member keeps nobody out.
#pragma once
#include "platform/guid.h"
#include "platform/thread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

using NetId = uint32_t;
constexpr NetId kNetIdSystem = 0;  // sender of system messages; as a receiver, every other player
constexpr NetId kNetServerPlayer = 1;
constexpr uint16_t kNetDefaultPort = 17180;

enum class NetResult {
    Ok,
    Pending,         // an asynchronous guaranteed send was queued; its id was given
    Connecting,      // a join is under way: ask again
    NoMessages,
    BufferTooSmall,  // the size needed was given
    InvalidPassword,
    InvalidPlayer,
    InvalidParams,
    NoSession,
    NotLobbied,
    Cancelled,
    Failed,
};

// Session description flags (the reserved words are the caller's).
constexpr uint32_t kNetSessionMigrateHost = 0x4;
constexpr uint32_t kNetSessionPasswordRequired = 0x400;
constexpr uint32_t kNetSessionReliableProtocol = 0x8000;

struct NetSessionDesc
{
    Guid instance{};     // made by Open with kNetOpenCreate
    Guid application{};  // enumeration and joining look only at sessions of this application
    uint32_t flags = 0;
    uint32_t maxPlayers = 0; // 0 = no limit
    uint32_t currentPlayers = 0;
    std::string name;    // any bytes
    std::string password;
    uint32_t reserved[2] = {};
};

// Open flags.
constexpr uint32_t kNetOpenJoin = 0x1;
constexpr uint32_t kNetOpenCreate = 0x2;
constexpr uint32_t kNetOpenReturnStatus = 0x80;
// EnumSessions flags.
constexpr uint32_t kNetEnumAvailable = 0x1;
constexpr uint32_t kNetEnumAsync = 0x10;
constexpr uint32_t kNetEnumStopAsync = 0x20;
constexpr uint32_t kNetEnumPasswordRequired = 0x40;
constexpr uint32_t kNetEnumReturnStatus = 0x80;
// Player flags (CreatePlayer, GetPlayerFlags).
constexpr uint32_t kNetPlayerLocal = 0x8;
constexpr uint32_t kNetPlayerServer = 0x100;
// Send flags.
constexpr uint32_t kNetSendGuaranteed = 0x1;
constexpr uint32_t kNetSendAsync = 0x200;
constexpr uint32_t kNetSendNoComplete = 0x400;
// SetPlayerData flag.
constexpr uint32_t kNetSetGuaranteed = 0x1;

// System messages (sender kNetIdSystem).
constexpr uint32_t kNetSysCreatePlayer = 0x0003;
constexpr uint32_t kNetSysDestroyPlayer = 0x0005;
constexpr uint32_t kNetSysSessionLost = 0x0031;
constexpr uint32_t kNetSysHost = 0x0101;
constexpr uint32_t kNetSysSetPlayerData = 0x0102;
constexpr uint32_t kNetSysChat = 0x0109;
constexpr uint32_t kNetSysSendComplete = 0x010D;

// A system message as Receive delivers it, and its stored form: u32 type, player, player flags, message id,
// result, receiver, text length, then the text (the chat text, or the new player's short name).
struct NetSystemMessage
{
    uint32_t type = 0;
    NetId player = 0;
    uint32_t playerFlags = 0;
    uint32_t messageId = 0;
    NetResult result = NetResult::Ok;
    NetId receiver = 0;
    std::string text;
};
std::vector<uint8_t> EncodeSystemMessage(const NetSystemMessage& message);
bool DecodeSystemMessage(const void* data, size_t size, NetSystemMessage& out);

// Test hooks: faults that a real network shows, made on purpose and reproducibly.
struct NetTestHooks
{
    double lossRate = 0.0;       // share of arriving datagrams thrown away (both channels; guaranteed ones resend)
    uint32_t delayMs = 0;        // plain messages are held this long after arrival...
    uint32_t jitterMs = 0;       // ...plus up to this much more each, so they come out of order
    uint32_t seed = 1;
    int32_t forcedConnecting = 0; // Open answers Connecting this many more times before it does its work
    uint32_t leaveTimeoutMs = 0; // a silent link is dropped after this long, at most twice it (0: the default)
    uint16_t deafToPort = 0;     // datagrams from this port are thrown away: one link falls silent, the others live
    uint32_t strangerTimeoutMs = 0; // a link that has not joined, or a member that leaves a greeting unanswered,
                                    // is given up after this long (0: the default)
};

// The connections the layer offers, each by its identity and name: TCP/IP alone (its datagrams carry the
// sessions), under the identity of the TCP/IP connection that the connection settings remember.
struct NetConnectionType
{
    Guid provider;
    std::string name;
};
extern const Guid kNetConnectionTcpIp;
std::vector<NetConnectionType> NetEnumConnections();

// Milliseconds for the layer's own timing. Tests may install their own clock; the default is the monotonic one.
uint64_t NetClockMs();
void SetNetClock(std::function<uint64_t()> clock);

class NetPlay
{
public:
    NetPlay();
    ~NetPlay();
    NetPlay(const NetPlay&) = delete;
    NetPlay& operator=(const NetPlay&) = delete;

    // Where sessions are: an empty address searches the LAN (broadcast) and hosts on every address; the port is
    // the session's (0 = kNetDefaultPort; a host may ask for kNetAnyPort to get a free one).
    static constexpr uint16_t kNetAnyPort = 0xFFFF;
    NetResult InitializeConnection(const std::string& address, uint16_t port);
    // The port a created session listens on (after Open).
    uint16_t Port() const;

    // Calls back once for every session heard of lately, then once with null; the callback answers false to
    // stop. Asynchronous: each call asks again, answering Connecting until the first answer came.
    NetResult EnumSessions(const NetSessionDesc& filter, uint32_t timeoutMs,
                           const std::function<bool(const NetSessionDesc*)>& callback, uint32_t flags);
    // Creating answers at once; joining answers Connecting until it is done, then Ok or the reason.
    NetResult Open(const NetSessionDesc& desc, uint32_t flags);
    NetResult Close();
    NetResult GetSessionDesc(NetSessionDesc& out) const;
    // The host's name and flags changes reach every member and every enumerator.
    NetResult SetSessionDesc(const NetSessionDesc& desc);

    // The local player; flags kNetPlayerServer for the session's creator (id 1). The event is set at every
    // arrival for it.
    NetResult CreatePlayer(NetId& id, const std::string& shortName, const std::string& longName, Event* event,
                           const void* data, uint32_t size, uint32_t flags);
    // The local player leaves; a remote one is removed from the session (only the host may).
    NetResult DestroyPlayer(NetId id);
    NetResult GetPlayerFlags(NetId id, uint32_t& flags) const;
    NetResult GetPlayerName(NetId id, std::string& shortName, std::string& longName) const;
    std::vector<NetId> Players() const;
    // The size protocol: size in = the buffer's, out = the data's; BufferTooSmall leaves the buffer alone.
    NetResult GetPlayerData(NetId id, void* buffer, uint32_t& size) const;
    NetResult SetPlayerData(NetId id, const void* data, uint32_t size, uint32_t flags);

    // The next message, system messages first in arrival order with the rest.
    NetResult Receive(NetId& from, NetId& to, void* buffer, uint32_t& size);
    NetResult SendEx(NetId from, NetId to, uint32_t flags, const void* data, uint32_t size, uint32_t priority,
                     uint32_t timeoutMs, uint32_t* messageId);
    // Cancels a queued guaranteed message, or every queued one with id 0.
    NetResult CancelMessage(uint32_t messageId);
    // Messages to `to` (0: all) that were sent guaranteed and are not yet confirmed.
    NetResult GetMessageQueue(NetId from, NetId to, uint32_t& messages, uint32_t& bytes) const;
    // Nothing of this node's data to the member `to` (0: every member) waits to go out or to be confirmed, and
    // no datagram waits here to be read: what was sent so far has reached its node. Callers that run the game
    // on a clock of their own wait for this before they move it, or a silence would be only their haste.
    bool Settled(NetId to = 0) const;
    NetResult SendChatMessage(NetId from, NetId to, const std::string& text);

    // Lobbies are not offered: the program is never started by one.
    NetResult GetConnectionSettings() const { return NetResult::NotLobbied; }

    void SetTestHooks(const NetTestHooks& hooks);
    // Falls silent at once, like a machine whose power failed: no leave message, no more answers.
    void Kill();
    // Packets refused: malformed, from outside the session, or naming another sender.
    uint32_t BadPacketCount() const;

private:
    struct Node;
    std::unique_ptr<Node> node_;
};

} // namespace plat
