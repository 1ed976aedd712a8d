/*
 * Passes the question to the building's NextStepThroughBuilding; an object of another kind gets
 * kEntryDone.
 */
#include "buildings/building_entry_rule.h"

#include "buildings/building.h"

int32_t CanVehicleEnter(CGameObject& building, CGameObject& vehicle)
{
    auto* own = dynamic_cast<CBuilding*>(&building);
    return own ? own->NextStepThroughBuilding(vehicle) : kEntryDone;
}
