// The one allocation routine of the program: every object and buffer starts with all its bytes zero.
#pragma once
#include <cstddef>

// Takes `size` bytes from the heap, all zero. Blocks go back with std::free. Running out of memory is not
// something any caller can recover from (they would write through the block), so it ends the program with a
// message instead of returning none.
void* AllocZeroed(size_t size);

// AllocZeroed for `count` items of `itemSize` bytes; a product that overflows ends the program like exhaustion.
void* AllocZeroedArray(size_t count, size_t itemSize);

// AllocZeroedArray for the arrays of the game's objects, which change on every tick: small ones come from the copy
// arena (platform/copy_arena.h), so that an autosave's process copy leaves their pages this process's own. They go
// back with FreeArenaArray, given the same count and item size.
void* AllocArenaArray(size_t count, size_t itemSize);
void FreeArenaArray(void* block, size_t count, size_t itemSize);
