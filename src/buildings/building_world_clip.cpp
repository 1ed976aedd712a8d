/*
 * Cuts the owner's world rectangle to the map's bounds, so that cells accepted by Has lie in both;
 * the right and bottom edges are exclusive.
 */
#include "buildings/building_world_clip.h"

#include "buildings/building.h"
#include "players/world_player.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>

WorldClip::WorldClip(const CBuilding& building) : right(kMapSize), bottom(kMapSize)
{
    if (const CWorld* world = building.player ? building.player->GetWorld() : nullptr) {
        left = std::max(world->left, 0);
        top = std::max(world->top, 0);
        right = std::min(world->right, int32_t(kMapSize));
        bottom = std::min(world->bottom, int32_t(kMapSize));
    }
}
