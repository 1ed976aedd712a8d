/*
 * Checks that GUIDs survive the way between text, fields and 16 stored bytes, that they sort field
 * by field, and that new ones are random-style and distinct.
 */
#include "platform/guid.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>

TEST(Guid, StoredFormIsLittleEndianFields)
{
    plat::Guid g;
    EXPECT_TRUE(g.IsZero());
    ASSERT_TRUE(plat::Guid::Parse("B7D41E06-93c5-4A2F-8E17-6F0C52A9D3B8", g));
    EXPECT_FALSE(g.IsZero());
    EXPECT_EQ(g.data1, 0xB7D41E06u);
    EXPECT_EQ(g.data2, 0x93C5u);
    EXPECT_EQ(g.data3, 0x4A2Fu);
    uint8_t bytes[16];
    g.ToBytes(bytes);
    // The first three fields are stored low byte first, so 0xB7D41E06 becomes 06 1E D4 B7; the
    // last eight bytes keep their text order.
    const uint8_t expected[16] = {0x06, 0x1E, 0xD4, 0xB7, 0xC5, 0x93, 0x2F, 0x4A,
                                  0x8E, 0x17, 0x6F, 0x0C, 0x52, 0xA9, 0xD3, 0xB8};
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
    EXPECT_EQ(plat::Guid::FromBytes(expected), g);
    EXPECT_EQ(g.ToString(), "B7D41E06-93C5-4A2F-8E17-6F0C52A9D3B8");

    // Braces, a missing digit, a hyphen moved to the end with the length still 36, and a non-hex
    // digit.
    for (const char* bad : {"", "{B7D41E06-93C5-4A2F-8E17-6F0C52A9D3B8}", "B7D41E06-93C5-4A2F-8E17-6F0C52A9D3B",
                            "B7D41E0693C5-4A2F-8E17-6F0C52A9D3B8-", "G7D41E06-93C5-4A2F-8E17-6F0C52A9D3B8"})
        EXPECT_FALSE(plat::Guid::Parse(bad, g)) << bad;
}

TEST(Guid, OrderComparesFieldsInTurn)
{
    plat::Guid a, b;
    // The 1 in data1 outweighs 0xffff in the later data2.
    a.data1 = 1;
    b.data2 = 0xffff;
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < b);
    b = a;
    EXPECT_FALSE(a < b);
    b.data4[7] = 1;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(a == b);
}

TEST(Guid, NewGuidsAreVersionFourAndDistinct)
{
    std::set<plat::Guid> seen;
    for (int i = 0; i < 100; ++i) {
        plat::Guid g;
        ASSERT_TRUE(plat::NewGuid(g));
        // The top four bits of data3 hold the version, and the top two bits of data4[0] must be
        // binary 10 for the variant.
        EXPECT_EQ(g.data3 >> 12, 4);
        EXPECT_EQ(g.data4[0] & 0xc0, 0x80);
        EXPECT_TRUE(seen.insert(g).second);
    }
}
