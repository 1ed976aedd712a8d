/*
 * Tests readiness through a cast, so an object that is not a building is not ready, and factory
 * status through the current kind.
 */
#include "buildings/building_ready.h"

#include "buildings/building.h"
#include "buildings/building_services.h"

bool IsBuildingReady(CGameObject& building)
{
    auto* own = dynamic_cast<CBuilding*>(&building);
    return own && own->IsActive();
}

bool IsBuildingFactory(CGameObject& building)
{
    const int32_t kind = GetCurrentBuildingKind(building);
    return kind == 5 || kind == 6 || kind == 7 || kind == 32;
}
