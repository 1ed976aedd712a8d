// What object-list lines and construction sites ask of passive objects (class 0x201): placing a bridge piece on
// its cell with its direction, deck height and end code (CPassive::PlaceOnCell), the bridge line that a bridge
// piece writes of itself, and the joining of wall pieces. A passive object does the work itself; any other map
// object is placed on its surface cell and writes the low 13 bits of its z with end code 0.
#pragma once
#include <cstdint>
#include <string>

class CGameObject;

void PlaceBridgeOnCell(CGameObject& passive, int32_t x, int32_t y, int32_t direction, int32_t height,
                       int32_t variation);
// Joins a wall piece with its neighbours; nothing for an object that is no passive one.
void UpdateAdjacentWalls(CGameObject& piece);
// "bridge %s %d, %d, %d, %d, %d": type name, cell x and y minus the origin, direction, deck height, variation.
std::string FormatBridgeLine(CGameObject& passive, int32_t originX, int32_t originY);
