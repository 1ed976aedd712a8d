// The setup program's start-up and main flow: one copy at a time, the installation test, the settings keys and
// the file system under the setup program's identity; then the hidden test window, the languages, the device
// listing in the order Glide, Direct3D, OpenGL, the setup dialog, and the start of the program named on the
// command line (normally the game).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {
class Window;
struct WindowMessage;
} // namespace plat

// The single-instance lock "Vantrel Setup"; false when another copy holds it.
bool CreateSingleInstanceMutex();
// The steps that run before the flow, in order: installation test (data path), processor features, the
// settings base keys, the file system, installation test (archives present). Ends the program when the
// installation is not in order.
void RunSetupStartup();
// The file system under the setup program's identity.
void InitSetupFileSystem();
// True when every required archive is present (the setup program checks presence only).
bool SetupArchivesPresent();

// The test window: class "SetupProgram", caption "Vantrel", 640 x 480 at (5, 5), hidden, drawable by OpenGL.
bool RegisterSetupWindowClass();
plat::Window* CreateSetupWindow(int32_t width, int32_t height);
void DestroySetupWindow();
plat::Window* SetupTestWindow();
// The test window's procedure: a close request posts the quit message (exit code 0).
void SetupWindowProc(const plat::WindowMessage& message);
// Dispatches every pending window message: the test window's to SetupWindowProc, others to the handler that
// registered for their window; a quit message is remembered.
void DispatchSetupMessages();
using WindowHandler = void (*)(const plat::WindowMessage& message, void* context);
// Routes one message as DispatchSetupMessages does (a quit message is only remembered).
void RouteSetupMessage(const plat::WindowMessage& message);
void SetWindowHandler(uint32_t windowId, WindowHandler handler, void* context);
void RemoveWindowHandler(uint32_t windowId);
bool SetupQuitRequested();

// The device listings the flow runs; the program's are the render back ends', tests replace them.
struct SetupEnumerators
{
    void (*glide)() = nullptr;
    void (*directDraw)() = nullptr;
    void (*direct3D)() = nullptr;
    void (*releaseDirectDraw)() = nullptr;
    void (*openGL)(plat::Window* window) = nullptr;
};
SetupEnumerators& SetupEnumeration();
// Reads "Graphics\Enumeration" "Glide", "Direct3D" and "OpenGL" (each 1 when missing, written back) and runs
// the enabled listings in that order.
void EnumerateSetupDevices();

// After the test window and the languages: the listing, the no-device message, the dialog and the start of
// `command` (argv). Answers the exit code: 0, or 1 when the command could not be started.
int32_t SetupMainFlow(const std::vector<std::string>& command);
// The whole program after its start-up: window system, test window, languages, monitors, then the flow.
int32_t SetupWinMain(const std::vector<std::string>& command);
