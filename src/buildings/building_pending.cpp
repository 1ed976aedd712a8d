// The least forms of the building operations whose own work (weather orders, long-range attacks) has not landed
// yet. Each does the smallest thing its callers here rely on, and is replaced where that work is built.
#include "buildings/building.h"
#include "buildings/building_owner_services.h"

#include "objects/map_cells.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "world/world_grids.h"

#include <cstdlib>
#include <utility>

void CBuilding::ApplyWeather() {}

// The long-range attack remembers its point; the firing is the long-range buildings' work.
void CBuilding::AttackPoint(int32_t x, int32_t y, int32_t layer)
{
    targetPoint = CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)};
    targetSet = 1;
}

// The area of the headquarters' help is the mode's bit number.
void CBuilding::SetHeadquartersMode(int32_t mode)
{
    if (headquartersSlot != 255 || (mode != 1 && mode != 2 && mode != 4 && mode != 8))
        return;
    headquartersSlot = uint8_t(mode == 1 ? 0 : mode == 2 ? 1 : mode == 4 ? 2 : 3);
    if (player)
        SetObjectTypeFlags(*player, headquartersSlot, mode);
}
