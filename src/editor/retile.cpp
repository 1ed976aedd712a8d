#include "editor/retile.h"

#include "editor/classic_random.h"
#include "editor/editor_state.h"
#include "editor/liquid_kinds.h"
#include "editor/passages.h"
#include "editor/tile_paint.h"
#include "editor/tunnel_walls.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kCornerDx[4] = {0, 1, 1, 0}; // (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1)
constexpr int32_t kCornerDy[4] = {0, 0, 1, 1};

struct Corners
{
    int32_t cls[4];
    int32_t height[4];
    int32_t hi = 0; // first corner with the greatest height
    int32_t lo = 0; // first corner with the least height

    void Read(const CWorld& world, int32_t x, int32_t y)
    {
        for (int32_t i = 0; i < 4; ++i) {
            cls[i] = CornerClass(world, x + kCornerDx[i], y + kCornerDy[i]);
            height[i] = HeightGrid.Get(x + kCornerDx[i], y + kCornerDy[i]);
        }
        hi = lo = 0;
        for (int32_t i = 1; i < 4; ++i) {
            if (height[i] > height[hi])
                hi = i;
            if (height[i] < height[lo])
                lo = i;
        }
    }
    bool AllClass(int32_t c) const { return cls[0] == c && cls[1] == c && cls[2] == c && cls[3] == c; }
    int32_t Slope() const { return height[hi] - height[lo]; }
};

void PaintCorners(CWorld& world, int32_t x, int32_t y, int32_t cls)
{
    for (int32_t i = 0; i < 4; ++i)
        EditorSetCellTile(world, cls, 0, x + kCornerDx[i], y + kCornerDy[i]);
}

// The tile candidates of a cell, repairing its corner classes when no tile fits them.
int32_t FindCandidates(CWorld& world, int32_t x, int32_t y, Corners& c, std::vector<uint16_t>& list)
{
    // Rock on all four corners follows the slope: the hint names the high corner, or the one before it when the
    // slope falls toward the corner after it.
    int32_t hint = 0;
    if (c.AllClass(1)) {
        int32_t after = (c.hi + 1) & 3, before = (c.hi + 3) & 3;
        hint = c.height[after] < c.height[before] ? before : c.hi;
    }
    const bool variation = (TerrainGrid.Get(x, y) & 0x08) != 0;
    int32_t n = FindTilePattern(c.cls[0], c.cls[1], c.cls[2], c.cls[3], variation, list, hint);
    if (n == 0 && variation)
        n = FindTilePattern(c.cls[0], c.cls[1], c.cls[2], c.cls[3], false, list, hint);
    if (n > 0)
        return n;
    // Paint each corner with the class of the next until a paint goes through; else all four become class 0. A
    // corner that has that class already is passed over: painting it could not make a tile fit.
    bool painted = false;
    for (int32_t i = 0; i < 4 && !painted; ++i) {
        const int32_t cls = c.cls[(i + 1) & 3];
        if (cls != c.cls[i])
            painted = EditorSetCellTile(world, cls, 0, x + kCornerDx[i], y + kCornerDy[i]) != 0;
    }
    if (!painted)
        for (int32_t i = 0; i < 4; ++i) {
            uint8_t& type = TerrainGrid.At(x + kCornerDx[i], y + kCornerDy[i]);
            type = uint8_t(type & ~7);
        }
    c.Read(world, x, y);
    return FindTilePattern(c.cls[0], c.cls[1], c.cls[2], c.cls[3], false, list, hint);
}

bool Contains(const std::vector<uint16_t>& list, uint32_t tile)
{
    for (uint16_t entry : list)
        if (entry == tile)
            return true;
    return false;
}

// The candidate to take, from a random start; inside the world the first that repeats none of the tiles above
// and to the left, else the one that repeats fewest.
int32_t ChooseCandidate(const CWorld& world, int32_t x, int32_t y, const std::vector<uint16_t>& list)
{
    const int32_t n = int32_t(list.size());
    const int32_t k = TerrainRandom().Pick(n);
    if (x == world.left || y == world.top)
        return k;
    const uint32_t around[3] = {TileGrid.Get(x - 1, y - 1) & 0x7FFFu, TileGrid.Get(x - 1, y) & 0x7FFFu,
                                TileGrid.Get(x, y - 1) & 0x7FFFu};
    int32_t best = k, bestCount = 4;
    for (int32_t j = 0; j < n; ++j) {
        int32_t index = (k + j) % n;
        int32_t count = 0;
        for (uint32_t tile : around)
            count += tile == list[size_t(index)] ? 1 : 0;
        if (count == 0)
            return index;
        if (count < bestCount) {
            best = index;
            bestCount = count;
        }
    }
    return best;
}

// The orientation after the diagonal rule: which corners lie nearer the lowest than the highest corner.
int32_t Orientation(const Corners& c, int32_t o)
{
    const int32_t lowest = c.height[c.lo], highest = c.height[c.hi];
    int32_t mask = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (c.height[i] - lowest <= highest - c.height[i])
            mask |= 1 << i;
    switch (mask) {
    case 1:
    case 4:
    case 11:
    case 14:
        return 3;
    case 3:
    case 6:
    case 9:
    case 12:
        if ((o & 1) == 0)
            o = ~o & 3;
        return o | 1;
    case 5:
    case 10:
        if ((o & 1) == 0)
            o = ~o & 3;
        return o & ~1;
    default:
        return 1;
    }
}

// The kinds the ground gives a dry cell that units drive on.
bool IsLandKind(int32_t kind)
{
    return (kind >= 0 && kind <= 3) || kind == 7;
}

int32_t SlopeKind(int32_t classKind)
{
    return (classKind == 1 || classKind == kKindTooSteep) ? classKind : 7;
}

// Whether a too-steep neighbour's far corners (the two not shared across an edge, the one opposite across a
// corner) all stand above the cell's highest corner: the foot of a cliff.
bool BelowSteepNeighbour(const CWorld& world, int32_t x, int32_t y, int32_t highest)
{
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t dx = DirectionDx[d], dy = DirectionDy[d];
        const int32_t nx = x + dx, ny = y + dy;
        if (!IsWorldPoint(world, nx, ny) || CellKind(CellGrid.Get(nx, ny)) != kKindTooSteep)
            continue;
        const int32_t farX = dx > 0 ? x + 2 : x - 1;
        const int32_t farY = dy > 0 ? y + 2 : y - 1;
        bool above;
        if (dx != 0 && dy != 0)
            above = HeightGrid.Get(farX, farY) > highest;
        else if (dx != 0)
            above = HeightGrid.Get(farX, y) > highest && HeightGrid.Get(farX, y + 1) > highest;
        else
            above = HeightGrid.Get(x, farY) > highest && HeightGrid.Get(x + 1, farY) > highest;
        if (above)
            return true;
    }
    return false;
}

int32_t CellKindOf(CWorld& world, int32_t x, int32_t y, Corners& c)
{
    const int32_t classKind = EditorCornerClassKind(c.cls[0], c.cls[1], c.cls[2], c.cls[3]);
    const int32_t slope = c.Slope();
    int32_t kind;
    if (slope > kSteepSlopeLimit)
        kind = kKindTooSteep;
    else if (slope > kSlopeLimit)
        kind = SlopeKind(classKind);
    else
        kind = (EditorAutoTexture && classKind == kKindTooSteep) ? 0 : classKind;
    if (EditorAutoTexture && kind == kKindTooSteep && !c.AllClass(1))
        PaintCorners(world, x, y, 1);
    if (kind != kKindTooSteep && kind != 12 && BelowSteepNeighbour(world, x, y, c.height[c.hi])) {
        kind = SlopeKind(classKind);
        if (EditorAutoTexture && !c.AllClass(3))
            PaintCorners(world, x, y, 2);
    }
    return kind;
}

} // namespace

bool ClampToDerivedArea(const CWorld& world, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1)
{
    x0 = std::max(x0, world.left);
    y0 = std::max(y0, world.top);
    x1 = std::min(x1, world.right - 1);
    y1 = std::min(y1, world.bottom - 1);
    return x0 < x1 && y0 < y1;
}

int32_t EditorRetileRect(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t flags)
{
    if (!ClampToDerivedArea(world, x0, y0, x1, y1))
        return 0;

    if (flags == 1) {
        int32_t walls = EditorUpdateTunnelWalls(x0, y0, x1, y1);
        int32_t told = UpdateFootprintsInRect(CellRect{x0, y0, x1, y1}, 1);
        return walls | told;
    }

    // Without a loaded terrain no tile fits anything: the classes and tiles stay, the kinds still follow.
    const bool tiles = !LoadedTerrain().codes.empty();
    const bool wholeWorld = x0 == world.left && y0 == world.top && x1 == world.right - 1 && y1 == world.bottom - 1;
    const int32_t m = world.border;
    std::vector<uint16_t> list;
    list.reserve(64);
    for (int32_t y = y0; y < y1; ++y) {
        int32_t o = 0;
        for (int32_t x = x0; x < x1; ++x) {
            Corners c;
            c.Read(world, x, y);
            uint16_t tile = uint16_t(TileGrid.Get(x, y) & 0x7FFF);
            bool haveTile = false;
            if (tiles) {
                int32_t n = FindCandidates(world, x, y, c, list);
                if (n > 0) {
                    haveTile = true;
                    if (wholeWorld || !Contains(list, tile)) {
                        int32_t index = ChooseCandidate(world, x, y, list);
                        tile = list[size_t(index)];
                        o = index;
                    }
                }
            }
            o = Orientation(c, o);
            const bool diagonal = (o & 2) != 0;
            uint32_t& tileWord = TileGrid.At(x, y);
            uint32_t newTile = haveTile ? tile : (tileWord & 0x7FFF);
            tileWord = (tileWord & ~0xFFFFu) | newTile | (diagonal ? 0x8000u : 0u);
            uint8_t& type = TerrainGrid.At(x, y);
            type = uint8_t(diagonal ? (type | 0x80) : (type & ~0x80));

            uint32_t& word = CellGrid.At(x, y);
            if (CellKind(word) != kKindBridge) {
                int32_t kind = CellKindOf(world, x, y, c);
                // A cell a construction vehicle converted stays converted while its ground is land: too steep,
                // under liquid or in the border it takes what the ground gives, as any other cell.
                if ((TerrainGrid.Get(x, y) & kTerrainConvertedCell) && IsLandKind(kind))
                    kind = kKindConverted;
                word = (word & ~kCellKindMask) | uint32_t(kind);
            }
            if (x <= world.left + m || x >= world.right - m - 1 || y <= world.top + m || y >= world.bottom - m - 1)
                word = (word & ~kCellKindMask) | uint32_t(kKindBorder);
        }
    }

    int32_t result = EditorUpdatePassages(world, x0, y0, x1 - 1, y1 - 1);
    EditorDrainCells(world, x0, y0, x1, y1);
    EditorUpdateLiquidKinds(world, x0, y0, x1, y1);
    // The passages above open every edge the ground allows; structures close theirs again.
    result |= UpdateFootprintsInRect(CellRect{x0, y0, x1, y1}, 0);
    return result;
}
