// The terrain height changes a construction vehicle still has to make while it digs a trench or shapes a bridge
// ramp: one entry a grid point, with the change per work tick, what is still wanted and what is done.
#pragma once
#include "foundation/array.h"
#include "foundation/stream.h"

#include <cstdint>

struct HeightChange
{
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t kind = 0; // the role of the point in the work
    int8_t step = 0;  // change per work tick
    int32_t delta = 0;
    int32_t done = 0;
    int32_t target = 0;
};

// Streamed as x, y, kind, step (a byte each), then delta, done and target (four bytes each).
struct HeightChangeKind : PlainKind<HeightChange>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 16;
    static void WriteItem(CStream& stream, const Item& item)
    {
        stream.WriteU8(item.x).WriteU8(item.y).WriteU8(item.kind).WriteU8(uint8_t(item.step));
        stream.WriteI32(item.delta).WriteI32(item.done).WriteI32(item.target);
    }
    static void ReadItem(CStream& stream, Item& item)
    {
        uint8_t step = 0;
        stream.ReadU8(item.x).ReadU8(item.y).ReadU8(item.kind).ReadU8(step);
        stream.ReadI32(item.delta).ReadI32(item.done).ReadI32(item.target);
        item.step = int8_t(step);
    }
};

class CHeightChangeArray : public CArray<HeightChangeKind>
{
public:
    uint32_t GetClassId() const override { return 0; }
};
