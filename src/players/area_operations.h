// What mission scripts and cheats do to everything of a set of sides around a cell: destroy, damage, uncover or
// cover it. Masks are side masks; bit 15 (0x8000) also selects scenery for the kill and damage operations.
// Centres are global cells, radii in cells, layer 0 (surface) or 1 (tunnels). Areas partly outside the world are
// clipped to it.
#pragma once
#include <cstdint>

class CWorld;

constexpr uint16_t kAreaSelectsScenery = 0x8000;

void WorldKillArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius);
// Each selected object loses percent (0 to 100) of its current hit points.
void WorldDamageArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius,
                     int32_t percent);
void WorldShowArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius);
void WorldHideArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius);

// Everything side `playerIndex` owns on the session's current world is destroyed, after its controller there
// announced the elimination.
void KillPlayerObjectsOnWorld(int32_t playerIndex);

// The distance the area and supply code measure with: the larger difference plus half the smaller.
inline int32_t AreaDistance(int32_t dx, int32_t dy)
{
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    return dx > dy ? dx + dy / 2 : dy + dx / 2;
}
