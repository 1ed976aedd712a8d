// The sandboxed 32-bit x86 processor that runs compiled script code.
//
// Module code never runs natively: it runs here, in a private 32-bit address space (one per game). The host calls
// a handler with 32-bit argument words by the scripts' convention (arguments pushed last to first, the callee pops
// them, the result in EAX); natives are trap addresses that hand their index and argument words to the host and
// pop them the same way. Guest code runs at user privilege and every outermost call starts from the same clean
// processor state. A guest fault or a budget overrun ends that call with a fault result; the host goes on.
// So does code the emulator itself aborts on: the emulator is restarted over the same guest memory.
// Nothing outside script_cpu.cpp depends on the emulator behind this interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CScriptCpu;

enum class EScriptFault : uint8_t {
    None,
    MemoryAccess, // read, write or fetch of memory that is not mapped or not allowed
    InvalidInstruction,
    DivideByZero,
    Interrupt,      // any other processor exception or software interrupt
    BudgetExceeded, // the instruction budget of the outermost call ran out
    StackOverflow,  // no room left on the guest stack for a nested call
    NestingTooDeep,
    BadTarget,      // a call to address 0 or into the middle of a native's trap
    NativeFailed,   // a native threw instead of answering
    EmulatorFailed, // the emulator itself could not start or ended for an unknown reason
    EngineFailure,  // the emulator aborted translating the code; it is restarted, memory kept
};

struct SScriptCallResult
{
    uint32_t value = 0; // EAX when the call returned; 0 after a fault
    EScriptFault fault = EScriptFault::None;
    uint32_t faultAddress = 0; // where the fault happened: the accessed address for memory faults, else EIP

    bool Ok() const { return fault == EScriptFault::None; }
};

// The host side of the natives. Natives run synchronously inside the script's call and may call back into script
// code through the CPU they are given. They must not throw (a throw ends the script call with NativeFailed).
class IScriptNativeHost
{
public:
    virtual uint32_t CallNative(CScriptCpu& cpu, uint32_t index, const uint32_t* args, uint32_t argCount) = 0;

protected:
    ~IScriptNativeHost() = default;
};

class CScriptCpu
{
public:
    static constexpr uint32_t kPageSize = 0x1000;
    static constexpr uint32_t kMaxNativeArgs = 32;
    static constexpr uint32_t kMaxNatives = 0x10000;
    static constexpr uint32_t kMaxDepth = 32;
    // Counted in executed basic blocks (a few instructions each), which keeps the count nearly free and makes an
    // overrun end at the same place on every machine. A handler that needs millions of blocks is already far too
    // slow for a game tick; a runaway loop that stores to memory reaches this budget in about a second.
    static constexpr uint64_t kDefaultBudget = 2'000'000;

    CScriptCpu();
    ~CScriptCpu();
    CScriptCpu(const CScriptCpu&) = delete;
    CScriptCpu& operator=(const CScriptCpu&) = delete;

    // False when the emulator could not be started; every call then fails with EmulatorFailed.
    bool IsReady() const;

    // Lays out one trap per native; argWords[i] is the number of 32-bit words native i pops. Replaces an earlier
    // table. False (and no table) when the count or an argument count is beyond the limits.
    bool SetNatives(const uint8_t* argWords, uint32_t count, IScriptNativeHost* host);
    uint32_t GetNativeCount() const;
    // Guest address of native i's trap, what a linked call instruction targets; 0 for an index beyond the table.
    uint32_t GetNativeAddress(uint32_t index) const;

    // Guest memory. Code lives on read-and-execute pages of its own, filled once by WriteCode; data blocks are
    // zeroed, 16-byte aligned and writable. Both give 0 when the space is exhausted or the size is 0.
    uint32_t AllocCode(uint32_t size);
    uint32_t AllocData(uint32_t size);
    // Frees a block from AllocCode or AllocData; unknown addresses are ignored. Callers free code only while no
    // call runs it.
    void Free(uint32_t address);
    bool WriteCode(uint32_t address, const void* data, uint32_t size);

    // Bounds-checked access for the host: false, with nothing copied, when any byte lies outside mapped guest
    // memory (or, for writes, outside writable data).
    bool Read(uint32_t address, void* out, uint32_t size) const;
    bool Write(uint32_t address, const void* data, uint32_t size);
    bool ReadU32(uint32_t address, uint32_t& value) const;
    bool WriteU32(uint32_t address, uint32_t value);
    bool IsWritable(uint32_t address, uint32_t size) const;
    // Reads a zero-terminated text; false when it runs into unmapped memory or is longer than maxLength.
    bool ReadString(uint32_t address, std::string& out, uint32_t maxLength = 4096) const;

    // Calls guest code at address with the given argument words and answers its EAX. Re-entrant: natives may call
    // back into script code, up to kMaxDepth levels; the instruction budget is shared by a call and every call
    // nested in it.
    SScriptCallResult Call(uint32_t address, const uint32_t* args, uint32_t argCount);
    void SetBudget(uint64_t blocks);
    uint64_t GetBudget() const;
    // Number of calls running now (0 between calls).
    uint32_t GetDepth() const;

    // Version of the emulator library in use, e.g. "2.1.1".
    static std::string EmulatorVersion();

    static const char* DescribeFault(EScriptFault fault);
    // One line for a script error report, e.g. "invalid memory access at 0x12345678".
    static std::string DescribeResult(const SScriptCallResult& result);

    struct SImpl;

private:
    std::unique_ptr<SImpl> m_impl;
};
