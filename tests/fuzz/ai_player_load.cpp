// A side's computer player comes back from saved games made on other machines, through the object archive: its
// records, lists, point lists, deferred orders and script. Whatever loads is saved, loaded and saved again, and
// both saves must be the same bytes.
#include "ai/ai_player.h"
#include "fuzz/vehicle_fuzz_world.h"
#include "objects/game_object.h"
#include "vehicles/order.h"

#include <cstdint>
#include <set>

namespace {

std::set<CRefPersistentObject*> Held(CAIPlayer* ai)
{
    std::set<CRefPersistentObject*> held;
    for (CPendingConstructionArray* pending : {&ai->pendingConstructions, &ai->pendingAddOns})
        for (const AIPendingConstruction& item : *pending)
            held.insert(item.object);
    for (const AIProductionEntry& entry : ai->orderedProductions) {
        held.insert(entry.factory);
        held.insert(entry.spare);
    }
    for (const AIBuildTask& task : ai->buildList)
        held.insert(task.object);
    for (const AIDeferredOrder& deferred : ai->deferredOrders) {
        held.insert(deferred.object);
        held.insert(deferred.order);
        if (deferred.order)
            held.insert(static_cast<CRefPersistentObject*>(deferred.order->GetTarget()));
    }
    for (CObjectArray* list : {&ai->targets})
        for (CRefPersistentObject* item : *list)
            held.insert(item);
    for (const CObjectArray& list : ai->lists)
        for (CRefPersistentObject* item : list)
            held.insert(item);
    for (const CObjectArray& group : ai->groups)
        for (CRefPersistentObject* item : group)
            held.insert(item);
    return held;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzRoundTrip<CAIPlayer>(data, size, CAIPlayer::kClassId, Held);
}
