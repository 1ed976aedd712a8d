/*
 * Derives the passage bits in the shared CellGrid from corner heights and cell kinds, and tests
 * whether cells are left without an exit. The update scans row by row, left to right, so a cell it
 * turns too steep is already marked when the cells to its right and below look at it. The check
 * only reads the bits, so it has to follow the update. After a height change at corner (cx, cy),
 * the updated rectangle must span cx-2 to cx+1 and cy-1 to cy+1, because slopes are compared
 * across neighbouring cells.
 */
#include "editor/passages.h"

#include "world/world.h"

#include <cstdlib>

namespace {

constexpr uint32_t kPassageBits = 0xF0;
constexpr uint32_t kUp = 0x10;
constexpr uint32_t kLeft = 0x20;
constexpr uint32_t kUpLeft = 0x40;
constexpr uint32_t kUpRight = 0x80;

int32_t H(int32_t x, int32_t y)
{
    return HeightGrid.Get(x, y);
}

bool Blocks(int32_t x, int32_t y)
{
    int32_t kind = CellKind(CellGrid.Get(x, y));
    return kind == kKindTooSteep || kind == 12;
}

// Both bounds count: an expected slope of 100 accepts -60 to 260.
bool Within(int32_t s, int32_t expected)
{
    return s >= expected - kPassageTolerance && s <= expected + kPassageTolerance;
}

void PassagesClearBits(int32_t x, int32_t y, uint32_t bits)
{
    if (CCellWordGrid::Contains(x, y))
        CellGrid.At(x, y) &= ~bits;
}

} // namespace

int32_t EditorUpdatePassages(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int32_t m = world.border;
    const int32_t wx0 = world.left, wy0 = world.top, wx1 = world.right, wy1 = world.bottom;
    int32_t changed = 0;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            if (!CCellWordGrid::Contains(x, y))
                continue;
            uint32_t& word = CellGrid.At(x, y);
            // With a world from 0 to 100 and a border of 4, the inner columns are 5 to 94.
            const bool inner = x > wx0 + m && x < wx1 - m - 1 && y > wy0 + m && y < wy1 - m - 1;
            if (!inner) {
                // The band keeps no passage that leads out of it.
                if (y > wy0) {
                    uint32_t bits = kUp;
                    if (x > wx0)
                        bits |= kUpLeft;
                    if (x < wx1 - 1)
                        bits |= kUpRight;
                    word &= ~bits;
                }
                if (y < wy1 - 1)
                    PassagesClearBits(x, y + 1, kUp);
                if (x > wx0)
                    word &= ~kLeft;
                if (x < wx1 - 1)
                    PassagesClearBits(x + 1, y, kLeft);
                continue;
            }
            const int32_t kind = CellKind(word);
            if (kind == kKindBridge)
                continue;
            const uint32_t before = word & kPassageBits;
            uint32_t bits = 0;
            if (kind != kKindTooSteep && kind != 12) {
                const int32_t h00 = H(x, y), h10 = H(x + 1, y), h01 = H(x, y + 1), h11 = H(x + 1, y + 1);
                // Bit 0x80 picks the diagonal that serves as the reference. With it clear, corners
                // h00 and h11 of 100 against h10 and h01 of 300 give 200 - 600 = -400, beyond the
                // limit. Integer halving can add 1 when the sum is odd.
                const int32_t twist = (TerrainGrid.Get(x, y) & 0x80) ? h10 + h01 - 2 * ((h00 + h11) / 2)
                                                                     : h00 + h11 - 2 * ((h10 + h01) / 2);
                if (std::abs(twist) > kTwistLimit) {
                    word = (word & ~kCellKindMask) | kKindTooSteep;
                } else {
                    const int32_t dx = h10 - h00, dy = h01 - h00;
                    // One more cell is kept off than in the inner test, so the first inner row and
                    // column don't open toward the band.
                    const bool up = y > wy0 + m + 1 && y > 0;
                    const bool left = x > wx0 + m + 1 && x > 0;
                    // Heights 0, 100 and 250 down the left edge give slopes of 100 and 150, which
                    // pass; 0, 100 and 400 differ by 200 and stay shut.
                    if (up && !Blocks(x, y - 1) && Within(h00 - H(x, y - 1), dy))
                        bits |= kUp;
                    if (left && !Blocks(x - 1, y) && Within(h00 - H(x - 1, y), dx))
                        bits |= kLeft;
                    if (up && left && !Blocks(x - 1, y - 1) && Within(h00 - H(x - 1, y - 1), h11 - h00))
                        bits |= kUpLeft;
                    // The line runs from h01 through h10 to the far corner of the upper right
                    // cell, hence x + 2.
                    if (up && x < wx1 - m - 2 && x < wx1 - 1 && !Blocks(x + 1, y - 1) &&
                        Within(h10 - H(x + 2, y - 1), h01 - h10))
                        bits |= kUpRight;
                }
            }
            word = (word & ~kPassageBits) | bits;
            if (bits != before)
                changed = 1;
        }
    return changed;
}

int32_t EditorEveryCellHasPassage(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The cells beside and below are read too, so the outermost rows and columns are left out. A
    // range that becomes empty yields 1.
    const int32_t xs = x0 > world.left + 1 ? x0 : world.left + 1;
    const int32_t xe = x1 < world.right - 1 ? x1 : world.right - 1;
    const int32_t ys = y0 > world.top + 1 ? y0 : world.top + 1;
    const int32_t ye = y1 < world.bottom - 1 ? y1 : world.bottom - 1;
    for (int32_t y = ys; y <= ye; ++y)
        for (int32_t x = xs; x <= xe; ++x) {
            uint32_t open = (CellGrid.Get(x, y) & kPassageBits) | (CellGrid.Get(x + 1, y) & kLeft) |
                            (CellGrid.Get(x, y + 1) & kUp) | (CellGrid.Get(x + 1, y + 1) & kUpLeft) |
                            (CellGrid.Get(x - 1, y + 1) & kUpRight);
            if (open == 0)
                return 0;
        }
    return 1;
}
