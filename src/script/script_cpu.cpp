#include "script/script_cpu.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/copy_arena.h"
#include "platform/crash.h"
#include "platform/log.h"

namespace {

// Guest address map. Page 0 and everything not listed stay unmapped, so null and wild pointers fault.
// The descriptor table: flat segments for the start-up code and for guest code at user privilege. Read-only:
// every descriptor is stored with its accessed bit set, so the processor never writes to it.
constexpr uint32_t kDescriptorTable = 0x0000F000;
// Every call starts here rather than at the handler: the emulator translates its start block anew on every start,
// so that block is kept tiny. It loads ESP and EAX from the call slot and jumps to EAX: two guest loads cost far
// less than writing the two registers through the emulator.
constexpr uint32_t kTrampoline = 0x00010000;
// Return address of every host call: the block hook ends the call when its block starts (a halt there, which
// faults at user privilege, is kept behind it). The emulator's own stop address costs far more: it makes it
// translate code again on every start.
constexpr uint32_t kSentinel = 0x00010010;
// Start-up code, run once per emulator at full privilege: it drops to user privilege (see Open).
constexpr uint32_t kStartUp = 0x00010040;
// The call slot: ESP, then the handler's address, for the trampoline of the next start. Never written by guest
// code (the page is read-only to it).
constexpr uint32_t kCallSlot = 0x00010800;
constexpr uint32_t kTrapBase = 0x00011000; // native i's trap at kTrapBase + 8 * i
constexpr uint32_t kTrapSlot = 8;
constexpr uint32_t kCodeBase = 0x10000000;
constexpr uint32_t kCodeEnd = 0x40000000;
constexpr uint32_t kHeapBase = 0x40000000;
constexpr uint32_t kHeapEnd = 0xE0000000;
constexpr uint32_t kHeapGrow = 0x00100000;
constexpr uint32_t kStackBase = 0xF0000000; // 1 MiB, unmapped space below it catches overflow
constexpr uint32_t kStackTop = 0xF0100000;
constexpr uint32_t kStackReserve = 256; // kept free below a nested call's frame
constexpr uint32_t kDataAlign = 16;

// Selectors of the descriptor table (index * 8 + requested privilege).
constexpr uint16_t kSystemCode = 0x08;
constexpr uint16_t kSystemData = 0x10;
constexpr uint16_t kUserCode = 0x1B;
constexpr uint16_t kUserData = 0x23;
constexpr uint32_t kUserFlags = 0x00000202; // interrupts on, as every user process starts

// A flat 4 GiB segment descriptor: 32-bit, page granular, present, accessed.
constexpr uint64_t FlatDescriptor(bool code, uint32_t privilege)
{
    const uint64_t type = code ? 0xB : 0x3; // execute/read or read/write, accessed
    return 0xFFFFull | type << 40 | 1ull << 44 | uint64_t(privilege) << 45 | 1ull << 47 | 0xFull << 48 | 1ull << 54 |
           1ull << 55;
}
constexpr uint64_t kDescriptors[] = {0, FlatDescriptor(true, 0), FlatDescriptor(false, 0), FlatDescriptor(true, 3),
                                     FlatDescriptor(false, 3)};

// Loads the user data segments, then "returns" to user privilege at the sentinel with the stack at its top.
// mov eax, kUserData; mov ds, ax; mov es, ax; xor ecx, ecx; mov fs, cx; mov gs, cx;
// push kUserData; push kStackTop - 16; push kUserFlags; push kUserCode; push kSentinel; iretd
constexpr uint8_t kStartUpCode[] = {0xB8, kUserData, 0,    0,    0,         0x8E, 0xD8, 0x8E, 0xC0, 0x31, 0xC9, 0x8E,
                                    0xE1, 0x8E,      0xE9, 0x6A, kUserData, 0x68, 0xF0, 0xFF, 0x0F, 0xF0, 0x68, 0x02,
                                    0x02, 0x00,      0x00, 0x6A, kUserCode, 0x68, 0x10, 0x00, 0x01, 0x00, 0xCF};
static_assert(kStackTop - 16 == 0xF00FFFF0 && kSentinel == 0x00010010 && kUserFlags == 0x202);

constexpr uint32_t PageRound(uint64_t size)
{
    return static_cast<uint32_t>((size + CScriptCpu::kPageSize - 1) & ~uint64_t(CScriptCpu::kPageSize - 1));
}

} // namespace

// Named, not anonymous: the emulator state below holds these, and it is a member of a class with linkage.
namespace script_cpu_memory {

// Guest memory lives in host buffers of our own, so that it outlives the emulator instance that maps it.
struct SRegion
{
    uint32_t size = 0;
    uint32_t perms = 0;
    uint8_t* host = nullptr;

    // From the copy arena: the scripts' memory is written on every tick, and a process copy (the autosave)
    // gets it by a copy instead of by pages shared with this process.
    SRegion(uint32_t bytes, uint32_t protection) : size(bytes), perms(protection)
    {
        host = plat::CopyArena::Global().MapRegion(bytes);
    }
    ~SRegion()
    {
        if (host) {
            plat::CopyArena::Global().UnmapRegion(host);
        }
    }
    SRegion(const SRegion&) = delete;
    SRegion& operator=(const SRegion&) = delete;
};

struct SFrame
{
    EScriptFault fault = EScriptFault::None;
    uint32_t faultAddress = 0;
    uint32_t memoryAddress = 0; // last invalid access seen by the memory hook
    bool returned = false;      // the call reached its return address
};

} // namespace script_cpu_memory

using script_cpu_memory::SFrame;
using script_cpu_memory::SRegion;

namespace {

// Inserts a free range into a map of free ranges, merging it with its neighbours.
void AddFreeRange(std::map<uint32_t, uint32_t>& ranges, uint32_t address, uint32_t size)
{
    auto next = ranges.lower_bound(address);
    if (next != ranges.end() && address + size == next->first) {
        size += next->second;
        next = ranges.erase(next);
    }
    if (next != ranges.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == address) {
            prev->second += size;
            return;
        }
    }
    ranges.emplace(address, size);
}

// Takes `size` bytes from the first free range that holds them; 0 when none does.
uint32_t TakeFreeRange(std::map<uint32_t, uint32_t>& ranges, uint32_t size)
{
    auto fit = std::find_if(ranges.begin(), ranges.end(), [&](const auto& r) { return r.second >= size; });
    if (fit == ranges.end()) {
        return 0;
    }
    const uint32_t address = fit->first;
    const uint32_t rest = fit->second - size;
    ranges.erase(fit);
    if (rest) {
        ranges.emplace(address + size, rest);
    }
    return address;
}

} // namespace

struct CScriptCpu::SImpl
{
    // Written on every script call: on pages of the copy arena, which an autosave's copy gets by a copy of its
    // own rather than by sharing, so that the calls after an autosave meet no page fault here.
    static void* operator new(std::size_t size)
    {
        if (void* pages = plat::CopyArena::Global().MapRegion(size))
            return pages;
        return ::operator new(size);
    }
    static void operator delete(void* block) noexcept
    {
        if (block && !plat::CopyArena::Global().UnmapRegion(block))
            ::operator delete(block);
    }

    CScriptCpu* self = nullptr;
    uc_engine* uc = nullptr;
    uc_hook trapHook = 0;
    std::recursive_mutex lock;
    // Set when the emulator aborted inside a call: every level of that call ends with EngineFailure, and the
    // outermost one opens a new emulator over the same memory.
    bool broken = false;
    // Every mapped range by guest address.
    std::map<uint32_t, std::unique_ptr<SRegion>> regions;
    using RegionEntry = std::pair<const uint32_t, std::unique_ptr<SRegion>>;
    // The range of the last host access: thousands of unit scripts' wait counters are read and written every
    // tick, each looked up in the map before.
    mutable std::atomic<const RegionEntry*> lastRegion{nullptr};
    // Buffers of released ranges by size, kept for the next range of that size: returning memory to the system
    // and touching fresh pages cost far more than the link that follows (a 64 KiB module: 2 ms against 0.1 ms).
    std::multimap<uint32_t, std::unique_ptr<SRegion>> spare;
    uint8_t* stackHost = nullptr; // the stack's buffer, which never moves
    uint8_t* callSlotHost = nullptr;
    uint64_t spareBytes = 0;
    static constexpr uint64_t kSpareLimit = 64u << 20;

    // Natives.
    std::vector<uint8_t> nativeArgs;
    // The argument words of the native called at each call depth (a native may call script code that calls
    // another). Words past a native's count stay 0, as argument readers expect: a trap clears only the words it
    // filled, since zeroing the whole array on every call cost more than the rest of the trap.
    std::array<std::array<uint32_t, kMaxNativeArgs>, kMaxDepth + 1> argWords{};
    IScriptNativeHost* host = nullptr;
    uint32_t trapMapped = 0;

    // Calls.
    std::vector<SFrame, plat::ArenaAllocator<SFrame>> frames;
    std::array<uc_context*, kMaxDepth> contexts{};
    // The processor as the start-up code left it: user privilege, flat segments, x87 and SSE in their initial
    // state. Every outermost call starts from it, whatever an earlier call changed.
    uc_context* clean = nullptr;
    uint64_t budget = kDefaultBudget;
    int64_t blocksLeft = 0;

    // Memory: code blocks by start (size in bytes asked, pages mapped), heap blocks and free ranges.
    struct SCode
    {
        uint32_t size;
        uint32_t mapped;
    };
    std::map<uint32_t, SCode> code;
    using CodeEntry = std::pair<const uint32_t, SCode>;
    // The module range of the last check: a unit script's data lies in its module, and every word read of it was
    // looked up in the map before.
    mutable std::atomic<const CodeEntry*> lastCode{nullptr};
    std::map<uint32_t, uint32_t> codeFree; // released code space, each range with its guard page
    uint32_t codeNext = kCodeBase;
    std::map<uint32_t, uint32_t> heapUsed;
    std::map<uint32_t, uint32_t> heapFree;
    uint32_t heapMapped = kHeapBase;

    ~SImpl() { Close(); }

    // Frees the emulator and its saved contexts; guest memory stays, it is ours.
    void Close()
    {
        for (uc_context*& context : contexts) {
            if (context) {
                uc_context_free(context);
                context = nullptr;
            }
        }
        if (clean) {
            uc_context_free(clean);
            clean = nullptr;
        }
        if (uc) {
            uc_close(uc);
            uc = nullptr;
        }
        trapHook = 0;
    }

    SFrame* Frame() { return frames.empty() ? nullptr : &frames.back(); }

    void Fail(EScriptFault fault, uint32_t address)
    {
        SFrame* frame = Frame();
        if (frame && frame->fault == EScriptFault::None) {
            frame->fault = fault;
            frame->faultAddress = address;
        }
        uc_emu_stop(uc);
    }

    uint32_t Eip() const
    {
        uint32_t eip = 0;
        uc_reg_read(uc, UC_X86_REG_EIP, &eip);
        return eip;
    }

    // Address ranges that the host may touch; none of them spans two kinds.
    bool IsReadable(uint32_t address, uint32_t size) const
    {
        const uint64_t end = uint64_t(address) + size;
        if (address >= kHeapBase && end <= heapMapped) {
            return true;
        }
        if (address >= kStackBase && end <= kStackTop) {
            return true;
        }
        if (address >= kTrampoline && end <= uint64_t(kTrapBase) + trapMapped) {
            return true;
        }
        return FindCode(address, size) != nullptr;
    }

    bool IsWritable(uint32_t address, uint32_t size) const
    {
        const uint64_t end = uint64_t(address) + size;
        return (address >= kHeapBase && end <= heapMapped) || (address >= kStackBase && end <= kStackTop);
    }

    const SCode* FindCode(uint32_t address, uint32_t size) const
    {
        // Module ranges never overlap: one that holds the whole span is the one the map would find.
        if (const CodeEntry* last = lastCode.load(std::memory_order_relaxed);
            last && address >= last->first && uint64_t(address) + size <= uint64_t(last->first) + last->second.mapped) {
            return &last->second;
        }
        auto it = code.upper_bound(address);
        if (it == code.begin()) {
            return nullptr;
        }
        --it;
        if (uint64_t(address) + size > uint64_t(it->first) + it->second.mapped) {
            return nullptr;
        }
        lastCode.store(&*it, std::memory_order_relaxed);
        return &it->second;
    }

    bool GrowHeap(uint32_t atLeast)
    {
        const uint64_t grow = std::max<uint64_t>(kHeapGrow, PageRound(atLeast));
        if (uint64_t(heapMapped) + grow > kHeapEnd) {
            return false;
        }
        if (!MapRegion(heapMapped, static_cast<uint32_t>(grow), UC_PROT_READ | UC_PROT_WRITE)) {
            return false;
        }
        AddFreeRange(heapFree, heapMapped, static_cast<uint32_t>(grow));
        heapMapped += static_cast<uint32_t>(grow);
        return true;
    }

    // Maps a new range over a fresh zeroed buffer and records it. While the emulator is broken only the record is
    // made; the new emulator maps it.
    bool MapRegion(uint32_t address, uint32_t size, uint32_t perms)
    {
        std::unique_ptr<SRegion> region;
        if (auto it = spare.find(size); it != spare.end()) {
            region = std::move(it->second);
            spare.erase(it);
            spareBytes -= size;
            std::memset(region->host, 0, size);
            region->perms = perms;
        } else {
            region = std::make_unique<SRegion>(size, perms);
        }
        if (!region->host) {
            return false;
        }
        if (uc && !broken && uc_mem_map_ptr(uc, address, size, perms, region->host) != UC_ERR_OK) {
            return false;
        }
        regions[address] = std::move(region);
        return true;
    }

    void UnmapRegion(uint32_t address)
    {
        auto it = regions.find(address);
        if (it == regions.end()) {
            return;
        }
        if (uc && !broken) {
            // Translations are found through the mapping, so they go first; the range may be mapped again later.
            uc_ctl_remove_cache(uc, uint64_t(address), uint64_t(address) + it->second->size);
            uc_mem_unmap(uc, address, it->second->size);
        }
        if (lastRegion.load(std::memory_order_relaxed) == &*it) {
            lastRegion.store(nullptr, std::memory_order_relaxed);
        }
        if (it->second->host && spareBytes + it->second->size <= kSpareLimit) {
            spareBytes += it->second->size;
            spare.emplace(it->second->size, std::move(it->second));
        }
        regions.erase(it);
    }

    // Host pointer of the byte at address and how many bytes follow it in its buffer; null when unmapped.
    uint8_t* HostAt(uint32_t address, uint32_t& available) const
    {
        if (const RegionEntry* last = lastRegion.load(std::memory_order_relaxed);
            last && address >= last->first && uint64_t(address) - last->first < last->second->size) {
            const uint64_t offset = uint64_t(address) - last->first;
            available = static_cast<uint32_t>(last->second->size - offset);
            return last->second->host + offset;
        }
        auto it = regions.upper_bound(address);
        if (it == regions.begin()) {
            return nullptr;
        }
        --it;
        const uint64_t offset = uint64_t(address) - it->first;
        if (offset >= it->second->size) {
            return nullptr;
        }
        lastRegion.store(&*it, std::memory_order_relaxed);
        available = static_cast<uint32_t>(it->second->size - offset);
        return it->second->host + offset;
    }

    // Host access never goes through the emulator, which may be broken when a native touches memory. A range may
    // span neighbouring regions (the heap grows in pieces); callers check it first.
    template <typename Fn> bool ForEachPiece(uint32_t address, uint32_t size, Fn fn) const
    {
        while (size) {
            uint32_t available = 0;
            uint8_t* host = HostAt(address, available);
            if (!host) {
                return false;
            }
            const uint32_t n = std::min(size, available);
            fn(host, n);
            address += n;
            size -= n;
        }
        return true;
    }

    bool Zero(uint32_t address, uint32_t size)
    {
        return ForEachPiece(address, size, [](uint8_t* host, uint32_t n) { std::memset(host, 0, n); });
    }

    static void OnTrap(uc_engine*, uint64_t address, uint32_t, void* user)
    {
        static_cast<SImpl*>(user)->Trap(static_cast<uint32_t>(address));
    }

    void Trap(uint32_t address)
    {
        if (SFrame* frame = Frame(); frame && frame->fault != EScriptFault::None) {
            return; // the call already ended (an I/O instruction before, in the same block)
        }
        const uint32_t offset = address - kTrapBase;
        const uint32_t index = offset / kTrapSlot;
        if (offset % kTrapSlot != 0 || index >= nativeArgs.size()) {
            Fail(EScriptFault::BadTarget, address);
            return;
        }
        const uint32_t argCount = nativeArgs[index];
        uint32_t* args = argWords[std::min<size_t>(frames.size(), kMaxDepth)].data();
        struct SClear
        {
            uint32_t* words;
            uint32_t count;
            ~SClear() { std::fill_n(words, count, 0u); }
        } clear{args, argCount};
        uint32_t esp = 0;
        uc_reg_read(uc, UC_X86_REG_ESP, &esp);
        // The return address lies at ESP, the first argument above it. Guest memory is ours, so the words are
        // copied from it directly rather than through the emulator; they nearly always lie on the stack.
        const uint32_t from = esp + 4;
        const uint32_t bytes = argCount * 4;
        if (argCount) {
            bool read = false;
            if (from >= kStackBase && uint64_t(from) + bytes <= kStackTop && stackHost) {
                std::memcpy(args, stackHost + (from - kStackBase), bytes);
                read = true;
            } else if (IsReadable(from, bytes)) {
                uint8_t* to = reinterpret_cast<uint8_t*>(args);
                read = ForEachPiece(from, bytes, [&to](uint8_t* piece, uint32_t n) {
                    std::memcpy(to, piece, n);
                    to += n;
                });
            }
            if (!read) {
                Fail(EScriptFault::MemoryAccess, from);
                return;
            }
        }
        uint32_t result = 0;
        if (host) {
            // The native is host code: an abort inside it must not jump over its frames.
            plat::AbortRecoveryPause pause;
            try {
                result = host->CallNative(*self, index, args, argCount);
            } catch (...) {
                Fail(EScriptFault::NativeFailed, address);
                return;
            }
        }
        if (broken) {
            // A call nested in the native broke the emulator: no more guest code runs on it.
            Fail(EScriptFault::EngineFailure, address);
            return;
        }
        // The trap's own "ret 4n" pops the arguments and returns to the caller.
        uc_reg_write(uc, UC_X86_REG_EAX, &result);
    }

    static void OnBlock(uc_engine*, uint64_t address, uint32_t, void* user)
    {
        SImpl* impl = static_cast<SImpl*>(user);
        if (--impl->blocksLeft < 0) {
            impl->Fail(EScriptFault::BudgetExceeded, static_cast<uint32_t>(address));
        } else if (address == kSentinel) {
            impl->Returned();
        }
    }

    // The call reached its return address. Stopped at the start of the sentinel's block, before its halt: the
    // fault the halt raises cost an eighth of an empty call's instructions, and more of its time.
    void Returned()
    {
        if (SFrame* frame = Frame()) {
            frame->returned = true;
        }
        uc_emu_stop(uc);
    }

    static void OnInterrupt(uc_engine*, uint32_t number, void* user)
    {
        SImpl* impl = static_cast<SImpl*>(user);
        const uint32_t eip = impl->Eip();
        // Should the sentinel's halt run after all, it faults as a protection fault (or, right after another fault
        // in a nested call, as a double fault): the call has returned.
        if ((number == 13 || number == 8) && eip == kSentinel) {
            impl->Returned();
            return;
        }
        const EScriptFault fault = number == 0   ? EScriptFault::DivideByZero
                                   : number == 6 ? EScriptFault::InvalidInstruction
                                                 : EScriptFault::Interrupt;
        impl->Fail(fault, eip);
    }

    // Port I/O is privileged, but the emulator runs it at any privilege (as reads of 0 and ignored writes).
    static uint32_t OnPortIn(uc_engine*, uint32_t, int, void* user)
    {
        SImpl* impl = static_cast<SImpl*>(user);
        impl->Fail(EScriptFault::Interrupt, impl->Eip());
        return 0;
    }

    static void OnPortOut(uc_engine*, uint32_t, int, uint32_t, void* user)
    {
        SImpl* impl = static_cast<SImpl*>(user);
        impl->Fail(EScriptFault::Interrupt, impl->Eip());
    }

    // So are system calls, which the emulator otherwise skips.
    static void OnSystemCall(uc_engine*, void* user)
    {
        SImpl* impl = static_cast<SImpl*>(user);
        impl->Fail(EScriptFault::Interrupt, impl->Eip());
    }

    // The processor's identity would differ between the machines of a network game: every leaf answers one fixed
    // description (a family-6 processor with the x87, MMX and SSE units the start-up code sets up, no
    // time-stamp counter) and leaves past the first answer zero.
    static int OnCpuid(uc_engine* engine, void*)
    {
        uint32_t leaf = 0;
        uc_reg_read(engine, UC_X86_REG_EAX, &leaf);
        uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (leaf == 0) {
            eax = 1;
            ebx = 0x746E6156; // "VantrelGuest" in EBX, EDX, ECX
            edx = 0x476C6572;
            ecx = 0x74736575;
        } else if (leaf == 1) {
            eax = 0x00000600;
            edx = (1u << 0) | (1u << 8) | (1u << 15) | (1u << 23) | (1u << 24) | (1u << 25) | (1u << 26);
        }
        int regs[] = {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX};
        void* const values[] = {&eax, &ebx, &ecx, &edx};
        uc_reg_write_batch(engine, regs, values, 4);
        return 1; // the instruction's own answer is skipped
    }

    static bool OnBadMemory(uc_engine*, uc_mem_type, uint64_t address, int, int64_t, void* user)
    {
        SImpl* impl = static_cast<SImpl*>(user);
        if (SFrame* frame = impl->Frame()) {
            frame->memoryAddress = static_cast<uint32_t>(address);
        }
        return false;
    }

    // Opens an emulator over the recorded memory with our hooks, runs the start-up code and keeps the clean
    // context it leaves; false leaves none.
    bool Open()
    {
        Close();
        if (uc_open(UC_ARCH_X86, UC_MODE_32, &uc) != UC_ERR_OK) {
            uc = nullptr;
            return false;
        }
        bool ok = true;
        for (const auto& [address, region] : regions) {
            ok = ok && uc_mem_map_ptr(uc, address, region->size, region->perms, region->host) == UC_ERR_OK;
        }
        uc_hook hook = 0;
        ok = ok && uc_hook_add(uc, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&OnBlock), this, 1, 0) == UC_ERR_OK &&
             uc_hook_add(uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&OnInterrupt), this, 1, 0) == UC_ERR_OK &&
             uc_hook_add(uc, &hook, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(&OnBadMemory), this, 1, 0) ==
                 UC_ERR_OK &&
             uc_hook_add(uc, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(&OnPortIn), this, 1, 0, UC_X86_INS_IN) ==
                 UC_ERR_OK &&
             uc_hook_add(uc, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(&OnPortOut), this, 1, 0, UC_X86_INS_OUT) ==
                 UC_ERR_OK &&
             uc_hook_add(uc, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(&OnSystemCall), this, 1, 0,
                         UC_X86_INS_SYSCALL) == UC_ERR_OK &&
             uc_hook_add(uc, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(&OnSystemCall), this, 1, 0,
                         UC_X86_INS_SYSENTER) == UC_ERR_OK &&
             uc_hook_add(uc, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(&OnCpuid), this, 1, 0, UC_X86_INS_CPUID) ==
                 UC_ERR_OK;
        if (ok && trapMapped) {
            ok = uc_hook_add(uc, &trapHook, UC_HOOK_CODE, reinterpret_cast<void*>(&OnTrap), this, uint64_t(kTrapBase),
                             uint64_t(kTrapBase) + trapMapped - 1) == UC_ERR_OK;
        }
        if (!ok || !EnterUserMode()) {
            Close();
            return false;
        }
        return true;
    }

    // Guest code runs at user privilege, so that every privileged instruction faults and ends its call. The
    // emulator starts at full privilege with half-set segments; the only way down is the processor's own: an
    // interrupt return to a user code segment, run here once. Then the x87 and SSE units are put in the state a
    // freshly started process sees (the emulator starts with x87 exceptions unmasked and single precision), and
    // the whole processor is kept as the clean context.
    bool EnterUserMode()
    {
        uc_x86_mmr table{};
        table.base = kDescriptorTable;
        table.limit = sizeof kDescriptors - 1;
        uint32_t esp = kStackTop - 64;
        uint16_t ss = kSystemData, cs = kSystemCode;
        // CR4.TSD: the time-stamp counter differs between machines, so reading it at user privilege faults. The
        // emulator enables SSE in its internal flags alone, which writing CR4 recomputes: CR4.OSFXSR keeps it on.
        uint32_t cr4 = 0;
        uc_reg_read(uc, UC_X86_REG_CR4, &cr4);
        cr4 |= (1u << 2) | (1u << 9);
        if (uc_reg_write(uc, UC_X86_REG_CR4, &cr4) != UC_ERR_OK ||
            uc_reg_write(uc, UC_X86_REG_GDTR, &table) != UC_ERR_OK ||
            uc_reg_write(uc, UC_X86_REG_ESP, &esp) != UC_ERR_OK || uc_reg_write(uc, UC_X86_REG_SS, &ss) != UC_ERR_OK ||
            uc_reg_write(uc, UC_X86_REG_CS, &cs) != UC_ERR_OK) {
            return false;
        }
        blocksLeft = 16; // the block hook counts these blocks too
        if (uc_emu_start(uc, kStartUp, kSentinel, 0, 0) != UC_ERR_OK || Eip() != kSentinel) {
            return false;
        }
        uint16_t fpuControl = 0x037F; // as after FNINIT: all exceptions masked, extended precision
        uint16_t fpuStatus = 0;
        uint16_t fpuTags = 0xFFFF;    // every register empty
        uint32_t sseControl = 0x1F80; // all exceptions masked, round to nearest
        int regs[] = {UC_X86_REG_FPCW, UC_X86_REG_FPSW, UC_X86_REG_FPTAG, UC_X86_REG_MXCSR};
        void* const values[] = {&fpuControl, &fpuStatus, &fpuTags, &sseControl};
        if (uc_reg_write_batch(uc, regs, values, 4) != UC_ERR_OK) {
            return false;
        }
        uint16_t codeSelector = 0;
        uc_reg_read(uc, UC_X86_REG_CS, &codeSelector);
        if (codeSelector != kUserCode) {
            return false;
        }
        return uc_context_alloc(uc, &clean) == UC_ERR_OK && uc_context_save(uc, clean) == UC_ERR_OK;
    }

    bool Start()
    {
        if (!MapRegion(kDescriptorTable, kPageSize, UC_PROT_READ) ||
            !MapRegion(kTrampoline, kPageSize, UC_PROT_READ | UC_PROT_EXEC) ||
            !MapRegion(kStackBase, kStackTop - kStackBase, UC_PROT_READ | UC_PROT_WRITE)) {
            return false;
        }
        stackHost = regions[kStackBase]->host;
        callSlotHost = regions[kTrampoline]->host + (kCallSlot - kTrampoline);
        uint8_t* table = regions[kDescriptorTable]->host;
        for (size_t i = 0; i < std::size(kDescriptors); ++i) {
            for (int b = 0; b < 8; ++b) {
                table[i * 8 + b] = static_cast<uint8_t>(kDescriptors[i] >> (8 * b));
            }
        }
        uint8_t* page = regions[kTrampoline]->host;
        std::fill(page, page + kPageSize, 0xCC); // int3: faults if ever reached
        // mov esp, [kCallSlot]; mov eax, [kCallSlot + 4]; jmp eax
        const uint8_t trampoline[] = {0x8B, 0x25, 0, 0, 0, 0, 0xA1, 0, 0, 0, 0, 0xFF, 0xE0};
        static_assert(sizeof trampoline <= kSentinel - kTrampoline);
        std::copy(std::begin(trampoline), std::end(trampoline), page);
        for (int b = 0; b < 4; ++b) {
            page[2 + b] = static_cast<uint8_t>(kCallSlot >> (8 * b));
            page[7 + b] = static_cast<uint8_t>((kCallSlot + 4) >> (8 * b));
        }
        page[kSentinel - kTrampoline] = 0xF4; // hlt
        std::copy(std::begin(kStartUpCode), std::end(kStartUpCode), page + (kStartUp - kTrampoline));
        return Open();
    }

    // After an abort the old emulator is closed and a new one opened over the same guest memory, natives and
    // hooks, so a restart costs no memory. The abort happened while it translated code; closing frees what it
    // holds without translating anything. Should closing abort too, the old emulator is left as it is.
    void Rebuild()
    {
        broken = false;
        if (!plat::RunRecoveringFromAbort([](void* impl) { static_cast<SImpl*>(impl)->Close(); }, this)) {
            plat::Log("Script processor: the failed emulator could not be closed");
            uc = nullptr;
            clean = nullptr;
            contexts = {};
            trapHook = 0;
        }
        if (!Open()) {
            plat::Log("Script processor: the emulator could not be restarted after it failed");
        }
    }

    struct SRun
    {
        uc_engine* uc;
        uc_err err;
    };

    static void RunEmulator(void* context)
    {
        SRun* run = static_cast<SRun*>(context);
        run->err = uc_emu_start(run->uc, kTrampoline, 0, 0, 0);
    }
};

CScriptCpu::CScriptCpu() : m_impl(std::make_unique<SImpl>())
{
    m_impl->self = this;
    if (!m_impl->Start()) {
        plat::Log("Script processor: the emulator could not be started");
    }
}

CScriptCpu::~CScriptCpu() = default;

bool CScriptCpu::IsReady() const
{
    return m_impl->uc != nullptr;
}

bool CScriptCpu::SetNatives(const uint8_t* argWords, uint32_t count, IScriptNativeHost* host)
{
    SImpl& s = *m_impl;
    std::lock_guard guard(s.lock);
    if (!s.uc || !s.frames.empty() || count > kMaxNatives || (count && !argWords)) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (argWords[i] > kMaxNativeArgs) {
            return false;
        }
    }
    if (s.trapHook) {
        uc_hook_del(s.uc, s.trapHook);
        s.trapHook = 0;
    }
    if (s.trapMapped) {
        s.UnmapRegion(kTrapBase);
        s.trapMapped = 0;
    }
    s.nativeArgs.clear();
    s.host = host;
    if (count == 0) {
        return true;
    }
    // Each trap is "ret 4n" (or "ret"); the hook on the trap range runs the native just before it.
    const uint32_t mapped = PageRound(uint64_t(count) * kTrapSlot);
    if (!s.MapRegion(kTrapBase, mapped, UC_PROT_READ | UC_PROT_EXEC)) {
        return false;
    }
    uint8_t* traps = s.regions[kTrapBase]->host;
    std::fill(traps, traps + mapped, 0xCC);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* slot = &traps[i * kTrapSlot];
        const uint32_t pop = argWords[i] * 4u;
        if (pop == 0) {
            slot[0] = 0xC3;
        } else {
            slot[0] = 0xC2;
            slot[1] = static_cast<uint8_t>(pop);
            slot[2] = static_cast<uint8_t>(pop >> 8);
        }
    }
    if (uc_hook_add(s.uc, &s.trapHook, UC_HOOK_CODE, reinterpret_cast<void*>(&SImpl::OnTrap), &s, uint64_t(kTrapBase),
                    uint64_t(kTrapBase) + mapped - 1) != UC_ERR_OK) {
        s.UnmapRegion(kTrapBase);
        s.trapHook = 0;
        return false;
    }
    s.trapMapped = mapped;
    s.nativeArgs.assign(argWords, argWords + count);
    return true;
}

uint32_t CScriptCpu::GetNativeCount() const
{
    return static_cast<uint32_t>(m_impl->nativeArgs.size());
}

uint32_t CScriptCpu::GetNativeAddress(uint32_t index) const
{
    return index < m_impl->nativeArgs.size() ? kTrapBase + index * kTrapSlot : 0;
}

uint32_t CScriptCpu::AllocCode(uint32_t size)
{
    SImpl& s = *m_impl;
    std::lock_guard guard(s.lock);
    if (!s.uc || size == 0) {
        return 0;
    }
    const uint64_t mapped = PageRound(size);
    // Each block is followed by an unmapped guard page, so code running off its end faults. Released space is
    // used again: its translations were dropped when it was released (and are again when code is written).
    const uint64_t span = mapped + kPageSize;
    if (span > kCodeEnd - kCodeBase) {
        return 0;
    }
    uint32_t address = TakeFreeRange(s.codeFree, static_cast<uint32_t>(span));
    const bool reused = address != 0;
    if (!reused) {
        if (uint64_t(s.codeNext) + span > kCodeEnd) {
            return 0;
        }
        address = s.codeNext;
    }
    if (!s.MapRegion(address, static_cast<uint32_t>(mapped), UC_PROT_READ | UC_PROT_EXEC)) {
        if (reused) {
            AddFreeRange(s.codeFree, address, static_cast<uint32_t>(span));
        }
        return 0;
    }
    if (!reused) {
        s.codeNext += static_cast<uint32_t>(span);
    }
    s.code.emplace(address, SImpl::SCode{size, static_cast<uint32_t>(mapped)});
    return address;
}

uint32_t CScriptCpu::AllocData(uint32_t size)
{
    SImpl& s = *m_impl;
    std::lock_guard guard(s.lock);
    if (!s.uc || size == 0 || size > kHeapEnd - kHeapBase) {
        return 0;
    }
    const uint32_t rounded = (size + kDataAlign - 1) & ~(kDataAlign - 1);
    auto fit = std::find_if(s.heapFree.begin(), s.heapFree.end(), [&](const auto& r) { return r.second >= rounded; });
    if (fit == s.heapFree.end()) {
        if (!s.GrowHeap(rounded)) {
            return 0;
        }
        fit = std::find_if(s.heapFree.begin(), s.heapFree.end(), [&](const auto& r) { return r.second >= rounded; });
        if (fit == s.heapFree.end()) {
            return 0;
        }
    }
    const uint32_t address = fit->first;
    const uint32_t rest = fit->second - rounded;
    s.heapFree.erase(fit);
    if (rest) {
        s.heapFree.emplace(address + rounded, rest);
    }
    s.heapUsed.emplace(address, rounded);
    s.Zero(address, rounded);
    return address;
}

void CScriptCpu::Free(uint32_t address)
{
    SImpl& s = *m_impl;
    std::lock_guard guard(s.lock);
    if (!s.uc) {
        return;
    }
    if (auto it = s.heapUsed.find(address); it != s.heapUsed.end()) {
        AddFreeRange(s.heapFree, it->first, it->second);
        s.heapUsed.erase(it);
        return;
    }
    if (auto it = s.code.find(address); it != s.code.end()) {
        s.UnmapRegion(address);
        AddFreeRange(s.codeFree, address, it->second.mapped + kPageSize);
        if (s.lastCode.load(std::memory_order_relaxed) == &*it) {
            s.lastCode.store(nullptr, std::memory_order_relaxed);
        }
        s.code.erase(it);
    }
}

bool CScriptCpu::WriteCode(uint32_t address, const void* data, uint32_t size)
{
    SImpl& s = *m_impl;
    std::lock_guard guard(s.lock);
    if (!s.uc || (size && !data) || !s.FindCode(address, size)) {
        return false;
    }
    const uint8_t* from = static_cast<const uint8_t*>(data);
    const bool ok = s.ForEachPiece(address, size, [&](uint8_t* host, uint32_t n) {
        std::memcpy(host, from, n);
        from += n;
    });
    // The space may have held other code before: no translation of it may survive.
    if (ok && size && !s.broken) {
        uc_ctl_remove_cache(s.uc, uint64_t(address), uint64_t(address) + size);
    }
    return ok;
}

bool CScriptCpu::Read(uint32_t address, void* out, uint32_t size) const
{
    const SImpl& s = *m_impl;
    if (!s.uc || (size && !out) || !s.IsReadable(address, size)) {
        return false;
    }
    uint8_t* to = static_cast<uint8_t*>(out);
    return s.ForEachPiece(address, size, [&](uint8_t* host, uint32_t n) {
        std::memcpy(to, host, n);
        to += n;
    });
}

bool CScriptCpu::Write(uint32_t address, const void* data, uint32_t size)
{
    const SImpl& s = *m_impl;
    if (!s.uc || (size && !data) || !s.IsWritable(address, size)) {
        return false;
    }
    const uint8_t* from = static_cast<const uint8_t*>(data);
    return s.ForEachPiece(address, size, [&](uint8_t* host, uint32_t n) {
        std::memcpy(host, from, n);
        from += n;
    });
}

bool CScriptCpu::ReadU32(uint32_t address, uint32_t& value) const
{
    // A word inside one range, as nearly every one is, is read in place.
    const SImpl& s = *m_impl;
    uint32_t available = 0;
    const uint8_t* host = s.uc && s.IsReadable(address, 4) ? s.HostAt(address, available) : nullptr;
    uint8_t bytes[4];
    if (host && available >= 4) {
        std::memcpy(bytes, host, 4);
    } else if (!Read(address, bytes, 4)) {
        return false;
    }
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

bool CScriptCpu::WriteU32(uint32_t address, uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    const SImpl& s = *m_impl;
    uint32_t available = 0;
    uint8_t* host = s.uc && s.IsWritable(address, 4) ? s.HostAt(address, available) : nullptr;
    if (host && available >= 4) {
        std::memcpy(host, bytes, 4);
        return true;
    }
    return Write(address, bytes, 4);
}

bool CScriptCpu::IsWritable(uint32_t address, uint32_t size) const
{
    return m_impl->uc && m_impl->IsWritable(address, size);
}

bool CScriptCpu::ReadString(uint32_t address, std::string& out, uint32_t maxLength) const
{
    out.clear();
    char chunk[256];
    while (true) {
        // Never read across a page boundary in one go, so a text that ends just before unmapped memory reads.
        const uint32_t toPage = kPageSize - (address & (kPageSize - 1));
        const uint32_t n = std::min<uint32_t>(toPage, sizeof chunk);
        if (!Read(address, chunk, n)) {
            out.clear();
            return false;
        }
        const void* end = std::memchr(chunk, 0, n);
        const uint32_t length = end ? static_cast<uint32_t>(static_cast<const char*>(end) - chunk) : n;
        if (out.size() + length > maxLength) {
            out.clear();
            return false;
        }
        out.append(chunk, length);
        if (end) {
            return true;
        }
        if (uint64_t(address) + n > UINT32_MAX) {
            out.clear();
            return false;
        }
        address += n;
    }
}

void CScriptCpu::SetBudget(uint64_t blocks)
{
    m_impl->budget = std::min<uint64_t>(blocks, INT64_MAX);
}

uint64_t CScriptCpu::GetBudget() const
{
    return m_impl->budget;
}

uint32_t CScriptCpu::GetDepth() const
{
    return static_cast<uint32_t>(m_impl->frames.size());
}

SScriptCallResult CScriptCpu::Call(uint32_t address, const uint32_t* args, uint32_t argCount)
{
    SImpl& s = *m_impl;
    std::lock_guard guard(s.lock);
    SScriptCallResult result;
    auto fail = [&](EScriptFault fault, uint32_t where) {
        result.fault = fault;
        result.faultAddress = where;
        return result;
    };
    if (!s.uc) {
        return fail(EScriptFault::EmulatorFailed, address);
    }
    if (s.broken) {
        // A native whose nested call broke the emulator calls again: the whole chain is ending.
        return fail(EScriptFault::EngineFailure, address);
    }
    if (address == 0 || (argCount && !args)) {
        return fail(EScriptFault::BadTarget, address);
    }
    const uint32_t depth = static_cast<uint32_t>(s.frames.size());
    if (depth >= kMaxDepth) {
        return fail(EScriptFault::NestingTooDeep, address);
    }
    uint32_t esp = kStackTop - 16;
    if (depth == 0) {
        s.blocksLeft = static_cast<int64_t>(s.budget);
        // Compiled code expects what a freshly started process gives it. Whatever an earlier call left behind
        // (flags, segment registers, x87 and SSE settings, a fault in flight) must not reach this one.
        if (uc_context_restore(s.uc, s.clean) != UC_ERR_OK) {
            return fail(EScriptFault::EmulatorFailed, address);
        }
    } else {
        // A nested call runs below the frame of the native that makes it; the caller's registers come back after.
        uc_reg_read(s.uc, UC_X86_REG_ESP, &esp);
        esp -= 16;
        if (!s.contexts[depth] && uc_context_alloc(s.uc, &s.contexts[depth]) != UC_ERR_OK) {
            s.contexts[depth] = nullptr;
            return fail(EScriptFault::EmulatorFailed, address);
        }
    }
    const uint64_t frameSize = (uint64_t(argCount) + 1) * 4;
    if (esp < kStackBase || esp - kStackBase < frameSize + kStackReserve) {
        return fail(EScriptFault::StackOverflow, address);
    }
    if (depth > 0) {
        uc_context_save(s.uc, s.contexts[depth]);
    }
    // The frame: the return address (the halt that ends the call), then the arguments, first lowest.
    esp -= static_cast<uint32_t>(frameSize);
    std::array<uint32_t, 16> small;
    std::vector<uint32_t> large;
    uint32_t* frame = small.data();
    if (argCount + 1 > small.size()) {
        large.resize(argCount + 1);
        frame = large.data();
    }
    frame[0] = kSentinel;
    std::copy(args, args + argCount, frame + 1);
    // Straight into the stack's buffer: the emulator's own write looks the range up every time.
    std::memcpy(s.stackHost + (esp - kStackBase), frame, frameSize);
    const uint32_t slot[2] = {esp, address};
    std::memcpy(s.callSlotHost, slot, sizeof slot);

    s.frames.emplace_back();
    // Every level has its own recovery point, so an abort never jumps over a native's frames (natives run with
    // recovery paused).
    SImpl::SRun run{s.uc, UC_ERR_OK};
    if (!plat::RunRecoveringFromAbort(&SImpl::RunEmulator, &run)) {
        s.broken = true;
    }
    const SFrame done = s.frames.back();
    s.frames.pop_back();
    if (s.broken) {
        // Nothing of the broken emulator is read, not even its registers.
        if (depth == 0) {
            s.Rebuild();
        }
        return fail(EScriptFault::EngineFailure, address);
    }
    const uc_err err = run.err;
    uint32_t eax = 0;
    uc_reg_read(s.uc, UC_X86_REG_EAX, &eax);
    // Only a call that did not return reports where it stopped; thousands of handlers a tick return.
    const bool returned = done.returned && done.fault == EScriptFault::None && err == UC_ERR_OK;
    const uint32_t eip = returned ? kSentinel : s.Eip();
    if (depth > 0) {
        uc_context_restore(s.uc, s.contexts[depth]);
    }

    if (done.fault != EScriptFault::None) {
        return fail(done.fault, done.faultAddress);
    }
    switch (err) {
    case UC_ERR_OK:
        break;
    case UC_ERR_READ_UNMAPPED:
    case UC_ERR_WRITE_UNMAPPED:
    case UC_ERR_FETCH_UNMAPPED:
    case UC_ERR_READ_PROT:
    case UC_ERR_WRITE_PROT:
    case UC_ERR_FETCH_PROT:
    case UC_ERR_READ_UNALIGNED:
    case UC_ERR_WRITE_UNALIGNED:
    case UC_ERR_FETCH_UNALIGNED:
        return fail(EScriptFault::MemoryAccess, done.memoryAddress);
    case UC_ERR_INSN_INVALID:
        return fail(EScriptFault::InvalidInstruction, eip);
    case UC_ERR_EXCEPTION:
        return fail(EScriptFault::Interrupt, eip);
    default:
        return fail(EScriptFault::EmulatorFailed, eip);
    }
    if (!done.returned) {
        // Stopped elsewhere: a budget stop in a nested call, a jump to address 0 (the emulator's stop address when
        // none is given), or the processor halting on a fault it could not deliver.
        const EScriptFault fault = s.blocksLeft < 0 ? EScriptFault::BudgetExceeded
                                   : eip == 0       ? EScriptFault::MemoryAccess
                                                    : EScriptFault::Interrupt;
        return fail(fault, eip);
    }
    result.value = eax;
    return result;
}

std::string CScriptCpu::EmulatorVersion()
{
    unsigned int major = 0, minor = 0;
    const unsigned int version = uc_version(&major, &minor);
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u", version >> 24 & 0xFF, version >> 16 & 0xFF, version >> 8 & 0xFF);
    return text;
}

const char* CScriptCpu::DescribeFault(EScriptFault fault)
{
    switch (fault) {
    case EScriptFault::None:
        return "no fault";
    case EScriptFault::MemoryAccess:
        return "invalid memory access";
    case EScriptFault::InvalidInstruction:
        return "invalid instruction";
    case EScriptFault::DivideByZero:
        return "division by zero";
    case EScriptFault::Interrupt:
        return "processor exception";
    case EScriptFault::BudgetExceeded:
        return "instruction budget exceeded";
    case EScriptFault::StackOverflow:
        return "script stack overflow";
    case EScriptFault::NestingTooDeep:
        return "script calls nested too deeply";
    case EScriptFault::BadTarget:
        return "call to an invalid address";
    case EScriptFault::NativeFailed:
        return "native failed";
    case EScriptFault::EmulatorFailed:
        return "script processor failed";
    case EScriptFault::EngineFailure:
        return "script code the processor could not translate";
    }
    return "unknown fault";
}

std::string CScriptCpu::DescribeResult(const SScriptCallResult& result)
{
    if (result.Ok()) {
        return DescribeFault(result.fault);
    }
    char line[96];
    std::snprintf(line, sizeof line, "%s at 0x%08" PRIX32, DescribeFault(result.fault), result.faultAddress);
    return line;
}
