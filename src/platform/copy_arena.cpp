#include "platform/copy_arena.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <atomic>
#include <link.h>
#include <new>
#include <climits>
#include <fcntl.h>
#include <system_error>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define VANTREL_ARENA_ASAN 1
#else
#define VANTREL_ARENA_ASAN 0
#endif

namespace plat {

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kRunBytes = 16 * 1024;
// The spare thread's pace: a step of pages, then a pause; and its wait before it drops the spares of a copy.
constexpr std::size_t kPagesPerStep = 32;
constexpr std::chrono::milliseconds kPause{1};
constexpr std::chrono::milliseconds kAfterHandover{500};
// The handover's copying goes in parts of this size; the copy waits for it at most this long.
constexpr std::size_t kPartBytes = 64 * 1024;
constexpr long kCopyWaitSeconds = 10;
// The claim word's fields: the next part and the number of parts in this many bits each, the generation above.
constexpr unsigned kClaimBits = 20;
constexpr uint64_t kClaimMask = (uint64_t(1) << kClaimBits) - 1;
// Freed blocks parked before reuse under AddressSanitizer.
constexpr std::size_t kParkedBytes = std::size_t(32) << 20;

constexpr std::size_t kGrain = 16;

std::size_t BlockSize(std::size_t size)
{
    return (std::max<std::size_t>(size, 1) + kGrain - 1) / kGrain * kGrain;
}

std::size_t PageRound(std::size_t size)
{
    return (size + kPage - 1) / kPage * kPage;
}

struct StaticData
{
    const void* inModule; // an address of the module whose data is wanted
    std::vector<std::pair<uint8_t*, std::size_t>> found;
};

// The zero-initialised static data of the program itself and of the module this code is part of (a library in
// some builds): the whole pages past the file's part of each writable segment. Nothing of the system's libraries,
// whose state the fork itself changes after the handover's copy.
int FindStaticData(dl_phdr_info* info, std::size_t, void* data)
{
    auto& wanted = *static_cast<StaticData*>(data);
    const auto at = reinterpret_cast<std::uintptr_t>(wanted.inModule);
    bool ours = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
    for (int i = 0; i < info->dlpi_phnum && !ours; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        ours = segment.p_type == PT_LOAD && at >= start && at < start + segment.p_memsz;
    }
    for (int i = 0; i < info->dlpi_phnum && ours; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_W) || segment.p_memsz <= segment.p_filesz)
            continue;
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        // The first page may hold initialised data too, which the fork copies as it does the rest of the program.
        const std::uintptr_t first = PageRound(start + segment.p_filesz);
        const std::uintptr_t end = PageRound(start + segment.p_memsz);
        if (end > first &&
            std::none_of(wanted.found.begin(), wanted.found.end(),
                         [&](const auto& range) { return range.first == reinterpret_cast<uint8_t*>(first); }))
            wanted.found.emplace_back(reinterpret_cast<uint8_t*>(first), std::size_t(end - first));
    }
    return 0;
}

// Copies whole pages into a spare, past the sanitizer's checks: the pieces hold freed blocks and the redzones of
// static variables, which stay poisoned. Streaming stores where the processor has them: the spare is not read
// again by this process, and they take a third less time than a cached copy.
using Word = uint64_t __attribute__((may_alias));
__attribute__((no_sanitize_address, optimize("no-tree-loop-distribute-patterns"))) void
CopyWords(uint8_t* to, const uint8_t* from, std::size_t length)
{
    auto* target = reinterpret_cast<volatile Word*>(to);
    const auto* source = reinterpret_cast<const Word*>(from);
    for (std::size_t i = 0; i < length / sizeof(Word); ++i)
        target[i] = source[i];
}

#if defined(__x86_64__)
__attribute__((no_sanitize_address, target("avx2"))) void StreamPages(uint8_t* to, const uint8_t* from,
                                                                     std::size_t length)
{
    for (std::size_t at = 0; at < length; at += 128) {
        const auto* source = reinterpret_cast<const __m256i*>(from + at);
        auto* target = reinterpret_cast<__m256i*>(to + at);
        const __m256i a = _mm256_load_si256(source), b = _mm256_load_si256(source + 1);
        const __m256i c = _mm256_load_si256(source + 2), d = _mm256_load_si256(source + 3);
        _mm256_stream_si256(target, a);
        _mm256_stream_si256(target + 1, b);
        _mm256_stream_si256(target + 2, c);
        _mm256_stream_si256(target + 3, d);
    }
    _mm_sfence();
}
#endif

void CopyPages(uint8_t* to, const uint8_t* from, std::size_t length)
{
#if defined(__x86_64__)
    static const bool stream = __builtin_cpu_supports("avx2");
    if (stream)
        return StreamPages(to, from, length);
#endif
    if (VANTREL_ARENA_ASAN)
        CopyWords(to, from, length);
    else
        std::memcpy(to, from, length);
}

// A spare is zero when it is handed to a piece, so a page of the piece that is still zero needs no copy: the
// static data's grids and the scripts' memory are largely untouched.
__attribute__((no_sanitize_address)) bool PageIsZero(const uint8_t* page)
{
    const auto* words = reinterpret_cast<const Word*>(page);
    for (std::size_t i = 0; i < kPage / sizeof(Word); i += 16) {
        Word any = 0;
        for (std::size_t j = 0; j < 16; ++j)
            any |= words[i + j];
        if (any != 0)
            return false;
    }
    return true;
}

// Copies the pages that are not zero, in runs; a page marked absent is zero without being read.
void CopyWrittenPages(uint8_t* to, const uint8_t* from, std::size_t length, const uint8_t* absent)
{
    std::size_t run = 0;
    for (std::size_t at = 0; at < length; at += kPage) {
        if (!(absent && absent[at / kPage]) && !PageIsZero(from + at))
            continue;
        if (at > run)
            CopyPages(to + run, from + run, at - run);
        run = at + kPage;
    }
    if (length > run)
        CopyPages(to + run, from + run, length - run);
}

// A pause in a wait that keeps its processor.
inline void Relax()
{
#if defined(__x86_64__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Waits, across processes, until `word` holds `wanted`; false after the time limit. Plain reads and system calls
// only: the copy runs this before it has the program's static data.
__attribute__((no_sanitize_address)) bool WaitForWord(const std::atomic<uint32_t>& word, uint32_t wanted)
{
    for (long waited = 0; waited < kCopyWaitSeconds; ++waited) {
        const uint32_t seen = word.load(std::memory_order_acquire);
        if (seen == wanted)
            return true;
        timespec second{1, 0};
        ::syscall(SYS_futex, &word, FUTEX_WAIT, seen, &second, nullptr, 0);
    }
    return word.load(std::memory_order_acquire) == wanted;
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

uint8_t* MapPages(std::size_t size, int sharing = MAP_PRIVATE)
{
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, sharing | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : static_cast<uint8_t*>(memory);
}

// Writes each page once, with a pause after every `step` pages when asked; it stops early once `stop` is set.
void TouchPages(uint8_t* base, std::size_t size, std::size_t step, std::chrono::milliseconds pause,
                const std::atomic<bool>* stop = nullptr)
{
    for (std::size_t at = 0; at < size; at += kPage) {
        static_cast<volatile uint8_t*>(base)[at] = 0;
        if (step && (at / kPage + 1) % step == 0) {
            if (stop && *stop)
                return;
            std::this_thread::sleep_for(pause);
        }
    }
}

} // namespace

CopyArena& CopyArena::Global()
{
    // Never destroyed: objects may be released by other static destructors at exit. In the static data, so that
    // its own fields are handed over with it.
    alignas(CopyArena) static unsigned char storage[sizeof(CopyArena)];
    static CopyArena* const arena = [] {
        auto* made = new (storage) CopyArena;
        made->AdoptStaticData();
        // The thread ends with the program's own exit handlers: the arena stays in use until the end, but no
        // spare is wanted then, and the leak checker of the test builds stops every thread it finds.
        std::atexit([] { reinterpret_cast<CopyArena*>(storage)->StopSpareThread(); });
        return made;
    }();
    return *arena;
}

void CopyArena::AdoptStaticData()
{
    StaticData wanted{reinterpret_cast<const void*>(&FindStaticData), {}};
    ::dl_iterate_phdr(FindStaticData, &wanted);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [base, size] : wanted.found) {
            Chunk data{base, size, size, nullptr, false};
            data.foreign = true;
            m_regions.push_back(data);
        }
        StartSpareThread();
    }
    m_changed.notify_all();
}

CopyArena::CopyArena() = default;

CopyArena::~CopyArena()
{
    StopSpareThread();
    if (m_pagemap >= 0)
        ::close(m_pagemap);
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
        if (!region.foreign) {
#if VANTREL_ARENA_ASAN
            __lsan_unregister_root_region(region.base, region.size);
#endif
            ::munmap(region.base, region.size);
        }
        if (region.spare)
            ::munmap(region.spare, region.size);
    }
    for (const Pages& spare : m_sparesToDrop)
        ::munmap(spare.base, spare.size);
    if (m_progress)
        ::munmap(m_progress, kPage);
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
        if (VANTREL_ARENA_ASAN && !sizeClass.parked.empty()) {
            block = sizeClass.parked.back();
            sizeClass.parked.pop_back();
        } else if (sizeClass.freeList) {
            block = sizeClass.freeList;
            sizeClass.freeList = *static_cast<void**>(block);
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
            m_classes[oldest.size / kGrain - 1].parked.push_back(oldest.block);
        }
        return true;
    }
    SizeClass& sizeClass = m_classes[blockSize / kGrain - 1];
    *static_cast<void**>(block) = sizeClass.freeList;
    sizeClass.freeList = block;
    return true;
}

uint8_t* CopyArena::MapRegion(std::size_t size)
{
    size = PageRound(size);
    uint8_t* base = size ? MapPages(size) : nullptr;
    if (!base)
        return nullptr;
    // Its pages come into memory as they are written; a handover neither reads nor copies the others.
#if VANTREL_ARENA_ASAN
    // Pooled objects in a region hold the heap's blocks.
    __lsan_register_root_region(base, size);
#endif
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
                                         [base](const Chunk& r) { return r.base == base && !r.foreign; });
        if (region == m_regions.end())
            return false;
        size = region->size;
        if (region->spare)
            m_sparesToDrop.push_back({region->spare, size});
        m_regions.erase(region);
    }
#if VANTREL_ARENA_ASAN
    __lsan_unregister_root_region(base, size);
#endif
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
    if (!m_stopping && !m_spareThread.joinable()) {
        m_spareThread = std::thread([this] { SpareLoop(); });
        m_spareThreadOwner = ::getpid();
    }
}

void CopyArena::StopSpareThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    {
        std::lock_guard<std::mutex> lock(m_copyMutex);
    }
    m_copyWake.notify_all();
    // A forked process has the threads' handles but not the threads.
    if (m_spareThreadOwner == ::getpid()) {
        if (m_spareThread.joinable())
            m_spareThread.join();
        if (m_copyThread.joinable())
            m_copyThread.join();
    }
}

void CopyArena::CopyParts()
{
    // A part is claimed by moving the claim word on, which holds the handover's generation, its number of parts
    // and the next part: a helper that wakes late, when its handover is over or the next one is being planned,
    // takes no part, and the list of parts stays as it is until every claimed part is done.
    for (;;) {
        uint64_t claim = m_progress->claim.load(std::memory_order_acquire);
        const std::size_t part = std::size_t(claim & kClaimMask);
        if (part >= std::size_t((claim >> kClaimBits) & kClaimMask))
            return;
        if (!m_progress->claim.compare_exchange_weak(claim, claim + 1, std::memory_order_acquire))
            continue;
        const Move& move = m_parts[part];
        CopyWrittenPages(move.spare, move.base, move.length, move.absent);
        const uint64_t parts = (claim >> kClaimBits) & kClaimMask;
        if (m_progress->done.fetch_add(1, std::memory_order_release) + 1 == parts)
            ::syscall(SYS_futex, &m_progress->done, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
    }
}

void CopyArena::CopyLoop()
{
    // Named, so that its time can be told from the game's in the system's tools.
    pthread_setname_np(pthread_self(), "arena copy");
    uint32_t served = 0;
    std::unique_lock<std::mutex> lock(m_copyMutex);
    for (;;) {
        m_copyWake.wait(lock, [&] { return m_stopping || m_copyRequested != served || m_copyExpected; });
        if (m_stopping)
            return;
        if (m_copyRequested == served) {
            // Expected: running until the handover publishes its claim (with parts or none), or until the time
            // given is over.
            const auto until = m_copyExpectedUntil;
            const uint64_t after = m_copyExpectedAfter;
            m_copyExpected = false;
            lock.unlock();
            while (std::chrono::steady_clock::now() < until && !m_stopping) {
                if (m_progress->claim.load(std::memory_order_acquire) != after)
                    break;
                for (int i = 0; i < 64; ++i)
                    Relax();
            }
            CopyParts();
            lock.lock();
            continue;
        }
        served = m_copyRequested;
        lock.unlock();
        CopyParts();
        lock.lock();
    }
}

void CopyArena::StartCopyThread()
{
    if (m_copyThread.joinable() || m_stopping || m_inCopy)
        return;
    try {
        m_copyThread = std::thread([this] { CopyLoop(); });
        m_spareThreadOwner = ::getpid();
    } catch (const std::system_error&) {
        // No helper: the forking thread copies everything after the fork.
    }
}

CopyArena::CopyProgress* CopyArena::Progress()
{
    if (!m_progress) {
        if (uint8_t* page = MapPages(kPage, MAP_SHARED))
            m_progress = new (page) CopyProgress;
    }
    return m_progress;
}

void CopyArena::ExpectHandover(std::chrono::milliseconds within)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!Progress())
            return;
    }
    {
        std::lock_guard<std::mutex> lock(m_copyMutex);
        m_copyExpectedUntil = std::chrono::steady_clock::now() + within;
        // Between handovers every part is claimed and done, so the word stays as it is until the next one.
        m_copyExpectedAfter = m_progress->claim.load(std::memory_order_acquire);
        m_copyExpected = true;
        StartCopyThread();
    }
    m_copyWake.notify_one();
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
    pthread_setname_np(pthread_self(), "arena spares");
    const auto served = [](const Chunk& c) { return c.spare != nullptr || c.handedOver; };
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock,
                       [&] { return m_stopping || m_settle || !m_sparesToDrop.empty() || !AllPieces(served); });
        if (m_stopping)
            return;
        SettleHandover();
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
        for (auto waited = std::chrono::milliseconds(0); !drop.empty() && !m_stopping && waited < kAfterHandover;
             waited += 10 * kPause)
            std::this_thread::sleep_for(10 * kPause);
        for (const Pages& spare : drop) {
            ::munmap(spare.base, spare.size);
            std::this_thread::sleep_for(kPause);
        }
        // Shared with the copy rather than copied by the fork: the fork then neither copies nor write-protects their
        // page entries, which costs the game's thread more than the copy into them.
        uint8_t* spare = wanted.base ? MapPages(wanted.size, MAP_SHARED) : nullptr;
        // Each page written once now, so that the copy into it before a fork meets no fault.
        if (spare)
            TouchPages(spare, wanted.size, kPagesPerStep, kPause, &m_stopping);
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

CopyArena::Plan CopyArena::BeginHandover()
{
    m_mutex.lock();
    SettleHandover();
    m_moves.clear();
    m_parts.clear();
    Progress();
    ForEachPiece([this](Chunk& chunk) {
        // Kept out of the fork before anything is copied: a piece the system will not keep out goes by the
        // ordinary fork, its spare still zero.
        if (!chunk.spare || chunk.used == 0 || ::madvise(chunk.base, chunk.size, MADV_DONTFORK) != 0)
            return;
        chunk.handedOver = true;
        m_moves.push_back({chunk.spare, chunk.base, PageRound(chunk.used)});
    });
    std::size_t pages = 0;
    for (const Move& move : m_moves)
        pages += move.length / kPage;
    m_absent.assign(pages, 0);
    uint8_t* absent = m_absent.data();
    for (const Move& move : m_moves) {
        FindAbsentPages(move.base, move.length, absent);
        for (std::size_t at = 0; at < move.length; at += kPartBytes)
            m_parts.push_back(
                {move.spare + at, move.base + at, std::min(kPartBytes, move.length - at), absent + at / kPage});
        absent += move.length / kPage;
    }
    if (++m_generation == 0)
        ++m_generation;
    if (!m_progress || m_parts.empty() || m_parts.size() > kClaimMask) {
        // Nothing to copy, or no page to share the work on: the copying is done now, before the fork.
        for (const Move& part : m_parts)
            CopyWrittenPages(part.spare, part.base, part.length, part.absent);
        m_parts.clear();
        PublishParts();
        return Plan{m_moves.data(), m_moves.size(), nullptr, m_generation};
    }
    PublishParts();
    return Plan{m_moves.data(), m_moves.size(), &m_progress->copied, m_generation};
}

// Marks the pages never in memory: nothing was written to them, so they are zero, and reading one would only
// bring it in (and push the game's own data out of the processor's caches). A page the system put in swap is in
// use. Without the system's page table every page is read.
void CopyArena::FindAbsentPages(const uint8_t* base, std::size_t length, uint8_t* absent)
{
    constexpr uint64_t kPresent = uint64_t(1) << 63, kSwapped = uint64_t(1) << 62;
    if (m_pagemap == -2)
        m_pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    const std::size_t pages = length / kPage;
    if (m_pagemap < 0 || pages == 0)
        return;
    m_pageEntries.resize(pages);
    const auto at = off_t(reinterpret_cast<std::uintptr_t>(base) / kPage * sizeof(uint64_t));
    if (::pread(m_pagemap, m_pageEntries.data(), pages * sizeof(uint64_t), at) != ssize_t(pages * sizeof(uint64_t)))
        return;
    for (std::size_t page = 0; page < pages; ++page)
        absent[page] = (m_pageEntries[page] & (kPresent | kSwapped)) == 0;
}

// The claim word of this handover, also when it has no parts: a helper woken ahead for it stops waiting, and one
// woken only now does not wait afterwards for a handover that is over.
void CopyArena::PublishParts()
{
    if (!m_progress)
        return;
    m_progress->done.store(0, std::memory_order_relaxed);
    m_progress->claim.store(uint64_t(m_generation) << (2 * kClaimBits) | uint64_t(m_parts.size()) << kClaimBits,
                            std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_copyMutex);
        m_copyExpected = false;
        if (m_parts.empty())
            return;
        m_copyRequested = m_generation;
        StartCopyThread();
    }
    m_copyWake.notify_one();
}

// Not instrumented, and nothing but plain reads until the moves are made: a sanitizer's checks read its settings
// from the program's static data, which the moves put in place.
__attribute__((no_sanitize_address)) bool CopyArena::CompleteHandoverInCopy(const Plan& plan)
{
    if (plan.copied && !WaitForWord(*plan.copied, plan.generation))
        return false;
    for (std::size_t i = 0; i < plan.count; ++i) {
        const Move& move = plan.moves[i];
        if (::mremap(move.spare, move.length, move.length, MREMAP_MAYMOVE | MREMAP_FIXED, move.base) != move.base)
            return false;
    }
    ForEachPiece([](Chunk& chunk) {
        chunk.spare = nullptr;
        chunk.handedOver = false;
    });
    m_inCopy = true;
    // Locked by the original's thread before the fork; this process has only that thread's copy.
    m_mutex.unlock();
    return true;
}

void CopyArena::EndHandover()
{
    if (m_progress && !m_parts.empty()) {
        // The parts the helper has not begun, then the wait for the one it may be copying: until then no piece
        // may change.
        CopyParts();
        // Asleep rather than spinning, so that a helper put aside by another thread may be moved to this
        // processor.
        const uint32_t parts = uint32_t(m_parts.size());
        for (uint32_t done; (done = m_progress->done.load(std::memory_order_acquire)) < parts;) {
            timespec wait{0, 1000000};
            ::syscall(SYS_futex, &m_progress->done, FUTEX_WAIT, done, &wait, nullptr, 0);
        }
        m_progress->copied.store(m_generation, std::memory_order_release);
        ::syscall(SYS_futex, &m_progress->copied, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
    }
    // Nothing but system calls and this object's fields: the lists of pieces are on pages the copy still shares,
    // and a write to them now would cost the game a fault. The spare thread settles them.
    ForEachPiece([](const Chunk& chunk) {
        if (chunk.handedOver)
            ::madvise(chunk.base, chunk.size, MADV_DOFORK);
    });
    m_settle = true;
    m_mutex.unlock();
    m_changed.notify_all();
}

void CopyArena::SettleHandover()
{
    if (!m_settle)
        return;
    ForEachPiece([this](Chunk& chunk) {
        if (!chunk.handedOver)
            return;
        // The copy has these pages now; new ones are made for the next handover.
        m_sparesToDrop.push_back({chunk.spare, chunk.size});
        chunk.spare = nullptr;
        chunk.handedOver = false;
    });
    m_settle = false;
}

} // namespace plat
