#include "world/world_climate.h"

namespace {

WorldClimateReaders& Readers()
{
    static WorldClimateReaders readers;
    return readers;
}

} // namespace

void SetWorldClimateReaders(const WorldClimateReaders& readers)
{
    Readers() = readers;
}

int32_t GetWorldTemperature(const CWorld* world)
{
    return world && Readers().temperature ? Readers().temperature(*world) : 0;
}

bool IsWorldSightReduced(const CWorld* world, int32_t sx, int32_t sy, int32_t layer)
{
    return world && Readers().isSightReduced && Readers().isSightReduced(*world, sx, sy, layer);
}
