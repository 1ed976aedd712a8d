/*
 * Null-tolerant reads of a world's temperature and sight reduction, so callers need no world
 * check.
 */
#include "world/world_climate.h"

#include "world/world.h"

int32_t GetWorldTemperature(const CWorld* world)
{
    return world ? world->temperature : 0;
}

bool IsWorldSightReduced(const CWorld* world, int32_t sx, int32_t sy, int32_t layer)
{
    return world && world->IsSightReduced(sx, sy, layer);
}
