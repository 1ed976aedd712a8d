/*
 * Carries the setup program from its start-up checks to the launch of the command it was given.
 * RunSetupStartup builds the file system and checks the archives; SetupWinMain then starts video,
 * makes the hidden window and enters SetupMainFlow, which lists the devices, runs the dialog and
 * starts the command. The lock, the test window, the handler map and the quit flag are
 * process-wide state reached through small functions. Window messages all pass through
 * RouteSetupMessage, which picks a registered handler first and the test window second.
 */
#include "setup/setup_program.h"

#include "foundation/file_system.h"
#include "foundation/install_test.h"
#include "foundation/platform_services.h"
#include "foundation/timing.h"
#include "foundation/translation.h"
#include "platform/message_box.h"
#include "platform/resource.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/direct_draw.h"
#include "render/opengl/opengl_device.h"
#include "render/startup_services.h"
#include "setup/setup_dialog.h"
#include "setup/setup_host.h"
#include "setup/setup_settings.h"
#include "shell/win_main.h"

#include <cstdlib>
#include <map>
#include <memory>

namespace {

constexpr const char* kMutexName = "Vantrel Setup";
constexpr const char* kSetupFileName = "Setup.exe";
constexpr const char* kSetupTitle = "Setup";
constexpr const char* kSetupGuidText = "B7D41E06-93C5-4A2F-8E17-6F0C52A9D3B8";
constexpr uint32_t kSetupProgramCode = 1;
constexpr uint32_t kFileSystemKeyId = 7939;
constexpr uint32_t kDataPathId = 7952;
constexpr uint32_t kOutputDirId = 7953;
constexpr uint32_t kArchiveFolderId = 8192;
constexpr uint32_t kFailureTextId = 8000;
constexpr uint32_t kFailureCaptionId = 8001;

plat::InstanceLock& SetupLock()
{
    // Static, so an acquired lock lives on after CreateSingleInstanceMutex returns, until the
    // process exits.
    static plat::InstanceLock lock;
    return lock;
}

std::unique_ptr<plat::Window>& TestWindowSlot()
{
    // The sole owner of the test window. Pointers given out by SetupTestWindow dangle once the
    // slot is reset or refilled.
    static std::unique_ptr<plat::Window> window;
    return window;
}

struct HandlerEntry
{
    WindowHandler handler;
    void* context;
};

std::map<uint32_t, HandlerEntry>& Handlers()
{
    static std::map<uint32_t, HandlerEntry> handlers;
    return handlers;
}

bool g_quitRequested = false;

void OpenGLListing(plat::Window* window)
{
    OpenGLEnumerate(window, "opengl32.dll", nullptr);
}

void ReleaseListingDisplay()
{
    ReleaseDirectDraw();
}

// The driver listing's result does not matter here: a failed one simply lists no Direct3D device.
void ListDirectDrawDrivers()
{
    EnumerateDirectDrawDrivers();
}

} // namespace

bool CreateSingleInstanceMutex()
{
    return SetupLock().Acquire(kMutexName);
}

void InitSetupFileSystem()
{
    const std::string key = EditionBaseKey() + "\\" + plat::LoadString(kFileSystemKeyId);
    const std::string dataPath = plat::LoadString(kDataPathId);
    const std::string outputDir = plat::LoadString(kOutputDirId);
    CFileSystem& fs = CFileSystem::Global();
    fs.Clear();
    fs.Init(kSetupFileName, kSetupTitle, kSetupGuidText, kSetupProgramCode, key.c_str(), dataPath.c_str(),
            outputDir.c_str(), &SetupRegistry());
}

bool SetupArchivesPresent()
{
    const CFileSystem& fs = CFileSystem::Global();
    const std::string folder = plat::LoadString(kArchiveFolderId) + "\\";
    // An archive counts as present when it is found in the archive folder or under its bare name;
    // a single one missing from both places fails the check.
    for (const std::string& name : RequiredArchives(SetupRegistry()))
        if (!fs.GetEntryInfo(folder + name) && !fs.GetEntryInfo(name))
            return false;
    return true;
}

void RunSetupStartup()
{
    InstallTest(0);
    CpuInfo();
    OpenRegistryBaseKeys();
    // Must precede the archive check, which looks the names up in the global file system set up
    // here.
    InitSetupFileSystem();
    if (!SetupArchivesPresent()) {
        plat::ShowErrorBox(plat::LoadString(kFailureCaptionId).c_str(), plat::LoadString(kFailureTextId).c_str());
        // Leaves the process at once, so code after RunSetupStartup can rely on the archives
        // having been found.
        std::exit(kInstallFailureExitCode);
    }
}

bool RegisterSetupWindowClass()
{
    // The window system needs no class; what a class would carry (procedure, black background) lives with
    // the window and its dispatch.
    return true;
}

plat::Window* CreateSetupWindow(int32_t width, int32_t height)
{
    auto window = std::make_unique<plat::Window>();
    // On failure the local pointer destroys the half-made window, and the slot keeps what it held
    // before.
    if (!window->Create("Vantrel", width, height, plat::WindowOpenGL | plat::WindowHidden))
        return nullptr;
    window->SetPosition(5, 5);
    // Filling the slot destroys a window created earlier, so at most one test window is owned at a
    // time.
    TestWindowSlot() = std::move(window);
    return TestWindowSlot().get();
}

void DestroySetupWindow()
{
    TestWindowSlot().reset();
}

plat::Window* SetupTestWindow()
{
    return TestWindowSlot().get();
}

void SetupWindowProc(const plat::WindowMessage& message)
{
    if (message.kind == plat::MessageKind::Close)
        plat::PostQuit(0);
}

void SetWindowHandler(uint32_t windowId, WindowHandler handler, void* context)
{
    // Registering an id again replaces its entry. The context is kept as a raw pointer and must
    // stay valid until RemoveWindowHandler is called.
    Handlers()[windowId] = {handler, context};
}

void RemoveWindowHandler(uint32_t windowId)
{
    Handlers().erase(windowId);
}

bool SetupQuitRequested()
{
    return g_quitRequested;
}

void RouteSetupMessage(const plat::WindowMessage& message)
{
    // Tested before the window lookup, so a quit message never reaches a handler. The flag is not
    // cleared again during the run.
    if (message.kind == plat::MessageKind::Quit) {
        g_quitRequested = true;
        return;
    }
    const auto found = Handlers().find(message.window);
    if (found != Handlers().end()) {
        // Nothing reads the map entry after the call, so a handler may remove its own registration
        // while it runs.
        found->second.handler(message, found->second.context);
        return;
    }
    // The test window may be gone or never created; messages for windows known to neither lookup
    // are dropped.
    const plat::Window* test = SetupTestWindow();
    if (test != nullptr && message.window == test->Id())
        SetupWindowProc(message);
}

void DispatchSetupMessages()
{
    plat::WindowMessage message;
    // A quit message does not stop the loop: the rest of the queue is still routed, and callers
    // ask SetupQuitRequested afterwards.
    while (plat::PeekWindowMessage(message))
        RouteSetupMessage(message);
}

SetupEnumerators& SetupEnumeration()
{
    static SetupEnumerators enumerators{EnumerateGlideDevices, ListDirectDrawDrivers, ListDirect3DDevices,
                                        ReleaseListingDisplay, OpenGLListing};
    return enumerators;
}

void EnumerateSetupDevices()
{
    SetupEnumerators& e = SetupEnumeration();
    if (ReadSetupDword("Graphics\\Enumeration", "Glide", 1) != 0)
        e.glide();
    // The driver listing, the device listing and the release stay together under one switch, so
    // DirectDraw is released only after the Direct3D listing is done with it.
    if (ReadSetupDword("Graphics\\Enumeration", "Direct3D", 1) != 0) {
        e.directDraw();
        e.direct3D();
        e.releaseDirectDraw();
    }
    // Runs whichever listings are enabled. Without a test window the OpenGL listing below receives
    // null.
    if (plat::Window* window = SetupTestWindow())
        window->Show(false);
    if (ReadSetupDword("Graphics\\Enumeration", "OpenGL", 1) != 0)
        e.openGL(SetupTestWindow());
}

int32_t SetupMainFlow(const std::vector<std::string>& command)
{
    EnumerateSetupDevices();
    SetupHost& host = TheSetupHost();
    // Relies on the listings above having filled the device list. An empty list ends the flow
    // before the dialog, with exit code 0.
    if (GraphicsDeviceList.GetSize() == 0) {
        host.MessageBox(nullptr, Translate("translateSetupNo3DHardwareDetected"), "Vantrel", BoxButtons::Ok);
        return 0;
    }
    const int32_t chosen = RunSetupDialog();
    // Index 0 is a real device, so only a negative answer means cancelled. With a command given, 0
    // starts it and -1 does not.
    if (command.empty() || chosen < 0)
        return 0;
    std::string error;
    if (host.StartProgram(command, error))
        return 0;
    // A game that does not start must not look like a finished setup.
    std::string text = Translate("translateSetupStartFailed");
    text += "\n";
    text += error;
    host.MessageBox(nullptr, text, "Vantrel", BoxButtons::Ok);
    return 1;
}

int32_t SetupWinMain(const std::vector<std::string>& command)
{
    std::string error;
    if (!plat::StartVideo(&error)) {
        plat::ShowErrorBox("Vantrel", error.c_str());
        return 1;
    }
    RegisterSetupWindowClass();
    CreateSetupWindow(640, 480);
    LoadLanguages();
    EnumerateMonitors();
    // The code is held back so that the window is destroyed before video stops, however the flow
    // ended.
    const int32_t code = SetupMainFlow(command);
    DestroySetupWindow();
    plat::StopVideo();
    return code;
}
