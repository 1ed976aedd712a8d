// Platoons come back from saved games made on other machines, through the object archive. Whatever loads is
// saved, loaded and saved again, and both saves must be the same bytes.
#include "fuzz/vehicle_fuzz_world.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"

#include <cstdint>
#include <set>

namespace {

std::set<CRefPersistentObject*> PlatoonHeld(CPlatoon* platoon)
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
    return held;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzRoundTrip<CPlatoon>(data, size, CPlatoon::kClassId, PlatoonHeld);
}
