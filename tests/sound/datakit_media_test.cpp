// The sample music, intro videos and subtitles that datakit writes: each decodes as the game will read it.
#include "fixtures/child_process.h"
#include "foundation/memory_stream.h"
#include "platform/file.h"
#include "platform/media.h"
#include "sound/subtitles.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#ifdef VANTREL_DATAKIT

namespace datakit_media_test {

// The output folder is made once and shared by the suite's tests, which only read from it, so
// their order does not matter.
class DatakitMedia : public ::testing::Test
{
protected:
    // GoogleTest calls this once before the first test of the suite. The process id in the folder
    // name keeps test processes running at the same time from writing over each other's files. The
    // wait must come before any test opens a file, and an exit code other than 0 fails with
    // datakit's own output.
    static void SetUpTestSuite()
    {
        folder_ = testing::TempDir() + "vantrel_datakit_media_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "media,frontend", folder_}, {}, folder_ + ".log"));
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    }
    static std::string folder_;
};

std::string DatakitMedia::folder_;

TEST_F(DatakitMedia, TheMusicTrackDecodesToItsWholeLength)
{
    // The track is stored at 44100 but asked for at 22050, so the frames counted below are at the
    // lower rate while SoundSourceRate still answers the stored one.
    auto reader =
        plat::media::MediaReader::Open(folder_ + "/Music/Track01.mp2", plat::media::OpenOptions{false, true, 22050});
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->SoundSourceRate(), 44100);
    EXPECT_EQ(reader->SoundSourceChannels(), 2);
    // A frame is a left and a right sample, so 4096 frames need 8192 values.
    std::vector<int16_t> chunk(2 * 4096);
    int64_t frames = 0;
    int loudest = 0;
    int32_t got;
    // ReadSound answers frames, not samples: the scan below covers 2 * got values, and a result of
    // 0 or less ends the loop.
    while ((got = reader->ReadSound(chunk.data(), 4096)) > 0) {
        frames += got;
        for (int32_t i = 0; i < 2 * got; ++i)
            loudest = std::max(loudest, std::abs(int(chunk[size_t(i)])));
    }
    // Four seconds at 22050 are 88200 frames; the margin of 2000 is about 0.09 seconds.
    EXPECT_NEAR(double(frames), 4.0 * 22050, 2000);
    EXPECT_GT(loudest, 5000);
}

// The front end plays its menu's track once when a screen shows it and is silent after it: a track of a few
// notes would leave a player choosing in silence.
TEST_F(DatakitMedia, TheMenuTracksLastWhileAPlayerChooses)
{
    for (const char* name : {"Menu", "MenuAUR", "MenuKOR", "MenuSEL"}) {
        SCOPED_TRACE(name);
        auto reader = plat::media::MediaReader::Open(folder_ + "/Music/" + name + ".mp2",
                                                     plat::media::OpenOptions{false, true, 22050});
        ASSERT_TRUE(reader);
        std::vector<int16_t> chunk(2 * 4096);
        int64_t frames = 0;
        int loudest = 0;
        int32_t got;
        while ((got = reader->ReadSound(chunk.data(), 4096)) > 0) {
            frames += got;
            for (int32_t i = 0; i < 2 * got; ++i)
                loudest = std::max(loudest, std::abs(int(chunk[size_t(i)])));
        }
        // More than 15 seconds, that is over 330750 frames at the rate asked for.
        EXPECT_GT(double(frames), 15.0 * 22050);
        // The mixer plays music at a fifth of its level at most: a quiet track is barely heard.
        EXPECT_GT(loudest, 20000);
    }
}

TEST_F(DatakitMedia, TheIntrosAreVideosWithSoundAndSubtitles)
{
    std::vector<uint8_t> text;
    ASSERT_TRUE(plat::ReadWholeFile(folder_ + "/Language/subtitles.txt", text));
    // Each video is paired with the number of subtitle entries expected under its name.
    const std::pair<const char*, size_t> intros[] = {{"VideoAUR", 2}, {"VideoKOR", 2}, {"VideoSEL", 1}};
    for (const auto& [name, lines] : intros) {
        SCOPED_TRACE(name);
        auto reader = plat::media::MediaReader::Open(folder_ + "/Video/" + name + ".wd1", plat::media::OpenOptions{});
        ASSERT_TRUE(reader);
        EXPECT_TRUE(reader->HasSound());
        EXPECT_EQ(reader->VideoWidth(), 256);
        EXPECT_EQ(reader->VideoHeight(), 192);
        EXPECT_NEAR(double(reader->Duration()), 2e7, 1e6);
        std::vector<uint32_t> pixels(256 * 192);
        int pictures = 0;
        // NextFrame also moves the reader on, so the pictures can be counted only once per reader.
        while (reader->NextFrame(pixels.data(), 256, 192, 256))
            ++pictures;
        EXPECT_EQ(pictures, 50);

        // Each video gets a fresh writable copy and a new stream, so its search starts at the top
        // of the text. The stream is given the addresses of block and size, which are declared
        // before it and so outlive it.
        std::vector<char> copy(text.begin(), text.end());
        void* block = copy.data();
        int32_t size = int32_t(copy.size());
        CMemoryStream stream(&block, &size, kStreamRead);
        std::vector<SubtitleEntry> entries;
        EXPECT_TRUE(ReadSubtitles(stream, name, entries));
        EXPECT_EQ(entries.size(), lines);
    }
}

} // namespace datakit_media_test

#endif
