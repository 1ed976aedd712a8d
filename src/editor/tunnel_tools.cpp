/*
 * Digs and fills tunnels over a rectangle of cells and marks tunnel cells in the view. A cell
 * counts as a tunnel by its kCellTunnelLevel flag in CellGrid; its level 1 floor and its
 * TunnelGrid byte change along with that flag, while rock is a TunnelGrid value alone. Digging and
 * filling end by updating the walls around the rectangle, whereas laying rock does not. The
 * marking functions only read the flag, and set marks only while SurfaceShown holds.
 */
#include "editor/tunnel_tools.h"

#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/tunnel_walls.h"
#include "gameview/campaign_interface.h"
#include "objects/game_object.h"
#include "objects/map_object.h"
#include "world/placement_marks.h"
#include "world/world.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint8_t kTunnelToolsNoTunnel = 64;
constexpr uint8_t kTunnelRock = 65;
constexpr int32_t kTunnelToolsTunnelDepth = 512;

bool IsTunnel(int32_t x, int32_t y)
{
    return (CellGrid.Get(x, y) & kCellTunnelLevel) != 0;
}

bool SurfaceShown()
{
    return GetViewLayer(-1) != 1;
}

// The n-th set bit of the mask, counting cyclically from bit 0 (n from 1).
int32_t NthSetBit(uint32_t mask, int32_t n)
{
    // The mask needs a bit set among its low 16, or this never ends; the digging code returns
    // early on 0. With mask 0b1010 and n = 3 it counts bit 1, bit 3, then bit 1 again, and returns
    // 1.
    for (int32_t bit = 0;; bit = (bit + 1) % 16)
        if ((mask >> bit) & 1)
            if (--n == 0)
                return bit;
}

} // namespace

void EditorDigTunnelRect(CEditorView& view, CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         int32_t flags)
{
    // Right and bottom are exclusive, so a rectangle wholly outside the world ends up empty and is
    // dropped.
    x0 = std::max(x0, world.left), y0 = std::max(y0, world.top);
    x1 = std::min(x1, world.right), y1 = std::min(y1, world.bottom);
    if (x0 >= x1 || y0 >= y1)
        return;
    if (flags & 2) {
        if (view.tunnelsRock) {
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x)
                    if (!IsTunnel(x, y))
                        TunnelGrid.At(x, y) = kTunnelRock;
            return;
        }
        const uint32_t mask = uint32_t(view.tunnelTextureMask) & 0xFFFF;
        const int32_t m = world.border;
        // A rectangle that reaches into the border margin is refused whole, not clipped.
        if (mask == 0 || !(world.left + m < x0 && world.top + m < y0 && x1 < world.right - m - 1 &&
                           y1 < world.bottom - m - 1))
            return;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                // The floor drops only on the first dig; digging again just redraws the texture.
                if (!IsTunnel(x, y)) {
                    CellGrid.At(x, y) |= kCellTunnelLevel;
                    FloorGrid.At(1, x, y) = uint16_t(FloorGrid.Get(1, x, y) - kTunnelToolsTunnelDepth);
                }
                const int32_t t = NthSetBit(mask, (EditorRandom().Draw() & 15) + 1);
                // Race 2 with texture bit 5 gives 37. Races 0 to 3 stay below 64, the value for no
                // tunnel.
                TunnelGrid.At(x, y) = uint8_t(16 * view.tunnelRace + t);
            }
    } else if (flags & 4) {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                // In rock mode only rock is cleared and dug tunnels stay. Adding the depth back
                // undoes the dig even if the 16-bit floor wrapped: 100 becomes 65124, then 100
                // again.
                if (!view.tunnelsRock && IsTunnel(x, y)) {
                    CellGrid.At(x, y) &= ~uint32_t(kCellTunnelLevel);
                    FloorGrid.At(1, x, y) = uint16_t(FloorGrid.Get(1, x, y) + kTunnelToolsTunnelDepth);
                    TunnelGrid.At(x, y) = kTunnelToolsNoTunnel;
                } else if (TunnelGrid.Get(x, y) == kTunnelRock) {
                    TunnelGrid.At(x, y) = kTunnelToolsNoTunnel;
                }
            }
        // Collected first: taking an object off the map changes the sector lists being walked.
        std::vector<CGameObject*> buried;
        // The end sector is rounded up to take in partly covered sectors, so each object's own
        // cell is tested below.
        for (int32_t sy = y0 / kSectorSize; sy < (y1 + kSectorSize - 1) / kSectorSize; ++sy)
            for (int32_t sx = x0 / kSectorSize; sx < (x1 + kSectorSize - 1) / kSectorSize; ++sx)
                ForEachInSector(sx, sy, [&](CGameObject* entry) {
                    auto* object = dynamic_cast<CMapObject*>(entry);
                    if (!object || object->position.z < 8192 || object->position.z > 16383)
                        return true;
                    const int32_t cx = object->position.x >> kCellShift, cy = object->position.y >> kCellShift;
                    if (cx >= x0 && cx < x1 && cy >= y0 && cy < y1)
                        buried.push_back(entry);
                    return true;
                });
        for (CGameObject* object : buried)
            object->RemoveFromMap(0);
    } else {
        return;
    }
    // Widened by one cell because neighbours' walls depend on these cells too.
    EditorUpdateTunnelWalls(std::max(x0 - 1, 0), std::max(y0 - 1, 0), x1 + 1, y1 + 1);
}

void EditorShowTunnelMarks(CEditorView& /*view*/, CWorld& world, int32_t show)
{
    const bool mark = show && SurfaceShown();
    // A request to show leaves existing marks alone when the surface is not shown; hiding clears
    // them in either case.
    if (show && !mark)
        return;
    for (int32_t y = world.top; y < world.bottom; ++y)
        for (int32_t x = world.left; x < world.right; ++x)
            if (IsTunnel(x, y))
                SetCellMarkAt(x, y, 0, mark ? 3 : 0);
}

void EditorMarkTunnelCells(CEditorView& view)
{
    const bool mark = view.tunnelsShown && SurfaceShown();
    const int32_t* r = view.cursorMarkRect;
    for (int32_t y = r[1]; y < r[3]; ++y)
        for (int32_t x = r[0]; x < r[2]; ++x) {
            if (mark && IsTunnel(x, y)) {
                SetCellMarkAt(x, y, 0, 3);
            } else {
                SetCellMarkAt(x, y, 0, 0);
                SetCellMarkAt(x, y, 1, 0);
            }
        }
}
