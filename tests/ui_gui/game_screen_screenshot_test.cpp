// The game screen's windows (interface bar, map, side panel, list panel, view frames and message strip) of the
// sample game scheme, drawn through the OpenGL back end under Xvfb with every window shown, and compared with a
// stored picture, reduced to a quarter of its size, within a small tolerance.
#include "fixtures/interface_fixture.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "golden_picture.h"
#include "opengl_window.h"
#include "render/renderer_interface.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "shell/session_services.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace game_screen_screenshot_test {

constexpr int kWidth = 640, kHeight = 480, kReduce = 4;

// Means of 4 by 4 pixel blocks.
std::vector<uint8_t> Reduced(const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> rgb;
    for (int by = 0; by < kHeight / kReduce; ++by)
        for (int bx = 0; bx < kWidth / kReduce; ++bx)
            for (int c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (int y = by * kReduce; y < (by + 1) * kReduce; ++y)
                    for (int x = bx * kReduce; x < (bx + 1) * kReduce; ++x)
                        sum += (pixels[size_t(y) * kWidth + size_t(x)] >> (8 * c)) & 0xFF;
                rgb.push_back(uint8_t(sum / (kReduce * kReduce)));
            }
    return rgb;
}

class GameScreenScreenshot : public OpenGLWindowTest
{
};

TEST_F(GameScreenScreenshot, EveryWindowOfTheGameSchemeInItsPlace)
{
    const std::string out = testing::TempDir() + "vantrel_game_screen_" + std::to_string(::getpid());
    ASSERT_EQ(MakeSampleInterfaceData(VANTREL_BINARY_DIR, out), "");
    OpenDevice();
    const uint32_t savedFlags = InterfaceFlags;
    {
        CGameInterface gameInterface;
        CGameInterface::SetScreenSize(kWidth, kHeight);
        CGameInterface::Reset(kModeSkirmish, 0);
        InterfaceFlags = kInterfaceFlagsStart | kIfMap | kIfSidePanel | kIfListPanel | kIfExtraViews;
        ASSERT_EQ(CGameInterface::Create(kWidth, kHeight, "Game", 0), 1);

        const float clear[4] = {0.1f, 0.3f, 0.1f, 1.0f};
        auto draw = [&clear](float heading) {
            CurrentCamera.heading = heading;
            std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
            EXPECT_EQ(Renderer.BeginFrame(clear, 1), 1);
            CGameInterface::DrawOverlay();
            Renderer.ReadPixels(0, 0, kWidth - 1, kHeight - 1, pixels.data());
            Renderer.EndFrame(1);
            return pixels;
        };
        const std::vector<uint32_t> plain = draw(0.0f);
        golden::ExpectMatchesGolden("game_screen", kWidth / kReduce, kHeight / kReduce, Reduced(plain));

        // The compass of a view (the session here has no worlds, so its place is given): drawn over the view and
        // turned with the camera.
        GameInterfaceData& d = InterfaceData();
        d.compassRect = UiRect{300, 20, 390, 110};
        const int32_t savedView = std::exchange(d.currentView, 0);
        CurrentCamera.tilt = 0.0f;
        const std::vector<uint32_t> upright = draw(0.0f);
        const std::vector<uint32_t> turned = draw(0.7853982f); // an eighth: the square picture stands on a corner
        const std::vector<uint32_t> about = draw(3.1415927f);
        // The game scheme's compass has two frames: its ring stays upright (the wedge at the top does not move)
        // while the card turns, its red north tip at the top of the dial, then at the bottom once turned about.
        auto red = [](uint32_t p) { return (p & 0xFF) > 150 && (p >> 8 & 0xFF) < 100; };
        auto dark = [](uint32_t p) { return (p & 0xFF) < 80 && (p >> 8 & 0xFF) < 80 && (p >> 16 & 0xFF) < 80; };
        auto at = [](const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * kWidth + x]; };
        EXPECT_TRUE(red(at(upright, 345, 44)) && !red(at(upright, 345, 85))) << std::hex << at(upright, 345, 44);
        EXPECT_TRUE(red(at(about, 345, 85)) && !red(at(about, 345, 44))) << std::hex << at(about, 345, 85);
        EXPECT_TRUE(dark(at(upright, 345, 23)) && dark(at(about, 345, 23))) << std::hex << at(about, 345, 23);
        // Seen from a camera tilted by 60 degrees the dial lies on the ground: half as high, about its centre.
        CurrentCamera.tilt = 1.0471976f;
        const std::vector<uint32_t> tilted = draw(0.0f);
        CurrentCamera.tilt = 0.0f;
        int outside = 0, inside = 0;
        for (int y = 20; y < 110; ++y)
            for (int x = 300; x < 390; ++x) {
                const bool differs = tilted[size_t(y) * kWidth + x] != plain[size_t(y) * kWidth + x];
                (y < 41 || y > 89 ? outside : inside) += differs;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(inside, 90 * 45 / 4);
        EXPECT_TRUE(red(at(tilted, 345, 55))) << std::hex << at(tilted, 345, 55);
        d.currentView = savedView;
        CurrentCamera.heading = 0.0f;
        int drawn = 0, changed = 0;
        for (int y = 20; y < 110; ++y)
            for (int x = 300; x < 390; ++x) {
                const size_t i = size_t(y) * kWidth + size_t(x);
                drawn += plain[i] != upright[i];
                changed += upright[i] != turned[i];
            }
        EXPECT_GT(drawn, 90 * 90 / 4) << "the compass is drawn";
        EXPECT_GT(changed, 90 * 90 / 20) << "and turns with the camera";
    }
    ResetCameras();
    InterfaceFlags = savedFlags;
    std::error_code ignored;
    std::filesystem::remove_all(out, ignored);
    std::filesystem::remove(out + ".log", ignored);
}

} // namespace game_screen_screenshot_test
