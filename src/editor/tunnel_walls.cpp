/*
 * Derives the open edges between tunnel cells from the tunnel-level flag, not from edge bits set
 * earlier. Each visited cell gets its up and diagonal bits rewritten and pushes the left bit to
 * its right neighbour. The left bit of column x0 is therefore refreshed only when the rectangle
 * starts one column earlier.
 */
#include "editor/tunnel_walls.h"

#include "world/world.h"

namespace {

constexpr uint32_t kTunnelWallsTunnelUp = 0x100;
constexpr uint32_t kTunnelWallsTunnelLeft = 0x200;
constexpr uint32_t kTunnelUpLeft = 0x400;
constexpr uint32_t kTunnelUpRight = 0x800;

bool TunnelWallsIsTunnel(int32_t x, int32_t y)
{
    return (CellGrid.Get(x, y) & kCellTunnelLevel) != 0;
}

// Sets or clears bits of a cell inside the map space; 1 when the word changed.
int32_t Update(int32_t x, int32_t y, uint32_t clear, uint32_t set)
{
    // The push to x + 1 can pass the map's right border; such a write is dropped and counts as no
    // change.
    if (!CCellWordGrid::Contains(x, y))
        return 0;
    uint32_t& word = CellGrid.At(x, y);
    uint32_t before = word;
    word = (word & ~clear) | set;
    return word != before ? 1 : 0;
}

} // namespace

int32_t EditorUpdateTunnelWalls(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int32_t changed = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            if (!TunnelWallsIsTunnel(x, y)) {
                changed |= Update(x, y, kTunnelWallsTunnelUp | kTunnelUpLeft | kTunnelUpRight, 0);
                changed |= Update(x + 1, y, kTunnelWallsTunnelLeft, 0);
                continue;
            }
            const bool right = TunnelWallsIsTunnel(x + 1, y);
            changed |= Update(x + 1, y, kTunnelWallsTunnelLeft, right ? kTunnelWallsTunnelLeft : 0);
            uint32_t set = 0;
            if (TunnelWallsIsTunnel(x, y - 1)) {
                set |= kTunnelWallsTunnelUp;
                // A corner opens only when all four cells of its 2 by 2 block are tunnel.
                if (right && TunnelWallsIsTunnel(x + 1, y - 1))
                    set |= kTunnelUpRight;
                if (TunnelWallsIsTunnel(x - 1, y) && TunnelWallsIsTunnel(x - 1, y - 1))
                    set |= kTunnelUpLeft;
            }
            changed |= Update(x, y, kTunnelWallsTunnelUp | kTunnelUpLeft | kTunnelUpRight, set);
        }
    return changed;
}
