/*
 * Keeps the minimap's player and world as borrowed pointers, and a copy of the player's side mask
 * taken when the player is set. A later change of sideMask shows only after another
 * WorldMapSetPlayer. Redraw and marker calls just raise counters, which WorldMapClear leaves
 * running.
 */
#include "world/world_map_services.h"

#include "players/player.h"

namespace {

CPlayer* mapPlayer = nullptr;
CWorld* mapWorld = nullptr;
uint16_t fogViewMask = 0;
int32_t fullRedraws = 0;
int32_t markers = 0;

} // namespace

void WorldMapSetUp(int32_t, int32_t) {}

void WorldMapClear()
{
    mapPlayer = nullptr;
    mapWorld = nullptr;
    fogViewMask = 0;
}

void WorldMapRedraw(int32_t x, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    // A negative x asks for the whole map; other rectangles are not counted.
    if (x < 0)
        ++fullRedraws;
}

void WorldMapDrawMarkers(int32_t)
{
    ++markers;
}

void WorldMapSetPlayer(CPlayer* player)
{
    mapPlayer = player;
    fogViewMask = player ? player->sideMask : 0;
}

void WorldMapForgetPlayer()
{
    mapPlayer = nullptr;
    fogViewMask = 0;
}

void WorldMapSetWorld(CWorld* world)
{
    mapWorld = world;
}

void WorldMapForgetWorld(CWorld* world)
{
    // Another world may have been set since, and that one must stay.
    if (mapWorld == world)
        mapWorld = nullptr;
}

CPlayer* GetWorldMapPlayer()
{
    return mapPlayer;
}

CWorld* GetWorldMapWorld()
{
    return mapWorld;
}

uint16_t GetFogViewMask()
{
    return fogViewMask;
}

int32_t WorldMapFullRedrawCount()
{
    return fullRedraws;
}

int32_t WorldMapMarkerCount()
{
    return markers;
}
