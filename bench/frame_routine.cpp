// One frame of the scene renderer at 1024 x 768 on the system's OpenGL (run under xvfb-run with Mesa's software
// renderer): a camera over an empty level, the day cycle and the fog-coloured clear, the interface and the
// present. Goal: 60 frames a second.
#include "fixtures/render_registry.h"
#include "opengl_window.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/opengl/opengl_device.h"
#include "render/texel_calibration.h"
#include "scene/camera/camera_view.h"
#include "scene/frame_routine.h"
#include "scene/level_lighting.h"
#include "scene/scene_passes.h"
#include "shell/session_services.h"

#include <benchmark/benchmark.h>

namespace {

struct Scene
{
    RenderRegistryFixture reg;
    plat::Window window;
    bool open = false;

    Scene()
    {
        const int32_t index = OpenBenchWindow(reg, window);
        if (index < 0)
            return;
        open = StartGraphics(index, &window) == 1;
        TexelCalibrationRequested = 0;
        plat::SetForegroundOverride(1);
        GetSessionTables().gameMode = 1;
        // One view over the whole screen; the level is empty and nothing is drawn on it.
        ResetCameras();
        CamerasEnabled = 1;
        CameraStateTable.SetSize(1);
        CameraEntryTable.SetSize(1);
        SetCameraViewport(0, CameraRect{0, 0, 1024, 768}, 0);
        SetCameraValue(0, 1);
        SelectCamera(0);
        ScenePasses.effectiveFogMode = [] { return 2; };
    }
    ~Scene()
    {
        ResetCameras();
        StopGraphics(1);
        window.Destroy();
        plat::StopVideo();
    }
};

void BM_FrameOfAnEmptyLevel1024x768(benchmark::State& state)
{
    static Scene scene;
    if (!scene.open) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state)
        RenderScene(0);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FrameOfAnEmptyLevel1024x768)->Unit(benchmark::kMillisecond);

} // namespace
