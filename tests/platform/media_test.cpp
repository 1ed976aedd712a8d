/*
 * Encodes short clips and tones into a temporary folder, reads them back through MediaReader and
 * compares the result with what went in. The Clip fixture writes a new ten-picture clip with sound
 * before each of its tests, and the plain Media tests make their own files. Pictures and sound
 * come from formulas, so the expected colour, time and loudness can be worked out again at the
 * point of comparison. The codec is lossy, so pictures and sound levels are compared within
 * tolerances. Pictures and sound are drawn from one reader in different orders, since reading one
 * passes over the other's packets.
 */
#include "platform/media.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

using namespace plat::media;

namespace {

// Ten pictures at 25 a second last 0.4 s, which is why the clips are given a tone of 0.4 s. Change
// one of these and the tone's length and the expected durations below must follow.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFps = 25;
constexpr int kPictures = 10;
constexpr int kRate = 22050;

// Packs red, green and blue from bit 16 down, with the top byte zero. Picture 0 is 0x00C828 and
// picture 9 has red 216, green 65, blue 130. Red steps by 24, more than twice the tolerance of 10
// used below, so pictures in the wrong order are noticed. From index 11 on red would pass 255 and
// spill into the top byte.
uint32_t ColourOf(int index)
{
    return static_cast<uint32_t>((index * 24) << 16 | (200 - index * 15) << 8 | (40 + index * 10));
}

std::vector<std::vector<uint32_t>> SolidPictures()
{
    std::vector<std::vector<uint32_t>> pictures;
    for (int i = 0; i < kPictures; ++i)
        pictures.emplace_back(kWidth * kHeight, ColourOf(i));
    return pictures;
}

// 0.4 s of a 440 Hz tone, louder on the left.
std::vector<int16_t> Tone(int rate, double seconds)
{
    std::vector<int16_t> stereo;
    const int frames = static_cast<int>(rate * seconds);
    for (int i = 0; i < frames; ++i) {
        const double s = std::sin(2 * M_PI * 440 * i / rate);
        // The left channel is three times as loud as the right, so swapped or mixed channels show
        // up in the peaks.
        stereo.push_back(static_cast<int16_t>(12000 * s));
        stereo.push_back(static_cast<int16_t>(4000 * s));
    }
    return stereo;
}

// A file that cannot be opened gives an empty vector, not an error, so the tests assert that the
// encoding succeeded before they compare bytes.
std::vector<uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>(pixel >> shift & 0xFF);
}

// The colour channels may drift by the tolerance, but the unused top byte must be exactly zero.
void ExpectNear(uint32_t got, uint32_t want, int tolerance)
{
    EXPECT_EQ(got >> 24, 0u);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(Channel(got, shift), Channel(want, shift), tolerance) << std::hex << got << " vs " << want;
}

// The folder is declared before the path because the path's initialiser uses it. A failed
// assertion in SetUp keeps the test body from running, so the tests can take the clip as given.
struct Clip : ::testing::Test
{
    TempFolder folder;
    std::string path = folder / "clip.mpg";
    void SetUp() override
    {
        ASSERT_TRUE(EncodeVideo(path, kWidth, kHeight, kFps, SolidPictures(), Tone(kRate, 0.4), kRate));
    }
};

TEST_F(Clip, DecodesEveryPictureInOrderWithItsColourAndTime)
{
    auto reader = MediaReader::Open(path, OpenOptions{true, true, kRate});
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->HasVideo());
    EXPECT_TRUE(reader->HasSound());
    EXPECT_EQ(reader->VideoWidth(), kWidth);
    EXPECT_EQ(reader->VideoHeight(), kHeight);
    // Times are in units of 100 ns: 0.4 s is 4000000, and the slack of 400000 is the length of one
    // picture.
    EXPECT_NEAR(reader->Duration(), 4000000, 400000);

    std::vector<uint32_t> pixels(kWidth * kHeight);
    int64_t lastTime = -1;
    int count = 0;
    while (reader->NextFrame(pixels.data(), kWidth, kHeight, kWidth)) {
        ASSERT_LT(count, kPictures);
        // The index is the centre pixel: 64 * 48 / 2 + 32 = 1568, which is row 24, column 32.
        ExpectNear(pixels[kWidth * kHeight / 2 + kWidth / 2], ColourOf(count), 10);
        EXPECT_GT(reader->Position(), lastTime);
        // After NextFrame the position is the start time of the picture just given: picture 3
        // belongs at 3 * 10000000 / 25 = 1200000, within 1 ms.
        EXPECT_NEAR(reader->Position(), count * 10000000LL / kFps, 10000);
        lastTime = reader->Position();
        ++count;
    }
    EXPECT_EQ(count, kPictures);
}

TEST_F(Clip, SoundComesOutResampledStereoWhileThePicturesAreRead)
{
    auto reader = MediaReader::Open(path, OpenOptions{true, true, 11025});
    ASSERT_TRUE(reader);
    std::vector<uint32_t> pixels(kWidth * kHeight);
    // Running through all the pictures first means the sound packets passed on the way must be
    // kept for the ReadSound calls below.
    while (reader->NextFrame(pixels.data(), kWidth, kHeight, kWidth)) {
    }
    std::vector<int16_t> sound;
    int16_t chunk[2 * 512];
    int32_t got;
    // ReadSound counts frames of two samples, hence 2 * got when copying. Zero is the normal end;
    // a negative result would also leave the loop and fail the check after it.
    while ((got = reader->ReadSound(chunk, 512)) > 0)
        sound.insert(sound.end(), chunk, chunk + 2 * got);
    EXPECT_EQ(got, 0);
    // 0.4 s at the output rate, plus the silence that pads the last encoded frame.
    EXPECT_GE(sound.size() / 2, 4410u - 64);
    EXPECT_LE(sound.size() / 2, 4410u + 1152);
    int left = 0, right = 0;
    for (size_t i = 0; i + 1 < sound.size(); i += 2) {
        left = std::max(left, std::abs(int(sound[i])));
        right = std::max(right, std::abs(int(sound[i + 1])));
    }
    EXPECT_NEAR(left, 12000, 2500);
    EXPECT_NEAR(right, 4000, 1500);
}

TEST_F(Clip, MemorySourceScalingAndSeekingGiveTheSamePictures)
{
    auto fromDisk = MediaReader::Open(path, OpenOptions{true, false, kRate});
    auto fromMemory = MediaReader::Open(MemorySource(Bytes(path)), OpenOptions{true, false, kRate});
    ASSERT_TRUE(fromDisk && fromMemory);
    EXPECT_FALSE(fromMemory->HasSound());
    // The second buffer has rows of 40 pixels for a picture 32 wide, filled with a marker that
    // shows if the 8 spare pixels of a row are written.
    std::vector<uint32_t> a(32 * 24), b(40 * 24, 0xFFFFFFFF);
    ASSERT_TRUE(fromDisk->NextFrame(a.data(), 32, 24, 32));
    ASSERT_TRUE(fromMemory->NextFrame(b.data(), 32, 24, 40));
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(a[y * 32 + x], b[y * 40 + x]);
        EXPECT_EQ(b[y * 40 + 35], 0xFFFFFFFFu) << "the stride's padding is left alone";
    }
    // Past the end clamps; back to the start gives the first picture again.
    EXPECT_TRUE(fromMemory->Seek(fromMemory->Duration() * 2));
    EXPECT_FALSE(fromMemory->NextFrame(b.data(), 32, 24, 32))
        << fromMemory->Position() << " of " << fromMemory->Duration();
    // The reader has already run to its end here, so this seek also has to bring it back from that
    // state.
    ASSERT_TRUE(fromMemory->Seek(0));
    ASSERT_TRUE(fromMemory->NextFrame(b.data(), 32, 24, 32));
    ExpectNear(b[12 * 32 + 16], ColourOf(0), 10);
}

// Reading all the sound first passes every picture packet on the way; none of them may be lost.
TEST_F(Clip, PicturesSurviveTheSoundBeingReadFarAhead)
{
    auto reader = MediaReader::Open(FileSource(path), OpenOptions{true, true, kRate});
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->SoundSourceRate(), kRate);
    EXPECT_EQ(reader->SoundSourceChannels(), 2);
    int16_t sound[2 * 512];
    int64_t frames = 0;
    int32_t got;
    while ((got = reader->ReadSound(sound, 512)) > 0)
        frames += got;
    EXPECT_GE(frames, 8820 - 64);
    std::vector<uint32_t> pixels(kWidth * kHeight);
    int count = 0;
    while (reader->NextFrame(pixels.data(), kWidth, kHeight, kWidth)) {
        ASSERT_LT(count, kPictures);
        ExpectNear(pixels[kWidth * kHeight / 2 + kWidth / 2], ColourOf(count), 10);
        ++count;
    }
    EXPECT_EQ(count, kPictures);
    EXPECT_FALSE(FileSource(folder / "missing.mpg"));
    EXPECT_FALSE(FileSource(folder.path()));
}

TEST_F(Clip, EncodingIsRepeatableToTheByte)
{
    const std::string again = folder / "again.mpg";
    ASSERT_TRUE(EncodeVideo(again, kWidth, kHeight, kFps, SolidPictures(), Tone(kRate, 0.4), kRate));
    EXPECT_EQ(Bytes(path), Bytes(again));
}

TEST(Media, MusicIsResampledToTheOutputRate)
{
    TempFolder folder;
    const std::string path = folder / "track.mp2";
    ASSERT_TRUE(EncodeSound(path, Tone(44100, 1.0), 44100));
    auto reader = MediaReader::Open(path, OpenOptions{false, true, 22050});
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->HasVideo());
    std::vector<int16_t> buffer(2 * 4096);
    int64_t total = 0;
    int32_t got;
    while ((got = reader->ReadSound(buffer.data(), 4096)) > 0)
        total += got;
    EXPECT_GE(total, 22050 - 64);
    EXPECT_LE(total, 22050 + 1152);
}

TEST(Media, DamagedOrForeignFilesAreRefusedOrEndWithoutHarm)
{
    TempFolder folder;
    const std::string text = folder / "notes.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Open reads it.
    std::ofstream(text) << "this is not a video at all\n";
    EXPECT_FALSE(MediaReader::Open(text, OpenOptions{}));
    EXPECT_FALSE(MediaReader::Open(folder / "missing.mpg", OpenOptions{}));
    EXPECT_FALSE(MediaReader::Open(MemorySource({}), OpenOptions{}));
    EXPECT_FALSE(MediaReader::Open(std::unique_ptr<Source>(), OpenOptions{}));
    // The width of 63 is odd and also disagrees with the 64 x 48 pictures; the next call passes
    // one picture of 5 pixels where 3072 are needed.
    EXPECT_FALSE(EncodeVideo(folder / "odd.mpg", 63, 48, kFps, SolidPictures(), {}, kRate));
    EXPECT_FALSE(EncodeVideo(folder / "short.mpg", kWidth, kHeight, kFps, {std::vector<uint32_t>(5)}, {}, kRate));

    // Cut a good clip at several places: whatever opens decodes to an end without overrunning anything.
    const std::string clip = folder / "clip.mpg";
    ASSERT_TRUE(EncodeVideo(clip, kWidth, kHeight, kFps, SolidPictures(), Tone(kRate, 0.4), kRate));
    const std::vector<uint8_t> bytes = Bytes(clip);
    for (size_t cut : {size_t(16), bytes.size() / 5, bytes.size() / 2, bytes.size() - 7}) {
        auto reader = MediaReader::Open(MemorySource({bytes.begin(), bytes.begin() + cut}), OpenOptions{});
        // Refusing a cut clip is as good an outcome as decoding part of it.
        if (!reader)
            continue;
        std::vector<uint32_t> pixels(kWidth * kHeight);
        int pictures = 0;
        // The bound on the count also stops the loop if a damaged clip kept giving pictures.
        while (reader->NextFrame(pixels.data(), kWidth, kHeight, kWidth))
            ASSERT_LE(++pictures, kPictures);
        int16_t sound[2 * 256];
        while (reader->ReadSound(sound, 256) > 0) {
        }
    }
}

} // namespace
