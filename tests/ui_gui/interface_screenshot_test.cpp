// A framed window of the sample look set with coloured, wrapped text, drawn through the OpenGL back end under
// Xvfb and compared with a stored picture within a small tolerance.
#include "fixtures/child_process.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/render_registry.h"
#include "foundation/file_system.h"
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
#include <sanitizer/lsan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class TextWindow : public CWindow
{
public:
    std::string caption;
    uint32_t flags = 0;
    const char* GetCaption() override { return caption.c_str(); }
    uint32_t GetTextFlags() override { return flags; }
};

constexpr int kLeft = 40, kTop = 40, kWidth = 320, kHeight = 160;

bool ReadPpm(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    int max = 0;
    const bool ok = std::fscanf(f, "P6 %d %d %d", &w, &h, &max) == 3 && max == 255 && std::fgetc(f) != EOF && w > 0 &&
                    h > 0 && w <= 4096 && h <= 4096;
    if (ok) {
        rgb.resize(size_t(w) * size_t(h) * 3);
        const size_t got = std::fread(rgb.data(), 1, rgb.size(), f);
        std::fclose(f);
        return got == rgb.size();
    }
    std::fclose(f);
    return false;
}

void WritePpm(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
}

class InterfaceScreenshot : public OpenGLWindowTest
{
};

TEST_F(InterfaceScreenshot, FramedWindowWithColouredWrappedText)
{
    const std::string out = testing::TempDir() + "vantrel_ui_gui_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({std::string(VANTREL_BINARY_DIR) + "/tools/datakit", "--only", "interface", out}, {},
                              out + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    std::string folder = "Z:" + out;
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    for (const char* file : {"Interface\\Standard.dat", "Interface\\Frames.tex"})
        CFileSystem::Global().MountFile(folder, file);

    OpenDevice();
    ASSERT_EQ(LoadInterfaceData("Interface\\Standard.dat"), 1);

    auto* framed = new TextWindow;
    framed->caption = "A framed window of the sample look set, with <r255><g96><b64>coloured<*> words and "
                      "<0xff60ff60>long<*> lines that wrap at its width.";
    framed->flags = kTextWrap | kTextTags | kTextLeft | kTextTop;
    ASSERT_EQ(framed->Create({kLeft, kTop, kLeft + kWidth, kTop + kHeight}, GetInterfaceScheme(0)), 1);
    framed->UpdateLook();
    AddTopLevelWindow(framed);
    framed->Release();

    const float clear[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    ASSERT_EQ(Renderer.BeginFrame(clear, 1), 1);
    DrawWindows();
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    Renderer.ReadPixels(kLeft, kTop, kLeft + kWidth - 1, kTop + kHeight - 1, pixels.data());
    Renderer.EndFrame(1);
    RemoveAllTopLevelWindows();

    std::vector<uint8_t> rgb;
    for (uint32_t p : pixels)
        rgb.insert(rgb.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
    const std::string golden = std::string(VANTREL_SOURCE_DIR) + "/tests/ui_gui/golden/framed_window.ppm";
    int w = 0, h = 0;
    std::vector<uint8_t> expected;
    if (!ReadPpm(golden, w, h, expected)) {
        const std::string made = testing::TempDir() + "framed_window.ppm";
        WritePpm(made, kWidth, kHeight, rgb);
        FAIL() << "no golden picture; this run's picture is " << made;
    }
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    // Rasterisers may differ by a step at glyph edges: count pixels that differ clearly, allow a few.
    size_t differing = 0;
    int64_t total = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(rgb[i + c]) - int(expected[i + c])));
        total += d;
        differing += d > 48;
    }
    if (differing > rgb.size() / 3 / 100 || total > int64_t(rgb.size()) * 4) {
        const std::string made = testing::TempDir() + "framed_window_actual.ppm";
        WritePpm(made, kWidth, kHeight, rgb);
        ADD_FAILURE() << differing << " pixels differ clearly, summed difference " << total << "; picture " << made;
    }
}

} // namespace
