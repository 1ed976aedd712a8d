// What a flying missile meets at a point: nothing, the ground or an obstacle close by, a structure or the ground
// it has entered, an aircraft or its target within reach, or the edge of the world. The test only looks;
// striking is the missile's. Weapons' line-of-fire checks and the weather's strikes read the same heights.
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;

enum : int32_t {
    kContactFree = 0,
    kContactNearGround = 1,   // less than 96 above the surface (only when nearness is asked for)
    kContactNearObstacle = 2, // an obstacle in the cell or a neighbour (only when nearness is asked for)
    kContactHit = 3,          // below the surface, or an object found (handed out counted)
    kContactOutside = 4,      // the cell lies outside the current world's rectangle
};

// The cell kind a layer sees: on layer 0 the cell's kind; on another layer 0 where the layer exists, else 15.
int32_t EffectiveCellKind(int32_t x, int32_t y, int32_t layer);
// The surface height of the cell on the layer (its standing height, FloorGrid); for the liquid kinds 8, 9, 10 and 14
// the greater of that and the liquid level.
int32_t GetCellImpactHeight(int32_t x, int32_t y, int32_t layer);
// 1 when the point's height within its layer lies below the impact height. structure: the layer's occupancy
// of the cell is not 0; bridge: the effective kind is 5. With nearness, nearGround is 1 below the surface and
// less than 96 above it; without, 0.
int32_t TestCellSurface(int32_t x, int32_t y, int32_t layer, int32_t z, int32_t nearness, int32_t& structure,
                        int32_t& bridge, int32_t& nearGround);
// The contact code at a point. `found` is released and cleared first; with code 3 it may hold the object met
// (counted). The owner is never met.
int32_t FindMissileContact(const CPoint3& point, CGameObject*& found, CGameObject* owner, int32_t nearness);
// The same, in which the target counts as met wherever it stands or flies once its part 0 is within 127 units
// on every axis.
int32_t ProbeContactWithTarget(const CPoint3& point, CGameObject*& found, CGameObject* target, CGameObject* owner,
                               int32_t nearness);
