// The message strip of the sample game scheme with its clock, wind and status texts and three message lines above it: one printed
// text with a speaker, wrapped at the strip's width, its colour carried over each break. Drawn through the OpenGL
// back end under Xvfb and compared with a stored picture within a small tolerance.
#include "dialogs/game_options.h"
#include "fixtures/interface_fixture.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/interface_calls.h"
#include "gameview/message_lines.h"
#include "gameview/message_window.h"
#include "golden_picture.h"
#include "opengl_window.h"
#include "render/renderer_interface.h"
#include "scene/camera/camera_view.h"
#include "shell/session_services.h"
#include "ui/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace message_strip_screenshot_test {

// Builds the skirmish interface, fills the strip's texts, prints one long message and compares the
// area around strip and message lines with the stored picture message_strip. The wrapped lines are
// checked as strings first, so a wrapping error is reported as such before pixels are compared.
// The interface flags and the line count are shared with the rest of the program: the test notes
// them at the start and puts them back once the interface object is gone. The size here equals the
// hidden window's 640 by 480.
constexpr int kScreenWidth = 640, kScreenHeight = 480;

class MessageStripScreenshot : public OpenGLWindowTest
{
};

TEST_F(MessageStripScreenshot, ThreeWrappedColouredLinesOverTheStatusLine)
{
    const std::string out = testing::TempDir() + "vantrel_message_strip_" + std::to_string(::getpid());
    ASSERT_EQ(MakeSampleInterfaceData(VANTREL_BINARY_DIR, out), "");
    OpenDevice();
    const uint32_t savedFlags = InterfaceFlags;
    const int32_t savedLines = GameOptions.messageLines;
    {
        // The inner braces end this object's life before the cameras are reset and the saved flags
        // restored below.
        CGameInterface gameInterface;
        CGameInterface::SetScreenSize(kScreenWidth, kScreenHeight);
        CGameInterface::Reset(kModeSkirmish, 0);
        // Assigned whole, not added with |=, so no flag left by Reset or an earlier test stays in
        // the picture.
        InterfaceFlags = kInterfaceFlagsStart | kIfMap | kIfSidePanel | kIfListPanel | kIfExtraViews;
        ASSERT_EQ(CGameInterface::Create(kScreenWidth, kScreenHeight, "Game", 0), 1);
        GameOptions.messageLines = 3;

        InterfaceSetMessageControlText(kIdMessageFirst, "10:30 AM");
        InterfaceSetMessageControlText(kIdMessageSecond, "Wind 7 NE");
        ASSERT_EQ(InterfaceSetMessageText("<0xff19d90a>Hold the bridge until dawn<*>", 1), 1);
        // The literals join into one message without a line break, so the breaks found below come
        // from wrapping alone.
        ASSERT_EQ(CGameInterface::PrintMessage("<0xffd9d42b>Commander:<*> the <0xff0a6cd9>northern convoy has "
                                               "reached the ridge and waits there for the escort<*> while the "
                                               "<0xffd9110a>enemy gathers its tanks by the river crossing<*> "
                                               "before nightfall"),
                  1);
        const std::vector<std::string> lines = ShownMessageLines();
        ASSERT_EQ(lines.size(), 3u) << "the text must wrap into exactly the three slots";
        // With position 0, rfind can match at index 0 only, so this asks whether the second line
        // begins with a space.
        EXPECT_EQ(lines[1].rfind(' ', 0), 0u) << "later lines hang under the speaker's words";

        // The strip and the lines above it.
        const CWindow* strip = InterfaceData().windows[kWinMessage];
        ASSERT_NE(strip, nullptr);
        // Grows upwards and downwards to take in the message lines; left and right stay those of
        // the strip.
        UiRect area = strip->GetRect();
        for (const UiRect& r : MessageLineRects()) {
            area.top = std::min(area.top, r.top);
            area.bottom = std::max(area.bottom, r.bottom);
        }
        // Cuts the area to the screen before it is read back. Right and bottom are exclusive: a
        // right edge of 650 becomes 640, and the last column read is 639.
        area.left = std::max(area.left, 0);
        area.top = std::max(area.top, 0);
        area.right = std::min(area.right, kScreenWidth);
        area.bottom = std::min(area.bottom, kScreenHeight);
        const int w = area.right - area.left, h = area.bottom - area.top;
        // An empty or reversed area must stop here, because a negative size turned into size_t
        // would ask for a huge buffer.
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);

        const float clear[4] = {0.1f, 0.3f, 0.1f, 1.0f};
        ASSERT_EQ(Renderer.BeginFrame(clear, 1), 1);
        CGameInterface::DrawOverlay();
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        Renderer.ReadPixels(area.left, area.top, area.right - 1, area.bottom - 1, pixels.data());
        Renderer.EndFrame(1);
        golden::ExpectMatchesGolden("message_strip", w, h, golden::ToRgb(pixels));
        ClearMessageLines();
        ResetInterfaceTexts();
    }
    ResetCameras();
    InterfaceFlags = savedFlags;
    GameOptions.messageLines = savedLines;
    std::error_code ignored;
    // The error_code overloads do not throw, so a failed clean-up does not fail the test. The log
    // lies beside the folder and needs a removal of its own.
    std::filesystem::remove_all(out, ignored);
    std::filesystem::remove(out + ".log", ignored);
}

} // namespace message_strip_screenshot_test
