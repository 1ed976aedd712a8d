#include "platform/copy_arena.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define VANTREL_ARENA_ASAN 1
#else
#define VANTREL_ARENA_ASAN 0
#endif

namespace plat {

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kRunBytes = 16 * 1024;
// The spare thread's pace: a step of pages, then a pause; and its wait before it drops the spares of a copy.
constexpr std::size_t kPagesPerStep = 32;
constexpr std::chrono::milliseconds kPause{1};
constexpr std::chrono::milliseconds kAfterHandover{500};
// Freed blocks parked before reuse under AddressSanitizer.
constexpr std::size_t kParkedBytes = std::size_t(32) << 20;

std::size_t BlockSize(std::size_t size)
{
    return (std::max<std::size_t>(size, 1) + kGrain - 1) / kGrain * kGrain;
}

std::size_t PageRound(std::size_t size)
{
    return (size + kPage - 1) / kPage * kPage;
}

void Poison([[maybe_unused]] void* block, [[maybe_unused]] std::size_t size)
{
#if VANTREL_ARENA_ASAN
    ASAN_POISON_MEMORY_REGION(block, size);
#endif
}

void Unpoison([[maybe_unused]] void* block, [[maybe_unused]] std::size_t size)
{
#if VANTREL_ARENA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
}

uint8_t* MapPages(std::size_t size)
{
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : static_cast<uint8_t*>(memory);
}

// Writes each page once, with a pause after every `step` pages when asked.
void TouchPages(uint8_t* base, std::size_t size, std::size_t step, std::chrono::milliseconds pause)
{
    for (std::size_t at = 0; at < size; at += kPage) {
        static_cast<volatile uint8_t*>(base)[at] = 0;
        if (step && (at / kPage + 1) % step == 0)
            std::this_thread::sleep_for(pause);
    }
}

} // namespace

CopyArena& CopyArena::Global()
{
    // Never destroyed: objects may be released by other static destructors at exit.
    static CopyArena* const arena = new CopyArena;
    return *arena;
}

CopyArena::CopyArena() : m_classes(kMaxBlock / kGrain) {}

CopyArena::~CopyArena()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_spareThread.joinable())
        m_spareThread.join();
    for (Chunk& chunk : m_chunks) {
#if VANTREL_ARENA_ASAN
        __lsan_unregister_root_region(chunk.base, kChunkSize);
        Unpoison(chunk.base, kChunkSize);
#endif
        ::munmap(chunk.base, kChunkSize);
        if (chunk.spare)
            ::munmap(chunk.spare, kChunkSize);
    }
    for (Chunk& region : m_regions) {
        ::munmap(region.base, region.size);
        if (region.spare)
            ::munmap(region.spare, region.size);
    }
    for (const Pages& spare : m_sparesToDrop)
        ::munmap(spare.base, spare.size);
}

void* CopyArena::Allocate(std::size_t size)
{
    if (size > kMaxBlock)
        return nullptr;
    const std::size_t blockSize = BlockSize(size);
    SizeClass& sizeClass = m_classes[blockSize / kGrain - 1];
    void* block = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!sizeClass.free.empty()) {
            block = sizeClass.free.back();
            sizeClass.free.pop_back();
        } else {
            if (sizeClass.next + blockSize > sizeClass.end && !CarveRun(sizeClass, blockSize))
                return nullptr;
            block = sizeClass.next;
            sizeClass.next += blockSize;
        }
    }
    Unpoison(block, blockSize);
    std::memset(block, 0, blockSize);
    return block;
}

bool CopyArena::Free(void* block, std::size_t size)
{
    if (!block || size > kMaxBlock)
        return false;
    const std::size_t blockSize = BlockSize(size);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (FindChunk(block) < 0)
        return false;
    Poison(block, blockSize);
    if (VANTREL_ARENA_ASAN) {
        m_parked.push_back({block, blockSize});
        m_parkedBytes += blockSize;
        while (m_parkedBytes > kParkedBytes) {
            const Parked oldest = m_parked.front();
            m_parked.pop_front();
            m_parkedBytes -= oldest.size;
            m_classes[oldest.size / kGrain - 1].free.push_back(oldest.block);
        }
        return true;
    }
    m_classes[blockSize / kGrain - 1].free.push_back(block);
    return true;
}

uint8_t* CopyArena::MapRegion(std::size_t size)
{
    size = PageRound(size);
    uint8_t* base = size ? MapPages(size) : nullptr;
    if (!base)
        return nullptr;
    // In memory from the start: the copy at a fork must not read a page that is not there yet.
    TouchPages(base, size, 0, kPause);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_regions.push_back(Chunk{base, size, size, nullptr, false});
        if (!m_inCopy)
            StartSpareThread();
    }
    m_changed.notify_all();
    return base;
}

bool CopyArena::UnmapRegion(void* base)
{
    std::size_t size = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto region = std::find_if(m_regions.begin(), m_regions.end(),
                                         [base](const Chunk& r) { return r.base == base; });
        if (region == m_regions.end())
            return false;
        size = region->size;
        if (region->spare)
            m_sparesToDrop.push_back({region->spare, size});
        m_regions.erase(region);
    }
    ::munmap(base, size);
    m_changed.notify_all();
    return true;
}

bool CopyArena::CarveRun(SizeClass& sizeClass, std::size_t blockSize)
{
    const std::size_t run = std::max(kRunBytes / blockSize, std::size_t(4)) * blockSize;
    // In a copy the chunks end where their used part ends: the rest was not handed over.
    if (m_chunks.empty() || m_inCopy || m_chunks.back().used + run > kChunkSize) {
        uint8_t* base = MapPages(kChunkSize);
        if (!base)
            return false;
#if VANTREL_ARENA_ASAN
        __lsan_register_root_region(base, kChunkSize);
#endif
        m_chunks.push_back(Chunk{base, 0, kChunkSize, nullptr, false});
        if (!m_inCopy) {
            StartSpareThread();
            m_changed.notify_all();
        }
    }
    Chunk& chunk = m_chunks.back();
    sizeClass.next = chunk.base + chunk.used;
    sizeClass.end = sizeClass.next + run;
    chunk.used += run;
    return true;
}

int CopyArena::FindChunk(const void* block) const
{
    const auto* at = static_cast<const uint8_t*>(block);
    for (std::size_t i = 0; i < m_chunks.size(); ++i)
        if (at >= m_chunks[i].base && at < m_chunks[i].base + m_chunks[i].used)
            return int(i);
    return -1;
}

void CopyArena::StartSpareThread()
{
    if (!m_spareThread.joinable())
        m_spareThread = std::thread([this] { SpareLoop(); });
}

bool CopyArena::AllPieces(bool (*test)(const Chunk&)) const
{
    return std::all_of(m_chunks.begin(), m_chunks.end(), test) && std::all_of(m_regions.begin(), m_regions.end(), test);
}

void CopyArena::SpareLoop()
{
    // Spares are made with time the game's threads leave over: a thread of this class never takes a processor
    // from them, yet on a busy machine still gets a small share.
    sched_param lowest{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
    const auto served = [](const Chunk& c) { return c.spare != nullptr || c.handedOver; };
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || !m_sparesToDrop.empty() || !AllPieces(served); });
        if (m_stopping)
            return;
        std::vector<Pages> drop;
        drop.swap(m_sparesToDrop);
        // The first piece without a spare, by its address and size: the lists may change while it is made.
        Pages wanted{nullptr, 0};
        ForEachPiece([&](Chunk& c) {
            if (!wanted.base && !served(c))
                wanted = {c.base, c.size};
        });
        lock.unlock();
        // The work is paced: its page faults and the flushes its unmapping sends to the game's threads cost
        // those threads little at a time. Spares given to a copy are dropped once the copy has had time to end.
        if (!drop.empty())
            std::this_thread::sleep_for(kAfterHandover);
        for (const Pages& spare : drop) {
            ::munmap(spare.base, spare.size);
            std::this_thread::sleep_for(kPause);
        }
        uint8_t* spare = wanted.base ? MapPages(wanted.size) : nullptr;
        // Each page written once now, so that the copy into it before a fork meets no fault.
        if (spare)
            TouchPages(spare, wanted.size, kPagesPerStep, kPause);
        lock.lock();
        if (spare) {
            Chunk* taker = nullptr;
            ForEachPiece([&](Chunk& c) {
                if (!taker && c.base == wanted.base && c.size == wanted.size && !served(c))
                    taker = &c;
            });
            if (taker)
                taker->spare = spare;
            else
                ::munmap(spare, wanted.size);
        } else if (wanted.base) {
            // No memory for a spare now: the piece goes by the ordinary fork meanwhile; try again later.
            m_changed.wait_for(lock, std::chrono::seconds(1));
        }
        m_changed.notify_all();
    }
}

void CopyArena::BeginHandover()
{
    m_mutex.lock();
    ForEachPiece([this](Chunk& chunk) {
        if (!chunk.spare || chunk.used == 0)
            return;
        const std::size_t length = PageRound(chunk.used);
        Unpoison(chunk.base, length);
        std::memcpy(chunk.spare, chunk.base, length);
        if (::madvise(chunk.base, chunk.size, MADV_DONTFORK) != 0)
            return;
        chunk.handedOver = true;
    });
#if VANTREL_ARENA_ASAN
    // The copy read freed blocks too; they are unusable again.
    for (const Parked& parked : m_parked)
        Poison(parked.block, parked.size);
    for (std::size_t i = 0; i < m_classes.size(); ++i)
        for (void* block : m_classes[i].free)
            Poison(block, (i + 1) * kGrain);
#endif
}

bool CopyArena::CompleteHandoverInCopy()
{
    bool moved = true;
    ForEachPiece([&moved](Chunk& chunk) {
        if (!chunk.handedOver)
            return;
        const std::size_t length = PageRound(chunk.used);
        if (::mremap(chunk.spare, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, chunk.base) != chunk.base)
            moved = false;
        chunk.spare = nullptr;
        chunk.handedOver = false;
    });
    m_inCopy = true;
    // Locked by the original's thread before the fork; this process has only that thread's copy.
    m_mutex.unlock();
    return moved;
}

void CopyArena::EndHandover()
{
    ForEachPiece([this](Chunk& chunk) {
        if (!chunk.handedOver)
            return;
        ::madvise(chunk.base, chunk.size, MADV_DOFORK);
        // The copy has these pages now; new ones are made for the next handover.
        m_sparesToDrop.push_back({chunk.spare, chunk.size});
        chunk.spare = nullptr;
        chunk.handedOver = false;
    });
    m_mutex.unlock();
    m_changed.notify_all();
}

} // namespace plat
