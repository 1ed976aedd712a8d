// The script runtime above the processor: a handler call through an instance (look-up, frame, fault check), a
// game tick of 2,000 scripted owners whose state handlers each make ten native calls, and the link of a large
// module, which happens once per file.
#include "script/module_builder.h"
#include "script/native_table.h"
#include "script/script_module.h"
#include "script/script_object.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

uint32_t Nop(const SScriptNativeCall&)
{
    return 0;
}

CScriptModule* LinkedModule(const CScriptImage& image)
{
    auto* module = new CScriptModule();
    module->CopyFrom(image);
    if (!module->Link()) {
        module->Release();
        return nullptr;
    }
    return module;
}

// Event 2 returns at once; state 0 calls native 0 ten times and sleeps for no tick.
CScriptModule* BenchModule()
{
    ScriptNativeTable().Clear();
    ScriptNativeTable().Add("Nop", 0, &Nop);
    CModuleBuilder b;
    b.SetInstanceSize(8);
    const auto event = b.NewLabel(), state = b.NewLabel();
    b.Bind(event);
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmImm32(1));
    b.Emit(AsmIdRet, AsmImm(4));
    b.Bind(state);
    for (int i = 0; i < 10; ++i)
        b.CallNative(0);
    b.Emit(AsmIdXor, AsmReg(AsmEAX), AsmReg(AsmEAX));
    b.Emit(AsmIdRet, AsmImm(4));
    b.SetEvent(2, event);
    b.AddState(state);
    CScriptImage image;
    b.Finish(image);
    return LinkedModule(image);
}

void BM_InstanceCallEvent(benchmark::State& state)
{
    CScriptModule* module = BenchModule();
    CScriptObject* instance = CScriptObject::Create(module, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(instance->CallEvent(2));
    CScriptObject::Destroy(instance);
    module->Release();
}
BENCHMARK(BM_InstanceCallEvent);

void BM_TickOf2000Owners(benchmark::State& state)
{
    CScriptModule* module = BenchModule();
    std::vector<CScriptObject*> instances;
    for (int i = 0; i < 2000; ++i)
        instances.push_back(CScriptObject::Create(module, nullptr));
    for (auto _ : state)
        for (CScriptObject* instance : instances)
            instance->RunState();
    for (CScriptObject* instance : instances)
        CScriptObject::Destroy(instance);
    module->Release();
    state.SetLabel("one tick: every owner's state handler with ten native calls");
}
BENCHMARK(BM_TickOf2000Owners)->Unit(benchmark::kMillisecond);

CScriptImage LargeImage()
{
    CScriptImage image;
    image.instanceSize = 8;
    image.code.assign(64 * 1024, 0x90);
    image.staticData.assign(16 * 1024, 0);
    for (uint32_t i = 0; i < 2000; ++i) {
        image.code[i * 32] = 0xE8;
        image.nativeFixups.push_back({i * 32 + 1, i % kScriptNativeCount});
        image.relocations.push_back(i * 32 + 8);
    }
    image.stateHandlers.push_back(0);
    return image;
}

void BM_Link64KModuleWith2000Fixups(benchmark::State& state)
{
    ScriptNativeTable().Clear();
    const CScriptImage image = LargeImage();
    for (auto _ : state) {
        CScriptModule* module = LinkedModule(image);
        if (module == nullptr) {
            state.SkipWithError("the module could not be linked");
            break;
        }
        benchmark::DoNotOptimize(module);
        module->Release();
    }
}
BENCHMARK(BM_Link64KModuleWith2000Fixups)->Unit(benchmark::kMillisecond);

// Links without end, as a long session loading and releasing modules does: the code space of a released module is
// used again, so the 100,000th link costs what the first did (the code space holds about 11,500 at once).
void BM_Link64KModule100000Times(benchmark::State& state)
{
    ScriptNativeTable().Clear();
    const CScriptImage image = LargeImage();
    constexpr int64_t kBucket = 10000;
    double firstBucket = 0, lastBucket = 0;
    int64_t done = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CScriptModule* module = LinkedModule(image);
        if (module == nullptr) {
            state.SkipWithError("the module could not be linked");
            break;
        }
        module->Release();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (done < kBucket) {
            firstBucket += seconds;
        }
        if (done >= state.max_iterations - kBucket) {
            lastBucket += seconds;
        }
        ++done;
    }
    state.counters["first_10k_ms_per_link"] = firstBucket * 1000 / kBucket;
    state.counters["last_10k_ms_per_link"] = lastBucket * 1000 / kBucket;
}
BENCHMARK(BM_Link64KModule100000Times)->Iterations(100000)->Unit(benchmark::kMillisecond);

} // namespace
