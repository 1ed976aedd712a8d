// A map point: x and y are cell times 256 plus the offset inside the cell, z a height in the same units
// whose top three bits give the layer (z >> 13). Offsets (mesh points) use the same type and wrap like
// the 16-bit values they are; x = 0x8000 marks a point a mesh does not have.
#pragma once
#include <cstdint>

struct CPoint3
{
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t z = 0;

    void Clear() { x = y = z = 0; }
    void Assign(const CPoint3& other) { *this = other; }
    bool operator==(const CPoint3&) const = default;
};

constexpr uint16_t kNoMeshPoint = 0x8000;
