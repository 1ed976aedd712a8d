// Placement marks: small numbers written into a 5-bit field of each cell word per layer (layer 0 bits 22-26,
// layer 1 bits 27-31) that the terrain renderer draws as overlay pictures through MarkFrameTable. The
// placement tool, its overlays and the order display mark lines, bridges, tunnels, areas, footprints, single
// cells and objects' cells with them; the cell test decides between the ok and bad marks of lines and areas.
//
// A cell whose sector is still covered for the local player on the layer (SectorCoverGrid & coverMask) counts
// as covered: nothing may be placed there and lines and areas show their bad mark on it.
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;
class CWorld;

enum PlacementMark : int32_t {
    kMarkNone = 0,
    kMarkSelection = 1, // 2 and 3 for selection types 1 and 2; also the user line and area orders' mark
    kMarkPowerInner = 4,
    kMarkPowerOuter = 5,
    kMarkFailed = 6,
    kMarkPassed1 = 7, // 8 and 9 for results 2 and 3; water base places of class 1 to 3
    kMarkDock = 10,   // also the point of a move or enter order and a vehicle's task point
    kMarkFront = 11,  // 11 + quarter turns
    kMarkAssembly = 15,
    kMarkFlattenOk = 16,
    kMarkFlattenBad = 17,
    kMarkDitchOk = 18,
    kMarkDitchBad = 19,
    kMarkWallOk = 20,
    kMarkWallBad = 21,
    kMarkBridge2 = 22, // also a bridge start place
    kMarkBridge1 = 23,
    kMarkBridgeOther = 24,
    kMarkTunnel1 = 25,
    kMarkTunnelOther = 26,
    kMarkMinesOk = 27,
    kMarkMinesBad = 28,
    kMarkTunnelBelow = 29,
    kMarkAttackTarget = 30,
    kMarkOtherTarget = 31,
};

// Cell test flags.
enum : int32_t {
    kCellTestGround = 1,
    kCellTestWater = 2,
    kCellTestBridgeFree = 4, // bridge cells count as free ground
    kCellTestExcavation = 8,
    kCellTestNoLavaShore = 16,
};

// The renderer's overlay frame of mark m is entry m - 1. The renderer clears all 63 when it loads the terrain
// textures; FillMarkFrameTable fills the first 31. The editor's tools change the entries of marks 1 to 3.
constexpr int32_t kMarkFrameTableSize = 63;
extern uint32_t MarkFrameTable[kMarkFrameTableSize];
void FillMarkFrameTable();

// The mark of a cell on a layer (0 or 1), and writing one (the other bits of the word are kept). Cells off the
// map read 0 and take no writes.
int32_t GetCellMarkAt(int32_t x, int32_t y, int32_t layer);
void SetCellMarkAt(int32_t x, int32_t y, int32_t layer, int32_t mark);
// The kind of a cell on a layer: the cell kind on layer 0; on layer 1 0 with the tunnel level, else 15.
int32_t CellKindOnLayer(uint32_t word, int32_t layer);
bool IsCellCovered(int32_t x, int32_t y, int32_t layer, uint16_t coverMask);

// Whether a cell lies inside the world without its border band and the first row or column inside it.
bool IsInsidePlacementBounds(const CWorld& world, int32_t x, int32_t y);
// The cell test: the bounds, then with a non-zero test switch the flags' tests on layer `layer`.
bool CellTest(const CWorld& world, int32_t x, int32_t y, int32_t layer, int32_t testSwitch, int32_t testFlags);
// Steps 3 and 4 of the cell test alone: the flags' tests of one cell.
bool CellFlagsTest(int32_t x, int32_t y, int32_t layer, int32_t testFlags);

// Line marks: a listed cell whose flag (third value) is set and that is not covered gets okMark, any other
// badMark. Withdrawing writes 0.
void MarkLineCells(const CPoint3Array& cells, int32_t layer, int32_t okMark, int32_t badMark, uint16_t coverMask,
                   bool draw);
// Bridge marks by the class in the third value: 24 covered, else 23 class 1, 22 class 2, 24 another class.
void MarkBridgeCells(const CPoint3Array& cells, int32_t layer, uint16_t coverMask, bool draw);
// Tunnel marks: 25 class 1, 26 another class (no cover test).
void MarkTunnelCells(const CPoint3Array& cells, int32_t layer, bool draw);
// Area marks over the rectangle between two corner cells (both inclusive, in any order).
void MarkArea(const CWorld& world, int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t layer, int32_t testSwitch,
              int32_t testFlags, int32_t okMark, int32_t badMark, uint16_t coverMask, bool draw);
// Area marks over listed cells whose third value is each cell's own layer.
void MarkBoundedLine(const CWorld& world, const CPoint3Array& cells, int32_t testSwitch, int32_t testFlags,
                     int32_t okMark, int32_t badMark, uint16_t coverMask, bool draw);
// The part of an area that a vehicle working it cell by cell has still to do: corners A (smaller x and y) and
// B, working point C, sweep mode 0 to 7 (above 7 marks nothing).
void MarkRemainingArea(const CWorld& world, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy,
                       int32_t sweepMode, int32_t layer, int32_t testSwitch, int32_t testFlags, int32_t okMark,
                       int32_t badMark, uint16_t coverMask, bool draw);
// One-cell result marks: 6 for result 0 and above 3, 7 to 9 for results 1 to 3.
int32_t ResultMark(int32_t result);
void MarkOneCell(int32_t x, int32_t y, int32_t layer, int32_t result, bool draw);
// Footprint marks of an object placed at anchor (x, y) on a layer with a rotation (0 to 3): the footprint's
// cells by result, the docking cells and the front marker, clipped to the world.
void MarkFootprint(const CWorld& world, CGameObject& object, int32_t x, int32_t y, int32_t layer, int32_t rotation,
                   int32_t result, bool draw);
// The same with the footprint word given (the object is asked only for its docking cells).
void MarkFootprintWord(const CWorld& world, CGameObject& object, uint32_t footprint, int32_t x, int32_t y,
                       int32_t layer, int32_t rotation, int32_t result, bool draw);

// The cell that carries an object target's mark; x -1 while none does.
struct MarkedCell
{
    int32_t x = -1;
    int32_t y = -1;
    int32_t layer = 0;
};
// Object cell marks: withdrawing clears the remembered cell. Drawing follows the object to its current cell
// (clearing the old one) and marks it, unless the object flies and is not idle.
void MarkObjectCell(CGameObject& object, MarkedCell& cell, int32_t mark, bool draw);
