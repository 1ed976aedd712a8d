// The setup program on a real display (Xvfb with Mesa): the render test through the OpenGL back end, its first
// frame the same in every test, and a whole run in which the setup tests a mode, writes it and starts the game,
// which then opens the device the setup wrote.
#include "fixtures/setup_fixture.h"
#include "fixtures/x_display.h"
#include "foundation/platform_services.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/graphics_device.h"
#include "render/opengl/opengl_device.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/texture/texture.h"
#include "setup/dialog_model.h"
#include "setup/program_host.h"
#include "setup/render_test.h"
#include "setup/setup_dialog.h"
#include "setup/setup_program.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace setup_gui_test {

int32_t g_frames = 0;
uint64_t g_firstFrameHash = 0;
size_t g_firstFrameColours = 0;
int32_t (*g_endFrame)(int32_t) = nullptr;
uint64_t g_clock = 0;
uint64_t g_clockStep = 0;

int32_t HashingEndFrame(int32_t present)
{
    if (g_frames++ == 0) {
        const int32_t w = RenderState.ScreenWidth, h = RenderState.ScreenHeight;
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
        Renderer.ReadPixels(0, 0, w - 1, h - 1, pixels.data());
        uint64_t hash = 1469598103934665603ull;
        for (uint32_t p : pixels)
            hash = (hash ^ (p & 0xFFFFFF)) * 1099511628211ull;
        g_firstFrameHash = hash;
        std::sort(pixels.begin(), pixels.end());
        g_firstFrameColours = static_cast<size_t>(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
    }
    return g_endFrame(present);
}

class SetupOnDisplay : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(plat::StartVideo(&error)) << error;
    }
    static void TearDownTestSuite() { plat::StopVideo(); }

    void SetUp() override
    {
        UseWindowSystemForRenderTest();
        // A clock that moves a millisecond each time it is read: the software renderer's first frame can take
        // seconds on a loaded machine, which would end the test early by its one-second frame rule (that rule is
        // tested headless with a clock of its own).
        realClock = RenderTestHooks();
        g_clockStep = realClock.ticksPerMs();
        RenderTestHooks().now = [] { return g_clock += g_clockStep; };
        ASSERT_NE(CreateSetupWindow(640, 480), nullptr);
        EnumerateMonitors();
        const uint32_t colours[3] = {0xFF3050D0, 0xFFD03030, 0x8030D050};
        const char* names[3] = {"Textures\\BANNERSELStat.tex", "Textures\\BANNERKORStat.tex",
                                "Textures\\BANNERAURStat.tex"};
        for (int i = 0; i < 3; ++i) {
            banners[i] = CTexture::Create(64, 64, 1, kFormatARGB, names[i]);
            banners[i]->images[0]->Fill(colours[i]);
        }
    }
    void TearDown() override
    {
        for (CTexture* banner : banners)
            banner->Release();
        DestroySetupWindow();
        RenderTestHooks() = realClock;
    }
    // The first OpenGL device in a window, in its first mode.
    int32_t WindowedDevice()
    {
        fx.Key(plat::Hive::CurrentUser, "Graphics\\Enumeration").SetDword("Hardware", 1);
        OpenGLEnumerate(SetupTestWindow(), "opengl32.dll", nullptr);
        if (GraphicsDeviceList.GetSize() == 0)
            return -1;
        CGraphicsDevice* device = GraphicsDeviceList[0];
        device->SelectMode(device->modeList);
        device->fullScreen = 0;
        return 0;
    }
    uint64_t OneTest()
    {
        g_frames = 0;
        g_firstFrameHash = 0;
        if (!OpenTestDevice(0))
            return 0;
        g_endFrame = Renderer.EndFrame;
        Renderer.EndFrame = HashingEndFrame;
        const uint64_t elapsed = RunRenderTest();
        CloseTestDevice();
        DestroySetupWindow();
        CreateSetupWindow(640, 480);
        return elapsed;
    }

    SetupFixture fx;
    CTexture* banners[3] = {};
    RenderTestEnvironment realClock;
};

TEST_F(SetupOnDisplay, TheRenderTestDrawsNinetyNineFramesAndTheSameFirstFrame)
{
    ASSERT_EQ(WindowedDevice(), 0);
    EXPECT_NE(OneTest(), 0u);
    EXPECT_EQ(g_frames, 99);
    const uint64_t first = g_firstFrameHash;
    EXPECT_GT(g_firstFrameColours, 100u) << "2,000 coloured quads, not a cleared screen";
    EXPECT_EQ(RenderState.RendererKind, kRendererNone) << "the device is closed again";

    EXPECT_NE(OneTest(), 0u);
    EXPECT_EQ(g_frames, 99);
    EXPECT_EQ(g_firstFrameHash, first);
}

// Full-screen tests as the dialog runs them, on Xvfb's one mode (1280 by 1024). A mode the display lacks fails
// without the test window ever showing: shown, it stood as an empty black window over the setup dialog. The
// display's own mode passes in a window of the mode's size over the whole screen, though no window manager runs.
TEST_F(SetupOnDisplay, AFullScreenTestUsesTheWholeScreenOrFailsWithoutShowingTheTestWindow)
{
    ASSERT_EQ(WindowedDevice(), 0);
    CGraphicsDevice* device = GraphicsDeviceList[0];
    device->fullScreen = 1;
    struct Case
    {
        int32_t width, height;
        bool passes;
    };
    for (const Case c : {Case{640, 480, false}, Case{1280, 1024, true}}) {
        SCOPED_TRACE(c.width);
        CDisplayMode* mode = device->modeList;
        while (mode && (mode->width != c.width || mode->height != c.height))
            mode = mode->next;
        ASSERT_NE(mode, nullptr);
        device->SelectMode(mode);
        XWindowSeen during;
        g_frames = 0;
        const bool opened = OpenTestDevice(0) != 0;
        EXPECT_EQ(opened, c.passes);
        if (opened) {
            during = FindXWindow("Vantrel");
            g_endFrame = Renderer.EndFrame;
            Renderer.EndFrame = HashingEndFrame;
            EXPECT_NE(RunRenderTest(), 0u);
            CloseTestDevice();
            EXPECT_TRUE(during.mapped);
            EXPECT_EQ(during.x, 0);
            EXPECT_EQ(during.y, 0);
            EXPECT_EQ(during.width, 1280) << "the window has the mode's size";
            EXPECT_EQ(during.height, 1024);
        }
        if (!opened) {
            EXPECT_FALSE(FindXWindow("Vantrel").mapped) << "the failed test showed its window";
            EXPECT_FALSE(SetupTestWindow()->IsShown());
        }
        DestroySetupWindow();
        CreateSetupWindow(640, 480);
    }
}

// The setup's host with the player's part scripted: windowed, first mode, Test, then OK.
class ScriptedPlayerHost : public ProgramHost
{
public:
    int32_t RunModal(DialogModel& dialog) override
    {
        SetupDialogProc(dialog, kMessageInitDialog, 0, 0);
        auto press = [&](uint16_t id) {
            if (DialogControl* c = dialog.Find(id); c && c->kind == ControlKind::CheckBox)
                c->checked = !c->checked;
            SetupDialogProc(dialog, kMessageCommand, id, 0);
        };
        press(SetupControl::FullScreen);
        dialog.SetSelection(SetupControl::ModeList, 0);
        press(SetupControl::Test);
        testLine = dialog.Find(SetupControl::ModeList)->lines.at(0);
        press(SetupControl::Ok);
        return dialog.ended ? dialog.result : -1;
    }
    BoxAnswer MessageBox(DialogModel*, const std::string& text, const char*, BoxButtons) override
    {
        boxes.push_back(text);
        return BoxAnswer::No;
    }
    std::string testLine;
    std::vector<std::string> boxes;
};

TEST_F(SetupOnDisplay, TheGameStartedBySetupOpensTheDeviceSetupWrote)
{
    // An installation the game accepts, a console script that ends it, and a game program without a setup
    // program beside it (so a game that finds no device ends with an error instead of starting setup).
    const std::string home = fx.home();
    std::filesystem::create_directories(home + "/data");
    std::filesystem::create_directories(home + "/bin");
    std::string folder = home + "/data";
    std::replace(folder.begin(), folder.end(), '/', '\\');
    fx.Key(plat::Hive::LocalMachine, "FileSystem").SetString("DataPath", "Z:" + folder + "/*");
    fx.Key(plat::Hive::LocalMachine, "FileSystem").SetString("RequiredArchives", "");
    fx.Key(plat::Hive::CurrentUser, "Graphics\\Setup").SetDword("AllowWindowedScreen", 1);
    fx.Key(plat::Hive::CurrentUser, "Graphics\\Enumeration").SetDword("Glide", 0);
    fx.Key(plat::Hive::CurrentUser, "Graphics\\Enumeration").SetDword("Direct3D", 0);
    std::ofstream(home + "/data/autoexec.con") << "GameRate 100\nQuit\n";
    const std::string game = home + "/bin/vantrel";
    std::filesystem::copy_file(VANTREL_BINARY_DIR "/src/app/vantrel", game);
    std::filesystem::permissions(game, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);

    ScriptedPlayerHost host;
    SetSetupHost(&host);
    setenv("VANTREL_HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string out = home + "/game.txt", code = home + "/game.code";
    const int32_t result =
        SetupMainFlow({"/bin/sh", "-c",
                       "ASAN_OPTIONS=detect_leaks=0 \"$0\" > \"$1\" 2>&1; echo $? > \"$2.tmp\"; mv \"$2.tmp\" \"$2\"",
                       game, out, code});
    unsetenv("VANTREL_HOME");
    unsetenv("XDG_RUNTIME_DIR");
    SetSetupHost(&fx.host);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front();
    EXPECT_NE(host.testLine.find("\ttranslateSetupTestOK  "), std::string::npos) << host.testLine;

    CGraphicsDevice* device = GraphicsDeviceList[0];
    EXPECT_EQ(fx.UserString("Graphics\\Default", "Renderer"), device->name.c_str());
    uint32_t width = 0;
    EXPECT_TRUE(fx.UserDword("Graphics\\Default", "Width", width) && width == uint32_t(device->modeList->width));

    for (int i = 0; i < 1200 && !std::filesystem::exists(code); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string exitCode;
    std::ifstream(code) >> exitCode;
    std::stringstream output;
    output << std::ifstream(out).rdbuf();
    EXPECT_EQ(exitCode, "0") << output.str();
    EXPECT_NE(output.str().find("Quit() -> "), std::string::npos) << output.str();
}

} // namespace
