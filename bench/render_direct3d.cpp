// The Direct3D back end on its OpenGL stand-in (run under xvfb-run with Mesa's software renderer): texture upload
// throughput (conversion to the device's 16-bit format, staging surface, load), and the frame time of the same
// 20,000 textured triangles at 1024 x 768 that bench_render_opengl draws, for the two side by side.
#include "bench_device.h"
#include "direct3d_window.h"
#include "render/renderer_interface.h"

#include <benchmark/benchmark.h>

namespace {

bool Direct3DBenchDeviceOpen()
{
    static BenchDevice device(ListDirect3DBenchDevices, "display Direct3D HAL");
    return device.open && Direct3DBenchDeviceDraws();
}

void BM_Direct3DTextureUpload256(benchmark::State& state)
{
    if (!Direct3DBenchDeviceOpen()) {
        state.SkipWithError("no Direct3D device drawing through OpenGL");
        return;
    }
    RunBenchTextureUpload(state);
}
BENCHMARK(BM_Direct3DTextureUpload256)->Unit(benchmark::kMicrosecond);

void BM_Direct3DFrame20000TexturedTriangles(benchmark::State& state)
{
    if (!Direct3DBenchDeviceOpen()) {
        state.SkipWithError("no Direct3D device drawing through OpenGL");
        return;
    }
    const float clear[4] = {0, 0, 0, 255};
    const float white[3] = {255, 255, 255};
    RunBenchTriangleFrames(state, clear, [&](float x, float y) {
        // Counter-clockwise with y down, so that the culled form keeps them as OpenGL's benchmark does.
        const float p0[3] = {x, y, 0.5f}, p1[3] = {x, y + 14, 0.5f}, p2[3] = {x + 10, y, 0.5f};
        Renderer.DrawTriangleFogCulled(p0, white, 0, 0, 255, p1, white, 0, 1, 255, p2, white, 1, 0, 255);
    });
}
BENCHMARK(BM_Direct3DFrame20000TexturedTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
