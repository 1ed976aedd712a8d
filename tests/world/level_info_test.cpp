/*
 * Writes a level description, reads it back and compares the bytes. The older form has no writer
 * here, so its stream is put together field by field and read with the version handed in by the
 * caller.
 */
#include "foundation/vector_stream.h"
#include "world/level_info.h"

#include <gtest/gtest.h>

namespace level_info_test {

std::vector<uint8_t> Bytes(const CLevelInfo& info)
{
    std::vector<uint8_t> bytes;
    CVectorStream out(bytes, kStreamWrite);
    info.Write(out);
    return bytes;
}

TEST(LevelInfo, Version7RoundTripsByteIdentically)
{
    CLevelInfo info;
    info.name = "Crater";
    info.levelGuid.data1 = 0x12345678;
    info.levelGuid.data4[7] = 9;
    info.liquidKind = 2;
    info.totalResources = 123456;
    info.width = 128;
    info.height = 64;
    info.flags = 1;
    info.slots[3] = {0x55, 17, 200};
    std::vector<uint8_t> first = Bytes(info);
    // The 16 slots take 6 bytes each, a 32-bit value and two single bytes, so the whole comes to
    // 135 bytes.
    EXPECT_EQ(first.size(), 4u + 6 + 16 + 1 + 4 + 2 + 2 + 4 + 16 * 6);
    CLevelInfo back;
    CVectorStream in(first, kStreamRead);
    ASSERT_TRUE(back.Read(in).IsUsable());
    EXPECT_TRUE(back.levelGuid == info.levelGuid);
    EXPECT_EQ(back.slots[3].y, 200);
    EXPECT_EQ(Bytes(back), first);
}

TEST(LevelInfo, Version6NamesItsLevelFileAndShortStreamsFail)
{
    std::vector<uint8_t> bytes;
    {
        CVectorStream out(bytes, kStreamWrite);
        WriteString(out, CString("Old map"));
        WriteString(out, CString("NOFILE"));
        out.WriteU8(1);
        out.WriteU32(5);
        out.WriteU16(64);
        out.WriteU16(48);
        out.WriteU32(1);
        for (int i = 0; i < 16; ++i) {
            out.WriteU32(uint32_t(i));
            out.WriteU8(uint8_t(i));
            out.WriteU8(uint8_t(i + 1));
        }
    }
    CLevelInfo info;
    {
        CVectorStream in(bytes, kStreamRead);
        // The version is passed in because these bytes start straight with the name.
        ASSERT_TRUE(info.Read(in, 0x06000000).IsUsable());
    }
    EXPECT_TRUE(info.levelGuid.IsZero()); // not registered
    EXPECT_EQ(info.height, 48);
    EXPECT_EQ(info.slots[15].y, 16);
    // The last byte belongs to slot 15, so the stream now ends inside the final slot and the read
    // has to fail.
    bytes.pop_back();
    CVectorStream in(bytes, kStreamRead);
    EXPECT_FALSE(info.Read(in, 0x06000000).IsUsable());
}

} // namespace
