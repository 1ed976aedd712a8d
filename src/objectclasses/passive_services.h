// What object-list lines ask of passive objects (class 0x201) before the passive class exists: placing a bridge
// piece on its cell with its direction, deck height and variation (CPassive::PlaceOnCell), and the bridge line
// that a bridge piece writes of itself. The passive class installs its handlers. Without them a bridge piece
// is placed on its surface cell like any map object and writes its deck height as the low 13 bits of its z
// with variation 0.
#pragma once
#include <cstdint>
#include <string>

class CGameObject;

struct PassiveHandlers
{
    void (*placeOnCell)(CGameObject& passive, int32_t x, int32_t y, int32_t direction, int32_t height,
                        int32_t variation) = nullptr;
    int32_t (*deckHeight)(CGameObject& passive) = nullptr;
    int32_t (*variation)(CGameObject& passive) = nullptr;
    // Joins a wall piece with the wall pieces around it.
    void (*updateAdjacentWalls)(CGameObject& piece) = nullptr;
};
void SetPassiveHandlers(const PassiveHandlers& handlers);

void PlaceBridgeOnCell(CGameObject& passive, int32_t x, int32_t y, int32_t direction, int32_t height,
                       int32_t variation);
// Joins a wall piece with its neighbours; nothing until the wall joining is installed.
void UpdateAdjacentWalls(CGameObject& piece);
// "bridge %s %d, %d, %d, %d, %d": type name, cell x and y minus the origin, direction, deck height, variation.
std::string FormatBridgeLine(CGameObject& passive, int32_t originX, int32_t originY);
