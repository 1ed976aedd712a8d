// What the path graph and the vehicles ask of teleports and passage buildings: the buildings a unit may leave
// one through, the entry point of a building, and the step-by-step hand-shake of a vehicle driving through.
// A building answers itself; any other object has no passage exits and its own position as its entry point.
#pragma once
#include "foundation/array.h"
#include "world/point3.h"

#include <cstdint>

class CGameObject;

// CBuilding::CollectPassageExits: appends the buildings through which a unit may leave this teleport or passage
// building to out, as counted references.
void CollectPassageExits(CGameObject& building, CObjectArray& out);
// CBuilding::GetEntryPoint: the building's entry point as a map point (x, y, z).
void GetEntryPoint(CGameObject& building, CPoint3& out);
// CBuilding::NextStepThroughBuilding: a direction index 0-7 for the vehicle's next step, -1 not now, 0x80000001
// busy with its step, 0x80000002 out of the building, 0x80000003 the door is opening; -1 for a non-building.
int32_t NextStepThroughBuilding(CGameObject& building, CGameObject& vehicle);
// CBuilding::CancelPassage: the vehicle gives up its passage (it was destroyed or turned away).
void CancelPassage(CGameObject& building, CGameObject& vehicle);
