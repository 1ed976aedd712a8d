// The lit mesh transform, scalar and four-wide, on parts of 8 to 10,000 vertices (the OpenGL and Direct3D
// records): a sphere of vertices in view, every vertex with its own position and normal, lit from a terrain light
// grid of bilinear cells. Reported per vertex; the 10,000-vertex part should take under 0.3 ms.
#include "render/render_buffers.h"
#include "render/renderer_state.h"
#include "render/transform/mesh_transform.h"
#include "render/transform/terrain_light_grid.h"
#include "scene/camera/camera_view.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/mesh/mesh_part.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void SetUpScene()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SizeRenderBuffers();
    SetScreenMetrics(1024, 768);
    RenderState.ColourMaximum = 1.0f;
    MatrixIdentity(ModelMatrix);
    ModelMatrix[3][0] = 32.0f;
    ModelMatrix[3][1] = 32.0f;
    MatrixIdentity(ViewMatrix);
    ViewMatrix[0][0] = ViewMatrix[1][1] = 1.0f;
    ViewMatrix[2][2] = 0.01f;
    ViewMatrix[3][0] = -32.0f;
    ViewMatrix[3][1] = -32.0f;
    ViewMatrix[3][2] = 0.5f;
    ProjectionScale = 4.0f;
    CurrentCameraEntry.centreX = 512.0f;
    CurrentCameraEntry.centreY = 384.0f;
    TerrainLightGrid.cells.SetSize(64 * 64);
    TerrainLightGrid.stride = 64;
    for (int i = 0; i < 64 * 64; ++i)
        TerrainLightGrid.cells[i] = {0.1f * float(i % 7), 0.2f, 0.3f, 0.9f, 0, 200.0f, 0.0f};
}

CMeshPart Sphere(int n)
{
    CMeshPart part;
    part.vertexCount = uint32_t(n);
    part.groups.assign(size_t(n + 3) / 4, MeshVertexGroup{});
    for (int i = 0; i < n; ++i) {
        const float a = float(i) * 2.399963f, z = 1.0f - 2.0f * (float(i) + 0.5f) / float(n);
        const float r = std::sqrt(1.0f - z * z);
        const float p[8] = {3 * r * std::cos(a), 3 * r * std::sin(a), 3 * z, r * std::cos(a), r * std::sin(a), z,
                            float(i % 16) / 16, float(i % 9) / 9};
        for (int c = 0; c < 8; ++c)
            part.groups[size_t(i / 4)].c[c][i % 4] = p[c];
    }
    return part;
}

void Transform(benchmark::State& state, TransformRecord record, bool wide)
{
    SetUpScene();
    CMeshPart part = Sphere(int(state.range(0)));
    const MeshTransformSet& set = MeshTransforms(record);
    auto routine = wide ? set.wide : set.lit;
    for (auto _ : state)
        benchmark::DoNotOptimize(routine(&part));
    // Seconds a vertex, printed with its prefix ("4.2n" is 4.2 ns).
    state.counters["per_vertex"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ScalarOpenGL(benchmark::State& state)
{
    Transform(state, TransformRecord::OpenGL, false);
}
void FourWideOpenGL(benchmark::State& state)
{
    Transform(state, TransformRecord::OpenGL, true);
}
void ScalarDirect3D(benchmark::State& state)
{
    Transform(state, TransformRecord::Direct3D, false);
}
void FourWideDirect3D(benchmark::State& state)
{
    Transform(state, TransformRecord::Direct3D, true);
}

BENCHMARK(ScalarOpenGL)->Arg(8)->Arg(16)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(FourWideOpenGL)->Arg(8)->Arg(16)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(ScalarDirect3D)->Arg(10000);
BENCHMARK(FourWideDirect3D)->Arg(10000);

} // namespace
