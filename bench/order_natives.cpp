// Order natives from script code: a caller module loops over CommandMove on one unit. Every call takes an order
// from its pool, runs the unit script's event 7 through a nested script call (the handler keeps the words and
// answers 1) and replaces the unit's current order, which gives the previous block back. Goal: 5 us a round trip
// or better, and no heap allocation on the way (the order's block comes from its pool).
#include "natives/order_natives.h"
#include "script/module_builder.h"
#include "script/native_registration.h"
#include "script/script_handles.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "script/script_type.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/scripted_active.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> heapAllocations{0};

} // namespace

// Every C++ heap allocation of the process is counted, so the loop can show it makes none. The deletes stay out
// of line so the compiler never pairs an inlined free with a call of new.
void* operator new(size_t size)
{
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return operator new(size);
}
[[gnu::noinline]] void operator delete(void* block) noexcept
{
    std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block) noexcept
{
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block, size_t) noexcept
{
    std::free(block);
}

namespace {

constexpr int32_t kCallsPerEntry = 10000;
constexpr uint32_t kCommandMove = 979;

class COrderBenchUnit : public CScriptedActive
{
public:
    uint32_t GetClassId() const override { return 0xC00101; }
};

// Event 7 (x, y, layer): keeps the three words in data words 2 to 4 and answers 1.
CScriptImage BuildOrderUnitScript()
{
    CModuleBuilder b;
    b.SetInstanceSize(32);
    const auto move = b.NewLabel();
    b.Bind(move);
    b.Emit(AsmIdMov, AsmReg(AsmECX), AsmMem(AsmESP, 4, 4));
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 8, 4));
    b.Emit(AsmIdMov, AsmMem(AsmECX, 8, 4), AsmReg(AsmEAX));
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 12, 4));
    b.Emit(AsmIdMov, AsmMem(AsmECX, 12, 4), AsmReg(AsmEAX));
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 16, 4));
    b.Emit(AsmIdMov, AsmMem(AsmECX, 16, 4), AsmReg(AsmEAX));
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmImm32(1));
    b.Emit(AsmIdRet, AsmImm(16));
    b.SetEvent(7, move);
    CScriptImage image;
    b.Finish(image);
    return image;
}

// Function 0 (unit, n): CommandMove(unit, i, 2, 0) for i = n down to 1.
CScriptImage BuildCaller()
{
    CModuleBuilder b;
    b.SetInstanceSize(8);
    const auto entry = b.NewLabel(), loop = b.NewLabel(), done = b.NewLabel();
    b.Bind(entry);
    b.Emit(AsmIdPush, AsmReg(AsmEBX));
    b.Emit(AsmIdPush, AsmReg(AsmESI));
    b.Emit(AsmIdMov, AsmReg(AsmESI), AsmMem(AsmESP, 16, 4)); // unit
    b.Emit(AsmIdMov, AsmReg(AsmEBX), AsmMem(AsmESP, 20, 4)); // n
    b.Bind(loop);
    b.Emit(AsmIdTest, AsmReg(AsmEBX), AsmReg(AsmEBX));
    b.JumpIf(4, done); // je
    b.Push(0);
    b.Push(2);
    b.Emit(AsmIdPush, AsmReg(AsmEBX));
    b.Emit(AsmIdPush, AsmReg(AsmESI));
    b.CallNative(kCommandMove);
    b.Emit(AsmIdDec, AsmReg(AsmEBX));
    b.Jump(loop);
    b.Bind(done);
    b.Emit(AsmIdPop, AsmReg(AsmESI));
    b.Emit(AsmIdPop, AsmReg(AsmEBX));
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmImm32(0));
    b.Emit(AsmIdRet, AsmImm(12));
    b.SetFunction(0, entry);
    CScriptImage image;
    b.Finish(image);
    return image;
}

CScriptModule* Linked(const CScriptImage& image)
{
    auto* module = new CScriptModule();
    module->CopyFrom(image);
    if (!module->Link()) {
        module->Release();
        return nullptr;
    }
    return module;
}

void OrderNativeRoundTrip(benchmark::State& state)
{
    ScriptNativeTable().Clear();
    RegisterScriptNatives();
    BuildOrderDescriptors();
    CScriptModule* unitModule = Linked(BuildOrderUnitScript());
    CScriptModule* callerModule = Linked(BuildCaller());
    auto* unit = new COrderBenchUnit();
    if (unitModule)
        unit->SetScript(unitModule);
    CScriptObject* caller = callerModule ? CScriptObject::Create(callerModule, nullptr) : nullptr;
    if (unitModule)
        unitModule->Release();
    if (callerModule)
        callerModule->Release();
    if (caller == nullptr || unit->GetScript() == nullptr) {
        state.SkipWithError("the modules did not load");
        unit->Release();
        return;
    }
    const uint32_t handle = ScriptHandles().FromObject(unit);
    caller->CallFunction2(0, handle, 2); // first use: pool chunk, handle table
    const uint64_t before = heapAllocations.load();
    const uint8_t chunks = COrder::GetPool().GetChunkCount();

    for (auto _ : state)
        benchmark::DoNotOptimize(caller->CallFunction2(0, handle, kCallsPerEntry));
    // Read before the counters below, whose map allocates.
    const uint64_t allocations = heapAllocations.load() - before;

    const double calls = double(state.iterations()) * kCallsPerEntry;
    state.SetItemsProcessed(int64_t(calls));
    state.counters["ns_per_order"] =
        benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_allocations_per_order"] = double(allocations) / calls;
    state.counters["order_pool_chunks_added"] = double(COrder::GetPool().GetChunkCount() - chunks);
    state.counters["order_blocks_in_use"] = double(COrder::GetPool().GetBlocksInUse());
    if (unit->GetCurrentOrder() == nullptr || unit->GetCurrentOrder()->code != 7)
        state.SkipWithError("the unit did not keep the move");

    CScriptObject::Destroy(caller);
    unit->Release();
    UnregisterScriptNatives();
}
BENCHMARK(OrderNativeRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
