// Memory for the state that a copy of the process (ProcessCopy) works on while the program goes on.
//
// A fork shares every page with the copy, and the original's next write to each shared page faults and copies it.
// On a virtual machine without nested paging such a fault costs 15-20 us, and the tick after an autosave writes
// some 2,500 pages of game objects. Blocks of this arena reach a copy another way: each chunk is kept out of the
// fork and copied in one pass into spare pages made ready beforehand, by a helper thread while the fork runs and
// by the forking thread once the fork is back; the copy waits for the copying to end and then moves the spare
// pages to the chunk's address. The spares are shared pages, whose entries the fork neither
// copies nor write-protects. The original keeps its pages to itself and writes them
// without a fault; a background thread of the lowest priority makes new spares afterwards. Pages never in memory
// (never written) are neither read nor copied: the spares are zero already. The program's arena treats the
// program's zero-initialised static data (the game's grids) the same way.
#pragma once
#include "platform/fallback_allocator.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace plat {

class CopyArena
{
public:
    // Larger blocks come from the general heap (the caller's fallback).
    static constexpr std::size_t kMaxBlock = 4096;
    static constexpr std::size_t kChunkSize = std::size_t(2) << 20;

    // The arena of the program's persistent objects; it lives until the program ends. It also hands over the
    // pages of the program's zero-initialised static data.
    static CopyArena& Global();

    CopyArena();
    ~CopyArena();
    CopyArena(const CopyArena&) = delete;
    CopyArena& operator=(const CopyArena&) = delete;

    // A zero-filled block of `size` bytes (1 to kMaxBlock); none when larger, or when the system has no memory
    // for a new chunk.
    void* Allocate(std::size_t size);
    // Takes back a block of Allocate given the same size; false (and nothing done) for a block not of this arena.
    bool Free(void* block, std::size_t size);

    // Pages of their own for a state kept outside objects (the script emulator's memory), handed to a copy in the
    // same way: `size` rounded up to whole pages, zero, every page already in memory; none when the system has no
    // memory. UnmapRegion gives them back; false for an address MapRegion did not answer.
    uint8_t* MapRegion(std::size_t size);
    bool UnmapRegion(void* base);

    // A move the copy makes first: the spare pages given to it, to the address of the piece they copy.
    struct Move
    {
        uint8_t* spare;
        uint8_t* base;
        std::size_t length;
        const uint8_t* absent = nullptr; // a byte a page, set for a page never in memory (zero); none: all read
    };
    // The moves of a handover; they stay where they are until the next one. The spares hold their pieces once
    // `copied` (a shared page's word) reaches `generation`.
    struct Plan
    {
        const Move* moves;
        std::size_t count;
        const std::atomic<uint32_t>* copied;
        uint32_t generation;
    };

    // A handover is near: the helper thread that copies at the fork is woken now and waits for it, running, for
    // up to `within`. Waking a thread takes the system a millisecond or more on some machines, most of a fork.
    void ExpectHandover(std::chrono::milliseconds within);

    // The fork of ProcessCopy, in three steps. Before the fork: keeps the chunks whose spares are ready out of the
    // fork, sets the helper thread copying them and answers the moves the copy must make. From here until
    // EndHandover is back the caller's thread writes nothing that the arena holds (blocks, regions, the static
    // data): the copying reads them meanwhile. The arena stays locked until then.
    Plan BeginHandover();
    // In the copy, first thing: waits for the copying and makes the moves; false when the copying did not end in
    // time or a move failed (the copy then lacks those pages and must end without using them). Nothing of the
    // arena's is read before: until the moves the copy has not even the program's static data, where the
    // program's arena itself lies, so the caller must reach the arena and the plan by what it took before the
    // fork.
    bool CompleteHandoverInCopy(const Plan& plan);
    // In the original after the fork (or its failure): copies what the helper has not begun, waits for what it
    // has, lets the copy go on, and then the chunks go back to ordinary fork behaviour, the spares given to the
    // copy are dropped and new ones made.
    void EndHandover();

private:
    // A chunk of blocks, or a region.
    struct Chunk
    {
        uint8_t* base = nullptr;
        std::size_t used = 0;      // bytes carved into runs from the base (a region: all of it)
        std::size_t size = 0;
        uint8_t* spare = nullptr;  // `size` zero bytes written once, so that copying into them faults nowhere
        bool handedOver = false;   // kept out of the fork under way
        bool foreign = false;      // pages the arena hands over but does not own (the static data)
    };
    struct Pages
    {
        uint8_t* base;
        std::size_t size;
    };
    struct SizeClass
    {
        void* freeList = nullptr;  // freed blocks, each holding the address of the next
        std::vector<void*> parked; // freed blocks under AddressSanitizer, which keeps them poisoned whole
        uint8_t* next = nullptr;   // the unhanded rest of the class's current run
        uint8_t* end = nullptr;
    };
    struct Parked
    {
        void* block;
        std::size_t size;
    };

    static constexpr std::size_t kGrain = 16;

    bool CarveRun(SizeClass& sizeClass, std::size_t blockSize);
    void AdoptStaticData();
    void SettleHandover();
    template <class Visit> void ForEachPiece(Visit&& visit)
    {
        for (Chunk& chunk : m_chunks)
            visit(chunk);
        for (Chunk& region : m_regions)
            visit(region);
    }
    bool AllPieces(bool (*test)(const Chunk&)) const;
    // The handover's copying, in parts, taken in turn by the helper thread and the forking thread.
    void CopyParts();
    void CopyLoop();
    void StartCopyThread();
    int FindChunk(const void* block) const;
    void SpareLoop();
    void StartSpareThread();
    void StopSpareThread();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Chunk> m_chunks;
    std::vector<Chunk> m_regions;
    // Within the object: the program's arena lies in the static data, whose pages stay the original's at a fork,
    // and allocation after a fork writes nothing the copy shares.
    std::array<SizeClass, kMaxBlock / kGrain> m_classes{};
    std::vector<Pages> m_sparesToDrop;
    // Kept from one handover to the next: freeing them after the fork would write a page the copy shares.
    std::vector<Move> m_moves;
    // Under AddressSanitizer freed blocks wait here, unusable, before they are handed out again, so that a use
    // after free is caught.
    std::deque<Parked> m_parked;
    std::size_t m_parkedBytes = 0;
    // The handover's copying in parts of a few pages, so that the two threads share it evenly and the forking
    // thread never waits for more than one part; and its progress, on a shared page of its own (outside every
    // piece, and seen by the copy, which waits on `copied`).
    struct CopyProgress
    {
        std::atomic<uint32_t> copied{0};
        std::atomic<uint64_t> claim{0};
        std::atomic<uint32_t> done{0};
    };
    CopyProgress* Progress(); // made on first use; none when the system has no page for it
    std::vector<Move> m_parts;
    CopyProgress* m_progress = nullptr;
    uint32_t m_generation = 0;
    std::mutex m_copyMutex; // the helper's wake-up, apart from the arena's lock, which the forking thread holds
    std::condition_variable m_copyWake;
    uint32_t m_copyRequested = 0;
    std::chrono::steady_clock::time_point m_copyExpectedUntil{};
    uint64_t m_copyExpectedAfter = 0; // the claim word when the handover was announced: any change ends the wait
    bool m_copyExpected = false;
    void PublishParts();
    void FindAbsentPages(const uint8_t* base, std::size_t length, uint8_t* absent);
    int m_pagemap = -2;            // the system's table of this process's pages, opened at the first handover
    std::vector<uint8_t> m_absent; // the pages of this handover's pieces never in memory, piece after piece
    std::vector<uint64_t> m_pageEntries;
    std::thread m_copyThread;
    bool m_inCopy = false;
    bool m_settle = false; // the last handover's pieces still hold the spares given to its copy
    std::atomic<bool> m_stopping{false}; // read by the spare thread's paced work, outside the lock
    std::thread m_spareThread;
    int m_spareThreadOwner = 0; // the process that started the thread
};

// The storage of containers for state the game writes on every tick (a platoon's members, a region's link words):
// up to the arena's largest block from the program's arena, so that a process copy does not leave its pages
// shared; larger storage from the heap.
struct ArenaBlocks
{
    static void* Take(std::size_t bytes)
    {
        return bytes <= CopyArena::kMaxBlock ? CopyArena::Global().Allocate(bytes) : nullptr;
    }
    static bool Give(void* block, std::size_t bytes) { return CopyArena::Global().Free(block, bytes); }
};
template <class T> using ArenaAllocator = FallbackAllocator<T, ArenaBlocks>;

// The same for single objects, in their class's operator new and delete: up to the arena's largest block from the
// program's arena, larger (or when the system has no memory for a new chunk) from the heap.
inline void* NewArenaObject(std::size_t size)
{
    if (void* block = CopyArena::Global().Allocate(size))
        return block;
    return ::operator new(size);
}
inline void DeleteArenaObject(void* block, std::size_t size) noexcept
{
    if (block && !CopyArena::Global().Free(block, size))
        ::operator delete(block);
}

} // namespace plat
