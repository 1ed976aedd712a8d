// Orders through scripted vehicles: 2,000 orders made, queued on 2,000 vehicles, carried out by each vehicle's
// tick (the script's handler answers 0, so each order ends at once) and released, as one game tick.
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "scene/mesh.h"
#include "script/script_module.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/unit_script.h"
#include "vehicles/vehicle.h"

#include "fuzz/vehicle_fuzz_world.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A script whose handlers all answer 0, as a unit script without the order's handler does.
class CQuietScript : public CUnitScript
{
public:
    explicit CQuietScript(CScriptModule* module) : m_module(module) {}
    CScriptModule* GetModule() const override { return m_module; }
    uint32_t CallEvent(uint32_t, const uint32_t*, uint32_t) override { return 0; }
    uint32_t CallFunction(uint32_t, const uint32_t*, uint32_t) override { return 0; }
    void RunState() override {}
    std::string GetCommandStateText(uint32_t) const override { return {}; }
    std::string GetCommandText(uint32_t) const override { return {}; }
    std::string GetCommandLabel(uint32_t) const override { return {}; }
    uint32_t GetCommandValue(uint32_t) const override { return 0; }
    uint32_t GetCommandFlags(uint32_t) const override { return 0; }

private:
    CScriptModule* m_module;
};

class CQuietHost : public CUnitScriptHost
{
public:
    CUnitScript* Create(CScriptModule* module, CGameObject*) override { return new CQuietScript(module); }
};

void OrdersInOneTick(benchmark::State& state)
{
    InstallVehicleFuzzWorld();
    BuildOrderDescriptors();
    CQuietHost host;
    SetUnitScriptHost(&host);
    const uint8_t guid[16] = {0x5C, 1};
    auto* module = new CScriptModule(guid, 10);
    const int32_t count = int32_t(state.range(0));
    std::vector<CVehicle*> units;
    for (int32_t i = 0; i < count; ++i) {
        auto* vehicle = new CVehicle();
        vehicle->InitFromType(ParDatabase().FindId("Truck"));
        vehicle->SetScript(module);
        units.push_back(vehicle);
    }
    // Queue control: start recording (empties the queue of the last tick), then play what is queued.
    COrder* record = COrder::COrderWithCode(242);
    COrder* play = COrder::COrderWithCode(245);
    for (auto _ : state) {
        for (CVehicle* unit : units) {
            unit->AcceptOrder(record);
            unit->AcceptOrder(play);
            COrder* order = COrder::COrderWithCode(7);
            order->args[0] = 10;
            order->args[1] = 12;
            unit->AcceptOrder(order);
            order->Release();
        }
        for (CVehicle* unit : units)
            unit->Tick(0);
    }
    state.SetItemsProcessed(state.iterations() * count);
    for (CVehicle* unit : units)
        unit->Release();
    record->Release();
    play->Release();
    module->Release();
    SetUnitScriptHost(nullptr);
}
BENCHMARK(OrdersInOneTick)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
