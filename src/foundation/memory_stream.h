// A stream over a memory block that the caller owns before and after: reading reads the block from offset 0 up
// to its size; writing appends at the size and may replace the block by a larger one, updating the caller's
// block pointer and size as it goes. Blocks the stream makes or grows come from std::realloc; release them with
// std::free (a block handed in to be grown must come from the C allocator too).
#pragma once
#include "foundation/stream.h"

class CMemoryStream : public CStream
{
public:
    CMemoryStream() = default;
    // `limit` -1: the current size. `step` is the least a full block grows by (0 with an empty block: 2048; 0
    // with a block of data: writing past its end fails); a larger block grows by its own size, so long writes
    // copy it only a few times.
    CMemoryStream(void** block, int32_t* size, uint32_t mode, int32_t limit = -1, int32_t step = 0);
    ~CMemoryStream() override;

    bool OpenBuffer(void** block, int32_t* size, uint32_t mode, int32_t limit = -1, int32_t step = 0);
    bool Close() override;

protected:
    int32_t RawRead(void* data, int32_t& length, int64_t offset) override;
    int32_t RawWrite(const void* data, int32_t& length, int64_t offset) override;
    int32_t RawFlush() override;

private:
    void** block_ = nullptr;
    int32_t* size_ = nullptr;
    int32_t cursor_ = 0; // the read cursor when reading, the block's capacity when writing
    int32_t step_ = 0;
};
