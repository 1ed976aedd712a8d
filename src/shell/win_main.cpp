/*
 * Carries the program from process-wide set-up through one or more display passes to shut-down.
 * WinMain prepares what outlives a pass, then in each pass makes the window, chooses a device,
 * reads the settings and starts the renderer. RunStartedPass stays in the frame loop until it
 * ends, and TearDownPass undoes the pass. A video left pending by the session is played during
 * that tear-down and leads to another pass. DisplayPass holds what the tear-down must know, above
 * all whether the pass owned the full screen.
 */
#include "shell/win_main.h"

#include "dialogs/player_profile.h"
#include "foundation/console.h"
#include "foundation/crash_log.h"
#include "foundation/file_system.h"
#include "foundation/platform_services.h"
#include "foundation/translation.h"
#include "gameview/startup_services.h"
#include "net/net_services.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/resource.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/direct_draw.h"
#include "render/full_screen_video.h"
#include "render/library_binding.h"
#include "render/opengl/opengl_device.h"
#include "render/renderer_state.h"
#include "render/startup_services.h"
#include "scene/startup_services.h"
#include "scene/texture/texture.h"
#include "shell/frame_loop.h"
#include "shell/game_mode_link.h"
#include "shell/game_sound_scene.h"
#include "shell/main_window.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "shell/settings_keys.h"
#include "sound/sound_scene.h"
#include "sound/sound_system.h"
#include "ui/startup_services.h"
#include "world/world_grids.h"

#include <cstdio>

plat::RegKey RegistryUserKey;
plat::RegKey RegistryMachineKey;

namespace {

constexpr int kSetupProgramString = 8320;
constexpr const char* kLinuxSetupProgram = "vantrel-setup";

plat::InstanceLock& InstanceGuard()
{
    // Built at the first call and kept until the process ends, so the lock outlives the call that
    // took it.
    static plat::InstanceLock guard;
    return guard;
}

// WinMain overwrites these from the "Sound" settings, giving the same numbers as defaults there; a
// changed default belongs in both places. A soundType of 0 means no sound.
struct SoundSettings
{
    uint32_t frequency = 22050;
    uint32_t soundType = 1;
    uint32_t hardwareChannels = 16;
    uint32_t softwareChannels = 16;
};

// Everything one display pass keeps until its tear-down.
struct DisplayPass
{
    bool fullScreenPass = false;
    SoundSettings sound;
    RegistryKeyPair enumerationKeys;
    RegistryKeyPair soundKeys;
    RegistryKeyPair introKeys;
};

bool IsPrimaryMonitor(uint32_t monitor)
{
    const int32_t index = FindMonitor(monitor);
    // FindMonitor answers a negative index for a monitor that is not listed; the test keeps that
    // from indexing the list.
    return index >= 0 && (MonitorList[index].flags & kMonitorPrimary);
}

// Tells whether the pass takes over the primary display, which decides about SetWindowedMode,
// ReleaseDirectDraw and the argument of StopRenderer. The device's fullScreen flag alone is not
// enough: an OpenGL device on a secondary monitor answers false, and so does a Glide device.
// Monitor 0 passes without a look at the monitor list.
bool IsFullScreenPass(const CGraphicsDevice& device)
{
    if (!device.fullScreen)
        return false;
    if (device.rendererType == kRendererOpenGL)
        return device.monitor == 0 || IsPrimaryMonitor(device.monitor);
    // A Direct3D device draws full screen when its driver is the primary display's.
    if (device.rendererType == kRendererDirect3D) {
        const auto* d3d = dynamic_cast<const CDirect3DGraphicsDevice*>(&device);
        return d3d != nullptr && d3d->driver != nullptr && d3d->driver->primary;
    }
    return false;
}

// Lists the devices of the one family the settings name; another value lists nothing, and the
// search for a default device then decides what happens.
void EnumerateConfiguredFamily()
{
    switch (ReadRendererType()) {
    case kRendererOpenGL:
        ListOpenGLDevices(&MainWindow());
        break;
    case kRendererGlide:
        EnumerateGlideDevices();
        break;
    case kRendererDirect3D:
        EnumerateDirectDrawDrivers();
        ListDirect3DDevices();
        ReleaseDirectDraw();
        break;
    default:
        break;
    }
}

void PlayIntroVideos(const DisplayPass& pass)
{
    SetFullScreenWindow();
    SetDisplayWindow(&MainWindow());
    if (PrepareVideoScreen()) {
        for (int i = 0; i < 8; ++i) {
            char name[32];
            // Gives video\intro0.wd1 to video\intro7.wd1, played in that order.
            std::snprintf(name, sizeof name, "video\\intro%d.wd1", i);
            PlayVideoFile(CFileSystem::Global().GetRealPath(name));
        }
        ReleaseVideoScreen();
        // A full-screen pass keeps DirectDraw at this point; TearDownPass releases it for a pass
        // that is still full screen at its end.
        if (!pass.fullScreenPass)
            ReleaseDirectDraw();
    }
    // Leaving the video's full screen returns the display to the desktop; a windowed pass gets its frame back.
    if (!pass.fullScreenPass)
        SetWindowedMode();
}

// Runs the sound, keyboard and interface around one frame loop, once the renderer has started.
void RunStartedPass(const DisplayPass& pass)
{
    // Ends the block WinMain set at the start of the pass; when the renderer does not start,
    // WinMain lifts it itself.
    UnblockMouseInput();
    // Without the scene the update hears no object, rain or wind of the game.
    SetSoundScene(&GameSoundScene());
    // The stored type counts from 1 because 0 means off, while StartSound is given a number from
    // 0: the default 1 arrives there as 0.
    if (pass.sound.soundType != 0)
        StartSound(pass.sound.frequency, static_cast<int32_t>(pass.sound.soundType) - 1,
                   static_cast<int32_t>(pass.sound.hardwareChannels),
                   static_cast<int32_t>(pass.sound.softwareChannels));
    ResetCameras();
    PumpMessages();
    StartKeyboard();
    SelectLobbyPlayerProfile();
    {
        // The inner block ends the interface's life before the keyboard stops and before
        // TearDownPass stops the renderer.
        CGameInterface gameInterface;
        CGameInterface::SetScreenSize(static_cast<int32_t>(RendererScreenWidth()),
                                      static_cast<int32_t>(RendererScreenHeight()));
        // The session's first reset: the front end shows the screen of the stored screen code.
        SetGameMode(kModeNoGame);
        RunFrameLoop();
    }
    StopKeyboard();
}

// The tear-down of a pass; answers whether another pass must follow (a pending video was played).
bool TearDownPass(DisplayPass& pass)
{
    // Reached after a failed start as well, so the steps below can meet a renderer or a sound
    // system that this pass never started.
    pass.introKeys.Close();
    ReleaseTextConsoleFont();
    if (pass.sound.soundType != 0)
        StopSound();
    // Outside the test above because RunStartedPass sets the scene even when sound is off.
    SetSoundScene(nullptr);
    StopRenderer(pass.fullScreenPass ? 0 : 1);
    bool restart = false;
    std::string pending = GetPendingVideo();
    SetDisplayWindow(&MainWindow());
    // Another pass follows only when a video is pending and the screen for it could be prepared.
    // Otherwise the pending name stays set and the program goes on to shut down.
    if (!pending.empty() && PrepareVideoScreen()) {
        restart = true;
        BlockMouseInput();
        PlayVideoFile(CFileSystem::Global().GetRealPath(pending));
        ReleaseVideoScreen();
        ReleaseDirectDraw();
        // Left in place, the name would be found again by the next tear-down, which would play the
        // video once more and ask for yet another pass.
        SetPendingVideo("");
        UnblockMouseInput();
    }
    if (pass.fullScreenPass)
        ReleaseDirectDraw();
    // Two calls to match the two that hid the cursor at the start of the pass.
    plat::ShowCursor(true);
    plat::ShowCursor(true);
    pass.soundKeys.Close();
    pass.enumerationKeys.Close();
    ReleaseCameraFollows();
    return restart;
}

} // namespace

bool AcquireSingleInstance()
{
    return InstanceGuard().Acquire("Vantrel");
}

void OpenRegistryBaseKeys()
{
    const std::string base = EditionBaseKey();
    // Falls back to reading when the key cannot be had with full access, as OpenSettingsPair does
    // for the subkeys.
    if (!RegistryUserKey.Create(plat::Hive::CurrentUser, base, plat::RegAccess::All))
        RegistryUserKey.Open(plat::Hive::CurrentUser, base, plat::RegAccess::Read);
    RegistryMachineKey.Open(plat::Hive::LocalMachine, base, plat::RegAccess::Read);
}

std::string SetupProgramPath(const std::string& programPath)
{
    // The program's folder, with its separator; a path without one keeps its first character.
    const size_t slash = programPath.rfind('/');
    // For "/opt/game" the last slash is at 4, so five characters are kept: "/opt/".
    const std::string folder = programPath.substr(0, slash == std::string::npos ? 1 : slash + 1);
    const std::string named = folder + plat::LoadString(kSetupProgramString);
    // The name from the string table wins over the Linux name. When neither file exists that first
    // name is still returned, so the caller has a path to try and an error to report.
    if (plat::FileExists(named))
        return named;
    const std::string linuxName = folder + kLinuxSetupProgram;
    return plat::FileExists(linuxName) ? linuxName : named;
}

std::vector<std::string> SetupProgramCommand(const std::string& programPath)
{
    return {SetupProgramPath(programPath), programPath};
}

// The console (or the terminal before it stands), the error log and the box; a box that cannot be shown writes
// its text to the terminal itself.
void ReportStartProblem(const std::string& text)
{
    // Passed as an argument rather than as the format, since the text can contain a device name
    // whose percent signs must not be interpreted.
    plat::Log("%s", text.c_str());
    WriteErrorLog("%s\n", text.c_str());
    plat::ShowMessageBox("Vantrel", text.c_str(), plat::MessageBoxKind::Ok, &MainWindow());
}

// Builds one message, such as: the graphics device "X" could not be started at 800 x 600 x 16 full
// screen. The wording follows the device's present fullScreen flag, so it has to be called before
// WinMain clears that flag for the windowed attempt.
std::string DescribeRendererFailure(const CGraphicsDevice& device)
{
    std::string text = "the graphics device \"" + std::string(device.name.c_str()) + "\" could not be started";
    if (device.selectedMode)
        text += " at " + std::to_string(device.selectedMode->width) + " x " +
                std::to_string(device.selectedMode->height) + " x " + std::to_string(device.selectedMode->bitDepth);
    text += device.fullScreen ? " full screen" : " in a window";
    const std::string reason = plat::LastVideoError();
    if (!reason.empty())
        text += " (" + reason + ")";
    if (device.fullScreen)
        text += "; the game plays in a window of that size instead: choose another mode with the setup program, "
                "or set FullScreen to 0";
    else
        text += "; choose another device or mode with the setup program";
    return text;
}

bool StartSetupProgram()
{
    const std::string program = plat::ProgramPath();
    std::string error;
    if (plat::StartProgram(SetupProgramCommand(program), &error))
        return true;
    std::fprintf(stderr, "Vantrel: no graphics device is configured and the setup program cannot be started: %s\n",
                 error.c_str());
    return false;
}

int SelectLobbyPlayerProfile()
{
    if (!(NetSessionFlags.load() & kNetLobbyConnection))
        return 0;
    const std::string name = NetGetLobbyConnection();
    // Loading is what selects the profile, so it is repeated after the creation. The second result
    // is not looked at: a 1 tells that this was a lobby launch, not that the profile loaded.
    if (!LoadProfile(name.c_str(), 3)) {
        CreateProfile(name.c_str(), 3);
        LoadProfile(name.c_str(), 3);
    }
    return 1;
}

int WinMain(int showCommand)
{
    KeepDisplayOn(kKeepDisplayOnFlags);
    CNetSession netSession;
    LoadJpegLibrary("ijl10.dll");
    TheConsole().SetOutput([](const char* text) { GameInterfaceConsolePrint(text); });
    LoadLanguages();
    LoadLightTextures();
    // Stands before the grids and tables are set up, so this early return has none of them to end.
    if (!RegisterMainWindowClass())
        return 1;
    EnumerateMonitors();
    InitWorldGrids();
    // From here on a return has to end the session tables and then the world grids, the reverse of
    // their set-up.
    InitSessionTables();

    bool firstPass = true;
    bool restart = false;
    bool cannotRun = false;
    do {
        // Made anew for each pass, so neither the full-screen flag nor an open key carries over
        // from the one before.
        DisplayPass pass;
        plat::ShowCursor(false);
        plat::ShowCursor(false);
        BlockMouseInput();
        ResetSessionFlags();
        // After a restart the previous pass's window still exists, since TearDownPass does not
        // destroy it.
        DestroyMainWindow();
        // A null window is not acted on here; it counts as a failed start further down, so the
        // ordinary tear-down still runs.
        plat::Window* window = CreateMainWindow(640, 480);
        ShowMainWindow(showCommand);
        BuildTextConsoleFont();
        OpenSettingsPair(pass.enumerationKeys, "Graphics\\Enumeration");
        EnumerateConfiguredFamily();
        // Run once the window and the device list exist and before a device is chosen. A restarted
        // pass runs the script again.
        TheConsole().Execute("@autoexec.con");

        const int device = FindDefaultDevice();
        // This way out bypasses TearDownPass, so it closes the open key and ends the tables
        // itself; neither renderer nor sound has started yet. Handing over to the setup program
        // counts as success and gives exit code 0.
        if (device < 0) {
            ReportStartProblem(DescribeDefaultDeviceMiss() + "; the setup program is started to choose a device");
            const bool started = StartSetupProgram();
            pass.enumerationKeys.Close();
            ReleaseCameraFollows();
            DoneSessionTables();
            DoneWorldGrids();
            return started ? 0 : 1;
        }
        const CGraphicsDevice& entry = *GraphicsDeviceList[device];
        pass.fullScreenPass = IsFullScreenPass(entry);
        if (!pass.fullScreenPass)
            SetWindowedMode();

        OpenSettingsPair(pass.soundKeys, "Sound");
        pass.sound.frequency = QuerySettingDword(pass.soundKeys, "Frequency", 22050);
        pass.sound.soundType = QuerySettingDword(pass.soundKeys, "SoundType", 1);
        pass.sound.hardwareChannels = QuerySettingDword(pass.soundKeys, "HardwareChannels", 16);
        pass.sound.softwareChannels = QuerySettingDword(pass.soundKeys, "SoftwareChannels", 16);

        OpenSettingsPair(pass.introKeys, "Intro");
        // Asked outside the test below, so the default is stored even when no video is to play.
        // The videos run in the first pass only, not after a restart, and never on a lobby launch.
        const uint32_t showIntro = QuerySettingDword(pass.introKeys, "ShowOnStart", 1);
        if (showIntro != 0 && firstPass && !(NetSessionFlags.load() & kNetLobbyConnection))
            PlayIntroVideos(pass);
        firstPass = false;

        if (entry.selectedMode)
            SetInterfaceScreenSize(entry.selectedMode->width, entry.selectedMode->height);
        else
            SetInterfaceScreenSize(0, 0);
        LoadInterfaceSettings();

        bool started = window && StartRenderer(device, window);
        if (!started && window && entry.fullScreen) {
            // A full-screen mode the display did not give is told, and the game plays in a window of that size
            // rather than not at all.
            ReportStartProblem(DescribeRendererFailure(entry));
            // entry refers to this same object, so a second failure is described as "in a window"
            // and is not tried again.
            GraphicsDeviceList[device]->fullScreen = 0;
            // TearDownPass reads this flag; left true, it would stop the renderer as for a
            // full-screen pass.
            pass.fullScreenPass = false;
            SetWindowedMode();
            started = StartRenderer(device, window);
        }
        if (started) {
            RunStartedPass(pass);
        } else {
            UnblockMouseInput();
            ReportStartProblem(window ? DescribeRendererFailure(entry) : "the game's window could not be made");
            cannotRun = true;
        }
        // TearDownPass stands first so that && cannot skip it. After a failed start a pending
        // video may still be played, but no further pass follows.
        restart = TearDownPass(pass) && !cannotRun;
    } while (restart);

    DoneSessionTables();
    DoneWorldGrids();
    ReleaseLightTextures();
    ClearMeshCache();
    ReleaseKeptTextures();
    ReleaseInterfaceSchemes();
    UnloadJpegLibrary();
    if (!(NetSessionFlags.load() & kNetLobbyConnection))
        NetOpenProviderSite();
    DestroyMainWindow();
    plat::StopVideo();
    return cannotRun ? 1 : 0;
}
