#include "foundation/math_tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace math_tables_test {

// FNV-1a over the little-endian bytes of every entry: one number that changes with any bit of a table.
template <class T, size_t N> uint64_t HashTable(const std::array<T, N>& table)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const T& value : table) {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (uint8_t b : bytes) {
            hash = (hash ^ b) * 0x100000001b3ull;
        }
    }
    return hash;
}

uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// Lockstep games compare state across machines, so these bits are part of the game: a change here is a
// protocol change, never a tidy-up.
TEST(MathTables, GoldenHashes)
{
    EXPECT_EQ(HashTable(SinTable), 0xde15640c6098b4ffull);
    EXPECT_EQ(HashTable(CosTable), 0x9fc838d3cce16a21ull);
    EXPECT_EQ(HashTable(TanTable), 0x58b2c134333c7812ull);
    EXPECT_EQ(HashTable(ArctangentTable), 0xcb4817d62d6fe1b4ull);
    EXPECT_EQ(HashTable(BitCountTable), 0x0a48620936c112fdull);
    EXPECT_EQ(HashTable(RandomByteTable), 0x7ba92287317d222aull);
}

TEST(MathTables, GoldenBitPatterns)
{
    struct Case
    {
        int index;
        uint32_t sin, cos, tan;
    };
    const Case cases[] = {
        {0, 0x00000000, 0x3f800000, 0x00000000},   {1, 0x3cc90ab0, 0x3f7fec43, 0x3cc91a31},
        {32, 0x3f3504f3, 0x3f3504f3, 0x3f800000},  {63, 0x3f7fec43, 0x3cc90ab0, 0x4222f123},
        {64, 0x3f800000, 0x2e457512, 0x50a5f326},  {65, 0x3f7fec43, 0xbcc90ab0, 0xc222f123},
        {100, 0x3f226799, 0xbf45e403, 0xbf521801}, {127, 0x3cc90ab0, 0xbf7fec43, 0xbcc91a31},
        {128, 0x2ec57512, 0xbf800000, 0xaec57512}, {129, 0xbcc90ab0, 0xbf7fec43, 0x3cc91a31},
        {191, 0xbf7fec43, 0xbcc90ab0, 0x4222f123}, {192, 0xbf800000, 0xaf1417cd, 0x4fdd4433},
        {200, 0xbf7b14be, 0x3e47c5c2, 0xc0a0dff7}, {255, 0xbcc90ab0, 0x3f7fec43, 0xbcc91a31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Bits(SinTable[c.index]), c.sin);
        EXPECT_EQ(Bits(CosTable[c.index]), c.cos);
        EXPECT_EQ(Bits(TanTable[c.index]), c.tan);
    }
}

TEST(MathTables, QuarterTurnsAndPoles)
{
    EXPECT_EQ(SinTable[64], 1.0f);
    EXPECT_EQ(CosTable[128], -1.0f);
    EXPECT_EQ(SinTable[192], -1.0f);
    // Near the pole the tangent is huge but finite: the angle step is a hair short of 2 pi / 256.
    EXPECT_TRUE(std::isfinite(TanTable[64]));
    EXPECT_GT(TanTable[64], 1e9f);
    EXPECT_TRUE(std::isfinite(TanTable[192]));
    EXPECT_GT(std::fabs(TanTable[192]), 1e9f);
}

// The committed constants are the functions they claim to be: within one unit in the last place of the
// extended-precision libm (which may differ by a unit between machines; the tables may not).
TEST(MathTables, AgreeWithExtendedPrecisionWithinOneUnit)
{
    const long double step = 0.02454369260546875;
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        long double angle = step * i;
        float expected[3] = {float(std::sin(angle)), float(std::cos(angle)), float(std::tan(angle))};
        float actual[3] = {SinTable[i], CosTable[i], TanTable[i]};
        for (int k = 0; k < 3; ++k) {
            float lo = std::nextafter(expected[k], -std::numeric_limits<float>::infinity());
            float hi = std::nextafter(expected[k], std::numeric_limits<float>::infinity());
            EXPECT_GE(actual[k], lo) << k;
            EXPECT_LE(actual[k], hi) << k;
        }
    }
}

TEST(MathTables, ArctangentTable)
{
    EXPECT_EQ(ArctangentTable[0], 0);
    EXPECT_EQ(ArctangentTable[256], 32);
    for (int k = 0; k <= 256; ++k) {
        long double exact = std::atan(k / 256.0L) * 128.0L / 3.14159265358979323846264338327950288L;
        EXPECT_EQ(ArctangentTable[k], int32_t(std::lround(exact))) << k;
    }
}

TEST(MathTables, BitCountAndRandomBytes)
{
    EXPECT_EQ(BitCountTable[0x00], 0);
    EXPECT_EQ(BitCountTable[0xFF], 8);
    EXPECT_EQ(BitCountTable[0x80], 1);
    EXPECT_EQ(BitCountTable[0xA5], 4);
    // The first output of the generator seeded with 17 is 94, which scales to 0.
    EXPECT_EQ(RandomByteTable[0], 0);
    const uint8_t firstEight[] = {0, 207, 233, 142, 158, 101, 221, 118};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(RandomByteTable[i], firstEight[i]) << i;
    }
}

} // namespace
