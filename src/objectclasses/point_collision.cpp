/*
 * Classifies one point of a line of fire by tests in a fixed order: the map rectangle, then the
 * objects of the point's sector, then the ground. An object therefore wins over the ground of the
 * same cell, and it comes back with a reference that the caller has to release.
 */
#include "objectclasses/point_collision.h"

#include "objects/map_object.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>

namespace {

// An object no taller than this still stops a line at its own cell.
constexpr int32_t kLeastObjectHeight = 128;

bool Covers(CMapObject& object, int32_t x, int32_t y, int32_t layer)
{
    if (object.singleCell)
        return (object.position.x >> 8) == x && (object.position.y >> 8) == y && (object.position.z >> 13) == layer;
    return object.IsCellInFootprint(x, y, layer);
}

} // namespace

int32_t CheckPointCollision(const CPoint3& point, CGameObject*& out, CGameObject* ignore, int32_t)
{
    out = nullptr;
    const int32_t x = point.x >> 8;
    const int32_t y = point.y >> 8;
    const int32_t layer = point.z >> 13;
    const CWorld* world = GetSessionTables().currentWorld;
    if (!world || !world->Contains(x, y) || !CCellWordGrid::Contains(x, y))
        return kPointOutside;
    // The layer sits above the low 13 bits of z, so z 8292 is layer 1 at height 100.
    const int32_t height = point.z & 0x1FFF;
    CMapObject* found = nullptr;
    ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* entry) {
        auto* object = dynamic_cast<CMapObject*>(entry->GetCarrier());
        if (!object || object == ignore || !object->IsSolid() || !object->IsTargetable() ||
            !(object->flags & kGameObjectOnMap) || !Covers(*object, x, y, layer))
            return true;
        const int32_t base = object->position.z & 0x1FFF;
        // The top counts as hit: an object without a mesh at base 100 blocks heights up to and
        // including 228.
        const int32_t top = base + std::max(object->GetMesh() ? object->GetMesh()->height : 0, kLeastObjectHeight);
        if (height > top)
            return true;
        found = object;
        found->AddRef();
        return false;
    });
    if (found) {
        out = found;
        return kPointBlocked;
    }
    const int32_t ground = layer == 0 ? GetCellImpactHeight(x, y, 0) : FloorGrid.Get(layer, x, y);
    return height <= ground ? kPointOnGround : kPointFree;
}
