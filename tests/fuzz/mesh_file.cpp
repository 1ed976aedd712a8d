// Binary mesh files come from data folders and mods.
#include "scene/mesh/mesh_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CByteReader in(data, size);
    MeshFileData mesh;
    if (!ReadMeshFile(in, 256.0f, mesh))
        return 0;
    CByteWriter out;
    WriteMeshFile(out, mesh);
    return 0;
}
