#include "foundation/memory.h"

#include "platform/copy_arena.h"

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

void* AllocArenaArray(size_t count, size_t itemSize)
{
    size_t size = 0;
    if (__builtin_mul_overflow(count, itemSize, &size)) {
        OutOfMemory(SIZE_MAX);
    }
    if (size <= plat::CopyArena::kMaxBlock) {
        if (void* block = plat::CopyArena::Global().Allocate(size)) {
            return block;
        }
    }
    return AllocZeroed(size);
}

void FreeArenaArray(void* block, size_t count, size_t itemSize)
{
    // Larger arrays, and any made while the system had no memory for a new chunk, came from the heap.
    if (block != nullptr && !plat::CopyArena::Global().Free(block, count * itemSize)) {
        std::free(block);
    }
}
