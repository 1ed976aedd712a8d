// The least of the minimap that the session and the sides call: the side whose fog it shows, the world it
// shows, and its redraws. The minimap's code completes it.
#pragma once
#include <cstdint>

class CPlayer;
class CWorld;

void WorldMapSetUp(int32_t titleId, int32_t textId);
void WorldMapClear();
void WorldMapRedraw(int32_t x, int32_t y, int32_t x2, int32_t y2, int32_t fifth, int32_t flag);
void WorldMapDrawMarkers(int32_t value);
void WorldMapSetPlayer(CPlayer* player);
void WorldMapForgetPlayer();
void WorldMapSetWorld(CWorld* world);
void WorldMapForgetWorld(CWorld* world);
CPlayer* GetWorldMapPlayer();
CWorld* GetWorldMapWorld();
// The side mask of the minimap's player.
uint16_t GetFogViewMask();

// How often the whole map was redrawn and the markers drawn (tests and the interface read them).
int32_t WorldMapFullRedrawCount();
int32_t WorldMapMarkerCount();
