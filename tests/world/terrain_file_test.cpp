/*
 * Checks terrain data from its bytes to its use: a sample set is written to memory, read back,
 * installed and searched for tile patterns. Four helpers build codes, sets and byte streams, so no
 * test needs a real file. Installed terrain is shared by the whole program, so a search needs an
 * install before it, and the tests that install call ForgetTerrain at the end. The climate checks
 * stand alone and install nothing.
 */
#include "foundation/vector_stream.h"
#include "world/terrain_file.h"

#include <gtest/gtest.h>

namespace terrain_file_test {

// Packs four corner values of three bits each, 0 to 7, with the first corner highest. Code(1, 2,
// 3, 4) is 512 + 128 + 24 + 4 = 668. Bit 12 stays free, and some tests set it as 0x1000.
uint16_t Code(int a, int b, int c, int d)
{
    return uint16_t(a << 9 | b << 6 | c << 3 | d);
}

std::vector<uint8_t> Bytes(const TerrainSet& set)
{
    std::vector<uint8_t> bytes;
    CVectorStream out(bytes, kStreamWrite);
    WriteTerrainBody(out, set);
    // The stream is closed before the vector is handed out, so that everything written is in it.
    out.Close();
    return bytes;
}

TerrainSet Sample(std::vector<uint16_t> codes)
{
    TerrainSet set;
    set.climate = 3;
    set.codes = std::move(codes);
    set.textureSet = "GRASS";
    for (int i = 0; i < 8; ++i)
        set.colours[size_t(i)] = 0x10203000u + uint32_t(i);
    return set;
}

// Takes the bytes by value, so the stream works on a copy and the caller's data can be compared or
// damaged afterwards.
bool Read(std::vector<uint8_t> bytes, TerrainSet& set, uint32_t tag = kTerrainChunk)
{
    CVectorStream in(bytes, kStreamRead);
    return ReadTerrainBody(in, tag, "Terrains\\GRASS.dat", set);
}

TEST(TileCode, CanonicalFormIsTheLeastRotationOrMirror)
{
    // Rotation moves each corner one place; four rotations come back.
    uint16_t c = Code(1, 2, 3, 4);
    EXPECT_EQ(RotateTileCode(c, 1), Code(4, 1, 2, 3));
    EXPECT_EQ(RotateTileCode(RotateTileCode(RotateTileCode(RotateTileCode(c, 1), 1), 1), 1), c);
    EXPECT_EQ(MirrorTileCode(c), Code(4, 3, 2, 1));

    // The result r holds the number of rotations in its low two bits and 4 for a mirror, which is
    // applied first. Code(1, 4, 3, 2) mirrored is (2, 3, 4, 1), and one rotation makes it (1, 2,
    // 3, 4), hence 4 | 1.
    struct Case
    {
        uint16_t in, out;
        int32_t r;
    } cases[] = {
        {Code(0, 0, 0, 0), Code(0, 0, 0, 0), 0},
        {Code(1, 2, 3, 4), Code(1, 2, 3, 4), 0},
        {Code(4, 1, 2, 3), Code(1, 2, 3, 4), 3},
        {Code(1, 4, 3, 2), Code(1, 2, 3, 4), 4 | 1},
        {uint16_t(0x1000 | Code(2, 0, 0, 1)), uint16_t(0x1000 | Code(0, 0, 1, 2)), 3},
    };
    for (const Case& k : cases) {
        uint16_t code = k.in;
        EXPECT_EQ(CanonicalTileCode(code), k.r) << std::hex << k.in;
        EXPECT_EQ(code, k.out) << std::hex << k.in;
    }
}

TEST(TerrainFile, RoundTripsByteIdentically)
{
    TerrainSet set =
        Sample({Code(1, 1, 1, 1), Code(1, 2, 3, 4), Code(4, 1, 2, 3), uint16_t(0x1000 | Code(0, 0, 1, 2))});
    std::vector<uint8_t> first = Bytes(set);
    TerrainSet back;
    ASSERT_TRUE(Read(first, back));
    EXPECT_EQ(back.climate, 3);
    EXPECT_STREQ(back.textureSet.c_str(), "GRASS");
    EXPECT_STREQ(back.name.c_str(), "Terrains\\GRASS.dat");
    EXPECT_EQ(back.colours, set.colours);
    // The codes are not compared one by one; equal bytes prove that their order and orientation
    // survived.
    EXPECT_EQ(Bytes(back), first);
}

TEST(TerrainFile, OlderFilesCarryTheirNameAfterTheHeader)
{
    std::vector<uint8_t> bytes;
    {
        CVectorStream out(bytes, kStreamWrite);
        // Tag 0 makes the reader expect the tag and the name in the stream itself, ahead of the
        // body.
        out.WriteU32(kTerrainChunkV4);
        WriteString(out, CString("OLD"));
        WriteTerrainBody(out, Sample({Code(0, 0, 0, 1)}));
    }
    TerrainSet back;
    ASSERT_TRUE(Read(bytes, back, 0));
    EXPECT_STREQ(back.name.c_str(), "OLD");
    bytes[0] ^= 1;
    EXPECT_FALSE(Read(bytes, back, 0));
}

TEST(TerrainFile, OnlyTheFirst512CodesAreTakenAndTheRestStaysInStep)
{
    std::vector<uint8_t> bytes;
    {
        CVectorStream out(bytes, kStreamWrite);
        // The body is written by hand because it is longer than a set may be: climate byte, codes,
        // end code, texture set name, eight colours.
        out.WriteU8(2);
        for (int i = 0; i < 600; ++i)
            out.WriteU16(uint16_t(i & 0xFFF));
        out.WriteU16(kTileCodeEnd);
        WriteString(out, CString("T"));
        for (int i = 0; i < 8; ++i)
            out.WriteU32(7);
    }
    TerrainSet back;
    ASSERT_TRUE(Read(bytes, back));
    EXPECT_EQ(back.codes.size(), 512u);
    EXPECT_STREQ(back.textureSet.c_str(), "T");
    EXPECT_EQ(back.colours[7], 7u);
}

TEST(TerrainFile, DamagedFilesAreRefusedAndTheLoadedTerrainStays)
{
    plat::Guid guid;
    guid.data1 = 42;
    InstallTerrain(guid, Sample({Code(1, 2, 3, 4)}));
    std::vector<uint8_t> good = Bytes(Sample({Code(0, 1, 2, 3)}));
    std::vector<std::vector<uint8_t>> bad = {
        {},
        {9, 0xFF, 0xFF}, // climate outside the table
        std::vector<uint8_t>(good.begin(), good.end() - 1),
        std::vector<uint8_t>(good.begin(), good.begin() + 3), // no list end
    };
    for (const auto& bytes : bad) {
        TerrainSet set;
        EXPECT_FALSE(Read(bytes, set)) << bytes.size();
    }
    // Nothing registered under this GUID: the loaded terrain is untouched.
    plat::Guid other;
    other.data1 = 7;
    EXPECT_EQ(ReadTerrainData(other), 0);
    EXPECT_TRUE(LoadedTerrainGuid() == guid);
    // The GUID already loaded answers 1, although this test registers no data for it.
    EXPECT_EQ(ReadTerrainData(guid), 1);
    ForgetTerrain();
    EXPECT_TRUE(LoadedTerrainGuid().IsZero());
}

TEST(TilePatterns, RotatedRequestsGetRotationsRelativeToThem)
{
    // Pattern 0 and pattern 1 are rotations of each other: one list.
    TerrainSet set = Sample({Code(1, 2, 3, 4), Code(4, 1, 2, 3), Code(1, 4, 3, 2), Code(5, 5, 5, 5), Code(5, 5, 5, 5)});
    TerrainSet back;
    ASSERT_TRUE(Read(Bytes(set), back));
    InstallTerrain(plat::Guid{}, std::move(back));

    std::vector<uint16_t> out;
    // A result packs the pattern index in bits 0 to 8, the rotations in bits 9 and 10 and the
    // mirror as 0x800. Pattern 1, (4, 1, 2, 3), needs three rotations to become (1, 2, 3, 4).
    ASSERT_EQ(FindTilePattern(1, 2, 3, 4, false, out, 0), 3);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 1u | 3u << 9);
    EXPECT_EQ(out[2], 0x800u | 2u | 3u << 9);

    ASSERT_EQ(FindTilePattern(4, 1, 2, 3, false, out, 0), 3);
    EXPECT_EQ(out[0], 0u | 1u << 9);
    EXPECT_EQ(out[1], 1u);

    EXPECT_EQ(FindTilePattern(1, 2, 3, 4, true, out, 0), 0);
    EXPECT_EQ(FindTilePattern(7, 7, 7, 6, false, out, 0), 0);

    // The last argument is added as extra rotation: these patterns need none themselves, so both
    // come out with 2.
    ASSERT_EQ(FindTilePattern(5, 5, 5, 5, false, out, 2), 2);
    EXPECT_EQ(out[0], 3u | 2u << 9);
    EXPECT_EQ(out[1], 4u | 2u << 9);
    ForgetTerrain();
}

TEST(Climate, TemperatureFollowsTheYear)
{
    // Integer division rounds the ramps down: step 71 gives 15 + 15 / 25 = 15, and step 181 gives
    // 15 + 435 / 30 = 29.
    struct Case
    {
        uint32_t t;
        int32_t expected;
    } cases[] = {{0, 15},   {70, 15}, {71, 15 + 15 * 1 / 25}, {95, 30}, {96, 30}, {180, 30}, {181, 15 + 15 * 29 / 30},
                 {210, 15}, {255, 15}};
    for (const Case& k : cases)
        EXPECT_EQ(ClimateTemperature(3, k.t << 6), k.expected) << k.t;
    int32_t lo, hi;
    ClimateTemperatures(7, lo, hi);
    EXPECT_EQ(lo, -45);
    EXPECT_EQ(hi, 0);
}

} // namespace
