// The video screen under Xvfb: a cut-scene with subtitles plays into the OpenGL back end (its pictures and the
// subtitle line read back from the screen), and Escape pressed through SDL, the input layer and the window
// manager stops it and closes the screen.
#include "fixtures/control_fixture.h"
#include "fixtures/fake_audio_stream.h"
#include "fixtures/video_clip.h"
#include "gameview/input.h"
#include "gameview/music_player.h"
#include "opengl_window.h"
#include "platform/input.h"
#include "render/renderer_interface.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "sound/video_playback.h"
#include "sound/video_screen.h"
#include "ui/dialog.h"
#include "ui/window_manager.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

namespace video_screen_test {

void RouteKeys(uint32_t message, const uint32_t* params, uint8_t flags)
{
    if (message == 256)
        DispatchKeyDown(int32_t(params[1]), flags);
    else if (message == 257)
        DispatchKeyUp(int32_t(params[1]), flags);
}

class VideoScreenGui : public OpenGLWindowTest
{
protected:
    static void SetUpTestSuite()
    {
        OpenGLWindowTest::SetUpTestSuite();
        ASSERT_TRUE(MountTestClip("guiclip", 25, 0x2080C0));
        MountSubtitles("cutscene guiclip\n{\nPosY 0.1\ntext 0.1 \"Hello there\"\n}\n");
    }
    void SetUp() override
    {
        OpenGLWindowTest::SetUp();
        InstallFakeAudioStream();
    }
    void TearDown() override
    {
        if (CDialog* screen = OpenVideoScreenDialog())
            screen->EndDialog(-1);
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        SetInputDispatcher(nullptr);
        StopInput();
        RemoveFakeAudioStream();
        SetGamePaused(0);
        OpenGLWindowTest::TearDown();
    }
    // Draws a frame, reads it back and runs the windows' timer.
    std::vector<uint32_t> Frame()
    {
        const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::vector<uint32_t> pixels(640 * 480);
        EXPECT_EQ(Renderer.BeginFrame(clear, 1), 1);
        DrawWindows();
        Renderer.ReadPixels(0, 0, 639, 479, pixels.data());
        Renderer.EndFrame(1);
        TickWindows(++frame);
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int32_t x, int32_t y)
    {
        return pixels[size_t(y) * 640 + size_t(x)];
    }
    static bool Near(uint32_t abgr, uint32_t rgb)
    {
        return std::abs(int(abgr & 0xFF) - int(rgb >> 16 & 0xFF)) < 24 &&
               std::abs(int(abgr >> 8 & 0xFF) - int(rgb >> 8 & 0xFF)) < 24 &&
               std::abs(int(abgr >> 16 & 0xFF) - int(rgb & 0xFF)) < 24;
    }

    uint32_t frame = 0;
};

TEST_F(VideoScreenGui, ACutscenePlaysWithSubtitlesAndStopsOnEscape)
{
    OpenDevice();
    ASSERT_TRUE(LoadControlLookSet());
    GetSessionTables().gameMode = 0;
    SetGamePaused(0);
    SoundPlayMusic(1);
    VideoScreenState() = kVideoSubtitles;

    PlayCutscene({CString("guiclip")}, 0);
    CDialog* screen = OpenVideoScreenDialog();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(IsGamePaused(), 1u);
    const UiRect area = screen->GetItem(kVideoItemControl)->GetRect();
    FakeAudioStream* out = LastFakeStream();
    ASSERT_NE(out, nullptr);

    // A fifth of the clip: the picture is on the screen, and the subtitle due at a tenth with it.
    Frame();
    out->Advance(kVideoSoundRate / 5);
    Frame();
    const std::vector<uint32_t> pixels = Frame();
    EXPECT_TRUE(Near(At(pixels, (area.left + area.right) / 2, area.top + area.Height() * 3 / 5), 0x2080C0))
        << std::hex << At(pixels, (area.left + area.right) / 2, area.top + area.Height() * 3 / 5);
    const std::vector<CString> lines = VideoScreenSubtitleLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_STREQ(lines[0].c_str(), "Hello there");
    const UiRect line = screen->GetItem(kVideoItemFirstLine)->GetRect();
    int bright = 0;
    for (int32_t y = line.top; y < line.bottom; ++y)
        for (int32_t x = line.left; x < line.right; ++x)
            bright += (At(pixels, x, y) & 0xFF) > 0xC0 && (At(pixels, x, y) >> 8 & 0xFF) > 0xC0;
    EXPECT_GT(bright, 10) << "the subtitle's white letters over the picture";

    // Escape through SDL and the input layer.
    ASSERT_TRUE(StartInput());
    ASSERT_EQ(AcquireInput(1), 1);
    SetInputDispatcher(RouteKeys);
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    press.key.keysym.sym = SDLK_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    plat::WindowMessage message;
    while (plat::PeekWindowMessage(message)) {
    }
    PollInput();
    EXPECT_EQ(OpenVideoScreenDialog(), nullptr);
    EXPECT_FALSE(VideoScreenState() & (kVideoPlaying | kVideoOpen));
    EXPECT_EQ(IsGamePaused(), 0u);
    EXPECT_EQ(IsMusicEnabled(), 1);

    // The screen is gone from the picture.
    const std::vector<uint32_t> after = Frame();
    EXPECT_EQ(At(after, (area.left + area.right) / 2, area.top + area.Height() * 3 / 5) & 0xFFFFFF, 0u);
}

} // namespace
