// What the shared drawing rules cost on the recording back end, per 10,000 triangles: through the triangle
// slots, as opaque mesh faces, and as translucent faces deferred and flushed.
#include "render/recording_back_end.h"
#include "render/render_buffers.h"
#include "scene/texture/texture.h"

#include <benchmark/benchmark.h>

namespace {

// Times three ways of submitting the same number of triangles to a back end that records them.
// Each benchmark opens the recorder, empties the recorded list at the start of every iteration so
// that it cannot grow from one to the next, and closes the recorder at the end. The two mesh
// benchmarks share the same vertices and faces and differ in the texture's translucent flag, which
// makes the faces wait in a global list until they are flushed.
constexpr int kTriangles = 10000;

// Call logging is off to keep its cost out of the figures. The buffers must be sized here before
// FillMesh writes its vertices.
void OpenRecorder()
{
    RecordingConfig config;
    config.logCalls = false;
    RecordingBackEnd::Open(config);
    SizeRenderBuffers();
}

// A strip of counter-clockwise triangles over records 0..kTriangles + 1.
void FillMesh(MeshFaceArray& faces)
{
    // A strip of n triangles needs n + 2 vertices. The highest index, 10001, must fit the 16-bit
    // face indices.
    for (int i = 0; i < kTriangles + 2; ++i) {
        TransformedVertex& v = TransformedVertexBuffer[i];
        v = TransformedVertex{};
        v.d[GLVertex::X].f = float(i % 600);
        v.d[GLVertex::Y].f = float((i & 1) ? 200 : 100);
        v.d[GLVertex::Depth].f = 0.5f;
    }
    for (int i = 0; i < kTriangles; ++i) {
        const bool even = (i & 1) == 0;
        // Odd triangles swap their last two corners to keep the same winding: triangle 0 is 0, 2,
        // 1 and triangle 1 is 1, 2, 3.
        faces.Add(MeshFace{uint16_t(i), uint16_t(even ? i + 2 : i + 1), uint16_t(even ? i + 1 : i + 2), kFaceAll});
    }
}

void TriangleSlots(benchmark::State& state)
{
    OpenRecorder();
    const float white[3] = {1, 1, 1};
    float p0[3] = {10, 100, 0.5f}, p1[3] = {50, 100, 0.5f}, p2[3] = {30, 140, 0.5f};
    for (auto _ : state) {
        RecordingBackEnd::Triangles().clear();
        for (int i = 0; i < kTriangles; ++i)
            Renderer.DrawTriangleFogCulled(p0, white, 0, 0, 0, p1, white, 0, 0, 0, p2, white, 0, 0, 0);
        benchmark::DoNotOptimize(RecordingBackEnd::Triangles().data());
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
    RecordingBackEnd::Close();
}
BENCHMARK(TriangleSlots)->Unit(benchmark::kMicrosecond);

void OpaqueMeshFaces(benchmark::State& state)
{
    OpenRecorder();
    MeshFaceArray faces;
    FillMesh(faces);
    CTexture* texture = CTexture::Create(4, 4, 1, 0, "bench");
    for (auto _ : state) {
        RecordingBackEnd::Triangles().clear();
        Renderer.DrawMeshFaces(texture, &faces, 1);
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
    texture->Release();
    RecordingBackEnd::Close();
}
BENCHMARK(OpaqueMeshFaces)->Unit(benchmark::kMicrosecond);

void DeferredMeshFacesAndFlush(benchmark::State& state)
{
    OpenRecorder();
    MeshFaceArray faces;
    FillMesh(faces);
    CTexture* texture = CTexture::Create(4, 4, 1, 0, "bench");
    texture->drawFlags = kTextureTranslucent;
    for (auto _ : state) {
        RecordingBackEnd::Triangles().clear();
        // Starts each iteration with no deferred faces, so that the flush handles this iteration's
        // alone.
        DeferredTriangles.count = 0;
        Renderer.DrawMeshFaces(texture, &faces, 1);
        Renderer.FlushDeferredTriangles(0);
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
    // The deferred list is global and outlives this benchmark, so it is left empty for whatever
    // draws next.
    DeferredTriangles.count = 0;
    DeferredTriangles.info.SetSize(0);
    texture->Release();
    RecordingBackEnd::Close();
}
BENCHMARK(DeferredMeshFacesAndFlush)->Unit(benchmark::kMicrosecond);

} // namespace
