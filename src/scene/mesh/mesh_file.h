// The binary mesh cache file: the 872-byte "MESH" base block, then the pending level closes and a chain of
// part records. Everything here is plain data so the reader can be checked and fuzzed without a renderer;
// every count and index from the file is checked before it sizes or indexes anything.
#pragma once
#include "foundation/byte_reader.h"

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

constexpr size_t kMeshGroupFloats = 40; // 10 components x 4 lanes, component-major
constexpr size_t kMeshGroupBytes = kMeshGroupFloats * 4;

struct MeshFileFace
{
    uint16_t first = 0;
    uint16_t second = 0;
    uint16_t third = 0;
    uint16_t flags = 0;
};

struct MeshPartRecord
{
    uint32_t vertexCount = 0;
    std::vector<std::array<float, kMeshGroupFloats>> groups;
    uint32_t flags = 0;
    std::string textureName;
    std::vector<MeshFileFace> faces;
    std::vector<std::array<uint8_t, 12>> listA;
    std::vector<std::array<uint8_t, 12>> listB;
    std::vector<std::array<uint8_t, 64>> listC;
    uint32_t value128 = 0;
    float position[3] = {};
    uint8_t partByte = 0;

    float& Component(uint32_t vertex, int component) { return groups[vertex / 4][size_t(component) * 4 + vertex % 4]; }
};

struct MeshFileData
{
    MeshBlock block;
    uint32_t pendingCloses = 0;
    std::vector<MeshPartRecord> parts;
};

// Reads a whole ".msh" image. uvScale multiplies u and v as they are read. On failure returns false with an
// error text; the parts read so far stay in out.
bool ReadMeshFile(CByteReader& in, float uvScale, MeshFileData& out, std::string* error = nullptr);
void WriteMeshFile(CByteWriter& out, const MeshFileData& data);
