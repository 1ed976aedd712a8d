#include "script/script_cpu.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_TEST_ASAN 1
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Hand-assembled 32-bit code with labels for call targets; enough for the processor's own tests.
class CCode
{
public:
    uint32_t Here() const { return static_cast<uint32_t>(m_bytes.size()); }
    void Emit(std::initializer_list<int> bytes)
    {
        for (int b : bytes) {
            m_bytes.push_back(static_cast<uint8_t>(b));
        }
    }
    void Emit(const std::vector<int>& bytes)
    {
        for (int b : bytes) {
            m_bytes.push_back(static_cast<uint8_t>(b));
        }
    }
    // A short conditional jump (opcode) to a target bound later with BindShort.
    void JumpShort(int opcode)
    {
        Emit({opcode, 0});
        m_short.push_back(Here() - 1);
    }
    // Points every pending short jump here.
    void BindShort()
    {
        for (uint32_t at : m_short) {
            m_bytes[at] = static_cast<uint8_t>(Here() - (at + 1));
        }
        m_short.clear();
    }
    void Emit32(uint32_t v) { Emit({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}); }
    // push dword [esp + disp8]
    void PushArg(int disp) { Emit({0xFF, 0x74, 0x24, disp}); }
    void CallNative(uint32_t index)
    {
        Emit({0xE8});
        m_natives.push_back({Here(), index});
        Emit32(0);
    }
    void CallLocal(uint32_t target)
    {
        Emit({0xE8});
        m_locals.push_back({Here(), target});
        Emit32(0);
    }
    void Ret(int pop) { pop ? Emit({0xC2, pop, 0}) : Emit({0xC3}); }

    // Copies the code into the processor, binding native calls to their traps; answers the code's guest address.
    uint32_t Load(CScriptCpu& cpu)
    {
        const uint32_t base = cpu.AllocCode(Here());
        std::vector<uint8_t> bytes = m_bytes;
        auto patch = [&](uint32_t at, uint32_t target) {
            const uint32_t rel = target - (base + at + 4);
            for (int i = 0; i < 4; ++i) {
                bytes[at + i] = static_cast<uint8_t>(rel >> (8 * i));
            }
        };
        for (auto [at, index] : m_natives) {
            patch(at, cpu.GetNativeAddress(index));
        }
        for (auto [at, target] : m_locals) {
            patch(at, base + target);
        }
        EXPECT_TRUE(cpu.WriteCode(base, bytes.data(), Here()));
        return base;
    }

private:
    std::vector<uint8_t> m_bytes;
    std::vector<std::pair<uint32_t, uint32_t>> m_natives;
    std::vector<std::pair<uint32_t, uint32_t>> m_locals;
    std::vector<uint32_t> m_short;
};

// Natives given as host functions; records what each call saw.
class CNatives : public IScriptNativeHost
{
public:
    using Fn = std::function<uint32_t(CScriptCpu&, const uint32_t*)>;

    void Add(uint8_t argWords, Fn fn)
    {
        m_args.push_back(argWords);
        m_fns.push_back(std::move(fn));
    }
    bool Install(CScriptCpu& cpu) { return cpu.SetNatives(m_args.data(), uint32_t(m_args.size()), this); }

    uint32_t CallNative(CScriptCpu& cpu, uint32_t index, const uint32_t* args, uint32_t argCount) override
    {
        EXPECT_EQ(argCount, m_args[index]);
        return m_fns[index](cpu, args);
    }

private:
    std::vector<uint8_t> m_args;
    std::vector<Fn> m_fns;
};

SScriptCallResult Call(CScriptCpu& cpu, uint32_t address, std::initializer_list<uint32_t> args)
{
    std::vector<uint32_t> words(args);
    return cpu.Call(address, words.data(), uint32_t(words.size()));
}

TEST(ScriptCpu, HandlerCallsNativeWithThreeArgumentsInOrderAndBothPopTheirs)
{
    CScriptCpu cpu;
    ASSERT_TRUE(cpu.IsReady());
    CNatives natives;
    std::vector<uint32_t> seen;
    natives.Add(3, [&](CScriptCpu&, const uint32_t* a) {
        seen.assign(a, a + 3);
        return a[0] + a[1] * 16 + a[2] * 256;
    });
    ASSERT_TRUE(natives.Install(cpu));

    // handler(data, a, b, c): ebx = esp; push c, b, a; call native 0; eax += ebx - esp (0 when it popped 3 words);
    // ret 16 pops the data address and the three arguments.
    CCode code;
    code.Emit({0x53});       // push ebx (callee-saved)
    code.Emit({0x89, 0xE3}); // mov ebx, esp
    code.PushArg(0x14);      // c: 4 args above the saved ebx and return address
    code.PushArg(0x14);      // b
    code.PushArg(0x14);      // a
    code.CallNative(0);
    code.Emit({0x29, 0xE3}); // sub ebx, esp
    code.Emit({0x01, 0xD8}); // add eax, ebx
    code.Emit({0x5B});       // pop ebx
    code.Ret(16);
    const uint32_t handler = code.Load(cpu);

    SScriptCallResult r = Call(cpu, handler, {0x40000000, 1, 2, 3});
    ASSERT_TRUE(r.Ok()) << CScriptCpu::DescribeResult(r);
    EXPECT_EQ(r.value, 1u + 2 * 16 + 3 * 256);
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(cpu.GetDepth(), 0u);
    // A handler that popped wrongly would leave the guest stack off; repeated calls show it stays level.
    for (uint32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(Call(cpu, handler, {0, i, 0, 0}).value, i);
    }
}

TEST(ScriptCpu, EveryArgumentCountArrivesInOrder)
{
    CScriptCpu cpu;
    for (uint32_t n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        // handler(w1 .. wn): eax = wn * 65536 + w1 * 256 + w(n/2+1); ret 4n
        CCode code;
        code.Emit({0x8B, 0x44, 0x24, int(4 * n)});           // mov eax, [esp + 4n]
        code.Emit({0xC1, 0xE0, 0x08});                       // shl eax, 8
        code.Emit({0x03, 0x44, 0x24, 0x04});                 // add eax, [esp + 4]
        code.Emit({0xC1, 0xE0, 0x08});                       // shl eax, 8
        code.Emit({0x03, 0x44, 0x24, int(4 * (n / 2 + 1))}); // add eax, [esp + 4(n/2+1)]
        code.Ret(int(4 * n));
        const uint32_t address = code.Load(cpu);
        std::vector<uint32_t> words(n);
        for (uint32_t i = 0; i < n; ++i) {
            words[i] = i + 1;
        }
        for (int repeat = 0; repeat < 2; ++repeat) {
            const SScriptCallResult r = cpu.Call(address, words.data(), n);
            ASSERT_TRUE(r.Ok()) << CScriptCpu::DescribeResult(r);
            EXPECT_EQ(r.value, n * 65536 + 256 + (n / 2 + 1));
        }
    }
}

TEST(ScriptCpu, NativeCallsBackIntoModuleCodeAndCallerRegistersSurvive)
{
    CScriptCpu cpu;
    CNatives natives;
    uint32_t inner = 0;
    std::vector<uint32_t> depths;
    // native 0 (one argument): calls inner(data, x) in the module and answers its result + 1000.
    natives.Add(1, [&](CScriptCpu& c, const uint32_t* a) {
        depths.push_back(c.GetDepth());
        const uint32_t args[] = {0, a[0]};
        const SScriptCallResult r = c.Call(inner, args, 2);
        EXPECT_TRUE(r.Ok()) << CScriptCpu::DescribeResult(r);
        return r.value + 1000;
    });
    natives.Add(0, [&](CScriptCpu& c, const uint32_t*) {
        depths.push_back(c.GetDepth());
        return 7u;
    });
    ASSERT_TRUE(natives.Install(cpu));

    CCode code;
    // inner(data, x): esi = 0xBAD (clobbers the outer's esi); eax = x * 2 + native 1 (); ret 8
    inner = code.Here();
    code.Emit({0xBE});
    code.Emit32(0xBAD);
    code.CallNative(1);
    code.Emit({0x8B, 0x4C, 0x24, 0x08}); // mov ecx, [esp+8]
    code.Emit({0x8D, 0x04, 0x48});       // lea eax, [eax + ecx*2]
    code.Ret(8);
    // outer(data, x): esi = 5; push x; call native 0; eax += esi; ret 8
    const uint32_t outer = code.Here();
    code.Emit({0xBE});
    code.Emit32(5);
    code.PushArg(8);
    code.CallNative(0);
    code.Emit({0x01, 0xF0}); // add eax, esi
    code.Ret(8);
    const uint32_t base = code.Load(cpu);
    inner += base;

    SScriptCallResult r = Call(cpu, base + outer, {0, 20});
    ASSERT_TRUE(r.Ok()) << CScriptCpu::DescribeResult(r);
    EXPECT_EQ(r.value, 20u * 2 + 7 + 1000 + 5);
    EXPECT_EQ(depths, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(cpu.GetDepth(), 0u);
}

// A native is handed kMaxNativeArgs words: its own, then zeros. A nested native must not disturb the words of the
// native it runs inside, and arguments pushed on a stack the script moved into its heap arrive as well.
TEST(ScriptCpu, NativeWordsPastTheCountReadZeroAcrossNestedCallsAndHeapStacks)
{
    CScriptCpu cpu;
    CNatives natives;
    uint32_t inner = 0;
    std::vector<uint32_t> outerBefore, outerAfter, nested, heap;
    const auto zeroFrom = [](const uint32_t* a, uint32_t first) {
        for (uint32_t k = first; k < CScriptCpu::kMaxNativeArgs; ++k)
            if (a[k] != 0)
                return false;
        return true;
    };
    natives.Add(4, [&](CScriptCpu& c, const uint32_t* a) {
        outerBefore.assign(a, a + 4);
        EXPECT_TRUE(zeroFrom(a, 4));
        const uint32_t args[] = {0};
        EXPECT_TRUE(c.Call(inner, args, 1).Ok());
        outerAfter.assign(a, a + 4);
        EXPECT_TRUE(zeroFrom(a, 4));
        return 0u;
    });
    natives.Add(1, [&](CScriptCpu&, const uint32_t* a) {
        nested.assign(a, a + 1);
        EXPECT_TRUE(zeroFrom(a, 1));
        return 0u;
    });
    natives.Add(2, [&](CScriptCpu&, const uint32_t* a) {
        heap.assign(a, a + 2);
        EXPECT_TRUE(zeroFrom(a, 2));
        return 0u;
    });
    ASSERT_TRUE(natives.Install(cpu));

    CCode code;
    // inner(data): native 1 (9); ret 4
    inner = code.Here();
    code.Emit({0x6A, 9});
    code.CallNative(1);
    code.Ret(4);
    // outer(data): native 0 (1, 2, 3, 4); ret 4
    const uint32_t outer = code.Here();
    for (int word : {4, 3, 2, 1})
        code.Emit({0x6A, word});
    code.CallNative(0);
    code.Ret(4);
    // moved(data, top): ecx = esp; esp = top; native 2 (0x22, 0x11); esp = ecx; ret 8
    const uint32_t moved = code.Here();
    code.Emit({0x89, 0xE1});             // mov ecx, esp
    code.Emit({0x8B, 0x64, 0x24, 0x08}); // mov esp, [esp+8]
    code.Emit({0x6A, 0x11});
    code.Emit({0x6A, 0x22});
    code.CallNative(2);
    code.Emit({0x89, 0xCC}); // mov esp, ecx
    code.Ret(8);
    const uint32_t base = code.Load(cpu);
    inner += base;

    // A native with more words first, so stale words would show in the one after it.
    ASSERT_TRUE(Call(cpu, base + outer, {0}).Ok());
    EXPECT_EQ(outerBefore, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(outerAfter, outerBefore);
    EXPECT_EQ(nested, (std::vector<uint32_t>{9}));
    const uint32_t block = cpu.AllocData(256);
    ASSERT_NE(block, 0u);
    const SScriptCallResult r = Call(cpu, base + moved, {0, block + 256});
    ASSERT_TRUE(r.Ok()) << CScriptCpu::DescribeResult(r);
    EXPECT_EQ(heap, (std::vector<uint32_t>{0x22, 0x11}));
    ASSERT_TRUE(Call(cpu, inner, {0}).Ok()); // after a native with more words
    EXPECT_EQ(nested, (std::vector<uint32_t>{9}));
}

// Each case is a small routine that must end its call with the given fault; a normal call must work afterwards.
struct SFaultCase
{
    const char* name;
    std::vector<int> bytes;
    EScriptFault fault;
    uint32_t address; // expected fault address, 0 when not checked
};

TEST(ScriptCpu, GuestFaultsEndTheCallAndTheHostGoesOn)
{
    const SFaultCase cases[] = {
        {"endless loop", {0xEB, 0xFE}, EScriptFault::BudgetExceeded, 0},
        {"wild read", {0xA1, 0x78, 0x56, 0x34, 0x12, 0xC3}, EScriptFault::MemoryAccess, 0x12345678},
        {"null write", {0xC7, 0x05, 0x10, 0, 0, 0, 1, 0, 0, 0, 0xC3}, EScriptFault::MemoryAccess, 0x10},
        {"write to own code", {0xE8, 0, 0, 0, 0, 0x58, 0xC6, 0x00, 0x90, 0xC3}, EScriptFault::MemoryAccess, 0},
        {"jump to null", {0x31, 0xC0, 0xFF, 0xE0}, EScriptFault::MemoryAccess, 0},
        {"division by zero", {0x31, 0xC9, 0xF7, 0xF1, 0xC3}, EScriptFault::DivideByZero, 0},
        {"invalid instruction", {0x0F, 0x0B}, EScriptFault::InvalidInstruction, 0},
        {"software interrupt", {0xCD, 0x80, 0xC3}, EScriptFault::Interrupt, 0},
        {"halt", {0xF4}, EScriptFault::Interrupt, 0},
        {"breakpoint", {0xCC}, EScriptFault::Interrupt, 0},
        {"runaway recursion", {0x81, 0xEC, 0, 0, 1, 0, 0xE8, 0xF5, 0xFF, 0xFF, 0xFF}, EScriptFault::MemoryAccess, 0},
        // Processor state that a script leaves behind must not reach the next call: a set trap flag would end
        // every later call, a set direction flag or another rounding mode would change what they compute.
        {"trap flag set", {0x9C, 0x81, 0x0C, 0x24, 0, 1, 0, 0, 0x9D, 0x90, 0xC3}, EScriptFault::Interrupt, 0},
        {"direction flag left set", {0xFD, 0x0F, 0x0B}, EScriptFault::InvalidInstruction, 0},
        {"rounding mode left changed",
         {0x68, 0x7F, 0x0C, 0, 0, 0xD9, 0x2C, 0x24, 0x0F, 0x0B},
         EScriptFault::InvalidInstruction,
         0},
        // Far transfers through a register: invalid instructions, though older emulators abort translating them
        // (an engine failure); either way only the call ends.
        {"far jump through a register", {0xFF, 0xEF, 0xC3}, EScriptFault::EngineFailure, 0},
        {"far call through a register", {0xFF, 0xD8, 0xC3}, EScriptFault::EngineFailure, 0},
    };
    CScriptCpu cpu;
    cpu.SetBudget(100000);
    // Answers 42 when the trap and direction flags are clear and the x87 control word is the default one.
    CCode good;
    good.Emit({0x9C, 0x58});                   // pushfd; pop eax
    good.Emit({0x25, 0x00, 0x05, 0x00, 0x00}); // and eax, TF | DF
    good.Emit({0x83, 0xEC, 0x04});             // sub esp, 4
    good.Emit({0xD9, 0x3C, 0x24});             // fnstcw [esp]
    good.Emit({0x0F, 0xB7, 0x0C, 0x24});       // movzx ecx, word [esp]
    good.Emit({0x83, 0xC4, 0x04});             // add esp, 4
    good.Emit({0x81, 0xF1, 0x7F, 0x03, 0, 0}); // xor ecx, 37Fh
    good.Emit({0x09, 0xC8});                   // or eax, ecx
    good.Emit({0x83, 0xC0, 0x2A});             // add eax, 42
    good.Ret(4);
    const uint32_t goodAddress = good.Load(cpu);
    for (const SFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCode code;
        for (int b : c.bytes) {
            code.Emit({b});
        }
        const uint32_t address = code.Load(cpu);
        const SScriptCallResult r = Call(cpu, address, {0});
        // Some processor exceptions surface as invalid instructions in the emulator; both end the call.
        if (c.fault == EScriptFault::Interrupt) {
            EXPECT_TRUE(r.fault == EScriptFault::Interrupt || r.fault == EScriptFault::InvalidInstruction)
                << CScriptCpu::DescribeResult(r);
        } else if (c.fault == EScriptFault::EngineFailure) {
            EXPECT_TRUE(r.fault == EScriptFault::EngineFailure || r.fault == EScriptFault::InvalidInstruction)
                << CScriptCpu::DescribeResult(r);
        } else {
            EXPECT_EQ(r.fault, c.fault) << CScriptCpu::DescribeResult(r);
        }
        EXPECT_EQ(r.value, 0u);
        if (c.address) {
            EXPECT_EQ(r.faultAddress, c.address);
        }
        EXPECT_EQ(cpu.GetDepth(), 0u);
        const SScriptCallResult after = Call(cpu, goodAddress, {0});
        EXPECT_TRUE(after.Ok()) << CScriptCpu::DescribeResult(after);
        EXPECT_EQ(after.value, 42u);
    }
}

TEST(ScriptCpu, FaultInNestedCallEndsOnlyThatCallButBudgetEndsTheWholeChain)
{
    CScriptCpu cpu;
    cpu.SetBudget(100000);
    CNatives natives;
    uint32_t target = 0;
    SScriptCallResult nested;
    natives.Add(0, [&](CScriptCpu& c, const uint32_t*) {
        const uint32_t data = 0;
        nested = c.Call(target, &data, 1);
        return 9u;
    });
    ASSERT_TRUE(natives.Install(cpu));

    CCode code;
    const uint32_t outer = code.Here();
    code.CallNative(0);
    code.Emit({0x83, 0xC0, 0x01}); // add eax, 1
    code.Ret(4);
    const uint32_t wild = code.Here();
    code.Emit({0xA1, 0x00, 0x00, 0x00, 0x00, 0xC2, 4, 0}); // mov eax, [0]
    const uint32_t loop = code.Here();
    code.Emit({0xEB, 0xFE});
    const uint32_t base = code.Load(cpu);

    target = base + wild;
    SScriptCallResult r = Call(cpu, base + outer, {0});
    EXPECT_EQ(nested.fault, EScriptFault::MemoryAccess);
    ASSERT_TRUE(r.Ok()) << CScriptCpu::DescribeResult(r);
    EXPECT_EQ(r.value, 10u);

    target = base + loop;
    r = Call(cpu, base + outer, {0});
    EXPECT_EQ(nested.fault, EScriptFault::BudgetExceeded);
    EXPECT_EQ(r.fault, EScriptFault::BudgetExceeded);
    EXPECT_EQ(cpu.GetDepth(), 0u);

    target = base + wild;
    EXPECT_EQ(Call(cpu, base + outer, {0}).value, 10u);
}

TEST(ScriptCpu, FaultAfterANestedCallReturnedKeepsItsKind)
{
    // A nested call that returned must leave no fault behind in the emulator: the caller's next fault would
    // otherwise be taken for a double fault.
    CScriptCpu cpu;
    CNatives natives;
    uint32_t target = 0;
    natives.Add(0, [&](CScriptCpu& c, const uint32_t*) {
        const uint32_t data = 0;
        const SScriptCallResult r = c.Call(target, &data, 1);
        EXPECT_TRUE(r.Ok()) << CScriptCpu::DescribeResult(r);
        return r.value;
    });
    ASSERT_TRUE(natives.Install(cpu));
    CCode code;
    const uint32_t outer = code.Here();
    code.CallNative(0);
    code.Emit({0x31, 0xC9, 0xF7, 0xF1}); // xor ecx, ecx; div ecx
    code.Ret(4);
    const uint32_t inner = code.Here();
    code.Emit({0xB8, 0x07, 0, 0, 0}); // mov eax, 7
    code.Ret(4);
    const uint32_t base = code.Load(cpu);
    target = base + inner;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const SScriptCallResult r = Call(cpu, base + outer, {0});
        EXPECT_EQ(r.fault, EScriptFault::DivideByZero) << CScriptCpu::DescribeResult(r);
        EXPECT_EQ(Call(cpu, target, {0}).value, 7u);
    }
}

// handler(data): stores 0x11223344 at data, ends its block, then runs the given bytes.
CCode StoreThenRun(std::initializer_list<int> bytes)
{
    CCode code;
    code.Emit({0x8B, 0x44, 0x24, 0x04});             // mov eax, [esp+4]
    code.Emit({0xC7, 0x00, 0x44, 0x33, 0x22, 0x11}); // mov dword [eax], 11223344h
    code.Emit({0xEB, 0x00});                         // jmp short next: the store runs before the rest is translated
    code.Emit(bytes);
    return code;
}

// The emulator aborts translating a locked bit test between registers (an invalid instruction): code it aborts on.
// Older versions abort on far transfers through a register as well.
constexpr std::initializer_list<int> kLockedBitTest = {0xF0, 0x0F, 0xA3, 0xC3, 0xC3};
constexpr std::initializer_list<int> kLockedBitSet = {0xF0, 0x0F, 0xAB, 0xC3, 0xC3};

// Whether this emulator build aborts on kLockedBitTest; later versions may not.
bool EmulatorAbortsOnLockedBitTest()
{
    CScriptCpu cpu;
    CCode code;
    code.Emit(kLockedBitTest);
    return Call(cpu, code.Load(cpu), {0}).fault == EScriptFault::EngineFailure;
}

TEST(ScriptCpu, CodeTheEmulatorAbortsOnEndsTheWholeCallAndMemoryNativesAndCodeSurvive)
{
    if (!EmulatorAbortsOnLockedBitTest()) {
        GTEST_SKIP() << "this emulator translates the locked bit test without aborting";
    }
    CScriptCpu cpu;
    cpu.SetBudget(100000);
    CNatives natives;
    uint32_t nestedTarget = 0;
    SScriptCallResult nested;
    SScriptCallResult again;
    uint32_t seenByNative = 0;
    // native 0 (data): calls nestedTarget(data) back in the module; once that broke the emulator, calls again.
    natives.Add(1, [&](CScriptCpu& c, const uint32_t* a) {
        const uint32_t data = a[0];
        nested = c.Call(nestedTarget, &data, 1);
        again = c.Call(nestedTarget, &data, 1);
        EXPECT_TRUE(c.ReadU32(data, seenByNative));
        return 5u;
    });
    natives.Add(1, [](CScriptCpu&, const uint32_t* a) { return a[0] * 3; });
    ASSERT_TRUE(natives.Install(cpu));

    CCode good; // good(data, x): answers native 1 (x)
    good.PushArg(8);
    good.CallNative(1);
    good.Ret(8);
    const uint32_t goodAddress = good.Load(cpu);
    CCode outer; // outer(data): native 0 (data) + 1
    outer.PushArg(4);
    outer.CallNative(0);
    outer.Emit({0x83, 0xC0, 0x01});
    outer.Ret(4);
    const uint32_t outerAddress = outer.Load(cpu);
    const uint32_t data = cpu.AllocData(16);
    ASSERT_NE(data, 0u);

    for (std::initializer_list<int> bad : {kLockedBitTest, kLockedBitSet}) {
        SCOPED_TRACE(bad.begin()[2]);
        const uint32_t badAddress = StoreThenRun(bad).Load(cpu);
        uint32_t value = 0;

        ASSERT_TRUE(cpu.WriteU32(data, 0));
        ASSERT_TRUE(cpu.WriteU32(data + 4, 0xAABBCCDD));
        SScriptCallResult r = Call(cpu, badAddress, {data});
        EXPECT_EQ(r.fault, EScriptFault::EngineFailure) << CScriptCpu::DescribeResult(r);
        EXPECT_EQ(r.value, 0u);
        EXPECT_EQ(cpu.GetDepth(), 0u);
        EXPECT_TRUE(cpu.ReadU32(data, value));
        EXPECT_EQ(value, 0x11223344u) << "the guest's store before the failure stays";
        EXPECT_TRUE(cpu.ReadU32(data + 4, value));
        EXPECT_EQ(value, 0xAABBCCDDu) << "the host's data stays";
        EXPECT_EQ(Call(cpu, goodAddress, {data, 7}).value, 21u);

        // Nested: the native's call fails, so does every further call it makes, and then the outer call.
        ASSERT_TRUE(cpu.WriteU32(data, 0));
        nestedTarget = badAddress;
        r = Call(cpu, outerAddress, {data});
        EXPECT_EQ(nested.fault, EScriptFault::EngineFailure) << CScriptCpu::DescribeResult(nested);
        EXPECT_EQ(again.fault, EScriptFault::EngineFailure) << CScriptCpu::DescribeResult(again);
        EXPECT_EQ(seenByNative, 0x11223344u);
        EXPECT_EQ(r.fault, EScriptFault::EngineFailure) << CScriptCpu::DescribeResult(r);
        EXPECT_EQ(cpu.GetDepth(), 0u);

        // The restarted processor runs old and new code, natives included, and nests again.
        EXPECT_EQ(Call(cpu, goodAddress, {data, 9}).value, 27u);
        nestedTarget = goodAddress;
        CCode fresh;
        fresh.Emit({0xB8});
        fresh.Emit32(77); // mov eax, 77
        fresh.Ret(4);
        nestedTarget = fresh.Load(cpu);
        r = Call(cpu, outerAddress, {data});
        ASSERT_TRUE(r.Ok()) << CScriptCpu::DescribeResult(r);
        EXPECT_EQ(r.value, 6u);
        EXPECT_EQ(nested.value, 77u);
    }
}

TEST(ScriptCpuDeathTest, AbortInsideANativeStillEndsTheProcess)
{
    // Recovering there would jump over the host's own frames; only the emulator's aborts are recovered.
    EXPECT_DEATH(
        {
            CScriptCpu cpu;
            CNatives natives;
            natives.Add(0, [](CScriptCpu&, const uint32_t*) -> uint32_t { std::abort(); });
            natives.Install(cpu);
            CCode code;
            code.CallNative(0);
            code.Ret(4);
            Call(cpu, code.Load(cpu), {0});
        },
        "");
}

TEST(ScriptCpu, RecursionThroughNativesStopsAtTheDepthLimit)
{
    CScriptCpu cpu;
    CNatives natives;
    uint32_t entry = 0;
    uint32_t deepest = 0;
    SScriptCallResult refused;
    natives.Add(0, [&](CScriptCpu& c, const uint32_t*) {
        deepest = std::max(deepest, c.GetDepth());
        const uint32_t data = 0;
        const SScriptCallResult r = c.Call(entry, &data, 1);
        if (!r.Ok()) {
            refused = r;
        }
        return r.value + 1;
    });
    ASSERT_TRUE(natives.Install(cpu));
    CCode code;
    code.CallNative(0);
    code.Ret(4);
    entry = code.Load(cpu);
    const SScriptCallResult r = Call(cpu, entry, {0});
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(refused.fault, EScriptFault::NestingTooDeep);
    EXPECT_EQ(deepest, CScriptCpu::kMaxDepth);
    EXPECT_EQ(r.value, CScriptCpu::kMaxDepth);
}

TEST(ScriptCpu, NativeThatThrowsEndsTheCall)
{
    CScriptCpu cpu;
    CNatives natives;
    natives.Add(2, [](CScriptCpu&, const uint32_t*) -> uint32_t { throw std::runtime_error("boom"); });
    ASSERT_TRUE(natives.Install(cpu));
    CCode code;
    code.Emit({0x6A, 1, 0x6A, 2});
    code.CallNative(0);
    code.Ret(4);
    const uint32_t address = code.Load(cpu);
    EXPECT_EQ(Call(cpu, address, {0}).fault, EScriptFault::NativeFailed);
}

TEST(ScriptCpu, BadTablesAndTargetsAreRefused)
{
    CScriptCpu cpu;
    CNatives natives;
    const uint8_t tooMany[] = {CScriptCpu::kMaxNativeArgs + 1};
    EXPECT_FALSE(cpu.SetNatives(tooMany, 1, &natives));
    EXPECT_EQ(cpu.GetNativeCount(), 0u);
    const uint8_t two[] = {0, 1};
    ASSERT_TRUE(cpu.SetNatives(two, 2, &natives));
    EXPECT_NE(cpu.GetNativeAddress(1), 0u);
    EXPECT_EQ(cpu.GetNativeAddress(2), 0u);
    EXPECT_EQ(Call(cpu, 0, {}).fault, EScriptFault::BadTarget);
    // Jumping into the middle of a trap is not a native call.
    EXPECT_EQ(Call(cpu, cpu.GetNativeAddress(1) + 1, {}).fault, EScriptFault::BadTarget);
    EXPECT_EQ(cpu.AllocCode(0), 0u);
    EXPECT_EQ(cpu.AllocData(0), 0u);
}

TEST(ScriptCpu, NativeWhoseArgumentsLieOutsideMemoryEndsTheCall)
{
    CScriptCpu cpu;
    CNatives natives;
    bool called = false;
    natives.Add(3, [&](CScriptCpu&, const uint32_t*) {
        called = true;
        return 0u;
    });
    ASSERT_TRUE(natives.Install(cpu));
    // The stack pointer moved to the last word of the stack: the return address fits, the arguments do not.
    CCode code;
    code.Emit({0xBC});
    code.Emit32(0xF0100000);
    code.CallNative(0);
    code.Ret(4);
    const uint32_t address = code.Load(cpu);
    const SScriptCallResult r = Call(cpu, address, {0});
    EXPECT_EQ(r.fault, EScriptFault::MemoryAccess) << CScriptCpu::DescribeResult(r);
    EXPECT_FALSE(called);
}

TEST(ScriptCpu, GuestMemoryHelpersStayInsideTheirBlocks)
{
    CScriptCpu cpu;
    const uint32_t a = cpu.AllocData(10);
    const uint32_t b = cpu.AllocData(100);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(a % 16, 0u);
    EXPECT_GE(b, a + 10);
    uint32_t v = 1;
    EXPECT_TRUE(cpu.ReadU32(b + 96, v));
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(cpu.WriteU32(a, 0xDEADBEEF));
    EXPECT_TRUE(cpu.ReadU32(a, v));
    EXPECT_EQ(v, 0xDEADBEEFu);
    // A freed block comes back zeroed.
    cpu.Free(a);
    EXPECT_EQ(cpu.AllocData(10), a);
    EXPECT_TRUE(cpu.ReadU32(a, v));
    EXPECT_EQ(v, 0u);

    EXPECT_FALSE(cpu.ReadU32(0, v));
    EXPECT_FALSE(cpu.ReadU32(0xFFFFFFFE, v));
    EXPECT_FALSE(cpu.WriteU32(0x12345678, 1));
    const uint32_t code = cpu.AllocCode(16);
    const uint8_t ret[] = {0xC3};
    EXPECT_TRUE(cpu.WriteCode(code, ret, 1));
    EXPECT_TRUE(cpu.ReadU32(code, v));
    EXPECT_FALSE(cpu.WriteU32(code, 0)) << "code is not writable through the data helpers";
    EXPECT_FALSE(cpu.WriteCode(b, ret, 1)) << "data is not code";
    EXPECT_FALSE(cpu.IsWritable(code, 4));
    cpu.Free(code);
    EXPECT_FALSE(cpu.ReadU32(code, v));

    std::string text;
    const char hello[] = "hello";
    ASSERT_TRUE(cpu.Write(b, hello, sizeof hello));
    EXPECT_TRUE(cpu.ReadString(b, text));
    EXPECT_EQ(text, "hello");
    EXPECT_FALSE(cpu.ReadString(b, text, 4)) << "longer than allowed";
    EXPECT_FALSE(cpu.ReadString(0x00000100, text));
}

TEST(ScriptCpu, TextWithoutTerminatorAtTheEndOfMemoryIsRefused)
{
    CScriptCpu cpu;
    const uint32_t block = cpu.AllocData(CScriptCpu::kPageSize);
    // Find the end of mapped data: the heap grows in whole pages, so fill up to the last mapped byte.
    uint32_t end = block;
    uint8_t byte = 0;
    while (cpu.Read(end, &byte, 1)) {
        end += CScriptCpu::kPageSize;
    }
    end &= ~(CScriptCpu::kPageSize - 1);
    const std::vector<char> fill(64, 'x');
    ASSERT_TRUE(cpu.Write(end - 64, fill.data(), 64));
    std::string text;
    EXPECT_FALSE(cpu.ReadString(end - 64, text, 1000));
    ASSERT_TRUE(cpu.WriteU32(end - 4, 0));
    EXPECT_TRUE(cpu.ReadString(end - 64, text, 1000));
    EXPECT_EQ(text.size(), 60u);
}

} // namespace

namespace {

TEST(ScriptCpu, OneThreadAfterAnotherMayUseTheSameProcessor)
{
    // Set-up scripts run on the main thread, game scripts on the tick thread, never at the same time.
    CScriptCpu cpu;
    CNatives natives;
    natives.Add(1, [](CScriptCpu&, const uint32_t* a) { return a[0] * 2; });
    ASSERT_TRUE(natives.Install(cpu));
    CCode code;
    code.PushArg(8);
    code.CallNative(0);
    code.Ret(8);
    const uint32_t handler = code.Load(cpu);
    EXPECT_EQ(Call(cpu, handler, {0, 4}).value, 8u);
    for (uint32_t round = 1; round <= 3; ++round) {
        uint32_t value = 0;
        std::thread other([&] { value = Call(cpu, handler, {0, round}).value; });
        other.join();
        EXPECT_EQ(value, round * 2);
        EXPECT_EQ(Call(cpu, handler, {0, round + 10}).value, (round + 10) * 2);
    }
}

} // namespace

namespace {

// Hostile code: each case must end only its own call, and the next call must find the processor as a fresh call
// does. `mayReturn` marks code that is allowed at user privilege (it only changes state the next call must not
// see); everything else must fault.
struct SHostileCase
{
    const char* name;
    std::vector<int> bytes;
    bool mayReturn;
};

// probe(data): checks what compiled code relies on and answers 42 when all of it holds: the data segments work
// (a string store through ES), the x87 and SSE units run (so CR0.TS is clear and SSE is enabled), flags, x87
// control and SSE control are the defaults.
CCode CleanStateProbe()
{
    CCode c;
    c.Emit({0x8B, 0x7C, 0x24, 0x04});       // mov edi, [esp+4]
    c.Emit({0xB8, 0x44, 0x33, 0x22, 0x11}); // mov eax, 11223344h
    c.Emit({0xAB});                         // stosd: through ES, and DF must be clear
    c.Emit({0x8B, 0x47, 0xFC});             // mov eax, [edi-4]: through DS
    c.Emit({0x3D, 0x44, 0x33, 0x22, 0x11}); // cmp eax, 11223344h
    c.JumpShort(0x75);                      // jne fail
    c.Emit({0xD9, 0xE8});                   // fld1
    c.Emit({0xDB, 0x1F});                   // fistp dword [edi]
    c.Emit({0x83, 0x3F, 0x01});             // cmp dword [edi], 1
    c.JumpShort(0x75);                      // jne fail
    c.Emit({0x0F, 0x57, 0xC0});             // xorps xmm0, xmm0
    c.Emit({0x0F, 0xAE, 0x1F});             // stmxcsr [edi]
    c.Emit({0x81, 0x3F, 0x80, 0x1F, 0, 0}); // cmp dword [edi], 1F80h
    c.JumpShort(0x75);                      // jne fail
    c.Emit({0xD9, 0x3F});                   // fnstcw [edi]
    c.Emit({0x66, 0x81, 0x3F, 0x7F, 0x03}); // cmp word [edi], 37Fh
    c.JumpShort(0x75);                      // jne fail
    c.Emit({0xDD, 0x7F, 0x04});             // fnstsw [edi+4]
    c.Emit({0x66, 0x83, 0x7F, 0x04, 0x00}); // cmp word [edi+4], 0: nothing pending, stack empty
    c.JumpShort(0x75);                      // jne fail
    c.Emit({0x9C, 0x58});                   // pushfd; pop eax
    c.Emit({0xA9, 0x00, 0x05, 0x00, 0x00}); // test eax, TF | DF
    c.JumpShort(0x75);                      // jne fail
    c.Emit({0x8C, 0xD8});                   // mov eax, ds
    c.Emit({0x8C, 0xC1});                   // mov ecx, es
    c.Emit({0x39, 0xC8});                   // cmp eax, ecx
    c.JumpShort(0x75);                      // jne fail
    c.Emit({0x8C, 0xD1});                   // mov ecx, ss
    c.Emit({0x39, 0xC8});                   // cmp eax, ecx
    c.JumpShort(0x75);                      // jne fail
    c.Emit({0x6A, 0x2A, 0x58});             // push 42; pop eax
    c.Ret(4);
    c.BindShort();
    c.Emit({0x31, 0xC0}); // fail: xor eax, eax
    c.Ret(4);
    return c;
}

} // namespace

TEST(ScriptCpu, HostileCodeEndsOnlyItsOwnCallAndLeavesNothingBehind)
{
    const SHostileCase cases[] = {
        // Privileged instructions: guest code runs at user privilege, so each faults.
        {"cli", {0xFA, 0xC2, 4, 0}, false},
        {"sti", {0xFB, 0xC2, 4, 0}, false},
        {"in from a port", {0xE4, 0x60, 0xC2, 4, 0}, false},
        {"out to a port", {0xE6, 0x60, 0xC2, 4, 0}, false},
        {"in through dx", {0xEC, 0xC2, 4, 0}, false},
        {"out through dx", {0xEE, 0xC2, 4, 0}, false},
        {"string out", {0x6E, 0xC2, 4, 0}, false},
        {"wrmsr", {0x0F, 0x30, 0xC2, 4, 0}, false},
        {"rdmsr", {0x0F, 0x32, 0xC2, 4, 0}, false},
        {"read cr0", {0x0F, 0x20, 0xC0, 0xC2, 4, 0}, false},
        {"set CR0.TS", {0x0F, 0x20, 0xC0, 0x83, 0xC8, 0x08, 0x0F, 0x22, 0xC0, 0xC2, 4, 0}, false},
        {"clts", {0x0F, 0x06, 0xC2, 4, 0}, false},
        {"clear CR4.OSFXSR", {0x31, 0xC0, 0x0F, 0x22, 0xE0, 0xC2, 4, 0}, false},
        {"write cr3", {0x31, 0xC0, 0x0F, 0x22, 0xD8, 0xC2, 4, 0}, false},
        {"write dr7", {0xB8, 0x01, 0x00, 0x00, 0x00, 0x0F, 0x23, 0xF8, 0xC2, 0x04, 0x00}, false},
        {"read dr6", {0x0F, 0x21, 0xF0, 0xC2, 4, 0}, false},
        {"lgdt", {0x8B, 0x44, 0x24, 0x04, 0x0F, 0x01, 0x10, 0xC2, 4, 0}, false},
        {"lidt", {0x8B, 0x44, 0x24, 0x04, 0x0F, 0x01, 0x18, 0xC2, 4, 0}, false},
        {"lldt", {0x31, 0xC0, 0x0F, 0x00, 0xD0, 0xC2, 4, 0}, false},
        {"ltr", {0x31, 0xC0, 0x0F, 0x00, 0xD8, 0xC2, 4, 0}, false},
        {"invlpg", {0x8B, 0x44, 0x24, 0x04, 0x0F, 0x01, 0x38, 0xC2, 4, 0}, false},
        {"wbinvd", {0x0F, 0x09, 0xC2, 4, 0}, false},
        {"hlt", {0xF4, 0xC2, 4, 0}, false},
        // The time-stamp counter differs between the machines of a game (CR4.TSD).
        {"rdtsc", {0x0F, 0x31, 0xC2, 4, 0}, false},
        {"rdtscp", {0x0F, 0x01, 0xF9, 0xC2, 4, 0}, false},
        {"sysenter", {0x0F, 0x34, 0xC2, 4, 0}, false},
        {"syscall", {0x0F, 0x05, 0xC2, 4, 0}, false},
        {"load a system selector into ss", {0x6A, 0x10, 0x17, 0xC2, 4, 0}, false},
        {"far return to system code", {0x6A, 0x08, 0x68, 0, 0, 1, 0, 0xCB}, false},
        {"far call through a register", {0xFF, 0xD8, 0xC2, 4, 0}, false},
        {"far jump through a register", {0xFF, 0xE8, 0xC2, 4, 0}, false},
        {"locked bit test between registers", {0xF0, 0x0F, 0xA3, 0xC3, 0xC2, 4, 0}, false},
        // State a user program may change; the next call must not see it.
        {"reload ds", {0x1E, 0x1F, 0xC2, 0x04, 0x00}, true},
        {"null es", {0x31, 0xC0, 0x8E, 0xC0, 0xC2, 4, 0}, true},
        {"null ds", {0x31, 0xC0, 0x8E, 0xD8, 0xC2, 4, 0}, true},
        {"null fs and gs", {0x31, 0xC0, 0x8E, 0xE0, 0x8E, 0xE8, 0xC2, 4, 0}, true},
        {"direction flag", {0xFD, 0xC2, 4, 0}, true},
        {"x87 exceptions unmasked, single precision",
         {0x68, 0x40, 0x00, 0, 0, 0xD9, 0x2C, 0x24, 0x58, 0xC2, 4, 0},
         true},
        {"SSE exceptions unmasked, flush to zero",
         {0x68, 0x00, 0x80, 0, 0, 0x0F, 0xAE, 0x14, 0x24, 0x58, 0xC2, 4, 0},
         true},
        {"x87 stack left full",
         {0xD9, 0xE8, 0xD9, 0xE8, 0xD9, 0xE8, 0xD9, 0xE8, 0xD9, 0xE8, 0xD9, 0xE8, 0xD9, 0xE8, 0xD9, 0xE8, 0xC2, 4, 0},
         true},
        {"x87 fault pending", {0xD9, 0xEE, 0xD9, 0xE8, 0xDE, 0xF1, 0xC2, 4, 0}, true},
    };
    CScriptCpu cpu;
    cpu.SetBudget(100000);
    const uint32_t probe = CleanStateProbe().Load(cpu);
    const uint32_t data = cpu.AllocData(64);
    ASSERT_NE(data, 0u);
    SScriptCallResult first = Call(cpu, probe, {data + 16});
    ASSERT_TRUE(first.Ok()) << CScriptCpu::DescribeResult(first);
    ASSERT_EQ(first.value, 42u);
    for (const SHostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCode code;
        code.Emit(c.bytes);
        const uint32_t address = code.Load(cpu);
        const SScriptCallResult r = Call(cpu, address, {data});
        if (!c.mayReturn) {
            EXPECT_FALSE(r.Ok()) << "ran at user privilege";
        }
        EXPECT_EQ(cpu.GetDepth(), 0u);
        // Twice: a fault must not turn the next fault into another kind either.
        for (int i = 0; i < 2; ++i) {
            const SScriptCallResult after = Call(cpu, probe, {data + 16});
            EXPECT_TRUE(after.Ok()) << CScriptCpu::DescribeResult(after);
            EXPECT_EQ(after.value, 42u);
        }
        cpu.Free(address);
    }
}

TEST(ScriptCpu, CpuidGivesEveryMachineTheSameFixedAnswer)
{
    CScriptCpu cpu;
    CCode code;
    code.Emit({0x53, 0x57});             // push ebx; push edi
    code.Emit({0x8B, 0x44, 0x24, 0x0C}); // mov eax, [esp+12]: the leaf
    code.Emit({0x8B, 0x7C, 0x24, 0x10}); // mov edi, [esp+16]: where the answer goes
    code.Emit({0x31, 0xC9});             // xor ecx, ecx
    code.Emit({0x0F, 0xA2});             // cpuid
    code.Emit({0x89, 0x07, 0x89, 0x5F, 0x04, 0x89, 0x4F, 0x08, 0x89, 0x57, 0x0C}); // eax, ebx, ecx, edx to [edi]
    code.Emit({0x5F, 0x5B, 0xC2, 8, 0});                                         // pop edi; pop ebx; ret 8
    const uint32_t address = code.Load(cpu);
    const uint32_t data = cpu.AllocData(16);
    ASSERT_NE(data, 0u);
    struct Case
    {
        uint32_t leaf;
        std::array<uint32_t, 4> answer;
    };
    const Case cases[] = {
        {0, {1, 0x746E6156, 0x74736575, 0x476C6572}},
        {1, {0x600, 0, 0, 0x07808101}},
        {2, {0, 0, 0, 0}},
        {0x80000000u, {0, 0, 0, 0}},
        {0x80000002u, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf);
        const SScriptCallResult r = Call(cpu, address, {c.leaf, data});
        ASSERT_TRUE(r.Ok()) << CScriptCpu::DescribeResult(r);
        std::array<uint32_t, 4> answer{};
        ASSERT_TRUE(cpu.Read(data, answer.data(), 16));
        EXPECT_EQ(answer, c.answer);
    }
    char vendor[13] = {};
    std::array<uint32_t, 4> answer{};
    ASSERT_TRUE(Call(cpu, address, {0, data}).Ok());
    ASSERT_TRUE(cpu.Read(data, answer.data(), 16));
    std::memcpy(vendor, &answer[1], 4);
    std::memcpy(vendor + 4, &answer[3], 4);
    std::memcpy(vendor + 8, &answer[2], 4);
    EXPECT_STREQ(vendor, "VantrelGuest");
}

TEST(ScriptCpu, FaultsKeepTheirKindCallAfterCall)
{
    // A fault the emulator handed to us stays "in flight" inside it; the next faults must not turn into double
    // faults or silent stops.
    CScriptCpu cpu;
    CCode code;
    code.Emit({0x31, 0xC9, 0xF7, 0xF1, 0xC3}); // xor ecx, ecx; div ecx
    const uint32_t address = code.Load(cpu);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Call(cpu, address, {0}).fault, EScriptFault::DivideByZero);
    }
}

TEST(ScriptCpu, ReleasedCodeSpaceIsUsedAgainWithoutStaleCode)
{
    CScriptCpu cpu;
    constexpr uint32_t kSize = 64 * 1024;
    auto load = [&](uint32_t value) {
        std::vector<uint8_t> bytes(kSize, 0xCC);
        bytes[0] = 0xB8; // mov eax, value; ret 4
        for (int i = 0; i < 4; ++i) {
            bytes[1 + i] = static_cast<uint8_t>(value >> (8 * i));
        }
        bytes[5] = 0xC2;
        bytes[6] = 4;
        bytes[7] = 0;
        const uint32_t address = cpu.AllocCode(kSize);
        EXPECT_NE(address, 0u);
        EXPECT_TRUE(cpu.WriteCode(address, bytes.data(), kSize));
        return address;
    };
    const uint32_t first = load(1);
    EXPECT_EQ(Call(cpu, first, {0}).value, 1u);
    cpu.Free(first);
    // Its translation must not answer for the new code at the same place.
    const uint32_t second = load(2);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Call(cpu, second, {0}).value, 2u);
    // Freed code no longer runs.
    cpu.Free(second);
    EXPECT_EQ(Call(cpu, second, {0}).fault, EScriptFault::MemoryAccess);
    // More links than the code space holds at once (about 11,500 of this size).
    for (uint32_t i = 0; i < 12000; ++i) {
        const uint32_t address = cpu.AllocCode(kSize);
        ASSERT_NE(address, 0u) << "link " << i;
        cpu.Free(address);
    }
    // Neighbouring releases merge into room for a larger block.
    const uint32_t a = cpu.AllocCode(kSize), b = cpu.AllocCode(kSize);
    cpu.Free(a);
    cpu.Free(b);
    EXPECT_EQ(cpu.AllocCode(2 * kSize), a);
}

namespace {

// Memory in use: under AddressSanitizer the allocator's own count (its quarantine keeps freed memory resident),
// else the resident size.
uint64_t MemoryInUse()
{
#ifdef VANTREL_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#endif
    FILE* file = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0, resident = 0;
    if (file) {
        if (std::fscanf(file, "%llu %llu", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(file);
    }
    return resident * 4096;
}

} // namespace

TEST(ScriptCpu, EmulatorRestartsCostNoMemory)
{
    if (!EmulatorAbortsOnLockedBitTest()) {
        GTEST_SKIP() << "this emulator translates the locked bit test without aborting";
    }
    CScriptCpu cpu;
    CCode bad;
    bad.Emit(kLockedBitTest);
    const uint32_t badAddress = bad.Load(cpu);
    CCode good;
    good.Emit({0xB8, 7, 0, 0, 0, 0xC2, 4, 0});
    const uint32_t goodAddress = good.Load(cpu);
    auto restart = [&] {
        EXPECT_EQ(Call(cpu, badAddress, {0}).fault, EScriptFault::EngineFailure);
        EXPECT_EQ(Call(cpu, goodAddress, {0}).value, 7u);
    };
    for (int i = 0; i < 20; ++i) {
        restart();
    }
    const uint64_t before = MemoryInUse();
    constexpr int kRestarts = 300;
    for (int i = 0; i < kRestarts; ++i) {
        restart();
    }
    const uint64_t after = MemoryInUse();
    const uint64_t grown = after > before ? after - before : 0;
    // An abandoned emulator kept about 3 MB; the emulator library itself keeps 32 bytes of each.
    EXPECT_LT(grown, uint64_t(kRestarts) * 4 * 1024) << grown / 1024 << " KiB more after " << kRestarts << " restarts";
}

TEST(ScriptCpu, RunsOnAnEmulatorWithoutTheSlowStorePath)
{
    // 2.0.x pays about 80 ns on every guest store; the build links 2.1.1 or newer, and the loader must find it
    // (not an older copy the system may hold under the same library name).
    const std::string version = CScriptCpu::EmulatorVersion();
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch), 3) << version;
    EXPECT_GE(major * 10000 + minor * 100 + patch, 20101u) << version;
}
