// Memory for large data that is written once and then only read (a texture's texels): pages shared with any copy
// of the process (ProcessCopy) rather than handed to it by the fork. The fork copies and write-protects the page
// entries of every private page, which costs the program's thread time in proportion to its private memory on a
// virtual machine without nested paging; shared pages cost it nothing. A write reaches every copy still running,
// so only data that a copy never reads, or that stays unchanged, belongs here.
#pragma once
#include "platform/fallback_allocator.h"

#include <cstddef>

namespace plat {

// Blocks smaller than this come from the heap: whole pages for them would waste the most of each.
constexpr std::size_t kSharedPagesMinimum = 4096;

// Zero-filled pages for `bytes` (rounded up to whole pages); none when the system has none. FreeSharedPages takes
// them back given the same size; false (and nothing done) for a block AllocateSharedPages did not answer.
void* AllocateSharedPages(std::size_t bytes);
bool FreeSharedPages(void* block, std::size_t bytes);

// The storage of containers for such data: kSharedPagesMinimum bytes and more on shared pages, smaller storage (or
// storage the system cannot map) from the heap.
struct SharedPageBlocks
{
    static void* Take(std::size_t bytes) { return bytes >= kSharedPagesMinimum ? AllocateSharedPages(bytes) : nullptr; }
    static bool Give(void* block, std::size_t bytes)
    {
        return bytes >= kSharedPagesMinimum && FreeSharedPages(block, bytes);
    }
};
template <class T> using SharedPageAllocator = FallbackAllocator<T, SharedPageBlocks>;

} // namespace plat
