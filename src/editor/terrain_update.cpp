/*
 * Brings derived cell data up to date after an edit, and evens out heights that break a slope
 * limit. The update runs the steps its flags ask for in a fixed order, so that the later ones read
 * the passages and kinds the earlier ones wrote. The clearance and sealing steps change only the
 * kind bits of a cell and leave its passage bits alone. The slope limiter spreads from triangle to
 * triangle, moves ground and floor together, and then runs its own reseat, reflood, retile and
 * shading instead of going through the update.
 */
#include "editor/terrain_update.h"

#include "editor/liquid_kinds.h"
#include "editor/liquid_tools.h"
#include "editor/passages.h"
#include "editor/reseat.h"
#include "editor/retile.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "scene/terrain_shading.h"
#include "world/minimap.h"
#include "world/world.h"

#include <algorithm>
#include <vector>

void EditorUpdateTerrainRect(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t flags)
{
    // A cell needs the points x and x + 1, so the last column and row of points own no cell.
    x1 = std::min(x1, world.right - 1);
    y1 = std::min(y1, world.bottom - 1);
    if (x0 >= x1 || y0 >= y1)
        return;
    if (flags & kUpdateShading)
        UpdateTerrainShading(world, x0, y0, x1, y1, 0);
    // The retile runs the passages and the liquid kinds of its rectangle as well.
    if (flags & (kUpdateTiles | kUpdateTilesToo))
        EditorRetileRect(world, x0, y0, x1, y1, 0);
    if (flags & kUpdatePassages) {
        EditorUpdatePassages(world, x0, y0, x1 - 1, y1 - 1);
        UpdateFootprintsInRect(CellRect{x0, y0, x1, y1}, 0);
    }
    if (flags & kUpdateLiquid) {
        EditorDrainCells(world, x0, y0, x1, y1);
        // The kinds are redone one cell beyond the drained rectangle on each side.
        EditorUpdateLiquidKinds(world, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    }
    if (flags & kUpdateClearance)
        EditorUpdateClearanceKinds(world, x0, y0, x1, y1, world.value5);
    // Sealing counts its right and bottom bounds in, hence the - 1. It comes last of the kind
    // steps because it floods along the passage bits and replaces kinds that they may have
    // rewritten.
    if (flags & kUpdateSmallAreas)
        EditorSealSmallAreas(world, x0, y0, x1 - 1, y1 - 1);
    // Whatever changed underneath, the surface objects settle onto it.
    UpdateGroundInRect(CellRect{x0, y0, x1, y1}, 0);
}

namespace {

bool LayerBlocked(uint32_t word)
{
    // Bits 12 to 14 form one field, and only the value 4 blocks: 0x4000 does, 0x5000 does not.
    return ((word >> 12) & 7) == 4;
}

void SetKind(int32_t x, int32_t y, int32_t kind)
{
    uint32_t& word = CellGrid.At(x, y);
    // The kind is not masked, so it must fit kCellKindMask or it would spill into the passage
    // bits.
    word = (word & ~uint32_t(kCellKindMask)) | uint32_t(kind);
}

} // namespace

// Looks at the square window of e cells around each cell, the cell itself included. Kinds 2, 3 and
// 10 stand for a clear window, 0, 1 and 9 for one with something in the way. With size 3 (e = 1),
// a cell of kind 0 becomes 2 when its 3 by 3 window holds only unblocked kinds 0 and 2; a single
// kind 1 in the window turns it back to 0.
void EditorUpdateClearanceKinds(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t size)
{
    const int32_t e = std::clamp(size, 0, 5) / 2;
    const int32_t f = std::max(e, world.border);
    // The rectangle grows by e because a changed cell shows in the windows of cells that far away.
    // The distance f from the edge keeps each window inside the world: the last column treated is
    // right - f - 2, so its window ends at right - 2 at the latest.
    x0 = std::max(x0 - e, world.left + f), y0 = std::max(y0 - e, world.top + f);
    x1 = std::min(x1 + e, world.right - f - 1), y1 = std::min(y1 + e, world.bottom - f - 1);
    // Swapping a kind for its variant never changes what the windows see, so the cells are rewritten in place.
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            bool a = false, b = false, c = false;
            for (int32_t dy = -e; dy <= e; ++dy)
                for (int32_t dx = -e; dx <= e; ++dx) {
                    const uint32_t word = CellGrid.Get(x + dx, y + dy);
                    const int32_t k = CellKind(word);
                    const bool blocked = LayerBlocked(word);
                    a |= blocked || (k != 9 && k != 10);
                    b |= blocked || (k != 0 && k != 2);
                    // Kinds 1 and 3 tolerate more around them than 0 and 2 do: any of 0 to 3, and
                    // 7, leaves their window clear.
                    c |= blocked || !(k <= 3 || k == 7);
                }
            switch (CellKind(CellGrid.Get(x, y))) {
            case 0: if (!b) SetKind(x, y, 2); break;
            case 2: if (b) SetKind(x, y, 0); break;
            case 1: if (!c) SetKind(x, y, 3); break;
            case 3: if (c) SetKind(x, y, 1); break;
            case 9: if (!a) SetKind(x, y, 10); break;
            case 10: if (a) SetKind(x, y, 9); break;
            default: break;
            }
        }
}

int32_t EditorSealSmallAreas(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Up, right, down, left, upper left, upper right, lower right, lower left; each passage is a bit of the cell
    // itself or of the neighbour across it.
    static constexpr int32_t kDx[8] = {0, 1, 0, -1, -1, 1, 1, -1};
    static constexpr int32_t kDy[8] = {-1, 0, 1, 0, -1, -1, 1, 1};
    // A cell stores only its up, left, upper left and upper right passages; the other four are
    // read from the neighbour's side. Going right from (5, 5) tests bit 0x20 of (6, 5). The
    // neighbour must lie in the grid, so the flood checks Contains before it asks.
    auto open = [](int32_t x, int32_t y, int32_t dir) {
        switch (dir) {
        case 0: return (CellGrid.Get(x, y) & 0x10) != 0;
        case 1: return (CellGrid.Get(x + 1, y) & 0x20) != 0;
        case 2: return (CellGrid.Get(x, y + 1) & 0x10) != 0;
        case 3: return (CellGrid.Get(x, y) & 0x20) != 0;
        case 4: return (CellGrid.Get(x, y) & 0x40) != 0;
        case 5: return (CellGrid.Get(x, y) & 0x80) != 0;
        case 6: return (CellGrid.Get(x + 1, y + 1) & 0x40) != 0;
        default: return (CellGrid.Get(x - 1, y + 1) & 0x80) != 0;
        }
    };
    const int32_t smallest = world.pocketSize;
    // Covers the whole map, not just the rectangle, because a flood may leave the rectangle while
    // it is still counting.
    std::vector<uint8_t> visited(size_t(kMapSize) * kMapSize, 0);
    auto seen = [&](int32_t x, int32_t y) -> uint8_t& { return visited[size_t(y) * kMapSize + size_t(x)]; };
    struct Step
    {
        int32_t x, y, dir;
    };
    std::vector<Step> path;
    std::vector<std::pair<int32_t, int32_t>> area;
    int32_t sealed = 0;
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, kMapSize - 1), y1 = std::min(y1, kMapSize - 1);
    for (int32_t sy = y0; sy <= y1; ++sy)
        for (int32_t sx = x0; sx <= x1; ++sx) {
            const uint32_t word = CellGrid.Get(sx, sy);
            const int32_t kind = CellKind(word);
            // This test only decides where a flood may start; from there on it spreads by the
            // passage bits alone.
            if (seen(sx, sy) || kind == 5 || kind == 11 || kind == 12 || kind == 15 || LayerBlocked(word))
                continue;
            area.clear();
            path.clear();
            seen(sx, sy) = 1;
            area.push_back({sx, sy});
            path.push_back({sx, sy, 0});
            // Depth-first flood with its own stack: each entry remembers the next direction to
            // try, and is dropped once all eight are used up.
            while (!path.empty()) {
                Step& s = path.back();
                bool stepped = false;
                for (; s.dir < 8; ++s.dir) {
                    const int32_t nx = s.x + kDx[s.dir], ny = s.y + kDy[s.dir];
                    if (!CellGrid.Contains(nx, ny) || seen(nx, ny) || !open(s.x, s.y, s.dir))
                        continue;
                    // Once the area holds more than the limit it cannot be sealed, so there is no
                    // need to follow it outside the rectangle. Inside, the flood goes on, so that
                    // the cells it reaches are marked and do not start floods of their own.
                    if (int32_t(area.size()) > smallest && (nx < x0 || nx > x1 || ny < y0 || ny > y1))
                        continue;
                    seen(nx, ny) = 1;
                    area.push_back({nx, ny});
                    // Must come before the push: growing the vector can move its entries and leave
                    // s dangling. It also makes this cell resume with the next direction.
                    ++s.dir;
                    path.push_back({nx, ny, 0});
                    stepped = true;
                    break;
                }
                if (!stepped)
                    path.pop_back();
            }
            // An area of exactly the limit is still sealed; with a limit of 20, it takes 21 cells
            // to stay open.
            if (int32_t(area.size()) > smallest)
                continue;
            for (const auto& [x, y] : area) {
                const int32_t k = CellKind(CellGrid.Get(x, y));
                SetKind(x, y, k >= 8 && k <= 10 ? kKindClosedLiquid : kKindBorder);
                if (GetWorldMapWorld() == &world)
                    WorldMapUpdateArea(2, x, y, 0);
            }
            sealed = 1;
        }
    return sealed;
}

// The corner may lie from max(a, b) - limit to min(a, b) + limit. With a = 100, b = 150 and limit
// 93 that is 57 to 193, so a height of 300 drops to 193. When a and b differ by more than twice
// the limit the range is empty, and the middle of its crossed ends is the mean of a and b: 100 and
// 400 give low 307, high 193 and the height 250.
int32_t LimitTriangleCorner(int32_t heights[3], int32_t corner, int32_t limit)
{
    const int32_t a = heights[(corner + 1) % 3];
    const int32_t b = heights[(corner + 2) % 3];
    const int32_t low = std::max(a, b) - limit;
    const int32_t high = std::min(a, b) + limit;
    int32_t h = heights[corner];
    if (high < low)
        h = (low + high) / 2;
    else
        h = std::clamp(h, low, high);
    if (h == heights[corner])
        return 0;
    heights[corner] = h;
    return 1;
}

namespace {

// One step of the slope walk: a triangle and the one corner of it to adjust. Except at the start,
// that corner lies opposite the edge through which the triangle was entered, so the corners on the
// shared edge serve as the reference.
struct TriangleEntry
{
    int32_t x, y;
    int32_t lower; // 0 the upper triangle, 1 the lower
    int32_t corner;
};

// The grid points of a triangle's corners 0, 1, 2.
void TrianglePoints(int32_t x, int32_t y, int32_t lower, int32_t px[3], int32_t py[3])
{
    // Corners of the cell: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
    static constexpr int32_t kCx[4] = {0, 1, 1, 0}, kCy[4] = {0, 0, 1, 1};
    // Indexed by the split bit, then upper or lower. Without the bit the diagonal runs from
    // top-right to bottom-left, with it from top-left to bottom-right. The corner numbers pushed
    // by the slope walk depend on this order.
    static constexpr int32_t kOrder[2][2][3] = {{{0, 1, 3}, {3, 1, 2}}, {{0, 1, 2}, {0, 2, 3}}};
    const int32_t split = (TerrainGrid.Get(x, y) & 0x80) ? 1 : 0;
    for (int32_t i = 0; i < 3; ++i) {
        px[i] = x + kCx[kOrder[split][lower][i]];
        py[i] = y + kCy[kOrder[split][lower][i]];
    }
}

} // namespace

int32_t EditorLimitSlopes(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t wholeWorld,
                          int32_t limit)
{
    // Taken before the rectangle is widened or clamped, so that the walk starts from the edited
    // spot even when it covers the whole world.
    const int32_t cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const int32_t span = std::max(x1 - x0, y1 - y0);
    if (wholeWorld) {
        x0 = world.left, y0 = world.top, x1 = world.right, y1 = world.bottom;
    } else {
        x0 = std::max(x0, world.left), y0 = std::max(y0, world.top);
        x1 = std::min(x1, world.right), y1 = std::min(y1, world.bottom);
    }
    if (cx < x0 || cy < y0 || cx >= x1 - 1 || cy >= y1 - 1)
        return 0;

    std::vector<uint8_t> visited(size_t(kMapSize) * kMapSize, 0);
    // Marks each triangle with a bit of its own, so a cell can be entered twice but no triangle is
    // handled again, which also ends the walk.
    auto visit = [&](int32_t x, int32_t y, int32_t lower) {
        uint8_t& v = visited[size_t(y) * kMapSize + size_t(x)];
        const uint8_t bit = uint8_t(lower ? 2 : 1);
        if (v & bit)
            return false;
        v |= bit;
        return true;
    };
    std::vector<TriangleEntry> current{{cx, cy, 0, 0}}, next;
    visit(cx, cy, 0);
    struct Write
    {
        int32_t x, y, h;
    };
    std::vector<Write> writes;
    int32_t bx0 = kMapSize, by0 = kMapSize, bx1 = -1, by1 = -1;
    bool anyChange = false;
    for (int32_t round = 0; !current.empty(); ++round) {
        next.clear();
        writes.clear();
        for (const TriangleEntry& e : current) {
            int32_t px[3], py[3], h[3];
            TrianglePoints(e.x, e.y, e.lower, px, py);
            for (int32_t i = 0; i < 3; ++i)
                h[i] = HeightGrid.Get(px[i], py[i]);
            // Changes are only collected here: all triangles of a round read the heights as the
            // previous round left them.
            if (LimitTriangleCorner(h, e.corner, limit))
                writes.push_back({px[e.corner], py[e.corner], h[e.corner]});
            const bool split = (TerrainGrid.Get(e.x, e.y) & 0x80) != 0;
            // The other triangle of the cell, at its corner opposite the diagonal.
            if (visit(e.x, e.y, 1 - e.lower))
                next.push_back({e.x, e.y, 1 - e.lower, e.lower ? (split ? 1 : 0) : 2});
            // Exactly one triangle of a cell owns its left edge and the other its right: the lower
            // one has the left edge when the split bit is set, the upper one otherwise. The
            // neighbour's own split bit then picks the triangle across that edge.
            const bool leftEdge = split ? e.lower : !e.lower;
            if (leftEdge && e.x > x0) {
                const int32_t nl = (TerrainGrid.Get(e.x - 1, e.y) & 0x80) ? 0 : 1;
                if (visit(e.x - 1, e.y, nl))
                    next.push_back({e.x - 1, e.y, nl, 0});
            }
            if (!e.lower && e.y > y0 && visit(e.x, e.y - 1, 1))
                next.push_back({e.x, e.y - 1, 1, (TerrainGrid.Get(e.x, e.y - 1) & 0x80) ? 0 : 1});
            if (!leftEdge && e.x < x1 - 2) {
                const int32_t nl = (TerrainGrid.Get(e.x + 1, e.y) & 0x80) ? 1 : 0;
                if (visit(e.x + 1, e.y, nl))
                    next.push_back({e.x + 1, e.y, nl, 1});
            }
            if (e.lower && e.y < y1 - 2 && visit(e.x, e.y + 1, 0))
                next.push_back({e.x, e.y + 1, 0, 2});
        }
        bool changed = false;
        for (const Write& w : writes) {
            // Measured against the current height, since two triangles of a round may write the
            // same point. From 300, writes of 250 and 260 change it by -50 and +10; the last one
            // stands, and the floor has moved by the same -40.
            const int32_t change = w.h - HeightGrid.Get(w.x, w.y);
            if (change == 0)
                continue;
            HeightGrid.At(w.x, w.y) = uint16_t(w.h);
            FloorGrid.At(0, w.x, w.y) = uint16_t(FloorGrid.Get(0, w.x, w.y) + change);
            if (GetWorldMapWorld() == &world)
                WorldMapUpdateArea(2, w.x, w.y, 0);
            bx0 = std::min(bx0, w.x), by0 = std::min(by0, w.y);
            bx1 = std::max(bx1, w.x), by1 = std::max(by1, w.y);
            changed = true;
        }
        anyChange |= changed;
        // Over the whole world the walk may stop early, but only after more than span rounds, so
        // that a quiet round near the start does not end it. Otherwise it runs until the rectangle
        // is used up.
        if (wholeWorld && round > span && !changed)
            break;
        current.swap(next);
    }
    if (!anyChange)
        return 0;
    // A moved point is a corner of the cells on both sides of it, so the area reaches past the
    // changed points: one point at x = 10 gives the cells 8 to 12.
    int32_t rx0 = std::max(bx0 - 2, world.left), ry0 = std::max(by0 - 2, world.top);
    int32_t rx1 = std::min(bx1 + 3, world.right), ry1 = std::min(by1 + 3, world.bottom);
    EditorReseatObjects(world, rx0, ry0, rx1, ry1);
    // Reflooding comes before the retile, which derives the liquid kinds.
    EditorRefloodRect(world, rx0, ry0, rx1, ry1);
    EditorRetileRect(world, rx0, ry0, rx1, ry1, 0);
    UpdateTerrainShading(world, rx0, ry0, rx1, ry1, 0);
    return 1;
}
