// Model text files come from data folders and mods.
#include "scene/mesh/mesh_text.h"
#include "foundation/byte_reader.h"
#include "foundation/memory_stream.h"
#include "scene/mesh/mesh_object.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::vector<uint8_t> text(data, data + size);
    text.push_back(0); // the stream needs a block even for an empty input
    void* block = text.data();
    int32_t length = int32_t(size);
    CMemoryStream stream(&block, &length, kStreamRead);
    ReadMeshLine(stream);
    CMeshObject* mesh = ReadTextMesh(stream, "Fuzz");
    if (!mesh)
        return 0;
    // Whatever the text reader accepts, the binary form must hold.
    CByteWriter out;
    mesh->Save(out);
    mesh->Release();
    CMeshObject* back = new CMeshObject("Back");
    CByteReader in(out.bytes().data(), out.bytes().size());
    if (!back->Load(in))
        std::abort();
    back->Release();
    return 0;
}
