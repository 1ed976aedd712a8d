/*
 * Writes level bodies from a sample filled with patterned grids, reads them back and writes them
 * again, expecting the same bytes in both versions. Size limits are checked apart from the stream,
 * and damaged or wrongly announced bodies must be refused.
 */
#include "foundation/vector_stream.h"
#include "world/level_file.h"

#include <gtest/gtest.h>

namespace level_file_test {

LevelFileData Sample(bool version3)
{
    LevelFileData d;
    d.version3 = version3;
    d.width = 32;
    d.height = 16;
    d.border = 2;
    d.title = "Dunes";
    d.terrainName = "SAND";
    d.terrainGuid.data1 = 77;
    size_t n = 32 * 16;
    // The patterns differ from grid to grid, so swapped grids would show: tunnels cycle through
    // 64, 63 and 62, while liquid reaches 511 * 3 = 1533 and needs both bytes.
    for (size_t i = 0; i < n; ++i) {
        d.heights.push_back(uint16_t(2000 + i));
        d.tunnels.push_back(uint8_t(64 - i % 3));
        d.terrain.push_back(uint8_t(i % 8));
        d.resources.push_back(uint8_t(i % 5));
        d.liquid.push_back(uint16_t(i * 3));
    }
    d.waterLevel = 1900;
    return d;
}

std::vector<uint8_t> Bytes(const LevelFileData& d)
{
    std::vector<uint8_t> bytes;
    CVectorStream out(bytes, kStreamWrite);
    WriteLevelBody(out, d);
    return bytes;
}

TEST(LevelFile, BothVersionsRoundTripByteIdentically)
{
    for (bool v3 : {false, true}) {
        std::vector<uint8_t> first = Bytes(Sample(v3));
        LevelFileData back;
        CVectorStream in(first, kStreamRead);
        ASSERT_TRUE(ReadLevelBody(in, v3 ? 0 : kLevelChunk, back)) << v3;
        EXPECT_EQ(back.heights, Sample(v3).heights);
        EXPECT_EQ(Bytes(back), first);
    }
}

TEST(LevelFile, BadSizesAndShortFilesAreRefused)
{
    struct Case
    {
        uint32_t w, h, border;
        // A border counts on both sides: 32 - 2 * 16 leaves no inner cell and is refused, while 32
        // - 2 * 15 leaves two and passes.
        bool ok;
    } cases[] = {{70, 64, 0, false},  {0, 16, 0, false},  {272, 16, 0, false},
                 {32, 32, 16, false}, {32, 32, 15, true}, {256, 256, 0, true}};
    for (const Case& k : cases)
        EXPECT_EQ(IsValidLevelSize(k.w, k.h, k.border), k.ok) << k.w << " " << k.h << " " << k.border;

    LevelFileData d = Sample(false);
    std::vector<uint8_t> bytes = Bytes(d);
    bytes.pop_back();
    LevelFileData back;
    CVectorStream in(bytes, kStreamRead);
    EXPECT_FALSE(ReadLevelBody(in, kLevelChunk, back));
    std::vector<uint8_t> v3 = Bytes(Sample(true));
    CVectorStream in3(v3, kStreamRead);
    EXPECT_FALSE(ReadLevelBody(in3, kLevelChunk, back)); // the chunk word read as the width
}

} // namespace
