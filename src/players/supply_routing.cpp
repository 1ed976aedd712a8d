// Which supply centre of the side serves an object that needs supplies: active centres before inactive ones,
// centres with suppliers before those without, then the lowest score of queue length, distance and suppliers.
// Objects that no centre can take wait until one registers.
#include "buildings/building.h"
#include "players/area_operations.h"
#include "players/object_list.h"
#include "players/world_player.h"

#include <cstdint>

namespace {

// Passed as the tick where no earlier request supplies one; ReassignSupplyRequests hands on the
// old request's tick instead.
constexpr uint32_t kNow = 0xFFFFFFFFu;

// Counts whole steps of 256 units, each costing more in the farther bands: 5, 10, 15, then 25
// points. A distance of 5120 lies in the second band and gives 10 * ((1024 >> 8) + 8) = 120.
int32_t DistanceCost(int32_t d)
{
    if (d <= 4096)
        return 5 * (d >> 8);
    if (d <= 9216)
        return 10 * (((d - 4096) >> 8) + 8);
    if (d <= 25600)
        return 15 * (((d - 9216) >> 8) + 24);
    return 25 * ((d - 25600) >> 8) + 1680;
}

bool IsOnMap(const CRefPersistentObject* object)
{
    // A null object or one of another class fails the cast and so counts as off the map.
    auto* game = dynamic_cast<const CGameObject*>(object);
    return game && (game->flags & kGameObjectInPlay) != 0;
}

} // namespace

int32_t SupplyDistanceCost(int32_t distance)
{
    return DistanceCost(distance);
}

CGameObject* CWorldPlayer::FindSupplyCenter(CGameObject* object, const CGameObject* excluded)
{
    if (!object || !buildings)
        return nullptr;
    const CPoint3 p = object->position;
    CBuilding* best = nullptr;
    int32_t bestScore = 0x7FFFFFFF, bestSuppliers = 0;
    // The loop below has no liveness test of its own, so dead buildings must leave the list first.
    DropDeadObjects(*buildings);
    for (CRefPersistentObject* item : *buildings) {
        auto* centre = dynamic_cast<CBuilding*>(item);
        if (!centre || centre == excluded || centre->buildingType != kSupplyCenter)
            continue;
        int32_t suppliers = 0, idle = 0;
        centre->CountSuppliers(suppliers, idle);
        const int32_t queued = centre->supplyRequests.GetSize();
        const int32_t distance = AreaDistance(int32_t(centre->position.x) - p.x, int32_t(centre->position.y) - p.y);
        // Lower is better. Two queued requests, a distance of 2560, three suppliers and one idle
        // give 20 + 50 - 60 = 10.
        const int32_t score = 10 * queued + DistanceCost(distance) - 15 * (suppliers + idle);
        bool take;
        // The score decides only between centres equal in the earlier tests: an active centre
        // scoring 900 still beats an inactive one scoring 10. Equal scores keep the centre found
        // first.
        if (!best)
            take = true;
        else if (best->active && !centre->active)
            take = false;
        else if (centre->active && !best->active)
            take = true;
        else if (bestSuppliers > 0 && suppliers == 0)
            take = false;
        else if (suppliers > 0 && bestSuppliers == 0)
            take = true;
        else
            take = score < bestScore;
        if (take) {
            best = centre;
            bestScore = score;
            bestSuppliers = suppliers;
        }
    }
    return best;
}

int32_t CWorldPlayer::WaitForSupplyCenter(CGameObject* object)
{
    // An object waits at most once; asking again returns its existing place.
    const int32_t at = FindObject(supplyWaiting, object);
    if (at >= 0)
        return at;
    AppendObject(supplyWaiting, object);
    return supplyWaiting.GetSize() - 1;
}

int32_t CWorldPlayer::RequestSupply(CGameObject* object, int32_t priority)
{
    if (!object)
        return -1;
    // A centre that already holds a request for the object keeps it, even if another now scores
    // better. Otherwise the object could be queued at two centres. This walk does not purge the
    // list, hence the IsLive test.
    if (buildings)
        for (CRefPersistentObject* item : *buildings) {
            auto* centre = dynamic_cast<CBuilding*>(item);
            if (centre && IsLive(centre) && centre->buildingType == kSupplyCenter && centre->HasSupplyRequest(object))
                return centre->AddSupplyRequest(object, kNow, priority);
        }
    if (auto* centre = static_cast<CBuilding*>(FindSupplyCenter(object, nullptr)))
        return centre->AddSupplyRequest(object, kNow, priority);
    return WaitForSupplyCenter(object);
}

void CWorldPlayer::RequestSupplyFor(CGameObject* object, uint32_t tick)
{
    if (!IsOnMap(object))
        return;
    if (auto* centre = static_cast<CBuilding*>(FindSupplyCenter(object, nullptr)))
        centre->AddSupplyRequest(object, tick, 0);
    else
        WaitForSupplyCenter(object);
}

void CWorldPlayer::ReassignSupplyRequests(CGameObject* centre, CSupplyRequestArray& requests)
{
    for (int32_t i = 0; i < requests.GetSize(); ++i) {
        auto* object = dynamic_cast<CGameObject*>(requests[i].object);
        if (!IsOnMap(object))
            continue;
        // The departing centre may still be registered, so it is excluded by pointer. Tick and
        // priority travel with the request, but an object that has to wait loses both and is later
        // filed with kNow and priority 0.
        if (auto* other = static_cast<CBuilding*>(FindSupplyCenter(object, centre)))
            other->AddSupplyRequest(object, requests[i].tick, requests[i].priority);
        else
            WaitForSupplyCenter(object);
    }
}

void CWorldPlayer::HandWaitingToSupplyCenter(CGameObject* centre)
{
    auto* building = dynamic_cast<CBuilding*>(centre);
    if (!building || supplyWaiting.IsEmpty())
        return;
    // The requests may call back into the part; walk a copy.
    CObjectArray waiting;
    for (CRefPersistentObject* object : supplyWaiting)
        AppendObject(waiting, object);
    // Emptied before any request is filed, so an object sent back to waiting during the hand-over
    // stays listed; clearing afterwards would lose it.
    supplyWaiting.SetSize(0);
    for (CRefPersistentObject* object : waiting)
        if (IsOnMap(object))
            building->AddSupplyRequest(object, kNow, 0);
}
