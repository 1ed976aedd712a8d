/*
 * Builds a complete bridge or tunnel from a planned list of cells. The planner runs before
 * anything is written, so a failed plan changes nothing. In the list, z carries the planner's mark
 * for a cell: bridges use 1 and 2, with 2 at the ends, and tunnels dig the cells marked 1. For a
 * bridge, the ground at the ends is levelled and refreshed first, and PlacePieces then walks the
 * same list using the direction codes and far-end index found on the way.
 */
#include "editor/line_tools.h"

#include "editor/classic_random.h"
#include "objectclasses/passive.h"
#include "objectclasses/piece_joining.h"
#include "objects/object_creation.h"
#include "vehicles/line_planning_cells.h"
#include "vehicles/line_plans.h"
#include "vehicles/terrain_work.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>

namespace {

constexpr int32_t kRampDrop = 32;
constexpr int32_t kLookGroups = 4;

// Grid points set to the deck, as a rectangle (inclusive) for the refresh.
struct Bounds
{
    // Starts inside out, so the first point added sets all four sides; until then x1 stays -1 and
    // IsEmpty holds.
    int32_t x0 = 0x7FFFFFFF, y0 = 0x7FFFFFFF, x1 = -1, y1 = -1;
    void Add(const CPoint3& p)
    {
        x0 = std::min<int32_t>(x0, p.x);
        y0 = std::min<int32_t>(y0, p.y);
        x1 = std::max<int32_t>(x1, p.x);
        y1 = std::max<int32_t>(y1, p.y);
    }
    bool IsEmpty() const { return x1 < 0; }
};

// The edge toward the land goes to the deck, the edge toward the span down to 32 below it when higher.
void LevelEnd(const CTerrainWork& work, const CPoint3& cell, int32_t code, int32_t deck, Bounds& bounds)
{
    CPoint3 land[2], span[2];
    // Both edges are fetched before the first write, so a cell lacking either is left as it was.
    if (!GetBridgeEdge(cell.x, cell.y, code, false, land) || !GetBridgeEdge(cell.x, cell.y, code, true, span))
        return;
    for (const CPoint3& point : land) {
        if (!work.Contains(point.x, point.y))
            continue;
        work.WriteHeight(point.x, point.y, deck, 0);
        uint8_t& flags = TerrainGrid.At(point.x, point.y);
        // Clears bit 0x04 and marks the point as worked, leaving the other flag bits alone.
        flags = uint8_t((flags & 0xFB) | kWorkedSurfaceCode);
        bounds.Add(point);
    }
    // These points are only ever lowered: with a deck of 2000, a height of 1990 drops to 1968
    // while 1950 stays.
    for (const CPoint3& point : span)
        if (work.Height(point.x, point.y) > deck - kRampDrop)
            work.WriteHeight(point.x, point.y, deck - kRampDrop, 0);
}

void RefreshLevelled(const CTerrainWork& work, const Bounds& bounds)
{
    // An empty rectangle still holds its inside-out start values and must not reach Refresh.
    if (!bounds.IsEmpty())
        work.Refresh(bounds.x0 - 3, bounds.y0 - 3, bounds.x1 + 4, bounds.y1 + 4, 0);
}

// Places the pieces from the start up to the first cell outside the bridge.
void PlacePieces(const CPoint3Array& cells, int32_t deck, int32_t bridgeTypeId, int32_t startCode, int32_t farStart,
                 int32_t farCode, bool wide)
{
    for (int32_t i = 0; i < cells.GetSize(); ++i) {
        const CPoint3& cell = cells[i];
        if (cell.z != 1 && cell.z != 2)
            break;
        // Cells that already carry a bridge keep their piece, so a line drawn across or along an
        // existing bridge adds only what is missing.
        if (KindAt(cell.x, cell.y) == kKindBridge)
            continue;
        int32_t code = kBridgeSpan;
        // Only cells marked 2 can get an end code. A wide plan marked 2, 2, 1, 1, 2, 2 has
        // farStart 4 and gets start, start, span, span, far, far. If no far end was found,
        // farStart equals the list size and farCode is not used.
        if (cell.z == 2)
            code = i == 0 || (wide && i == 1) ? startCode : i >= farStart ? farCode : kBridgeSpan;
        int32_t shape = 0;
        uint8_t facing = 0;
        ComputePlannedPieceShape(cells, i, code, deck, shape, facing);
        // The upper 16 bits come from the chosen bridge type and the lower 16 from the shape:
        // 0x00050003 with shape 7 gives 0x00050007.
        const int32_t type = int32_t(uint32_t(bridgeTypeId) & 0xFFFF0000u) + shape;
        auto* piece = dynamic_cast<CPassive*>(CreateObjectOfType(type, nullptr, true));
        // A piece that cannot be created leaves a gap; the rest of the bridge is still placed.
        if (!piece)
            continue;
        CarveGroundUnderPiece(cell.x, cell.y, deck, code);
        piece->PlaceOnCell(cell.x, cell.y, facing, deck, code);
        piece->Release();
    }
}

int32_t DigTunnel(CWorld& world, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t look, bool wide)
{
    CPoint3Array cells;
    const CPoint3 from{uint16_t(x1), uint16_t(y1), 1}, to{uint16_t(x2), uint16_t(y2), 1};
    if (!(wide ? PlanWideTunnel(from, to, cells) : PlanNarrowTunnel(from, to, cells)))
        return 0;
    const CTerrainWork work(&world, 1);
    // The index counts through the whole list, including cells that are not dug, so TunnelLook
    // sees each cell's place in the full line.
    for (int32_t i = 0; i < cells.GetSize(); ++i)
        if (cells[i].z == 1)
            DigTunnelCell(work, cells[i].x, cells[i].y, TunnelLook(look, i, cells.GetSize(), wide));
    return 1;
}

} // namespace

int32_t PlaceNarrowLine(CWorld& world, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t bridgeTypeId)
{
    CPoint3Array cells;
    int32_t deck = 0;
    if (!PlanNarrowLine(CPoint3{uint16_t(x1), uint16_t(y1), 0}, CPoint3{uint16_t(x2), uint16_t(y2), 0}, cells, deck) ||
        cells.GetSize() < 1)
        return 0;
    const CTerrainWork work(&world, 0);
    const int32_t dx = x2 - x1, dy = y2 - y1;
    // The far end looks back along the line, hence the negated direction.
    const int32_t startCode = MainDirectionCode(dx, dy), farCode = MainDirectionCode(-dx, -dy);
    // A line that starts on an existing bridge leaves the ground under it alone.
    if (KindAt(cells[0].x, cells[0].y) != kKindBridge) {
        Bounds bounds;
        LevelEnd(work, cells[0], startCode, deck, bounds);
        RefreshLevelled(work, bounds);
    }
    int32_t farStart = cells.GetSize();
    // Cell 0 is the start, so the search begins at 1, and the first cell marked 2 is the far end.
    // Without one the bridge simply stops where the plan does, and only the start is levelled.
    for (int32_t i = 1; i < cells.GetSize(); ++i)
        if (cells[i].z == 2) {
            farStart = i;
            Bounds bounds;
            LevelEnd(work, cells[i], farCode, deck, bounds);
            RefreshLevelled(work, bounds);
            break;
        }
    PlacePieces(cells, deck, bridgeTypeId, startCode, farStart, farCode, false);
    return 1;
}

int32_t PlaceWideLine(CWorld& world, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t bridgeTypeId)
{
    CPoint3Array cells;
    int32_t deck = 0;
    if (!PlanWideLine(CPoint3{uint16_t(x1), uint16_t(y1), 0}, CPoint3{uint16_t(x2), uint16_t(y2), 0}, cells, deck) ||
        cells.GetSize() < 2)
        return 0;
    const CTerrainWork work(&world, 0);
    const int32_t dx = x2 - x1, dy = y2 - y1;
    const int32_t startCode = PairDirectionCode(cells[0], cells[1], dx, dy);
    // Both start cells gather into one rectangle, so the ground is refreshed once for the pair.
    Bounds start;
    for (int32_t i = 0; i < 2; ++i)
        if (KindAt(cells[i].x, cells[i].y) != kKindBridge)
            LevelEnd(work, cells[i], startCode, deck, start);
    RefreshLevelled(work, start);
    int32_t farStart = cells.GetSize(), farCode = kBridgeSpan;
    // A wide far end needs two neighbouring entries marked 2; a single one is passed over and gets
    // a span piece. The bound i + 1 keeps the second read inside the list.
    for (int32_t i = 2; i + 1 < cells.GetSize(); ++i)
        if (cells[i].z == 2 && cells[i + 1].z == 2) {
            farStart = i;
            farCode = PairDirectionCode(cells[i], cells[i + 1], -dx, -dy);
            Bounds bounds;
            LevelEnd(work, cells[i], farCode, deck, bounds);
            LevelEnd(work, cells[i + 1], farCode, deck, bounds);
            RefreshLevelled(work, bounds);
            break;
        }
    PlacePieces(cells, deck, bridgeTypeId, startCode, farStart, farCode, true);
    return 1;
}

int32_t DigWideTunnel(CWorld& world, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t look)
{
    return DigTunnel(world, x1, y1, x2, y2, look, true);
}

int32_t DigNarrowTunnel(CWorld& world, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t look)
{
    return DigTunnel(world, x1, y1, x2, y2, look, false);
}

int32_t PickTunnelLook(uint16_t lookMask, int32_t lookGroup, CClassicRandom& random)
{
    int32_t bits[16];
    int32_t count = 0;
    for (int32_t bit = 0; bit < 16; ++bit)
        if (lookMask & (1u << bit))
            bits[count++] = bit;
    // Returns before drawing, so an empty mask does not advance the generator.
    if (count == 0)
        return -1;
    // Mask 0x0012 lists bits 1 and 4; with group 2 the result is 33 or 36. A group of 7 is treated
    // as 3.
    return bits[random.Pick(count)] + 16 * std::clamp(lookGroup, 0, kLookGroups - 1);
}
