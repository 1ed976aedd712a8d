// Building carriers come back from saved games made on other machines, with the carriers beside them, their links
// and the building they carry. Whatever loads is saved, loaded and saved again, and both saves must be the same
// bytes.
#include "buildings/building.h"
#include "fuzz/vehicle_fuzz_world.h"
#include "objectclasses/building_carrier.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

// The carrier's graph: carriers and links hold each other, so every member lets go of the rest before any goes.
void ReleaseGraph(CActive1040101* carrier)
{
    std::set<CGameObject*> graph;
    std::vector<CGameObject*> open{carrier};
    while (!open.empty()) {
        CGameObject* object = open.back();
        open.pop_back();
        if (!object || !graph.insert(object).second)
            continue;
        if (auto* other = dynamic_cast<CActive1040101*>(object))
            for (CGameObject* held : {other->orderingBuilding, other->sideCarriers[0], other->sideCarriers[1],
                                      other->carrierLink, other->carriedBuilding})
                open.push_back(held);
    }
    for (CGameObject* object : graph)
        object->AddRef();
    for (CGameObject* object : graph)
        object->Detach();
    for (CGameObject* object : graph)
        FuzzDrop(object);
    ReleaseRef(carrier); // the read's own
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = InstallVehicleFuzzWorld();
    if (!ready)
        std::abort();
    if (size < 1)
        return 0;
    auto* carrier = FuzzLoadObject<CActive1040101>(data, size, CActive1040101::kClassId);
    if (!carrier)
        return 0;
    const std::vector<uint8_t> first = FuzzSaveObject(carrier);
    auto* again = FuzzLoadObject<CActive1040101>(first.data(), first.size(), CActive1040101::kClassId);
    if (!again)
        std::abort();
    if (FuzzSaveObject(again) != first)
        std::abort();
    ReleaseGraph(again);
    ReleaseGraph(carrier);
    return 0;
}
