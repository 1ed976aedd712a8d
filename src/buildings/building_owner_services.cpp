#include "buildings/building_owner_services.h"

#include "buildings/building.h"
#include "players/player.h"

#include "objects/game_object.h"
#include "players/object_list.h"
#include "players/world_player.h"

#include <utility>

void NotifyControllerFeature(CWorldPlayer&, int32_t, int32_t) {}

void NotifyViewObject(CWorldPlayer&, CGameObject*, int32_t) {}

void ReassignSupplyRequests(CWorldPlayer&, CGameObject*) {}

// The areas a side's headquarters hand to the computer player's help, one bit each.
void SetObjectTypeFlags(CWorldPlayer& part, int32_t bits, int32_t on)
{
    part.blockedFeatures = uint8_t(on ? part.blockedFeatures | bits : part.blockedFeatures & ~bits);
}

void RequestSupply(CWorldPlayer& part, CGameObject* object)
{
    if (object && FindObject(part.supplyWaiting, object) < 0)
        AppendObject(part.supplyWaiting, object);
}

int32_t CountTransportCenters(CWorldPlayer& part)
{
    CObjectArray* list = *part.GetBuildingList();
    if (!list)
        return 0;
    DropDeadObjects(*list);
    int32_t count = 0;
    for (CRefPersistentObject* item : *list)
        if (auto* building = dynamic_cast<CBuilding*>(item); building && building->buildingType == kTransportCenter)
            ++count;
    return count;
}

int32_t SetTransportCenter(CWorldPlayer& part, CGameObject* centre, int32_t on)
{
    if (on) {
        if (centre)
            centre->AddRef();
        ReleaseRef(std::exchange(part.transportCenter, centre));
        return 1;
    }
    CObjectArray* list = *part.GetBuildingList();
    for (int32_t i = 0; list && i < list->GetSize(); ++i) {
        auto* other = dynamic_cast<CBuilding*>((*list)[i]);
        if (!other || other == centre || other->buildingType != kTransportCenter || !IsLive(other))
            continue;
        other->isCurrentTransportCentre = 1;
        other->MarkChanged();
        other->AddRef();
        ReleaseRef(std::exchange(part.transportCenter, static_cast<CGameObject*>(other)));
        return 1;
    }
    return 0;
}

// Without the carriers the request only waits in the side's list, once.
void RequestCarrier(CWorldPlayer& part, CGameObject* base)
{
    CPlayer* owner = part.GetOwner();
    if (!owner || !base)
        return;
    const bool served = owner->servedByCarrier && FindObject(*owner->servedByCarrier, base) >= 0;
    if (!served && !(owner->waitingForCarrier && FindObject(*owner->waitingForCarrier, base) >= 0))
        AppendToOptional(owner->waitingForCarrier, base);
}

void OnStationStockReady(CWorldPlayer&, CGameObject*) {}

bool IsTransporterAway(CWorldPlayer& part, CGameObject*)
{
    CPlayer* owner = part.GetOwner();
    auto* transporter = owner ? dynamic_cast<CActive*>(owner->transporter) : nullptr;
    return transporter && transporter->player != &part;
}

void CallTransporter(CWorldPlayer&, CGameObject*) {}
