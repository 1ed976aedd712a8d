// The least forms of the laser wall towers' links, which the activation, removal and link order call: the
// towers' own work (link slots, beams, struck units) replaces them.
#include "buildings/building.h"

void CBuilding::SetLinksOn(int32_t) {}

void CBuilding::UndoLinks() {}

void CBuilding::ToggleLink(CBuilding*) {}
