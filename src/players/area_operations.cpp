/*
 * Kills, damages, uncovers or covers what lies around a cell, going through the area in sectors of
 * four by four cells. Kill and damage share one routine, which first collects a sector's matching
 * objects with a reference on each and then strikes them. Showing and hiding work on whole sectors
 * of the fog grid and redraw only when a viewed side is concerned. Wiping out a side on the
 * current world is built on the kill, run once for each layer.
 */
#include "players/area_operations.h"

#include "ai/ai_player.h"
#include "natives/player_announcements.h"
#include "objects/game_object.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "world/minimap.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <vector>

namespace {

// Rounds up to whole sectors: radius 8 gives 2, radius 5 gives 1 + 1 = 2.
int32_t SectorRadius(int32_t radius)
{
    return (radius >> 2) + ((radius & 3) != 0 ? 1 : 0);
}

// The sectors of the square around the centre that lie on the world, inclusive.
struct SectorSquare
{
    int32_t firstColumn, lastColumn, firstRow, lastRow;
};

// The world's right and bottom are exclusive, hence the -1. Centre 10 with radius 5 covers columns
// 5 >> 2 = 1 to 15 >> 2 = 3. An area wholly outside the world gives a first beyond its last, and
// the loops over it then do nothing.
SectorSquare SquareOf(const CWorld& world, int32_t x, int32_t y, int32_t radius)
{
    return {std::max((x - radius) >> 2, world.left >> 2), std::min((x + radius) >> 2, (world.right - 1) >> 2),
            std::max((y - radius) >> 2, world.top >> 2), std::min((y + radius) >> 2, (world.bottom - 1) >> 2)};
}

bool Selected(CGameObject& object, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius)
{
    CWorldPlayer* owner = object.GetPlayer();
    const bool scenery = (mask & kAreaSelectsScenery) && IsKindOf(object.GetClassId(), kKindPassive);
    if (!((owner && (owner->sideMask & mask)) || scenery))
        return false;
    // Positions are finer than cells: z changes layer every 8192 units, and x and y hold 256 units
    // to a cell, so x 2600 lies in cell 10.
    if ((object.position.z >> 13) != layer)
        return false;
    return AreaDistance((object.position.x >> 8) - x, (object.position.y >> 8) - y) <= radius;
}

// The point is the object's position when it was collected, before any strike in its sector.
struct AreaTarget
{
    CGameObject* object;
    CPoint3 point;
};

// Kill (percent < 0) or damage. Scripts run by a kill may start another area operation: every call keeps its
// own targets, and objects are struck only after their sector's walk is over.
void StrikeArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius, int32_t percent)
{
    if (!world || world->right <= world->left || world->bottom <= world->top)
        return;
    const int32_t sectorRadius = SectorRadius(radius);
    const SectorSquare square = SquareOf(*world, x, y, radius);
    std::vector<AreaTarget> targets;
    for (int32_t row = square.firstRow; row <= square.lastRow; ++row)
        for (int32_t column = square.firstColumn; column <= square.lastColumn; ++column) {
            // Coarse test that cuts the square's corners; Selected then measures each object in
            // cells.
            if (AreaDistance(column - (x >> 2), row - (y >> 2)) > sectorRadius)
                continue;
            // Sectors without the wanted sides are passed over unread. Scenery can be unowned and
            // so may not show in the side mask, which is why asking for it turns this shortcut
            // off.
            if (!(SectorMaskGrid.Get(column, row) & mask) && !(mask & kAreaSelectsScenery))
                continue;
            targets.clear();
            ForEachInSector(column, row, [&](CGameObject* object) {
                if (Selected(*object, mask, x, y, layer, radius)) {
                    // The reference keeps the object's memory valid if striking an earlier target
                    // destroys it.
                    object->AddRef();
                    targets.push_back({object, object->position});
                }
                return true;
            });
            for (const AreaTarget& target : targets) {
                // An earlier strike in this list may already have taken the object out of play.
                if (!(target.object->flags & kGameObjectInPlay))
                    continue;
                if (percent < 0) {
                    target.object->Kill(0, 0);
                } else if (auto* mapObject = dynamic_cast<CMapObject*>(target.object)) {
                    // Multiplied before dividing, rounded down: 55 hit points at 25 percent give
                    // 1375 / 100 = 13.
                    const int32_t damage = int32_t(mapObject->GetHP()) * percent / 100;
                    mapObject->TakeDamage(target.point, 0, damage, 3);
                }
            }
            // Also releases the targets that were skipped, as each one was referenced when
            // collected.
            for (const AreaTarget& target : targets)
                target.object->Release();
        }
}

} // namespace

void WorldKillArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius)
{
    StrikeArea(world, mask, x, y, layer, radius, -1);
}

void WorldDamageArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius, int32_t percent)
{
    // The clamp also keeps a negative percentage from being taken as a kill.
    StrikeArea(world, mask, x, y, layer, radius, std::clamp(percent, 0, 100));
}

void WorldShowArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius)
{
    if (!world || (layer != 0 && layer != 1) || world->right <= world->left || world->bottom <= world->top)
        return;
    // This square is counted in whole sectors from the centre's sector, so it can be wider than
    // SquareOf's: centre 10 with radius 5 gives columns 0 to 4 instead of 1 to 3.
    const int32_t sectorRadius = SectorRadius(radius);
    const int32_t cx = x >> 2, cy = y >> 2;
    const int32_t firstColumn = std::max(cx - sectorRadius, world->left >> 2);
    const int32_t lastColumn = std::min(cx + sectorRadius, (world->right - 1) >> 2);
    const int32_t firstRow = std::max(cy - sectorRadius, world->top >> 2);
    const int32_t lastRow = std::min(cy + sectorRadius, (world->bottom - 1) >> 2);
    const bool shown = (mask & GetFogViewMask()) != 0;
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            if (AreaDistance(column - cx, row - cy) > sectorRadius)
                continue;
            uint16_t& fog = SectorFogMask(layer, row, column);
            const uint16_t old = fog;
            fog = uint16_t(fog & ~mask);
            if (shown && (old & mask))
                CPlayer::RedrawSector(column, row, layer);
        }
}

void WorldHideArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius)
{
    if (!world || (layer != 0 && layer != 1) || world->right <= world->left || world->bottom <= world->top)
        return;
    const int32_t sectorRadius = SectorRadius(radius);
    const SectorSquare square = SquareOf(*world, x, y, radius);
    for (int32_t row = square.firstRow; row <= square.lastRow; ++row)
        for (int32_t column = square.firstColumn; column <= square.lastColumn; ++column)
            if (AreaDistance(column - (x >> 2), row - (y >> 2)) <= sectorRadius)
                SectorFogMask(layer, row, column) |= mask;
    // One redraw covers the whole square, and the bounds checks skip an empty one. Columns 1 to 3
    // become cells 4 to 16.
    if ((mask & GetFogViewMask()) && square.firstColumn <= square.lastColumn && square.firstRow <= square.lastRow)
        WorldMapRedraw(4 * square.firstColumn, 4 * square.firstRow, 4 * square.lastColumn + 4, 4 * square.lastRow + 4,
                       true); // right and bottom exclusive
}

void KillPlayerObjectsOnWorld(int32_t playerIndex)
{
    SessionTables& session = GetSessionTables();
    CWorld* world = session.currentWorld;
    CPlayer* player = FindPlayer(playerIndex);
    if (!world || !player)
        return;
    // Finds the index of the current world to reach the side's part there. This runs before the
    // kill, which could destroy the controller that has to make the announcement.
    for (int32_t w = 0; w < 4; ++w)
        if (session.worlds[w] == world)
            if (CWorldPlayer* part = player->GetWorldPlayer(w); part && part->controller)
                AnnouncePlayerEliminated(part->controller);
    const int32_t x = world->left + (world->right - world->left) / 2;
    const int32_t y = world->top + (world->bottom - world->top) / 2;
    const uint16_t mask = uint16_t(1u << playerIndex);
    // Radius 255 from the middle reaches the corners of a 256 by 256 world: 128 + 128 / 2 = 192.
    WorldKillArea(world, mask, x, y, 0, 255);
    WorldKillArea(world, mask, x, y, 1, 255);
}
