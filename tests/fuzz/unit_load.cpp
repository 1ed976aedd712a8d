// Scripted units and vehicles come back from saved games made on other machines, through the object archive
// as every holder reads them. Whatever loads is saved, loaded and saved again, and both saves must be the same
// bytes.
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "fuzz/vehicle_fuzz_world.h"
#include "objectclasses/equipment_202.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/order.h"
#include "vehicles/repairer_vehicle.h"
#include "vehicles/scripted_active.h"
#include "vehicles/vehicle.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Loaded objects carry whatever count the input claims; the harness holds them down to nothing.
void Drop(CRefPersistentObject* object)
{
    if (object) {
        object->refCount = 1;
        object->Release();
    }
}

std::vector<uint8_t> SaveObject(CStreamable* object)
{
    void* block = nullptr;
    int32_t size = 0;
    {
        CArchive out(new CMemoryStream(&block, &size, kStreamWrite));
        out.WriteObject(object);
        out.Close();
    }
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    std::free(block);
    return bytes;
}

CScriptedActive* LoadUnit(const uint8_t* data, size_t size)
{
    void* block = nullptr;
    int32_t length = 0;
    {
        CArchive writer(new CMemoryStream(&block, &length, kStreamWrite));
        writer.Write(data, int32_t(size));
        writer.Close();
    }
    CScriptedActive* unit = nullptr;
    {
        CArchive reader(new CMemoryStream(&block, &length, kStreamRead));
        // A unit handed over is the harness's, even when its read failed part way.
        reader.ReadObjectAs(unit, kScriptedActiveClassId);
    }
    std::free(block);
    return unit;
}

// Everything a unit holds by reference, so the harness can release it after the unit.
std::set<CRefPersistentObject*> Held(CScriptedActive* unit)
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
    held.erase(nullptr);
    held.erase(unit);
    return held;
}

void Release(CScriptedActive* unit)
{
    std::set<CRefPersistentObject*> held = Held(unit);
    for (CRefPersistentObject* object : held)
        object->AddRef();
    Drop(unit);
    for (CRefPersistentObject* object : held)
        Drop(object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = InstallVehicleFuzzWorld();
    if (!ready)
        std::abort();
    if (size < 1)
        return 0;
    CScriptedActive* unit = LoadUnit(data, size);
    if (!unit)
        return 0;
    const std::vector<uint8_t> first = SaveObject(unit);
    CScriptedActive* again = LoadUnit(first.data(), first.size());
    if (!again)
        std::abort();
    const std::vector<uint8_t> second = SaveObject(again);
    if (first != second)
        std::abort();
    Release(again);
    Release(unit);
    return 0;
}
