// The editor's bridge and tunnel tools: when the user releases the line, a whole bridge is built or a whole
// tunnel dug at once on the construction planners' lines, with the same ground, pieces and tunnel looks that a
// construction vehicle leaves after working the same line.
#pragma once
#include <cstdint>

class CWorld;
struct CClassicRandom;

// Levels the ground at both ends of the planned bridge and places all its pieces (the types of the bridge
// type's kind). 1 on success, also for a bridge that ends where its plan stops; 0 when the plan fails (wide:
// or has fewer than two cells), with nothing changed.
int32_t PlaceWideLine(CWorld& world, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t bridgeTypeId);
int32_t PlaceNarrowLine(CWorld& world, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t bridgeTypeId);
// Digs every planned tunnel cell with the look number (the ends keep it, the middle cells vary it by their
// index within its group of 16). 1 on success, 0 when the plan fails.
int32_t DigWideTunnel(CWorld& world, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t look);
int32_t DigNarrowTunnel(CWorld& world, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t look);
// The look number of the tunnel tool: one of the set bits of the 16-bit look mask drawn from the generator,
// plus 16 times the look group (kept to groups 0 to 3, the looks of a dug cell); -1 for an empty mask.
int32_t PickTunnelLook(uint16_t lookMask, int32_t lookGroup, CClassicRandom& random);
