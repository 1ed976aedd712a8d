// A module made by the module builder goes through its file bytes, the image reader and validation, and is then
// linked into the script processor from the image: handlers call natives, natives call back into the module, and
// faults end only the call that made them.
#include "foundation/memory_stream.h"
#include "script/module_builder.h"
#include "script/script_cpu.h"
#include "script/script_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace script_cpu_module_test {

constexpr uint32_t kNativeMix = 5;      // (a, b, c) -> a + 16 b + 256 c
constexpr uint32_t kNativeCallBack = 9; // (x) -> the module's function 0 called with x, plus 1000

struct SLinked
{
    uint32_t code = 0;
    uint32_t data = 0;
    uint32_t instance = 0;
};

// Reads a module image from its file bytes, validated as the loader does.
bool ReadValidated(const std::vector<uint8_t>& file, CScriptImage& image)
{
    std::vector<uint8_t> bytes = file;
    void* block = bytes.data();
    int32_t size = static_cast<int32_t>(bytes.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    std::string error;
    const bool ok = image.ReadImage(stream, error) && image.Validate(kScriptNativeCount, error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

// Links the image into guest memory: data references relocated, native calls pointed at the traps.
bool Link(CScriptCpu& cpu, const CScriptImage& image, SLinked& out)
{
    out.code = cpu.AllocCode(static_cast<uint32_t>(image.code.size()));
    out.data = cpu.AllocData(static_cast<uint32_t>(std::max<size_t>(image.staticData.size(), 1)));
    out.instance = cpu.AllocData(image.instanceSize);
    if (!out.code || !out.data || !out.instance) {
        return false;
    }
    std::vector<uint8_t> code = image.code;
    auto add = [&](uint32_t at, uint32_t value) {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            word |= uint32_t(code[at + i]) << (8 * i);
        }
        word += value;
        for (int i = 0; i < 4; ++i) {
            code[at + i] = static_cast<uint8_t>(word >> (8 * i));
        }
    };
    for (uint32_t r : image.relocations) {
        add(r, out.data);
    }
    for (const SScriptNativeFixup& f : image.nativeFixups) {
        add(f.codeOffset, cpu.GetNativeAddress(f.nativeIndex) - (out.code + f.codeOffset + 4));
    }
    return cpu.WriteCode(out.code, code.data(), uint32_t(code.size())) &&
           cpu.Write(out.data, image.staticData.data(), uint32_t(image.staticData.size()));
}

class CHost : public IScriptNativeHost
{
public:
    uint32_t function0 = 0;
    uint32_t instance = 0;
    std::vector<uint32_t> mixed;
    SScriptCallResult nested;

    uint32_t CallNative(CScriptCpu& cpu, uint32_t index, const uint32_t* args, uint32_t) override
    {
        if (index == kNativeMix) {
            mixed.assign(args, args + 3);
            return args[0] + 16 * args[1] + 256 * args[2];
        }
        if (index == kNativeCallBack) {
            const uint32_t words[] = {instance, args[0]};
            nested = cpu.Call(function0, words, 2);
            return nested.value + 1000;
        }
        return 0;
    }
};

TEST(ScriptCpuModule, BuiltModuleCallsNativesAndIsCalledBackThroughTheImage)
{
    CModuleBuilder b;
    b.SetInstanceSize(16);
    const uint32_t bonus = b.AddDword(40000);
    const auto event2 = b.NewLabel();
    const auto event3 = b.NewLabel();
    const auto function0 = b.NewLabel();
    const auto state0 = b.NewLabel();

    // event 2 (data, a, b, c): native mix (a, b, c) + the module's bonus word; ret 16
    b.Bind(event2);
    for (int i = 0; i < 3; ++i) { // c, b, a: each push moves the next argument to the same offset
        b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 16, 4));
        b.Emit(AsmIdPush, AsmReg(AsmEAX));
    }
    b.CallNative(kNativeMix);
    const CAsmOperand bonusOperands[] = {AsmReg(AsmEAX), AsmAbs(static_cast<int32_t>(bonus), 4)};
    b.EmitDataRef(AsmIdAdd, 1, 2, bonusOperands);
    b.Emit(AsmIdRet, AsmImm(16));

    // event 3 (data, x): native call-back (x) + 1; ret 8
    b.Bind(event3);
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 8, 4));
    b.Emit(AsmIdPush, AsmReg(AsmEAX));
    b.CallNative(kNativeCallBack);
    b.Emit(AsmIdInc, AsmReg(AsmEAX));
    b.Emit(AsmIdRet, AsmImm(8));

    // function 0 (data, x): data word 2 = x; x * 3; ret 8
    b.Bind(function0);
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 8, 4));
    b.Emit(AsmIdMov, AsmReg(AsmECX), AsmMem(AsmESP, 4, 4));
    b.Emit(AsmIdMov, AsmMem(AsmECX, 8, 4), AsmReg(AsmEAX));
    b.Emit(AsmIdLea, AsmReg(AsmEAX), AsmMemIndexed(AsmEAX, AsmEAX, 2, 0, 4));
    b.Emit(AsmIdRet, AsmImm(8));

    // state 0 (data): read through a null pointer.
    b.Bind(state0);
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmAbs(0, 4));
    b.Emit(AsmIdRet, AsmImm(4));

    b.AddState(state0);
    b.SetEvent(2, event2);
    b.SetEvent(3, event3);
    b.SetFunction(0, function0);
    CScriptImage built;
    ASSERT_TRUE(b.Finish(built)) << b.GetError();

    CScriptImage image;
    ASSERT_TRUE(ReadValidated(CModuleBuilder::WriteEco(built), image));
    ASSERT_EQ(image.eventRows.size(), 4u);

    CScriptCpu cpu;
    CHost host;
    std::vector<uint8_t> argWords(kScriptNativeCount, 0);
    argWords[kNativeMix] = 3;
    argWords[kNativeCallBack] = 1;
    ASSERT_TRUE(cpu.SetNatives(argWords.data(), kScriptNativeCount, &host));
    SLinked linked;
    ASSERT_TRUE(Link(cpu, image, linked));
    host.function0 = linked.code + image.functionHandlers[0];
    host.instance = linked.instance;

    const uint32_t three[] = {linked.instance, 1, 2, 3};
    SScriptCallResult r = cpu.Call(linked.code + image.eventRows[2].handler, three, 4);
    ASSERT_TRUE(r.Ok()) << CScriptCpu::DescribeResult(r);
    EXPECT_EQ(host.mixed, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(r.value, 1u + 32 + 768 + 40000);

    const uint32_t one[] = {linked.instance, 7};
    r = cpu.Call(linked.code + image.eventRows[3].handler, one, 2);
    ASSERT_TRUE(r.Ok()) << CScriptCpu::DescribeResult(r);
    EXPECT_TRUE(host.nested.Ok());
    EXPECT_EQ(r.value, 7u * 3 + 1000 + 1);
    uint32_t word2 = 0;
    ASSERT_TRUE(cpu.ReadU32(linked.instance + 8, word2));
    EXPECT_EQ(word2, 7u) << "the nested handler wrote the instance's data";

    // A faulting state handler ends its own call; the module keeps working.
    r = cpu.Call(linked.code + image.stateHandlers[0], &linked.instance, 1);
    EXPECT_EQ(r.fault, EScriptFault::MemoryAccess);
    EXPECT_EQ(r.faultAddress, 0u);
    r = cpu.Call(linked.code + image.eventRows[2].handler, three, 4);
    EXPECT_EQ(r.value, 1u + 32 + 768 + 40000);
}

} // namespace
