/*
 * Counts area updates; the rectangle passed in is ignored.
 */
#include "world/world_map_area.h"

namespace {

int32_t areaUpdates = 0;

} // namespace

void WorldMapUpdateArea(int32_t, int32_t, int32_t, int32_t)
{
    ++areaUpdates;
}

int32_t WorldMapAreaUpdateCount()
{
    return areaUpdates;
}
