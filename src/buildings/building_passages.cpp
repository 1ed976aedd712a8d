/*
 * Casts a general game object to CBuilding and lets the building answer; for other objects the
 * exit list stays untouched, a step answers -1 and a cancel does nothing.
 */
#include "buildings/building_passages.h"

#include "buildings/building.h"
#include "objects/game_object.h"

void CollectPassageExits(CGameObject& building, CObjectArray& out)
{
    if (auto* own = dynamic_cast<CBuilding*>(&building))
        own->CollectPassageExits(out);
}

void GetEntryPoint(CGameObject& building, CPoint3& out)
{
    // GetInnerExitPoint also fills in a direction, which this caller drops.
    uint8_t direction = 0;
    if (auto* own = dynamic_cast<CBuilding*>(&building))
        own->GetInnerExitPoint(out, direction);
    else
        out = building.position;
}

int32_t NextStepThroughBuilding(CGameObject& building, CGameObject& vehicle)
{
    auto* own = dynamic_cast<CBuilding*>(&building);
    return own ? own->NextStepThroughBuilding(vehicle) : -1;
}

void CancelPassage(CGameObject& building, CGameObject& vehicle)
{
    if (auto* own = dynamic_cast<CBuilding*>(&building))
        own->CancelPassage(vehicle);
}
