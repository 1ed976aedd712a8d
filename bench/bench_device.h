// A 1024 x 768 window with a graphics device opened in it, for the drawing benchmarks: the caller lists the devices
// of its back end and names the one the registry selects; the device closes at program exit.
#pragma once
#include "fixtures/render_registry.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/graphics_device_init.h"
#include "render/renderer_interface.h"
#include "scene/texture/texture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

// The index of the named device, -1 when video or the window could not start or the device is not listed.
inline int32_t OpenBenchDeviceWindow(RenderRegistryFixture& reg, plat::Window& window,
                                     void (*listDevices)(plat::Window&), const char* renderer)
{
    std::string error;
    if (!plat::StartVideo(&error) || !window.Create("Vantrel", 1024, 768, plat::WindowOpenGL, &error))
        return -1;
    GraphicsDeviceList.SetSize(0);
    listDevices(window);
    reg.SetString(plat::Hive::CurrentUser, "Graphics\\Default", "Renderer", renderer);
    reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Width", 1024);
    reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Height", 768);
    reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "BitDepth", 32);
    reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "ManualAdjust", 1);
    return FindDefaultDevice();
}

struct BenchDevice
{
    RenderRegistryFixture reg;
    plat::Window window;
    bool open = false;

    BenchDevice(void (*listDevices)(plat::Window&), const char* renderer)
    {
        const int32_t index = OpenBenchDeviceWindow(reg, window, listDevices, renderer);
        open = index >= 0 && InitGraphicsDevice(index, &window) == 1;
    }
    ~BenchDevice()
    {
        CloseGraphicsDevice(1);
        window.Destroy();
        plat::StopVideo();
    }
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;
};

// Uploads of one 256 x 256 image, evicted before each, on the open device.
inline void RunBenchTextureUpload(benchmark::State& state)
{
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

// Frames of a 200 x 100 grid of small textured triangles covering the screen, drawn by `draw` (the back end's
// colour scale and winding are its own). The first frame is start-up (the software renderer compiles its shaders
// at the first draw with a state) and is not timed.
template <class DrawTriangle> void RunBenchTriangleFrames(benchmark::State& state, const float (&clear)[4], DrawTriangle draw)
{
    CTexture* texture = CTexture::Create(64, 64, 1, 0, "bench frame");
    texture->images[0]->Fill(0xFF808080);
    auto frame = [&] {
        Renderer.BeginFrame(clear, 1);
        texture->Select(0, kFullDetail);
        for (int i = 0; i < 20000; ++i)
            draw(float(i % 200) * 5.0f, float(i / 200) * 7.0f);
        Renderer.EndFrame(1);
    };
    frame();
    for (auto _ : state)
        frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    texture->Release();
}
