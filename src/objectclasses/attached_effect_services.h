// What a damaged map object asks of the attached effect class (0x80401) before it exists: an effect of a type
// at a point, seen by the object's viewers, following the object when it moves (vehicles and airborne
// objects). The class installs the maker; without it no damage effect appears.
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;

struct AttachedEffectRequest
{
    int32_t typeId;
    uint16_t visibilityMask;
    CPoint3 position;
    uint8_t orientation[3];
    CGameObject* follow; // the object to follow, or none
};

using AttachedEffectMaker = void (*)(const AttachedEffectRequest& request);
void SetAttachedEffectMaker(AttachedEffectMaker maker);
void SpawnAttachedEffect(const AttachedEffectRequest& request);
