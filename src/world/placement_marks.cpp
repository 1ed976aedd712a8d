/*
 * Writes and clears the small mark numbers in the cell words of CellGrid, and decides which number
 * a cell gets. The marking functions end in SetCellMarkAt, which drops writes off the map, and
 * with draw false they write 0 instead of a mark. Areas and bounded lines get their ok or bad mark
 * from cover, placement bounds and cell flags, in that order. A cell holds one mark per layer, so
 * the last write wins and a withdrawal also wipes what another overlay put there. Apart from
 * object cells, which are remembered, a withdrawal finds its cells from the arguments, so it needs
 * the same ones as the drawing.
 */
#include "world/placement_marks.h"

#include "buildings/building_dock_cells.h"
#include "objects/footprint.h"
#include "objects/map_object.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>

uint32_t MarkFrameTable[kMarkFrameTableSize] = {};

namespace {

// Indexed by mark - 1: mark 6 (failed) takes entry 5, frame 8. The front markers 11 to 14 take
// frames 20 to 23 in rotation order, and marks 10 and 15 share frame 6.
constexpr uint32_t kMarkFrames[31] = {0,  1,  2,  5,  4,  8,  9,  10, 11, 6,  20, 21, 22, 23, 6, 16,
                                      17, 18, 19, 14, 15, 24, 25, 26, 12, 13, 27, 63, 61, 3,  7};

bool IsGroundKind(int32_t kind)
{
    return KindSuitsMovement(kMoveGround, kind);
}

bool IsWaterKind(int32_t kind)
{
    return KindSuitsMovement(kMoveWater, kind);
}

// Rectangles reach beyond the map only where marks have no effect anyway, so walks keep to the map.
void ForEachCellOfRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, auto&& visit)
{
    // Rows -3 to 2 are walked as 0 to 2. A rectangle wholly off the map ends up with its start
    // beyond its end, so nothing is visited.
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, kMapSize - 1); ++y)
        for (int32_t x = std::max(x0, 0); x <= std::min(x1, kMapSize - 1); ++x)
            visit(x, y);
}

int32_t AreaCellMark(const CWorld& world, int32_t x, int32_t y, int32_t layer, int32_t testSwitch, int32_t testFlags,
                     int32_t okMark, int32_t badMark, uint16_t coverMask)
{
    // Cover and bounds come before the test switch, so a covered or out-of-bounds cell is bad even
    // when the switch is 0 and no flags are tested.
    if (IsCellCovered(x, y, layer, coverMask) || !IsInsidePlacementBounds(world, x, y))
        return badMark;
    if (testSwitch == 0)
        return okMark;
    return CellFlagsTest(x, y, layer, testFlags) ? okMark : badMark;
}

} // namespace

// Writes the first 31 of the 63 entries and leaves the rest alone. Calling it again puts back the
// standard frames of these marks if they were changed in the meantime.
void FillMarkFrameTable()
{
    for (int32_t i = 0; i < 31; ++i)
        MarkFrameTable[i] = kMarkFrames[i];
}

// A result of 0 can mean no mark, a cell off the map or a layer other than 0 and 1.
int32_t GetCellMarkAt(int32_t x, int32_t y, int32_t layer)
{
    return CCellWordGrid::Contains(x, y) && (layer == 0 || layer == 1) ? CellMark(CellGrid.Get(x, y), layer) : 0;
}

void SetCellMarkAt(int32_t x, int32_t y, int32_t layer, int32_t mark)
{
    // Several callers pass listed cells or an object's remembered cell without a range check of
    // their own, so this test is what keeps their writes inside the grid.
    if (!CCellWordGrid::Contains(x, y) || (layer != 0 && layer != 1))
        return;
    uint32_t& word = CellGrid.At(x, y);
    word = WithCellMark(word, layer, mark);
}

int32_t CellKindOnLayer(uint32_t word, int32_t layer)
{
    if (layer == 0)
        return CellKind(word);
    return (word & kCellTunnelLevel) ? 0 : kKindBorder;
}

bool IsCellCovered(int32_t x, int32_t y, int32_t layer, uint16_t coverMask)
{
    // Cover is kept for sectors of 4 x 4 cells: columns 12 to 15 all read sector column 3.
    return (SectorCoverGrid.Get(layer, x >> 2, y >> 2) & coverMask) != 0;
}

bool IsInsidePlacementBounds(const CWorld& world, int32_t x, int32_t y)
{
    // The right and bottom edges lie one past the last cell. With left 0, right 128 and a border
    // of 2, columns 3 to 124 pass: the band takes 0, 1, 126 and 127, and one more column goes on
    // each side.
    const int32_t m = world.border;
    return x >= world.left + m + 1 && x <= world.right - m - 2 && y >= world.top + m + 1 && y <= world.bottom - m - 2;
}

bool CellFlagsTest(int32_t x, int32_t y, int32_t layer, int32_t testFlags)
{
    const uint32_t word = CellGrid.Get(x, y);
    const int32_t cellKind = CellKind(word);
    const int32_t kind = CellKindOnLayer(word, layer);
    const int32_t occupancy = CellOccupancy(word, layer == 1 ? 1 : 0);
    // Bridges and lava shores count on layer 0 only; on layer 1 both stay false whatever the cell
    // kind is.
    const bool bridge = layer == 0 && cellKind == kKindBridge;
    const bool lavaShore = (testFlags & kCellTestNoLavaShore) && layer == 0 && cellKind == kKindLavaShore;
    // The excavation flag decides alone: the ground, bridge and water flags are not looked at once
    // it is set. Only the lava shore flag still has a say, through lavaShore.
    if (testFlags & kCellTestExcavation)
        return !IsWaterKind(kind) && occupancy == 0 && !bridge && (TerrainGrid.Get(x, y) & 7) != 1 && !lavaShore;
    if ((testFlags & kCellTestGround) && IsGroundKind(kind) && !lavaShore) {
        if (occupancy == 0 && !bridge)
            return true;
        // For a bridge cell the occupancy is not asked, so with this flag an occupied bridge cell
        // passes as well.
        if ((testFlags & kCellTestBridgeFree) && bridge)
            return true;
    }
    // Reached also when the ground test did not pass, so with both flags set either kind will do.
    // Neither occupancy nor the lava shore flag matters to water cells.
    return (testFlags & kCellTestWater) && IsWaterKind(kind);
}

// Cover is not tested here, unlike in AreaCellMark, so a covered cell can pass; a caller that
// cares about cover has to ask IsCellCovered itself.
bool CellTest(const CWorld& world, int32_t x, int32_t y, int32_t layer, int32_t testSwitch, int32_t testFlags)
{
    if (!IsInsidePlacementBounds(world, x, y))
        return false;
    return testSwitch == 0 || CellFlagsTest(x, y, layer, testFlags);
}

void MarkLineCells(const CPoint3Array& cells, int32_t layer, int32_t okMark, int32_t badMark, uint16_t coverMask,
                   bool draw)
{
    for (int32_t i = 0; i < cells.GetSize(); ++i) {
        const CPoint3& cell = cells[i];
        int32_t mark = 0;
        if (draw)
            mark = cell.z != 0 && !IsCellCovered(cell.x, cell.y, layer, coverMask) ? okMark : badMark;
        SetCellMarkAt(cell.x, cell.y, layer, mark);
    }
}

void MarkBridgeCells(const CPoint3Array& cells, int32_t layer, uint16_t coverMask, bool draw)
{
    for (int32_t i = 0; i < cells.GetSize(); ++i) {
        const CPoint3& cell = cells[i];
        int32_t mark = 0;
        if (draw) {
            if (IsCellCovered(cell.x, cell.y, layer, coverMask))
                mark = kMarkBridgeOther;
            else
                mark = cell.z == 1 ? kMarkBridge1 : cell.z == 2 ? kMarkBridge2 : kMarkBridgeOther;
        }
        SetCellMarkAt(cell.x, cell.y, layer, mark);
    }
}

void MarkTunnelCells(const CPoint3Array& cells, int32_t layer, bool draw)
{
    for (int32_t i = 0; i < cells.GetSize(); ++i) {
        const CPoint3& cell = cells[i];
        SetCellMarkAt(cell.x, cell.y, layer, draw ? (cell.z == 1 ? kMarkTunnel1 : kMarkTunnelOther) : 0);
    }
}

void MarkArea(const CWorld& world, int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t layer, int32_t testSwitch,
              int32_t testFlags, int32_t okMark, int32_t badMark, uint16_t coverMask, bool draw)
{
    // The corners are sorted first: (9, 4) and (5, 7) cover columns 5 to 9 and rows 4 to 7, 20
    // cells.
    ForEachCellOfRect(
        std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb), [&](int32_t x, int32_t y) {
            SetCellMarkAt(x, y, layer,
                          draw ? AreaCellMark(world, x, y, layer, testSwitch, testFlags, okMark, badMark, coverMask)
                               : 0);
        });
}

void MarkBoundedLine(const CWorld& world, const CPoint3Array& cells, int32_t testSwitch, int32_t testFlags,
                     int32_t okMark, int32_t badMark, uint16_t coverMask, bool draw)
{
    for (int32_t i = 0; i < cells.GetSize(); ++i) {
        const CPoint3& cell = cells[i];
        // The third value is a layer here, while MarkLineCells takes it as a flag, so the two
        // kinds of list cannot be exchanged.
        const int32_t layer = cell.z;
        SetCellMarkAt(
            cell.x, cell.y, layer,
            draw ? AreaCellMark(world, cell.x, cell.y, layer, testSwitch, testFlags, okMark, badMark, coverMask) : 0);
    }
}

void MarkRemainingArea(const CWorld& world, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy,
                       int32_t sweepMode, int32_t layer, int32_t testSwitch, int32_t testFlags, int32_t okMark,
                       int32_t badMark, uint16_t coverMask, bool draw)
{
    // Tested up front because the default case of the switch stands for mode 7 and would take any
    // other number too.
    if (sweepMode < 0 || sweepMode > 7)
        return;
    // The first rectangle runs from C to the far edge of its row or column; the second covers the rows or
    // columns still to do.
    int32_t fx, fy, s0x, s0y, s1x, s1y;
    // Modes 0 to 3 work along rows, 4 to 7 along columns. Odd modes move on to smaller rows or
    // columns, even ones to larger; modes 2, 3, 6 and 7 run towards A's side within the row or
    // column, the others towards B's. In mode 0 with A (2, 3), B (6, 8) and C (4, 5), the first
    // part is row 5 from column 4 to 6 and the second is rows 6 to 8 over columns 2 to 6.
    switch (sweepMode) {
    case 0:
        fx = bx, fy = cy, s0x = ax, s0y = cy + 1, s1x = bx, s1y = by;
        break;
    case 1:
        fx = bx, fy = cy, s0x = ax, s0y = ay, s1x = bx, s1y = cy - 1;
        break;
    case 2:
        fx = ax, fy = cy, s0x = ax, s0y = cy + 1, s1x = bx, s1y = by;
        break;
    case 3:
        fx = ax, fy = cy, s0x = ax, s0y = ay, s1x = bx, s1y = cy - 1;
        break;
    case 4:
        fx = cx, fy = by, s0x = cx + 1, s0y = ay, s1x = bx, s1y = by;
        break;
    case 5:
        fx = cx, fy = by, s0x = ax, s0y = ay, s1x = cx - 1, s1y = by;
        break;
    case 6:
        fx = cx, fy = ay, s0x = cx + 1, s0y = ay, s1x = bx, s1y = by;
        break;
    default:
        fx = cx, fy = ay, s0x = ax, s0y = ay, s1x = cx - 1, s1y = by;
        break;
    }
    // This part includes C itself. On the last row it is all that is left: in mode 0 with cy = by
    // = 8 the second part would start at row 9, past its end, and is skipped.
    MarkArea(world, cx, cy, fx, fy, layer, testSwitch, testFlags, okMark, badMark, coverMask, draw);
    // Compared as 16-bit cell values: a row or column of -1 counts as beyond the map, where nothing is marked.
    if (uint16_t(s1x) >= uint16_t(s0x) && uint16_t(s1y) >= uint16_t(s0y))
        MarkArea(world, uint16_t(s0x), uint16_t(s0y), uint16_t(s1x), uint16_t(s1y), layer, testSwitch, testFlags,
                 okMark, badMark, coverMask, draw);
}

int32_t ResultMark(int32_t result)
{
    return result >= 1 && result <= 3 ? kMarkPassed1 + result - 1 : kMarkFailed;
}

void MarkOneCell(int32_t x, int32_t y, int32_t layer, int32_t result, bool draw)
{
    SetCellMarkAt(x, y, layer, draw ? ResultMark(result) : 0);
}

void MarkFootprint(const CWorld& world, CGameObject& object, int32_t x, int32_t y, int32_t layer, int32_t rotation,
                   int32_t result, bool draw)
{
    // An object that is no CMapObject keeps the footprint word 0; the docking cells and the front
    // marker are still worked out for it.
    uint32_t footprint = 0;
    // A quarter turn is 64 steps of the direction byte, so rotation 3 asks for direction 192.
    if (auto* mapObject = dynamic_cast<CMapObject*>(&object))
        footprint = mapObject->GetDirectionMask(uint8_t((rotation & 3) * 64));
    MarkFootprintWord(world, object, footprint, x, y, layer, rotation, result, draw);
}

void MarkFootprintWord(const CWorld& world, CGameObject& object, uint32_t footprint, int32_t x, int32_t y,
                       int32_t layer, int32_t rotation, int32_t result, bool draw)
{
    // The footprint lives in a 4 x 4 box and the object is placed by its anchor cell. With the
    // anchor in box column 1 and x = 20, the box starts at column 19.
    const int32_t boxX = x - FootprintAnchorColumn(footprint);
    const int32_t boxY = y - FootprintAnchorRow(footprint);
    // Clips the box to the world, whose right and bottom edges are exclusive: with right = 128 and
    // boxX = 126, c1 is 2 and only columns 126 and 127 remain.
    const int32_t c0 = std::max(0, world.left - boxX);
    const int32_t c1 = std::min(4, world.right - boxX);
    const int32_t r0 = std::max(0, world.top - boxY);
    const int32_t r1 = std::min(4, world.bottom - boxY);
    // Cells clipped away count as empty, so the search for the front edge below sees just the part
    // of the footprint inside the world.
    auto occupied = [&](int32_t row, int32_t column) {
        return row >= r0 && row < r1 && column >= c0 && column < c1 && FootprintHasCell(footprint, row, column);
    };

    const int32_t cellMark = draw ? ResultMark(result) : 0;
    for (int32_t row = r0; row < r1; ++row)
        for (int32_t column = c0; column < c1; ++column)
            if (occupied(row, column))
                SetCellMarkAt(boxX + column, boxY + row, layer, cellMark);

    // Two cells as x, y pairs, with -1 for a missing one. They are marked after the footprint, so
    // the dock mark wins where both fall on the same cell.
    int32_t dock[4];
    GetDockCells(object, x, y, rotation * 64, dock[0], dock[1], dock[2], dock[3]);
    for (int32_t i = 0; i < 4; i += 2)
        if (dock[i] != -1 && dock[i + 1] != -1 && world.Contains(dock[i], dock[i + 1]))
            SetCellMarkAt(dock[i], dock[i + 1], layer, draw ? kMarkDock : 0);

    // The front marker: the cell just in front of the middle of the front edge.
    int32_t markRow = 0, markColumn = 0;
    bool found = false;
    // True for an edge 3 or 4 cells long, whose marker then moves one cell in from the end; an
    // edge of 1 or 2 cells keeps it at the end.
    auto spread = [](int32_t low, int32_t high) { return high - low == 2 || high - low == 3; };
    // The front is the upper edge for rotation 0, the right for 1, the lower for 2 and the left
    // for 3. The search goes inward from that side to the first line with an occupied cell. For
    // rotation 0 with columns 0 to 2 occupied in row 1, low is 0 and high is 2, so the marker goes
    // to column 1, row 0. Rotations 2 and 3 measure from the high end instead, which turns the
    // choice of middle cell with the object.
    switch (rotation) {
    case 0:
    case 2:
        for (int32_t i = 0; i < 4 && !found; ++i) {
            const int32_t row = rotation == 0 ? i : 3 - i;
            int32_t low = 4, high = -1;
            for (int32_t column = 0; column < 4; ++column)
                if (occupied(row, column))
                    low = std::min(low, column), high = std::max(high, column);
            if (high < 0)
                continue;
            found = true;
            markColumn = rotation == 0 ? low + spread(low, high) : high - spread(low, high);
            markRow = rotation == 0 ? row - 1 : row + 1;
        }
        // Without an occupied cell the marker lies next to box cell (0, 0) on the front side.
        if (!found)
            markRow = rotation == 0 ? -1 : 1, markColumn = 0;
        break;
    case 1:
    case 3:
        for (int32_t i = 0; i < 4 && !found; ++i) {
            const int32_t column = rotation == 1 ? 3 - i : i;
            int32_t low = 4, high = -1;
            for (int32_t row = 0; row < 4; ++row)
                if (occupied(row, column))
                    low = std::min(low, row), high = std::max(high, row);
            if (high < 0)
                continue;
            found = true;
            markRow = rotation == 1 ? low + spread(low, high) : high - spread(low, high);
            markColumn = rotation == 1 ? column + 1 : column - 1;
        }
        if (!found)
            markRow = 0, markColumn = rotation == 1 ? 1 : -1;
        break;
    default:
        break; // box cell (0, 0)
    }
    int32_t frontX = boxX + markColumn;
    int32_t frontY = boxY + markRow;
    // A marker that would land on a docking cell goes one cell further out, so it does not
    // overwrite the dock mark. The rotation test also guards the index into the direction tables.
    for (int32_t i = 0; i < 4; i += 2)
        if (rotation >= 0 && rotation <= 3 && frontX == dock[i] && frontY == dock[i + 1]) {
            frontX += DirectionDx[rotation];
            frontY += DirectionDy[rotation];
            break;
        }
    if (world.Contains(frontX, frontY))
        SetCellMarkAt(frontX, frontY, layer,
                      draw ? (rotation >= 0 && rotation <= 3 ? kMarkFront + rotation : kMarkFront) : 0);
}

void MarkObjectCell(CGameObject& object, MarkedCell& cell, int32_t mark, bool draw)
{
    if (!draw) {
        // Clears the remembered cell and not the object's present one, since the object may have
        // moved since the mark was drawn.
        SetCellMarkAt(cell.x, cell.y, cell.layer, 0);
        return;
    }
    const int32_t x = object.position.x >> kCellShift;
    const int32_t y = object.position.y >> kCellShift;
    // Layer 1 starts at height 8192; 8191 still gives layer 0.
    const int32_t layer = object.position.z / 8192;
    if (x != cell.x || y != cell.y || layer != cell.layer) {
        // On the first call the remembered x is -1, so this write falls off the map and does
        // nothing.
        SetCellMarkAt(cell.x, cell.y, cell.layer, 0);
        cell = MarkedCell{x, y, layer};
    }
    // Comes after the move to the new cell: a flying object that is not idle loses its mark in the
    // cell it left and gets none in the new one.
    if (object.IsAirborne() && !object.IsAirborneAndIdle())
        return;
    SetCellMarkAt(cell.x, cell.y, cell.layer, mark);
}
