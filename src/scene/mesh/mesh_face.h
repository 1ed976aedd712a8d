// The faces of a mesh part as the renderer's slots read them: three vertex indices into the transformed
// vertices of the part and a flag word (bit 0 on every face, bit 1 on faces that point up).
#pragma once
#include "foundation/array.h"

#include <cstdint>

struct MeshFace
{
    uint16_t first;
    uint16_t second;
    uint16_t third;
    uint16_t flags;
};
static_assert(sizeof(MeshFace) == 8);

constexpr uint16_t kFaceAll = 0x1;
constexpr uint16_t kFaceUp = 0x2;

using MeshFaceArray = CArray<PlainKind<MeshFace>>;

// The drawable part of a mesh; the mesh code defines it.
class CMeshPart;
