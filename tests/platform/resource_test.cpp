/*
 * Checks that resources built into the program can be found and decoded. Strings are looked up by
 * id through the whole path, then a hand-made block goes straight to the decoder, so that bad
 * lengths can be tried without touching the real resources. The last test reads the version
 * resource as raw bytes. The tests share no state and can run in any order.
 */
#include "platform/resource.h"

#include <gtest/gtest.h>

TEST(Resource, StringsCompiledFromTheScriptsAreFoundById)
{
    const struct
    {
        uint32_t id;
        const char* text;
    } strings[] = {
        {6146, "Units\\*.eco"},
        {7936, "Software\\Kestrow\\Vantrel\\BaseGame"},
        {7939, "FileSystem"},
        {7952, "DataPath"},
        {8000, "Vantrel isn't properly installed.\nPlease reinstall program."},
        {8001, "Error"},
        {8192, "WDFiles"},
        {8193, "Textures.wd"},
        {8194, "Meshes.wd"},
        {8195, "Parameters.wd"},
        {8196, "Language.wd"},
        {8197, "Terrains.wd"},
        {8198, "Interface.wd"},
        {8199, "Sounds.wd"},
        {8200, "Players.wd"},
        {8201, "Levels.wd"},
        {8202, "InterfaceEx.wd"},
        {8203, "Scripts.wd"},
        {8204, "TerrainsEx.wd"},
        {8205, "Wave22kH.wd"},
        {8206, "Update001.wd"},
        {8207, "Update002.wd"},
        {8208, "Update003.wd"},
        {8209, "Update004.wd"},
        {8210, "Update005.wd"},
        {8211, "Update006.wd"},
        {8212, "Update007.wd"},
    };
    for (const auto& s : strings)
        EXPECT_EQ(plat::LoadString(s.id), s.text) << s.id;

    // Filled beforehand to show that a failed lookup empties the caller's string instead of
    // leaving the old text.
    std::string text = "left over";
    EXPECT_FALSE(plat::LoadString(8213, text)); // same block as 8208..8212, not defined
    EXPECT_EQ(text, "");
    EXPECT_FALSE(plat::LoadString(1, text)); // no block at all
    EXPECT_FALSE(plat::LoadString(0x10000, text));
}

TEST(Resource, StringBlockDecoderIsBoundsCheckedAndReadsUtf16)
{
    // Index 0: "A"; index 1: U+00E9 and the surrogate pair of U+1F600; the rest empty.
    std::vector<uint8_t> bytes = {1, 0, 'A', 0, 3, 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE};
    // A block holds 16 strings, each a 16-bit count of UTF-16 units and then the units. An empty
    // string still takes its two count bytes, so fourteen zero counts complete the block.
    for (int i = 2; i < 16; ++i)
        bytes.insert(bytes.end(), {0, 0});
    std::string out;
    ASSERT_TRUE(plat::DecodeStringBlock({bytes.data(), bytes.size()}, 1, out));
    EXPECT_EQ(out, "\xC3\xA9\xF0\x9F\x98\x80");
    ASSERT_TRUE(plat::DecodeStringBlock({bytes.data(), bytes.size()}, 15, out));
    EXPECT_EQ(out, "");

    // A length that runs past the end of the block.
    std::vector<uint8_t> broken = {1, 0, 'A', 0, 9, 0, 'B', 0};
    // Index 1 claims 9 units, 18 bytes, where 2 remain. Index 3 fails too because it is reached by
    // stepping over index 1.
    EXPECT_FALSE(plat::DecodeStringBlock({broken.data(), broken.size()}, 1, out));
    EXPECT_FALSE(plat::DecodeStringBlock({broken.data(), broken.size()}, 3, out));
    // One byte cannot hold even the 16-bit count.
    EXPECT_FALSE(plat::DecodeStringBlock({broken.data(), 1}, 0, out));
    EXPECT_FALSE(plat::DecodeStringBlock({broken.data(), broken.size()}, 16, out));
}

TEST(Resource, VersionBlockCarriesTheFixedInformation)
{
    plat::ResourceBytes block;
    ASSERT_TRUE(plat::FindResource(plat::kResourceVersion, 1, block));
    ASSERT_GE(block.size, 92u);
    // The standard layout has a 6-byte header, a 32-byte key and 2 bytes of padding, so the fixed
    // part starts at 40; its 52 bytes end at 92.
    EXPECT_EQ(block.data[0] | block.data[1] << 8, 92);
    // The cast keeps the top byte, 0xFE, from being shifted into the sign bit of an int.
    EXPECT_EQ(block.data[40] | block.data[41] << 8 | block.data[42] << 16 | uint32_t(block.data[43]) << 24,
              0xFEEF04BDu);
}
