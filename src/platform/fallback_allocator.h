// A container allocator that takes storage from a source of its own (the copy arena, the shared pages) and from the
// heap whatever the source does not serve.
#pragma once
#include <cstddef>
#include <new>

namespace plat {

// Source: static void* Take(std::size_t bytes), nothing for storage it does not serve; static bool Give(void*,
// std::size_t bytes), false for storage it did not answer.
template <class T, class Source> struct FallbackAllocator
{
    using value_type = T;

    FallbackAllocator() = default;
    template <class U> FallbackAllocator(const FallbackAllocator<U, Source>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (void* block = Source::Take(count * sizeof(T)))
            return static_cast<T*>(block);
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept
    {
        if (!Source::Give(block, count * sizeof(T)))
            ::operator delete(block);
    }
    template <class U> bool operator==(const FallbackAllocator<U, Source>&) const noexcept { return true; }
};

} // namespace plat
