// Videos: a clip generated here (pictures that carry their own number, a tone) played through the interface's
// media stream and the scene's overlay, with a fake second output as the clock, then once on SDL's dummy one.
#include "sound_test_support.h"

#include "fixtures/fake_audio_stream.h"
#include "fixtures/mounted_file.h"
#include "foundation/console.h"
#include "foundation/file_system.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/media.h"
#include "platform/window.h"
#include "render/recording_back_end.h"
#include "render/texel_calibration.h"
#include "scene/startup_services.h"
#include "scene/texture/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace video_test {

constexpr int kWidth = 320; // larger than the 256 x 192 frame: it must be scaled down into it
constexpr int kHeight = 240;
constexpr int kFps = 25;
constexpr int kPictures = 12;
constexpr int kSoundRate = 22050;
constexpr uint64_t kFramePlay = kVideoSoundRate / kFps; // output frames a picture lasts

uint32_t ColourOf(int index)
{
    return uint32_t((index * 20) << 16 | (220 - index * 15) << 8 | (30 + index * 17));
}

// The top half is a row of eight cells, white for each set bit of the picture's number; the bottom half its colour.
std::vector<uint32_t> Picture(int index)
{
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[size_t(y) * kWidth + x] =
                y < kHeight / 2 ? ((index >> (x / (kWidth / 8))) & 1 ? 0xFFFFFFu : 0u) : ColourOf(index);
    return pixels;
}

// Reads the number back from a frame of width x height pixels in rows of `stride`; -1 when a cell is unclear.
int NumberOf(const uint32_t* frame, int width, int height, int stride)
{
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const int cx = bit * width / 8 + width / 16, cy = height / 4;
        int sum = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                sum += int(frame[size_t(cy + dy) * stride + cx + dx] >> 8 & 0xFF);
        const int average = sum / 25;
        if (average > 40 && average < 215)
            return -1;
        number |= (average >= 215) << bit;
    }
    return number;
}

bool Near(uint32_t got, uint32_t want, int tolerance)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > tolerance)
            return false;
    return (got >> 24) == 0;
}

struct Captured
{
    int uploads = 0;
    std::vector<uint32_t> pixels;
};

Captured& Upload()
{
    static Captured captured;
    return captured;
}

int32_t CaptureUpload(CTextureImage*, const uint32_t* pixels)
{
    ++Upload().uploads;
    Upload().pixels.assign(pixels, pixels + kVideoFramePixels);
    return 1;
}

struct VideoTest : SoundTest
{
    static void SetUpTestSuite()
    {
        std::vector<std::vector<uint32_t>> pictures;
        for (int i = 0; i < kPictures; ++i)
            pictures.push_back(Picture(i));
        std::vector<int16_t> tone;
        for (int i = 0; i < kSoundRate * kPictures / kFps; ++i) {
            const double s = std::sin(2 * M_PI * 300 * i / kSoundRate);
            tone.push_back(int16_t(10000 * s));
            tone.push_back(int16_t(10000 * s));
        }
        const std::string encoded = testing::TempDir() + "vantrel_clip_" + std::to_string(::getpid()) + ".mpg";
        ASSERT_TRUE(plat::media::EncodeVideo(encoded, kWidth, kHeight, kFps, pictures, tone, kSoundRate));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(encoded, bytes));
        plat::DeleteFile(encoded);
        MountTestFile("Video\\clip.wd1", bytes);
        MountTestFile("Video\\text.wd1", std::vector<uint8_t>(4000, 'v'));
    }

    void SetUp() override
    {
        SoundTest::SetUp();
        InstallFakeAudioStream();
        RecordingBackEnd::Open({});
        Renderer.UpdateTextureImage = &CaptureUpload;
        Upload() = Captured{};
        texture = CTexture::Create(256, 256, 1, 0, nullptr);
        path = MediaRealPath("Video\\clip.wd1");
        ASSERT_FALSE(path.empty());
    }
    void TearDown() override
    {
        stream.Close();
        VideoOverlay().Close();
        texture->Release();
        RecordingBackEnd::Close();
        RemoveFakeAudioStream();
        SoundTest::TearDown();
    }

    CMediaStream stream;
    CTexture* texture = nullptr;
    std::string path;
};

TEST_F(VideoTest, PicturesComeInOrderExactlyWhenTheSoundOutputReachesThem)
{
    ASSERT_EQ(stream.Open(path.c_str()), 1);
    EXPECT_EQ(stream.Open(path.c_str()), 0) << "an open stream is not opened again";
    EXPECT_EQ(stream.Running(), 1);
    EXPECT_NEAR(double(stream.Duration()), kPictures * 10000000.0 / kFps, 10000000.0 / kFps);
    FakeAudioStream* output = LastFakeStream();
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->IsRunning());

    // The golden sequence: one picture per picture's worth of played sound, each with its own colour.
    std::vector<int> seen;
    for (int k = 0; k < kPictures; ++k) {
        ASSERT_EQ(stream.UpdateTexture(texture), 1);
        ASSERT_EQ(Upload().pixels.size(), size_t(kVideoFramePixels));
        const uint32_t* frame = Upload().pixels.data();
        seen.push_back(NumberOf(frame, 256, 192, 256));
        EXPECT_TRUE(Near(frame[150 * 256 + 128], ColourOf(k), 16)) << k << std::hex << " " << frame[150 * 256 + 128];
        output->Advance(kFramePlay);
    }
    std::vector<int> golden;
    for (int k = 0; k < kPictures; ++k)
        golden.push_back(k);
    EXPECT_EQ(seen, golden);
    EXPECT_EQ(Upload().uploads, kPictures);

    // The video's own sound went to its own output, not to the mixer.
    int loudest = 0;
    for (int16_t v : output->Heard())
        loudest = std::max(loudest, std::abs(int(v)));
    EXPECT_NEAR(loudest, 10000, 2500);
    EXPECT_EQ(VoiceTable.count, 0);

    // The end stops the stream once; after that the stopped stream answers 1 and draws nothing new.
    output->Advance(kFramePlay * 3);
    EXPECT_EQ(stream.UpdateTexture(texture), 0);
    EXPECT_EQ(stream.Running(), 0);
    EXPECT_FALSE(output->IsRunning());
    EXPECT_EQ(stream.UpdateTexture(texture), 1);
    EXPECT_EQ(stream.IsOpen(), 1) << "the stream keeps its file until it is closed";
    EXPECT_EQ(Upload().uploads, kPictures);
}

TEST_F(VideoTest, PositionSeekAndRunFollowTheClock)
{
    EXPECT_EQ(stream.GetPosition(), 1.0f) << "closed";
    EXPECT_EQ(stream.SeekFraction(0.5f), 0);
    EXPECT_EQ(stream.SetRunning(1), 0);
    ASSERT_EQ(stream.Open(path.c_str()), 1);
    FakeAudioStream* output = LastFakeStream();
    EXPECT_EQ(stream.GetPosition(), 0.0f);
    output->Advance(kFramePlay * kPictures / 4);
    EXPECT_NEAR(stream.GetPosition(), 0.25, 0.1);

    // Late pictures are passed over: the one due now is shown.
    ASSERT_EQ(stream.UpdateTexture(texture), 1);
    EXPECT_EQ(NumberOf(Upload().pixels.data(), 256, 192, 256), kPictures / 4);

    // Stopped, the clock stands and no picture is uploaded.
    EXPECT_EQ(stream.SetRunning(0), 1);
    const int uploads = Upload().uploads;
    output->Advance(kFramePlay * 4);
    EXPECT_EQ(stream.UpdateTexture(texture), 1);
    EXPECT_EQ(Upload().uploads, uploads);
    EXPECT_NEAR(stream.GetPosition(), 0.25, 0.1);
    // Moved while stopped, it shows the picture of its new time once and stands on it.
    ASSERT_EQ(stream.SeekFraction(0.5f), 1);
    ASSERT_EQ(stream.UpdateTexture(texture), 1);
    EXPECT_EQ(Upload().uploads, uploads + 1);
    EXPECT_EQ(NumberOf(Upload().pixels.data(), 256, 192, 256), kPictures / 2);
    ASSERT_EQ(stream.UpdateTexture(texture), 1);
    EXPECT_EQ(Upload().uploads, uploads + 1);
    EXPECT_EQ(stream.Running(), 0);
    EXPECT_EQ(stream.SetRunning(1), 1);

    ASSERT_EQ(stream.SeekFraction(0.5f), 1);
    EXPECT_NEAR(stream.GetPosition(), 0.5, 0.01);
    ASSERT_EQ(stream.UpdateTexture(texture), 1);
    EXPECT_EQ(NumberOf(Upload().pixels.data(), 256, 192, 256), kPictures / 2);
    output->Advance(kFramePlay);
    ASSERT_EQ(stream.UpdateTexture(texture), 1);
    EXPECT_EQ(NumberOf(Upload().pixels.data(), 256, 192, 256), kPictures / 2 + 1);

    // Past the end is the end.
    ASSERT_EQ(stream.SeekFraction(2.0f), 1);
    EXPECT_EQ(stream.GetPosition(), 1.0f);
    EXPECT_EQ(stream.UpdateTexture(texture), 0);
    ASSERT_EQ(stream.SeekFraction(-1.0f), 1);
    EXPECT_EQ(stream.GetPosition(), 0.0f);

    stream.Close();
    EXPECT_EQ(stream.IsOpen(), 0);
    EXPECT_EQ(stream.GetPosition(), 1.0f);
    EXPECT_EQ(stream.UpdateTexture(texture), 0);
}

TEST_F(VideoTest, FilesThatAreNoVideoLeaveTheStreamClosed)
{
    EXPECT_EQ(stream.Open(MediaRealPath("Video\\text.wd1").c_str()), 0);
    EXPECT_EQ(stream.IsOpen(), 0);
    EXPECT_EQ(stream.Open("/no/such/video.wd1"), 0);
    EXPECT_EQ(stream.Open(nullptr), 0);
    EXPECT_EQ(stream.IsOpen(), 0);
    // Without a sound output the system clock drives the video.
    InstallFakeAudioStream(true);
    ASSERT_EQ(stream.Open(path.c_str()), 1);
    EXPECT_FALSE(stream.Playback()->HasSoundOutput());
    const uint64_t until = plat::MonotonicNanoseconds() + 3000000000ull;
    int32_t result = 1;
    while (result == 1 && plat::MonotonicNanoseconds() < until) {
        result = stream.UpdateTexture(texture);
        plat::SleepMs(5);
    }
    EXPECT_EQ(result, 0) << "ends after its length on the system clock";
}

// The picture always stays within one frame's pixels, laid out in the rows of the image it goes to.
TEST_F(VideoTest, PicturesFitTheTextureTheyGoTo)
{
    struct Case
    {
        int size;
        int width, height; // of the picture inside the frame's pixels
    } cases[] = {{64, 64, 64}, {256, 256, 192}, {512, 256, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CTexture* target = CTexture::Create(c.size, c.size, 1, 0, nullptr);
        ASSERT_EQ(stream.Open(path.c_str()), 1);
        ASSERT_EQ(stream.UpdateTexture(target), 1);
        const std::vector<uint32_t>& frame = Upload().pixels;
        EXPECT_EQ(NumberOf(frame.data(), c.width, c.height, c.size), 0);
        EXPECT_TRUE(Near(frame[size_t(c.height * 3 / 4) * c.size + c.width / 2], ColourOf(0), 16));
        for (size_t i = size_t(c.height - 1) * c.size + c.width; i < frame.size(); ++i)
            ASSERT_EQ(frame[i], 0u) << "nothing beyond the picture, at " << i;
        stream.Close();
        target->Release();
    }
}

TEST_F(VideoTest, TheOverlayFollowsTheConsoleAndDrawsOverTheScene)
{
    CConsole& console = TheConsole();
    // Frames are drawn only for the window in front, and without the first frames' calibration.
    plat::SetForegroundOverride(1);
    TexelCalibrationRequested = 0;
    RenderState.ScreenWidthF = 640;
    RenderState.ScreenHeightF = 480;
    console.Execute("Graph.Video.SetRect 0,0,0,0");
    for (const char* refused : {"Graph.Video.Show ..\\Video\\clip.wd1", "Graph.Video.Show Video\\missing.wd1"}) {
        console.Execute(refused);
        EXPECT_EQ(VideoOverlay().IsOpen(), 0) << refused;
    }
    console.Execute(("Graph.Video.Show " + path).c_str());
    EXPECT_EQ(VideoOverlay().IsOpen(), 0) << "a disk path is no data name";

    console.Execute("Graph.Video.Show video\\CLIP.wd1");
    ASSERT_EQ(VideoOverlay().IsOpen(), 1);
    ASSERT_NE(VideoOverlay().Texture(), nullptr);
    EXPECT_EQ(VideoOverlay().Texture()->images.front()->width, 256);
    EXPECT_EQ(VideoOverlay().Running(), 1);
    FakeAudioStream* output = LastFakeStream();
    ASSERT_NE(output, nullptr);

    // An empty rectangle: across the screen between 80-pixel bands.
    RecordingBackEnd::ClearLog();
    RenderScene(0);
    ASSERT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawQuad2D), 1);
    std::vector<double> quad;
    for (const RecordedCall& call : RecordingBackEnd::Calls())
        if (call.slot == RendererSlot::DrawQuad2D)
            quad = call.args;
    EXPECT_EQ(quad, (std::vector<double>{0, 640, 80, 400, 0, 0.998046875, 0, 1, double(0xFFFFFFFFu), 0.001f}));
    EXPECT_EQ(NumberOf(Upload().pixels.data(), 256, 192, 256), 0);

    console.Execute("Graph.Video.SetRect 10,20,110,220");
    output->Advance(kFramePlay * 2);
    RecordingBackEnd::ClearLog();
    VideoOverlay().UpdateAndDraw();
    for (const RecordedCall& call : RecordingBackEnd::Calls())
        if (call.slot == RendererSlot::DrawQuad2D)
            quad = call.args;
    EXPECT_EQ(quad, (std::vector<double>{10, 110, 20, 220, 0, 1, 0, 1, double(0xFFFFFFFFu), 0.001f}));
    EXPECT_EQ(NumberOf(Upload().pixels.data(), 256, 192, 256), 2);

    // Stopped at the end it stays; run again, it closes itself at the end.
    console.Execute("Graph.Video.Play 0");
    EXPECT_EQ(VideoOverlay().Running(), 0);
    console.Execute("Graph.Video.Seek 2.0");
    VideoOverlay().UpdateAndDraw();
    EXPECT_EQ(VideoOverlay().IsOpen(), 1);
    console.Execute("Graph.Video.Play 1");
    VideoOverlay().UpdateAndDraw();
    EXPECT_EQ(VideoOverlay().IsOpen(), 0);
    EXPECT_EQ(VideoOverlay().Texture(), nullptr);
    RecordingBackEnd::ClearLog();
    RenderScene(0);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawQuad2D), 0);
    RenderState.ScreenWidthF = 0;
    RenderState.ScreenHeightF = 0;
    plat::SetForegroundOverride(-1);
}

// The real second output: SDL's dummy driver plays the video's sound at real-time pace and is its clock.
TEST_F(VideoTest, TheClipPlaysToItsEndOnTheDummyOutput)
{
    RemoveFakeAudioStream();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(stream.Open(path.c_str()), 1);
    ASSERT_TRUE(stream.Playback()->HasSoundOutput());
    const uint64_t start = plat::MonotonicNanoseconds();
    std::vector<int> seen;
    int32_t result = 1;
    uint64_t last = start, longestGap = 0;
    while (result == 1 && plat::MonotonicNanoseconds() - start < 5000000000ull) {
        const uint64_t now = plat::MonotonicNanoseconds();
        longestGap = std::max(longestGap, now - last);
        last = now;
        result = stream.UpdateTexture(texture);
        if (result == 1 && !Upload().pixels.empty()) {
            const int number = NumberOf(Upload().pixels.data(), 256, 192, 256);
            if (seen.empty() || seen.back() != number)
                seen.push_back(number);
        }
        plat::SleepMs(4);
    }
    const double seconds = double(plat::MonotonicNanoseconds() - start) / 1e9;
    EXPECT_EQ(result, 0);
    EXPECT_GE(seconds, 0.9 * kPictures / kFps);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Which pictures this loop saw depends on it being run: a picture whose time has passed is rightly skipped.
    // On a machine so busy that the loop slept through a picture's time, only the pace and the order are checked.
    if (longestGap > 1000000000ull / kFps) {
        std::printf("the loop once waited %.0f ms: the pictures seen are not checked\n", longestGap / 1e6);
        return;
    }
    // The output takes its frames in bursts: the first picture seen is an early one.
    EXPECT_LE(seen.front(), 3);
    EXPECT_EQ(seen.back(), kPictures - 1);
    EXPECT_GE(seen.size(), size_t(kPictures / 2));
}

} // namespace
