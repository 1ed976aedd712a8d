/*
 * Paints terrain classes onto grid points and picks tiles that fit the four corner classes of each
 * cell. Painting one point searches for a set of classes around it that leaves a matching tile for
 * each world cell it touches, and writes to the grids only once such a set is found. Filling
 * sweeps the whole world without a search and leaves cells without a fitting tile to the terrain
 * update it ends with. Both change only the classes that EditorTextureHold lets them replace.
 */
#include "editor/tile_paint.h"

#include "editor/classic_random.h"
#include "editor/editor_state.h"
#include "editor/terrain_update.h"
#include "world/minimap.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <algorithm>

namespace {

// The search gives up on the 121st combination that fails, as eight ring points with three options
// each would allow 6561.
constexpr int32_t kMaxPaintFailures = 120;
constexpr int32_t kRingDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1}; // clockwise from the upper left
constexpr int32_t kRingDy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

bool MayPaintOver(int32_t cls)
{
    return EditorTextureHold[cls & 7] != 0;
}

void WriteTile(int32_t x, int32_t y, uint16_t entry)
{
    uint32_t& tile = TileGrid.At(x, y);
    uint32_t diagonal = (TerrainGrid.Get(x, y) & 0x80) ? 0x8000u : 0u;
    // The entry supplies the low 15 bits, and bit 15 repeats the diagonal of the terrain: entry
    // 0x0123 becomes 0x8123 on a cell with bit 0x80. The upper half of the word is kept.
    tile = (tile & ~0xFFFFu) | (entry & 0x7FFFu) | diagonal;
}

// Needs the same class at all four corners. A cell without that, or outside the world, is left as
// it is and still answers 1; 0 means only that no tile was found.
int32_t PaintTrash(CWorld& world, int32_t trash, int32_t x, int32_t y)
{
    if (!IsWorldTileCell(world, x, y))
        return 1;
    int32_t c = CornerClass(world, x, y);
    if (CornerClass(world, x + 1, y) != c || CornerClass(world, x + 1, y + 1) != c || CornerClass(world, x, y + 1) != c)
        return 1;
    std::vector<uint16_t> list;
    int32_t n = FindTilePattern(c, c, c, c, trash != 0, list, 0);
    if (n == 0)
        return 0;
    WriteTile(x, y, list[size_t(TerrainRandom().Pick(n))]);
    uint8_t& type = TerrainGrid.At(x, y);
    type = uint8_t(trash ? (type | 0x08) : (type & ~0x08));
    return 1;
}

} // namespace

bool IsWorldPoint(const CWorld& world, int32_t x, int32_t y)
{
    return x >= world.left && x < world.right && y >= world.top && y < world.bottom;
}

bool IsWorldTileCell(const CWorld& world, int32_t x, int32_t y)
{
    // A cell also needs the points to its right and below: with left 0 and right 64 there are
    // points 0 to 63 but cells 0 to 62.
    return x >= world.left && x < world.right - 1 && y >= world.top && y < world.bottom - 1;
}

int32_t CornerClass(const CWorld& world, int32_t x, int32_t y)
{
    // Points outside the world count as class 3.
    return IsWorldPoint(world, x, y) ? (TerrainGrid.Get(x, y) & 7) : 3;
}

int32_t TileCandidates(int32_t c0, int32_t c1, int32_t c2, int32_t c3, std::vector<uint16_t>& list)
{
    return FindTilePattern(c0, c1, c2, c3, false, list, 0);
}

// The most frequent class decides, the lower one on a tie. When it holds just two corners it is
// weighed against the runner-up: the lower of the two wins if it is below 3, else the higher. So
// 2, 2, 5, 5 chooses 2 and gives kind 0, while 3, 3, 5, 5 chooses 5 and gives kind 1.
int32_t EditorCornerClassKind(int32_t a, int32_t b, int32_t c, int32_t d)
{
    const int32_t classes[4] = {a & 7, b & 7, c & 7, d & 7};
    int32_t count[8] = {};
    for (int32_t k : classes)
        ++count[k];
    int32_t m = 0;
    for (int32_t k = 1; k < 8; ++k)
        if (count[k] > count[m])
            m = k;
    int32_t chosen = m;
    if (count[m] == 2) {
        int32_t r = -1;
        for (int32_t k = 0; k < 8; ++k)
            if (k != m && count[k] > 0 && (r < 0 || count[k] >= count[r]))
                r = k;
        int32_t lo = m < r ? m : r;
        int32_t hi = m < r ? r : m;
        chosen = lo < 3 ? lo : hi;
    }
    if (count[1] == 4)
        return 11;
    return (chosen == 5 || chosen == 6) ? 1 : 0;
}

int32_t EditorSetCellTile(CWorld& world, int32_t cls, int32_t trash, int32_t x, int32_t y)
{
    if (!IsWorldPoint(world, x, y))
        return 0;
    const int32_t own = TerrainGrid.Get(x, y) & 7;
    if (!MayPaintOver(own))
        return 0;
    // With no new class to set, only the tile is picked again, with or without trash.
    if (cls == -1 || (cls & 7) == own)
        return PaintTrash(world, trash, x, y);
    cls &= 7;

    // The classes of the 5 by 5 points around (x, y), before and as tried.
    int32_t before[5][5];
    // Only the middle 3 by 3 points can change, and they touch the 4 by 4 cells spanned by these
    // 25 points. The outer points stay fixed, so the cells beyond keep fitting.
    int32_t now[5][5];
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
            before[dy + 2][dx + 2] = now[dy + 2][dx + 2] = CornerClass(world, x + dx, y + dy);
    now[2][2] = cls;

    // Each ring point keeps its class, or takes the painted class or class 3 when it may be painted over.
    int32_t options[8][3];
    int32_t optionCount[8];
    for (int32_t i = 0; i < 8; ++i) {
        int32_t px = x + kRingDx[i], py = y + kRingDy[i];
        int32_t c = before[kRingDy[i] + 2][kRingDx[i] + 2];
        int32_t n = 0;
        // The present class comes first, so the first combination tried changes nothing but the
        // centre.
        options[i][n++] = c;
        if (IsWorldPoint(world, px, py) && MayPaintOver(c)) {
            if (cls != c)
                options[i][n++] = cls;
            if (c != 3 && cls != 3)
                options[i][n++] = 3;
        }
        optionCount[i] = n;
    }

    std::vector<uint16_t> list;
    int32_t choice[8] = {};
    int32_t failures = 0;
    for (;;) {
        for (int32_t i = 0; i < 8; ++i)
            now[kRingDy[i] + 2][kRingDx[i] + 2] = options[i][choice[i]];
        bool resolved = true;
        for (int32_t cy = 0; cy < 4 && resolved; ++cy)
            for (int32_t cx = 0; cx < 4 && resolved; ++cx) {
                if (!IsWorldTileCell(world, x - 2 + cx, y - 2 + cy))
                    continue;
                resolved = TileCandidates(now[cy][cx], now[cy][cx + 1], now[cy + 1][cx + 1], now[cy + 1][cx], list) > 0;
            }
        if (resolved)
            break;
        if (++failures > kMaxPaintFailures)
            return 0;
        // The next combination, the first ring point moving fastest.
        int32_t i = 0;
        // Counts like an odometer: a point that runs out of options returns to its first and moves
        // the next point on. When all eight have wrapped round, no combination is left and the
        // world is still unchanged.
        for (; i < 8; ++i) {
            if (++choice[i] < optionCount[i])
                break;
            choice[i] = 0;
        }
        if (i == 8)
            return 0;
    }

    for (int32_t cy = 0; cy < 4; ++cy)
        for (int32_t cx = 0; cx < 4; ++cx) {
            int32_t tx = x - 2 + cx, ty = y - 2 + cy;
            if (!IsWorldTileCell(world, tx, ty))
                continue;
            // Cells whose four corners kept their classes keep their tile too, instead of getting
            // another random one.
            if (now[cy][cx] == before[cy][cx] && now[cy][cx + 1] == before[cy][cx + 1] &&
                now[cy + 1][cx + 1] == before[cy + 1][cx + 1] && now[cy + 1][cx] == before[cy + 1][cx])
                continue;
            int32_t n = TileCandidates(now[cy][cx], now[cy][cx + 1], now[cy + 1][cx + 1], now[cy + 1][cx], list);
            if (n > 0)
                WriteTile(tx, ty, list[size_t(TerrainRandom().Pick(n))]);
        }
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
            if (IsWorldPoint(world, x + dx, y + dy)) {
                uint8_t& type = TerrainGrid.At(x + dx, y + dy);
                // The bits above the class, among them the diagonal and the trash mark, stay.
                type = uint8_t((type & ~7) | now[dy + 2][dx + 2]);
            }
    return 1;
}

void EditorFillTexture(CWorld& world, int32_t cls)
{
    const int32_t x0 = world.left, y0 = world.top, x1 = world.right, y1 = world.bottom;
    if (x1 - x0 < 2 || y1 - y0 < 2)
        return;
    cls &= 7;
    // The float nearest 1 / 32767, as the pick of a candidate has always been scaled.
    constexpr float kFillPickScale = 3.0518509e-05f;
    std::vector<uint16_t> list;
    for (int32_t y = y0; y < y1 - 1; ++y)
        for (int32_t x = x0; x < x1 - 1; ++x) {
            const int32_t px[4] = {x, x + 1, x + 1, x}, py[4] = {y, y, y + 1, y + 1};
            int32_t c[4];
            for (int32_t k = 0; k < 4; ++k) {
                c[k] = TerrainGrid.Get(px[k], py[k]) & 7;
                // Corners shared with cells already done may hold cls by now; whether or not it
                // can be replaced, they come out as cls again.
                if (MayPaintOver(c[k]))
                    c[k] = cls;
            }
            const int32_t n = TileCandidates(c[0], c[1], c[2], c[3], list);
            for (int32_t k = 0; k < 4; ++k) {
                uint8_t& type = TerrainGrid.At(px[k], py[k]);
                type = uint8_t((type & ~7) | c[k]);
            }
            // Drawn even when no tile fits, so each cell uses exactly one number and the later
            // picks do not shift.
            const int32_t d = EditorRandom().Draw();
            // With n = 4, a draw of 32767 gives 3.9999 and so 3, the last candidate; a draw of 0
            // gives a small negative that truncates to 0.
            const int32_t pick = int32_t(float((d - 1) * n) * kFillPickScale);
            // Corners that no tile fits keep the cell's tile until the derivation finds one.
            if (n > 0)
                WriteTile(x, y, list[size_t(std::clamp(pick, 0, n - 1))]);
            uint32_t& word = CellGrid.At(x, y);
            // A first kind from the classes alone; the retile at the end derives it again with the
            // heights.
            word = (word & ~uint32_t(kCellKindMask)) | uint32_t(EditorCornerClassKind(c[0], c[1], c[2], c[3]));
            if (GetWorldMapWorld() == &world) {
                WorldMapUpdateArea(8, x, y, 0);
                WorldMapUpdateArea(1, x, y, 0);
            }
        }
    // Both tile flags lead to the same single retile.
    EditorUpdateTerrainRect(world, x0, y0, x1, y1, kUpdateTiles | kUpdatePassages | kUpdateTilesToo);
}
