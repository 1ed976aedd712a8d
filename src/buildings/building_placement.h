// Whether a building of a type may stand at a cell, and how well it would be supplied with power. The test is
// asked of a prototype building of the wanted type (it need not be on the map; its owner gives the world and the
// power network); the answer is one byte:
//   0 it may not stand there, 1 it may but no power building is in reach, 2 power buildings are in reach but
//   none can supply it, 3 it may and is supplied (or needs no power).
// The members are CBuilding's (building.h); the free functions below are the entry points the placement cursor,
// construction vehicles, the computer player and the editor call with any game object.
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;

enum PlacementResult : uint8_t {
    kPlacementRefused = 0,
    kPlacementNoPower = 1,
    kPlacementPowerShort = 2,
    kPlacementOk = 3,
};

// The full test for a building prototype at `cell` (x, y in cells, z the layer) facing `quarter` x 64.
// ignoreObjects: objects standing in the body do not block. allowOneCell: an object blocks everywhere except
// in the exception cell (a construction vehicle on its own site). Objects that are not buildings answer 0.
uint8_t SearchFreePlace(CGameObject& prototype, int32_t quarter, const CPoint3& cell, int32_t ignoreObjects,
                        int32_t allowOneCell, int32_t exceptX, int32_t exceptY, int32_t exceptLayer);
// The same without an exception cell.
uint8_t FindFreePlace(CGameObject& prototype, const CPoint3& cell, int32_t quarter, int32_t ignoreObjects);
// An add-on prototype at a cell beside its host: the host's cell test, 0 without a host.
uint8_t TestAddOnPlace(CGameObject& prototype, const CPoint3& cell);
