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

// CBuilding::SearchFreePlace: the full test for a building prototype at `cell` (x, y in cells, z the layer) facing
// `rotation` quarter turns (rotation2, the same turn, is not used). flag: objects standing in the body do not
// block. hasBuilder: an object blocks everywhere except in the builder's cell (bx, by, blayer), which lets a
// construction vehicle stand on its own site. Objects that are not buildings answer 0.
uint8_t SearchFreePlace(CGameObject& object, int32_t rotation, const CPoint3& cell, int32_t rotation2, int32_t flag,
                        int32_t hasBuilder, int32_t bx, int32_t by, int32_t blayer);
// CBuilding::FindFreePlace: the same without a builder.
uint8_t FindFreePlace(CGameObject& object, const CPoint3& cell, int32_t rotation, int32_t flag);
// CBuilding::TestCell: one cell for the add-on `object` beside `building`, its host.
uint8_t TestBuildingCell(CGameObject& building, CGameObject& object, int32_t x, int32_t y, int32_t layer, int32_t a,
                         int32_t b);
// CBuilding::TestAddOnPlace: an add-on prototype at a cell beside its host: the host's cell test, 0 without one.
uint8_t TestAddOnPlace(CGameObject& object, const CPoint3& cell);
// CBuilding::TestWaterBasePlace: the shipyard test at a cell of layer 0; a and b are the ignore-objects and
// allow-one-cell flags, `except` the cell a builder may stand on.
uint8_t TestWaterBasePlace(CGameObject& object, const CPoint3& cell, int32_t rotation, int32_t a, int32_t b,
                           CPoint3& except);

// A quick refusal for searches that try one building prototype at many cells: the body cells' own words (kind,
// resource, objects standing there) refuse most cells before the full test is asked. Refuses answers true only
// where CBuilding::TestPlacement at layer 0 without ignored objects answers 0; it never refuses for objects that
// are not buildings, nor for shipyards, whose body test differs. The prototype's type and meshes must not change
// while the filter is used.
class CBodyCellFilter
{
public:
    explicit CBodyCellFilter(CGameObject& prototype);
    bool Refuses(int32_t x, int32_t y, int32_t rotation) const;

private:
    bool active_ = false;
    bool resourceAllowed_ = false;
    int32_t count_[4] = {};
    int8_t cells_[4][16][2] = {}; // body cells relative to the cell tried, per quarter turn
};
