// The setup program's render test on the system's OpenGL (run under xvfb-run with Mesa's software renderer):
// the time of one whole test, 99 frames of 2,000 textured quads at 640 x 480, and of one frame.
#include "fixtures/render_registry.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/graphics_device.h"
#include "render/opengl/opengl_device.h"
#include "scene/texture/texture.h"
#include "setup/program_host.h"
#include "setup/render_test.h"
#include "setup/setup_program.h"

#include <benchmark/benchmark.h>

namespace {

struct TestDevice
{
    RenderRegistryFixture reg;
    CTexture* banners[3] = {};
    bool ready = false;

    TestDevice()
    {
        std::string error;
        if (!plat::StartVideo(&error) || CreateSetupWindow(640, 480) == nullptr)
            return;
        UseWindowSystemForRenderTest();
        GraphicsDeviceList.SetSize(0);
        EnumerateMonitors();
        OpenGLEnumerate(SetupTestWindow(), "opengl32.dll", nullptr);
        if (GraphicsDeviceList.GetSize() == 0)
            return;
        CGraphicsDevice* device = GraphicsDeviceList[0];
        device->SelectMode(device->modeList);
        device->fullScreen = 0;
        const char* names[3] = {"Textures\\BANNERSELStat.tex", "Textures\\BANNERKORStat.tex",
                                "Textures\\BANNERAURStat.tex"};
        for (int i = 0; i < 3; ++i) {
            banners[i] = CTexture::Create(64, 64, 1, kFormatARGB, names[i]);
            banners[i]->images[0]->Fill(0xC08040FFu + static_cast<uint32_t>(i) * 0x303030u);
        }
        ready = OpenTestDevice(0) != 0;
    }
    ~TestDevice()
    {
        CloseTestDevice();
        for (CTexture* banner : banners)
            if (banner)
                banner->Release();
        GraphicsDeviceList.SetSize(0);
        DestroySetupWindow();
        plat::StopVideo();
    }
};

TestDevice& Device()
{
    static TestDevice device;
    return device;
}

// Goal: a whole test (99 frames) in under 5 s on llvmpipe.
void BM_RenderTest99Frames(benchmark::State& state)
{
    if (!Device().ready) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    RunRenderTest(); // Mesa compiles its shaders on the first frames
    for (auto _ : state) {
        const uint64_t ticks = RunRenderTest();
        if (ticks == 0) {
            state.SkipWithError("the test was aborted");
            return;
        }
        state.counters["frame_ms"] = static_cast<double>(ticks) / 99.0 / 1e6;
    }
}
BENCHMARK(BM_RenderTest99Frames)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
