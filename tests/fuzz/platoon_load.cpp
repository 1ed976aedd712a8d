// Platoons come back from saved games made on other machines, through the object archive. Whatever loads is
// saved, loaded and saved again, and both saves must be the same bytes.
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "fuzz/vehicle_fuzz_world.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"

#include <cstdint>
#include <cstdlib>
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

CPlatoon* LoadPlatoon(const uint8_t* data, size_t size)
{
    void* block = nullptr;
    int32_t length = 0;
    {
        CArchive writer(new CMemoryStream(&block, &length, kStreamWrite));
        writer.Write(data, int32_t(size));
        writer.Close();
    }
    CPlatoon* platoon = nullptr;
    {
        CArchive reader(new CMemoryStream(&block, &length, kStreamRead));
        reader.ReadObjectAs(platoon, CPlatoon::kClassId);
    }
    std::free(block);
    return platoon;
}

void Release(CPlatoon* platoon)
{
    std::set<CRefPersistentObject*> held;
    for (const PlatoonMember& member : platoon->members) {
        held.insert(member.unit);
        held.insert(member.unit->GetNextOrder());
        held.insert(member.unit->GetLastAttacker());
    }
    held.insert(platoon->currentOrder);
    if (platoon->currentOrder)
        held.insert(platoon->currentOrder->GetTarget());
    held.insert(platoon->GetNextOrder());
    held.insert(platoon->GetLastAttacker());
    held.erase(nullptr);
    held.erase(platoon);
    for (CRefPersistentObject* object : held)
        object->AddRef();
    Drop(platoon);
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
    CPlatoon* platoon = LoadPlatoon(data, size);
    if (!platoon)
        return 0;
    const std::vector<uint8_t> first = SaveObject(platoon);
    CPlatoon* again = LoadPlatoon(first.data(), first.size());
    if (!again)
        std::abort();
    const std::vector<uint8_t> second = SaveObject(again);
    if (first != second)
        std::abort();
    Release(again);
    Release(platoon);
    return 0;
}
