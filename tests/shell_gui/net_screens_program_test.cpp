// The game program on the sample data, on the test run's display: from the main menu the multiplayer buttons
// lead through the player screen to the connection screen and, with the listening entry, to the session screen;
// the program's own screenshots show both.
#include "fixtures/child_process.h"
#include "foundation/platform_services.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace net_screens_program_test {

const std::string kProgram = VANTREL_BINARY_DIR "/src/app/vantrel";

std::string WindowsPath(const std::filesystem::path& path)
{
    std::string text = "Z:" + path.string();
    for (char& c : text)
        if (c == '/')
            c = '\\';
    return text;
}

// The number of different colours in a 24-bit screenshot, 0 when it is not one.
size_t Colours(const std::vector<uint8_t>& bmp)
{
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        return 0;
    std::set<uint32_t> seen;
    for (size_t i = 54; i + 3 <= bmp.size() && seen.size() < 64; i += 3)
        seen.insert(uint32_t(bmp[i]) | uint32_t(bmp[i + 1]) << 8 | uint32_t(bmp[i + 2]) << 16);
    return seen.size();
}

TEST(NetScreensProgram, TheMultiplayerButtonsLeadToTheConnectionAndSessionScreens)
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
        device.SetDword("Width", 640);
        device.SetDword("Height", 480);
        device.SetDword("BitDepth", 16);
        device.SetDword("RendererType", 1);
        device.SetDword("FullScreen", 0);
        ASSERT_TRUE(intro.Create(plat::Hive::CurrentUser, base + "Intro", plat::RegAccess::All, registry));
        intro.SetDword("ShowOnStart", 0);
    }
    // Multiplayer, a new player's name, Enter the game; a picture of the connection screen; Connect with the
    // listening entry; a picture of the session screen; the end.
    std::vector<std::string> environment{
        "VANTREL_HOME=" + home.path(), "XDG_RUNTIME_DIR=" + home.path(), "SDL_AUDIODRIVER=dummy",
        "ASAN_OPTIONS=detect_leaks=0",
        "VANTREL_FRONT_END_PRESS=129,1241=Netter,132,!Graph.ScreenShot,5,!Graph.ScreenShot,!Quit"};
    for (const char* name : {"DISPLAY", "XAUTHORITY"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    ChildProcess game;
    ASSERT_TRUE(game.Start({kProgram}, environment, home / "game.txt"));
    ASSERT_EQ(game.Wait(180000), 0) << game.Output();

    std::vector<uint8_t> connections, sessions;
    ASSERT_TRUE(plat::ReadWholeFile((output / "SShot000.bmp").string(), connections)) << game.Output();
    ASSERT_TRUE(plat::ReadWholeFile((output / "SShot001.bmp").string(), sessions)) << game.Output();
    EXPECT_GT(Colours(connections), 4u) << "the connection screen is drawn";
    EXPECT_GT(Colours(sessions), 4u) << "the session screen is drawn";
    EXPECT_NE(connections, sessions) << "the second picture shows another screen";
    EXPECT_TRUE(std::filesystem::is_directory(output / "Players" / "Netter.Skirmish")) << "the new player";
    {
        plat::Registry registry(home / "user.reg", home / "machine.reg");
        plat::RegKey enumeration;
        uint32_t tcpip = 0;
        EXPECT_TRUE(enumeration.Open(plat::Hive::CurrentUser, EditionBaseKey() + "\\Network\\Enumeration",
                                     plat::RegAccess::Read, registry) &&
                    enumeration.QueryDword("TCP/IP", tcpip) && tcpip == 1)
            << "the connection screen wrote its defaults";
    }
}

} // namespace net_screens_program_test
