/*
 * Data file headers are encoded and probed against byte sequences written out by hand, both in
 * plain form and as a zlib stream of their own ahead of the data. One sample header serves as the
 * expected output of the encoder and as the input of the probe, so the two directions are held to
 * the same layout. The GUID text conversions that the sample depends on are tested at the end.
 */
#include "foundation/byte_reader.h"
#include "foundation/data_file_header.h"
#include "foundation/guid_text.h"
#include "foundation/zlib_block.h"

#include <gtest/gtest.h>

namespace data_file_header_test {

plat::Guid SampleGuid()
{
    return StringToGuid("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
}

// Three signature bytes, the flags, the title's length and text, four tag bytes and the GUID. The
// GUID starts at 3 + 1 + 1 + 6 + 4 = 15, and the whole takes 31 bytes.
std::vector<uint8_t> SaveAHeaderBytes()
{
    std::vector<uint8_t> b = {0xFF, 0xA1, 0xD0, 0x39, 0x06, 'S', 'a', 'v', 'e', ' ', 'A', 0x47, 0x53, 0x00, 0x11};
    uint8_t g[16];
    GuidToBytes(SampleGuid(), g);
    b.insert(b.end(), g, g + 16);
    return b;
}

TEST(DataFileHeader, SaveAEncodesByteForByte)
{
    DataFileHeader h;
    h.flags = MakeHeaderFlags(true, false, "Save A", kTagSavedGame, true);
    h.title = "Save A";
    h.tag = kTagSavedGame;
    h.guid = SampleGuid();
    EXPECT_EQ(h.flags, 0x39);
    EXPECT_EQ(EncodeDataFileHeader(h), SaveAHeaderBytes());
    // Spelled out because the expected header gets its GUID from GuidToBytes and would follow an
    // error there. The first three fields are stored lowest byte first, so 0a1b2c3d becomes 3d 2c
    // 1b 0a; the last eight bytes keep the order of the text.
    const uint8_t guidBytes[16] = {0x3d, 0x2c, 0x1b, 0x0a, 0x5f, 0x4e, 0x71, 0x60,
                                   0x82, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0xf9};
    EXPECT_TRUE(std::equal(guidBytes, guidBytes + 16, SaveAHeaderBytes().begin() + 15));
}

TEST(DataFileHeader, ProbeFindsCompressedHeaderAndItsEnd)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(ZlibCompressBlock(SaveAHeaderBytes().data(), SaveAHeaderBytes().size(), file));
    size_t headerStream = file.size();
    std::vector<uint8_t> data(3000, 0x5A), packed;
    ASSERT_TRUE(ZlibCompressBlock(data.data(), data.size(), packed));
    file.insert(file.end(), packed.begin(), packed.end());

    DataFileHeader h;
    int32_t offset = -1;
    ASSERT_EQ(ProbeDataFileHeader(file.data(), file.size(), h, offset), HeaderProbe::Found);
    // The offset counts bytes of the file, so it is the compressed length of the header's stream
    // and not the 31 bytes it unpacks to.
    EXPECT_EQ(offset, int32_t(headerStream));
    EXPECT_EQ(h.flags, 0x39);
    EXPECT_EQ(h.title, "Save A");
    EXPECT_EQ(h.tag, uint32_t(kTagSavedGame));
    ASSERT_TRUE(h.guid.has_value());
    EXPECT_EQ(*h.guid, SampleGuid());
}

// None means that no header was recognised, while Refused means that one begins but is cut short
// or contradicts how it is stored. The offset is compared only for Found.
TEST(DataFileHeader, ProbeCases)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        HeaderProbe result;
        int32_t offset;
    };
    // Flags 0x18 announce a title (0x08) and a tag (0x10). The data begins at 3 + 1 + 1 + 2 + 4 =
    // 11, the position of 'd'.
    std::vector<uint8_t> plainWithTitle = {0xFF, 0xA1, 0xD0, 0x18, 0x02, 'h', 'i', 0x4C, 0x44, 0x00, 0x04, 'd'};
    std::vector<uint8_t> compressedFlagWithoutStream = {0xFF, 0xA1, 0xD0, 0x01, 1, 2, 3};
    std::vector<uint8_t> cutTitle = {0xFF, 0xA1, 0xD0, 0x08, 0x09, 'a'};
    // For a link the expected offset stays at 4, just behind the flags, although the link's length
    // and text follow there.
    std::vector<uint8_t> link = {0xFF, 0xA1, 0xD0, 0x40, 0x03, 'a', '\\', 'b'};
    std::vector<uint8_t> zlibPlain, zlibWrongFlag;
    std::string text = "no header inside";
    ZlibCompressBlock(reinterpret_cast<const uint8_t*>(text.data()), text.size(), zlibPlain);
    // The reverse of the flag without a stream: this header is compressed but bit 0 is clear. The
    // bit has to agree with the storage in both directions.
    std::vector<uint8_t> clearBit = {0xFF, 0xA1, 0xD0, 0x10, 1, 2, 3, 4};
    ZlibCompressBlock(clearBit.data(), clearBit.size(), zlibWrongFlag);
    // The largest header, with bytes that do not compress, still lies inside what mounting reads of a file.
    DataFileHeader largest;
    // The flags of the sample plus 0x40 for the link, so every optional field is present.
    largest.flags = 0x79;
    uint32_t seed = 1;
    for (int i = 0; i < 255; ++i) {
        // A fixed seed gives the same noise on each run; the unsigned arithmetic wraps by
        // definition.
        seed = seed * 214013 + 2531011;
        largest.title += char(seed >> 16);
        largest.link += char(seed >> 8);
    }
    largest.tag = kTagSavedGame;
    largest.guid = SampleGuid();
    std::vector<uint8_t> largestHeader = EncodeDataFileHeader(largest), largestFile, data = {1, 2, 3};
    // 4 for signature and flags, twice 1 + 255 for title and link, 4 for the tag and 16 for the
    // GUID.
    ASSERT_EQ(largestHeader.size(), 536u);
    ZlibCompressBlock(largestHeader.data(), largestHeader.size(), largestFile);
    int32_t largestOffset = int32_t(largestFile.size());
    largestFile.insert(largestFile.end(), data.begin(), data.end());
    // Cuts or zero-fills the file to the probe size. A compressed header longer than that would
    // lose its end here and the case would fail.
    largestFile.resize(kHeaderProbeBytes);
    Case cases[] = {
        {"largest compressed header", largestFile, HeaderProbe::Found, largestOffset},
        {"plain text", {'a', 'b', 'c', 'd', 'e'}, HeaderProbe::None, 0},
        {"three bytes", {0xFF, 0xA1, 0xD0}, HeaderProbe::None, 0},
        {"title and tag", plainWithTitle, HeaderProbe::Found, 11},
        {"bare header", {0xFF, 0xA1, 0xD0, 0x00, 'x'}, HeaderProbe::Found, 4},
        {"compressed bit on a plain header", compressedFlagWithoutStream, HeaderProbe::Refused, 0},
        {"title cut short", cutTitle, HeaderProbe::Refused, 0},
        {"link", link, HeaderProbe::Found, 4},
        {"zlib data without header", zlibPlain, HeaderProbe::None, 0},
        {"compressed header without bit 0", zlibWrongFlag, HeaderProbe::Refused, 0},
    };
    for (const Case& c : cases) {
        DataFileHeader h;
        int32_t offset = -1;
        EXPECT_EQ(ProbeDataFileHeader(c.bytes.data(), c.bytes.size(), h, offset), c.result) << c.what;
        if (c.result == HeaderProbe::Found) {
            EXPECT_EQ(offset, c.offset) << c.what;
        }
    }
    DataFileHeader h;
    int32_t offset;
    ProbeDataFileHeader(link.data(), link.size(), h, offset);
    EXPECT_EQ(h.link, "a\\b");
}

// The length field is one byte, so 300 is stored as 300 - 256 = 44. Only 44 characters of the
// title follow, which keeps length and text in step for a reader.
TEST(DataFileHeader, LongTitleKeepsLengthModulo256)
{
    DataFileHeader h;
    h.title.assign(300, 't');
    h.flags = MakeHeaderFlags(false, false, h.title, 0, false);
    std::vector<uint8_t> b = EncodeDataFileHeader(h);
    ASSERT_EQ(b.size(), 4u + 1 + 44);
    EXPECT_EQ(b[4], 44);
}

TEST(GuidText, FormatsAndParses)
{
    plat::Guid zero{};
    EXPECT_EQ(GuidToString(zero), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(GuidToString(SampleGuid()), "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    EXPECT_EQ(StringToGuid("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"), SampleGuid());
    // Text that lacks its last byte yields the zero GUID, so a caller cannot tell a failed parse
    // from a GUID that is really zero.
    EXPECT_EQ(StringToGuid("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8"), zero); // ten fields
    EXPECT_EQ(StringToGuid(""), zero);
}

} // namespace
