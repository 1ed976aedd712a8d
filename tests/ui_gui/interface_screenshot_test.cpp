// A framed window of the sample look set with coloured, wrapped text, drawn through the OpenGL back end under
// Xvfb and compared with a stored picture within a small tolerance.
#include "fixtures/interface_fixture.h"
#include "fixtures/render_registry.h"
#include "foundation/file_system.h"
#include "golden_picture.h"
#include "opengl_window.h"
#include "platform/file.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/graphics_device_init.h"
#include "render/opengl/opengl_device.h"
#include "render/render_console.h"
#include "render/renderer_interface.h"
#include "ui/interface_tables.h"
#include "ui/text_layout.h"
#include "ui/window.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace interface_screenshot_test {

// Draws one window of the sample look set and compares just its rectangle with the stored picture
// framed_window. TextWindow hands its caption and text flags to the window code through two
// overrides, so both are set before Create and UpdateLook run. The device is opened and the
// interface data loaded before the window is made, and the pixels are read back between BeginFrame
// and EndFrame.
class TextWindow : public CWindow
{
public:
    std::string caption;
    uint32_t flags = 0;
    const char* GetCaption() override { return caption.c_str(); }
    uint32_t GetTextFlags() override { return flags; }
};

// One set of numbers gives the window's rectangle and the area read back. Another size needs a new
// stored picture, since ExpectMatchesGolden asserts equal width and height.
constexpr int kLeft = 40, kTop = 40, kWidth = 320, kHeight = 160;

class InterfaceScreenshot : public OpenGLWindowTest
{
};

TEST_F(InterfaceScreenshot, FramedWindowWithColouredWrappedText)
{
    // The process id in the name keeps runs going on at the same time out of each other's folder.
    const std::string out = testing::TempDir() + "vantrel_ui_gui_" + std::to_string(::getpid());
    ASSERT_EQ(MakeSampleInterfaceData(VANTREL_BINARY_DIR, out), "");

    OpenDevice();
    ASSERT_EQ(LoadInterfaceData("Interface\\Standard.dat"), 1);

    auto* framed = new TextWindow;
    framed->caption = "A framed window of the sample look set, with <r255><g96><b64>coloured<*> words and "
                      "<0xff60ff60>long<*> lines that wrap at its width.";
    framed->flags = kTextWrap | kTextTags | kTextLeft | kTextTop;
    ASSERT_EQ(framed->Create({kLeft, kTop, kLeft + kWidth, kTop + kHeight}, GetInterfaceScheme(0)), 1);
    framed->UpdateLook();
    AddTopLevelWindow(framed);
    // Gives up the test's own reference once the window list has the window; framed is not used
    // after this line.
    framed->Release();

    const float clear[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    ASSERT_EQ(Renderer.BeginFrame(clear, 1), 1);
    DrawWindows();
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    // The right and bottom edges are inclusive here, hence the - 1: columns 40 to 359 and rows 40
    // to 199 fill the 320 x 160 buffer exactly.
    Renderer.ReadPixels(kLeft, kTop, kLeft + kWidth - 1, kTop + kHeight - 1, pixels.data());
    Renderer.EndFrame(1);
    RemoveAllTopLevelWindows();

    golden::ExpectMatchesGolden("framed_window", kWidth, kHeight, golden::ToRgb(pixels));
}

} // namespace
