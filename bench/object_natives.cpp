// A game tick of 2,000 scripted units whose state handlers each ask ten object natives about their own unit
// (location, hit points, flags, idle, class test, distance, cannons, found objects). Every call looks the unit's
// handle up again and forwards to its operation. Goal: 2.5 ms a tick.
#include "script/module_builder.h"
#include "script/native_registration.h"
#include "script/script_handles.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "script/script_type.h"
#include "vehicles/scripted_active.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class CObjectNativesUnit : public CScriptedActive
{
public:
    uint32_t GetClassId() const override { return 0xC00101; }
};

// GetLocationX, GetLocationY, GetCurrentHP, IsOnMap, IsIdle, GetMoveFlag, IsVehicle8C00101, DistanceTo,
// GetCannonCount, GetFoundObjectsCount.
constexpr uint32_t kNatives[] = {53, 52, 55, 57, 88, 59, 94, 73, 127, 35};
constexpr uint32_t kDistanceTo = 73;

// State 0: the owner (data - 12) into ESI, the ten natives on it, the sum of their answers in data word 2; no
// sleep, so it runs every tick.
CScriptImage BuildUnitScript()
{
    CModuleBuilder b;
    b.SetInstanceSize(16);
    const auto state = b.NewLabel();
    b.Bind(state);
    b.Emit(AsmIdPush, AsmReg(AsmESI));
    b.Emit(AsmIdPush, AsmReg(AsmEDI));
    b.Emit(AsmIdMov, AsmReg(AsmEDI), AsmMem(AsmESP, 12, 4));  // instance data
    b.Emit(AsmIdMov, AsmReg(AsmESI), AsmMem(AsmEDI, -12, 4)); // owner
    b.Emit(AsmIdMov, AsmMem(AsmEDI, 8, 4), AsmImm32(0));
    for (uint32_t native : kNatives) {
        if (native == kDistanceTo) {
            b.Push(30);
            b.Push(40);
        }
        b.Emit(AsmIdPush, AsmReg(AsmESI));
        b.CallNative(native);
        b.Emit(AsmIdAdd, AsmMem(AsmEDI, 8, 4), AsmReg(AsmEAX));
    }
    b.Emit(AsmIdXor, AsmReg(AsmEAX), AsmReg(AsmEAX));
    b.Emit(AsmIdPop, AsmReg(AsmEDI));
    b.Emit(AsmIdPop, AsmReg(AsmESI));
    b.Emit(AsmIdRet, AsmImm(4));
    b.AddState(state);
    CScriptImage image;
    b.Finish(image);
    return image;
}

void BM_TickOf2000UnitsAskingTenObjectNatives(benchmark::State& state)
{
    ScriptNativeTable().Clear();
    RegisterScriptNatives();
    auto* module = new CScriptModule();
    module->CopyFrom(BuildUnitScript());
    if (!module->Link()) {
        module->Release();
        state.SkipWithError("the module did not link");
        return;
    }
    std::vector<CObjectNativesUnit*> units;
    std::vector<CScriptObject*> instances;
    for (int i = 0; i < 2000; ++i) {
        auto* unit = new CObjectNativesUnit();
        unit->position = CPoint3{uint16_t((i % 50) * 256 + 128), uint16_t((i / 50) * 256 + 128), 0};
        unit->flags |= kGameObjectInPlay;
        units.push_back(unit);
        instances.push_back(CScriptObject::Create(module, unit));
    }
    module->Release();
    for (auto _ : state)
        for (CScriptObject* instance : instances)
            instance->RunState();
    // Unit 0 at (0, 0): x 0, y 0, 0 hit points, on the map 2, idle 1, distance to (40, 30) 55.
    if (instances[0]->ReadDataWord(2) != 58)
        state.SkipWithError("the natives did not answer as expected");
    state.SetLabel("one tick: 2,000 state handlers, ten object natives each");
    for (CScriptObject* instance : instances)
        CScriptObject::Destroy(instance);
    for (CObjectNativesUnit* unit : units)
        unit->Release();
    UnregisterScriptNatives();
}
BENCHMARK(BM_TickOf2000UnitsAskingTenObjectNatives)->Unit(benchmark::kMillisecond);

} // namespace
