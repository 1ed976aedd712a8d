// What the path graph asks of teleports and passage buildings before the building classes exist: the buildings
// a unit may leave one through, and the entry point of a building. The building classes install their handlers;
// without them a building has no passage exits and its entry point is its own position.
#pragma once
#include "foundation/array.h"
#include "world/point3.h"

class CGameObject;

struct PassageHandlers
{
    void (*collectPassageExits)(CGameObject& building, CObjectArray& out) = nullptr;
    void (*getEntryPoint)(CGameObject& building, CPoint3& out) = nullptr;
};
void SetPassageHandlers(const PassageHandlers& handlers);

// CBuilding::CollectPassageExits: appends the buildings through which a unit may leave this teleport or passage
// building to out, as counted references.
void CollectPassageExits(CGameObject& building, CObjectArray& out);
// CBuilding::GetEntryPoint: the building's entry point as a map point (x, y, z).
void GetEntryPoint(CGameObject& building, CPoint3& out);
