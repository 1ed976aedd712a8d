// What a dying object asks of the effect and spawner classes for its remains: an effect placed at once, or an
// object spawner started on the owner's world (the current one without).
#pragma once
#include "world/point3.h"

#include <cstdint>

class CWorld;

struct SpawnRequest
{
    bool effect; // the type is an effect (kind 0x20401): placed at once
    int32_t typeId;
    CWorld* world; // the owner's world, or none
    CPoint3 position;
    uint8_t orientation[3];
    uint16_t visibilityMask;
};

void RequestSpawn(const SpawnRequest& request);
