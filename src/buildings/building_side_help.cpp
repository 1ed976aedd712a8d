// The weather control's weather, the headquarters' hand-over of an area of play to the computer player's
// help, and what the transport centre tells about its side's transporter.
#include "buildings/building.h"
#include "buildings/building_owner_services.h"
#include "players/player.h"

#include "objects/map_cells.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_timing.h"
#include "world/world.h"

#include <algorithm>

namespace {

constexpr int32_t kBuildingSideHelpFullCharge = 18000;

} // namespace

// x and y are map cells, while the building's position has 256 units to a cell.
void CBuilding::ApplyWeather(int32_t x, int32_t y, int32_t kind)
{
    CWorld* world = player ? player->GetWorld() : nullptr;
    if (!world)
        return;
    switch (kind) {
    case 0:
        world->Rain(x, y, 30, 300, 2000, 300, 10);
        break;
    case 1:
        world->Snow(x, y, 30, 300, 2000, 300, 10);
        break;
    case 2:
        world->Storm(x, y, 30, 300, 1200, 300, 10, 2, 5);
        break;
    case 3:
        world->MeteorRain(x, y, 30, 300, 1200, 300, 2, 5, -1, -1);
        break;
    case 4:
        // Wind takes no place, only a direction, here from the building's cell to the target: a
        // position.x of 2688 is cell 10, so a target x of 14 gives a delta of 4.
        world->Wind(300, 1200, 300, 10, DirectionOfDelta(x - (position.x >> 8), y - (position.y >> 8)));
        break;
    case 5:
        world->RemoveCloud(x, y);
        break;
    default:
        break;
    }
}

int32_t CBuilding::GetWeatherChargePercent() const
{
    // The integer division truncates: a counter of 9000 gives 50, and anything below 180 still
    // gives 0.
    return workCounter * 100 / kBuildingSideHelpFullCharge;
}

void CBuilding::SetHeadquartersMode(int32_t bit)
{
    // Orders come from the network too: only the four areas exist, and 255 means none.
    if (!player || (bit != 1 && bit != 2 && bit != 4 && bit != 8))
        return;
    // An area already marked in blockedFeatures is refused, unless this building is the one
    // holding it.
    if ((player->blockedFeatures & bit) && headquartersSlot != bit)
        return;
    // The old area is given back before the new one is taken, so a building holds one at most.
    // Going from 1 to 4 clears 1, passes through 255 and ends at 4.
    if (headquartersSlot != 255) {
        SetObjectTypeFlags(*player, headquartersSlot, 0);
        headquartersSlot = 255;
    }
    SetObjectTypeFlags(*player, bit, 1);
    // The mark is read back after the call; if it did not take, the slot stays at 255.
    if (!(player->blockedFeatures & bit))
        return;
    headquartersSlot = uint8_t(bit);
    // The controller is told only while the building is working, but the slot is kept either way.
    if (active && powerSwitch && !(flags & kGameObjectSuspended))
        NotifyControllerFeature(*player, bit, 1);
}

bool CBuilding::IsTransporterComing()
{
    CPlayer* owner = player ? player->GetOwner() : nullptr;
    return owner && owner->IsTransporterAt(this) != 0;
}

int32_t CBuilding::GetTransporterLandingTime()
{
    CPlayer* owner = player ? player->GetOwner() : nullptr;
    if (!owner)
        return 0;
    // The lower bound of 1 prevents a division by zero; an arrival time of 600 at a rate of 20
    // gives 30.
    return owner->GetTransporterArrivalTime(this) / std::max<int32_t>(1, int32_t(GameRate.load()));
}
