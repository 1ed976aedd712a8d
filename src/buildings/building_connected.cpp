/*
 * Hands out a building's networkConsumers array, or null for any other object.
 */
#include "buildings/building.h"
#include "buildings/building_free_place.h"

CObjectArray* GetConnectedBuildings(CGameObject& building)
{
    auto* own = dynamic_cast<CBuilding*>(&building);
    return own ? own->networkConsumers : nullptr;
}
