// The byte level of the lockstep messages: writing into a packet buffer and reading received bytes, both field
// by field in little-endian order, and the turn blocks that the host sends and a new host merges.
#include "net/net_services.h"

#include <algorithm>
#include <cstring>

void NetMessage::Begin(int32_t kind)
{
    starts_.push_back(used_);
    I32(0);
    I32(kind);
}

void NetMessage::End()
{
    if (starts_.empty())
        return;
    const int32_t start = starts_.back();
    starts_.pop_back();
    const int32_t length = used_ - start;
    for (int i = 0; i < 4; ++i)
        buffer_[size_t(start + i)] = uint8_t(uint32_t(length) >> (8 * i));
}

void NetMessage::I32(int32_t value)
{
    const uint32_t v = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Bytes(bytes, 4);
}

void NetMessage::U8(uint8_t value)
{
    Bytes(&value, 1);
}

void NetMessage::Bytes(const uint8_t* data, size_t size)
{
    if (buffer_.size() < size_t(used_) + size)
        buffer_.resize(std::max(buffer_.size() * 2, size_t(used_) + size));
    if (size)
        std::memcpy(buffer_.data() + used_, data, size);
    used_ += int32_t(size);
}

int32_t NetReader::I32()
{
    const uint8_t* p = Bytes(4);
    return p ? int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) : 0;
}

uint8_t NetReader::U8()
{
    const uint8_t* p = Bytes(1);
    return p ? *p : 0;
}

const uint8_t* NetReader::Bytes(size_t size)
{
    if (!ok_ || size > size_ - pos_) {
        ok_ = false;
        return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += size;
    return p;
}

int32_t NetTurnBlockSize(const std::vector<NetTurnEntry>& queue, size_t first, size_t last)
{
    int32_t size = 8;
    for (size_t i = first; i < last; ++i)
        size += 9 + int32_t(queue[i].bytes.size());
    return size;
}

void NetWriteTurnBlock(NetMessage& out, std::vector<NetTurnEntry>& queue, size_t first, size_t last, bool countSend)
{
    out.Begin(NetEntryNumber(queue[first].turn));
    for (size_t i = first; i < last; ++i) {
        NetTurnEntry& e = queue[i];
        out.I32(9 + int32_t(e.bytes.size()));
        out.I32(e.sequence);
        out.U8(e.slot);
        out.Bytes(e.bytes.data(), e.bytes.size());
        e.turn = NetEntryNumber(e.turn);
        if (countSend && (e.slot >> 4) < 15)
            e.slot = uint8_t(e.slot + 0x10);
    }
    out.End();
}

NetTurnBlockResult NetInsertTurnBlock(int32_t turn, NetReader& in, uint16_t confirmed,
                                      const std::function<void(const NetTurnEntry&)>& inserted)
{
    CNetSession* s = NetSession();
    // Every turn that is older than the current one has run here already: a late copy of it would only be run
    // twice or shift the run position.
    if (turn > kNetMaxNumber)
        return NetTurnBlockResult::Malformed;
    if (turn < 1 || turn < s->currentTurn)
        return NetTurnBlockResult::Refused;
    auto at = std::find_if(s->turns.begin(), s->turns.end(),
                           [turn](const NetTurnEntry& e) { return NetEntryNumber(e.turn) >= turn; });
    if (at != s->turns.end() && NetEntryNumber(at->turn) == turn)
        return NetTurnBlockResult::Refused;
    // Read the whole block first: a malformed one leaves the queue as it was.
    std::vector<NetTurnEntry> entries;
    while (in.Left() > 0) {
        const int32_t length = in.I32();
        if (length < 9 || size_t(length - 4) > in.Left())
            return NetTurnBlockResult::Malformed;
        NetTurnEntry e;
        e.turn = turn;
        e.confirmed = confirmed;
        e.sequence = in.I32();
        e.slot = in.U8() & 0x0F;
        const uint8_t* bytes = in.Bytes(size_t(length - 9));
        // A block number is counted on from (a new host numbers on from the highest it holds).
        if (!in.Ok() || e.sequence > kNetMaxNumber)
            return NetTurnBlockResult::Malformed;
        e.bytes.assign(bytes, bytes + (length - 9));
        entries.push_back(std::move(e));
    }
    if (entries.empty())
        return NetTurnBlockResult::Malformed;
    const size_t index = size_t(at - s->turns.begin());
    s->turns.insert(s->turns.begin() + ptrdiff_t(index), entries.begin(), entries.end());
    for (const NetTurnEntry& e : entries)
        if (inserted)
            inserted(e);
    return NetTurnBlockResult::Inserted;
}
