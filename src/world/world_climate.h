// What active objects read of their world's climate before the world's weather exists: the world temperature
// and whether heavy snow shortens sight in a sector. The weather code installs its readers; without them every
// world has temperature 0 and sight is never shortened.
#pragma once
#include <cstdint>

class CWorld;

struct WorldClimateReaders
{
    int32_t (*temperature)(const CWorld& world) = nullptr;
    bool (*isSightReduced)(const CWorld& world, int32_t sx, int32_t sy, int32_t layer) = nullptr;
};
void SetWorldClimateReaders(const WorldClimateReaders& readers);

// The world's temperature; 0 for no world.
int32_t GetWorldTemperature(const CWorld* world);
// CWorld::IsSightReduced: it snows heavily over the sector on layer 0.
bool IsWorldSightReduced(const CWorld* world, int32_t sx, int32_t sy, int32_t layer);
