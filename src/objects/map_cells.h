// The cell side of map objects: occupancy values and tall occupants written into the grids, the ground
// height of a cell by its kind, and the cell queries that find the object standing at a cell. Every query
// walks the object list of the cell's sector only, removing dead entries as it meets them, asks each entry for
// its carrier (a sector proxy answers for its footprint object) and stops at the first match; the answer is a
// counted reference (the caller releases it) or none.
#pragma once
#include <cstdint>

class CGameObject;
class CMapObject;
struct CellRect;

// Writes the 3-bit occupancy of one cell's layer field; FloorGrid of the layer becomes its base (the terrain
// height on layer 0, 2048 on layer 1) plus height when value is not 0, else the base; on layer 0 a height above
// 384 also sets the cell's TallGrid nibble (SetTallCell).
void SetCellOccupancy(int32_t value, int32_t x, int32_t y, int32_t layer, int32_t height);
// The TallGrid step alone: for a height above 384 the nibble becomes the ceiling of (height - 384) / 64 (at most
// 15), or 0 when value is 0.
void SetTallCell(int32_t value, int32_t x, int32_t y, int32_t height);

// The height at the centre of a surface cell by its kind: bridge cells the bridge's z, water and closed liquid
// the liquid surface, lava shore the greater of the terrain and the surface minus 32, others the terrain.
int32_t GetCellHeight(int32_t x, int32_t y);
// The height an object takes at a cell's centre: 2048 in the air, a bridge's z, else the object's height rule
// (vehicles and class 0x801 use liquid surfaces as their record allows); altitude class 1 sits 32 below a
// liquid surface, class 2 floats 64 above everything.
int32_t GetAltitudeAtCell(CMapObject& object, int32_t x, int32_t y, bool air);

// Cell queries.
CMapObject* GetObjectsInCell(int32_t x, int32_t y, int32_t layer, CMapObject*& out);
CMapObject* GetFirstObjectInCell(int32_t x, int32_t y, int32_t layer, CMapObject*& out);
CMapObject* GetObjectAtCell(int32_t x, int32_t y, int32_t layer, CMapObject*& out);
CMapObject* GetSpecialBuildingAtCell(int32_t x, int32_t y, int32_t layer);
CMapObject* GetBridgeAtCell(int32_t x, int32_t y, int32_t anyLayer, CMapObject*& out);
CMapObject* GetVehicleAtCell(int32_t x, int32_t y, int32_t layer, CMapObject*& out);
CMapObject* NextObjectOnLayer(int32_t x, int32_t y, int32_t layer, CMapObject*& out);
CMapObject* NextMarkedObjectInCell(int32_t x, int32_t y, int32_t level, CMapObject*& out);

// While one lives, NextObjectOnLayer answers from the first vehicle of each cell and layer of a sector, found by
// one walk of the sector's list when the sector is first asked: the same answers as the walk per cell, for the
// weighing of a make-way chain through a crowd, which asks of every cell around every vehicle of the chain and
// moves nothing meanwhile. A sector with dead entries is walked per cell as before (the walk takes them out and
// their release may run code), and everything known is forgotten after such a walk.
class CVehicleCellMemo
{
public:
    CVehicleCellMemo();
    ~CVehicleCellMemo();
    CVehicleCellMemo(const CVehicleCellMemo&) = delete;
    CVehicleCellMemo& operator=(const CVehicleCellMemo&) = delete;
};
// Makes the memo's table before the game runs: made by the first weighing, its megabyte of fresh pages cost that
// tick more than a millisecond. Answers the table (made now or before), which an autosave's copy gets by the copy
// arena's handover.
const void* PrepareVehicleCellMemo();

// After the terrain of a rectangle changed (the map editor): the rectangle grown by one cell and clipped to the
// current world; every live object of the given layer in the sectors it touches (single-cell objects only when
// their cell lies in the grown rectangle) gets UpdateFootprint when it is a structure, respectively
// UpdateGround. 1 when at least one object was updated.
int32_t UpdateFootprintsInRect(const CellRect& rect, int32_t layer);
int32_t UpdateGroundInRect(const CellRect& rect, int32_t layer);

// The direction (byte angle) of a difference by the shared direction rule: 0 north (-y), 64 east, 128 south,
// 192 west, the angle inside an octant from the arctangent table.
uint8_t DirectionOfDelta(int32_t dx, int32_t dy);
