// The packets that the nodes of a network session exchange, and the enumeration datagrams. Every field is
// little-endian and written one by one; the reader checks each length against the datagram and refuses the
// whole packet when anything does not fit.
#pragma once
#include "platform/guid.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::netwire {

// Limits of what a peer may send: larger values are refused, never allocated.
constexpr size_t kMaxPlayerData = 16 * 1024;
constexpr size_t kMaxName = 512;
// A session name carries the host's setup record in letters, so it may be longer than a player's name.
constexpr size_t kMaxSessionName = 4096;
constexpr size_t kMaxPassword = 256;
constexpr size_t kMaxChat = 4096;
constexpr size_t kMaxMessage = 256 * 1024;
constexpr uint32_t kMaxNodes = 64;

enum Kind : uint8_t {
    kJoin = 1,         // joiner -> host: may I join
    kJoinReply = 2,    // host -> joiner: the answer, the nodes and the players
    kNodeAdded = 3,    // host -> members: a node joins; accept its hello
    kHello = 4,        // joiner -> member: I am that node
    kHelloAck = 5,     // member -> joiner
    kCreatePlayer = 6, // owner -> all
    kDestroyPlayer = 7,
    kSetData = 8,
    kChat = 9,
    kMessage = 10,
    kAck = 11,         // receiver -> sender of a message that asked for its completion
    kKick = 12,        // host -> all: that player is removed
    kSessionDesc = 13, // host -> all: flags, size and name changed
};

enum JoinResult : uint8_t { kJoinOk = 0, kJoinBadPassword = 1, kJoinFull = 2, kJoinWrongSession = 3 };

struct NodeInfo
{
    uint32_t id = 0;
    uint32_t ipv4 = 0; // as ENet keeps it (network order in memory)
    uint16_t port = 0;
    uint64_t token = 0;
};

struct PlayerInfo
{
    uint32_t id = 0;
    uint32_t flags = 0;
    std::string shortName;
    std::string longName;
    std::vector<uint8_t> data;
};

// One decoded packet; only the fields of its kind are set.
struct Packet
{
    Kind kind = kJoin;
    Guid application{};
    Guid instance{};
    uint16_t port = 0;
    std::string password;           // kJoin
    uint8_t result = 0;             // kJoinReply
    uint32_t id = 0;                // node or player id; the sender for kChat and kMessage
    uint32_t to = 0;                // kChat, kMessage
    uint32_t messageId = 0;         // kMessage, kAck
    uint64_t token = 0;             // kJoinReply (the joiner's), kNodeAdded, kHello
    uint32_t hostId = 0;            // kJoinReply
    uint32_t nextId = 0;            // kJoinReply
    uint32_t sessionFlags = 0;      // kJoinReply, kSessionDesc
    uint32_t maxPlayers = 0;        // kJoinReply, kSessionDesc
    std::string text;               // session name, chat text
    std::vector<NodeInfo> nodes;    // kJoinReply
    std::vector<PlayerInfo> players; // kJoinReply; kCreatePlayer and kSetData use players[0]
    std::vector<uint8_t> payload;   // kMessage
};

std::vector<uint8_t> Encode(const Packet& packet);
// False for anything malformed: unknown kind, a length past the end, a value above its limit, bytes left over.
bool Decode(const uint8_t* data, size_t size, Packet& out);

// Enumeration datagrams (plain UDP, answered by the session's host).
struct EnumQuery
{
    Guid application{};
    uint32_t nonce = 0;
};
struct EnumReply
{
    uint32_t nonce = 0;
    Guid instance{};
    Guid application{};
    uint32_t flags = 0;
    uint32_t maxPlayers = 0;
    uint32_t currentPlayers = 0;
    uint16_t port = 0;
    std::string name;
};
std::vector<uint8_t> EncodeQuery(const EnumQuery& query);
std::vector<uint8_t> EncodeReply(const EnumReply& reply);
bool DecodeQuery(const uint8_t* data, size_t size, EnumQuery& out);
bool DecodeReply(const uint8_t* data, size_t size, EnumReply& out);

} // namespace plat::netwire
