// The side services a building asks of its owner's part that the sides' report code does not offer yet: the
// controller's feature switch, the view's notice of a power building, the hand-over of supply requests to other
// centres, the type flags of a headquarters area and the supply of a silo. Until that code lands these are
// their least forms: the notices and flags change nothing, a supply request waits in the part's list, and
// requests of a centre that goes are given up.
#pragma once
#include <cstdint>

class CGameObject;
class CWorldPlayer;

void NotifyControllerFeature(CWorldPlayer& part, int32_t slot, int32_t on);
void NotifyViewObject(CWorldPlayer& part, CGameObject* building, int32_t on);
void ReassignSupplyRequests(CWorldPlayer& part, CGameObject* centre);
void SetObjectTypeFlags(CWorldPlayer& part, int32_t slot, int32_t value);
// Files the object with the first supply centre that accepts it; here: it waits in the part's list.
void RequestSupply(CWorldPlayer& part, CGameObject* object);
