// Meshes read from their binary form per second: a tank-sized model of four parts of 400 vertices each.
#include "scene/mesh/mesh_file.h"

#include <benchmark/benchmark.h>

namespace {

std::vector<uint8_t> ModelBytes()
{
    MeshFileData data;
    for (int p = 0; p < 4; ++p) {
        CMeshPart part;
        part.vertexCount = 400;
        part.groups.resize(100);
        for (uint16_t f = 0; f + 2 < 400; f += 3)
            part.AddFace({f, uint16_t(f + 1), uint16_t(f + 2), 1});
        part.textureName = "Textures\\Units.tex";
        data.parts.push_back(std::move(part));
    }
    CByteWriter out;
    WriteMeshFile(out, data);
    return out.bytes();
}

void BM_MeshFileLoad(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = ModelBytes();
    for (auto _ : state) {
        CByteReader in(bytes.data(), bytes.size());
        MeshFileData mesh;
        benchmark::DoNotOptimize(ReadMeshFile(in, 256.0f, mesh));
    }
    state.counters["meshes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeshFileLoad);

} // namespace

BENCHMARK_MAIN();
