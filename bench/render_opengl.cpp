// The OpenGL back end on the system's OpenGL (run under xvfb-run with Mesa's software renderer): texture upload
// throughput, and the frame time of 20,000 textured triangles at 1024 x 768.
#include "bench_device.h"
#include "opengl_window.h"
#include "render/renderer_interface.h"

#include <benchmark/benchmark.h>

namespace {

BenchDevice& TheOpenGLDevice()
{
    static BenchDevice device(ListOpenGLBenchDevices, "OpenGL Hardware");
    return device;
}

void BM_TextureUpload256(benchmark::State& state)
{
    if (!TheOpenGLDevice().open) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    RunBenchTextureUpload(state);
}
BENCHMARK(BM_TextureUpload256)->Unit(benchmark::kMicrosecond);

void BM_Frame20000TexturedTriangles(benchmark::State& state)
{
    if (!TheOpenGLDevice().open) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const float clear[4] = {0, 0, 0, 1};
    const float white[3] = {1, 1, 1};
    RunBenchTriangleFrames(state, clear, [&](float x, float y) {
        const float p0[3] = {x, y, 0.5f}, p1[3] = {x + 10, y, 0.5f}, p2[3] = {x, y + 14, 0.5f};
        Renderer.DrawTriangleFogCulled(p0, white, 0, 0, 0, p1, white, 1, 0, 0, p2, white, 0, 1, 0);
    });
}
BENCHMARK(BM_Frame20000TexturedTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under the frame above: clear, finish and present with nothing drawn.
void BM_FrameEmpty(benchmark::State& state)
{
    if (!TheOpenGLDevice().open) {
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
