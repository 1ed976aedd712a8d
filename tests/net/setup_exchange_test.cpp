// The setup exchange's player data: the exact bytes of every request kind and of the publications, their round
// trips through zlib, the bounds that drop a peer's block whole, what the host reads for whom, and the seating
// of players in slots.
#include "foundation/memory_stream.h"
#include "net/lockstep_machines.h"
#include "net/net_services.h"
#include "net/net_setup.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace setup_exchange_test {

using Bytes = std::vector<uint8_t>;

// Sixteen consecutive byte values from the seed on, so Filled(0x40) holds 0x40 to 0x4F. Guid()
// below appends the same sixteen bytes for the same seed, which lets a test set a GUID in a struct
// and spell out its expected bytes from one number.
plat::Guid Filled(uint8_t seed)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(seed + i);
    return plat::Guid::FromBytes(bytes);
}

// Low byte first. The cast to unsigned before the shift makes negative values well defined: -7
// becomes F9 FF FF FF.
void I32(Bytes& out, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

// The sixteen bytes go in bare, without a length in front.
void Guid(Bytes& out, uint8_t seed)
{
    for (int i = 0; i < 16; ++i)
        out.push_back(uint8_t(seed + i));
}

// A length of four bytes, then the characters without a terminating zero. An empty text is
// therefore just four zero bytes.
void Text(Bytes& out, const std::string& text)
{
    I32(out, int32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Packs hand-made bytes as a peer would send them, so the bad cases can carry contents that the
// real writers refuse to produce.
Bytes Deflate(const Bytes& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    // The size goes in as the room in the buffer and comes back as the bytes used, hence the
    // resize after it.
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), uLong(raw.size()), 6), Z_OK);
    out.resize(size);
    return out;
}

// Unpacks with the bound for publications even when the block is a request. The tests compare
// unpacked bytes, so they do not depend on how zlib happened to pack them.
Bytes Inflated(const Bytes& block)
{
    Bytes out;
    EXPECT_TRUE(InflateSetupBlock(block.data(), block.size(), kSetupMaxPublication, out));
    return out;
}

// The record as its own Write produces it. Tests that compare against this check what surrounds
// the record byte by byte, but not the layout inside it. The bytes also depend on ProgramStamp and
// SetupSerial at the time of the call, so both must hold the same values when two results are
// compared.
Bytes RecordBytes(const MultiplayerGameInfo& info)
{
    void* block = nullptr;
    int32_t size = 0;
    {
        // The stream fills in block and size through the pointers. They are used only after Close
        // and the end of this scope, and the memory is then released here with free.
        CMemoryStream out(&block, &size, kStreamWrite);
        info.Write(out);
        out.Close();
    }
    Bytes bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    std::free(block);
    return bytes;
}

// The sender has four different bytes, so a swapped byte order shows up in the comparison. All
// other fields keep their defaults.
SetupRequest Request(int32_t kind)
{
    SetupRequest r;
    r.sender = 0x01020304;
    r.kind = kind;
    return r;
}

// Each case gives a request and only its payload. The loop puts the common head of sender and kind
// before it, compares the unpacked block byte for byte and then reads the block back.
TEST(SetupRequestBytes, EveryKindHasItsLayoutAndReadsBack)
{
    struct Case
    {
        const char* name;
        SetupRequest request;
        Bytes payload;
    };
    std::vector<Case> cases;
    {
        SetupRequest r = Request(kSetupRequestSlot);
        r.slot = 3;
        r.race = 5;
        cases.push_back({"slot", r, {3, 5}});
        // No race travels as the byte 255, since the payload has one byte for the slot and one for
        // the race.
        r.race = kSetupNoRace;
        cases.push_back({"slot without race", r, {3, 255}});
    }
    {
        SetupRequest r = Request(kSetupRequestFile);
        r.guid = Filled(0x40);
        r.fileKind = 4;
        Bytes p;
        Guid(p, 0x40);
        I32(p, 4);
        cases.push_back({"file", r, p});
    }
    // These three kinds share one layout, a single 32-bit value. A negative one shows that the
    // sign survives the trip.
    for (int32_t kind : {kSetupRequestReceive, kSetupRequestBannerSend, kSetupRequestReady}) {
        SetupRequest r = Request(kind);
        r.value = -7;
        Bytes p;
        I32(p, -7);
        cases.push_back({"one value", r, p});
    }
    cases.push_back({"stop downloads", Request(kSetupRequestStopDownloads), {}});
    {
        SetupRequest r = Request(kSetupRequestBanners);
        // An empty list still carries its count, so the payload is four zero bytes and not
        // nothing.
        cases.push_back({"no banners", r, {0, 0, 0, 0}});
        Bytes p;
        // The longest list that is allowed. One more is refused on reading, as the bad requests
        // below show.
        I32(p, kSetupMaxBannerGuids);
        for (int i = 0; i < kSetupMaxBannerGuids; ++i) {
            r.guids.push_back(Filled(uint8_t(i)));
            Guid(p, uint8_t(i));
        }
        cases.push_back({"64 banners", r, p});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = WriteSetupRequest(c.request);
        ASSERT_GE(block.size(), 2u);
        EXPECT_EQ(block[0], 0x78); // a zlib stream
        Bytes expected;
        I32(expected, 0x01020304);
        I32(expected, c.request.kind);
        expected.insert(expected.end(), c.payload.begin(), c.payload.end());
        EXPECT_EQ(Inflated(block), expected);
        // Starts from defaults, and the requests above also leave at their defaults the fields
        // their kind does not use. The comparisons thus also catch a reader that fills a field the
        // kind does not carry.
        SetupRequest back;
        ASSERT_TRUE(ReadSetupRequest(block.data(), block.size(), back));
        EXPECT_EQ(back.sender, c.request.sender);
        EXPECT_EQ(back.kind, c.request.kind);
        EXPECT_EQ(back.slot, c.request.slot);
        EXPECT_EQ(back.race, c.request.race);
        EXPECT_EQ(back.guid, c.request.guid);
        EXPECT_EQ(back.fileKind, c.request.fileKind);
        EXPECT_EQ(back.value, c.request.value);
        EXPECT_EQ(back.guids, c.request.guids);
    }
}

TEST(SetupRequestBytes, ABannerListPastTheBoundIsCutOnWriting)
{
    SetupRequest r = Request(kSetupRequestBanners);
    // Six more than the bound of 64. The writer has to cut the list and its count together,
    // because a reader drops a block that counts 65 as a whole and the request would be lost.
    r.guids.assign(70, Filled(1));
    const Bytes block = WriteSetupRequest(r);
    SetupRequest back;
    ASSERT_TRUE(ReadSetupRequest(block.data(), block.size(), back));
    EXPECT_EQ(back.guids.size(), size_t(kSetupMaxBannerGuids));
}

TEST(SetupRequestBytes, BadRequestsAreDroppedWhole)
{
    // Only the sender and the kind. Each case adds its own faulty payload, so the head is not what
    // gets it refused.
    auto head = [](int32_t kind) {
        Bytes b;
        I32(b, 9);
        I32(b, kind);
        return b;
    };
    struct Case
    {
        const char* name;
        Bytes block;
    };
    std::vector<Case> cases;
    {
        Bytes b = head(kSetupRequestBanners);
        I32(b, kSetupMaxBannerGuids + 1);
        // The loop runs to the bound inclusive and appends 65 GUIDs. Count and data agree, which
        // leaves the bound as the only reason to refuse the block.
        for (int i = 0; i <= kSetupMaxBannerGuids; ++i)
            Guid(b, 1);
        cases.push_back({"65 banners", Deflate(b)});
    }
    {
        Bytes b = head(kSetupRequestBanners);
        I32(b, -1);
        cases.push_back({"negative banner count", Deflate(b)});
    }
    {
        Bytes b = head(kSetupRequestBanners);
        // Two are announced and one follows, so the reader runs out of bytes in the second GUID.
        I32(b, 2);
        Guid(b, 1);
        cases.push_back({"fewer banners than counted", Deflate(b)});
    }
    cases.push_back({"unknown kind", Deflate(head(3))});
    {
        Bytes b = head(kSetupRequestSlot);
        b.push_back(2);
        // The slot is an ordinary one and the length is right; only the race is out of range. The
        // good cases above use 5 and 255.
        b.push_back(7);
        cases.push_back({"race 7", Deflate(b)});
    }
    {
        Bytes b = head(kSetupRequestReady);
        I32(b, 0);
        // The payload must end exactly where its kind says. Four bytes of value are complete here
        // and the fifth has no place.
        b.push_back(0);
        cases.push_back({"a byte too many", Deflate(b)});
    }
    {
        Bytes b = head(kSetupRequestReady);
        b.push_back(0);
        cases.push_back({"short payload", Deflate(b)});
    }
    // Just the four bytes of the sender.
    cases.push_back({"no kind", Deflate({1, 0, 0, 0})});
    {
        Bytes b = WriteSetupRequest(Request(kSetupRequestStopDownloads));
        // A zlib stream ends with a checksum of four bytes. Cutting three leaves the packed data
        // whole but the checksum incomplete, and that alone has to be enough to refuse it.
        b.resize(b.size() - 3);
        cases.push_back({"cut-off stream", b});
    }
    {
        Bytes b = WriteSetupRequest(Request(kSetupRequestStopDownloads));
        // Changes a byte in the middle and the last byte, which belongs to the checksum. A reader
        // may fail either while unpacking or at the final comparison.
        b[b.size() / 2] ^= 0x5A;
        b[b.size() - 1] ^= 0x5A;
        cases.push_back({"corrupt stream", b});
    }
    // The low four bits of the first byte name the method in a zlib header and must be 8; here
    // they are 1.
    cases.push_back({"not zlib", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
    cases.push_back({"empty", {}});
    {
        Bytes b = head(kSetupRequestBanners);
        // Zeros up to one byte past the bound. They pack into a small block, so the limit has to
        // be applied to the unpacked size while inflating and not to the size that arrived.
        b.resize(size_t(kSetupMaxRequest) + 1, 0);
        cases.push_back({"inflates past the bound", Deflate(b)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target already holds a valid request. A reader that wrote into it before finishing
        // its checks would change the kind or the value.
        SetupRequest kept = Request(kSetupRequestReady);
        kept.value = 77;
        EXPECT_FALSE(ReadSetupRequest(c.block.data(), c.block.size(), kept));
        EXPECT_EQ(kept.value, 77);
        EXPECT_EQ(kept.kind, kSetupRequestReady);
    }
}

// A publication with each of the five operations once. Every operation sets only the fields its
// own layout carries, since anything else would be lost on the way and differ after reading back.
SetupPublication Ordinary()
{
    SetupPublication p;
    p.info.flags = kSetupRandomPositions | kSetupCommandCheckFiles;
    p.info.computerCount = 1;
    p.info.scriptData = {1, 2, 3};
    p.info.guids = {Filled(0x10), Filled(0x20), Filled(0x30), Filled(0x40)};
    for (int32_t k = 0; k < kSetupSlots; ++k) {
        // A seated player is written as 256 plus his place in the name list. The first four slots
        // become 256, 257, 256, 257 and so use both names; the others are -1.
        p.info.slots[k] = k < 4 ? 256 + k % 2 : -1;
        p.info.races[k] = uint8_t(k % 7);
    }
    // The second name is empty on purpose: the list is ended by an id of 0, not by an empty name.
    p.names = {{5, "Host"}, {9, ""}};
    SetupOperation op;
    op.player = 9;
    op.op = kSetupOpSendFile;
    op.transferId = 12;
    op.kind = 0x81;
    op.name = "Duel";
    p.operations.push_back(op);
    // Clears what the previous operation left. Without this the banner request would still hold
    // transfer 12, which its layout does not write, and the comparison after reading would fail.
    op = {};
    op.player = 9;
    op.op = kSetupOpWantBanner;
    op.guid = Filled(0x50);
    p.operations.push_back(op);
    op = {};
    op.player = 5;
    op.op = kSetupOpSendData;
    op.transferId = 13;
    p.operations.push_back(op);
    op = {};
    op.player = 9;
    op.op = kSetupOpSendAgain;
    op.transferId = 14;
    op.kind = 2;
    op.guid = Filled(0x60);
    op.name = "Isle";
    p.operations.push_back(op);
    op = {};
    op.player = 9;
    op.op = kSetupOpBannerList;
    p.operations.push_back(op);
    return p;
}

// The tail is spelled out by hand: pairs of id and name up to an id of 0, then operations up to a
// player of 0, then three timing values if the start command is set. The record in front of it
// comes from RecordBytes.
TEST(SetupPublicationBytes, EachVariantHasItsLayoutAndReadsBack)
{
    // Reading a publication overwrites these globals, and other tests of the process use them too.
    // The old stamp is put back at the end.
    const plat::Guid oldStamp = ProgramStamp;
    ProgramStamp = Filled(0xA0);
    SetupSerial = 41;

    struct Case
    {
        const char* name;
        SetupPublication publication;
        Bytes tail; // what follows the record
    };
    std::vector<Case> cases;
    {
        Bytes t;
        I32(t, 5);
        Text(t, "Host");
        I32(t, 9);
        Text(t, "");
        I32(t, 0);
        // One line for each operation: the player, the number of the operation, then the fields of
        // that operation. The numbers 1 to 5 match the order in which Ordinary() adds them.
        I32(t, 9), I32(t, 1), I32(t, 12), I32(t, 0x81), Text(t, "Duel");
        I32(t, 9), I32(t, 2), Guid(t, 0x50);
        I32(t, 5), I32(t, 3), I32(t, 13);
        I32(t, 9), I32(t, 4), I32(t, 14), I32(t, 2), Guid(t, 0x60), Text(t, "Isle");
        I32(t, 9), I32(t, 5);
        // A player of 0 ends the operations.
        I32(t, 0);
        cases.push_back({"ordinary", Ordinary(), t});
    }
    {
        SetupPublication p;
        p.names = {{1, "Host"}};
        Bytes t;
        I32(t, 1), Text(t, "Host"), I32(t, 0), I32(t, 0);
        cases.push_back({"initial", p, t});
    }
    {
        SetupPublication p;
        p.info.flags = kSetupCommandCancel;
        // Two zero values: one ends the empty name list, the other the empty list of operations.
        cases.push_back({"cancel", p, {0, 0, 0, 0, 0, 0, 0, 0}});
    }
    {
        SetupPublication p = Ordinary();
        // The start flag is what makes the three timing values part of the layout. The other cases
        // leave these fields at their defaults, and nothing follows their operations.
        p.info.flags = kSetupRandomPositions | kSetupCommandStart;
        p.operations.clear();
        p.sendCountdownReload = 40;
        p.ticksPerTurn = 5;
        p.tickRate = 100;
        Bytes t;
        I32(t, 5), Text(t, "Host"), I32(t, 9), Text(t, ""), I32(t, 0);
        // The first zero ends the empty operation list; the reload, the ticks per turn and the
        // tick rate follow in this order.
        I32(t, 0), I32(t, 40), I32(t, 5), I32(t, 100);
        cases.push_back({"start", p, t});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = WriteSetupPublication(c.publication);
        ASSERT_GE(block.size(), 2u);
        EXPECT_EQ(block[0], 0x78);
        // Taken while stamp and serial are still those the block was written with, since both are
        // inside the record.
        Bytes expected = RecordBytes(c.publication.info);
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(Inflated(block), expected);

        // Cleared so that the values found after reading can only have come from the block.
        ProgramStamp = plat::Guid{};
        SetupSerial = 0;
        SetupPublication back;
        ASSERT_TRUE(ReadSetupPublication(block.data(), block.size(), back));
        EXPECT_EQ(ProgramStamp, Filled(0xA0));
        EXPECT_EQ(SetupSerial, 41);
        // Set again by hand rather than trusting the read, so that a failed expectation does not
        // spoil the record comparison below or the next case.
        ProgramStamp = Filled(0xA0);
        SetupSerial = 41;
        EXPECT_EQ(RecordBytes(back.info), RecordBytes(c.publication.info));
        // Stops the test when the counts differ, because the loop indexes both lists by the count
        // of one.
        ASSERT_EQ(back.names.size(), c.publication.names.size());
        for (size_t i = 0; i < back.names.size(); ++i) {
            EXPECT_EQ(back.names[i].id, c.publication.names[i].id);
            EXPECT_EQ(back.names[i].name, c.publication.names[i].name);
        }
        ASSERT_EQ(back.operations.size(), c.publication.operations.size());
        for (size_t i = 0; i < back.operations.size(); ++i) {
            const SetupOperation& a = back.operations[i];
            const SetupOperation& b = c.publication.operations[i];
            EXPECT_EQ(a.player, b.player);
            EXPECT_EQ(a.op, b.op);
            EXPECT_EQ(a.transferId, b.transferId);
            EXPECT_EQ(a.kind, b.kind);
            EXPECT_EQ(a.guid, b.guid);
            EXPECT_EQ(a.name, b.name);
        }
        EXPECT_EQ(back.sendCountdownReload, c.publication.sendCountdownReload);
        EXPECT_EQ(back.ticksPerTurn, c.publication.ticksPerTurn);
        EXPECT_EQ(back.tickRate, c.publication.tickRate);
    }
    ProgramStamp = oldStamp;
    SetupSerial = 0;
}

// The record is made under one stamp and serial, then the globals get different ones. A reader
// that took over either before the whole block had passed its checks would leave 0xA0 or 3 behind
// instead of 0xB0 and 8.
TEST(SetupPublicationBytes, BadPublicationsAreDroppedAndLeaveStampAndSerial)
{
    const plat::Guid oldStamp = ProgramStamp;
    ProgramStamp = Filled(0xA0);
    SetupSerial = 3;
    const Bytes record = RecordBytes(MultiplayerGameInfo{});
    ProgramStamp = Filled(0xB0);
    SetupSerial = 8;
    // A valid record with a tail of the caller's choice. Its flags are the defaults, so no timing
    // is expected after the operations.
    auto with = [&](const Bytes& tail) {
        Bytes b = record;
        b.insert(b.end(), tail.begin(), tail.end());
        return Deflate(b);
    };
    struct Case
    {
        const char* name;
        Bytes block;
    };
    std::vector<Case> cases;
    {
        Bytes t;
        // The bound is 259, so this is one byte too long. The bytes really follow and both lists
        // end properly, which leaves the length as the only fault.
        I32(t, 1), Text(t, std::string(size_t(kSetupMaxNameBytes) + 1, 'n')), I32(t, 0), I32(t, 0);
        cases.push_back({"name of 260 bytes", with(t)});
    }
    {
        Bytes t;
        // Must be refused as a signed number; taken as unsigned it would be a length of over four
        // billion.
        I32(t, 1), I32(t, -1), I32(t, 0), I32(t, 0);
        cases.push_back({"negative name length", with(t)});
    }
    {
        Bytes t;
        // The length is also above the bound for names, and none of the announced bytes follow.
        I32(t, 1), I32(t, 1000);
        cases.push_back({"name past the end", with(t)});
    }
    {
        Bytes t;
        // The names end at once; then player 9 asks for operation 6, and the known ones are 1 to
        // 5.
        I32(t, 0), I32(t, 9), I32(t, 6), I32(t, 0);
        cases.push_back({"unknown operation", with(t)});
    }
    {
        Bytes t;
        // Operation 1 with transfer 1 and kind 1. The names of files inside operations are bounded
        // as well, not only those of players.
        I32(t, 0), I32(t, 9), I32(t, 1), I32(t, 1), I32(t, 1), Text(t, std::string(300, 'x')), I32(t, 0);
        cases.push_back({"operation name of 300 bytes", with(t)});
    }
    {
        Bytes t;
        // The zero ends the names. The operations need an end of their own even when there are
        // none.
        I32(t, 0);
        cases.push_back({"no operation list", with(t)});
    }
    {
        Bytes t;
        // Both lists are ended by the first two values, so the third is left over.
        I32(t, 0), I32(t, 0), I32(t, 0);
        cases.push_back({"bytes after the end", with(t)});
    }
    {
        Bytes t;
        I32(t, 0), I32(t, 0);
        Bytes b = record;
        b.insert(b.end(), t.begin(), t.end());
        // Pads a valid publication with zeros to one byte over the limit. The packed block stays
        // small.
        b.resize(size_t(kSetupMaxPublication) + 1, 0);
        cases.push_back({"inflates past 64 KB", Deflate(b)});
    }
    {
        Bytes b = record;
        // Patches the flags inside the finished bytes, so the offset has to follow if the layout
        // of the record changes.
        b[20] = kSetupCommandStart; // the start command wants the timing
        Bytes t;
        // Both lists are ended, and of the three timing values only the first is there.
        I32(t, 0), I32(t, 0), I32(t, 40);
        b.insert(b.end(), t.begin(), t.end());
        cases.push_back({"start without all its timing", Deflate(b)});
    }
    {
        Bytes b(record.begin(), record.end() - 2);
        cases.push_back({"short record", Deflate(b)});
    }
    {
        Bytes t;
        I32(t, 0), I32(t, 0);
        Bytes b = with(t);
        // Removes exactly the checksum at the end of the zlib stream. The packed data is complete,
        // yet the block must not be accepted without it.
        b.resize(b.size() - 4);
        cases.push_back({"cut-off stream", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupPublication kept;
        kept.names = {{4, "kept"}};
        EXPECT_FALSE(ReadSetupPublication(c.block.data(), c.block.size(), kept));
        ASSERT_EQ(kept.names.size(), 1u);
        EXPECT_EQ(kept.names[0].name, "kept");
        EXPECT_EQ(ProgramStamp, Filled(0xB0));
        EXPECT_EQ(SetupSerial, 8);
    }
    {
        // The counterpart to the first case: 259 bytes are still accepted, which also shows that
        // the helper builds readable blocks. It has to come after the loop, because a successful
        // read replaces the stamp and serial the loop checks.
        Bytes t;
        I32(t, 1), Text(t, std::string(size_t(kSetupMaxNameBytes), 'n')), I32(t, 0), I32(t, 0);
        SetupPublication longest;
        const Bytes block = with(t);
        ASSERT_TRUE(ReadSetupPublication(block.data(), block.size(), longest));
        EXPECT_EQ(longest.names.at(0).name.size(), size_t(kSetupMaxNameBytes));
    }
    ProgramStamp = oldStamp;
    SetupSerial = 0;
}

// The host seats players in its slots; the table of a bare session object knows who exists.
class SetupSeats : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the ids matter here. No network is involved; seating a player just has to find him
        // in this table.
        for (plat::NetId id : {1u, 2u, 3u}) {
            NetPlayerEntry e;
            e.id = id;
            session_.players.push_back(e);
        }
        NetMakeCurrent(&session_);
    }
    // The session is a member of the fixture, so the global pointer to it must be gone before the
    // fixture is destroyed.
    void TearDown() override { NetMakeCurrent(nullptr); }
    CNetSession session_;
};

// A move first clears every seat the player holds, then takes the wanted slot if its value is 0,
// or else the first slot that is 0. In the fourth case player 2 wants slot 1, which player 3
// holds; slot 0 is not open either, so he gets slot 2.
TEST_F(SetupSeats, MovePlayerToSlotKeepsOneSeatPerPlayer)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> values, ids; // the first slots; the rest are -1
        int32_t player, slot;
        std::vector<int32_t> wantValues, wantIds;
    };
    const std::vector<Case> cases = {
        {"open slot", {0, 0, 0}, {0, 0, 0}, 2, 1, {0, 256, 0}, {0, 2, 0}},
        {"moves and leaves the old seat", {256, 0, 0}, {2, 0, 0}, 2, 2, {0, 0, 256}, {0, 0, 2}},
        {"both of two seats cleared", {256, 256, 0}, {2, 2, 0}, 2, 2, {0, 0, 256}, {0, 0, 2}},
        {"taken slot gives the first open", {1, 256, 0, 0}, {0, 3, 0, 0}, 2, 1, {1, 256, 256, 0}, {0, 3, 2, 0}},
        {"computer slot gives the first open", {5, 0}, {0, 0}, 1, 0, {5, 256}, {0, 1}},
        {"slot beyond the 15", {1, 0}, {0, 0}, 2, 200, {1, 256}, {0, 2}},
        {"no open slot: stays unseated", {256, 1}, {3, 0}, 2, 1, {256, 1}, {3, 0}},
        {"negative slot only unseats", {256, 0}, {3, 0}, 3, -1, {0, 0}, {0, 0}},
        {"unknown player is not seated", {0, 0}, {0, 0}, 9, 0, {0, 0}, {0, 0}},
        {"player 0 changes nothing", {0, 256}, {0, 1}, 0, 0, {0, 256}, {0, 1}},
    };
    // One state serves all cases, which works because the loop rewrites every slot before each
    // move.
    GameSetupState state;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t k = 0; k < kSetupSlots; ++k) {
            // Slots a case does not name get -1. They must not count as open, which is why a
            // player can end up without a seat and why the loop at the end expects them unchanged.
            state.slotValues[k] = size_t(k) < c.values.size() ? c.values[size_t(k)] : -1;
            state.slotPlayerIds[k] = size_t(k) < c.ids.size() ? c.ids[size_t(k)] : 0;
        }
        state.MovePlayerToSlot(nullptr, c.player, c.slot, 2);
        for (size_t k = 0; k < c.wantValues.size(); ++k) {
            EXPECT_EQ(state.slotValues[k], c.wantValues[k]) << "slot " << k;
            EXPECT_EQ(state.slotPlayerIds[k], c.wantIds[k]) << "slot " << k;
        }
        for (size_t k = c.wantValues.size(); k < size_t(kSetupSlots); ++k)
            EXPECT_EQ(state.slotValues[k], -1);
    }
}

// Host and client over the session layer on 127.0.0.1.
TEST(SetupExchangeSessions, HostPublishesFirstAndReadsRequestsForTheirRealSender)
{
    // Machine 0 is the host and machine 1 the client. Activate chooses whose session the Net
    // functions work on, so it has to precede each group of calls for one side.
    lockstep_machines::Machines m(2);
    // The host's first publication: an empty record and the host alone.
    m.Activate(1);
    {
        Bytes block(4096);
        const uint32_t size = NetGetHostData(block.data(), uint32_t(block.size()));
        ASSERT_GT(size, 0u);
        SetupPublication first;
        ASSERT_TRUE(ReadSetupPublication(block.data(), size, first));
        EXPECT_EQ(first.info.flags, 0);
        EXPECT_TRUE(first.info.guids.empty());
        ASSERT_EQ(first.names.size(), 1u);
        EXPECT_EQ(first.names[0].id, int32_t(m.Session(0).ownId));
        EXPECT_TRUE(first.operations.empty());
    }
    const plat::NetId clientId = m.Session(1).ownId;
    const plat::NetId hostId = m.Session(0).ownId;

    // A request written for the host's id acts for the client who set it.
    SetupRequest forged = Request(kSetupRequestSlot);
    forged.sender = int32_t(hostId);
    forged.slot = 4;
    const Bytes block = WriteSetupRequest(forged);
    ASSERT_EQ(NetSetOwnData(block.data(), uint32_t(block.size())), 1);
    // The table flags a newcomer as changed before his data comes: wait for the data itself.
    SetupRequest read;
    // Looked up again after each step, since the entry of the client need not be there from the
    // start. The loop gives up after 2000 steps instead of hanging when the data does not come.
    int32_t index = -1;
    for (int i = 0; i < 2000; ++i) {
        m.Step();
        m.Activate(0);
        index = NetFindPlayer(clientId);
        if (ReadPlayerRequest(index, read))
            break;
    }
    m.Activate(0);
    // Neither missing, which would be -1, nor the entry of the host himself at 0.
    ASSERT_GT(index, 0);
    ASSERT_TRUE(ReadPlayerRequest(index, read));
    EXPECT_EQ(read.sender, int32_t(clientId));
    EXPECT_EQ(read.kind, kSetupRequestSlot);
    EXPECT_EQ(read.slot, 4);

    SetupRequest banners = Request(kSetupRequestBanners);
    // As 37 is odd, the 64 seeds are all different modulo 256: 0, 37, 74 and so on. The list thus
    // stays large when packed, which the check of the size below relies on.
    for (int i = 0; i < kSetupMaxBannerGuids; ++i)
        banners.guids.push_back(Filled(uint8_t(i * 37)));
    m.Activate(1);
    const Bytes large = WriteSetupRequest(banners);
    ASSERT_GT(large.size(), 260u);
    ASSERT_EQ(NetSetOwnData(large.data(), uint32_t(large.size())), 1);
    for (int i = 0; i < 2000; ++i) {
        m.Step();
        m.Activate(0);
        // The earlier slot request stays readable until the new data arrives, so a successful read
        // alone is not enough to end the wait.
        if (ReadPlayerRequest(index, read) && read.kind == kSetupRequestBanners)
            break;
    }
    m.Activate(0);
    ASSERT_TRUE(ReadPlayerRequest(index, read));
    EXPECT_EQ(read.kind, kSetupRequestBanners);
    EXPECT_EQ(read.guids, banners.guids);
    m.Deactivate();
}

TEST(SetupExchangeSessions, AFailedRequestLeavesTheScreen)
{
    // No session: the data cannot be set.
    NetMakeCurrent(nullptr);
    // With no current session the send cannot succeed. The flags are compared as a whole, so the
    // earlier kSetupChanged must be gone and not merely joined by the failure.
    GameSetupState state;
    state.SetupFlags = kSetupChanged;
    EXPECT_EQ(state.SendRequest(kSetupRequestReady, nullptr, SetupRequest{}), 0);
    EXPECT_EQ(state.SetupFlags, kSetupFailed);
    EXPECT_EQ(state.exitAnswer, 6);
}

// Seeds of the fuzz targets; regenerate with
//   VANTREL_SEED_DIR=tests/fuzz/corpus build/dev/tests/test_net --gtest_also_run_disabled_tests
//   --gtest_filter='SetupExchangeSeeds.*'
void Save(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const char* root = std::getenv("VANTREL_SEED_DIR");
    // Ends only this function, not the test that calls it, so without the variable each call
    // reports its own failure and writes nothing.
    ASSERT_NE(root, nullptr) << "set VANTREL_SEED_DIR";
    auto folder = std::filesystem::path(root) / target;
    std::filesystem::create_directories(folder);
    // The stream is a temporary and is closed at the end of the statement. Binary mode keeps the
    // bytes as they are on platforms that would translate line ends.
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The prefix of the name makes the test runner skip it unless disabled tests are asked for, so an
// ordinary run writes no files. There is one seed for each shape of payload, which gives a fuzzer
// a start in every branch of the layout.
TEST(SetupExchangeSeeds, DISABLED_Write)
{
    SetupRequest slot = Request(kSetupRequestSlot);
    slot.slot = 2;
    slot.race = 1;
    Save("setup_request", "slot.bin", WriteSetupRequest(slot));
    SetupRequest file = Request(kSetupRequestFile);
    file.guid = Filled(3);
    file.fileKind = 2;
    Save("setup_request", "file.bin", WriteSetupRequest(file));
    SetupRequest ready = Request(kSetupRequestReady);
    Save("setup_request", "ready.bin", WriteSetupRequest(ready));
    Save("setup_request", "stop.bin", WriteSetupRequest(Request(kSetupRequestStopDownloads)));
    SetupRequest banners = Request(kSetupRequestBanners);
    banners.guids = {Filled(1), Filled(2), Filled(3)};
    Save("setup_request", "banners.bin", WriteSetupRequest(banners));

    Save("setup_publication", "ordinary.bin", WriteSetupPublication(Ordinary()));
    SetupPublication initial;
    initial.names = {{1, "Host"}};
    Save("setup_publication", "initial.bin", WriteSetupPublication(initial));
    SetupPublication cancel;
    cancel.info.flags = kSetupCommandCancel;
    Save("setup_publication", "cancel.bin", WriteSetupPublication(cancel));
    SetupPublication start = Ordinary();
    // Replaces the flags of the ordinary publication, so the seed contains the timing values that
    // only a start carries.
    start.info.flags = kSetupCommandStart;
    start.operations.clear();
    start.sendCountdownReload = 40;
    start.ticksPerTurn = 5;
    start.tickRate = 100;
    Save("setup_publication", "start.bin", WriteSetupPublication(start));
}

} // namespace setup_exchange_test

namespace setup_exchange_test {

// The client's timer work against a host of the same process.
class SetupClientTicks : public ::testing::Test
{
protected:
    // The host sets a publication; the client has heard it once this returns.
    void Publish(const SetupPublication& publication, const plat::Guid& stamp)
    {
        m_.Activate(0);
        // Host and client share one ProgramStamp in this process. The foreign stamp is in place
        // only while the block is written; it is back before any step, so the client compares the
        // record with its own build.
        const plat::Guid own = ProgramStamp;
        ProgramStamp = stamp;
        const Bytes block = WriteSetupPublication(publication);
        ProgramStamp = own;
        SetData(block);
    }
    void SetData(const Bytes& block)
    {
        m_.Activate(0);
        ASSERT_EQ(NetSetOwnData(block.data(), uint32_t(block.size())), 1);
        // The time of the last host data marks the arrival. Waiting for it to change works for
        // blocks that cannot be read, too, as it looks only at the delivery.
        const uint64_t before = m_.Session(1).serverDataTime;
        for (int i = 0; i < 2000 && m_.Session(1).serverDataTime == before; ++i)
            m_.Step();
        ASSERT_NE(m_.Session(1).serverDataTime, before);
        // Leaves the client active, so a test can call ReadHostSetup or ClientTick right after
        // publishing.
        m_.Activate(1);
    }
    SetupPublication WithNames()
    {
        SetupPublication p;
        // The order matters: the slots below refer to places in this list, so 256 is the host and
        // 257 the guest.
        p.names = {{int32_t(m_.Session(0).ownId), "Host"}, {int32_t(m_.Session(1).ownId), "Guest"}};
        for (int32_t k = 0; k < kSetupSlots; ++k)
            p.info.slots[k] = k < 2 ? 256 + k : -1;
        // A screen's record always lists the game type, mission and land, if only as zero GUIDs.
        p.info.guids.assign(3, plat::Guid{});
        return p;
    }
    // What a host sets when its session starts, before its screen publishes.
    SetupPublication Initial()
    {
        // It lists no GUIDs at all, unlike the record of a screen, which has at least three.
        SetupPublication p;
        p.names = {{int32_t(m_.Session(0).ownId), "Host"}};
        return p;
    }
    lockstep_machines::Machines m_{2};
    GameSetupState state_;
};

TEST_F(SetupClientTicks, TheFirstRecordOfTheSameBuildIsTakenThenTheTableFollowsTheNames)
{
    // The stamp of the running build, so the client accepts the record and stops waiting.
    Publish(WithNames(), LookUpProgramStamp());
    EXPECT_EQ(state_.ReadHostSetup(nullptr), 1);
    EXPECT_EQ(state_.SetupFlags & kSetupWaiting, 0);
    EXPECT_NE(state_.SetupFlags, kSetupFailed);

    SetupPublication next = WithNames();
    next.names[1].name = "Renamed";
    Publish(next, LookUpProgramStamp());
    EXPECT_EQ(state_.ReadHostSetup(nullptr), 1);
    CNetSession& client = m_.Session(1);
    ASSERT_EQ(client.players.size(), 2u);
    EXPECT_EQ(client.players[1].name, "Renamed");
    // Taking over the new name also clears the mark that the table has changed, so the rename is
    // not handled twice.
    EXPECT_EQ(client.playerTableChanged, 0);
    // The record is kept as the host sent it, with the guest as 256 plus 1, separately from the
    // slots that are shown.
    EXPECT_EQ(state_.received.info.slots[1], 257);
    EXPECT_EQ(state_.received.info.slots[2], -1);
    // Without the level's files here no slot is shown.
    EXPECT_EQ(state_.slotValues[1], -1);
    m_.Deactivate();
}

TEST_F(SetupClientTicks, TheHostsInitialRecordKeepsTheWaitForTheRecordOfItsScreen)
{
    // A client may hear the record of the host's session start before the first of its screen.
    Publish(Initial(), LookUpProgramStamp());
    EXPECT_EQ(state_.ReadHostSetup(nullptr), 1);
    EXPECT_NE(state_.SetupFlags & kSetupWaiting, 0);
    EXPECT_EQ(m_.Session(1).playerTableChanged, 0);
    // A second read without a new publication must not end the wait either.
    EXPECT_EQ(state_.ReadHostSetup(nullptr), 1);
    EXPECT_NE(state_.SetupFlags & kSetupWaiting, 0);

    // The screen's record names a computer player this machine lacks: it gets his slot name ("???" until his
    // file comes) and his script's place in the start.
    SetupPublication screen = WithNames();
    screen.info.computerCount = 1;
    // Goes behind the three GUIDs that WithNames() lists, and the count of 1 says that one
    // computer player follows them. The client has to skip the first three and take just this one.
    screen.info.guids.push_back(Filled(0x42));
    Publish(screen, LookUpProgramStamp());
    EXPECT_EQ(state_.ReadHostSetup(nullptr), 1);
    EXPECT_EQ(state_.SetupFlags & kSetupWaiting, 0);
    EXPECT_EQ(state_.computerPlayers, std::vector<plat::Guid>{Filled(0x42)});
    EXPECT_EQ(state_.slotNames, std::vector<std::string>{""});
    m_.Deactivate();
}

TEST_F(SetupClientTicks, AnotherBuildsFirstRecordLeavesTheScreen)
{
    for (const bool initial : {false, true}) {
        SCOPED_TRACE(initial ? "the host's initial record" : "a record of its screen");
        // A new state each time, because the first refusal leaves its state failed and the second
        // record has to be judged as a first one again.
        GameSetupState state;
        Publish(initial ? Initial() : WithNames(), Filled(0xEE));
        EXPECT_EQ(state.ReadHostSetup(nullptr), 0);
        EXPECT_EQ(state.SetupFlags, kSetupFailed);
        EXPECT_EQ(state.exitAnswer, 6);
        // The message says why; the screen's end closes it.
        EXPECT_NE(state.messageBox, nullptr);
        state.LeaveScreen(nullptr);
        EXPECT_EQ(state.messageBox, nullptr);
    }
    m_.Deactivate();
}

TEST_F(SetupClientTicks, TheCancelCommandLeavesAndABadBlockIsDropped)
{
    Publish(WithNames(), LookUpProgramStamp());
    ASSERT_EQ(state_.ReadHostSetup(nullptr), 1);

    // Five bytes that are no zlib stream. The client must stay in the screen and keep the names it
    // had from the last good publication.
    SetData({1, 2, 3, 4, 5});
    EXPECT_EQ(state_.ReadHostSetup(nullptr), 1);
    // Still 7 here; it becomes 6 once the client leaves, as after the cancel below.
    EXPECT_EQ(state_.exitAnswer, 7);
    EXPECT_EQ(m_.Session(1).players.size(), 2u);

    SetupPublication cancel;
    cancel.info.flags = kSetupCommandCancel;
    Publish(cancel, LookUpProgramStamp());
    EXPECT_EQ(state_.ReadHostSetup(nullptr), 0);
    // A cancel ends with cleared flags, whereas a refused or lost host ends with kSetupFailed. The
    // exit answer is 6 in both, so only the flags tell them apart.
    EXPECT_EQ(state_.SetupFlags, 0);
    EXPECT_EQ(state_.exitAnswer, 6);
    m_.Deactivate();
}

TEST_F(SetupClientTicks, KeepaliveEveryThreeSecondsAndLeavingAfterFortyFiveOfSilence)
{
    SetupPublication lacking = WithNames();
    lacking.info.guids = {Filled(0x77), plat::Guid{}, plat::Guid{}}; // a game type nobody has
    Publish(lacking, LookUpProgramStamp());
    ASSERT_EQ(state_.ReadHostSetup(nullptr), 1); // the first record starts with nothing missing
    state_.ClientTick(nullptr);
    const uint64_t first = state_.lastExchange;
    EXPECT_NE(first, 0u);
    // Moves the clock of the machines by hand. After 2000 ms nothing may be sent; the further 1000
    // below make it exactly three seconds since the first exchange, and then the next one is due.
    lockstep_machines::FakeMs() += 2000;
    state_.ClientTick(nullptr);
    EXPECT_EQ(state_.lastExchange, first); // not yet due
    lockstep_machines::FakeMs() += 1000;
    state_.ClientTick(nullptr);
    EXPECT_GT(state_.lastExchange, first);

    // The host hears it for the client who sent it. The data is a state, not a queue: before it the host may
    // still hold the first keepalive, sent before the record was compared, which says nothing is missing.
    const plat::NetId clientId = m_.Session(1).ownId;
    SetupRequest read;
    bool heard = false;
    for (int i = 0; i < 2000 && !heard; ++i) {
        m_.Step();
        m_.Activate(0);
        heard = ReadPlayerRequest(NetFindPlayer(clientId), read) && read.kind == kSetupRequestReady && read.value != 0;
    }
    ASSERT_TRUE(heard);
    // Exactly the game type: the zero GUIDs for mission and land do not count as missing files.
    EXPECT_EQ(read.value, kSetupFileGameType);
    EXPECT_EQ(read.sender, int32_t(clientId));

    // The loop above left the host active, and the tick below belongs to the client.
    m_.Activate(1);
    EXPECT_NE(state_.SetupFlags, kSetupFailed);
    // One second past the limit. No step runs in between, so nothing from the host can arrive and
    // restart the count.
    lockstep_machines::FakeMs() += 46000;
    state_.ClientTick(nullptr);
    EXPECT_EQ(state_.SetupFlags, kSetupFailed);
    EXPECT_EQ(state_.exitAnswer, 6);
    m_.Deactivate();
}

} // namespace setup_exchange_test

namespace setup_exchange_test {

// The host's timer work against a client of the same process.
class SetupHostTicks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (GameSetupState* state : {&host_, &client_})
            for (int32_t k = 0; k < kSetupSlots; ++k) {
                // Four open slots, all the others -1, and nobody seated. The tests can therefore
                // tell exactly which seats a tick or a publication has filled.
                state->slotValues[k] = k < 4 ? 0 : -1;
                state->slotPlayerIds[k] = 0;
            }
        m_.Session(1).players.at(1).state = 0; // the Machines give every entry its slot; the setup starts empty
        // In the table of the host only he himself is ready, with 7; the client starts from 0, and
        // the tests watch how his requests raise it.
        for (NetPlayerEntry& e : m_.Session(0).players)
            e.state = e.id == m_.Session(0).ownId ? 7 : 0;
        hostId_ = m_.Session(0).ownId;
        clientId_ = m_.Session(1).ownId;
        // The serial is shared by the whole process. Starting from 0 lets a test expect 1 after
        // the first publication.
        SetupSerial = 0;
    }
    // The client sets a request and the host hears it; then one host tick.
    void Request(const SetupRequest& request)
    {
        m_.Activate(1);
        const Bytes block = WriteSetupRequest(request);
        ASSERT_EQ(NetSetOwnData(block.data(), uint32_t(block.size())), 1);
        auto flagged = [&] {
            for (const NetPlayerEntry& e : m_.Session(0).players)
                if (e.id == clientId_ && e.dataChanged)
                    return true;
            return false;
        };
        // Marks left by earlier data are cleared first, so the wait below ends only when this
        // request has arrived. Clearing them after the steps would lose the very mark that
        // HostTick is to see.
        for (NetPlayerEntry& e : m_.Session(0).players)
            e.dataChanged = 0;
        for (int i = 0; i < 2000 && !flagged(); ++i)
            m_.Step();
        ASSERT_TRUE(flagged());
        m_.Activate(0);
        host_.HostTick(nullptr);
    }
    // The host's publication as the client reads it, once the client has the one the host set last: the layer
    // delivers it in its own time.
    SetupPublication Published()
    {
        m_.Activate(0);
        // What the host itself holds as its own data at entry 0. It is trimmed to the length
        // returned and then serves as the reference for what the client must have.
        Bytes sent(1 << 17);
        sent.resize(NetGetPlayerData(0, sent.data(), uint32_t(sent.size())));
        Bytes block(1 << 17);
        uint32_t size = 0;
        // Compares the bytes as well as the size, since an older publication may have the same
        // length. Each call also switches to the client and refreshes block and size, which the
        // read below uses.
        auto arrived = [&] {
            m_.Activate(1);
            size = NetGetHostData(block.data(), uint32_t(block.size()));
            return size == sent.size() && std::equal(sent.begin(), sent.end(), block.begin());
        };
        for (int i = 0; i < 2000 && !arrived(); ++i)
            m_.Step();
        EXPECT_TRUE(arrived());
        SetupPublication p;
        // Reading also writes stamp and serial into the globals that the host uses in this
        // process; they are the ones from its own latest publication.
        EXPECT_TRUE(ReadSetupPublication(block.data(), size, p));
        return p;
    }
    uint8_t ClientState()
    {
        for (const NetPlayerEntry& e : m_.Session(0).players)
            if (e.id == clientId_)
                return e.state;
        // Stands for no entry at all and differs from every state the tests expect, so a dropped
        // client fails the comparison.
        return 0xEE;
    }
    lockstep_machines::Machines m_{2};
    GameSetupState host_, client_;
    plat::NetId hostId_ = 0, clientId_ = 0;
};

TEST_F(SetupHostTicks, ARequestedSlotIsPublishedInTheNameListsOrder)
{
    // Filled in by hand, because inside this fixture the name Request means the method that sends
    // and not the helper that builds one.
    SetupRequest move;
    move.kind = kSetupRequestSlot;
    move.sender = int32_t(hostId_); // forged: the host moves the client who sent it
    move.slot = 2;
    move.race = 3;
    Request(move);
    // The host asked for nothing and still gets a seat: the first open slot, 0. The client has the
    // slot he wanted, so the values are 256, 0, 256, 0.
    EXPECT_EQ(host_.slotValues[0], 256);
    EXPECT_EQ(host_.slotPlayerIds[0], int32_t(hostId_));
    EXPECT_EQ(host_.slotValues[2], 256);
    EXPECT_EQ(host_.slotPlayerIds[2], int32_t(clientId_));
    EXPECT_EQ(SetupSerial, 1);

    const SetupPublication p = Published();
    ASSERT_EQ(p.names.size(), 2u);
    EXPECT_EQ(p.names[0].id, int32_t(hostId_));
    EXPECT_EQ(p.names[1].id, int32_t(clientId_));
    EXPECT_EQ(p.info.slots[0], 256);
    EXPECT_EQ(p.info.slots[1], 0);
    // Inside the host a seated player is 256 with his id beside it. Published, the id becomes a
    // place in the name list: the client is second there, so his slot turns into 257.
    EXPECT_EQ(p.info.slots[2], 257);
    EXPECT_EQ(p.info.slots[4], -1);
    // The client has sent no banner list yet: he is asked for it.
    ASSERT_EQ(p.operations.size(), 1u);
    EXPECT_EQ(p.operations[0].player, int32_t(clientId_));
    EXPECT_EQ(p.operations[0].op, kSetupOpBannerList);
    m_.Deactivate();
}

TEST_F(SetupHostTicks, ReadinessCollectsTheBannerListAndTheKeepalive)
{
    struct Case
    {
        const char* name;
        std::vector<plat::Guid> banners;
        int32_t missing;
        uint8_t state;
    };
    // A client reaches 7 only when he reports nothing missing and has no banners still to be
    // fetched. Either one holds him at 5.
    const std::vector<Case> cases = {
        {"nothing missing, no banners", {}, 0, 7},
        {"a file missing", {}, 2, 5},
        {"banners not yet taken", {Filled(9)}, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The offers and the state of the client outlast a case, so both are reset; otherwise the
        // next case would start from the readiness of the one before.
        host_.bannerOffers.clear();
        for (NetPlayerEntry& e : m_.Session(0).players)
            if (e.id == clientId_)
                e.state = 0;
        SetupRequest list;
        list.kind = kSetupRequestBanners;
        list.guids = c.banners;
        Request(list);
        EXPECT_EQ(ClientState(), 1); // his banner list came
        // An empty list counts as an answer and moves the state on, but leaves no offer that could
        // delay readiness.
        EXPECT_EQ(host_.bannerOffers.size(), c.banners.empty() ? 0u : 1u);
        SetupRequest ready;
        ready.kind = kSetupRequestReady;
        ready.value = c.missing;
        Request(ready);
        EXPECT_EQ(ClientState(), c.state);
    }
    m_.Deactivate();
}

TEST_F(SetupHostTicks, DuplicateSeatsShrinkAndASilentClientIsDropped)
{
    m_.Activate(0);
    // The client sits in slots 1 and 3, and slot 2 belongs to an id that is not in the table.
    // Publishing has to keep his first seat, open the two others and seat the host in slot 0.
    host_.slotValues[1] = host_.slotValues[3] = 256;
    host_.slotPlayerIds[1] = host_.slotPlayerIds[3] = int32_t(clientId_);
    host_.slotValues[2] = 256;
    host_.slotPlayerIds[2] = 4711; // nobody
    ASSERT_EQ(host_.PublishSetup(nullptr, kSetupPublishSend, 0), 1);
    EXPECT_EQ(host_.slotPlayerIds[1], int32_t(clientId_));
    EXPECT_EQ(host_.slotValues[3], 0);
    EXPECT_EQ(host_.slotPlayerIds[3], 0);
    EXPECT_EQ(host_.slotValues[2], 0);
    EXPECT_EQ(host_.slotPlayerIds[2], 0);
    EXPECT_EQ(host_.slotPlayerIds[0], int32_t(hostId_));

    // Just over 45 seconds without a step, so the host hears nothing from the client. His tick
    // must remove the player from the table and open his slot as well, or the seat would stay
    // taken by nobody.
    lockstep_machines::FakeMs() += 46000;
    m_.Activate(0);
    host_.HostTick(nullptr);
    EXPECT_EQ(NetFindPlayer(clientId_), -1);
    EXPECT_EQ(host_.slotValues[1], 0);
    EXPECT_EQ(host_.slotPlayerIds[1], 0);
    m_.Deactivate();
}

} // namespace setup_exchange_test
