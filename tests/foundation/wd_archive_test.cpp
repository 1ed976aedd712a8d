/*
 * Builds archive images in memory and reads them back through the public readers, without touching
 * the disk. The builder's image goes first to the header probe and then to the directory
 * extractor, and the offsets and lengths in the directory's records are used to look into that
 * same image. One test checks plain, packed and linked members, one a member that brings its own
 * header, and the last damages a good image and expects refusal.
 */
#include "foundation/guid_text.h"
#include "foundation/wd_archive.h"
#include "foundation/zlib_block.h"

#include <gtest/gtest.h>

namespace wd_archive_test {

std::vector<uint8_t> BytesOf(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(WdArchive, BuildAndReadBackPlainAndCompressed)
{
    // This flag is the archive's own; the zip options below pack a single member. Since "texture
    // a" is compared directly with the image in both passes, archive compression must leave member
    // bytes as they were.
    for (bool compressed : {false, true}) {
        CWdArchiveBuilder b;
        b.SetTime(30);
        b.SetCompressed(compressed);
        b.SetTitle("Pack");
        CWdArchiveBuilder::MemberOptions zip;
        zip.compress = true;
        ASSERT_TRUE(b.AddFile("Textures\\a.tex", BytesOf("texture a"), {}));
        ASSERT_TRUE(b.AddFile("Textures\\b.tex", BytesOf(std::string(2000, 'b')), zip));
        ASSERT_TRUE(b.AddLink("Textures\\c.tex", "Textures\\a.tex"));
        std::string error;
        // Names are compared without regard to case, and the refused file must leave no record:
        // three members are counted below.
        EXPECT_FALSE(b.AddFile("TEXTURES\\A.TEX", BytesOf("dup"), {}, &error));
        EXPECT_NE(error.find("twice"), std::string::npos);
        std::vector<uint8_t> image = b.Build();

        DataFileHeader h;
        int32_t offset;
        ASSERT_EQ(ProbeDataFileHeader(image.data(), image.size(), h, offset), HeaderProbe::Found);
        EXPECT_EQ(h.tag, uint32_t(kTagArchive));
        EXPECT_EQ(h.title, "Pack");
        EXPECT_EQ(bool(h.flags & kFileCompressed), compressed);

        WdDirectory dir;
        ASSERT_TRUE(ExtractWdDirectory(image.data(), image.size(), compressed, dir));
        EXPECT_EQ(dir.time, 30u);
        ASSERT_EQ(dir.members.size(), 3u);
        const WdMemberRecord& a = dir.members[0];
        EXPECT_EQ(std::string(image.begin() + a.offset, image.begin() + a.offset + a.length), "texture a");
        const WdMemberRecord& bb = dir.members[1];
        EXPECT_EQ(bb.flags, kFileCompressed);
        std::vector<uint8_t> out;
        ASSERT_TRUE(ZlibExpandBlock(image.data() + bb.offset, bb.length, out, 1 << 20));
        EXPECT_EQ(out.size(), 2000u);
        EXPECT_EQ(dir.members[2].flags, kFileLink);
        EXPECT_EQ(dir.members[2].link, "Textures\\a.tex");
    }
}

// The file is an encoded header plus one byte. The builder moves the header's fields into the
// member's record and stores only what follows, hence a length of 1 and an offset that lands on
// 'L'.
TEST(WdArchive, MemberWithHeaderKeepsItsFields)
{
    DataFileHeader h;
    h.flags = MakeHeaderFlags(false, false, "Level One", kTagLevel, true);
    h.title = "Level One";
    h.tag = kTagLevel;
    h.guid = StringToGuid("11111111-2222-3333-4444-555555555555");
    std::vector<uint8_t> file = EncodeDataFileHeader(h);
    file.push_back('L');
    CWdArchiveBuilder b;
    ASSERT_TRUE(b.AddFile("Levels\\one.lnd", file, {}));
    std::vector<uint8_t> image = b.Build();
    WdDirectory dir;
    ASSERT_TRUE(ExtractWdDirectory(image.data(), image.size(), false, dir));
    ASSERT_EQ(dir.members.size(), 1u);
    const WdMemberRecord& m = dir.members[0];
    EXPECT_EQ(m.title, "Level One");
    EXPECT_EQ(m.tag, uint32_t(kTagLevel));
    EXPECT_EQ(*m.guid, *h.guid);
    EXPECT_EQ(m.length, 1u);
    EXPECT_EQ(image[m.offset], 'L');
}

TEST(WdArchive, DamagedDirectoriesAreRefused)
{
    CWdArchiveBuilder b;
    b.SetTime(5);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(b.AddFile("f" + std::to_string(i), BytesOf("x"), {}));
    std::vector<uint8_t> image = b.Build();
    WdDirectory dir;
    // The untouched image must load first, so that the refusals below can be put down to the
    // damage.
    ASSERT_TRUE(ExtractWdDirectory(image.data(), image.size(), false, dir));

    // Every cut inside the directory loses the trailer; a trailer pointing past the file is refused too.
    std::vector<uint8_t> cut(image.begin(), image.end() - 10);
    EXPECT_FALSE(ExtractWdDirectory(cut.data(), cut.size(), false, dir));
    std::vector<uint8_t> far = image;
    // Only the last byte changes; the directory itself is still whole.
    far[far.size() - 1] = 0x7F;
    EXPECT_FALSE(ExtractWdDirectory(far.data(), far.size(), false, dir));
    // A count larger than the records present.
    std::vector<uint8_t> dirBytes = EncodeWdDirectory({5, {}});
    // The directory was encoded with no members, so the altered count promises records where no
    // bytes follow.
    dirBytes[8] = 0xFF;
    EXPECT_FALSE(ReadWdDirectory(dirBytes.data(), dirBytes.size(), dir));
    // The pointer leads to a good image, but the reader must go by the size it is given.
    EXPECT_FALSE(ExtractWdDirectory(image.data(), 3, false, dir));
}

} // namespace
