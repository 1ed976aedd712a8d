// The Glide back end on its board stand-in (run under xvfb-run with Mesa's software renderer): texture upload
// throughput (block placement, conversion to the board's 16-bit formats, download into texture memory), and the
// frame time of the same 20,000 textured triangles at 1024 x 768 that bench_render_opengl draws.
#include "fixtures/render_registry.h"
#include "platform/glide/glide3.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/glide/glide.h"
#include "render/graphics_device_init.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/texture/texture.h"

#include <benchmark/benchmark.h>

namespace {

// Brings up one window and one Glide device on first use and shares them between an upload
// benchmark and a frame benchmark, which both skip themselves if the open flag stayed false.
// Set-up goes from video to window, device list, mode and device, and tear-down runs the other
// way. The upload benchmark forces one texture through the whole path on each iteration, while the
// frame benchmark keeps its texture and redraws a fixed grid of triangles.
struct GlideBenchDevice
{
    // Declared first, so it is ready before the constructor body sets a value and outlives the
    // closing of the device.
    RenderRegistryFixture reg;
    plat::Window window;
    bool open = false;

    GlideBenchDevice()
    {
        std::string error;
        if (!plat::StartVideo(&error) || !window.Create("Vantrel", 1024, 768, plat::WindowOpenGL, &error))
            return;
        GraphicsDeviceList.SetSize(0);
        plat::glide::ResetBoard();
        EnumerateGlideDevices();
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "ManualAdjust", 1);
        if (GraphicsDeviceList.GetSize() < 1)
            return;
        CGraphicsDevice* device = GraphicsDeviceList[0];
        device->SelectMode(device->FindMode(1024, 768, 16));
        device->fullScreen = 0;
        // The order of the tests matters: without a selected mode the device is not initialised,
        // and only an initialised one is asked whether it draws.
        open = device->selectedMode != nullptr && InitGraphicsDevice(0, &window) == 1 &&
               plat::glide::DrawsToOpenGL();
    }
    ~GlideBenchDevice()
    {
        CloseGraphicsDevice(1);
        window.Destroy();
        plat::StopVideo();
    }
};

GlideBenchDevice& TheGlideDevice()
{
    // Built at the first call and kept until the program exits; a failed set-up is not tried
    // again.
    static GlideBenchDevice device;
    return device;
}

void BM_GlideTextureUpload256(benchmark::State& state)
{
    if (!TheGlideDevice().open) {
        state.SkipWithError("no Glide board drawing through OpenGL");
        return;
    }
    CTexture* texture = CTexture::Create(256, 256, 1, 0, "bench upload");
    texture->images[0]->Fill(0xFF336699);
    for (auto _ : state) {
        // Without the eviction, Select could reuse the copy already uploaded and nothing would be
        // measured.
        texture->images[0]->Evict();
        texture->Select(0, kFullDetail);
    }
    // Counts the 32-bit source pixels, 262,144 bytes an upload, not the smaller 16-bit result.
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
    texture->Release();
}
BENCHMARK(BM_GlideTextureUpload256)->Unit(benchmark::kMicrosecond);

void BM_GlideFrame20000TexturedTriangles(benchmark::State& state)
{
    if (!TheGlideDevice().open) {
        state.SkipWithError("no Glide board drawing through OpenGL");
        return;
    }
    CTexture* texture = CTexture::Create(64, 64, 1, 0, "bench frame");
    texture->images[0]->Fill(0xFF808080);
    const float clear[4] = {0, 0, 0, 255};
    const float white[3] = {255, 255, 255};
    auto frame = [&] {
        Renderer.BeginFrame(clear, 1);
        texture->Select(0, kFullDetail);
        // 100 rows of 200 overlapping triangles. The last, i = 19999, starts at (995, 693) and
        // reaches 1005 across and 707 down, so all stay inside 1024 x 768.
        for (int i = 0; i < 20000; ++i) {
            // Counter-clockwise with y down, so that the culled form keeps them as OpenGL's benchmark does.
            const float x = float(i % 200) * 5.0f, y = float(i / 200) * 7.0f;
            const float p0[3] = {x, y, 0.5f}, p1[3] = {x, y + 14, 0.5f}, p2[3] = {x + 10, y, 0.5f};
            // Glide's texture coordinates run from 0 to 256 across a square texture whatever its
            // size, so 256 is the far edge of this 64-pixel one.
            Renderer.DrawTriangleFogCulled(p0, white, 0, 0, 255, p1, white, 0, 256, 255, p2, white, 256, 0, 255);
        }
        Renderer.EndFrame(1);
    };
    // One untimed frame first, so that the new texture's upload does not count.
    frame();
    for (auto _ : state)
        frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    texture->Release();
}
BENCHMARK(BM_GlideFrame20000TexturedTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
