/*
 * Edits a whole map in place through the global height, floor, terrain, cell and tunnel grids.
 * Tunnels are filled in one pass; objects are first collected from the sectors and then set down
 * again. The margin repair copies cells outward, may blend noise over them and reflood the liquid,
 * and has the world update its area last. Wherever a ground height changes, floor layer 0 moves by
 * the same amount, so the distance between the two stays.
 */
#include "editor/map_repairs.h"

#include "editor/editor_state.h"
#include "editor/liquid_tools.h"
#include "editor/spectral_field.h"
#include "objects/map_object.h"
#include "world/minimap.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

namespace {

constexpr uint32_t kTunnelBit = 0x80000;
constexpr uint32_t kTunnelUp = 0x100, kTunnelLeft = 0x200, kTunnelJoins = 0x400 | 0x800;
constexpr uint8_t kNoTunnel = 64;
constexpr int32_t kTunnelDepth = 512;

bool MinimapShows(const CWorld& world)
{
    return GetWorldMapWorld() == &world;
}

// The change must be taken before the height is overwritten, because floor layer 0 is shifted by
// it: ground going from 2000 to 2300 lifts a floor of 1800 to 2100. Only the low three bits of the
// terrain type are copied; the upper five stay the cell's own.
void CopyCell(const CWorld& world, int32_t x, int32_t y, int32_t fromX, int32_t fromY)
{
    if (fromX == x && fromY == y)
        return;
    const int32_t change = HeightGrid.Get(fromX, fromY) - HeightGrid.Get(x, y);
    HeightGrid.At(x, y) = HeightGrid.Get(fromX, fromY);
    FloorGrid.At(0, x, y) = uint16_t(FloorGrid.Get(0, x, y) + change);
    uint8_t& type = TerrainGrid.At(x, y);
    type = uint8_t((type & ~7) | (TerrainGrid.Get(fromX, fromY) & 7));
    if (MinimapShows(world)) {
        WorldMapUpdateArea(2, x, y, 0);
        WorldMapUpdateArea(8, x, y, 0);
    }
}

// The share of the noise in a cell of the bands of width r along a w by h map: 1 at the edge falling to 0
// inside, the corners joined along their diagonals.
float MarginWeight(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r)
{
    // The divisions by r - 1 need r to be at least 2, which the caller ensures by passing 2 * n
    // with n above 0. Away from the corners, w 64 and r 4 give columns 61, 62 and 63 the weights
    // 1/3, 2/3 and 1.
    const bool left = x < r;
    const bool right = x > w - r;
    const bool top = y < r;
    const bool bottom = y > h - r;
    const float rf = float(r);
    float f = 0;
    if ((left || right) && (top || bottom)) {
        const int32_t d1 = left ? x : w - x, d2 = top ? y : h - y;
        // Three cells from both edges with r 4 gives 2 - 0.75 - 0.75 = 0.5. Where d1 + d2 equals r
        // the formula gives 1, so it joins the flat part without a step.
        f = d1 + d2 < r ? 1.0f : 2.0f - float(d1) / rf - float(d2) / rf;
    } else if (left) {
        f = float(r - x) / float(r - 1);
    } else if (right) {
        f = float(r - w + x) / float(r - 1);
    } else if (top) {
        f = float(r - y) / float(r - 1);
    } else if (bottom) {
        f = float(r - h + y) / float(r - 1);
    }
    return std::max(f, 0.0f);
}

void SetMarginHeight(const CWorld& world, int32_t x, int32_t y, int32_t height)
{
    const int32_t change = height - HeightGrid.Get(x, y);
    HeightGrid.At(x, y) = uint16_t(height);
    FloorGrid.At(0, x, y) = uint16_t(FloorGrid.Get(0, x, y) + change);
    if (change != 0 && MinimapShows(world))
        WorldMapUpdateArea(2, x, y, 0);
}

} // namespace

void EditorClearTunnels(CWorld& world)
{
    const int32_t m = std::max(world.border, 0);
    for (int32_t y = world.top + m; y < world.bottom - m; ++y)
        for (int32_t x = world.left + m; x < world.right - m; ++x) {
            uint32_t& word = CellGrid.At(x, y);
            // Only a dug cell lies 512 deep: raising every cell would lift the floor of untouched ground, and each
            // further run would lift it again.
            if (word & kTunnelBit)
                FloorGrid.At(1, x, y) = uint16_t(FloorGrid.Get(1, x, y) + kTunnelDepth);
            // These bits may go only after kTunnelBit was tested above. The left wall is cleared
            // in the neighbour to the right, which may lie outside the grid.
            word &= ~(kTunnelBit | kTunnelUp | kTunnelJoins);
            if (CellGrid.Contains(x + 1, y))
                CellGrid.At(x + 1, y) &= ~kTunnelLeft;
            TunnelGrid.At(x, y) = kNoTunnel;
            if (MinimapShows(world))
                WorldMapUpdateArea(1, x, y, 0);
        }
}

int32_t EditorRepairBuildings(CWorld& world)
{
    // A building over several sectors is listed in each of them; it is set once.
    std::vector<CMapObject*> objects;
    std::unordered_set<CMapObject*> seen;
    // The end sectors are exclusive. If a sector were 16 cells wide, a right edge of 65 would give
    // 64 / 16 + 1 = 5, so sectors up to 4 are visited; an empty world gives 0.
    const int32_t sx1 = world.right > world.left ? (world.right - 1) / kSectorSize + 1 : 0;
    const int32_t sy1 = world.bottom > world.top ? (world.bottom - 1) / kSectorSize + 1 : 0;
    for (int32_t sy = world.top / kSectorSize; sy < sy1; ++sy)
        for (int32_t sx = world.left / kSectorSize; sx < sx1; ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* entry) {
                auto* object = dynamic_cast<CMapObject*>(entry->GetCarrier());
                if (object && object->position.z < 8192 && seen.insert(object).second) {
                    object->AddRef();
                    objects.push_back(object);
                }
                return true;
            });
    // Objects are moved only after the sector walk, so no sector list is being walked while
    // SetPosition runs. The reference taken for each object is given back here.
    for (CMapObject* object : objects) {
        CPoint3 point = object->position;
        GetTerrainHeight(point);
        uint8_t angles[3] = {object->orientation[0], object->orientation[1], object->orientation[2]};
        object->SetPosition(point, angles, 0);
        object->Release();
    }
    return int32_t(objects.size());
}

int32_t EditorCreateMargins(CWorld& world, const char* text)
{
    int32_t n = 2;
    float exponent = -1, amplitude = -1;
    if (!text || std::sscanf(text, "%d,%f,%f", &n, &exponent, &amplitude) < 1)
        return 0;
    // The band comes from the console: wider than half the map it would copy from cells outside the inner part.
    const int32_t widest = (std::min(world.Width(), world.Height()) - 1) / 2;
    // std::clamp below needs its lower bound not above its upper one, so 2 * n must stay under the
    // shorter side: a side of 64 allows 31. A negative width becomes 0, which copies and blends
    // nothing.
    n = std::clamp(n, 0, std::max(widest, 0));
    const int32_t x0 = world.left, y0 = world.top, x1 = world.right, y1 = world.bottom;
    // Sources are clamped into the inner part, which this pass never writes, so the order of cells
    // does not matter. With n 2 on columns 0 to 63, columns 0 and 1 copy from 2, and 62 and 63
    // from 61.
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            if (x < x0 + n || x > x1 - n - 1 || y < y0 + n || y > y1 - n - 1)
                CopyCell(world, x, y, std::clamp(x, x0 + n, x1 - n - 1), std::clamp(y, y0 + n, y1 - n - 1));
    // A NaN or infinite value from the console would spread through every blended height.
    if (n > 0 && std::isfinite(exponent) && std::isfinite(amplitude) && exponent >= 0 && amplitude >= 0) {
        EditorSpectralField field(x1 - x0, y1 - y0);
        field.Synthesise(exponent, EditorRandom());
        const int32_t w = x1 - x0, h = y1 - y0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const float f = MarginWeight(x, y, w, h, 2 * n);
                if (f <= 0)
                    continue;
                const float old = float(HeightGrid.Get(x0 + x, y0 + y));
                // With amplitude 0 the noise is a flat 2048: a weight of 1/3 on an old height of
                // 3000 gives about 2682. The clamp keeps the result within what the 16-bit height
                // can hold.
                const float blended = f * (amplitude * field.At(x, y) + 2048.0f) + (1.0f - f) * old;
                SetMarginHeight(world, x0 + x, y0 + y, int32_t(std::clamp(blended, 0.0f, 12800.0f)));
            }
        EditorRefloodRect(world, x0, y0, x1, y1);
    }
    world.UpdateArea(x0, y0, x1, y1, 0);
    return 1;
}
