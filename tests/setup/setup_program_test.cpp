// The setup program's main flow over made-up device listings and a scripted host, and the program itself as
// a child process: a second copy, and no device at all.
#include "fixtures/child_process.h"
#include "fixtures/setup_fixture.h"
#include "foundation/platform_services.h"
#include "platform/thread.h"
#include "render/device_list.h"
#include "render/graphics_device.h"
#include "render/renderer_state.h"
#include "setup/dialog_model.h"
#include "setup/setup_dialog.h"
#include "setup/setup_program.h"
#include "setup/setup_settings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace setup_program_test {

// Each flow test swaps the device listings for lambdas that log their names in g_calls and add
// invented devices, scripts what happens when the dialog runs, calls SetupMainFlow, and then
// checks the log, the registry, the message boxes and the started commands. The listings and the
// log are global, so the fixture clears the log before a test and puts the listings back after it.
// The process tests work from outside instead: they fill registry files in a temporary folder, run
// the built program with that folder as its home, and judge it by exit code, output and a marker
// file.
std::vector<std::string> g_calls;

// The device has one selected mode, already flagged as passed in full screen, so a test can press
// OK without pressing Test first.
void AddNamed(const char* name)
{
    auto* device = new CGraphicsDevice;
    device->name = name;
    device->rendererType = kRendererOpenGL;
    auto* mode = new CDisplayMode;
    mode->width = 640;
    mode->height = 480;
    mode->bitDepth = 16;
    mode->testFlags = kModePassedFullScreen;
    device->AppendMode(mode);
    device->SelectMode(mode);
    GraphicsDeviceList.Add(device);
    // Drops the creator's reference. The list's own reference keeps the device alive for the later
    // reads through GraphicsDeviceList.
    device->Release();
}

class SetupFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls.clear();
        saved = SetupEnumeration();
        // The entries are positional, so their order must follow the members of SetupEnumerators.
        // Three of the five add a device, which is why a full run ends with three devices.
        SetupEnumeration() = {[] {
                                  g_calls.push_back("glide");
                                  AddNamed("Glide board");
                              },
                              [] { g_calls.push_back("directdraw"); },
                              [] {
                                  g_calls.push_back("direct3d");
                                  AddNamed("Direct3D card");
                              },
                              [] { g_calls.push_back("release"); },
                              [](plat::Window*) {
                                  g_calls.push_back("opengl");
                                  AddNamed("OpenGL Hardware");
                              }};
    }
    void TearDown() override { SetupEnumeration() = saved; }

    // Writes all three switches, 1 to run a listing and 0 to leave it out. A test that skips this
    // call starts with the values missing.
    void Enumeration(uint32_t glide, uint32_t direct3D, uint32_t openGL)
    {
        plat::RegKey key = fx.Key(plat::Hive::CurrentUser, "Graphics\\Enumeration");
        key.SetDword("Glide", glide);
        key.SetDword("Direct3D", direct3D);
        key.SetDword("OpenGL", openGL);
    }
    // Has the shape of the host's script callback, so tests assign it directly. It hands the OK
    // command straight to the dialog procedure.
    static void PressOk(DialogModel& d) { SetupDialogProc(d, kMessageCommand, SetupControl::Ok, 0); }

    SetupFixture fx;
    SetupEnumerators saved;
};

TEST_F(SetupFlow, MissingSwitchesAreWrittenAndTheListingsRunInOrder)
{
    fx.host.script = PressOk;
    EXPECT_EQ(SetupMainFlow({}), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"glide", "directdraw", "direct3d", "release", "opengl"}));
    for (const char* name : {"Glide", "Direct3D", "OpenGL"}) {
        uint32_t value = 0;
        // The value starts at 0, so an entry that is missing or was written as 0 fails here.
        EXPECT_TRUE(fx.UserDword("Graphics\\Enumeration", name, value) && value == 1) << name;
    }
    ASSERT_EQ(GraphicsDeviceList.GetSize(), 3);
    EXPECT_STREQ(GraphicsDeviceList[1]->name.c_str(), "Direct3D card");
    // OK with an empty command line writes the settings and starts nothing.
    EXPECT_EQ(fx.UserString("Graphics\\Default", "Renderer"), "Glide board");
    EXPECT_TRUE(fx.host.started.empty());
}

TEST_F(SetupFlow, EachSwitchLeavesItsListingOut)
{
    // Only Direct3D stays on, yet directdraw and release run too. With all three switches at 0 the
    // log is empty, so those two steps follow the Direct3D switch.
    Enumeration(0, 1, 0);
    fx.host.script = PressOk;
    SetupMainFlow({});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"directdraw", "direct3d", "release"}));
}

TEST_F(SetupFlow, NoDeviceShowsTheNoHardwareMessageAndStartsNothing)
{
    Enumeration(0, 0, 0);
    bool dialogRan = false;
    // A flag instead of a button press tells a dialog that never opened from one that opened and
    // was cancelled.
    fx.host.script = [&](DialogModel&) { dialogRan = true; };
    // A command is passed so that the empty started list below means it was held back. Finding no
    // device still returns 0.
    EXPECT_EQ(SetupMainFlow({"/bin/true"}), 0);
    EXPECT_TRUE(g_calls.empty());
    ASSERT_EQ(fx.host.boxes.size(), 1u);
    EXPECT_EQ(fx.host.boxes[0].text, "translateSetupNo3DHardwareDetected");
    EXPECT_EQ(fx.host.boxes[0].caption, "Vantrel");
    EXPECT_FALSE(fx.host.boxes[0].owned);
    EXPECT_FALSE(dialogRan);
    EXPECT_TRUE(fx.host.started.empty());
    EXPECT_FALSE(fx.UserHas("Graphics\\Default", "Renderer"));
}

TEST_F(SetupFlow, OkStartsExactlyTheCommandItWasGiven)
{
    Enumeration(0, 0, 1);
    fx.host.script = PressOk;
    // Each argument holds something that joining and splitting a command line could spoil: a space
    // in the path, a space in an argument, literal quotes, and 400 characters against a fixed-size
    // buffer.
    const std::vector<std::string> command{"/opt/game dir/vantrel", "a b", "\"quoted\"", std::string(400, 'x')};
    EXPECT_EQ(SetupMainFlow(command), 0);
    ASSERT_EQ(fx.host.started.size(), 1u);
    EXPECT_EQ(fx.host.started[0], command) << "any length, no re-splitting";
}

TEST_F(SetupFlow, CancelStartsNothing)
{
    // One device is needed here, or the flow would end before the dialog could receive Cancel.
    Enumeration(0, 0, 1);
    fx.host.script = [](DialogModel& d) { SetupDialogProc(d, kMessageCommand, SetupControl::Cancel, 0); };
    EXPECT_EQ(SetupMainFlow({"/bin/true"}), 0);
    EXPECT_TRUE(fx.host.started.empty());
}

TEST_F(SetupFlow, AFailedStartIsShownAndEndsWithAnError)
{
    Enumeration(0, 0, 1);
    fx.host.script = PressOk;
    // The settings step goes through as usual and only the launch fails, the one case in these
    // tests where the flow returns 1.
    fx.host.startSucceeds = false;
    EXPECT_EQ(SetupMainFlow({"/nowhere/vantrel"}), 1);
    ASSERT_EQ(fx.host.boxes.size(), 1u);
    EXPECT_NE(fx.host.boxes[0].text.find("translateSetupStartFailed"), std::string::npos);
    EXPECT_NE(fx.host.boxes[0].text.find("/nowhere/vantrel"), std::string::npos);
}

// Settings that cannot be saved are said once, in a box naming the file, not only on the standard error stream.
TEST_F(SetupFlow, SettingsThatCannotBeSavedAreShownOnceNamingTheFile)
{
    // An ordinary file takes the place of a folder, so nothing can be created below it, whatever
    // rights the user has.
    const std::filesystem::path blocker = std::filesystem::path(fx.home()) / "blocker";
    { std::ofstream(blocker) << "a file where the settings folder would be"; }
    const std::string userFile = (blocker / "user.reg").string();
    plat::Registry unwritable(userFile, (blocker / "machine.reg").string());
    SetSetupRegistry(&unwritable);
    fx.host.script = PressOk;
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetupMainFlow({}), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // The setup holds a pointer to the local registry, so the fixture's one is put back before the
    // ASSERT below can leave the test early.
    SetSetupRegistry(&fx.registry());
    ASSERT_EQ(fx.host.boxes.size(), 1u) << err;
    EXPECT_NE(fx.host.boxes[0].text.find("The settings cannot be saved to " + userFile), std::string::npos)
        << fx.host.boxes[0].text;
    EXPECT_EQ(fx.host.boxes[0].caption, "Vantrel Setup");
    EXPECT_NE(err.find("Graphics\\Default\\Renderer could not be written to " + userFile), std::string::npos) << err;
}

// ---- the program as a child process

const std::string kSetupProgram = VANTREL_BINARY_DIR "/src/app/vantrel-setup";

class SetupProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(home / "data");
        // The child finds these files through VANTREL_HOME. They are all that passes from this
        // set-up to the child.
        plat::Registry registry(home / "user.reg", home / "machine.reg");
        plat::RegKey key;
        key.Create(plat::Hive::LocalMachine, EditionBaseKey() + "\\FileSystem", plat::RegAccess::All, registry);
        std::string folder = home / "data";
        std::replace(folder.begin(), folder.end(), '/', '\\');
        key.SetString("DataPath", "Z:" + folder + "/*");
        key.SetString("RequiredArchives", "");
        plat::RegKey enumeration;
        enumeration.Create(plat::Hive::CurrentUser, EditionBaseKey() + "\\Graphics\\Enumeration", plat::RegAccess::All,
                           registry);
        for (const char* name : {"Glide", "Direct3D", "OpenGL"})
            enumeration.SetDword(name, 0);
    }
    // The arguments follow the program's path, so they form the command that setup is asked to
    // start. The home folder is also the runtime folder. A failed start is recorded, but the wait
    // still follows.
    int Run(const std::vector<std::string>& args, std::string& output)
    {
        ChildProcess child;
        std::vector<std::string> argv{kSetupProgram};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_TRUE(child.Start(argv,
                                {"VANTREL_HOME=" + home.path(), "XDG_RUNTIME_DIR=" + home.path(),
                                 "SDL_VIDEODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
                                home / "out.txt"));
        const int code = child.Wait(60000);
        output = child.Output();
        return code;
    }
    TempFolder home;
};

TEST_F(SetupProcess, ASecondCopyEndsAtOnceAndQuietly)
{
    // Set before the lock is taken, because this process and the child must use the same runtime
    // folder to meet at the same lock.
    setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
    plat::InstanceLock first;
    ASSERT_TRUE(first.Acquire("Vantrel Setup"));
    std::string output;
    EXPECT_EQ(Run({home / "marker"}, output), 0);
    // Empty output matters: with the same registry and no lock held, the program would print the
    // message about missing hardware.
    EXPECT_EQ(output, "");
    first.Release();
    unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(SetupProcess, NoDeviceSaysSoAndStartsNothing)
{
    std::string output;
    const std::string marker = home / "started";
    // The shell would create the marker file if setup started it, so the file's absence shows that
    // the command never ran.
    EXPECT_EQ(Run({"/bin/sh", "-c", "touch " + marker}, output), 0);
    EXPECT_NE(output.find("translateSetupNo3DHardwareDetected"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(marker));
}

} // namespace
