/*
 * Turns packets and enumeration datagrams into bytes and back. Encode and Decode are two switches
 * over the same kinds, and the field order in one must mirror the other, because the bytes carry
 * no field names. Writer appends to a growing buffer that Take hands over at the end; Reader walks
 * a borrowed buffer and reports failure through bool, so a chain of && stops at the first field
 * that does not fit. No state outlives a call.
 */
#include "platform/netplay_wire.h"

#include <cstring>

namespace plat::netwire {

namespace {

// Written low byte first, so 0x56, the letter V, leads the datagram. The two values differ, so a
// query never decodes as a reply.
constexpr uint32_t kQueryMagic = 0x31514E56; // "VNQ1"
constexpr uint32_t kReplyMagic = 0x31524E56; // "VNR1"

class Writer
{
public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) { Raw(v, 2); }
    void U32(uint32_t v) { Raw(v, 4); }
    void U64(uint64_t v) { Raw(v, 8); }
    void Id(const Guid& g)
    {
        uint8_t b[16];
        g.ToBytes(b);
        bytes_.insert(bytes_.end(), b, b + 16);
    }
    // The length goes first as a u32: the two bytes 41 42 become 02 00 00 00 41 42, and an empty
    // block is four zero bytes.
    void Bytes(const void* data, size_t size)
    {
        U32(uint32_t(size));
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    void Text(const std::string& s) { Bytes(s.data(), s.size()); }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    // Shifting instead of copying memory makes the result independent of the machine's byte order:
    // 0x1234 with n = 2 gives 34 12.
    void Raw(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes_.push_back(uint8_t(v >> (8 * i)));
    }
    std::vector<uint8_t> bytes_;
};

// Borrows the buffer, which must outlive the reader. at_ never passes size_, so size_ - at_ cannot
// wrap below zero.
class Reader
{
public:
    // Null data counts as empty, so the first read fails instead of touching the pointer.
    Reader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    bool U8(uint8_t& v) { return Raw(&v, 1); }
    bool U16(uint16_t& v) { return Little(v); }
    bool U32(uint32_t& v) { return Little(v); }
    bool U64(uint64_t& v) { return Little(v); }
    bool Id(Guid& g)
    {
        uint8_t b[16];
        if (!Raw(b, 16))
            return false;
        g = Guid::FromBytes(b);
        return true;
    }
    // Both checks come before the assignment, so a forged length allocates nothing. With 10 bytes
    // in all, 6 are left after the length, and n = 7 is refused. Comparing with the rest avoids a
    // sum that could overflow. A refusal leaves the four length bytes consumed.
    bool Bytes(std::vector<uint8_t>& out, size_t limit)
    {
        uint32_t n = 0;
        if (!U32(n) || n > limit || n > size_ - at_)
            return false;
        out.assign(data_ + at_, data_ + at_ + n);
        at_ += n;
        return true;
    }
    // The length decides where the text ends, so zero bytes inside it survive.
    bool Text(std::string& out, size_t limit)
    {
        uint32_t n = 0;
        if (!U32(n) || n > limit || n > size_ - at_)
            return false;
        out.assign(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return true;
    }
    bool AtEnd() const { return at_ == size_; }
    size_t Left() const { return size_ - at_; }

private:
    bool Raw(void* out, size_t n)
    {
        if (n > size_ - at_)
            return false;
        std::memcpy(out, data_ + at_, n);
        at_ += n;
        return true;
    }
    template <typename T> bool Little(T& v)
    {
        uint8_t b[sizeof(T)];
        if (!Raw(b, sizeof(T)))
            return false;
        v = 0;
        // Each byte is widened to T before the shift, since a u64 needs shifts up to 56. The outer
        // cast narrows the result again for u16: 34 12 gives 0x34 | 0x1200 = 0x1234.
        for (size_t i = 0; i < sizeof(T); ++i)
            v = T(v | (T(b[i]) << (8 * i)));
        return true;
    }
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void WritePlayer(Writer& w, const PlayerInfo& p)
{
    w.U32(p.id);
    w.U32(p.flags);
    w.Text(p.shortName);
    w.Text(p.longName);
    w.Bytes(p.data.data(), p.data.size());
}

// && runs left to right, so this order is the wire order and must match WritePlayer.
bool ReadPlayer(Reader& r, PlayerInfo& p)
{
    return r.U32(p.id) && r.U32(p.flags) && r.Text(p.shortName, kMaxName) && r.Text(p.longName, kMaxName) &&
           r.Bytes(p.data, kMaxPlayerData);
}

} // namespace

// Limits are not checked here: an overlong field is written as it is, and the receiver's Decode
// refuses the whole packet.
std::vector<uint8_t> Encode(const Packet& p)
{
    Writer w;
    w.U8(p.kind);
    switch (p.kind) {
    case kJoin:
        w.Id(p.application);
        w.Id(p.instance);
        w.Text(p.password);
        break;
    case kJoinReply:
        w.U8(p.result);
        w.U32(p.id);
        w.U64(p.token);
        w.U32(p.hostId);
        w.U32(p.nextId);
        w.U32(p.sessionFlags);
        w.U32(p.maxPlayers);
        w.Text(p.text);
        w.U32(uint32_t(p.nodes.size()));
        // Written field by field, an entry takes 4 + 4 + 2 + 8 = 18 bytes, with no struct padding.
        for (const NodeInfo& n : p.nodes) {
            w.U32(n.id);
            w.U32(n.ipv4);
            w.U16(n.port);
            w.U64(n.token);
        }
        w.U32(uint32_t(p.players.size()));
        for (const PlayerInfo& pl : p.players)
            WritePlayer(w, pl);
        break;
    case kNodeAdded:
    case kHello:
        w.Id(p.instance);
        w.U32(p.id);
        w.U64(p.token);
        break;
    case kHelloAck:
        break;
    case kCreatePlayer:
    case kSetData:
        // With no player given, a default one is written, so the packet keeps a shape that Decode
        // can read.
        WritePlayer(w, p.players.empty() ? PlayerInfo{} : p.players[0]);
        break;
    case kDestroyPlayer:
    case kKick:
        w.U32(p.id);
        break;
    case kChat:
        w.U32(p.id);
        w.U32(p.to);
        w.Text(p.text);
        break;
    case kMessage:
        w.U32(p.id);
        w.U32(p.to);
        w.U32(p.messageId);
        w.Bytes(p.payload.data(), p.payload.size());
        break;
    case kAck:
        w.U32(p.messageId);
        break;
    case kSessionDesc:
        w.U32(p.sessionFlags);
        w.U32(p.maxPlayers);
        w.Text(p.text);
        break;
    }
    return w.Take();
}

// On false the contents of p must not be used: it may be partly filled, or untouched if even the
// kind byte was absent.
bool Decode(const uint8_t* data, size_t size, Packet& p)
{
    Reader r(data, size);
    uint8_t kind = 0;
    if (!r.U8(kind))
        return false;
    // A reused packet must be cleared, because the lists below are appended to.
    p = Packet{};
    p.kind = Kind(kind);
    bool ok = false;
    switch (kind) {
    case kJoin:
        ok = r.Id(p.application) && r.Id(p.instance) && r.Text(p.password, kMaxPassword);
        break;
    case kJoinReply: {
        uint32_t nodes = 0, players = 0;
        ok = r.U8(p.result) && r.U32(p.id) && r.U64(p.token) && r.U32(p.hostId) && r.U32(p.nextId) &&
             r.U32(p.sessionFlags) && r.U32(p.maxPlayers) && r.Text(p.text, kMaxSessionName) && r.U32(nodes) &&
             nodes <= kMaxNodes;
        // The count is already bounded, and ok in the condition ends the loop at the first entry
        // that fails: a count of 64 with bytes for two entries stops at the third.
        for (uint32_t i = 0; ok && i < nodes; ++i) {
            NodeInfo n;
            ok = r.U32(n.id) && r.U32(n.ipv4) && r.U16(n.port) && r.U64(n.token);
            p.nodes.push_back(n);
        }
        ok = ok && r.U32(players) && players <= kMaxNodes;
        for (uint32_t i = 0; ok && i < players; ++i) {
            PlayerInfo pl;
            ok = ReadPlayer(r, pl);
            p.players.push_back(std::move(pl));
        }
        break;
    }
    case kNodeAdded:
    case kHello:
        ok = r.Id(p.instance) && r.U32(p.id) && r.U64(p.token);
        break;
    case kHelloAck:
        ok = true;
        break;
    case kCreatePlayer:
    case kSetData: {
        PlayerInfo pl;
        ok = ReadPlayer(r, pl);
        p.players.push_back(std::move(pl));
        break;
    }
    case kDestroyPlayer:
    case kKick:
        ok = r.U32(p.id);
        break;
    case kChat:
        ok = r.U32(p.id) && r.U32(p.to) && r.Text(p.text, kMaxChat);
        break;
    case kMessage:
        // An empty payload is valid; such a packet is 1 + 4 * 4 = 17 bytes.
        ok = r.U32(p.id) && r.U32(p.to) && r.U32(p.messageId) && r.Bytes(p.payload, kMaxMessage);
        break;
    case kAck:
        ok = r.U32(p.messageId);
        break;
    case kSessionDesc:
        ok = r.U32(p.sessionFlags) && r.U32(p.maxPlayers) && r.Text(p.text, kMaxSessionName);
        break;
    default:
        return false;
    }
    // Leftover bytes refuse the packet too, so a kHelloAck must be exactly one byte.
    return ok && r.AtEnd();
}

std::vector<uint8_t> EncodeQuery(const EnumQuery& q)
{
    Writer w;
    w.U32(kQueryMagic);
    w.Id(q.application);
    w.U32(q.nonce);
    return w.Take();
}

std::vector<uint8_t> EncodeReply(const EnumReply& e)
{
    Writer w;
    w.U32(kReplyMagic);
    w.U32(e.nonce);
    w.Id(e.instance);
    w.Id(e.application);
    w.U32(e.flags);
    w.U32(e.maxPlayers);
    w.U32(e.currentPlayers);
    w.U16(e.port);
    w.Text(e.name);
    return w.Take();
}

bool DecodeQuery(const uint8_t* data, size_t size, EnumQuery& q)
{
    Reader r(data, size);
    uint32_t magic = 0;
    // Only a datagram of exactly 4 + 16 + 4 = 24 bytes can pass. The magic is compared before the
    // other fields are read.
    return r.U32(magic) && magic == kQueryMagic && r.Id(q.application) && r.U32(q.nonce) && r.AtEnd();
}

bool DecodeReply(const uint8_t* data, size_t size, EnumReply& e)
{
    Reader r(data, size);
    uint32_t magic = 0;
    // The fixed part, with the name's length, is 58 bytes, so a ten-byte name makes 68. On failure
    // e may hold the fields read so far.
    return r.U32(magic) && magic == kReplyMagic && r.U32(e.nonce) && r.Id(e.instance) && r.Id(e.application) &&
           r.U32(e.flags) && r.U32(e.maxPlayers) && r.U32(e.currentPlayers) && r.U16(e.port) &&
           r.Text(e.name, kMaxSessionName) && r.AtEnd();
}

} // namespace plat::netwire
