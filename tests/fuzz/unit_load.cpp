// Scripted units and vehicles come back from saved games made on other machines, through the object archive
// as every holder reads them. Whatever loads is saved, loaded and saved again, and both saves must be the same
// bytes.
#include "buildings/building.h"
#include "fuzz/vehicle_fuzz_world.h"
#include "objectclasses/equipment_202.h"
#include "objectclasses/hold_equipment.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/container_carrier.h"
#include "vehicles/harvester_vehicle.h"
#include "vehicles/order.h"
#include "vehicles/repairer_vehicle.h"
#include "vehicles/scripted_active.h"
#include "vehicles/supply_transporter.h"
#include "vehicles/vehicle.h"

#include <cstdint>
#include <set>

namespace {

// Everything a unit holds by reference, so the harness can release it after the unit.
std::set<CRefPersistentObject*> UnitHeld(CScriptedActive* unit)
{
    std::set<CRefPersistentObject*> held;
    held.insert(unit->GetCurrentOrder());
    if (COrder* order = unit->GetCurrentOrder())
        held.insert(order->GetTarget());
    held.insert(unit->GetPendingCommand().object);
    held.insert(unit->GetNextOrder());
    held.insert(unit->GetLastAttacker());
    for (CGameObject* item : unit->equipment)
        held.insert(item);
    for (CGameObject* item : unit->held)
        held.insert(item);
    if (auto* vehicle = dynamic_cast<CVehicle*>(unit)) {
        held.insert(vehicle->GetAssignedObject());
        for (CGameObject* effect : vehicle->engineEffects)
            held.insert(effect);
        for (CGameObject* effect : vehicle->trailEffects)
            held.insert(effect);
    }
    if (auto* builder = dynamic_cast<CBuilderVehicle*>(unit)) {
        for (CGameObject* object : {builder->building, builder->site, builder->previousWallBuilding,
                                    builder->currentWallBuilding, builder->workEffects[0], builder->workEffects[1]})
            held.insert(object);
    }
    if (auto* repairer = dynamic_cast<CVehicle20C00101*>(unit)) {
        held.insert(repairer->device);
        held.insert(repairer->target);
    }
    if (auto* carrier = dynamic_cast<CVehicle10C00101*>(unit)) {
        held.insert(carrier->holdEquipment);
        held.insert(carrier->sourceBuilding);
        held.insert(carrier->destinationBuilding);
        held.insert(carrier->dockBuilding);
    }
    if (auto* harvester = dynamic_cast<CVehicle4C00101*>(unit)) {
        held.insert(harvester->deliveryBuilding);
        for (CGameObject* effect : harvester->digEffects)
            held.insert(effect);
    }
    if (auto* supplier = dynamic_cast<CVehicle1C00101*>(unit)) {
        held.insert(supplier->homeCentre);
        held.insert(supplier->loadingCentre);
        for (int32_t i = 0; i < supplier->deliveries.GetSize(); ++i)
            held.insert(supplier->deliveries[i].target);
    }
    return held;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzRoundTrip<CScriptedActive>(data, size, kScriptedActiveClassId, UnitHeld);
}
