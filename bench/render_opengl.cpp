// The OpenGL back end on the system's OpenGL (run under xvfb-run with Mesa's software renderer): texture upload
// throughput, and the frame time of 20,000 textured triangles at 1024 x 768.
#include "fixtures/render_registry.h"
#include "opengl_window.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/graphics_device_init.h"
#include "render/opengl/opengl_device.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/texture/texture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Device
{
    RenderRegistryFixture reg;
    plat::Window window;
    bool open = false;

    Device()
    {
        const int32_t index = OpenBenchWindow(reg, window);
        open = index >= 0 && InitGraphicsDevice(index, &window) == 1;
    }
    ~Device()
    {
        CloseGraphicsDevice(1);
        window.Destroy();
        plat::StopVideo();
    }
};

Device& TheDevice()
{
    static Device device;
    return device;
}

void BM_TextureUpload256(benchmark::State& state)
{
    if (!TheDevice().open) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    CTexture* texture = CTexture::Create(256, 256, 1, 0, "bench upload");
    texture->images[0]->Fill(0xFF336699);
    for (auto _ : state) {
        texture->images[0]->Evict();
        texture->Select(0, kFullDetail);
    }
    Renderer.EndFrame(0);
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
    texture->Release();
}
BENCHMARK(BM_TextureUpload256)->Unit(benchmark::kMicrosecond);

void BM_Frame20000TexturedTriangles(benchmark::State& state)
{
    if (!TheDevice().open) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    CTexture* texture = CTexture::Create(64, 64, 1, 0, "bench frame");
    texture->images[0]->Fill(0xFF808080);
    const float clear[4] = {0, 0, 0, 1};
    const float white[3] = {1, 1, 1};
    auto frame = [&] {
        Renderer.BeginFrame(clear, 1);
        texture->Select(0, kFullDetail);
        // 200 x 100 grid of small triangles covering the screen.
        for (int i = 0; i < 20000; ++i) {
            const float x = float(i % 200) * 5.0f, y = float(i / 200) * 7.0f;
            const float p0[3] = {x, y, 0.5f}, p1[3] = {x + 10, y, 0.5f}, p2[3] = {x, y + 14, 0.5f};
            Renderer.DrawTriangleFogCulled(p0, white, 0, 0, 0, p1, white, 1, 0, 0, p2, white, 0, 1, 0);
        }
        Renderer.EndFrame(1);
    };
    // The software renderer compiles its shaders at the first draw with a state; that is start-up, not a frame.
    frame();
    for (auto _ : state)
        frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    texture->Release();
}
BENCHMARK(BM_Frame20000TexturedTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under the frame above: clear, finish and present with nothing drawn.
void BM_FrameEmpty(benchmark::State& state)
{
    if (!TheDevice().open) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const float clear[4] = {0, 0, 0, 1};
    for (auto _ : state) {
        Renderer.BeginFrame(clear, 1);
        Renderer.EndFrame(1);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
