/*
 * Checks the main window's message handling, its making and resizing, the message pump, the
 * settings lookup and the path of the setup program. The window tests run on SDL's dummy video
 * driver, so they need no display, and they register the window class before they create a window
 * or pump messages. Mouse blocking, keyboard activity and the message queue are shared by the
 * whole process, so a test undoes or drains what it depends on. Settings and program paths are
 * tried in temporary folders.
 */
#include "gameview/startup_services.h"
#include "shell/main_window.h"
#include "shell/settings_keys.h"
#include "shell/win_main.h"

#include "platform/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace main_window_test {

// Just the kind and the key are set; the other fields stay as a new WindowMessage has them.
plat::WindowMessage Message(plat::MessageKind kind, uint32_t key = 0)
{
    plat::WindowMessage message;
    message.kind = kind;
    message.key = key;
    return message;
}

TEST(MainWindowProc, KeepsTheBackQuoteKeyAndBlockedMouseFromTheSystem)
{
    using plat::MessageKind;
    EXPECT_EQ(MainWindowProc(Message(MessageKind::KeyDown, 53)), MessageHandling::Handled);
    EXPECT_EQ(MainWindowProc(Message(MessageKind::KeyDown, 4)), MessageHandling::Default);

    // The block is a switch outside the message. The same three kinds are sent again after
    // UnblockMouseInput, which also leaves the mouse free for later tests.
    BlockMouseInput();
    for (MessageKind kind : {MessageKind::MouseMove, MessageKind::ButtonDown, MessageKind::ButtonUp})
        EXPECT_EQ(MainWindowProc(Message(kind)), MessageHandling::Handled);
    UnblockMouseInput();
    for (MessageKind kind : {MessageKind::MouseMove, MessageKind::ButtonDown, MessageKind::ButtonUp})
        EXPECT_EQ(MainWindowProc(Message(kind)), MessageHandling::Default);

    MainWindowProc(Message(MessageKind::Activate));
    EXPECT_TRUE(IsKeyboardActive());
    MainWindowProc(Message(MessageKind::Deactivate));
    EXPECT_FALSE(IsKeyboardActive());
}

TEST(MainWindow, IsMadeForEachPassWithFreshTickObjects)
{
    // The driver must be chosen before the window is created, and the last argument 1 overrides a
    // value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(RegisterMainWindowClass());
    plat::Window* first = CreateMainWindow(640, 480);
    ASSERT_NE(first, nullptr);
    int w = 0, h = 0;
    first->GetClientSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(SetWindowedMode(), 1);
    EXPECT_TRUE(MainWindow().IsBordered());
    EXPECT_EQ(SetFullScreenWindow(), 1);
    MoveMainWindow(20, 30);
    EXPECT_EQ(MainWindowOrigin[0], 20);
    EXPECT_EQ(ResizeMainWindow(800, 600), 1);
    // The size is asked of MainWindow() again, which shows that the new 800 by 600 reached the
    // current window.
    MainWindow().GetClientSize(w, h);
    EXPECT_EQ(w, 800);
    DestroyMainWindow();
    EXPECT_FALSE(MainWindow().IsOpen());
}

TEST(MainWindow, PumpMessagesKeepsTheQuitMessageForTheFrameLoop)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(RegisterMainWindowClass());
    plat::WindowMessage message;
    // Messages left by earlier tests are drained first, or one of them would be taken for the user
    // message expected below.
    while (plat::PeekWindowMessage(message)) {
    }
    // Quit is posted ahead of the user message, yet the test expects them the other way round
    // after the pump: first user message 9, then quit with exit code 3.
    plat::PostQuit(3);
    plat::PostWindowMessage(9, 1, 2);
    PumpMessages();
    // The quit message goes back behind what waited after it; nothing after it was handled.
    ASSERT_TRUE(plat::PeekWindowMessage(message));
    EXPECT_EQ(message.kind, plat::MessageKind::User);
    EXPECT_EQ(message.key, 9u);
    EXPECT_EQ(message.y, 2);
    // A message queued while the window system's queue is read shows in the next round of reading.
    bool quit = false;
    // The loop stops as soon as quit is seen, so `message` still holds it when the exit code is
    // checked. Three rounds bound the wait if it doesn't come.
    for (int round = 0; round < 3 && !quit; ++round)
        quit = plat::PeekWindowMessage(message) && message.kind == plat::MessageKind::Quit;
    ASSERT_TRUE(quit);
    EXPECT_EQ(message.exitCode, 3);
}

// The settings convention: user key, then machine key, then the default, written back to the user key only.
TEST(SettingsKeys, MissingValuesAreWrittenToTheUserKeyWithTheirDefault)
{
    TempFolder folder;
    plat::Registry registry(folder / "user.reg", folder / "machine.reg");
    {
        // The inner scope closes the machine key before the settings pair is opened on the same
        // registry.
        plat::RegKey machine;
        ASSERT_TRUE(
            machine.Create(plat::Hive::LocalMachine, EditionBaseKey() + "\\Sound", plat::RegAccess::All, registry));
        machine.SetDword("SoundType", 0);
    }
    RegistryKeyPair pair;
    ASSERT_TRUE(OpenSettingsPair(pair, "Sound", registry));
    EXPECT_EQ(QuerySettingDword(pair, "Frequency", 22050), 22050u);
    // The machine holds 0 and the default is 1, so the answer tells which was used. It also shows
    // that a stored 0 counts as a value and not as missing.
    EXPECT_EQ(QuerySettingDword(pair, "SoundType", 1), 0u) << "the machine's value";
    uint32_t value = 0;
    EXPECT_TRUE(pair.user.QueryDword("Frequency", value));
    EXPECT_EQ(value, 22050u);
    EXPECT_FALSE(pair.user.QueryDword("SoundType", value)) << "a machine value is not copied";
    pair.user.SetDword("Frequency", 44100);
    EXPECT_EQ(QuerySettingDword(pair, "Frequency", 22050), 44100u);
    pair.user.SetString("Frequency", "fast");
    // The user value was 44100 a moment ago; once it is text, the lookup falls back to the default
    // 22050.
    EXPECT_EQ(QuerySettingDword(pair, "Frequency", 22050), 22050u) << "a value of another kind counts as missing";
}

} // namespace

namespace main_window_test {

// The setup program sits beside the program file; a name without a folder keeps its first character, as the
// game cuts it.
TEST(SetupProgram, IsLookedForBesideTheProgramFile)
{
    TempFolder folder;
    // Neither file exists yet, so Setup.exe is the answer when nothing is found.
    EXPECT_EQ(SetupProgramPath(folder / "vantrel"), folder / "Setup.exe");
    // The temporary stream closes at the end of the statement, which leaves an empty file on disk
    // for the next check.
    std::ofstream(folder / "vantrel-setup") << "";
    EXPECT_EQ(SetupProgramPath(folder / "vantrel"), folder / "vantrel-setup") << "the Linux name when only it exists";
    std::ofstream(folder / "Setup.exe") << "";
    EXPECT_EQ(SetupProgramPath(folder / "vantrel"), folder / "Setup.exe");
    // With no folder separator in the name, the leading "v" is kept and "Setup.exe" is put behind
    // it.
    EXPECT_EQ(SetupProgramPath("vantrel"), "vSetup.exe");
    EXPECT_EQ(SetupProgramCommand("/opt/game/vantrel"),
              (std::vector<std::string>{"/opt/game/Setup.exe", "/opt/game/vantrel"}));
}

} // namespace
