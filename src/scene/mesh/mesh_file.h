// The binary mesh cache file: the 872-byte "MESH" base block, then the pending level closes and a chain of
// part records. The reader looks no texture up, so it can be checked and fuzzed without a renderer; every
// count and index from the file is checked before it sizes or indexes anything.
#pragma once
#include "foundation/byte_reader.h"
#include "scene/mesh/mesh_part.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MeshSlot
{
    int16_t x = -32768; // -32768 marks an empty slot
    int16_t y = 0;
    int16_t z = 0;
    uint8_t direction = 0;
    uint8_t extra = 0;
};

constexpr int kMeshSlotCount = 49;
constexpr size_t kMeshBlockSize = 872;

// The base record as the block stores it.
struct MeshBlock
{
    int32_t zero = 0;
    uint32_t footprint = 0;
    uint32_t frameCounts = 0;
    uint32_t currentFrames = 0;
    std::array<float, 12> mountPoints{};
    std::array<std::array<uint32_t, 12>, 4> spotLights{}; // raw words: floats and one int32 direction
    std::array<std::array<float, 7>, 4> omniLights{};
    std::array<int16_t, 16> cellHeights{};
    std::array<uint8_t, 16> cellFlags{};
    std::array<uint32_t, 4> rotatedFootprint{};
    std::array<uint64_t, 4> rotatedCellMasks{};
    std::array<MeshSlot, kMeshSlotCount> slots{};
    std::array<uint16_t, 4> shadowExtents{};
};

bool ReadMeshBlock(CByteReader& in, MeshBlock& out);
void WriteMeshBlock(CByteWriter& out, const MeshBlock& block);

// Reads the level count and the part chain that follow the block; uvScale multiplies u and v as they are read.
// On failure returns false with an error text; the parts read so far stay in parts.
bool ReadMeshParts(CByteReader& in, float uvScale, uint32_t& pendingCloses, std::vector<CMeshPart>& parts,
                   std::string* error = nullptr);
// Writes them back in the file's form; u and v are divided by uvScale so the file keeps unscaled values.
void WriteMeshParts(CByteWriter& out, uint32_t pendingCloses, const std::vector<CMeshPart>& parts,
                    float uvScale = 1.0f);

// A whole ".msh" image as plain data (textures are not looked up).
struct MeshFileData
{
    MeshBlock block;
    uint32_t pendingCloses = 0;
    std::vector<CMeshPart> parts;
};

bool ReadMeshFile(CByteReader& in, float uvScale, MeshFileData& out, std::string* error = nullptr);
void WriteMeshFile(CByteWriter& out, const MeshFileData& data);
