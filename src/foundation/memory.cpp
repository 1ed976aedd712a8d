#include "foundation/memory.h"

#include "platform/log.h"

#include <cstdint>
#include <cstdlib>

namespace {

[[noreturn]] void OutOfMemory(size_t size)
{
    plat::Log("Out of memory: a request for %zu bytes failed.\n", size);
    std::abort();
}

} // namespace

void* AllocZeroed(size_t size)
{
    // calloc(0) may answer none; a block of one byte keeps "none" meaning failure only.
    void* block = std::calloc(size != 0 ? size : 1, 1);
    if (block == nullptr) {
        OutOfMemory(size);
    }
    return block;
}

void* AllocZeroedArray(size_t count, size_t itemSize)
{
    size_t size = 0;
    if (__builtin_mul_overflow(count, itemSize, &size)) {
        OutOfMemory(SIZE_MAX);
    }
    return AllocZeroed(size);
}
