// What a damaged map object and the effects ask of the attached effect class (0x80401) before it exists: an
// effect of a type at a point, seen by the object's viewers, following the object when it moves (vehicles and
// airborne objects); and the trail that traces a scatter piece's flight, which the piece holds, moves along
// its path and stops when it lands. The class installs the makers; without them no such object appears.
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

// Trails: made at a point with the piece's angles and viewers and told to start following (a counted reference,
// or none), moved by the follow step to each new point, and stopped before the piece releases it.
struct TrailHandlers
{
    CGameObject* (*make)(int32_t typeId, uint16_t visibilityMask, const CPoint3& position,
                         const uint8_t orientation[3]) = nullptr;
    void (*follow)(CGameObject& trail, const CPoint3& point) = nullptr;
    void (*stop)(CGameObject& trail) = nullptr;
};
void SetTrailHandlers(const TrailHandlers& handlers);
CGameObject* MakeTrail(int32_t typeId, uint16_t visibilityMask, const CPoint3& position, const uint8_t orientation[3]);
void TrailFollow(CGameObject* trail, const CPoint3& point);
void TrailStop(CGameObject* trail);
