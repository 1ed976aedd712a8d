// A built module linked by hand and run on the script processor: branches, local calls, relocated data and native
// calls must all land where the builder meant them to.
#include "script/module_builder.h"
#include "script/script_cpu.h"

#include <gtest/gtest.h>

#include <vector>

namespace module_builder_run_test {

constexpr uint32_t NativeCombine = 2; // (a, b) -> a * 10 + b

class CombineHost : public IScriptNativeHost
{
public:
    uint32_t CallNative(CScriptCpu&, uint32_t index, const uint32_t* args, uint32_t argCount) override
    {
        ++calls;
        return index == NativeCombine && argCount == 2 ? args[0] * 10 + args[1] : 0xBAD;
    }
    int calls = 0;
};

struct LinkedModule
{
    uint32_t code = 0;
    uint32_t data = 0;
};

// Loads the module the way linking does: data references get the data block's address added, native call
// operands point at the natives.
bool Link(CScriptCpu& cpu, const CScriptImage& m, LinkedModule& out)
{
    out.code = cpu.AllocCode(static_cast<uint32_t>(m.code.size()));
    out.data = cpu.AllocData(static_cast<uint32_t>(m.staticData.size()));
    if (out.code == 0 || out.data == 0) {
        return false;
    }
    std::vector<uint8_t> code = m.code;
    auto add = [&code](uint32_t offset, uint32_t value) {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            word |= static_cast<uint32_t>(code[offset + i]) << (8 * i);
        }
        word += value;
        for (int i = 0; i < 4; ++i) {
            code[offset + i] = static_cast<uint8_t>(word >> (8 * i));
        }
    };
    for (uint32_t r : m.relocations) {
        add(r, out.data);
    }
    for (const SScriptNativeFixup& f : m.nativeFixups) {
        add(f.codeOffset, cpu.GetNativeAddress(f.nativeIndex) - (out.code + f.codeOffset + 4));
    }
    return cpu.WriteCode(out.code, code.data(), static_cast<uint32_t>(code.size())) &&
           cpu.Write(out.data, m.staticData.data(), static_cast<uint32_t>(m.staticData.size()));
}

TEST(ModuleBuilderRun, BuiltHandlerRunsOnTheScriptProcessor)
{
    CModuleBuilder b;
    const uint32_t counter = b.AddDword(100);
    const uint32_t greeting = b.AddText("hi");
    const auto handler = b.NewLabel();
    const auto addCounter = b.NewLabel();
    const auto loop = b.NewLabel();
    const auto loopDone = b.NewLabel();

    // handler(data, a, b): native(a, b) + counter, then counter += 1, then the result times 2 by a loop of
    // additions, plus the length word of the greeting.
    b.Bind(handler);
    b.Emit(AsmIdPush, AsmReg(AsmEBX));
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 16, 4)); // b, above the saved register, return, data, a
    b.Emit(AsmIdPush, AsmReg(AsmEAX));
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 16, 4)); // a, at the same offset after the push
    b.Emit(AsmIdPush, AsmReg(AsmEAX));
    b.CallNative(NativeCombine);
    b.Call(addCounter);
    b.LoadDataAddress(AsmECX, counter);
    b.Emit(AsmIdInc, AsmMem(AsmECX, 0, 4));
    b.Emit(AsmIdMov, AsmReg(AsmEBX), AsmReg(AsmEAX));
    b.Emit(AsmIdMov, AsmReg(AsmECX), AsmImm(1));
    b.Bind(loop);
    b.Emit(AsmIdCmp, AsmReg(AsmECX), AsmImm(0));
    b.JumpIf(AsmCondLE, loopDone);
    b.Emit(AsmIdAdd, AsmReg(AsmEAX), AsmReg(AsmEBX));
    b.Emit(AsmIdDec, AsmReg(AsmECX));
    b.Jump(loop);
    b.Bind(loopDone);
    b.LoadDataAddress(AsmEDX, greeting);
    b.Emit(AsmIdAdd, AsmReg(AsmEAX), AsmMem(AsmEDX, 0, 4));
    b.Emit(AsmIdPop, AsmReg(AsmEBX));
    b.Emit(AsmIdRet, AsmImm(12));

    b.Bind(addCounter);
    const CAsmOperand add[2] = {AsmReg(AsmEAX), AsmAbs(static_cast<int32_t>(counter), 4)};
    b.EmitDataRef(AsmIdAdd, 1, 2, add);
    b.Emit(AsmIdRet);

    b.SetEvent(0, handler);
    CScriptImage m;
    ASSERT_TRUE(b.Finish(m)) << b.GetError();

    CScriptCpu cpu;
    ASSERT_TRUE(cpu.IsReady());
    CombineHost host;
    const uint8_t argWords[] = {0, 0, 2};
    ASSERT_TRUE(cpu.SetNatives(argWords, 3, &host));
    LinkedModule linked;
    ASSERT_TRUE(Link(cpu, m, linked));

    const uint32_t args[3] = {0, 4, 2};
    const SScriptCallResult first = cpu.Call(linked.code + m.eventRows[0].handler, args, 3);
    ASSERT_TRUE(first.Ok()) << CScriptCpu::DescribeResult(first);
    EXPECT_EQ(first.value, (42u + 100u) * 2u + 2u);
    const SScriptCallResult second = cpu.Call(linked.code + m.eventRows[0].handler, args, 3);
    ASSERT_TRUE(second.Ok()) << CScriptCpu::DescribeResult(second);
    EXPECT_EQ(second.value, (42u + 101u) * 2u + 2u); // the counter in static data went up
    EXPECT_EQ(host.calls, 2);
    uint32_t value = 0;
    ASSERT_TRUE(cpu.ReadU32(linked.data + counter, value));
    EXPECT_EQ(value, 102u);
    std::string text;
    ASSERT_TRUE(cpu.ReadString(linked.data + greeting + 4, text));
    EXPECT_EQ(text, "hi");
}

// Offset 0 holds a breakpoint, so a call through an empty table entry stops instead of running on.
TEST(ModuleBuilderRun, OffsetZeroStops)
{
    CModuleBuilder b;
    CScriptImage m;
    ASSERT_TRUE(b.Finish(m));
    CScriptCpu cpu;
    ASSERT_TRUE(cpu.IsReady());
    LinkedModule linked;
    linked.code = cpu.AllocCode(static_cast<uint32_t>(m.code.size()));
    ASSERT_NE(linked.code, 0u);
    ASSERT_TRUE(cpu.WriteCode(linked.code, m.code.data(), static_cast<uint32_t>(m.code.size())));
    const uint32_t arg = 0;
    EXPECT_FALSE(cpu.Call(linked.code, &arg, 1).Ok());
}

} // namespace
