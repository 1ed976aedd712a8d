/*
 * Checks that the texture reader gives back what the writer stored, and that images move on and
 * off the card as binding demands. Most reader tests build a TextureFileImage with Solid,
 * serialise it with WriteTextureFileBytes, perhaps damage the bytes with Patch, and pass them to
 * Read; two mount the bytes as a file and go through LoadTextureFile. A result of 1 means
 * accepted, 0 refused. The residency tests bind blank images against a RecordingBackEnd and judge
 * by residentLevel, the recorded calls and globals such as TextureLoadCounter, which outlive a
 * single test.
 */
#include "fixtures/mounted_file.h"
#include "foundation/memory_stream.h"
#include "platform/jpeg.h"
#include "platform/process_copy.h"
#include "render/library_binding.h"
#include "render/recording_back_end.h"
#include "scene/texture/texture_file.h"
#include "scene/texture/texture_file_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace texture_file_test {

// The default flags mark the image valid (0x2) and say that its size is stored (0x1000000 and
// 0x2000000). A caller that passes flags without those last two must use a 1 by 1 image, because
// that is the size the reader then assumes.
TextureFileImage Solid(uint32_t width, uint32_t height, uint32_t value, uint32_t flags = 0x2 | 0x1000000 | 0x2000000)
{
    TextureFileImage image;
    image.flags = flags;
    image.width = width;
    image.height = height;
    image.texels.assign(size_t(width) * height, value);
    return image;
}

// Runs the reader over bytes in memory, so a test needs no mounted file. The reader fills images
// and the three counts; the return value is its own 1 or 0.
int32_t Read(const std::vector<uint8_t>& bytes, TextureImageArray& images, int32_t counts[3])
{
    // The stream takes the addresses of the pointer and the size, so both are named locals
    // declared before it and outlive it. The cast only fits the parameter type: the stream is
    // opened for reading.
    void* block = const_cast<uint8_t*>(bytes.data());
    int32_t size = static_cast<int32_t>(bytes.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    return ReadTextureStream(images, stream, counts);
}

// Overwrites four bytes in little-endian order, lowest byte first: 0x1234 becomes 34 12 00 00. The
// range offset to offset + 3 must lie inside bytes.
void Patch(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Encodes a w by h picture of one colour, fed to the encoder as blue, green, red triples. It
// returns a value, so it checks with EXPECT_TRUE; an ASSERT would need a void function.
std::vector<uint8_t> Jpeg(int w, int h, uint8_t b, uint8_t g, uint8_t r, bool grey)
{
    std::vector<uint8_t> bgr;
    for (int i = 0; i < w * h; ++i)
        bgr.insert(bgr.end(), {b, g, r});
    std::vector<uint8_t> out;
    EXPECT_TRUE(plat::jpeg::Encode(bgr.data(), w, h, 100, out, grey));
    return out;
}

class TextureFile : public ::testing::Test
{
protected:
    // Decoding JPEG payloads depends on this library, so a failed load ends the test here and
    // doesn't show up later as a refused file.
    void SetUp() override { ASSERT_EQ(LoadJpegLibrary("ijl10.dll"), 1); }
    void TearDown() override { UnloadJpegLibrary(); }
};

TEST_F(TextureFile, ASingleImageFollowsTheHeaderWithoutAnImageHeader)
{
    auto bytes = WriteTextureFileBytes(Solid(2, 3, 0xFF112233));
    // 12 bytes of magic, version and flags, 12 of format, width and height, then 2 * 3 texels of 4
    // bytes: 48 in all. The offsets patched in BadFilesAreRefused follow from this layout.
    EXPECT_EQ(bytes.size(), 12u + 12u + 6u * 4u);
    TextureImageArray images;
    int32_t counts[3];
    ASSERT_EQ(Read(bytes, images, counts), 1);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(counts[0] * counts[1] * counts[2], 1);
    EXPECT_EQ(images[0]->width, 2);
    EXPECT_EQ(images[0]->height, 3);
    EXPECT_EQ(images[0]->pixelCount, 6);
    EXPECT_EQ(images[0]->format, kFormatARGB);
    EXPECT_EQ(images[0]->Texels()[5], 0xFF112233u);
}

TEST_F(TextureFile, CountsGiveThatManyImagesEachWithItsHeader)
{
    std::vector<TextureFileImage> list;
    // Bits 16 and 19 (0x10000 and 0x80000) go with extra[0] and extra[3], the two slots filled
    // below. The texel carries the index i, so an image read out of order would show.
    for (uint32_t i = 0; i < 6; ++i)
        list.push_back(Solid(1, 1, 0xFF000000 | i, 0x2 | 0x10 | 0x10000 | 0x80000));
    list[4].extra[0] = 7;
    list[4].extra[3] = 9;
    // The product of the counts must equal the list length: 2 * 1 * 3 = 6.
    const uint32_t counts[3] = {2, 1, 3};
    auto bytes = WriteTextureFileBytes(list, counts);
    TextureImageArray images;
    int32_t read[3];
    ASSERT_EQ(Read(bytes, images, read), 1);
    EXPECT_EQ(read[0], 2);
    EXPECT_EQ(read[1], 1);
    EXPECT_EQ(read[2], 3);
    ASSERT_EQ(images.size(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(images[i]->Texels()[0], 0xFF000000 | i);
        EXPECT_EQ(images[i]->width, 1); // no size flags: 1 by 1
    }
    EXPECT_EQ(images[4]->extra[0], 7u);
    EXPECT_EQ(images[4]->extra[3], 9u);
    // 0x10 has no bearing on how the file is laid out here; it must simply come through the reader
    // unchanged.
    EXPECT_EQ(images[4]->flags & 0x10, 0x10u);
}

TEST_F(TextureFile, MipLevelsAddAQuarterEach)
{
    TextureFileImage image = Solid(8, 8, 0, 0x2 | 0x4 | 0x1000000 | 0x2000000);
    image.mipCount = 3;
    // Three levels of an 8 by 8 image hold 64 + 16 + 4 = 84 texels. Flag 0x4 goes with the stored
    // mipCount, and the writer is given the texels of all levels in one run.
    image.texels.assign(84, 0xFFFFFFFF);
    TextureImageArray images;
    int32_t counts[3];
    ASSERT_EQ(Read(WriteTextureFileBytes(image), images, counts), 1);
    EXPECT_EQ(images[0]->pixelCount, 84);
    EXPECT_EQ(images[0]->mipCount, 3);
    EXPECT_EQ(images[0]->pixels.size(), 84u);
}

TEST_F(TextureFile, OneBytePixelsAreKeptAsBytes)
{
    TextureFileImage image = Solid(3, 1, 0);
    image.format = kFormatByte;
    // For formats other than ARGB the payload travels in bytes, so the texels made by Solid are
    // dropped.
    image.texels.clear();
    image.bytes = {1, 2, 3};
    TextureImageArray images;
    int32_t counts[3];
    ASSERT_EQ(Read(WriteTextureFileBytes(image), images, counts), 1);
    // The pixel storage is made of 32-bit elements, so the bytes have to be viewed through a cast;
    // bytes[2] is the third pixel, not the third element.
    const auto* bytes = reinterpret_cast<const uint8_t*>(images[0]->pixels.data());
    EXPECT_EQ(bytes[2], 3);
}

TEST_F(TextureFile, JpegPayloadsDecodeToOpaquePixels)
{
    struct Case
    {
        bool grey;
        uint8_t b, g, r;
    };
    for (const Case& c : {Case{false, 200, 100, 50}, Case{true, 90, 90, 90}}) {
        TextureFileImage image = Solid(16, 8, 0);
        image.format = kFormatJpeg;
        image.texels.clear();
        image.bytes = Jpeg(16, 8, c.b, c.g, c.r, c.grey);
        TextureImageArray images;
        int32_t counts[3];
        ASSERT_EQ(Read(WriteTextureFileBytes(image), images, counts), 1) << c.grey;
        // Index 127 is the last pixel, which is right only if the whole picture was decoded.
        const uint32_t px = images[0]->Texels()[16 * 8 - 1];
        EXPECT_EQ(px >> 24, 0xFFu);
        // JPEG is lossy, so each channel may be off by 3. The source was given as blue, green,
        // red, and the decoded pixel must hold red in bits 16 to 23 and blue in the lowest byte.
        EXPECT_NEAR(int(px >> 16 & 0xFF), c.r, 3);
        EXPECT_NEAR(int(px >> 8 & 0xFF), c.g, 3);
        EXPECT_NEAR(int(px & 0xFF), c.b, 3);
        if (c.grey) {
            // A grey picture has one channel to spread over three, so here the channels must agree
            // exactly, not just within the tolerance.
            EXPECT_EQ(px >> 16 & 0xFF, px & 0xFF);
            EXPECT_EQ(px >> 8 & 0xFF, px & 0xFF);
        }
    }
}

TEST_F(TextureFile, BadFilesAreRefused)
{
    // This file is 12 + 12 + 16 = 40 bytes: flags sit at offset 8, format at 12, width at 16,
    // height at 20 and texels from 24. Each patched case changes one field, so the refusal can be
    // traced to it.
    const auto good = WriteTextureFileBytes(Solid(2, 2, 0xFF0000FF));
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto patched = [&](size_t offset, uint32_t value) {
        auto b = good;
        Patch(b, offset, value);
        return b;
    };
    cases.push_back({"magic", patched(0, 0x00584555)});
    cases.push_back({"version", patched(4, 2)});
    cases.push_back({"image not marked valid", patched(8, 0x1000000 | 0x2000000)});
    cases.push_back({"unknown format", patched(12, 0x1234)});
    cases.push_back({"zero width", patched(16, 0)});
    cases.push_back({"huge width", patched(16, 0x40000)});
    cases.push_back({"short pixels", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"empty", {}});
    {
        auto b = good;
        // These flags announce three counts, which take the place of the image data from offset
        // 12. Their product is 0x10000 cubed, or 2 to the 48th, which would wrap to 0 in 32 bits
        // and look like an empty file.
        Patch(b, 8, 0x80000000u | 0x40000000u | 0x10000000u);
        b.resize(12);
        for (uint32_t v : {0x10000u, 0x10000u, 0x10000u})
            for (int i = 0; i < 4; ++i)
                b.push_back(uint8_t(v >> (8 * i)));
        cases.push_back({"count past what any file holds", b});
    }
    {
        TextureFileImage image = Solid(8, 8, 0);
        image.format = kFormatJpeg;
        image.texels.clear();
        // The picture is 16 by 8 while the image header says 8 by 8.
        image.bytes = Jpeg(16, 8, 1, 2, 3, false);
        cases.push_back({"jpeg of another size", WriteTextureFileBytes(image)});
        auto b = WriteTextureFileBytes(image);
        // In a JPEG image the payload length follows the height, at offset 24. 0x7FFFFFF0 is just
        // 15 below the signed 32-bit maximum, so adding even a small stream position to it would
        // overflow.
        Patch(b, 24, 0x7FFFFFF0);
        cases.push_back({"jpeg length past the file", b});
        image.bytes.assign(40, 0xAB);
        cases.push_back({"not a jpeg", WriteTextureFileBytes(image)});
    }
    for (const Case& c : cases) {
        TextureImageArray images;
        int32_t counts[3];
        EXPECT_EQ(Read(c.bytes, images, counts), 0) << c.what;
    }
}

TEST_F(TextureFile, JpegImagesFailWithoutTheLibrary)
{
    TextureFileImage image = Solid(8, 8, 0);
    image.format = kFormatJpeg;
    image.texels.clear();
    // The payload is made before the library goes, which leaves the read as the step that meets
    // its absence.
    image.bytes = Jpeg(8, 8, 1, 2, 3, false);
    UnloadJpegLibrary();
    TextureImageArray images;
    int32_t counts[3];
    EXPECT_EQ(Read(WriteTextureFileBytes(image), images, counts), 0);
}

TEST_F(TextureFile, LoadsByVirtualNameAndMissingNamesFail)
{
    MountTestFile("Textures\\FileTest.tex", WriteTextureFileBytes(Solid(4, 4, 0xFF00FF00)));
    TextureImageArray images;
    int32_t counts[3];
    // The file was mounted with other capitals, so this succeeds only if the lookup ignores case.
    EXPECT_EQ(LoadTextureFile(images, "textures\\filetest.tex", counts), 1);
    EXPECT_EQ(images[0]->Texels()[0], 0xFF00FF00u);
    EXPECT_EQ(LoadTextureFile(images, "Textures\\NoSuch.tex", counts), 0);
}

// Texels are read only by drawing: a process copy (an autosave's) shares their pages rather than taking them at its
// fork, but for images too small to fill a page.
TEST_F(TextureFile, ALoadedImagesTexelsAreSharedWithAProcessCopy)
{
    // 64 * 64 texels take 16384 bytes, several 4 KB pages; 16 * 16 take 1024, less than one. Both
    // images must be loaded before the copy starts, so that it inherits them at the same
    // addresses.
    MountTestFile("Textures\\Large.tex", WriteTextureFileBytes(Solid(64, 64, 0xFF00FF00)));
    MountTestFile("Textures\\Small.tex", WriteTextureFileBytes(Solid(16, 16, 0xFF00FF00)));
    TextureImageArray large, small;
    int32_t counts[3];
    ASSERT_EQ(LoadTextureFile(large, "textures\\large.tex", counts), 1);
    ASSERT_EQ(LoadTextureFile(small, "textures\\small.tex", counts), 1);
    plat::ProcessCopy copy;
    ASSERT_TRUE(copy.Start(
        [&] {
            large[0]->Texels()[4095] = 0xFF0000FF;
            small[0]->Texels()[255] = 0xFF0000FF;
            return std::string();
        },
        10));
    // The texels are compared only after the copy has finished, since before that its writes may
    // not have happened.
    ASSERT_TRUE(copy.Finish(true));
    ASSERT_TRUE(copy.Completed()) << copy.Failure();
    EXPECT_EQ(large[0]->Texels()[4095], 0xFF0000FFu) << "the copy's write reached the shared pages";
    EXPECT_EQ(small[0]->Texels()[255], 0xFF00FF00u) << "a small image stays the process's own";
}

TEST(TextureBlankImages, AreZeroedARGBOfTheSize)
{
    TextureImageArray images;
    CreateBlankImages(images, 3, 4, 2, 0x20);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[2]->format, kFormatARGB);
    EXPECT_EQ(images[2]->pixelCount, 8);
    EXPECT_EQ(std::vector<uint32_t>(images[2]->pixels.begin(), images[2]->pixels.end()), std::vector<uint32_t>(8, 0));
    EXPECT_EQ(images[2]->flags, 0x20u);
    // A second call replaces the earlier images and does not append to them.
    CreateBlankImages(images, 1, 2, 2, 0);
    EXPECT_EQ(images.size(), 1u);
}

class TextureResidency : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingConfig config;
        // Room for two of the three images, so binding the third forces an eviction.
        config.cardCapacity = 2;
        RecordingBackEnd::Open(config);
        CreateBlankImages(images, 3, 4, 4, 0);
        TextureLoadCounter = 0;
    }
    void TearDown() override
    {
        // The images go while the back end is still open, because destroying one that is resident
        // takes it off the card.
        images.clear();
        GraphTextures = 1;
        RecordingBackEnd::Close();
    }
    TextureImageArray images;
};

TEST_F(TextureResidency, AFullCardEvictsTheLeastRecentlyUsed)
{
    TextureBindFrame = 100;
    images[0]->Bind(kFullDetail);
    TextureBindFrame = 101;
    images[1]->Bind(kFullDetail);
    TextureBindFrame = 105;
    images[2]->Bind(kFullDetail);
    EXPECT_EQ(images[0]->residentLevel, 0);
    EXPECT_EQ(images[1]->residentLevel, kFullDetail);
    EXPECT_EQ(images[2]->residentLevel, kFullDetail);
    EXPECT_EQ(CTextureImage::ResidentCount(), 2);
    // Evicted texels stay; the next bind uploads them again.
    images[0]->Bind(kFullDetail);
    EXPECT_EQ(images[0]->residentLevel, kFullDetail);
    EXPECT_EQ(images[1]->residentLevel, 0);
}

TEST_F(TextureResidency, AnImageBoundTwiceInAFrameCountsOnce)
{
    TextureBindFrame = 7;
    images[0]->Bind(kFullDetail);
    images[0]->Bind(2000);
    // The counter grows by the image's 4 * 4 = 16 texels once per frame. The second bind in frame
    // 7 asks for another detail but adds neither texels nor an upload; frame 8 counts the image
    // afresh and makes 32.
    EXPECT_EQ(TextureLoadCounter, 16);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::UploadTexture), 1);
    TextureBindFrame = 8;
    images[0]->Bind(kFullDetail);
    EXPECT_EQ(TextureLoadCounter, 32);
}

TEST_F(TextureResidency, TexturesOffNeverUploads)
{
    GraphTextures = 0;
    images[0]->Bind(kFullDetail);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::UploadTexture), 0);
    // The bind still reaches the back end, but only to set the texturing state.
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::SetTexturing), 1);
    EXPECT_EQ(images[0]->residentLevel, 0);
}

TEST_F(TextureResidency, FillAndDestroyTakeTheImageOffTheCard)
{
    images[0]->Bind(kFullDetail);
    images[0]->Fill(0xFFABCDEF);
    // Filling changes the texels, so the copy on the card is stale and the image must be uploaded
    // again at its next bind.
    EXPECT_EQ(images[0]->residentLevel, 0);
    EXPECT_EQ(images[0]->Texels()[15], 0xFFABCDEFu);
    images[1]->Bind(kFullDetail);
    images.resize(1); // shrinking destroys the dropped images
    EXPECT_EQ(CTextureImage::ResidentCount(), 0);
}

} // namespace
