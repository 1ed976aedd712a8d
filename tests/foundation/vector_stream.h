// A stream over a byte vector that the test owns, for checking exact stream forms.
#pragma once
#include "foundation/stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

class CVectorStream : public CStream
{
public:
    // Opens for writing (appending to `bytes`) or reading (from its start).
    CVectorStream(std::vector<uint8_t>& bytes, uint32_t mode) : bytes_(bytes)
    {
        Open(mode, 0, (mode & kStreamRead) ? int32_t(bytes.size()) : -1);
    }
    ~CVectorStream() override { Close(); }

    // Forces a state, as a stream that failed earlier would have.
    void Fail(int32_t state) { SetState(state); }

protected:
    int32_t RawRead(void* data, int32_t& length, int64_t offset) override
    {
        size_t at = offset < 0 ? cursor_ : size_t(offset);
        size_t n = at >= bytes_.size() ? 0 : std::min(size_t(length), bytes_.size() - at);
        std::memcpy(data, bytes_.data() + at, n);
        cursor_ = at + n;
        length = int32_t(n);
        return n == 0 ? kStreamEnd : kStreamOk;
    }
    int32_t RawWrite(const void* data, int32_t& length, int64_t offset) override
    {
        size_t at = offset < 0 ? bytes_.size() : size_t(offset);
        if (bytes_.size() < at + size_t(length)) {
            bytes_.resize(at + size_t(length));
        }
        std::memcpy(bytes_.data() + at, data, size_t(length));
        return kStreamOk;
    }
    int32_t RawFlush() override { return kStreamOk; }

private:
    std::vector<uint8_t>& bytes_;
    size_t cursor_ = 0;
};
