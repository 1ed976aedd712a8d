/*
 * Works out which map cells an object covers and which lie beside them, and writes its presence
 * into the cell grid. The work starts from the footprint word of the object's quarter turn, whose
 * anchor turns mask positions into map cells. Neighbours come from growing the mask in the 8 by 8
 * grid and taking the mask itself away. The two adjacent-cell searches share one candidate walk
 * and differ in how they rank cells. SetCellOccupancy and UpdateFootprint change CellGrid, so they
 * depend on position and orientation being right when they are called.
 */
#include "objects/footprint.h"

#include "foundation/math_tables.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "scene/mesh.h"
#include "world/world_grids.h"

#include <bit>
#include <climits>
#include <cstdlib>

namespace {

// The footprint sits one row and one column in, so that growth around an edge cell stays inside
// the grid. Entry 0 is centred on row 1, column 1 and reaches back to row 0, column 0; entry 15 is
// centred on row 4, column 4 and reaches row 5, column 5.
constexpr std::array<uint64_t, 16> MakeTable(bool square)
{
    std::array<uint64_t, 16> table{};
    for (int i = 0; i < 16; ++i) {
        const int row = i / 4 + 1;
        const int column = i % 4 + 1;
        uint64_t bits = 0;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc)
                if (square || dr == 0 || dc == 0)
                    bits |= GridBit(row + dr, column + dc);
        table[size_t(i)] = bits;
    }
    return table;
}

// The cell of grid row, column for a footprint word placed at a cell.
void GridCell(uint32_t word, int32_t cellX, int32_t cellY, int gridRow, int gridColumn, int32_t& x, int32_t& y)
{
    // The 1 taken off is the grid's margin. With anchor column 1, grid column 2 is the object's
    // own column: cellX + 2 - 1 - 1 = cellX.
    x = cellX + gridColumn - 1 - FootprintAnchorColumn(word);
    y = cellY + gridRow - 1 - FootprintAnchorRow(word);
}

// The kind a cell counts as on a layer: the surface kind, or on the lower layer 0 where the cell has that layer
// and 15 where it has none.
int KindOnLayer(int32_t x, int32_t y, int32_t layer)
{
    const uint32_t word = CellGrid.Get(x, y);
    if (layer == 0)
        return CellKind(word);
    return (word & kCellTunnelLevel) ? 0 : kKindBorder;
}

// Estimates the distance to the cell's centre, in 1/256 of a cell, as the longer axis plus half
// the shorter. From (128, 128) to cell (3, 4) the parts are 768 and 1024, giving 1024 + 384 = 1408
// where the true distance is 1280. That is close enough for ranking.
int32_t CheapDistance(const CPoint3& asker, int32_t x, int32_t y)
{
    const int32_t dx = std::abs(int32_t(asker.x) - (x * 256 + 128));
    const int32_t dy = std::abs(int32_t(asker.y) - (y * 256 + 128));
    return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

struct AdjacentChoice
{
    bool taken = false;
    bool free = false; // the taken cell is free (or the asker's own)
    int64_t best = 0;
    int32_t cell = -1;

    // A candidate with its rank (lower is better): free cells (or the asker's own) first, cells held by
    // vehicles (occupancy 1 or 2) only while no free one was taken.
    void Offer(int32_t x, int32_t y, int occupancy, bool ownCell, int64_t rank)
    {
        if (occupancy == 0 || ownCell) {
            // The first free cell replaces a vehicle's cell even if its rank is worse. After that
            // only a strictly lower rank wins, so of two equal cells the one visited first stays.
            if (!free || rank < best) {
                taken = free = true;
                best = rank;
                cell = PackCell(x, y);
            }
        } else if (!free && (occupancy == 1 || occupancy == 2) && (!taken || rank < best)) {
            taken = true;
            best = rank;
            cell = PackCell(x, y);
        }
    }
};

// Visits the cells next to a footprint placed at a cell (the cross-grown footprint without the footprint, in row
// order) that lie in the map space, are not excluded and whose kind on the layer suits the passability.
template <class Visit>
void ForEachAdjacentCandidate(uint32_t word, int32_t cellX, int32_t cellY, int32_t layer, int32_t passKind,
                              int32_t excluded1, int32_t excluded2, Visit visit)
{
    // The whole word can be passed, because both expansions read only its low 16 bits. Diagonal
    // neighbours are left out unless they share an edge with another footprint cell.
    const uint64_t around = ExpandFootprintCross(word) & ~ExpandNibbleMask(word);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            if (!GridHasCell(around, row, column))
                continue;
            int32_t x, y;
            GridCell(word, cellX, cellY, row, column, x, y);
            const int32_t packed = PackCell(x, y);
            // The bounds test has to come before KindOnLayer, which reads the cell from the grid.
            if (!CCellWordGrid::Contains(x, y) || packed == excluded1 || packed == excluded2)
                continue;
            const int kind = KindOnLayer(x, y, layer);
            if (KindSuitsMovement(passKind, kind))
                visit(x, y, kind);
        }
}

bool IsAskersCell(const CPoint3& asker, int32_t x, int32_t y)
{
    return x == (asker.x >> kCellShift) && y == (asker.y >> kCellShift);
}

} // namespace

const std::array<uint64_t, 16> FootprintSquareTable = MakeTable(true);
const std::array<uint64_t, 16> FootprintCrossTable = MakeTable(false);

namespace {

// Joins the table entries of the set cells. Each entry includes its own cell, so the result still
// contains the footprint, and callers that want only the ring must mask it out.
uint64_t Expand(uint32_t mask, const std::array<uint64_t, 16>& table)
{
    uint64_t grown = 0;
    for (int i = 0; i < 16; ++i)
        if (mask & (0x8000u >> i))
            grown |= table[size_t(i)];
    return grown;
}

} // namespace

uint64_t ExpandFootprint(uint32_t mask)
{
    return Expand(mask, FootprintSquareTable);
}

uint64_t ExpandFootprintCross(uint32_t mask)
{
    return Expand(mask, FootprintCrossTable);
}

uint64_t ExpandNibbleMask(uint32_t mask)
{
    uint64_t grid = 0;
    // Each nibble is one footprint row, and its lowest bit lands on column 4. Row 0 is shifted by
    // 63 - 12 = 51, so mask bit 15 becomes grid bit 54, which is row 1, column 1.
    for (int row = 0; row < 4; ++row)
        grid |= uint64_t((mask >> (12 - 4 * row)) & 0xF) << (63 - (8 * (row + 1) + 4));
    return grid;
}

void GetFootprintBounds(uint64_t grid, int32_t x, int32_t y, CellRect& out)
{
    // The zero counts below have no meaning for an empty grid: the first row would come out as 8.
    if (grid == 0) {
        out = CellRect{x, y, x, y};
        return;
    }
    // Row r is byte 7 - r of the grid and column c bit 7 - c of each byte (GridBit): the rows come from the first
    // and last set bit, the columns from the bytes folded into one. The placement search asks this of every cell.
    const int firstRow = std::countl_zero(grid) / 8;
    const int lastRow = (63 - std::countr_zero(grid)) / 8;
    uint64_t folded = grid | (grid >> 32);
    folded |= folded >> 16;
    folded |= folded >> 8;
    // It must be 8 bits wide for the zero counts to be column numbers. Mask 0xC000 in the grid
    // sets row 1, columns 1 and 2, and gives left x + 1, right x + 3, top y + 1, bottom y + 2.
    const auto columns = uint8_t(folded);
    out.left = x + std::countl_zero(columns);
    out.top = y + firstRow;
    out.right = x + (7 - std::countr_zero(columns)) + 1;
    out.bottom = y + lastRow + 1;
}

// A full turn is 256 steps: 0 points to smaller y, 64 to larger x, 128 to larger y and 192 to
// smaller x. A zero delta gives 64.
uint8_t DirectionOfDelta(int32_t dx, int32_t dy)
{
    if (dy == 0)
        return dx < 0 ? 192 : 64;
    if (dx == 0)
        return dy < 0 ? 0 : 128;
    const int64_t ax = dx < 0 ? -int64_t(dx) : dx;
    const int64_t ay = dy < 0 ? -int64_t(dy) : dy;
    // The shorter side over the longer one, scaled to 0 to 256, so the table needs 257 entries; an
    // exact diagonal uses the last. For (100, -50) the index is 128 and the result is 64 - t. The
    // 64-bit values keep the negation and the product from overflowing.
    const int64_t r = 256 * (ax < ay ? ax : ay) / (ax < ay ? ay : ax);
    const int t = ArctangentTable[size_t(r)];
    int direction;
    if (dx > 0 && dy > 0)
        direction = ay < ax ? 64 + t : 128 - t;
    else if (dx > 0)
        direction = ay < ax ? 64 - t : t;
    else if (dy > 0)
        direction = ay < ax ? 192 - t : 128 + t;
    else
        direction = ay < ax ? 192 + t : 256 - t;
    return uint8_t(direction & 255);
}

uint32_t CMapObject::GetDirectionMask(uint8_t direction) const
{
    // Directions 0 to 63 use the first mask, 64 to 127 the second and so on. Without a mesh the
    // object covers no cell.
    return mesh ? mesh->footprint[direction / 64] : 0;
}

uint32_t CMapObject::GetOccupiedMask(uint8_t direction) const
{
    // This word has row 0, column 0 set and a zero anchor, so it covers exactly the object's own
    // cell.
    return singleCell ? 0x8000u : GetDirectionMask(direction);
}

bool CMapObject::IsInFootprintMaskAt(int32_t dx, int32_t dy, uint8_t direction) const
{
    const uint32_t word = GetOccupiedMask(direction);
    // Offsets count from the object's own cell, so with anchor column 1 a dx of -1 is column 0.
    // The 64-bit sums and the range test before the casts keep far-off offsets from wrapping into
    // the mask.
    const int64_t column = int64_t(dx) + FootprintAnchorColumn(word);
    const int64_t row = int64_t(dy) + FootprintAnchorRow(word);
    return row >= 0 && row < 4 && column >= 0 && column < 4 && FootprintHasCell(word, int(row), int(column));
}

bool CMapObject::IsInFootprintMask(int32_t dx, int32_t dy) const
{
    return IsInFootprintMaskAt(dx, dy, orientation[kDirection]);
}

bool CMapObject::IsCellInFootprint(int32_t x, int32_t y, int32_t layer) const
{
    if (layer != (position.z >> kLayerShift))
        return false;
    return IsInFootprintMask(x - (position.x >> kCellShift), y - (position.y >> kCellShift));
}

bool CMapObject::IsCellAdjacentAt(int32_t x, int32_t y, int32_t layer, int32_t cellX, int32_t cellY,
                                  uint8_t direction) const
{
    if (layer != (position.z >> kLayerShift))
        return false;
    const uint32_t word = GetOccupiedMask(direction);
    const int64_t column = int64_t(x) - cellX + FootprintAnchorColumn(word) + 1;
    const int64_t row = int64_t(y) - cellY + FootprintAnchorRow(word) + 1;
    // GridBit would shift by an invalid amount outside this range.
    if (row < 0 || row > 7 || column < 0 || column > 7)
        return false;
    const uint64_t bit = GridBit(int(row), int(column));
    return (ExpandFootprintCross(word) & bit) && !(ExpandNibbleMask(word) & bit);
}

bool CMapObject::IsCellAdjacent(int32_t x, int32_t y, int32_t layer) const
{
    return IsCellAdjacentAt(x, y, layer, position.x >> kCellShift, position.y >> kCellShift, orientation[kDirection]);
}

// Leaves out untouched when no cell is found.
bool CMapObject::FindAdjacentCell(const CPoint3& asker, int32_t passKind, int32_t excluded1, int32_t excluded2,
                                  int32_t& out)
{
    const int32_t layer = position.z >> kLayerShift;
    if (layer != 0 && layer != 1)
        return false;
    AdjacentChoice choice;
    ForEachAdjacentCandidate(GetOccupiedMask(orientation[kDirection]), position.x >> kCellShift,
                             position.y >> kCellShift, layer, passKind, excluded1, excluded2,
                             [&](int32_t x, int32_t y, int) {
                                 choice.Offer(x, y, CellOccupancy(CellGrid.Get(x, y), layer), IsAskersCell(asker, x, y),
                                              CheapDistance(asker, x, y));
                             });
    if (choice.taken)
        out = choice.cell;
    return choice.taken;
}

bool CMapObject::FindFlatAdjacentCell(int32_t cellX, int32_t cellY, int32_t layer, uint8_t direction,
                                      const CPoint3& asker, int32_t passKind, int32_t ownHeight, int32_t excluded1,
                                      int32_t excluded2, int32_t& out,
                                      const std::function<bool(int32_t x, int32_t y)>& canStand)
{
    if (layer != 0 && layer != 1)
        return false;
    if (layer != 0)
        ownHeight = kGroundLevel;
    const uint32_t word = GetOccupiedMask(direction);
    CellRect bounds;
    // Moves the grid's origin so that the bounds come out in map cells. Right and bottom lie one
    // past the last cell, which makes them the footprint's far corner lines.
    GetFootprintBounds(ExpandNibbleMask(word), cellX - FootprintAnchorColumn(word) - 1,
                       cellY - FootprintAnchorRow(word) - 1, bounds);
    AdjacentChoice choice;
    ForEachAdjacentCandidate(word, cellX, cellY, layer, passKind, excluded1, excluded2,
                             [&](int32_t x, int32_t y, int kind) {
                                 if (canStand && !canStand(x, y))
                                     return;
                                 // The spread of the cell's corner heights, the footprint's own corners at the standing
                                 // height; lava shore is the worst ground.
                                 int64_t unevenness = INT32_MAX;
                                 if (layer != 0 || kind != kKindLavaShore) {
                                     int32_t low = INT32_MAX, high = INT32_MIN;
                                     for (int corner = 0; corner < 4; ++corner) {
                                         const int32_t px = x + (corner & 1);
                                         const int32_t py = y + (corner >> 1);
                                         // Corners on the footprint's outline count as inside, so
                                         // a neighbour shares its touching corners with the
                                         // object.
                                         const bool inside = px >= bounds.left && px <= bounds.right &&
                                                             py >= bounds.top && py <= bounds.bottom;
                                         const int32_t h = inside ? ownHeight : HeightGrid.Get(px, py);
                                         low = h < low ? h : low;
                                         high = h > high ? h : high;
                                     }
                                     // Small spreads count as level, so that distance decides
                                     // between them.
                                     unevenness = high - low < 32 ? 0 : high - low;
                                 }
                                 // Unevenness fills the high half and distance the low half, so
                                 // distance only breaks ties. A spread of 20 at distance 900 ranks
                                 // as 900 and beats a spread of 40 at distance 300. The distance
                                 // must not be negative, or its sign bits would overwrite the high
                                 // half.
                                 choice.Offer(x, y, CellOccupancy(CellGrid.Get(x, y), layer), IsAskersCell(asker, x, y),
                                              (unevenness << 32) | CheapDistance(asker, x, y));
                             });
    if (choice.taken)
        out = choice.cell;
    return choice.taken;
}

// Gives the direction in which one looks from the cell towards the object.
uint8_t CMapObject::GetDirectionFromCell(int32_t x, int32_t y) const
{
    const int32_t cellX = position.x >> kCellShift;
    const int32_t cellY = position.y >> kCellShift;
    const int32_t layer = position.z >> kLayerShift;
    if (x == cellX)
        return y > cellY ? 0 : 128;
    if (y == cellY)
        return x < cellX ? 64 : 192;
    // Beside a wide object the touching side counts, not the line to the own cell. If cells (10,
    // 10) and (11, 10) are covered and the own cell is (10, 10), then from (11, 11) the answer is
    // 0, not a diagonal.
    if (!singleCell) {
        if (IsCellInFootprint(x, y - 1, layer))
            return 0;
        if (IsCellInFootprint(x + 1, y, layer))
            return 64;
        if (IsCellInFootprint(x, y + 1, layer))
            return 128;
        if (IsCellInFootprint(x - 1, y, layer))
            return 192;
    }
    return DirectionOfDelta(cellX - x, cellY - y);
}

void CMapObject::SetCellOccupancy(int32_t value, int32_t x, int32_t y, int32_t layer, int32_t direction)
{
    // A single -1 makes all three values come from the object's position. To clear the cells of an
    // earlier place, call this before moving or turning, or pass the old values.
    if (x == -1 || y == -1 || layer == -1) {
        x = position.x >> kCellShift;
        y = position.y >> kCellShift;
        layer = position.z >> kLayerShift;
    }
    if (layer != 0 && layer != 1)
        return;
    const uint8_t turn = direction == -1 ? orientation[kDirection] : uint8_t(direction);
    const uint32_t word = GetOccupiedMask(turn);
    for (int cell = 0; cell < 16; ++cell) {
        if (!(word & (0x8000u >> cell)))
            continue;
        uint32_t& cellWord =
            CellGrid.At(x + cell % 4 - FootprintAnchorColumn(word), y + cell / 4 - FootprintAnchorRow(word));
        cellWord = WithCellOccupancy(cellWord, layer, value);
    }
}

void CMapObject::UpdateFootprint()
{
    if (IsKindOf(GetClassId(), kKindVehicle))
        return;
    const int32_t layer = position.z >> kLayerShift;
    if (layer != 0 && layer != 1)
        return;
    const uint8_t direction = orientation[kDirection];
    const uint32_t word = GetOccupiedMask(direction);
    const uint64_t edges = mesh ? mesh->edgeMasks[direction / 64] : 0;
    const int32_t cellX = position.x >> kCellShift;
    const int32_t cellY = position.y >> kCellShift;
    const uint32_t north = CellEdgeBit(layer, kEdgeNorth);
    const uint32_t west = CellEdgeBit(layer, kEdgeWest);
    const uint32_t northWest = CellEdgeBit(layer, kEdgeNorthWest);
    const uint32_t northEast = CellEdgeBit(layer, kEdgeNorthEast);
    // A passage past a corner stays open beside a structure or a bridge.
    auto keepsOpen = [layer](int32_t x, int32_t y) {
        const uint32_t cellWord = CellGrid.Get(x, y);
        return CellOccupancy(cellWord, layer) == kOccupancyStructure ||
               (layer == 0 && CellKind(cellWord) == kKindBridge);
    };
    for (int cell = 0; cell < 16; ++cell) {
        if (!(word & (0x8000u >> cell)))
            continue;
        const int32_t x = cellX + cell % 4 - FootprintAnchorColumn(word);
        const int32_t y = cellY + cell / 4 - FootprintAnchorRow(word);
        // A cell stores only four of its eight edges; the other four are bits of the neighbours to
        // the east, south, south-west and south-east. All eight are cleared, which closes the
        // covered cell from every side.
        CellGrid.At(x, y) &= ~(north | west | northWest | northEast);
        CellGrid.At(x + 1, y) &= ~west;
        CellGrid.At(x, y + 1) &= ~north;
        CellGrid.At(x - 1, y + 1) &= ~northEast;
        CellGrid.At(x + 1, y + 1) &= ~northWest;
        struct Passage
        {
            int32_t ax, ay, bx, by; // the two cells it runs between
            int32_t cx, cy;         // the cell holding its bit
            uint32_t bit;
        };
        // The four diagonal steps that cut past this cell's corners, such as from the west
        // neighbour to the north one. They do not enter the cell, so the clearing above leaves
        // them alone.
        const Passage passages[4] = {
            {x - 1, y, x, y - 1, x - 1, y, northEast},
            {x + 1, y, x, y - 1, x + 1, y, northWest},
            {x, y + 1, x + 1, y, x, y + 1, northEast},
            {x - 1, y, x, y + 1, x, y + 1, northWest},
        };
        for (int p = 0; p < 4; ++p) {
            const Passage& passage = passages[p];
            // The edge mask holds four bits per footprint cell from the top down, in the order of
            // the passages: cell 5, passage 2 is bit 63 - 22 = 41. An open passage keeps the bit
            // it has; nothing here sets one.
            const bool open = keepsOpen(passage.ax, passage.ay) || keepsOpen(passage.bx, passage.by) ||
                              ((edges >> (63 - (4 * cell + p))) & 1) != 0;
            if (!open)
                CellGrid.At(passage.cx, passage.cy) &= ~passage.bit;
        }
    }
}
