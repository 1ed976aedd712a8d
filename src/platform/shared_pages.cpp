#include "platform/shared_pages.h"

#include <map>
#include <mutex>
#include <set>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

// Blocks are carved from chunks of this size, so that a few mappings serve hundreds of textures; larger blocks
// get a mapping of their own.
constexpr std::size_t kChunkBytes = std::size_t(4) << 20;

std::size_t PageSize()
{
    static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t PageRound(std::size_t bytes)
{
    return (bytes + PageSize() - 1) / PageSize() * PageSize();
}

void* MapShared(std::size_t bytes)
{
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

struct Pool
{
    // A copy of the process must neither carve the pages (the original would carve the same ones later) nor
    // give them back (the original's would go with them): there the heap serves, and frees are left undone.
    const pid_t owner = ::getpid();
    std::mutex lock;
    std::vector<uint8_t*> chunks;
    uint8_t* next = nullptr; // the uncarved rest of the last chunk
    uint8_t* end = nullptr;
    // Freed blocks by their length: their pages went back to the system, their addresses wait for a block of
    // the same length.
    std::map<std::size_t, std::vector<uint8_t*>> freed;
    std::set<void*> large;

    bool InChunk(const void* block) const
    {
        for (uint8_t* chunk : chunks)
            if (block >= chunk && block < chunk + kChunkBytes)
                return true;
        return false;
    }

    void* Carve(std::size_t length)
    {
        if (auto found = freed.find(length); found != freed.end() && !found->second.empty()) {
            uint8_t* block = found->second.back();
            found->second.pop_back();
            return block;
        }
        if (std::size_t(end - next) < length) {
            auto* chunk = static_cast<uint8_t*>(MapShared(kChunkBytes));
            if (!chunk)
                return nullptr;
            chunks.push_back(chunk);
            next = chunk;
            end = chunk + kChunkBytes;
        }
        uint8_t* block = next;
        next += length;
        return block;
    }
};

Pool& Shared()
{
    // Never destroyed: containers freed by the program's exit handlers still come back here.
    static Pool* pool = new Pool;
    return *pool;
}

} // namespace

void* AllocateSharedPages(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    const std::size_t length = PageRound(bytes);
    Pool& pool = Shared();
    if (::getpid() != pool.owner)
        return nullptr;
    try {
        std::lock_guard<std::mutex> guard(pool.lock);
        if (length <= kChunkBytes)
            return pool.Carve(length);
        void* block = MapShared(length);
        if (block && !pool.large.insert(block).second)
            return nullptr;
        return block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool FreeSharedPages(void* block, std::size_t bytes)
{
    const std::size_t length = PageRound(bytes);
    Pool& pool = Shared();
    std::lock_guard<std::mutex> guard(pool.lock);
    const bool inCopy = ::getpid() != pool.owner;
    if (length > kChunkBytes) {
        if (pool.large.count(block) == 0)
            return false;
        if (!inCopy) {
            pool.large.erase(block);
            ::munmap(block, length);
        }
        return true;
    }
    if (!pool.InChunk(block))
        return false;
    if (inCopy)
        return true;
    // The pages go back to the system now; the block's next owner finds them zero.
    ::madvise(block, length, MADV_REMOVE);
    try {
        pool.freed[length].push_back(static_cast<uint8_t*>(block));
    } catch (const std::bad_alloc&) {
        // The address is lost to the pool, its pages are not.
    }
    return true;
}

} // namespace plat
