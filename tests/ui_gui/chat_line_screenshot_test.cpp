// The chat line of the sample game scheme while the player types: the typed text must reach the screen. Drawn
// through the OpenGL back end under Xvfb; the line's area is searched for the text's light glyph pixels.
#include "dialogs/game_options.h"
#include "fixtures/interface_fixture.h"
#include "gameview/chat_line.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/interface_calls.h"
#include "gameview/message_lines.h"
#include "opengl_window.h"
#include "render/renderer_interface.h"
#include "scene/camera/camera_view.h"
#include "shell/session_services.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace chat_line_screenshot_test {

// The test draws the overlay twice with the chat line open, before and after eight characters are
// typed, and compares the light pixels within the window's own rectangle. The first count is a
// baseline, so light parts of the line that are there anyway do not pass for text. The interface
// object lives in an inner block and is destroyed before the cameras, the global flags and the
// sample data are dealt with.
constexpr int kScreenWidth = 640, kScreenHeight = 480;

class ChatLineScreenshot : public OpenGLWindowTest
{
};

// Light pixels (all channels above 200) in a rectangle of the drawn interface over a dark green ground.
int ChatLineLightPixels(const UiRect& area)
{
    const int w = area.right - area.left, h = area.bottom - area.top;
    // An empty or inverted rectangle has no pixels; a negative size cast to size_t would ask the
    // vector for a huge buffer.
    if (w <= 0 || h <= 0)
        return 0;
    const float clear[4] = {0.1f, 0.3f, 0.1f, 1.0f};
    EXPECT_EQ(Renderer.BeginFrame(clear, 1), 1);
    CGameInterface::DrawOverlay();
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    // ReadPixels takes inclusive corners: left 10 and right 110 read columns 10 to 109, the 100
    // that w counts.
    Renderer.ReadPixels(area.left, area.top, area.right - 1, area.bottom - 1, pixels.data());
    Renderer.EndFrame(1);
    int light = 0;
    // The top byte is ignored. The ground's strongest channel is about 0.3 * 255 = 76, far below
    // 200, so bare ground is not counted.
    for (uint32_t p : pixels)
        light += (p & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p >> 16 & 0xFF) > 200 ? 1 : 0;
    return light;
}

TEST_F(ChatLineScreenshot, TheTypedTextIsDrawnWhileTheLineIsOpen)
{
    const std::string out = testing::TempDir() + "vantrel_chat_line_" + std::to_string(::getpid());
    ASSERT_EQ(MakeSampleInterfaceData(VANTREL_BINARY_DIR, out), "");
    OpenDevice();
    const uint32_t savedFlags = InterfaceFlags;
    {
        CGameInterface gameInterface;
        CGameInterface::SetScreenSize(kScreenWidth, kScreenHeight);
        CGameInterface::Reset(kModeSkirmish, 0);
        InterfaceFlags = kInterfaceFlagsStart | kIfMap | kIfSidePanel | kIfListPanel | kIfExtraViews;
        ASSERT_EQ(CGameInterface::Create(kScreenWidth, kScreenHeight, "Game", 0), 1);

        CGameInterface::OpenChatLine();
        CDialog* line = OpenChatLineWindow();
        ASSERT_NE(line, nullptr);
        UiRect area = line->GetRect();
        const int before = ChatLineLightPixels(area);
        auto* edit = dynamic_cast<CEdit*>(line->GetItem(kChatEditId));
        ASSERT_NE(edit, nullptr);
        // The character travels in bits 8 to 15, so 'W' (0x57) is sent as 0x5700; the uint8_t cast
        // prevents sign extension.
        for (const char c : std::string("WWWWWWWW"))
            edit->OnKeyDown(int32_t(uint8_t(c)) << 8, 0);
        // Tells a key that never reached the edit box from text that is held but not drawn.
        EXPECT_STREQ(edit->GetText(), "WWWWWWWW");
        const int after = ChatLineLightPixels(area);
        EXPECT_GT(after, before + 40) << "the typed text is not drawn: " << before << " light pixels before typing, "
                                      << after << " after, in the line at " << area.left << "," << area.top << " "
                                      << area.Width() << "x" << area.Height();
        line->EndDialog(-1);
        ClearMessageLines();
    }
    ResetCameras();
    InterfaceFlags = savedFlags;
    std::error_code ignored;
    std::filesystem::remove_all(out, ignored);
    std::filesystem::remove(out + ".log", ignored);
}

} // namespace chat_line_screenshot_test
