// Native dispatch through the registered table: script loops call the no-op native Nop (index 6) a million
// times, so each iteration measures the trap, the table look-up and the return to script code. Goal: 0.5 us a
// call or better.
#include "script/module_builder.h"
#include "script/native_registration.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "script/script_type.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kCalls = 1000000;
// One script call stays well inside the processor's instruction budget with this many native calls.
constexpr int32_t kScriptNativesCallsPerEntry = 100000;

// Function 0 (n): calls native 6 n times.
CScriptImage BuildLoop()
{
    CModuleBuilder b;
    b.SetInstanceSize(8);
    const auto entry = b.NewLabel(), loop = b.NewLabel(), done = b.NewLabel();
    b.Bind(entry);
    b.Emit(AsmIdPush, AsmReg(AsmEBX));
    b.Emit(AsmIdMov, AsmReg(AsmEBX), AsmMem(AsmESP, 12, 4));
    b.Bind(loop);
    b.Emit(AsmIdTest, AsmReg(AsmEBX), AsmReg(AsmEBX));
    b.JumpIf(4, done); // je
    b.CallNative(6);
    b.Emit(AsmIdDec, AsmReg(AsmEBX));
    b.Jump(loop);
    b.Bind(done);
    b.Emit(AsmIdPop, AsmReg(AsmEBX));
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmImm32(0));
    b.Emit(AsmIdRet, AsmImm(8));
    b.SetFunction(0, entry);
    CScriptImage image;
    b.Finish(image);
    return image;
}

void NativeDispatch(benchmark::State& state)
{
    ScriptNativeTable().Clear();
    RegisterScriptNatives();
    auto* module = new CScriptModule();
    module->CopyFrom(BuildLoop());
    if (!module->Link()) {
        module->Release();
        module = nullptr;
    }
    CScriptObject* instance = module ? CScriptObject::Create(module, nullptr) : nullptr;
    if (module)
        module->Release();
    if (instance == nullptr) {
        state.SkipWithError("the loop module did not load");
        return;
    }
    for (auto _ : state)
        for (int32_t done = 0; done < kCalls; done += kScriptNativesCallsPerEntry)
            benchmark::DoNotOptimize(instance->CallFunction1(0, kScriptNativesCallsPerEntry));
    state.SetItemsProcessed(state.iterations() * kCalls);
    state.counters["ns_per_call"] = benchmark::Counter(double(state.iterations()) * kCalls,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    CScriptObject::Destroy(instance);
    UnregisterScriptNatives();
}
BENCHMARK(NativeDispatch)->Unit(benchmark::kMillisecond);

} // namespace
