#include "script/script_cpu.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/log.h"

namespace {

// Guest address map. Page 0 and everything not listed stay unmapped, so null and wild pointers fault.
// Every call starts with "jmp eax" here rather than at the handler: the emulator translates its start block anew
// on every start, so that block is kept tiny.
constexpr uint32_t kTrampoline = 0x00010000;
// Return address of every host call: a halt there ends the call. Stopping on a halt costs far less than the
// emulator's own stop address, which makes it translate code again on every start.
constexpr uint32_t kSentinel = 0x00010010;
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

constexpr uint32_t PageRound(uint64_t size)
{
    return static_cast<uint32_t>((size + CScriptCpu::kPageSize - 1) & ~uint64_t(CScriptCpu::kPageSize - 1));
}

struct SFrame
{
    EScriptFault fault = EScriptFault::None;
    uint32_t faultAddress = 0;
    uint32_t memoryAddress = 0; // last invalid access seen by the memory hook
};

} // namespace

struct CScriptCpu::SImpl
{
    CScriptCpu* self = nullptr;
    uc_engine* uc = nullptr;
    uc_hook trapHook = 0;
    std::recursive_mutex lock;

    // Natives.
    std::vector<uint8_t> nativeArgs;
    IScriptNativeHost* host = nullptr;
    uint32_t trapMapped = 0;

    // Calls.
    std::vector<SFrame> frames;
    std::array<uc_context*, kMaxDepth> contexts{};
    uint64_t budget = kDefaultBudget;
    int64_t blocksLeft = 0;

    // Memory: code blocks by start (size in bytes asked, pages mapped), heap blocks and free ranges.
    struct SCode
    {
        uint32_t size;
        uint32_t mapped;
    };
    std::map<uint32_t, SCode> code;
    uint32_t codeNext = kCodeBase;
    std::map<uint32_t, uint32_t> heapUsed;
    std::map<uint32_t, uint32_t> heapFree;
    uint32_t heapMapped = kHeapBase;

    ~SImpl()
    {
        for (uc_context* context : contexts) {
            if (context) {
                uc_context_free(context);
            }
        }
        if (uc) {
            uc_close(uc);
        }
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
        auto it = code.upper_bound(address);
        if (it == code.begin()) {
            return nullptr;
        }
        --it;
        if (uint64_t(address) + size > uint64_t(it->first) + it->second.mapped) {
            return nullptr;
        }
        return &it->second;
    }

    bool GrowHeap(uint32_t atLeast)
    {
        const uint64_t grow = std::max<uint64_t>(kHeapGrow, PageRound(atLeast));
        if (uint64_t(heapMapped) + grow > kHeapEnd) {
            return false;
        }
        if (uc_mem_map(uc, heapMapped, grow, UC_PROT_READ | UC_PROT_WRITE) != UC_ERR_OK) {
            return false;
        }
        AddFree(heapMapped, static_cast<uint32_t>(grow));
        heapMapped += static_cast<uint32_t>(grow);
        return true;
    }

    // Inserts a free range, merging it with its neighbours.
    void AddFree(uint32_t address, uint32_t size)
    {
        auto next = heapFree.lower_bound(address);
        if (next != heapFree.end() && address + size == next->first) {
            size += next->second;
            next = heapFree.erase(next);
        }
        if (next != heapFree.begin()) {
            auto prev = std::prev(next);
            if (prev->first + prev->second == address) {
                prev->second += size;
                return;
            }
        }
        heapFree.emplace(address, size);
    }

    bool Zero(uint32_t address, uint32_t size)
    {
        static const std::array<uint8_t, 4096> zeros{};
        while (size) {
            const uint32_t n = std::min<uint32_t>(size, zeros.size());
            if (uc_mem_write(uc, address, zeros.data(), n) != UC_ERR_OK) {
                return false;
            }
            address += n;
            size -= n;
        }
        return true;
    }

    bool ResetProcessorState()
    {
        static uint32_t flags = 0x00000002;  // only the bit that always reads as 1
        static uint16_t fpuControl = 0x037F; // as after FNINIT: all exceptions masked, extended precision
        static uint16_t fpuStatus = 0;
        static uint16_t fpuTags = 0xFFFF;    // every register empty
        static uint32_t sseControl = 0x1F80; // all exceptions masked, round to nearest
        static int regs[] = {UC_X86_REG_EFLAGS, UC_X86_REG_FPCW, UC_X86_REG_FPSW, UC_X86_REG_FPTAG, UC_X86_REG_MXCSR};
        static void* const values[] = {&flags, &fpuControl, &fpuStatus, &fpuTags, &sseControl};
        return uc_reg_write_batch(uc, regs, values, 5) == UC_ERR_OK;
    }

    static void OnTrap(uc_engine*, uint64_t address, uint32_t, void* user)
    {
        static_cast<SImpl*>(user)->Trap(static_cast<uint32_t>(address));
    }

    void Trap(uint32_t address)
    {
        const uint32_t offset = address - kTrapBase;
        const uint32_t index = offset / kTrapSlot;
        if (offset % kTrapSlot != 0 || index >= nativeArgs.size()) {
            Fail(EScriptFault::BadTarget, address);
            return;
        }
        const uint32_t argCount = nativeArgs[index];
        std::array<uint32_t, kMaxNativeArgs> args{};
        uint32_t esp = 0;
        uc_reg_read(uc, UC_X86_REG_ESP, &esp);
        // The return address lies at ESP, the first argument above it.
        if (argCount &&
            (!IsReadable(esp + 4, argCount * 4) || uc_mem_read(uc, esp + 4, args.data(), argCount * 4) != UC_ERR_OK)) {
            Fail(EScriptFault::MemoryAccess, esp + 4);
            return;
        }
        uint32_t result = 0;
        if (host) {
            try {
                result = host->CallNative(*self, index, args.data(), argCount);
            } catch (...) {
                Fail(EScriptFault::NativeFailed, address);
                return;
            }
        }
        // The trap's own "ret 4n" pops the arguments and returns to the caller.
        uc_reg_write(uc, UC_X86_REG_EAX, &result);
    }

    static void OnBlock(uc_engine*, uint64_t address, uint32_t, void* user)
    {
        SImpl* impl = static_cast<SImpl*>(user);
        if (--impl->blocksLeft < 0) {
            impl->Fail(EScriptFault::BudgetExceeded, static_cast<uint32_t>(address));
        }
    }

    static void OnInterrupt(uc_engine*, uint32_t number, void* user)
    {
        SImpl* impl = static_cast<SImpl*>(user);
        const EScriptFault fault = number == 0   ? EScriptFault::DivideByZero
                                   : number == 6 ? EScriptFault::InvalidInstruction
                                                 : EScriptFault::Interrupt;
        impl->Fail(fault, impl->Eip());
    }

    static bool OnBadMemory(uc_engine*, uc_mem_type, uint64_t address, int, int64_t, void* user)
    {
        SImpl* impl = static_cast<SImpl*>(user);
        if (SFrame* frame = impl->Frame()) {
            frame->memoryAddress = static_cast<uint32_t>(address);
        }
        return false;
    }

    bool Start()
    {
        if (uc_open(UC_ARCH_X86, UC_MODE_32, &uc) != UC_ERR_OK) {
            uc = nullptr;
            return false;
        }
        std::array<uint8_t, kPageSize> page{};
        std::fill(page.begin(), page.end(), 0xCC); // int3: faults if ever reached
        page[0] = 0xFF;                            // jmp eax
        page[1] = 0xE0;
        page[kSentinel - kTrampoline] = 0xF4; // hlt
        uc_hook hook = 0;
        if (uc_mem_map(uc, kTrampoline, kPageSize, UC_PROT_READ | UC_PROT_EXEC) != UC_ERR_OK ||
            uc_mem_write(uc, kTrampoline, page.data(), page.size()) != UC_ERR_OK ||
            uc_mem_map(uc, kStackBase, kStackTop - kStackBase, UC_PROT_READ | UC_PROT_WRITE) != UC_ERR_OK ||
            uc_hook_add(uc, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&OnBlock), this, 1, 0) != UC_ERR_OK ||
            uc_hook_add(uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&OnInterrupt), this, 1, 0) != UC_ERR_OK ||
            uc_hook_add(uc, &hook, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(&OnBadMemory), this, 1, 0) !=
                UC_ERR_OK) {
            uc_close(uc);
            uc = nullptr;
            return false;
        }
        return true;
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
        uc_mem_unmap(s.uc, kTrapBase, s.trapMapped);
        uc_ctl_remove_cache(s.uc, uint64_t(kTrapBase), uint64_t(kTrapBase) + s.trapMapped);
        s.trapMapped = 0;
    }
    s.nativeArgs.clear();
    s.host = host;
    if (count == 0) {
        return true;
    }
    // Each trap is "ret 4n" (or "ret"); the hook on the trap range runs the native just before it.
    const uint32_t mapped = PageRound(uint64_t(count) * kTrapSlot);
    std::vector<uint8_t> traps(mapped, 0xCC);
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
    if (uc_mem_map(s.uc, kTrapBase, mapped, UC_PROT_READ | UC_PROT_EXEC) != UC_ERR_OK) {
        return false;
    }
    s.trapMapped = mapped;
    if (uc_mem_write(s.uc, kTrapBase, traps.data(), traps.size()) != UC_ERR_OK ||
        uc_hook_add(s.uc, &s.trapHook, UC_HOOK_CODE, reinterpret_cast<void*>(&SImpl::OnTrap), &s, uint64_t(kTrapBase),
                    uint64_t(kTrapBase) + mapped - 1) != UC_ERR_OK) {
        uc_mem_unmap(s.uc, kTrapBase, mapped);
        s.trapMapped = 0;
        s.trapHook = 0;
        return false;
    }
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
    const uint32_t mapped = PageRound(size);
    // Code addresses are never reused (and a page is left unmapped after each block), so no translation of freed
    // code can ever run again.
    if (uint64_t(s.codeNext) + mapped + kPageSize > kCodeEnd) {
        return 0;
    }
    const uint32_t address = s.codeNext;
    if (uc_mem_map(s.uc, address, mapped, UC_PROT_READ | UC_PROT_EXEC) != UC_ERR_OK) {
        return 0;
    }
    s.codeNext += mapped + kPageSize;
    s.code.emplace(address, SImpl::SCode{size, mapped});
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
        s.AddFree(it->first, it->second);
        s.heapUsed.erase(it);
        return;
    }
    if (auto it = s.code.find(address); it != s.code.end()) {
        uc_mem_unmap(s.uc, address, it->second.mapped);
        uc_ctl_remove_cache(s.uc, uint64_t(address), uint64_t(address) + it->second.mapped);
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
    return size == 0 || uc_mem_write(s.uc, address, data, size) == UC_ERR_OK;
}

bool CScriptCpu::Read(uint32_t address, void* out, uint32_t size) const
{
    const SImpl& s = *m_impl;
    if (!s.uc || (size && !out) || !s.IsReadable(address, size)) {
        return false;
    }
    return size == 0 || uc_mem_read(s.uc, address, out, size) == UC_ERR_OK;
}

bool CScriptCpu::Write(uint32_t address, const void* data, uint32_t size)
{
    const SImpl& s = *m_impl;
    if (!s.uc || (size && !data) || !s.IsWritable(address, size)) {
        return false;
    }
    return size == 0 || uc_mem_write(s.uc, address, data, size) == UC_ERR_OK;
}

bool CScriptCpu::ReadU32(uint32_t address, uint32_t& value) const
{
    uint8_t bytes[4];
    if (!Read(address, bytes, 4)) {
        return false;
    }
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

bool CScriptCpu::WriteU32(uint32_t address, uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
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
        // Compiled code expects what a freshly started process gives it: clear flags (direction, trap) and the
        // x87 and SSE units in their initial state. A call that faulted, or a script that misbehaved, must not
        // leave another setting for the next call (the emulator itself starts with x87 exceptions unmasked and
        // single precision).
        if (!s.ResetProcessorState()) {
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
    uc_mem_write(s.uc, esp, frame, frameSize);
    uc_reg_write(s.uc, UC_X86_REG_ESP, &esp);
    uc_reg_write(s.uc, UC_X86_REG_EAX, &address);

    s.frames.emplace_back();
    const uc_err err = uc_emu_start(s.uc, kTrampoline, 0, 0, 0);
    const SFrame done = s.frames.back();
    s.frames.pop_back();
    uint32_t eax = 0;
    uc_reg_read(s.uc, UC_X86_REG_EAX, &eax);
    const uint32_t eip = s.Eip();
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
    if (eip != kSentinel + 1) {
        // Stopped elsewhere: a budget stop in a nested call, a jump to address 0 (the emulator's stop address when
        // none is given) or a halt instruction of the script's own.
        const EScriptFault fault = s.blocksLeft < 0 ? EScriptFault::BudgetExceeded
                                   : eip == 0       ? EScriptFault::MemoryAccess
                                                    : EScriptFault::Interrupt;
        return fail(fault, eip);
    }
    result.value = eax;
    return result;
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
