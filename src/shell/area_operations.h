// The area operations of the sides that the cheat commands use: destroy, damage, uncover or cover everything of
// a set of sides (bit 15 also selects passive objects for kill and damage) within a radius in cells around a
// cell of a world, on one layer.
#pragma once
#include <cstdint>

class CWorld;

void WorldKillArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius);
void WorldDamageArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius,
                     int32_t percent);
void WorldShowArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius);
void WorldHideArea(CWorld* world, uint16_t mask, int32_t x, int32_t y, int32_t layer, int32_t radius);
