/*
 * Raises the added-light channels of the visible terrain vertices and copies the lit vertices into
 * the grid that meshes and effects read. Each light call picks the vertices near it, clips them to
 * the visible rectangle and writes straight into TerrainVertices, so the visible area must be set
 * up first. Publishing takes a copy, so light added afterwards misses the grid until the next
 * publish. Without a usable area the light calls do nothing and the grid is emptied.
 */
#include "scene/terrain/terrain_lights.h"

#include "render/transform/terrain_light_grid.h"
#include "scene/terrain/terrain_state.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// VisibleIndex checks no bounds, so this must hold before a vertex is touched. A cleared rectangle
// has -1 as its first row and fails here.
bool AreaUsable()
{
    const TerrainRenderState& s = TerrainState;
    return s.visMinY >= 0 && s.visVertexCount > 0 && TerrainVertices.GetSize() >= s.visVertexCount;
}

void AddTo(int32_t x, int32_t y, float r, float g, float b)
{
    TerrainVertex& v = TerrainVertices.GetData()[VisibleIndex(x, y)];
    v.addR += r;
    v.addG += g;
    v.addB += b;
}

// The larger value wins per channel, so overlapping lamps do not pile up. Mixed with light lines
// the order counts: a line of 0.3 and then a lamp of 0.5 leave 0.5, but the lamp first and then
// the line leave 0.8.
void Brighten(int32_t x, int32_t y, float k, const float* rgb)
{
    TerrainVertex& v = TerrainVertices.GetData()[VisibleIndex(x, y)];
    v.addR = std::max(v.addR, k * rgb[0]);
    v.addG = std::max(v.addG, k * rgb[1]);
    v.addB = std::max(v.addB, k * rgb[2]);
}

// largest + middle / 2 + smallest / 4
float Octagonal(float a, float b, float c)
{
    // A length without a square root, never shorter than the true one: sides 300, 400 and 0 give
    // 400 + 150 = 550 instead of 500.
    float v[3] = {a, b, c};
    std::sort(v, v + 3);
    return v[2] + v[1] / 2.0f + v[0] / 4.0f;
}

// The walk along one axis: `major` steps over rows (or columns) of vertices, the line's other coordinate at
// each is split between the two vertices around it.
template <class Add>
void WalkLine(float a0, float b0, float a1, float b1, int32_t majorMin, int32_t majorMax, int32_t minorMin,
              int32_t minorMax, Add&& add)
{
    // The loop counts upwards, so the end with the smaller major coordinate must come first.
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int32_t first = std::max(int32_t(a0) / 256, majorMin), last = std::min(int32_t(a1) / 256, majorMax);
    // Cells of minor movement per position unit of major movement; the caller must rule out a0 ==
    // a1. From (0, 0) to (1024, 512) the slope is 1/512, so step 3 gives t = 1.5 and vertices 1
    // and 2 get half the light each.
    const float slope = (b1 - b0) / (a1 - a0) / 256.0f;
    for (int32_t j = first; j <= last; ++j) {
        const float t = (float(j) * 256.0f - a0) * slope + b0 / 256.0f;
        if (!(t >= float(minorMin) && t < float(minorMax) + 1.0f))
            continue;
        const int32_t w = int32_t(t);
        const float f = t - float(w);
        add(w, j, 1.0f - f);
        // On the last visible row or column the neighbour's share is dropped, as it has no vertex
        // in the array.
        if (w < minorMax)
            add(w + 1, j, f);
    }
}

template <int Below, int Above> void AddSpot(int32_t x, int32_t y, const float* rgb, float scale)
{
    if (!AreaUsable() || rgb == nullptr)
        return;
    const TerrainRenderState& s = TerrainState;
    const int32_t cx = x / 256, cy = y / 256;
    for (int32_t j = std::max(cy - Below, s.visMinY); j < std::min(cy + Above, s.visMaxY + 1); ++j)
        for (int32_t i = std::max(cx - Below, s.visMinX); i < std::min(cx + Above, s.visMaxX + 1); ++i) {
            const float u = std::fabs(float(x - 256 * i)), v = std::fabs(float(y - 256 * j));
            float e;
            // The estimate starts at 256, not 0, so a spot right on a vertex has q = 1 and gives
            // only half of scale. Two cells away along one axis it is 512 + 128 = 640, q = 2.5 and
            // k = scale / 7.25.
            if (u < 257.0f)
                e = v > 255.0f ? v + u / 4.0f + 128.0f : (u < v ? v / 2.0f + u / 4.0f : v / 4.0f + u / 2.0f) + 256.0f;
            else if (v < u && v < 257.0f)
                e = v / 4.0f + u + 128.0f;
            else if (v < u)
                e = v / 2.0f + u + 64.0f;
            else
                e = v + u / 2.0f + 64.0f;
            const float q = e / 256.0f;
            float k = scale / (q * q + 1.0f);
            if (k < 0.05f)
                k = 0.0f;
            Brighten(i, j, k, rgb);
        }
}

} // namespace

void AddTerrainLightLine(int32_t ax, int32_t ay, int32_t bx, int32_t by, float r, float g, float b)
{
    if (!AreaUsable() || (ax == bx && ay == by))
        return;
    const TerrainRenderState& s = TerrainState;
    // Walking the longer axis moves the line at most one cell sideways per step, which leaves no
    // gaps, and keeps WalkLine's divisor from being zero.
    if (std::abs(bx - ax) < std::abs(by - ay))
        WalkLine(float(ay), float(ax), float(by), float(bx), s.visMinY, s.visMaxY, s.visMinX, s.visMaxX,
                 [&](int32_t w, int32_t j, float f) { AddTo(w, j, r * f, g * f, b * f); });
    else
        WalkLine(float(ax), float(ay), float(bx), float(by), s.visMinX, s.visMaxX, s.visMinY, s.visMaxY,
                 [&](int32_t w, int32_t i, float f) { AddTo(i, w, r * f, g * f, b * f); });
}

void AddTerrainPointLight(int32_t x, int32_t y, int32_t z, float r, float g, float b)
{
    if (!AreaUsable())
        return;
    const TerrainRenderState& s = TerrainState;
    const float rgb[3] = {r, g, b};
    const int32_t cx = x / 256, cy = y / 256;
    for (int32_t j = std::max(cy - 5, s.visMinY); j < std::min(cy + 7, s.visMaxY); ++j)
        for (int32_t i = std::max(cx - 5, s.visMinX); i < std::min(cx + 7, s.visMaxX); ++i) {
            // The light falls on whichever is higher, ground or liquid, so a lamp over a lake is
            // measured to the liquid's surface.
            const int32_t ground = HeightGrid.Get(i, j) & 0x1FFF, liquid = LiquidGrid.Get(i, j) & 0x1FFF;
            const float dx = std::fabs(float(x - 256 * i)), dy = std::fabs(float(y - 256 * j));
            const float dz = std::fabs(float(z - std::max(ground, liquid)));
            const float q = Octagonal(dx, dy, dz) / 256.0f;
            float k = 1.0f / (q * q + 1.0f);
            if (k < 0.05f)
                k = 0.0f;
            Brighten(i, j, k, rgb);
        }
}

void AddTerrainSpotLight(int32_t x, int32_t y, const float* rgb, float scale)
{
    AddSpot<5, 7>(x, y, rgb, scale);
}

void AddTerrainSmallSpotLight(int32_t x, int32_t y, const float* rgb, float scale)
{
    AddSpot<2, 3>(x, y, rgb, scale);
}

void PublishTerrainLightGrid()
{
    TerrainLightGridState& grid = TerrainLightGrid;
    if (!AreaUsable()) {
        // Only the cells are emptied; stride and first row and column keep their last values, so
        // the cell count is what tells that there is no grid.
        grid.cells.SetSize(0);
        return;
    }
    const TerrainRenderState& s = TerrainState;
    grid.cells.SetSize(s.visVertexCount);
    grid.stride = s.visWidth;
    grid.firstRow = s.visMinY;
    grid.firstColumn = s.visMinX;
    const TerrainVertex* v = TerrainVertices.GetData();
    TerrainLightCell* cells = grid.cells.GetData();
    for (int32_t i = 0; i < s.visVertexCount; ++i) {
        // Merge codes and blend kinds name the same neighbours: 3 one light, 1 rows alike, 2 columns alike.
        cells[i] = TerrainLightCell{v[i].addR, v[i].addG, v[i].addB, v[i].shade, v[i].mergeCode, v[i].fog,
                                    v[i].distance};
    }
}
