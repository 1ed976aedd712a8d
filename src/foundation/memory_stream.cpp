#include "foundation/memory_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
constexpr int32_t kDefaultStep = 2048;
}

CMemoryStream::CMemoryStream(void** block, int32_t* size, uint32_t mode, int32_t limit, int32_t step)
{
    OpenBuffer(block, size, mode, limit, step);
}

CMemoryStream::~CMemoryStream()
{
    Close();
}

bool CMemoryStream::OpenBuffer(void** block, int32_t* size, uint32_t mode, int32_t limit, int32_t step)
{
    if (block == nullptr || size == nullptr || (*block != nullptr && *size < 0) || mode_ != 0) {
        state_ = kStreamError;
        return false;
    }
    if (*block == nullptr) {
        *size = 0;
    }
    if (limit < 0) {
        limit = *size;
    }
    if (step == 0 && *size == 0) {
        step = kDefaultStep;
    }
    block_ = block;
    size_ = size;
    step_ = step;
    cursor_ = (mode & kStreamWrite) != 0 ? limit : 0;
    return Open(mode, 0, limit);
}

bool CMemoryStream::Close()
{
    bool ok = CStream::Close();
    block_ = nullptr;
    size_ = nullptr;
    cursor_ = 0;
    step_ = 0;
    return ok;
}

int32_t CMemoryStream::RawRead(void* data, int32_t& length, int64_t offset)
{
    int64_t at = offset < 0 ? cursor_ : offset;
    int64_t available = std::max<int64_t>(0, static_cast<int64_t>(*size_) - at);
    int32_t n = static_cast<int32_t>(std::clamp<int64_t>(length, 0, available));
    if (n > 0) {
        std::memcpy(data, static_cast<const uint8_t*>(*block_) + at, static_cast<size_t>(n));
    }
    cursor_ = static_cast<int32_t>(std::min<int64_t>(at + n, std::numeric_limits<int32_t>::max()));
    length = n;
    return n == 0 ? kStreamEnd : kStreamOk;
}

int32_t CMemoryStream::RawWrite(const void* data, int32_t& length, int64_t offset)
{
    int64_t at = offset < 0 ? *size_ : offset;
    int64_t end = at + std::max(length, 0);
    int64_t capacity = cursor_;
    if (end > capacity) {
        if (step_ <= 0) {
            length = 0;
            return kStreamError;
        }
        // Growing by at least the block's own size keeps a long write linear (a fixed step would copy a
        // block of a few MB thousands of times); what is stored does not change.
        int64_t grown = capacity;
        while (grown < end) {
            grown += std::max<int64_t>(step_, grown);
        }
        if (end > std::numeric_limits<int32_t>::max()) {
            length = 0;
            return kStreamError;
        }
        grown = std::min<int64_t>(grown, std::numeric_limits<int32_t>::max());
        // realloc keeps the content and, for large blocks, moves pages instead of copying them.
        void* block = std::realloc(*block_, static_cast<size_t>(grown));
        if (block == nullptr) {
            length = 0;
            return kStreamError;
        }
        *block_ = block;
        cursor_ = static_cast<int32_t>(grown);
    }
    if (at > *size_) {
        // A write past the end leaves no unset bytes inside the size.
        std::memset(static_cast<uint8_t*>(*block_) + *size_, 0, static_cast<size_t>(at - *size_));
    }
    if (length > 0) {
        std::memcpy(static_cast<uint8_t*>(*block_) + at, data, static_cast<size_t>(length));
    }
    *size_ = static_cast<int32_t>(std::max<int64_t>(*size_, end));
    return kStreamOk;
}

int32_t CMemoryStream::RawFlush()
{
    return kStreamOk;
}
