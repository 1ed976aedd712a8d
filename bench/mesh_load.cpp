// Meshes loaded per second: a tank-sized model of four parts of 400 vertices each, read from its binary form
// (plain and into a mesh object with its textures looked up), and a building-sized model read from its text
// form, expansion and finishing steps included.
#include "foundation/memory_stream.h"
#include "scene/mesh/mesh_file.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Synthetic models are built once in memory and then parsed repeatedly, so building them is
// outside the timing. The binary model is written by WriteMeshFile and read back both as plain
// data and into a mesh object, while the text model is a string scanned through a memory stream.
// Each pass makes a new reader and a new mesh, so freeing the mesh is part of the measured cost.
// The rate counters divide the passes by the measured time.
std::vector<uint8_t> ModelBytes()
{
    MeshFileData data;
    for (int p = 0; p < 4; ++p) {
        CMeshPart part;
        part.vertexCount = 400;
        // A group holds four vertices, so 400 vertices need 100 groups; change the two numbers
        // together.
        part.groups.resize(100);
        // The last triangle starts at 396, which makes 133 faces and leaves vertex 399 unused.
        for (uint16_t f = 0; f + 2 < 400; f += 3)
            part.AddFace({f, uint16_t(f + 1), uint16_t(f + 2), 1});
        part.textureName = "Textures\\Units.tex";
        data.parts.push_back(std::move(part));
    }
    CByteWriter out;
    WriteMeshFile(out, data);
    return out.bytes();
}

// A grid of quads (rows x columns cells) with shared corners, two materials, boxes and slots.
std::string ModelText(int rows, int columns)
{
    std::string text = "Materials 2\n{\n Texture Default.tex\n Texture Walls.tex\n}\nObject Hall\n{\n";
    text += " Boxes 1\n {\n  Box 0.5,-0.5,1,0,0,0,0\n }\n Slots 1\n {\n  Slot TR,1,0.5,-1.2,0,0.5,-2,0\n }\n";
    // Corners are shared, so there is one more of them each way than cells: 20 by 20 cells give 21
    // * 21 = 441.
    text += " VertexList " + std::to_string((rows + 1) * (columns + 1)) + "\n {\n";
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            text += "  Vertex " + std::to_string(c * 0.05) + "," + std::to_string(-r * 0.05) + ",0.5\n";
    text += " }\n UVVertexList 4\n {\n  UVVertex 0,0\n  UVVertex 1,0\n  UVVertex 1,1\n  UVVertex 0,1\n }\n";
    text += " NormalList 1\n {\n  Normal 0,0,1\n }\n FaceList " + std::to_string(rows * columns * 2) + "\n {\n";
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // In a 20-column grid, row 1 and column 2 give a = 23, b = 24, d = 44 and e = 45. Both
            // triangles of the cell use the diagonal from a to e.
            const int a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
            // Materials alternate like a chessboard, so in the 20 by 20 model each gets 400 of the
            // 800 faces and neighbouring cells never share one.
            const std::string m = std::to_string((r + c) % 2);
            text += "  Face " + std::to_string(a) + "," + std::to_string(e) + "," + std::to_string(b) +
                    ",0,2,1,0,0,0," + m + "\n";
            text += "  Face " + std::to_string(a) + "," + std::to_string(d) + "," + std::to_string(e) +
                    ",0,3,2,0,0,0," + m + "\n";
        }
    return text + " }\n}\n";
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

void BM_MeshObjectLoad(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = ModelBytes();
    for (auto _ : state) {
        CByteReader in(bytes.data(), bytes.size());
        auto* mesh = new CMeshObject("Tank");
        benchmark::DoNotOptimize(mesh->Load(in));
        mesh->Release();
    }
    state.counters["meshes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeshObjectLoad);

// 800 faces over 441 positions expand to about 1,700 vertices in two parts.
void BM_MeshTextLoad(benchmark::State& state)
{
    // Not const, because the stream takes a writable block pointer. The string must outlive the
    // streams made over it.
    std::string text = ModelText(20, 20);
    for (auto _ : state) {
        // The stream receives the addresses of these two variables, so they are set again on every
        // pass.
        void* block = text.data();
        int32_t size = int32_t(text.size());
        CMemoryStream stream(&block, &size, kStreamRead);
        // ReadTextMesh is entered with the first line, "Materials 2", already read.
        ReadMeshLine(stream);
        CMeshObject* mesh = ReadTextMesh(stream, "Hall");
        if (!mesh) {
            // SkipWithError does not leave the loop by itself, hence the break; it also keeps the
            // null mesh from being used below.
            state.SkipWithError("the model does not read");
            break;
        }
        benchmark::DoNotOptimize(mesh->parts.size());
        mesh->Release();
    }
    state.counters["meshes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeshTextLoad);

} // namespace

// Defines the program's main, so it may stand in only one of the files linked together; benchmarks
// registered in the others run from it too.
BENCHMARK_MAIN();
