/*
 * Wraps the one platform window: starting video, making and shaping the window, and sorting its
 * messages. RegisterMainWindowClass has to succeed before CreateMainWindow can be of use, and each
 * creation also renews the tick objects. PumpMessages drains the queue into MainWindowProc, which
 * passes activation to the keyboard and renderer and socket events to the online client.
 * MainWindowOrigin and MouseInputBlocked are the state shared between calls: the first links
 * MoveMainWindow to ResizeMainWindow, the second links the block functions to the message
 * procedure.
 */
#include "shell/main_window.h"

#include "gameview/startup_services.h"
#include "online/online_services.h"
#include "render/startup_services.h"
#include "shell/game_tick.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int32_t MainWindowOrigin[2] = {0, 0};
std::atomic<uint32_t> MouseInputBlocked{0};

namespace {

constexpr uint32_t kScanCodeBackQuote = 53; // the key left of 1 (SDL_SCANCODE_GRAVE)
constexpr int kWindowX = 5;
constexpr int kWindowY = 5;

} // namespace

plat::Window& MainWindow()
{
    // Built on the first call and kept for the whole run; Create and Destroy open and close this
    // same object for each display pass.
    static plat::Window window;
    return window;
}

bool RegisterMainWindowClass()
{
    std::string error;
    if (plat::StartVideo(&error))
        return true;
    std::fprintf(stderr, "Vantrel: no display (%s); running without one.\n", error.c_str());
    // The last argument overwrites a driver already set in the environment, so that the second
    // StartVideo really tries the dummy one.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (plat::StartVideo(&error))
        return true;
    std::fprintf(stderr, "Vantrel: the window system cannot start: %s\n", error.c_str());
    return false;
}

plat::Window* CreateMainWindow(int32_t width, int32_t height)
{
    plat::Window& window = MainWindow();
    // Done before the window is tried, so the semaphore and events are new even when this function
    // returns null.
    CreateTickObjects();
    std::string error;
    // A video driver without OpenGL (the dummy one) still gets its window; only drawing needs OpenGL.
    if (!window.Create("Vantrel", width, height, plat::WindowOpenGL | plat::WindowHidden, &error) &&
        !window.Create("Vantrel", width, height, plat::WindowHidden, &error)) {
        std::fprintf(stderr, "Vantrel: cannot make the main window: %s\n", error.c_str());
        return nullptr;
    }
    window.SetPosition(kWindowX, kWindowY);
    return &window;
}

void DestroyMainWindow()
{
    MainWindow().Destroy();
}

void ShowMainWindow(int32_t show)
{
    MainWindow().Show(show != 0);
}

int SetWindowedMode()
{
    plat::Window& window = MainWindow();
    window.SetFullScreen(false);
    window.SetBordered(true);
    // Undoes the Maximize of SetFullScreenWindow before the position and size are set.
    window.Restore();
    window.Show(true);
    // MainWindowOrigin is left alone here, so a later ResizeMainWindow moves the window to that
    // origin, (0, 0) until MoveMainWindow sets another.
    window.SetPosition(kWindowX, kWindowY);
    window.SetClientSize(640, 480);
    window.Show(true);
    return 1;
}

int SetFullScreenWindow()
{
    plat::Window& window = MainWindow();
    window.SetBordered(false);
    window.Show(true);
    window.Maximize();
    return 1;
}

int ResizeMainWindow(int32_t width, int32_t height)
{
    plat::Window& window = MainWindow();
    window.SetPosition(MainWindowOrigin[0], MainWindowOrigin[1]);
    window.SetClientSize(width, height);
    return 1;
}

void MoveMainWindow(int32_t x, int32_t y)
{
    MainWindowOrigin[0] = x;
    MainWindowOrigin[1] = y;
    plat::Window& window = MainWindow();
    window.SetPosition(x, y);
    window.SetClientSize(640, 480);
}

void BlockMouseInput()
{
    MouseInputBlocked = 1;
}

void UnblockMouseInput()
{
    MouseInputBlocked = 0;
}

void PumpMessages()
{
    plat::WindowMessage message;
    while (plat::PeekWindowMessage(message)) {
        if (message.kind == plat::MessageKind::Quit) {
            // Taken off the queue here it would be lost; the frame loop must still see it.
            plat::PostQuit(message.exitCode);
            // Must leave the loop: the quit message was just put back, and peeking on would meet
            // it again without end.
            return;
        }
        MainWindowProc(message);
    }
}

MessageHandling MainWindowProc(const plat::WindowMessage& message)
{
    switch (message.kind) {
    case plat::MessageKind::Activate:
    case plat::MessageKind::Deactivate: {
        // A deactivated window does not take the focus back here: desktops do not let a program do that.
        const bool active = message.kind == plat::MessageKind::Activate;
        SetKeyboardActive(active ? 1 : 0);
        RendererPassThrough(active ? 1 : 0);
        return MessageHandling::Handled;
    }
    case plat::MessageKind::Close:
        return MessageHandling::Handled; // the window system follows it with the quit message
    case plat::MessageKind::KeyDown:
        return message.key == kScanCodeBackQuote ? MessageHandling::Handled : MessageHandling::Default;
    // Handled means swallowed. The flag is read for every message, so a block also covers mouse
    // messages that were queued before it was set.
    case plat::MessageKind::MouseMove:
    case plat::MessageKind::ButtonDown:
    case plat::MessageKind::ButtonUp:
    case plat::MessageKind::Wheel:
        return MouseInputBlocked ? MessageHandling::Handled : MessageHandling::Default;
    case plat::MessageKind::User: {
        // Values: x the handle or socket, y the event word (low half) and error (high half).
        const uint32_t lParam = static_cast<uint32_t>(message.y);
        // A y of 0x00050001 is event word 1 with error 5, so noError is false; 0x00000001 is the
        // same event without an error.
        const bool noError = (lParam >> 16) == 0;
        // In both calls x passes through 32 unsigned bits first, so that a handle with its top bit
        // set is not sign-extended when widened.
        if (message.key == kMessageOnlineLookup || message.key == kMessageOnlineLookupSecond)
            OnlineConnect(static_cast<uintptr_t>(static_cast<uint32_t>(message.x)), noError,
                          message.key == kMessageOnlineLookup);
        else if (message.key == kMessageOnlineSocket)
            OnlineOnSocketEvent(static_cast<uintptr_t>(static_cast<uint32_t>(message.x)), lParam, noError);
        return MessageHandling::Default;
    }
    default:
        return MessageHandling::Default;
    }
}
