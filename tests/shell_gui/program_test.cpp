// The game program as a whole, started as a child process without a display: settings written on the first
// run, a second copy, the setup program when no graphics device is configured, and the end by "Quit".
#include "fixtures/child_process.h"
#include "foundation/platform_services.h"
#include "platform/registry.h"
#include "platform/temp_folder.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace program_test {

const std::string kProgram = VANTREL_BINARY_DIR "/src/app/vantrel";

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(home / "data");
        std::string folder = home / "data";
        std::replace(folder.begin(), folder.end(), '/', '\\');
        Machine("FileSystem").SetString("DataPath", "Z:" + folder + "/*");
        Machine("FileSystem").SetString("RequiredArchives", "");
    }

    plat::RegKey Key(plat::Hive hive, const std::string& subkey)
    {
        plat::RegKey key;
        EXPECT_TRUE(key.Create(hive, EditionBaseKey() + "\\" + subkey, plat::RegAccess::All, registry()));
        return key;
    }
    plat::RegKey Machine(const std::string& subkey) { return Key(plat::Hive::LocalMachine, subkey); }
    plat::RegKey User(const std::string& subkey) { return Key(plat::Hive::CurrentUser, subkey); }

    plat::Registry& registry()
    {
        if (!registry_)
            registry_ = std::make_unique<plat::Registry>(home / "user.reg", home / "machine.reg");
        return *registry_;
    }
    // What the setup program writes: the OpenGL device in a window.
    void ConfigureDevice()
    {
        plat::RegKey key = User("Graphics\\Default");
        key.SetString("Renderer", "OpenGL Hardware");
        key.SetDword("Width", 640);
        key.SetDword("Height", 480);
        key.SetDword("BitDepth", 16);
        key.SetDword("RendererType", 1);
        key.SetDword("FullScreen", 0);
    }
    void WriteAutoexec(const std::string& text) { std::ofstream(home / "data/autoexec.con") << text; }

    bool Start(ChildProcess& child, const std::string& program, const std::string& output)
    {
        registry_.reset(); // the child reads the files
        // The child lists the OpenGL device of the test run's display (Xvfb), so it gets the display's names.
        std::vector<std::string> environment{"VANTREL_HOME=" + home.path(), "XDG_RUNTIME_DIR=" + home.path(),
                                             "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0",
                                             "VANTREL_NO_MESSAGE_BOXES=1"};
        for (const char* name : {"DISPLAY", "XAUTHORITY"})
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        return child.Start({program}, environment, home / output);
    }
    int Run(const std::string& program, std::string& output)
    {
        ChildProcess child;
        EXPECT_TRUE(Start(child, program, "out.txt"));
        int code = child.Wait(60000);
        output = child.Output();
        return code;
    }

    TempFolder home;
    std::unique_ptr<plat::Registry> registry_;
};

// (The front end runs no game ticks: the way from it into a ticking game is the front-end test's.)
TEST_F(ProgramTest, FirstRunWritesItsDefaultsAndEndsOnQuit)
{
    ConfigureDevice();
    Machine("Sound").SetDword("HardwareChannels", 8);
    WriteAutoexec("GameRate 100\nQuit\n");
    std::string output;
    ASSERT_EQ(Run(kProgram, output), 0) << output;
    EXPECT_NE(output.find("GameRate(100) -> "), std::string::npos) << output;
    EXPECT_NE(output.find("Quit() -> "), std::string::npos) << output;

    plat::RegKey sound = User("Sound");
    uint32_t value = 0;
    EXPECT_TRUE(sound.QueryDword("Frequency", value) && value == 22050);
    EXPECT_TRUE(sound.QueryDword("SoundType", value) && value == 1);
    EXPECT_TRUE(sound.QueryDword("SoftwareChannels", value) && value == 16);
    EXPECT_FALSE(sound.QueryDword("HardwareChannels", value)) << "the machine's value is used, not copied";
    EXPECT_TRUE(User("Intro").QueryDword("ShowOnStart", value) && value == 1);
    EXPECT_TRUE(User("Graphics\\Enumeration").QueryDword("OpenGL", value) && value == 1);
}

TEST_F(ProgramTest, ASecondCopyEndsAtOnceAndLeavesTheFirstRunning)
{
    ConfigureDevice();
    WriteAutoexec("GameRate 20\nGraphRate 20\n");
    ChildProcess first;
    ASSERT_TRUE(Start(first, kProgram, "first.txt"));
    // The first copy holds the guard from its start; its start-up script shows that it got that far.
    for (int i = 0; i < 3000 && first.Output().find("GraphRate(20)") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(first.Output().find("GraphRate(20)"), std::string::npos) << first.Output();

    std::string second;
    EXPECT_EQ(Run(kProgram, second), 0);
    EXPECT_EQ(second, "") << "no window, no message";
    // The first still runs (in its front end) and ends as a window asked to close by the system does.
    EXPECT_EQ(::kill(first.pid, SIGTERM), 0);
    EXPECT_EQ(first.Wait(60000), 0) << first.Output();
}

// Without a configured device the setup program beside the program file starts with the setup's path and the
// program's path; when it cannot start, the game says so.
TEST_F(ProgramTest, NoConfiguredDeviceStartsTheSetupProgram)
{
    std::filesystem::create_directories(home / "bin");
    const std::string program = home / "bin/vantrel";
    std::filesystem::copy_file(kProgram, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);

    std::string output;
    EXPECT_EQ(Run(program, output), 1);
    EXPECT_NE(output.find("setup program cannot be started"), std::string::npos) << output;

    const std::string setup = home / "bin/Setup.exe";
    std::ofstream(setup) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" << (home / "setup-args.txt") << ".tmp\"\n"
                         << "mv \"" << (home / "setup-args.txt") << ".tmp\" \"" << (home / "setup-args.txt") << "\"\n";
    std::filesystem::permissions(setup, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    EXPECT_EQ(Run(program, output), 0) << output;
    std::string args;
    for (int i = 0; i < 500 && !std::filesystem::exists(home / "setup-args.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(home / "setup-args.txt");
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{setup, program}));
}

// Each way of finding no configured device is told, with what was looked for, before the setup program starts.
TEST_F(ProgramTest, NoConfiguredDeviceSaysWhyBeforeTheSetupProgram)
{
    struct Case
    {
        const char* what;
        void (*configure)(plat::RegKey& device);
        const char* reason;
    } cases[] = {
        {"no values", nullptr, "the graphics settings (Graphics\\Default) lack Renderer, Width"},
        {"an unknown renderer", [](plat::RegKey& device) { device.SetString("Renderer", "Glide Voodoo9"); },
         "the configured renderer \"Glide Voodoo9\" is none of the graphics devices found ("},
        {"a mode the device lacks", [](plat::RegKey& device) { device.SetDword("Width", 700); },
         "the renderer \"OpenGL Hardware\" has no display mode 700 x 480 x 16"},
    };
    std::filesystem::create_directories(home / "bin");
    const std::string program = home / "bin/vantrel";
    std::filesystem::copy_file(kProgram, program);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(home / "user.reg");
        if (c.configure != nullptr) {
            ConfigureDevice();
            plat::RegKey device = User("Graphics\\Default");
            c.configure(device);
        }
        std::string output;
        EXPECT_EQ(Run(program, output), 1) << output;
        EXPECT_NE(output.find(c.reason), std::string::npos) << output;
        EXPECT_NE(output.find("the setup program is started to choose a device"), std::string::npos) << output;
        EXPECT_NE(output.find("no message box could be shown"), std::string::npos) << "the box was tried";
    }
}

} // namespace
