// Videos on the whole screen, in a window of the window system's dummy driver (the X server's own shared
// images keep a few bytes past the end of the process): where a video lands on the 640 x 480 screen, Escape,
// and files that are missing or are no video.
#include "platform/file.h"
#include "platform/media.h"
#include "platform/window.h"
#include "render/direct_draw.h"
#include "render/full_screen_video.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace full_screen_video_test {

// The observer and the Escape probe are plain functions without access to the fixture, so they
// share their state with the tests through these globals. SetUp resets all three.
std::vector<uint32_t> lastScreen;
int screensShown = 0;
// A negative value means that Escape is never pressed.
int escapeAfter = -1;

// Counts every screen shown, blank ones included, but copies only those with at least one pixel
// that is not black.
void Observe(const uint32_t* pixels)
{
    ++screensShown;
    // The screen is blanked once more at the end; keep the last one with a picture.
    const std::vector<uint32_t> screen(pixels, pixels + kVideoScreenWidth * kVideoScreenHeight);
    for (uint32_t p : screen)
        if (p != 0) {
            lastScreen = screen;
            break;
        }
}

// Stays true once the chosen number of screens has been reached, however often the player asks.
bool Escape()
{
    return escapeAfter >= 0 && screensShown >= escapeAfter;
}

// Video compression is lossy, so each of the three colour bytes may be off by up to 24: 0x38
// passes for 0x20, 0x39 does not. The top byte is ignored.
bool Near(uint32_t pixel, uint32_t colour)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)) > 24)
            return false;
    return true;
}

class FullScreenVideo : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The last argument 0 keeps a driver that the environment already names.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        std::string error;
        ASSERT_TRUE(plat::StartVideo(&error)) << error;
    }
    static void TearDownTestSuite()
    {
        plat::StopVideo();
        unsetenv("SDL_VIDEODRIVER");
    }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(window.Create("Vantrel", 640, 480, 0, &error)) << error;
        window.Show(true);
        // PrepareVideoScreen is left to the tests, because one of them needs the state without a
        // prepared screen.
        SetDisplayWindow(&window);
        SetVideoScreenObserver(&Observe);
        SetVideoEscapeProbe(&Escape);
        lastScreen.clear();
        screensShown = 0;
        escapeAfter = -1;
    }
    void TearDown() override
    {
        // The video screen and DirectDraw are released while the window still exists; only then is
        // it detached and destroyed.
        ReleaseVideoScreen();
        ReleaseDirectDraw();
        SetVideoScreenObserver(nullptr);
        SetVideoEscapeProbe(nullptr);
        SetDisplayWindow(nullptr);
        window.Destroy();
        for (const std::string& file : files)
            plat::DeleteFile(file);
    }

    // A clip of one colour, without sound.
    std::string Clip(const char* name, int32_t width, int32_t height, int32_t pictures, uint32_t colour)
    {
        // The process id in the name keeps test runs at the same time from overwriting each
        // other's clips.
        const std::string path = testing::TempDir() + "vantrel_" + name + std::to_string(::getpid()) + ".mpg";
        std::vector<std::vector<uint32_t>> frames(size_t(pictures),
                                                  std::vector<uint32_t>(size_t(width) * size_t(height), colour));
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(plat::media::EncodeVideo(path, width, height, 25, frames, {}, 44100));
        files.push_back(path);
        return path;
    }

    plat::Window window;
    std::vector<std::string> files;
};

TEST_F(FullScreenVideo, AVideoIsCentredOnBlackAndALargeOneScaledToFit)
{
    const std::string small = Clip("small", 320, 240, 6, 0x0020C040u);
    const std::string wide = Clip("wide", 960, 480, 4, 0x00C02040u);
    ASSERT_EQ(1, PrepareVideoScreen());
    const uint32_t played = PlayedVideoCount();

    ASSERT_EQ(1, PlayVideoFile(small));
    // 320 x 240 is shown unscaled: (640 - 320) / 2 = 160 on the left and (480 - 240) / 2 = 120 at
    // the top. Right and bottom lie one past the last pixel.
    const VideoScreenRect r = LastVideoRect();
    EXPECT_EQ(160, r.left);
    EXPECT_EQ(120, r.top);
    EXPECT_EQ(480, r.right);
    EXPECT_EQ(360, r.bottom);
    ASSERT_FALSE(lastScreen.empty());
    auto at = [](int x, int y) { return lastScreen[size_t(y) * kVideoScreenWidth + size_t(x)]; };
    // Four of these points lie directly outside an edge of the picture, so a shift by one pixel
    // shows up; the others are screen corners.
    for (auto [x, y] : {std::pair{0, 0}, {159, 200}, {480, 200}, {320, 119}, {320, 360}, {639, 479}})
        EXPECT_EQ(0u, at(x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{160, 120}, {479, 359}, {320, 240}})
        EXPECT_TRUE(Near(at(x, y), 0x0020C040u)) << x << "," << y << " " << std::hex << at(x, y);

    ASSERT_EQ(1, PlayVideoFile(wide));
    // 960 wide has to shrink by 2/3, giving 640 x 320. The remaining 160 rows are split into 80
    // above and 80 below.
    const VideoScreenRect w = LastVideoRect();
    EXPECT_EQ(0, w.left);
    EXPECT_EQ(80, w.top);
    EXPECT_EQ(640, w.right);
    EXPECT_EQ(400, w.bottom);
    EXPECT_EQ(0u, lastScreen[79 * kVideoScreenWidth + 320]);
    EXPECT_TRUE(Near(lastScreen[80 * kVideoScreenWidth + 639], 0x00C02040u));
    EXPECT_EQ(played + 2, PlayedVideoCount());
}

TEST_F(FullScreenVideo, EscapeEndsTheVideo)
{
    // A hundred pictures are far more than the four screens expected, so only Escape can explain
    // the low count.
    const std::string longer = Clip("long", 320, 240, 100, 0x00808080u);
    ASSERT_EQ(1, PrepareVideoScreen());
    escapeAfter = 3;
    // A video cut short by Escape still counts as played and returns 1.
    ASSERT_EQ(1, PlayVideoFile(longer));
    // Blank, two pictures, then Escape; blank again.
    EXPECT_EQ(4, screensShown);
}

TEST_F(FullScreenVideo, MissingFilesAndFilesWithoutPicturesAreSkipped)
{
    ASSERT_EQ(1, PrepareVideoScreen());
    const uint32_t played = PlayedVideoCount();
    EXPECT_EQ(0, PlayVideoFile(testing::TempDir() + "vantrel_no_such_video.mpg"));
    EXPECT_EQ(0, PlayVideoFile(""));
    const std::string text = testing::TempDir() + "vantrel_text" + std::to_string(::getpid()) + ".mpg";
    // Noted before the file is written, so teardown deletes it even if a later assertion ends the
    // test.
    files.push_back(text);
    const std::vector<uint8_t> bytes(4000, 'v');
    ASSERT_TRUE(plat::WriteWholeFile(text, bytes.data(), bytes.size()));
    EXPECT_EQ(0, PlayVideoFile(text));
    EXPECT_EQ(played, PlayedVideoCount());
    // The files are turned down before the first blank screen, and preparing the screen shows
    // nothing either.
    EXPECT_EQ(0, screensShown);

    // Without a prepared screen nothing plays.
    ReleaseVideoScreen();
    // The clip itself is valid, so the refusal can only come from the released screen.
    EXPECT_EQ(0, PlayVideoFile(Clip("unprepared", 64, 48, 2, 0x00FFFFFFu)));
}

} // namespace full_screen_video_test
