#include "buildings/building_entry_rule.h"

namespace {

BuildingEntryRule entryRule = nullptr;

} // namespace

void SetBuildingEntryRule(BuildingEntryRule rule)
{
    entryRule = rule;
}

int32_t CanVehicleEnter(CGameObject& building, CGameObject& vehicle)
{
    return entryRule ? entryRule(building, vehicle) : kEntryDone;
}
