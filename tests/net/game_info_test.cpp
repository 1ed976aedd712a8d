// The setup record on the wire: its exact bytes, the round trip, what reading does to the program stamp and the
// serial, and the records a reader must refuse whole.
#include "foundation/memory_stream.h"
#include "net/net_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace game_info_test {

// Bytes count up from the seed, so a GUID that lands at the wrong offset shows: Filled(0x40) ends
// in 0x4F.
plat::Guid Filled(uint8_t seed)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(seed + i);
    return plat::Guid::FromBytes(bytes);
}

// Returns the record as the stream leaves it in the block. The stream goes out of scope before the
// block is read and freed; the caller of the stream owns that memory.
std::vector<uint8_t> WriteRecord(const MultiplayerGameInfo& info)
{
    void* block = nullptr;
    int32_t size = 0;
    std::vector<uint8_t> bytes;
    {
        CMemoryStream out(&block, &size, kStreamWrite);
        EXPECT_EQ(info.Write(out), 1);
        EXPECT_TRUE(out.Close());
    }
    if (block)
        bytes.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    std::free(block);
    return bytes;
}

// Hands back Read's own answer, 1 for a record taken and 0 for one refused, so the caller can test
// both outcomes.
int32_t ReadRecord(MultiplayerGameInfo& info, std::vector<uint8_t> bytes)
{
    // The extra byte keeps the request above zero, because malloc(0) may return null and an empty
    // record should still reach the reader with a block.
    void* block = std::malloc(bytes.size() + 1);
    if (!bytes.empty())
        std::memcpy(block, bytes.data(), bytes.size());
    int32_t size = int32_t(bytes.size());
    int32_t result;
    {
        CMemoryStream in(&block, &size, kStreamRead);
        result = info.Read(in);
    }
    std::free(block);
    return result;
}

// Overwrites four bytes in place, lowest byte first: 0x01020304 becomes 04 03 02 01. The vector
// must already reach at + 4, since nothing here checks it.
void PutI32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

// Three humans (256 to 258), one computer player (2) and unused slots at -1, so the kinds of slot
// value travel together. The races of the unused slots are kSetupNoRace, byte 255.
MultiplayerGameInfo Typical()
{
    MultiplayerGameInfo info;
    info.flags = kSetupCommandStart | kSetupRandomPositions;
    info.computerCount = 1;
    info.scriptData = {0xDE, 0xAD, 0xBE};
    info.guids = {Filled(0x10), Filled(0x20), Filled(0x30), Filled(0x40)};
    for (int k = 0; k < kSetupSlots; ++k) {
        info.slots[k] = k < 3 ? 256 + k : (k == 3 ? 2 : -1);
        info.races[k] = k < 4 ? uint8_t(k) : kSetupNoRace;
    }
    return info;
}

class GameInfo : public testing::Test
{
protected:
    // The stamp and serial are globals that Write puts into the record and Read replaces. They get
    // known values here and go back in TearDown, so no other test sees them changed.
    void SetUp() override
    {
        savedStamp = ProgramStamp;
        savedSerial = SetupSerial;
        ProgramStamp = Filled(0xA0);
        SetupSerial = 0x01020304;
    }
    void TearDown() override
    {
        ProgramStamp = savedStamp;
        SetupSerial = savedSerial;
    }
    plat::Guid savedStamp;
    int32_t savedSerial = 0;
};

TEST_F(GameInfo, AnEmptyRecordIs111BytesInTheWireOrder)
{
    MultiplayerGameInfo info;
    info.flags = 8;
    // The first and last slots are set to pin both ends of the array: 15 slots of 4 bytes fill
    // offsets 24 to 83, and the race bytes start at 84.
    info.slots[0] = 1;
    info.slots[14] = -1;
    info.races[1] = 6;
    const std::vector<uint8_t> bytes = WriteRecord(info);
    std::vector<uint8_t> expected(111, 0);
    for (int i = 0; i < 16; ++i)
        expected[size_t(i)] = uint8_t(0xA0 + i);
    PutI32(expected, 16, 0x01020304);
    PutI32(expected, 20, 8);
    PutI32(expected, 24, 1);
    PutI32(expected, 24 + 14 * 4, -1);
    expected[85] = 6;
    // L = 0, n = 0, m = 0: no data bytes and no GUIDs follow.
    EXPECT_EQ(bytes, expected);

    // The target starts with leftover script data and a GUID, so the empty lists below prove that
    // reading replaces old contents.
    MultiplayerGameInfo read;
    read.scriptData = {1, 2};
    read.guids = {Filled(1)};
    ASSERT_EQ(ReadRecord(read, bytes), 1);
    EXPECT_TRUE(read.scriptData.empty()) << "no game-type script leaves the block absent";
    EXPECT_TRUE(read.guids.empty());
    EXPECT_EQ(read.flags, 8);
    EXPECT_EQ(read.slots[14], -1);
    EXPECT_EQ(read.races[1], 6);
}

TEST_F(GameInfo, ATypicalRecordHasItsFieldsAtTheirOffsetsAndRoundTrips)
{
    const MultiplayerGameInfo info = Typical();
    const std::vector<uint8_t> bytes = WriteRecord(info);
    const size_t L = 3, m = 4;
    // 111 + 3 + 64 makes 178 bytes. Fields after the script data move by L, which is why the later
    // offsets add it.
    ASSERT_EQ(bytes.size(), 111 + L + 16 * m);
    EXPECT_EQ(bytes[20], 3);
    EXPECT_EQ(bytes[24], 0x00);
    EXPECT_EQ(bytes[25], 0x01) << "slot 0 is the first human: 256";
    EXPECT_EQ(bytes[84 + 3], 3);
    EXPECT_EQ(bytes[84 + 4], 255);
    EXPECT_EQ(bytes[99], L);
    EXPECT_EQ(bytes[103], 0xDE);
    EXPECT_EQ(bytes[103 + L], 1) << "computer-player count";
    EXPECT_EQ(bytes[107 + L], m);
    EXPECT_EQ(bytes[111 + L], 0x10);
    EXPECT_EQ(bytes[111 + L + 16 * 3 + 15], 0x4F);

    // Different globals before the read, so the old values can come back only from the record.
    ProgramStamp = Filled(0);
    SetupSerial = 0;
    MultiplayerGameInfo read;
    ASSERT_EQ(ReadRecord(read, bytes), 1);
    EXPECT_EQ(WriteRecord(read), WriteRecord(info)) << "the stamp and serial came with the record";
    // Both records compared above are written under the same globals, so these two checks are what
    // tie the stamp and serial to the read.
    EXPECT_EQ(ProgramStamp, Filled(0xA0));
    EXPECT_EQ(SetupSerial, 0x01020304);
    EXPECT_EQ(read.guids, info.guids);
    EXPECT_EQ(read.scriptData, info.scriptData);
}

// Each damaged record: the reader answers 0 and nothing changes, neither the record nor the stamp or serial.
TEST_F(GameInfo, AShortOrOversizedRecordIsRefusedWhole)
{
    const std::vector<uint8_t> good = WriteRecord(Typical());
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The cuts end in different parts: nothing at all, inside the stamp, the slots, the data
    // length and the GUID count, and one byte short of the last GUID.
    for (size_t cut : {size_t(0), size_t(15), size_t(50), size_t(100), size_t(110), good.size() - 1})
        cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + long(cut))});
    // Damages one field of a fresh copy, so a refusal can be traced to that field alone.
    auto changed = [&](const char* what, size_t at, int32_t value) {
        Case c{what, good};
        PutI32(c.bytes, at, value);
        cases.push_back(c);
    };
    changed("data length beyond the record", 99, 4000);
    changed("data length beyond 64 KB", 99, 70000);
    changed("negative data length", 99, -1);
    changed("more than 64 GUIDs", 107 + 3, 65);
    // Five GUIDs need 80 bytes and the record holds 64, though 5 is well under the limit of 64
    // GUIDs.
    changed("more GUIDs than the record holds", 107 + 3, 5);
    changed("negative GUID count", 107 + 3, -2);
    changed("a computer count past the list", 103 + 3, 2);
    changed("a negative computer count", 103 + 3, -1);
    // Race 6 is accepted in the first test and 255 stands for no race, so 7 is the first value
    // past the valid races.
    Case race{"race 7", good};
    race.bytes[84 + 2] = 7;
    cases.push_back(race);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These values differ from those inside the damaged records, so a reader that stored the
        // stamp before finding the damage would be caught.
        ProgramStamp = Filled(0x55);
        SetupSerial = 77;
        MultiplayerGameInfo read;
        read.flags = 99;
        read.scriptData = {9};
        EXPECT_EQ(ReadRecord(read, c.bytes), 0);
        EXPECT_EQ(read.flags, 99);
        EXPECT_EQ(read.scriptData, std::vector<uint8_t>{9});
        EXPECT_EQ(ProgramStamp, Filled(0x55));
        EXPECT_EQ(SetupSerial, 77);
    }
}

TEST(OfficialGameTypes, GuidLinesParseWithBlanksAndOthersAreSkipped)
{
    // The over-long line would be a valid GUID after its blanks, so its length alone rules it out.
    // The last line has no line end and must still count.
    const std::string text = "  0a1b2c3d-0001-0002-0304-05060708090a \t\r\n"
                             "\n"
                             "0a1b2c3d-0001-0002-0304-0506070809\n" // ten fields
                             "hello\n" +
                             std::string(200, ' ') +
                             "0a1b2c3d-0001-0002-0304-05060708090b\n" // over-long
                             "FFFFFFFF-ffff-0000-0000-000000000001";
    const std::vector<plat::Guid> guids = ParseOfficialGameTypes(text);
    ASSERT_EQ(guids.size(), 2u);
    EXPECT_EQ(guids[0].ToString(), "0A1B2C3D-0001-0002-0304-05060708090A");
    EXPECT_EQ(guids[1].ToString(), "FFFFFFFF-FFFF-0000-0000-000000000001");
}

TEST(SetupRandomTest, FollowsTheClassicFormula)
{
    SetupRandom random(1);
    // These are the draws of the well-known generator state * 214013 + 2531011, taking bits 16 to
    // 30. Seed 1 gives 2745024, and 2745024 / 65536 is 41.
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
    for (int32_t value : expected)
        EXPECT_EQ(random.Next(), value);
}

} // namespace game_info_test
