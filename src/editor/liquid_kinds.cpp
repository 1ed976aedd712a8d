/*
 * Keeps the liquid data consistent with the terrain after heights or levels change. One function
 * removes stored liquid levels where a cell and its surroundings lie dry; the other derives each
 * cell's kind and passage bits from how many of its corners are under liquid. Both compare
 * LiquidLevel with the height grid at grid points, and a cell's corners are its own point and the
 * next ones right and down.
 */
#include "editor/liquid_kinds.h"

#include "world/world.h"

namespace {

constexpr uint16_t kLevelMask = 0x1FFF;
constexpr int32_t kLiquidLava = 2;

bool Dry(int32_t x, int32_t y)
{
    // A level equal to the ground does not count as dry, matching the depth >= 0 test in
    // EditorUpdateLiquidKinds.
    return LiquidLevel(x, y) < HeightGrid.Get(x, y);
}

void Drain(int32_t x, int32_t y)
{
    // Callers pass x + 1 and y + 1, which may lie past the grid's edge. Only the 13 level bits are
    // cleared.
    if (CWordGrid::Contains(x, y))
        LiquidGrid.At(x, y) &= uint16_t(~kLevelMask);
}

void ClearBits(int32_t x, int32_t y, uint32_t bits)
{
    if (CCellWordGrid::Contains(x, y))
        CellGrid.At(x, y) &= ~bits;
}

} // namespace

void EditorDrainCells(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Only the far sides are limited here; x0 and y0 are used as passed and must already lie in
    // the world.
    const int32_t wx0 = world.left, wy0 = world.top, wx1 = world.right, wy1 = world.bottom;
    if (x1 > wx1)
        x1 = wx1;
    if (y1 > wy1)
        y1 = wy1;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            // The four corners come first, then the ring of twelve points around them, leaving out
            // those beyond the world's edge. The corners are shared with neighbouring cells, so a
            // wet point in the ring still needs their levels. A single wet point thus keeps its
            // own level and those of its eight neighbours.
            bool dry = Dry(x, y) && Dry(x + 1, y) && Dry(x + 1, y + 1) && Dry(x, y + 1);
            if (dry && x > wx0) {
                dry = (y <= wy0 || Dry(x - 1, y - 1)) && Dry(x - 1, y + 1) && Dry(x - 1, y) &&
                      (y + 2 >= wy1 || Dry(x - 1, y + 2));
            }
            if (dry && y > wy0)
                dry = Dry(x, y - 1) && (x + 2 >= wx1 || Dry(x + 2, y - 1)) && Dry(x + 1, y - 1);
            if (dry && y + 2 < wy1)
                dry = (x + 2 >= wx1 || Dry(x + 2, y + 2)) && Dry(x + 1, y + 2) && Dry(x, y + 2);
            if (dry && x + 2 < wx1)
                dry = Dry(x + 2, y) && Dry(x + 2, y + 1);
            if (!dry)
                continue;
            Drain(x, y);
            Drain(x + 1, y);
            Drain(x, y + 1);
            Drain(x + 1, y + 1);
        }
}

void EditorUpdateLiquidKinds(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The inset also keeps the neighbour cells touched below inside the world.
    const int32_t inset = world.border + 1;
    if (x0 < world.left + inset)
        x0 = world.left + inset;
    if (y0 < world.top + inset)
        y0 = world.top + inset;
    if (x1 > world.right - inset)
        x1 = world.right - inset;
    if (y1 > world.bottom - inset)
        y1 = world.bottom - inset;
    const bool lava = world.descriptor.liquidKind == kLiquidLava;
    auto inRect = [&](int32_t x, int32_t y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
    struct Passage
    {
        uint32_t bit;
        int32_t dx, dy;
    };
    // Each cell stores the passages to the cells above, left, above left and above right. The scan
    // has already visited these, so their kinds are up to date when tested.
    static constexpr Passage kOwnPassages[4] = {{0x10, 0, -1}, {0x20, -1, 0}, {0x40, -1, -1}, {0x80, 1, -1}};

    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            uint32_t& word = CellGrid.At(x, y);
            int32_t kind = CellKind(word);
            // Bridge cells keep both their kind and their passage bits.
            if (kind == kKindBridge)
                continue;
            const int32_t px[4] = {x, x + 1, x + 1, x};
            const int32_t py[4] = {y, y, y + 1, y + 1};
            int32_t under = 0;
            int32_t deepest = 0;
            for (int32_t i = 0; i < 4; ++i) {
                int32_t depth = LiquidLevel(px[i], py[i]) - HeightGrid.Get(px[i], py[i]);
                if (depth >= 0) {
                    ++under;
                    if (depth > deepest)
                        deepest = depth;
                }
            }
            // With no corner under liquid, the cell keeps the kind it had.
            if (under == 0)
                continue;
            if (under == 4) {
                for (const Passage& p : kOwnPassages) {
                    int32_t nx = x + p.dx, ny = y + p.dy;
                    // Neighbours outside the rectangle are not judged, and the bit toward them
                    // stays as it was.
                    if (!inRect(nx, ny))
                        continue;
                    int32_t other = CellKind(CellGrid.Get(nx, ny));
                    if (!lava && other != kKindTooSteep && other != kKindBridge)
                        word |= p.bit;
                    else
                        word &= ~p.bit;
                }
                // The deepest corner decides between 8 and 9: one corner at kDeepWater is enough
                // for 9.
                kind = lava ? kKindTooSteep : (deepest < kDeepWater ? 8 : 9);
            } else if (lava) {
                kind = kKindTooSteep;
                // A lava edge closes all eight directions: four bits are the cell's own, and the
                // other four are stored in the cells right, below, below right and below left.
                word &= ~0xF0u;
                ClearBits(x + 1, y, 0x20);
                ClearBits(x, y + 1, 0x10);
                ClearBits(x + 1, y + 1, 0x40);
                ClearBits(x - 1, y + 1, 0x80);
            } else if (kind != kKindTooSteep) {
                // A cell that is only partly under becomes shore, but one that is too steep stays
                // so; its passage bits are not touched.
                kind = kKindLavaShore;
            }
            word = (word & ~kCellKindMask) | uint32_t(kind);
        }
}
