// What a point on a line of fire meets: the world's edge, an object standing there, or the ground. The
// traces of the weapons and the missiles step along their lines and ask this at every point.
#pragma once
#include "objectclasses/missile_contact.h" // GetCellImpactHeight
#include "world/point3.h"

#include <cstdint>

class CGameObject;

enum : int32_t {
    kPointFree = 0,
    kPointOnGround = 1, // at or below the ground: contact, which does not stop a line of fire
    kPointBlocked = 3,
    kPointOutside = 4,
};

// 4 when the point lies outside the current world's rectangle; 3 when a solid object (other than `ignore`)
// stands in the point's cell on its layer and reaches up to the point's height, with that object returned
// counted in `out`; else 1 at or below the ground, 0 above it.
int32_t CheckPointCollision(const CPoint3& point, CGameObject*& out, CGameObject* ignore, int32_t flags);
