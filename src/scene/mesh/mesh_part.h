// One drawable piece of a mesh object: vertices already expanded for the transforms (one per distinct
// position, texture coordinate and normal), triangles of one material, an optional own transform with
// per-frame animation keys, and flags for the hierarchy and special behaviour. A mesh object keeps its parts
// in one array in the order of a depth-first walk of the model's hierarchy (the chain).
#pragma once
#include "scene/mesh/mesh_face.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CTexture;

// Four vertices in structure-of-arrays form, 160 bytes as the binary file stores it: nine float components
// of four lanes, then for each lane the first earlier vertex of the part with the same normal and with the
// same position (-1 for none), which the transforms copy instead of computing again.
struct MeshVertexGroup
{
    float c[9][4] = {};
    int16_t firstSameNormal[4] = {-1, -1, -1, -1};
    int16_t firstSamePosition[4] = {-1, -1, -1, -1};
};
static_assert(sizeof(MeshVertexGroup) == 160);

// Components of a vertex group.
enum MeshComponent : int {
    kMeshX = 0,
    kMeshY = 1,
    kMeshZ = 2,
    kMeshNX = 3,
    kMeshNY = 4,
    kMeshNZ = 5,
    kMeshU = 6,
    kMeshV = 7,
    kMeshW = 8,
};

// Part flags.
constexpr uint32_t kPartPopMask = 0xff;         // levels to pop before the part is drawn
constexpr uint32_t kPartViewerFaced = 0x100;    // turned to face the viewer
constexpr uint32_t kPartBarrel = 0x200;         // elevated by barrelAngle
constexpr uint32_t kPartRotor = 0x400;          // spins
constexpr uint32_t kPartOwnTransform = 0x800;   // pushes a level of its own
constexpr uint32_t kPartMountFlag = 0x1000;     // << i: carries equipment mount i ("MI" i + 1)
constexpr int32_t kMeshPartVertexLimit = 50000; // the transformed-vertex buffer's size

using MeshKey3 = std::array<float, 3>;
using MeshKeyMatrix = std::array<float, 16>; // 4 x 4, row by row

class CMeshPart
{
public:
    CMeshPart() = default;
    CMeshPart(const CMeshPart& other);
    CMeshPart(CMeshPart&& other) noexcept;
    CMeshPart& operator=(CMeshPart other) noexcept;
    ~CMeshPart();

    float& Component(uint32_t vertex, int component) { return groups[vertex / 4].c[component][vertex % 4]; }
    float Component(uint32_t vertex, int component) const { return groups[vertex / 4].c[component][vertex % 4]; }
    // Replaces the material (the part takes its own reference of texture).
    void SetTexture(CTexture* texture);
    void AddFace(const MeshFace& face) { faces.Add(face); }
    // Levels this part closes before it is drawn, and whether it opens one.
    uint32_t PopCount() const { return flags & kPartPopMask; }
    bool OpensLevel() const { return (flags & kPartOwnTransform) != 0; }

    uint32_t vertexCount = 0;
    std::vector<MeshVertexGroup> groups;
    uint32_t flags = 0;
    CTexture* texture = nullptr; // counted; null for a part without faces
    std::string textureName;     // the material as the model names it
    MeshFaceArray faces;
    std::vector<MeshKey3> scaleKeys;         // one a frame of the part's channel
    std::vector<MeshKey3> translationKeys;   // one a frame
    std::vector<MeshKeyMatrix> rotationKeys; // one a frame
    int32_t channel = 0;                     // the animation channel whose frame indexes the keys
    float position[3] = {};                  // the pivot, in the parent's frame
    uint8_t barrelAngle = 0;                 // 1/256 turn
};

// Calls visit(part, depth) for every part with the hierarchy depth after that part's own update (levels it
// opens counted, levels it pops taken off).
template <typename Parts, typename Visit> void ForEachPartDepth(Parts& parts, Visit visit)
{
    int depth = 0;
    for (auto& part : parts) {
        depth += part.OpensLevel() ? 1 : 0;
        depth -= int(part.PopCount());
        visit(part, depth);
    }
}
