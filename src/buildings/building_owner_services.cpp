/*
 * Passes requests from building code on to the owner's part and keeps no state of its own. Some
 * functions only forward their arguments, while others look up the building's request list, fill
 * in a fixed argument or go one step further to the part's owner.
 */
#include "buildings/building_owner_services.h"

#include "buildings/building.h"
#include "players/player.h"

#include "objects/game_object.h"
#include "players/object_list.h"
#include "players/world_player.h"

#include <utility>

void NotifyControllerFeature(CWorldPlayer& part, int32_t slot, int32_t on)
{
    part.NotifyControllerFeature(slot, on);
}

void NotifyViewObject(CWorldPlayer& part, CGameObject* building, int32_t on)
{
    part.NotifyViewObject(building, on);
}

void ReassignSupplyRequests(CWorldPlayer& part, CGameObject* centre)
{
    // The building's own list is passed and is not emptied here; ChangePlayer clears it after this
    // call.
    if (auto* building = dynamic_cast<CBuilding*>(centre))
        part.ReassignSupplyRequests(centre, building->supplyRequests);
}

void SetObjectTypeFlags(CWorldPlayer& part, int32_t slot, int32_t value)
{
    part.SetObjectTypeFlags(slot, value);
}

void RequestSupply(CWorldPlayer& part, CGameObject* object)
{
    part.RequestSupply(object, 0);
}

int32_t CountTransportCenters(CWorldPlayer& part)
{
    return part.CountTransportCenters();
}

int32_t SetTransportCenter(CWorldPlayer& part, CGameObject* centre, int32_t on)
{
    return part.SetTransportCenter(centre, on);
}

void RequestCarrier(CWorldPlayer& part, CGameObject* base)
{
    part.RequestCarrier(base);
}

void OnStationStockReady(CWorldPlayer& part, CGameObject* station)
{
    part.OnStationStockReady(station);
}

bool IsTransporterAway(CWorldPlayer& part, CGameObject* centre)
{
    // A part without an owner answers false, the same as a transporter that is not away.
    return part.GetOwner() && part.GetOwner()->IsTransporterAway(centre) != 0;
}

void CallTransporter(CWorldPlayer& part, CGameObject* centre)
{
    // Without an owner the call is silently dropped.
    if (part.GetOwner())
        part.GetOwner()->CallTransporter(centre);
}
