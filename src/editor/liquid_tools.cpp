/*
 * Spreads a new liquid level outward from a grid point and turns tool clicks and ground changes
 * into such floods. The raising and lowering tools differ only in the two tests they hand to one
 * depth-first walk, which keeps its way back in a shared path store, so a flood must not start
 * inside another. Levels sit in the low 13 bits of the liquid words.
 */
#include "editor/liquid_tools.h"

#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "world/minimap.h"
#include "world/world.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint16_t kLiquidToolsLevelMask = 0x1FFF;
// Direction 0 is y - 1 and the codes go round from there, so odd codes are the diagonals.
// Backtracking subtracts the same offsets.
constexpr int32_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

int32_t Level(int32_t x, int32_t y)
{
    return LiquidGrid.Get(x, y) & kLiquidToolsLevelMask;
}

void SetLevel(const CWorld& world, int32_t x, int32_t y, int32_t level)
{
    uint16_t& word = LiquidGrid.At(x, y);
    word = uint16_t((word & ~kLiquidToolsLevelMask) | (level & kLiquidToolsLevelMask));
    if (GetWorldMapWorld() == &world)
        WorldMapUpdateArea(2, x, y, 0);
}

// A set bit means the cell is split from (x + 1, y) to (x, y + 1), a clear bit from (x, y) to (x +
// 1, y + 1).
bool Diagonal(int32_t x, int32_t y)
{
    return (TerrainGrid.Get(x, y) & 0x80) != 0;
}

// A diagonal step runs along a triangle edge only where the cell it crosses is split along that diagonal.
bool DiagonalStepAllowed(int32_t x, int32_t y, int32_t dir)
{
    switch (dir) {
    case 1:
        return Diagonal(x, y - 1);
    case 5:
        return Diagonal(x - 1, y);
    case 3:
        return !Diagonal(x, y);
    case 7:
        return !Diagonal(x - 1, y - 1);
    default:
        return true;
    }
}

// The path of the running flood as 3-bit codes, the first of each word in bits 27-29.
std::array<uint32_t, kFloodPathWords> FloodPath;

void PushCode(int32_t depth, int32_t code)
{
    uint32_t& word = FloodPath[size_t(depth / 10)];
    // Depth 12 lands in word 1 at shift 27 - 3 * 2 = 21.
    const int32_t shift = 27 - 3 * (depth % 10);
    word = (word & ~(7u << shift)) | (uint32_t(code) << shift);
}

int32_t CodeAt(int32_t depth)
{
    return int32_t(FloodPath[size_t(depth / 10)] >> (27 - 3 * (depth % 10))) & 7;
}

// The walk shared by both floods. qualifies(level) picks the neighbours to change; walkable(ground) those the
// walk steps into.
template <typename Qualifies, typename Walkable>
EditorRect Flood(CWorld& world, int32_t x, int32_t y, int32_t level, Qualifies qualifies, Walkable walkable)
{
    EditorRect rect{x, y, x, y};
    if (!LiquidGrid.Contains(x, y))
        return rect;
    // The start takes the level untested, even where its ground stands higher.
    SetLevel(world, x, y, level);
    int32_t depth = 0;
    int32_t dir = 0;
    for (;;) {
        bool stepped = false;
        for (; dir < 8; ++dir) {
            const int32_t nx = x + kDx[dir], ny = y + kDy[dir];
            if (nx <= world.left || nx >= world.right || ny <= world.top || ny >= world.bottom)
                continue;
            if (!qualifies(Level(nx, ny)))
                continue;
            const bool ground = walkable(int32_t(HeightGrid.Get(nx, ny)));
            // The split matters only for points the walk would enter; higher ground at the rim
            // takes the level across any diagonal.
            if (dir % 2 == 1 && ground && !DiagonalStepAllowed(x, y, dir))
                continue;
            SetLevel(world, nx, ny, level);
            if (!ground)
                continue;
            // A full store ends the flood where it stands rather than overrunning it.
            if (depth >= kFloodPathSteps)
                return rect;
            PushCode(depth++, dir);
            x = nx;
            y = ny;
            // Only entered points widen the bounds, not rim points that merely took the level.
            rect.x0 = std::min(rect.x0, x);
            rect.y0 = std::min(rect.y0, y);
            rect.x1 = std::max(rect.x1, x);
            rect.y1 = std::max(rect.y1, y);
            stepped = true;
            break;
        }
        if (stepped) {
            dir = 0;
            continue;
        }
        if (depth == 0)
            return rect;
        // The scan resumes at the direction that led away; that neighbour now holds the level and
        // no longer qualifies.
        dir = CodeAt(--depth);
        x -= kDx[dir];
        y -= kDy[dir];
    }
}

// Without the clamp, 8196 would be stored as 4, still test as too low, and the flood would keep
// revisiting its points.
int32_t ClampLevel(int32_t level)
{
    return std::clamp<int32_t>(level, 0, kLiquidToolsLevelMask);
}

} // namespace

EditorRect FloodRaiseLiquid(CWorld& world, int32_t x, int32_t y, int32_t level)
{
    level = ClampLevel(level);
    return Flood(
        world, x, y, level, [level](int32_t l) { return l < level; }, [level](int32_t h) { return h < level; });
}

EditorRect FloodLowerLiquid(CWorld& world, int32_t x, int32_t y, int32_t level)
{
    level = ClampLevel(level);
    // With the water tool's step of 5, this admits ground up to the old surface: from 100 down to
    // 95, ground below 101.
    return Flood(
        world, x, y, level, [level](int32_t l) { return l > level; }, [level](int32_t h) { return h < level + 6; });
}

void EditorRefloodRect(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            if (!LiquidGrid.Contains(x, y) || HeightGrid.Get(x, y) >= Level(x, y))
                continue;
            const EditorRect r = FloodRaiseLiquid(world, x, y, Level(x, y));
            if (r.x0 < r.x1 && r.y0 < r.y1) {
                int32_t* d = EditorDirtyRect;
                // An empty dirty rectangle is replaced, since merging would pull in its
                // meaningless corners.
                if (d[0] >= d[2] || d[1] >= d[3]) {
                    d[0] = r.x0, d[1] = r.y0, d[2] = r.x1, d[3] = r.y1;
                } else {
                    d[0] = std::min(d[0], r.x0);
                    d[1] = std::min(d[1], r.y0);
                    d[2] = std::max(d[2], r.x1);
                    d[3] = std::max(d[3], r.y1);
                }
            }
            if (r.x0 <= x0 && r.y0 <= y0 && r.x1 >= x1 && r.y1 >= y1)
                return;
        }
}

EditorRect EditorWaterTool(CEditorView& view, CWorld& world, int32_t x, int32_t y, int32_t mode)
{
    if ((mode & 1) && !(view.buttons & 1))
        for (int32_t py = world.top; py < world.bottom; ++py)
            for (int32_t px = world.left; px < world.right; ++px)
                EditorUndoGrid.At(px, py) = uint16_t(Level(px, py));
    if (!HeightGrid.Contains(x, y) || !HeightGrid.Contains(x + 1, y + 1))
        return EditorRect{EditorDirtyRect[0], EditorDirtyRect[1], EditorDirtyRect[2], EditorDirtyRect[3]};
    const int32_t c = std::min({int32_t(HeightGrid.Get(x, y)), int32_t(HeightGrid.Get(x + 1, y)),
                                int32_t(HeightGrid.Get(x, y + 1)), int32_t(HeightGrid.Get(x + 1, y + 1))});
    const int32_t p = Level(x, y);
    // Wet cells rise from their own level, dry ones from their lowest corner: level 100 over
    // corner 80 gives 105, level 0 gives 85.
    if (mode & 1)
        return FloodRaiseLiquid(world, x, y, c < p ? p + 5 : c + 5);
    // Lowering stops once the level is 5 or more under the lowest corner: with corner 100, 97
    // drops to 92, and 92 stays.
    if (mode & 2)
        return FloodLowerLiquid(world, x, y, p - c < -4 ? p : p - 5);
    return EditorRect{EditorDirtyRect[0], EditorDirtyRect[1], EditorDirtyRect[2], EditorDirtyRect[3]};
}
