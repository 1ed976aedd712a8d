// The bridge planners: from a start end over liquid and low ground to a far bank, with the deck height.
#include "objects/map_object.h"
#include "vehicles/line_planning_cells.h"
#include "vehicles/line_plans.h"
#include "world/world_grids.h"

#include <cstdlib>
#include <utility>

namespace {

// Depth of ground below the deck that a span still crosses.
constexpr int32_t kSpanDepth = 512;
// A deck rises over ground no higher than this above the start's back edge.
constexpr int32_t kRiseLimit = kSlopeTolerance - 16;

// Zeroes the plan state from index `from` to the end; the cells stay in the list, so its length
// remains that of the trace. A `from` at or past the size does nothing, which the callers passing
// i + 1 or pair + 2 at the line's end rely on.
void ClearStates(CPoint3Array& cells, int32_t from = 0)
{
    for (int32_t i = from; i < cells.GetSize(); ++i)
        cells[i].z = 0;
}

// The span walk both planners share, for one cell: 1 span, 0 stop. A rising deck moves h and notes the rise.
bool JudgeSpanCell(const CPoint3& cell, int32_t index, bool fromPiece, int32_t b0, int32_t& h, int32_t& firstRise)
{
    if (KindAt(cell.x, cell.y) == kKindBridge) {
        // An existing bridge cell can only be run through when the line itself began on a bridge
        // piece and both decks stand at exactly the same height.
        int32_t deck = 0;
        return FindDeckHeight(cell.x, cell.y, deck) && fromPiece && deck == h;
    }
    if (GroundOccupancy(cell.x, cell.y) != 0)
        return false;
    const int32_t t = CornerHeight(cell.x, cell.y);
    // Both bounds are exclusive: with the deck at 1000, ground from 489 to 999 is spanned, while
    // 488 is too deep and 1000 touches the deck.
    if (t > h - kSpanDepth && t < h)
        return true;
    // Ground at or above the deck lifts it to 16 over that ground, unless the start is a bridge
    // piece, whose deck is fixed. With b0 600 and h 620, ground at 700 is 100 above b0, under the
    // limit of 144, so h becomes 716. The limit keeps a raised deck less than kSlopeTolerance
    // above b0.
    if (t >= h && !fromPiece && std::abs(t - b0) < kRiseLimit) {
        h = t + 16;
        if (firstRise < 0)
            firstRise = index;
        return true;
    }
    return false;
}

// A plan that found no far end keeps only the cells before its first rise and the starting deck.
uint8_t EndWithoutFarEnd(CPoint3Array& cells, int32_t firstRise, int32_t startDeck, int32_t& deck)
{
    // Cells from the first rise on were accepted for a raised deck. Without a far end the plan
    // falls back to the starting deck, which does not clear that ground, so they are dropped.
    if (firstRise >= 0)
        ClearStates(cells, firstRise);
    deck = startDeck;
    return 1;
}

// Follows the longer axis, and a tie goes to y: (5, -3) gives kBridgeTowardXPlus, (3, 3) gives
// kBridgeTowardYPlus.
int32_t LineDirection(int32_t dx, int32_t dy)
{
    if (std::abs(dy) < std::abs(dx))
        return dx > 0 ? kBridgeTowardXPlus : kBridgeTowardXMinus;
    return dy > 0 ? kBridgeTowardYPlus : kBridgeTowardYMinus;
}

// The direction a start pair must pass the end test in, by its orientation.
int32_t PairDirection(const CPoint3& a, const CPoint3& b, int32_t dx, int32_t dy)
{
    // Two cells with the same y lie side by side along x, so their bridge runs in y, whatever the
    // longer axis of the line is. A difference of 0 counts as the minus direction.
    if (a.y == b.y)
        return dy < 1 ? kBridgeTowardYMinus : kBridgeTowardYPlus;
    return dx < 1 ? kBridgeTowardXMinus : kBridgeTowardXPlus;
}

bool PairPasses(const CPoint3& a, const CPoint3& b, int32_t dx, int32_t dy)
{
    const int32_t direction = PairDirection(a, b, dx, dy);
    return TestBridgeEnd(a.x, a.y, direction) && TestBridgeEnd(b.x, b.y, direction);
}

// Leaves z alone: plan states belong to the list position, not to the cell moved into it.
void SwapCell(CPoint3& a, CPoint3& b)
{
    std::swap(a.x, b.x);
    std::swap(a.y, b.y);
}

// Whether a cell lies behind or level with a far-end pair, seen along the line.
bool LiesBehindPair(const CPoint3& c, const CPoint3& p, const CPoint3& q, int32_t dx, int32_t dy)
{
    // For a line with dx 4 and dy 0 and the pair (10, 5), (10, 6), the cell (9, 5) is behind, but
    // (11, 5) is not, as its x is past both. The test must hold on both axes.
    const bool inY = dy < 1 ? (c.y >= p.y || c.y >= q.y) : (c.y <= p.y || c.y <= q.y);
    const bool inX = dx < 1 ? (c.x >= p.x || c.x >= q.x) : (c.x <= p.x || c.x <= q.x);
    return inX && inY;
}

} // namespace

uint8_t PlanNarrowLine(const CPoint3& a, const CPoint3& b, CPoint3Array& cells, int32_t& deck)
{
    if (a.z != 0 || b.z != 0)
        return 0;
    TraceLine(PackCell(a.x, a.y), 0, PackCell(b.x, b.y), 0, kTraceThin, cells);
    const int32_t n = cells.GetSize();
    if (n == 0)
        return 0;
    const int32_t dx = int32_t(b.x) - int32_t(a.x), dy = int32_t(b.y) - int32_t(a.y);
    if (!TestBridgeEnd(cells[0].x, cells[0].y, LineDirection(dx, dy))) {
        ClearStates(cells);
        return 0;
    }
    int32_t startDeck = 0, b0 = 0;
    // On an existing piece the new line continues at that deck, which also serves as back height;
    // otherwise both heights come from the land at the start.
    const bool fromPiece = FindDeckHeight(cells[0].x, cells[0].y, startDeck);
    if (fromPiece)
        b0 = startDeck;
    else
        GetEndEdgeHeights(cells[0].x, cells[0].y, dx, dy, startDeck, b0);
    int32_t h = startDeck, firstRise = -1;
    cells[0].z = 2;
    for (int32_t i = 1; i < n; ++i) {
        CPoint3& cell = cells[i];
        // The far end is tested before the span, so a cell that could serve as either closes the
        // bridge. The test sees h with the rises made so far.
        if (TestNarrowFarEnd(cell.x, cell.y, dx, dy, fromPiece, h, b0, deck)) {
            cell.z = 2;
            ClearStates(cells, i + 1);
            return 1;
        }
        if (!JudgeSpanCell(cell, i, fromPiece, b0, h, firstRise)) {
            ClearStates(cells, i);
            break;
        }
        cell.z = 1;
    }
    return EndWithoutFarEnd(cells, firstRise, startDeck, deck);
}

// Works on a list whose first two cells form the start pair. Later cells are judged singly as
// span, but a far end again needs two neighbouring entries sharing an x or a y, so the list is
// reordered where the trace puts a partner elsewhere.
uint8_t PlanWideLine(const CPoint3& a, const CPoint3& b, CPoint3Array& cells, int32_t& deck)
{
    if (a.z != 0 || b.z != 0)
        return 0;
    TraceLine(PackCell(a.x, a.y), 0, PackCell(b.x, b.y), 0, kTraceWide, cells);
    const int32_t n = cells.GetSize();
    if (n < 2) {
        ClearStates(cells);
        return 0;
    }
    const int32_t dx = int32_t(b.x) - int32_t(a.x), dy = int32_t(b.y) - int32_t(a.y);
    auto fail = [&cells] {
        ClearStates(cells);
        return uint8_t(0);
    };
    // With only the start pair there is no run to take a direction from, so both directions across
    // the pair are tried. The codes of one axis are consecutive, hence first + 1. The span loop
    // then has nothing to do and the plan ends with the pair alone.
    if (n == 2) {
        const CPoint3 &p = cells[0], &q = cells[1];
        if (IsDiagonal(p, q))
            return fail();
        const int32_t first = p.y == q.y ? kBridgeTowardYPlus : kBridgeTowardXPlus;
        bool passes = false;
        for (int32_t direction : {first, first + 1})
            passes = passes || (TestBridgeEnd(p.x, p.y, direction) && TestBridgeEnd(q.x, q.y, direction));
        if (!passes)
            return fail();
    } else {
        if (IsDiagonal(cells[0], cells[1]))
            return fail();
        // Cell 0 may have a second possible partner: the third cell, or the fourth when the third
        // is diagonal to it.
        int32_t other = 2;
        if (IsDiagonal(cells[0], cells[2]) && n > 3)
            other = 3;
        const bool firstPasses = PairPasses(cells[0], cells[1], dx, dy);
        const bool secondPasses = !IsDiagonal(cells[0], cells[other]) && PairPasses(cells[0], cells[other], dx, dy);
        if (!firstPasses && !secondPasses)
            return fail();
        const CPoint3& p = cells[other];
        // For dx 6 and dy 2 the line runs mainly in x, so a partner sharing cell 0's x lies across
        // it. With equal differences neither case holds.
        const bool across =
            (p.x == cells[0].x && std::abs(dy) < std::abs(dx)) || (p.y == cells[0].y && std::abs(dx) < std::abs(dy));
        if (!firstPasses || across)
            SwapCell(cells[1], cells[other]);
    }
    int32_t startDeck = 0, b0 = 0;
    bool fromPiece = false;
    // Either cell of the pair may carry the piece, and the first one found sets the deck. A bridge
    // cell without a readable deck height fails the whole plan.
    for (int32_t e = 0; e < 2 && !fromPiece; ++e)
        if (KindAt(cells[e].x, cells[e].y) == kKindBridge) {
            if (!FindDeckHeight(cells[e].x, cells[e].y, startDeck))
                return fail();
            fromPiece = true;
        }
    if (fromPiece)
        b0 = startDeck;
    else
        GetWideEndEdgeHeights(cells[0], cells[1], dx, dy, startDeck, b0);
    cells[0].z = cells[1].z = 2;
    int32_t h = startDeck, firstRise = -1;
    for (int32_t i = 2; i < n; ++i) {
        if (i + 1 < n && !IsDiagonal(cells[i], cells[i + 1])) {
            bool found = TestWideFarEnd(cells[i], cells[i + 1], dx, dy, fromPiece, h, b0, deck);
            // The trace may list the partner one place later. When that pairing passes, the swap
            // brings the partner next to cell i, since the code below takes the pair as i and i +
            // 1.
            if (!found && i + 2 < n && !IsDiagonal(cells[i], cells[i + 2]) &&
                TestWideFarEnd(cells[i], cells[i + 2], dx, dy, fromPiece, h, b0, deck)) {
                SwapCell(cells[i + 1], cells[i + 2]);
                found = true;
            }
            if (found) {
                int32_t pair = i;
                // Without this the third cell would be cleared and leave a gap in the deck. With
                // the pair at 5 and 6 and cell 7 behind it, the cell moves to 5 as span, the pair
                // to 6 and 7, and clearing starts at 8.
                if (i + 2 < n && LiesBehindPair(cells[i + 2], cells[i], cells[i + 1], dx, dy)) {
                    // The cell left behind the far end is spanned first.
                    const CPoint3 behind = cells[i + 2];
                    cells[i + 2] = cells[i + 1];
                    cells[i + 1] = cells[i];
                    cells[i] = behind;
                    cells[i].z = 1;
                    pair = i + 1;
                }
                cells[pair].z = cells[pair + 1].z = 2;
                ClearStates(cells, pair + 2);
                return 1;
            }
        }
        if (!JudgeSpanCell(cells[i], i, fromPiece, b0, h, firstRise)) {
            ClearStates(cells, i);
            break;
        }
        cells[i].z = 1;
    }
    return EndWithoutFarEnd(cells, firstRise, startDeck, deck);
}
