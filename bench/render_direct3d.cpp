// The Direct3D back end on its OpenGL stand-in (run under xvfb-run with Mesa's software renderer): texture upload
// throughput (conversion to the device's 16-bit format, staging surface, load), and the frame time of the same
// 20,000 textured triangles at 1024 x 768 that bench_render_opengl draws, for the two side by side.
#include "fixtures/render_registry.h"
#include "platform/d3d/d3d.h"
#include "platform/window.h"
#include "render/d3d/direct3d.h"
#include "render/device_list.h"
#include "render/direct_draw.h"
#include "render/graphics_device_init.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/texture/texture.h"

#include <benchmark/benchmark.h>

namespace {

struct Direct3DBenchDevice
{
    RenderRegistryFixture reg;
    plat::Window window;
    bool open = false;

    Direct3DBenchDevice()
    {
        std::string error;
        if (!plat::StartVideo(&error) || !window.Create("Vantrel", 1024, 768, plat::WindowOpenGL, &error))
            return;
        GraphicsDeviceList.SetSize(0);
        plat::d3d::ResetMachine();
        EnumerateDirectDrawDrivers();
        ListDirect3DDevices();
        ReleaseDirectDraw();
        reg.SetString(plat::Hive::CurrentUser, "Graphics\\Default", "Renderer", "display Direct3D HAL");
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Width", 1024);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Height", 768);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "BitDepth", 32);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "ManualAdjust", 1);
        const int32_t index = FindDefaultDevice();
        open = index >= 0 && InitGraphicsDevice(index, &window) == 1 && Direct3DState.device &&
               Direct3DState.device->DrawsWithOpenGL();
    }
    ~Direct3DBenchDevice()
    {
        CloseGraphicsDevice(1);
        window.Destroy();
        plat::StopVideo();
    }
};

Direct3DBenchDevice& TheDirect3DDevice()
{
    static Direct3DBenchDevice device;
    return device;
}

void BM_Direct3DTextureUpload256(benchmark::State& state)
{
    if (!TheDirect3DDevice().open) {
        state.SkipWithError("no Direct3D device drawing through OpenGL");
        return;
    }
    CTexture* texture = CTexture::Create(256, 256, 1, 0, "bench upload");
    texture->images[0]->Fill(0xFF336699);
    for (auto _ : state) {
        texture->images[0]->Evict();
        texture->Select(0, kFullDetail);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
    texture->Release();
}
BENCHMARK(BM_Direct3DTextureUpload256)->Unit(benchmark::kMicrosecond);

void BM_Direct3DFrame20000TexturedTriangles(benchmark::State& state)
{
    if (!TheDirect3DDevice().open) {
        state.SkipWithError("no Direct3D device drawing through OpenGL");
        return;
    }
    CTexture* texture = CTexture::Create(64, 64, 1, 0, "bench frame");
    texture->images[0]->Fill(0xFF808080);
    const float clear[4] = {0, 0, 0, 255};
    const float white[3] = {255, 255, 255};
    auto frame = [&] {
        Renderer.BeginFrame(clear, 1);
        texture->Select(0, kFullDetail);
        for (int i = 0; i < 20000; ++i) {
            // Counter-clockwise with y down, so that the culled form keeps them as OpenGL's benchmark does.
            const float x = float(i % 200) * 5.0f, y = float(i / 200) * 7.0f;
            const float p0[3] = {x, y, 0.5f}, p1[3] = {x, y + 14, 0.5f}, p2[3] = {x + 10, y, 0.5f};
            Renderer.DrawTriangleFogCulled(p0, white, 0, 0, 255, p1, white, 0, 1, 255, p2, white, 1, 0, 255);
        }
        Renderer.EndFrame(1);
    };
    frame();
    for (auto _ : state)
        frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    texture->Release();
}
BENCHMARK(BM_Direct3DFrame20000TexturedTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
