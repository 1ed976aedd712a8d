// Least forms of the sides' area operations until they land: kill and damage walk the objects of the square of
// sectors around the cell; uncovering and covering change nothing.
#include "shell/area_operations.h"

#include "objects/map_object.h"
#include "objects/record_types.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t kKindActiveObject = 0x101;
constexpr uint32_t kKindPassiveObject = 0x201;

// Works in two passes: it first collects the matching objects, then applies the act to them.
// Acting during the walk could change the sector lists being walked, since a kill can remove
// objects.
template <class Act>
void ForEachSelected(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius, Act act)
{
    if (!world)
        return;
    CObjectArray targets;
    // A sector is four cells wide and the grid has 64 a side. For y = 10 and radius 3 the rows run
    // from 7 / 4 = 1 to 13 / 4 = 3, covering cells 4 to 15, so each object's own cell must still
    // be compared with the radius.
    for (int32_t sy = std::max(0, (y - radius) / 4); sy <= std::min(63, (y + radius) / 4); ++sy)
        for (int32_t sx = std::max(0, (x - radius) / 4); sx <= std::min(63, (x + radius) / 4); ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* entry) {
                auto* object = dynamic_cast<CMapObject*>(entry);
                // Positions have 256 units to a cell and 8192 to a layer: x = 2700 lies in cell
                // 10. Both axes are compared separately, so the area is a square with its corners
                // included.
                if (!object || !(object->flags & kGameObjectInPlay) || (object->position.z >> 13) != layer ||
                    std::abs((object->position.x >> 8) - x) > radius || std::abs((object->position.y >> 8) - y) > radius)
                    return true;
                const uint32_t classId = object->GetClassId();
                CWorldPlayer* owner = object->GetPlayer();
                const bool chosen = (IsKindOf(classId, kKindActiveObject) && owner && (owner->sideMask & mask)) ||
                                    (IsKindOf(classId, kKindPassiveObject) && (mask & 0x8000));
                if (chosen)
                    AppendObject(targets, object);
                return true;
            });
    // Acting on one target may take a later one out of play, so the flag is tested a second time.
    for (int32_t i = 0; i < targets.GetSize(); ++i)
        if (auto* object = dynamic_cast<CMapObject*>(targets[i]); object && (object->flags & kGameObjectInPlay))
            act(*object);
}

} // namespace

void WorldKillArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius)
{
    ForEachSelected(world, mask, x, y, layer, radius, [](CMapObject& object) { object.Kill(0, 0); });
}

void WorldDamageArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius,
                     int32_t percent)
{
    ForEachSelected(world, mask, x, y, layer, radius, [percent](CMapObject& object) {
        // The percentage is of the current hit points, rounded down: 80 at 50 percent loses 40, a
        // second call 20, and 3 at 25 percent loses nothing.
        object.TakeDamage(object.position, 0, int32_t(object.GetHP()) * percent / 100, 0);
    });
}

void WorldShowArea(CWorld*, uint16_t, int32_t, int32_t, int32_t, int32_t) {}

void WorldHideArea(CWorld*, uint16_t, int32_t, int32_t, int32_t, int32_t) {}
