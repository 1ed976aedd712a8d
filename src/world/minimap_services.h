// What the map objects ask of the minimap before it is built: whose view it shows, which sides it shows, its
// world, and the marker of one object at a cell. The minimap fills these; until then it shows nobody (both
// masks 0), has no world and draws nothing (a drawer installed by a test or tool receives the calls).
#pragma once
#include <cstdint>

class CWorld;

// The local player's side mask, which the minimap shows.
extern uint16_t WorldMapPlayerMask;
// The sides whose markers the minimap shows.
extern uint16_t WorldMapShownSides;
// The world the minimap shows, or none.
extern CWorld* WorldMapWorld;

using WorldMapObjectDrawer = void (*)(int32_t markerByte, uint16_t ownerMask, int32_t colourIndex, int32_t x, int32_t y,
                                      int32_t layer, int32_t present);
void SetWorldMapObjectDrawer(WorldMapObjectDrawer drawer);
// Puts (present 1) or takes away (0) the marker of one object at a cell.
void WorldMapDrawObject(int32_t markerByte, uint16_t ownerMask, int32_t colourIndex, int32_t x, int32_t y,
                        int32_t layer, int32_t present);
