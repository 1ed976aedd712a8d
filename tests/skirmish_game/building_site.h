// Raising a building as a player does it: a free site found the way the placement cursor shows it, and the side's
// builder ordered there. What the headless skirmish's people and the scenario tests share.
#pragma once
#include <cstdint>

class CActive;
class CWorldPlayer;

// A free site for a building of the type on the rings `firstRing` up to (not with) `endRing` cells around a cell,
// the nearest ring first; false when none is found.
bool FreeSiteAround(CWorldPlayer& part, int32_t type, int32_t cellX, int32_t cellY, int32_t firstRing, int32_t endRing,
                    int32_t& x, int32_t& y);
// The same around the side's start cell; false too for a side without one.
bool FreeSiteNearStart(CWorldPlayer* part, int32_t type, int32_t firstRing, int32_t endRing, int32_t& x, int32_t& y);
// The side's first builder on the map; null when it has none.
CActive* FirstBuilder(CWorldPlayer& part);
// Orders the builder to raise a building of the type at the cell.
void OrderBuild(CActive& builder, int32_t type, int32_t x, int32_t y);
