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
        EditorUpdateLiquidKinds(world, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    }
}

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
            if (LimitTriangleCorner(h, e.corner, limit))
                writes.push_back({px[e.corner], py[e.corner], h[e.corner]});
            const bool split = (TerrainGrid.Get(e.x, e.y) & 0x80) != 0;
            // The other triangle of the cell, at its corner opposite the diagonal.
            if (visit(e.x, e.y, 1 - e.lower))
                next.push_back({e.x, e.y, 1 - e.lower, e.lower ? (split ? 1 : 0) : 2});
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
        if (wholeWorld && round > span && !changed)
            break;
        current.swap(next);
    }
    if (!anyChange)
        return 0;
    int32_t rx0 = std::max(bx0 - 2, world.left), ry0 = std::max(by0 - 2, world.top);
    int32_t rx1 = std::min(bx1 + 3, world.right), ry1 = std::min(by1 + 3, world.bottom);
    EditorReseatObjects(world, rx0, ry0, rx1, ry1);
    EditorRefloodRect(world, rx0, ry0, rx1, ry1);
    EditorRetileRect(world, rx0, ry0, rx1, ry1, 0);
    UpdateTerrainShading(world, rx0, ry0, rx1, ry1, 0);
    return 1;
}
