// The in-game interface once a frame. BM_FrameWithTheGameInterface: one frame at 1024 x 768 on the system's
// OpenGL (run under xvfb-run) with a camera over an empty level and every window of the sample game scheme shown
// (bar, map, side and list panels, view frames, message strip). Goal: 60 frames a second (16.7 ms).
// BM_ReadFrameInput: the frame's input step with three views and the pointer on the screen's edge. Goal: far
// below a millisecond, and no allocation (the tests check that). BM_FrameWithTwentyMessageLines: the first
// frame with twenty message lines shown.
#include "gameview/game_interface.h"
#include "dialogs/game_options.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/map_fixture.h"
#include "fixtures/render_registry.h"
#include "gameview/input.h"
#include "gameview/message_lines.h"
#include "opengl_window.h"
#include "platform/window.h"
#include "render/texel_calibration.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "scene/frame_routine.h"
#include "scene/scene_passes.h"
#include "shell/session_services.h"
#include "ui/interface_tables.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct Screen
{
    RenderRegistryFixture reg;
    InterfaceFixture looks;
    plat::Window window;
    std::string folder = "/tmp/vantrel_bench_interface_" + std::to_string(::getpid());
    std::unique_ptr<CGameInterface> gameInterface;
    bool open = false;

    Screen()
    {
        if (!MakeSampleInterfaceData(VANTREL_BINARY_DIR, folder).empty())
            return;
        const int32_t index = OpenBenchWindow(reg, window);
        if (index < 0 || StartGraphics(index, &window) != 1)
            return;
        TexelCalibrationRequested = 0;
        plat::SetForegroundOverride(1);
        InterfaceTables.screenWidth = 1024;
        InterfaceTables.screenHeight = 768;
        gameInterface = std::make_unique<CGameInterface>();
        CGameInterface::SetScreenSize(1024, 768);
        CGameInterface::Reset(kModeSkirmish, 0);
        InterfaceFlags = kInterfaceFlagsStart | kIfMap | kIfSidePanel | kIfListPanel | kIfExtraViews;
        open = CGameInterface::Create(1024, 768, "Game", 0) == 1;
        GetSessionTables().gameMode = kModeSkirmish;
        // One view over the screen's free part; the level is empty.
        CamerasEnabled = 1;
        CameraStateTable.SetSize(1);
        CameraEntryTable.SetSize(1);
        SetCameraViewport(0, CameraRect{0, 0, 1024, 768 - 24}, 0);
        SetCameraValue(0, 1);
        SelectCamera(0);
        ScenePasses.effectiveFogMode = [] { return 2; };
    }
    ~Screen()
    {
        gameInterface.reset();
        ResetCameras();
        StopGraphics(1);
        window.Destroy();
        plat::StopVideo();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
    }
};

Screen& TheScreen()
{
    static Screen screen;
    return screen;
}

void BM_FrameWithTheGameInterface(benchmark::State& state)
{
    Screen& screen = TheScreen();
    if (!screen.open) {
        state.SkipWithError("no OpenGL device or no sample data");
        return;
    }
    for (auto _ : state)
        RenderScene(0);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FrameWithTheGameInterface)->Unit(benchmark::kMillisecond);

// The same frame with twenty wrapped message lines over the message strip. Goal: 60 frames a second (16.7 ms).
void BM_FrameWithTwentyMessageLines(benchmark::State& state)
{
    Screen& screen = TheScreen();
    if (!screen.open) {
        state.SkipWithError("no OpenGL device or no sample data");
        return;
    }
    const int32_t savedLines = GameOptions.messageLines;
    GameOptions.messageLines = 20;
    for (int32_t i = 0; i < 20; ++i)
        CGameInterface::AppendMessageLine(("<0xffd9d42b>Player " + std::to_string(i) + ":<*> reinforcements are on "
                                           "their way to the northern ridge")
                                              .c_str());
    for (auto _ : state)
        RenderScene(0);
    state.SetItemsProcessed(int64_t(state.iterations()));
    ClearMessageLines();
    GameOptions.messageLines = savedLines;
}
BENCHMARK(BM_FrameWithTwentyMessageLines)->Unit(benchmark::kMillisecond);

void BM_ReadFrameInput(benchmark::State& state)
{
    ScopedMapSpace map;
    auto* world = new CWorld;
    world->right = world->bottom = 128;
    SessionTables& session = GetSessionTables();
    session.worlds[0] = world;
    {
        CGameInterface gameInterface;
        CGameInterface::SetScreenSize(1024, 768);
        CGameInterface::Reset(kModeSkirmish, 0);
        CamerasEnabled = 1;
        CGameInterface::PlaceViews();
        for (auto _ : state) {
            MouseX = 0;
            MouseY = 300 * 8;
            CGameInterface::ReadFrameInput(0);
        }
        CGameInterface::Reset(kModeNoGame, 0);
    }
    session.worlds[0] = nullptr;
    session.currentWorld = nullptr;
    delete world;
    ResetCameras();
}
BENCHMARK(BM_ReadFrameInput);

} // namespace
