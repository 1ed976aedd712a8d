// A map point: x and y are cell times 256 plus the offset inside the cell, z a height in the same units
// whose top three bits give the layer (z >> 13). Offsets (mesh points) use the same type and wrap like
// the 16-bit values they are; x = 0x8000 marks a point a mesh does not have.
#pragma once
#include "foundation/array.h"

#include <cstdint>

struct CPoint3
{
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t z = 0;

    void Clear() { x = y = z = 0; }
    int32_t GetX() const { return x; }
    int32_t GetY() const { return y; }
    // The height within the layer: the low 13 bits of z.
    int32_t GetHeight() const { return z & 0x1FFF; }
    void Assign(const CPoint3& other) { *this = other; }
    bool operator==(const CPoint3&) const = default;
};

constexpr uint16_t kNoMeshPoint = 0x8000;

// Points in a growable array, streamed as three 16-bit values each (cell lists keep (x, y, flag) in them).
struct Point3Kind : PlainKind<CPoint3>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 6;
    static void WriteItem(CStream& stream, const Item& item)
    {
        stream.WriteU16(item.x).WriteU16(item.y).WriteU16(item.z);
    }
    static void ReadItem(CStream& stream, Item& item) { stream.ReadU16(item.x).ReadU16(item.y).ReadU16(item.z); }
};
using CPoint3Array = CArray<Point3Kind>;
