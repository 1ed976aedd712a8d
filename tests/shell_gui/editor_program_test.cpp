// The map editor as a player reaches it: the game program on the sample data, started as a child process on the
// test run's display, its main menu's "Map editor" button pressed. The editor's ticks run the start-up script's
// scheduled lines (the front end runs none), and the screenshot taken on a tick shows the map drawn.
#include "fixtures/child_process.h"
#include "foundation/platform_services.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace editor_program_test {

const std::string kProgram = VANTREL_BINARY_DIR "/src/app/vantrel";
constexpr int kWidth = 640, kHeight = 480;
// The main menu's button that starts the editor.
constexpr int kMapEditorButton = 263;

std::string WindowsPath(const std::filesystem::path& path)
{
    std::string text = "Z:" + path.string();
    for (char& c : text)
        if (c == '/')
            c = '\\';
    return text;
}

// The share of 8 by 8 blocks of the rectangle whose mean colour is not black, from a 24-bit bottom-up screenshot;
// -1 when it is not one.
double LitShare(const std::vector<uint8_t>& bmp, int x0, int y0, int x1, int y1)
{
    const size_t rowBytes = (size_t(kWidth) * 3 + 3) & ~size_t(3);
    if (bmp.size() < 54 + rowBytes * kHeight || bmp[0] != 'B' || bmp[1] != 'M')
        return -1;
    int lit = 0, blocks = 0;
    for (int by = y0; by + 8 <= y1; by += 8)
        for (int bx = x0; bx + 8 <= x1; bx += 8) {
            uint32_t sum = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum += bmp[54 + size_t(kHeight - 1 - y) * rowBytes + size_t(x) * 3 + size_t(c)];
            lit += sum / (8 * 8 * 3) > 8 ? 1 : 0;
            ++blocks;
        }
    return blocks ? double(lit) / blocks : 0;
}

TEST(EditorProgram, TheMainMenusMapEditorButtonStartsTheEditorOnADrawnMap)
{
    TempFolder home;
    const std::filesystem::path data = home / "data", scripts = home / "scripts", output = home / "output";
    std::filesystem::create_directories(scripts);
    std::filesystem::create_directories(output);
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_BINARY_DIR "/tools/datakit", data.string()}, {}, home / "datakit.txt"));
    ASSERT_EQ(datakit.Wait(300000), 0) << datakit.Output();

    std::string archives;
    for (const auto& entry : std::filesystem::directory_iterator(data))
        if (entry.path().extension() == ".wd")
            archives += (archives.empty() ? "" : ";") + entry.path().filename().string();
    {
        plat::Registry registry(home / "user.reg", home / "machine.reg");
        const std::string base = EditionBaseKey() + "\\";
        plat::RegKey files, device, intro;
        ASSERT_TRUE(files.Create(plat::Hive::LocalMachine, base + "FileSystem", plat::RegAccess::All, registry));
        files.SetString("DataPath", WindowsPath(data) + "/>;" + WindowsPath(scripts) + "/*");
        files.SetString("OutputDir", WindowsPath(output));
        files.SetString("RequiredArchives", archives);
        ASSERT_TRUE(device.Create(plat::Hive::CurrentUser, base + "Graphics\\Default", plat::RegAccess::All, registry));
        device.SetString("Renderer", "OpenGL Hardware");
        device.SetDword("Width", kWidth);
        device.SetDword("Height", kHeight);
        device.SetDword("BitDepth", 16);
        device.SetDword("RendererType", 1);
        device.SetDword("FullScreen", 0);
        ASSERT_TRUE(intro.Create(plat::Hive::CurrentUser, base + "Intro", plat::RegAccess::All, registry));
        intro.SetDword("ShowOnStart", 0);
    }
    // Only game ticks run these lines: a program left on the front end would never quit by itself.
    std::ofstream(scripts / "autoexec.con") << "GameRate 100\n99: Graph.ScreenShot\n100: Quit\n";

    std::vector<std::string> environment{"VANTREL_HOME=" + home.path(), "XDG_RUNTIME_DIR=" + home.path(),
                                         "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0",
                                         "VANTREL_FRONT_END_PRESS=" + std::to_string(kMapEditorButton)};
    for (const char* name : {"DISPLAY", "XAUTHORITY"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    ChildProcess game;
    ASSERT_TRUE(game.Start({kProgram}, environment, home / "game.txt"));
    ASSERT_EQ(game.Wait(180000), 0) << game.Output();
    EXPECT_TRUE(std::filesystem::is_directory(output / "Players" / "Editor")) << "the editor's own profile";

    std::vector<uint8_t> bmp;
    ASSERT_TRUE(plat::ReadWholeFile((output / "SShot000.bmp").string(), bmp))
        << "the editor's ticks ran the scheduled screenshot\n"
        << game.Output();
    // The map view above the interface bar and left of the minimap: the flat sample map fills it.
    EXPECT_GT(LitShare(bmp, 0, 80, 496, 360), 0.9) << "the edited map is drawn";
}

} // namespace editor_program_test
