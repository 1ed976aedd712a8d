// The handshake's binary blocks: framing, the hello and login blocks the client writes, and the two replies it
// reads. Every length a server gives is checked against what is left and against the bounds of the header.
#include "online/online_services.h"

#include "foundation/byte_reader.h"
#include "foundation/zlib_block.h"

#include <algorithm>

namespace {

// Frames and parses the handshake exchanged with the online service. Outgoing data is serialized
// by the WriteOnline functions and then wrapped by OnlineMakeBlock, which compresses it and puts a
// length in front. Incoming bytes go through OnlineBlockReader::Take until the state is Complete,
// then through Payload, and the expanded bytes go to one of the ReadOnline reply parsers. The
// order of fields in each writer and parser is the wire format itself, since no field carries a
// tag. OnlineLineReader is separate from the blocks: it cuts a byte stream into zero-terminated
// text lines.
void PutText(CByteWriter& out, const std::string& text)
{
    out.WriteU32(uint32_t(text.size()));
    out.WriteBytes(text.data(), text.size());
}

// A GUID goes out as 16 bare bytes with no length in front, which is what ReadGuid expects on the
// way in.
void PutGuid(CByteWriter& out, const plat::Guid& guid)
{
    uint8_t bytes[16];
    guid.ToBytes(bytes);
    out.WriteBytes(bytes, 16);
}

// A length-prefixed text of at most `limit` bytes; a longer one fails the reader.
bool ReadText(CByteReader& in, std::string& out, size_t limit)
{
    const uint32_t n = in.ReadU32();
    // The length is compared with the bytes left before the string is resized, so a false length
    // costs no allocation: 9 announced with 5 left fails here.
    if (!in.ok() || n > limit || n > in.remaining()) {
        in.Fail();
        return false;
    }
    out.resize(n);
    return in.ReadBytes(out.data(), n);
}

bool ReadGuid(CByteReader& in, plat::Guid& out)
{
    uint8_t bytes[16];
    if (!in.ReadBytes(bytes, 16))
        return false;
    out = plat::Guid::FromBytes(bytes);
    return true;
}

// An index list: entries of an index byte and a text, ended by the index 255.
bool ReadIndexList(CByteReader& in, std::vector<std::pair<uint8_t, std::string>>& list)
{
    list.clear();
    for (;;) {
        const uint8_t index = in.ReadU8();
        if (!in.ok())
            return false;
        if (index == 255)
            return true;
        // Tested after the end mark, so a list of exactly kOnlineMaxIndexEntries entries followed
        // by 255 is still accepted.
        if (list.size() >= kOnlineMaxIndexEntries)
            return false;
        std::string text;
        if (!ReadText(in, text, kOnlineMaxText))
            return false;
        list.emplace_back(index, std::move(text));
    }
}

bool ReadBanner(CByteReader& in, OnlineBannerField& banner)
{
    const uint32_t size = in.ReadU32();
    if (!in.ok() || size > kOnlineMaxBanner || size > in.remaining())
        return false;
    // A size of 0 does not mean an empty banner: a GUID follows in place of the image bytes, and
    // banner.bytes is left alone.
    if (size == 0)
        return ReadGuid(in, banner.guid);
    banner.bytes.resize(size);
    return in.ReadBytes(banner.bytes.data(), size);
}

} // namespace

// Returns an empty vector when compression fails, so callers can tell that from a block, which has
// at least its length field.
std::vector<uint8_t> OnlineMakeBlock(const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> stream;
    if (!ZlibCompressBlock(payload.data(), payload.size(), stream, 6))
        return {};
    CByteWriter block;
    // The length counts its own four bytes: a 100-byte stream is announced as 104. Take and
    // Payload rely on the same convention.
    block.WriteU32(uint32_t(stream.size() + 4));
    block.WriteBytes(stream.data(), stream.size());
    return block.bytes();
}

// Bytes missing up to the next boundary, first the length field and then the whole block: 4 when
// fresh, 3 after one byte, and 100 once a length of 104 is known. An expected_ of 0 means that the
// length has not been read yet.
size_t OnlineBlockReader::Wanted() const
{
    if (state_ != State::More)
        return 0;
    return expected_ == 0 ? 4 - bytes_.size() : expected_ - bytes_.size();
}

OnlineBlockReader::State OnlineBlockReader::Take(const uint8_t* data, size_t size)
{
    while (state_ == State::More && size > 0) {
        // Capping at Wanted() makes the copy stop right after the length field, so it can be
        // checked before any of the body is stored. Input beyond the block's end is not kept, so a
        // caller should offer no more than Wanted() bytes if more data may follow.
        const size_t n = std::min(size, Wanted());
        bytes_.insert(bytes_.end(), data, data + n);
        data += n;
        size -= n;
        if (expected_ == 0 && bytes_.size() == 4) {
            // The length arrives lowest byte first: 68 00 00 00 in hex gives 104.
            const uint32_t length = uint32_t(bytes_[0]) | uint32_t(bytes_[1]) << 8 | uint32_t(bytes_[2]) << 16 |
                                    uint32_t(bytes_[3]) << 24;
            if (length < kOnlineMinBlock || length > kOnlineMaxBlock) {
                state_ = State::Bad;
                break;
            }
            expected_ = length;
            bytes_.reserve(length);
        }
        if (expected_ != 0 && bytes_.size() == expected_)
            state_ = State::Complete;
    }
    return state_;
}

bool OnlineBlockReader::Payload(std::vector<uint8_t>& out) const
{
    out.clear();
    if (state_ != State::Complete || bytes_.size() <= 4)
        return false;
    size_t consumed = 0;
    // The stream must fill the block exactly. For a block of 104 bytes the expansion has to
    // consume 100; fewer means stray bytes at the end, and the block is refused.
    return ZlibExpandBlock(bytes_.data() + 4, bytes_.size() - 4, out, kOnlineMaxPayload, &consumed) &&
           consumed == bytes_.size() - 4;
}

// Needed before the next block, because Take ignores input once the state is Complete or Bad.
void OnlineBlockReader::Reset()
{
    bytes_.clear();
    expected_ = 0;
    state_ = State::More;
}

std::vector<uint8_t> WriteOnlineHello(const plat::Guid& stamp, const std::string& language)
{
    CByteWriter out;
    PutGuid(out, stamp);
    PutText(out, language);
    return out.bytes();
}

std::vector<uint8_t> WriteOnlineLoginBlock(const OnlineLoginBlock& block)
{
    CByteWriter out;
    PutText(out, block.name);
    PutText(out, block.password);
    out.WriteU32(uint32_t(block.newAccount));
    // The flag just written tells the receiver whether these account fields are present; for an
    // existing account the banner count follows it directly.
    if (block.newAccount) {
        PutText(out, block.email);
        out.WriteU32(uint32_t(block.icq));
        PutText(out, block.location);
        out.WriteU8(block.age);
        out.WriteU8(block.gender);
        PutText(out, block.description);
    }
    out.WriteU32(uint32_t(block.banners.size()));
    for (const plat::Guid& guid : block.banners)
        PutGuid(out, guid);
    return out.bytes();
}

// Gives only the sizes of the name and password, never their text, so the result can go into a
// log.
std::string DescribeOnlineLoginBlock(const OnlineLoginBlock& block)
{
    std::string text = "login block: name " + std::to_string(block.name.size()) + " bytes, password " +
                       std::to_string(block.password.size()) + " bytes";
    if (block.newAccount)
        text += ", new account";
    return text + ", " + std::to_string(block.banners.size()) + " banners";
}

bool ReadOnlineFirstReply(const uint8_t* payload, size_t size, OnlineFirstReply& out)
{
    CByteReader in(payload, size);
    // Parsed into a local and moved out at the end, so a reply that fails halfway leaves the
    // caller's object unchanged.
    OnlineFirstReply read;
    read.status = int32_t(in.ReadU32());
    // The server list has no bound of its own but the payload's.
    if (!in.ok() || !ReadText(in, read.text, kOnlineMaxPayload))
        return false;
    out = std::move(read);
    return true;
}

bool ReadOnlineLoginReply(const uint8_t* payload, size_t size, OnlineLoginReply& out)
{
    CByteReader in(payload, size);
    OnlineLoginReply read;
    read.status = int32_t(in.ReadU32());
    if (!in.ok())
        return false;
    if (read.status == 0) {
        read.address = in.ReadU32();
        if (!ReadText(in, read.textA, kOnlineMaxText) || !ReadText(in, read.textB, kOnlineMaxText) ||
            !in.ReadBytes(read.eight, 8))
            return false;
        // The counters are not checked one by one; a payload that ends among them is noticed by
        // the ok() test in ReadIndexList.
        for (int32_t& counter : read.counters)
            counter = int32_t(in.ReadU32());
        for (auto& list : read.lists)
            if (!ReadIndexList(in, list))
                return false;
        read.ownStatus = in.ReadU8();
        if (!ReadText(in, read.channel, kOnlineMaxText) || !ReadBanner(in, read.banners[0]) ||
            !ReadBanner(in, read.banners[1]))
            return false;
    } else {
        if (!ReadText(in, read.message, kOnlineMaxText))
            return false;
        // Status 1 adds a list of proposed names after the message, ended by an empty name. Other
        // nonzero statuses carry the message alone.
        if (read.status == 1)
            for (;;) {
                std::string name;
                if (!ReadText(in, name, kOnlineMaxPayload))
                    return false;
                if (name.empty())
                    break;
                read.proposals.push_back(std::move(name));
            }
    }
    out = std::move(read);
    return true;
}

// An unfinished line stays in partial_ for the next call, so lines may be split anywhere between
// reads. Finished lines are appended to what the caller already holds, and those found before an
// overlong line remain there when this returns false.
bool OnlineLineReader::Take(const uint8_t* data, size_t size, std::vector<std::string>& lines)
{
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            // The clear after the move is needed because a moved-from string has no guaranteed
            // content.
            lines.push_back(std::move(partial_));
            partial_.clear();
            continue;
        }
        // The line and its zero byte within the bound.
        if (partial_.size() + 1 >= kOnlineMaxLine)
            return false;
        partial_.push_back(char(data[i]));
    }
    return true;
}
