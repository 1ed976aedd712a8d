#include "buildings/building_owner_services.h"

#include "objects/game_object.h"
#include "players/object_list.h"
#include "players/world_player.h"

void NotifyControllerFeature(CWorldPlayer&, int32_t, int32_t) {}

void NotifyViewObject(CWorldPlayer&, CGameObject*, int32_t) {}

void ReassignSupplyRequests(CWorldPlayer&, CGameObject*) {}

void SetObjectTypeFlags(CWorldPlayer&, int32_t, int32_t) {}

void RequestSupply(CWorldPlayer& part, CGameObject* object)
{
    if (object && FindObject(part.supplyWaiting, object) < 0)
        AppendObject(part.supplyWaiting, object);
}
