// What active objects read of their world's climate: the world temperature and whether heavy snow shortens
// sight in a sector. Both answer for no world too (temperature 0, sight never shortened).
#pragma once
#include <cstdint>

class CWorld;

// The world's temperature; 0 for no world.
int32_t GetWorldTemperature(const CWorld* world);
// CWorld::IsSightReduced; false for no world.
bool IsWorldSightReduced(const CWorld* world, int32_t sx, int32_t sy, int32_t layer);
