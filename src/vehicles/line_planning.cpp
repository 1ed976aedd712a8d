// The cell tests of constructions and bridge ends, the start tests of bridges and tunnels, the edge heights
// where a bridge meets land and the far-end tests of the bridge planners.
#include "buildings/building_exit_cells.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "vehicles/line_planning_cells.h"
#include "vehicles/line_plans.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Neighbour in a bridge direction code: 0 y + 1, 1 y - 1, 2 x + 1, 3 x - 1.
constexpr int8_t kCodeDx[4] = {0, 0, 1, -1};
constexpr int8_t kCodeDy[4] = {1, -1, 0, 0};

// Kinds 11 and 12 may carry a bridge end themselves, but the cell behind an end has to pass the
// stricter IsLandKind.
bool IsEndLandKind(int32_t kind)
{
    return IsLandKind(kind) || kind == 11 || kind == 12;
}

// The kind class of the kind test: the cell kind on the surface; on the tunnel layer 0 when dug, else 15.
int32_t KindClass(uint32_t word, int32_t layer)
{
    // Layers other than 0 and 1 also give 15, which no caller's range accepts, so they fail like
    // undug ground.
    if (layer == 0)
        return CellKind(word);
    return layer == 1 && (word & kCellTunnelLevel) ? 0 : 15;
}

} // namespace

// Together with IsSpannableKind this leaves kinds 5, 11 and 12 in neither group; the bridge tests
// treat 11 and 12 separately.
bool IsLandKind(int32_t kind)
{
    return (kind >= 0 && kind <= 4) || kind == 7;
}

bool IsSpannableKind(int32_t kind)
{
    return kind == 6 || (kind >= 8 && kind <= 10);
}

int32_t KindAt(int32_t x, int32_t y)
{
    return CellKind(CellGrid.Get(x, y));
}

int32_t GroundOccupancy(int32_t x, int32_t y)
{
    return CellOccupancy(CellGrid.Get(x, y), 0);
}

// Corners share the index of their cell: cell (x, y) lies between corners x and x + 1, y and y +
// 1, which the edge averages below rely on.
int32_t CornerHeight(int32_t x, int32_t y)
{
    return HeightGrid.Get(x, y);
}

// Leaves deck untouched when no piece is found. The piece arrives with a reference, so its height
// is read before the release.
bool FindDeckHeight(int32_t x, int32_t y, int32_t& deck)
{
    CMapObject* piece = nullptr;
    if (!GetBridgeAtCell(x, y, 0, piece))
        return false;
    deck = piece->position.z;
    piece->Release();
    return true;
}

bool IsDiagonal(const CPoint3& a, const CPoint3& b)
{
    return a.x != b.x && a.y != b.y;
}

uint8_t TestBuildCell(int32_t kind, int32_t x, int32_t y, int32_t layer, const CPoint3& own, const int32_t rect[4],
                      int32_t allowOwnCell, int32_t skipKindTest)
{
    const uint32_t word = CellGrid.Get(x, y);
    // Only a trench can skip the kind test; the occupancy test below still applies to it.
    if (!(skipKindTest && kind == kBuildTrench)) {
        const int32_t kindClass = KindClass(word, layer);
        const bool passes = kindClass >= 0 && kindClass <= 7 && !(layer == 0 && kindClass == kKindLavaShore);
        // Flattening is the one work that accepts surface kinds 11 and 12, which lie outside the 0
        // to 7 range.
        const bool levelsSteep = kind == kBuildFlatTerrain && layer == 0 && (kindClass == 11 || kindClass == 12);
        if (!passes && !levelsSteep)
            return 0;
        if (passes && kind == kBuildWall && IsBuildingExitCell(x, y, layer, rect))
            return 0;
    }
    if ((layer == 0 || layer == 1) && CellOccupancy(word, layer) == 0 && !(layer == 0 && CellKind(word) == kKindBridge))
        return 1;
    // A cell that failed the occupancy test still counts when own lies in it and the caller allows
    // that. The shift turns own's finer position into a cell index.
    return allowOwnCell && (own.x >> kCellShift) == x && (own.y >> kCellShift) == y ? 1 : 0;
}

// Tells whether a bridge may leave (x, y) in the given direction, either from land or as the
// continuation of an existing bridge piece. A direction outside 0 to 3 gives 0.
int32_t TestBridgeEnd(int32_t x, int32_t y, int32_t direction)
{
    if (direction < 0 || direction > 3)
        return 0;
    const int32_t nx = x + kCodeDx[direction], ny = y + kCodeDy[direction];
    const int32_t bx = x - kCodeDx[direction], by = y - kCodeDy[direction];
    const int32_t kind = KindAt(x, y);
    const int32_t nextKind = KindAt(nx, ny);
    if (IsEndLandKind(kind)) {
        // A neighbour of kind 11 or 12 counts as a gap only if the ground drops towards it: corner
        // heights 300 here and 200 there pass, equal heights don't.
        const bool spans = (nextKind >= 8 && nextKind <= 10) || nextKind == 6 ||
                           ((nextKind == 11 || nextKind == 12) && CornerHeight(nx, ny) < CornerHeight(x, y));
        // Both cells must be free, and the cell behind must be land so that the end can be reached
        // from that side.
        return GroundOccupancy(x, y) == 0 && GroundOccupancy(nx, ny) == 0 && spans && IsLandKind(KindAt(bx, by));
    }
    if (kind != kKindBridge)
        return 0;
    int32_t deck = 0;
    if (!FindDeckHeight(x, y, deck))
        return 0;
    if (IsSpannableKind(nextKind))
        return GroundOccupancy(nx, ny) == 0;
    // Two pieces join only at exactly the same deck height; no slope is allowed between them.
    if (nextKind == kKindBridge) {
        int32_t nextDeck = 0;
        return FindDeckHeight(nx, ny, nextDeck) && nextDeck == deck;
    }
    // Any other neighbour must lie below the deck, so that the bridge can pass over it.
    return CornerHeight(nx, ny) < deck && GroundOccupancy(nx, ny) == 0;
}

int32_t TestNarrowBridgeStart(int32_t x, int32_t y, int32_t layer)
{
    if (layer != 0)
        return 0;
    for (int32_t direction = 0; direction < 4; ++direction)
        if (TestBridgeEnd(x, y, direction))
            return 1;
    return 0;
}

// Both cells of the pair must pass for the same direction. For direction 0 (y + 1) at (5, 8), the
// partner is (4, 8) or (6, 8).
int32_t TestWideBridgeStart(int32_t x, int32_t y, int32_t layer)
{
    if (layer != 0)
        return 0;
    for (int32_t direction = 0; direction < 4; ++direction) {
        if (!TestBridgeEnd(x, y, direction))
            continue;
        // The partner lies across the bridge's direction.
        const int32_t sx = direction < 2 ? 1 : 0, sy = direction < 2 ? 0 : 1;
        if (TestBridgeEnd(x - sx, y - sy, direction) || TestBridgeEnd(x + sx, y + sy, direction))
            return 1;
    }
    return 0;
}

int32_t TestTunnelStart(int32_t x, int32_t y, int32_t layer)
{
    if (layer != 1 || !CCellWordGrid::Contains(x, y))
        return 0;
    // The start cell must be undug and not rock, and the loop below requires a dug neighbour, so a
    // tunnel always extends an existing one.
    if ((CellGrid.Get(x, y) & kCellTunnelLevel) || TunnelGrid.Get(x, y) == kTunnelRockByte)
        return 0;
    for (int32_t direction = 0; direction < 4; ++direction)
        if (CellGrid.Get(x + kCodeDx[direction], y + kCodeDy[direction]) & kCellTunnelLevel)
            return 1;
    return 0;
}

// Averages the two corners of the cell's edge opposite to the heading, and of the edge one cell
// further back. For x = 10, dx > 0 reads corners 10 and 9, dx < 0 reads 11 and 12. Equal dx and dy
// count as a line along y.
void GetEndEdgeHeights(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t& nearHeight, int32_t& backHeight)
{
    if (std::abs(dy) < std::abs(dx)) {
        const int32_t edge = dx > 0 ? x : x + 1, back = dx > 0 ? x - 1 : x + 2;
        nearHeight = (CornerHeight(edge, y) + CornerHeight(edge, y + 1)) / 2;
        backHeight = (CornerHeight(back, y) + CornerHeight(back, y + 1)) / 2;
    } else {
        const int32_t edge = dy > 0 ? y : y + 1, back = dy > 0 ? y - 1 : y + 2;
        nearHeight = (CornerHeight(x, edge) + CornerHeight(x + 1, edge)) / 2;
        backHeight = (CornerHeight(x, back) + CornerHeight(x + 1, back)) / 2;
    }
}

// The axis comes from how the pair lies, not from comparing dx and dy. The two cells must be
// adjacent, since three corners are averaged: cells 5 and 6 use corners 5, 6 and 7.
void GetWideEndEdgeHeights(const CPoint3& a, const CPoint3& b, int32_t dx, int32_t dy, int32_t& nearHeight,
                           int32_t& backHeight)
{
    if (a.y == b.y) {
        // A pair in one row ends a line along y.
        const int32_t x = std::min(a.x, b.x), y = a.y;
        const int32_t edge = dy > 0 ? y : y + 1, back = dy > 0 ? y - 1 : y + 2;
        nearHeight = (CornerHeight(x, edge) + CornerHeight(x + 1, edge) + CornerHeight(x + 2, edge)) / 3;
        backHeight = (CornerHeight(x, back) + CornerHeight(x + 1, back) + CornerHeight(x + 2, back)) / 3;
    } else {
        const int32_t x = a.x, y = std::min(a.y, b.y);
        const int32_t edge = dx > 0 ? x : x + 1, back = dx > 0 ? x - 1 : x + 2;
        nearHeight = (CornerHeight(edge, y) + CornerHeight(edge, y + 1) + CornerHeight(edge, y + 2)) / 3;
        backHeight = (CornerHeight(back, y) + CornerHeight(back, y + 1) + CornerHeight(back, y + 2)) / 3;
    }
}

namespace {

// Steps 1 and 2 of a far end for one cell: free land, and land again beyond it along the axis.
bool IsFarEndCell(int32_t x, int32_t y, bool alongX, int32_t dx, int32_t dy)
{
    const int32_t kind = KindAt(x, y);
    if (GroundOccupancy(x, y) != 0 || !IsEndLandKind(kind))
        return false;
    const int32_t bx = alongX ? (dx > 0 ? x + 1 : x - 1) : x;
    const int32_t by = alongX ? y : (dy > 0 ? y + 1 : y - 1);
    return IsLandKind(KindAt(bx, by));
}

// The deck rule shared by both far-end tests, from the far end's edge heights a (towards the land beyond) and
// b (one cell further).
bool FarEndDeck(int32_t a, int32_t b, bool fromPiece, int32_t h, int32_t b0, int32_t& deck)
{
    // A bridge continued from a piece keeps that deck height, so only the far bank can rule it
    // out. The deck is written even when the result is false.
    if (fromPiece) {
        deck = h;
        return std::abs(h - b) < kSlopeTolerance;
    }
    // Banks this far apart in height are never joined by a bridge that starts on land.
    if (std::abs(b0 - b) >= 2 * kSlopeTolerance)
        return false;
    // Where both banks fall towards the gap, the deck is raised 64 above the higher edge: h = 100
    // and a = 120 give 184, used only if b0 and b are both within tolerance of it.
    if (h < b0 && a < b) {
        const int32_t t = std::max(a, h) + 64;
        if (std::abs(t - b0) < kSlopeTolerance && std::abs(t - b) < kSlopeTolerance) {
            deck = t;
            return true;
        }
    }
    // Otherwise the higher edge sets the deck if it suits the opposite bank. If not, the midpoint
    // is used: b = 100 and b0 = 140 give 120. The check above keeps the banks less than two
    // tolerances apart, so the midpoint is never more than one from either.
    if (a < h)
        deck = std::abs(h - b) < kSlopeTolerance ? h : (b + b0) / 2;
    else
        deck = std::abs(a - b0) < kSlopeTolerance ? a : (b + b0) / 2;
    return true;
}

} // namespace

bool TestNarrowFarEnd(int32_t x, int32_t y, int32_t dx, int32_t dy, bool fromPiece, int32_t h, int32_t b0,
                      int32_t& deck)
{
    if (!IsFarEndCell(x, y, std::abs(dy) < std::abs(dx), dx, dy))
        return false;
    int32_t a = 0, b = 0;
    // The direction is negated because the far end faces back along the line. At x = 20 with dx >
    // 0 this reads corners 21 and 22, on the land side.
    GetEndEdgeHeights(x, y, -dx, -dy, a, b);
    return FarEndDeck(a, b, fromPiece, h, b0, deck);
}

bool TestWideFarEnd(const CPoint3& first, const CPoint3& second, int32_t dx, int32_t dy, bool fromPiece, int32_t h,
                    int32_t b0, int32_t& deck)
{
    // Cells in different rows lie across a line along x, the same rule GetWideEndEdgeHeights uses.
    const bool alongX = first.y != second.y;
    if (!IsFarEndCell(first.x, first.y, alongX, dx, dy) || !IsFarEndCell(second.x, second.y, alongX, dx, dy))
        return false;
    int32_t a = 0, b = 0;
    GetWideEndEdgeHeights(first, second, -dx, -dy, a, b);
    return FarEndDeck(a, b, fromPiece, h, b0, deck);
}

uint8_t PlanWideTunnel(const CPoint3& a, const CPoint3& b, CPoint3Array& cells)
{
    return PlanTunnelCells(a, b, cells, kTraceWide);
}

uint8_t PlanNarrowTunnel(const CPoint3& a, const CPoint3& b, CPoint3Array& cells)
{
    return PlanTunnelCells(a, b, cells, kTraceThin);
}

// Returns 1 whenever both ends are on layer 1, even if nothing is left to dig. The result is in
// each cell's z: 1 to dig, 0 to leave alone.
uint8_t PlanTunnelCells(const CPoint3& a, const CPoint3& b, CPoint3Array& cells, int32_t traceMode)
{
    if (a.z != 1 || b.z != 1)
        return 0;
    TraceLine(PackCell(a.x, a.y), 0, PackCell(b.x, b.y), 0, traceMode, cells);
    bool blocked = false;
    for (CPoint3& cell : cells) {
        // Dug cells are passed over without stopping the line, while rock ends it for all later
        // cells. Undug, dug, undug, rock, undug gives 1, 0, 1, 0, 0.
        if (blocked || (CellGrid.Get(cell.x, cell.y) & kCellTunnelLevel)) {
            cell.z = 0;
            continue;
        }
        blocked = TunnelGrid.Get(cell.x, cell.y) == kTunnelRockByte;
        cell.z = blocked ? 0 : 1;
    }
    return 1;
}
