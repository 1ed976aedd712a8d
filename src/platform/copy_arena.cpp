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

uint8_t* MapChunk()
{
    void* memory = ::mmap(nullptr, CopyArena::kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : static_cast<uint8_t*>(memory);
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
    for (uint8_t* spare : m_sparesToDrop)
        ::munmap(spare, kChunkSize);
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

bool CopyArena::CarveRun(SizeClass& sizeClass, std::size_t blockSize)
{
    const std::size_t run = std::max(kRunBytes / blockSize, std::size_t(4)) * blockSize;
    // In a copy the chunks end where their used part ends: the rest was not handed over.
    if (m_chunks.empty() || m_inCopy || m_chunks.back().used + run > kChunkSize) {
        uint8_t* base = MapChunk();
        if (!base)
            return false;
#if VANTREL_ARENA_ASAN
        __lsan_register_root_region(base, kChunkSize);
#endif
        m_chunks.push_back(Chunk{base, 0, nullptr, false});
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

void CopyArena::SpareLoop()
{
    // Spares are made with time the game's threads leave over: a thread of this class never takes a processor
    // from them, yet on a busy machine still gets a small share.
    sched_param lowest{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
    const auto wanted = [this] {
        return std::any_of(m_chunks.begin(), m_chunks.end(), [](const Chunk& c) { return !c.spare && !c.handedOver; });
    };
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || !m_sparesToDrop.empty() || wanted(); });
        if (m_stopping)
            return;
        std::vector<uint8_t*> drop;
        drop.swap(m_sparesToDrop);
        const bool make = wanted();
        lock.unlock();
        // The work is paced: its page faults and the flushes its unmapping sends to the game's threads cost
        // those threads little at a time. Spares given to a copy are dropped once the copy has had time to end.
        if (!drop.empty())
            std::this_thread::sleep_for(kAfterHandover);
        for (uint8_t* spare : drop) {
            ::munmap(spare, kChunkSize);
            std::this_thread::sleep_for(kPause);
        }
        uint8_t* spare = make ? MapChunk() : nullptr;
        // Each page written once now, so that the copy into it before a fork meets no fault.
        if (spare)
            for (std::size_t at = 0; at < kChunkSize; at += kPage) {
                static_cast<volatile uint8_t*>(spare)[at] = 0;
                if ((at / kPage + 1) % kPagesPerStep == 0)
                    std::this_thread::sleep_for(kPause);
            }
        lock.lock();
        if (spare) {
            const auto taker = std::find_if(m_chunks.begin(), m_chunks.end(),
                                            [](const Chunk& c) { return !c.spare && !c.handedOver; });
            if (taker != m_chunks.end())
                taker->spare = spare;
            else
                ::munmap(spare, kChunkSize);
        } else if (make) {
            // No memory for a spare now: the chunks go by the ordinary fork meanwhile; try again later.
            m_changed.wait_for(lock, std::chrono::seconds(1));
        }
        m_changed.notify_all();
    }
}

void CopyArena::BeginHandover()
{
    m_mutex.lock();
    m_lastHandedOver = 0;
    for (Chunk& chunk : m_chunks) {
        if (!chunk.spare || chunk.used == 0)
            continue;
        const std::size_t length = PageRound(chunk.used);
        Unpoison(chunk.base, length);
        std::memcpy(chunk.spare, chunk.base, length);
        if (::madvise(chunk.base, kChunkSize, MADV_DONTFORK) != 0)
            continue;
        chunk.handedOver = true;
        ++m_lastHandedOver;
    }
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
    for (Chunk& chunk : m_chunks) {
        if (!chunk.handedOver)
            continue;
        const std::size_t length = PageRound(chunk.used);
        if (::mremap(chunk.spare, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, chunk.base) != chunk.base)
            moved = false;
        chunk.spare = nullptr;
        chunk.handedOver = false;
    }
    m_inCopy = true;
    // Locked by the original's thread before the fork; this process has only that thread's copy.
    m_mutex.unlock();
    return moved;
}

void CopyArena::EndHandover()
{
    for (Chunk& chunk : m_chunks) {
        if (!chunk.handedOver)
            continue;
        ::madvise(chunk.base, kChunkSize, MADV_DOFORK);
        // The copy has these pages now; new ones are made for the next handover.
        m_sparesToDrop.push_back(chunk.spare);
        chunk.spare = nullptr;
        chunk.handedOver = false;
    }
    m_mutex.unlock();
    m_changed.notify_all();
}

std::size_t CopyArena::ChunkCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_chunks.size();
}

std::size_t CopyArena::LastHandedOver() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastHandedOver;
}

bool CopyArena::WaitForSpares(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        return std::all_of(m_chunks.begin(), m_chunks.end(), [](const Chunk& c) { return c.spare != nullptr; });
    });
}

} // namespace plat
