// What the placement tool and the order display ask of buildings when a building or add-on is to be placed: the
// place tests. The building code answers them; each answers a result byte, 0 when the place is not possible and
// 1 to 3 for the class of a possible place (3: supplied with power or needing none).
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;

// CBuilding::FindFreePlace: the object's type at the cell (x, y, layer in z) turned `rotation` quarter turns.
uint8_t FindFreePlace(CGameObject& object, const CPoint3& cell, int32_t rotation, int32_t flag);
// CBuilding::SearchFreePlace: the same, where a construction vehicle of the placing side standing at (bx, by,
// blayer) does not block its own site when hasBuilder is set.
uint8_t SearchFreePlace(CGameObject& object, int32_t rotation, const CPoint3& cell, int32_t rotation2, int32_t flag,
                        int32_t hasBuilder, int32_t bx, int32_t by, int32_t blayer);
// CBuilding::TestCell: one cell for the object against the building it attaches to.
uint8_t TestBuildingCell(CGameObject& building, CGameObject& object, int32_t x, int32_t y, int32_t layer, int32_t a,
                         int32_t b);
// CBuilding::TestAddOnPlace: the building the add-on attaches to at the cell, then its cell test; 0 without one.
uint8_t TestAddOnPlace(CGameObject& object, const CPoint3& cell);
// CBuilding::TestWaterBasePlace: a water base at the cell of layer 0, turned `rotation` quarter turns.
uint8_t TestWaterBasePlace(CGameObject& object, const CPoint3& cell, int32_t rotation, int32_t a, int32_t b,
                           CPoint3& out);
// The buildings whose power area joins this one's (the power network overlay walks them), or none.
CObjectArray* GetConnectedBuildings(CGameObject& building);
