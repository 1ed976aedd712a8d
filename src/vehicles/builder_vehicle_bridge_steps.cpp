// The piece-by-piece steps of a bridge: which planned cell comes next, where the vehicle stands to lay it, and
// the end ramp once the last piece is down.
#include "objects/map_object.h"
#include "players/world_player.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/line_planning_cells.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Leads a bridge from one planned cell to the next and finds where the vehicle stands for each.
// NextBridgeStep drives it: SkipBuiltCells moves pieceIndex to the next open cell, and once none
// is left it frees the line and a pending end ramp is prepared from heightChanges. The ramp
// therefore lives in the work cell, rampFacing and refreshArea, not in the line.
// FindBridgeStandCell prefers finished pieces and turns to FindStandCellNextTo at the start of the
// bridge.
constexpr int32_t kEndRampFacingField = 240;
constexpr int32_t kBuilderVehicleBridgeStepsRampWorkTicks = 100;

bool IsNeighbour(const CPoint3& a, const CPoint3& b)
{
    // The sum is 1 just for the four side neighbours; a diagonal gives 2 and the same cell 0.
    return std::abs(int32_t(a.x) - int32_t(b.x)) + std::abs(int32_t(a.y) - int32_t(b.y)) == 1;
}

} // namespace

bool CBuilderVehicle::FindStandCellNextTo(int32_t x, int32_t y, int32_t layer, CPoint3& out)
{
    const CWorld* world = player ? player->GetWorld() : nullptr;
    const int32_t ownX = position.x >> kCellShift, ownY = position.y >> kCellShift;
    // Rows from top to bottom, cells from left to right.
    const int32_t around[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    bool found = false, foundFree = false;
    int32_t best = 0;
    for (const auto& step : around) {
        const int32_t cx = x + step[0], cy = y + step[1];
        if (world && !world->Contains(cx, cy))
            continue;
        const uint32_t word = CellGrid.Get(cx, cy);
        const bool passable = layer == 0 ? CellKind(word) < 8 && CellKind(word) != kKindLavaShore
                                         : layer == 1 && (word & kCellTunnelLevel);
        if (!passable)
            continue;
        const int32_t occupancy = CellOccupancy(word, layer);
        const bool own = cx == ownX && cy == ownY;
        const int32_t ax = std::abs((cx << kCellShift) + 128 - position.x);
        const int32_t ay = std::abs((cy << kCellShift) + 128 - position.y);
        const int32_t distance = std::max(ax, ay) + std::min(ax, ay) / 2;
        // A free cell beats a held one at any distance: the first free cell replaces a nearer held
        // one, and after it held cells are refused. Occupancy above 3 is never accepted. On a tie
        // the earlier cell stays.
        if (occupancy == 0 || own) {
            if (foundFree && distance >= best)
                continue;
            foundFree = true;
        } else if (occupancy > 3 || foundFree || (found && distance >= best)) {
            continue;
        }
        found = true;
        best = distance;
        out = CPoint3{uint16_t(cx), uint16_t(cy), uint16_t(layer)};
    }
    return found;
}

int32_t CBuilderVehicle::SkipBuiltCells()
{
    const int32_t ownX = position.x >> kCellShift, ownY = position.y >> kCellShift;
    // Starts at the current piece, so cells already passed are not visited again.
    for (int32_t i = std::max(pieceIndex, 0); i < line.GetSize(); ++i) {
        const CPoint3& cell = line[i];
        const bool own = cell.x == ownX && cell.y == ownY;
        // The vehicle's own cell passes although it is occupied, since the occupant is the vehicle
        // itself.
        if (KindAt(cell.x, cell.y) != kKindBridge && (GroundOccupancy(cell.x, cell.y) == 0 || own)) {
            pieceIndex = i;
            return 1;
        }
    }
    // pieceIndex keeps its old value here; readers must compare it with the size, now 0, before
    // using it.
    line.SetSize(0);
    return 0;
}

int32_t CBuilderVehicle::FindBridgeStandCell(int32_t index, CPoint3& out)
{
    if (index < 0 || index >= line.GetSize())
        return 0;
    // The first piece has no finished piece before it, so it is laid from the ground beside it.
    if (index == 0)
        return FindStandCellNextTo(line[0].x, line[0].y, 0, out) ? 1 : 0;
    const int32_t ownX = position.x >> kCellShift, ownY = position.y >> kCellShift;
    const CPoint3& piece = line[index];
    // Looks back over at most three pieces, nearest in the line first: for index 5 these are 4, 3
    // and 2.
    for (int32_t i = index - 1; i >= 0 && i >= index - 3; --i) {
        const CPoint3& cell = line[i];
        const bool own = cell.x == ownX && cell.y == ownY;
        if (IsNeighbour(cell, piece) && KindAt(cell.x, cell.y) == kKindBridge &&
            (GroundOccupancy(cell.x, cell.y) == 0 || own)) {
            out = CPoint3{cell.x, cell.y, 0};
            return 1;
        }
    }
    // The second cell of a wide bridge may also be laid from the ground when no finished piece
    // will serve.
    if (index == 1 && mode == kBuildWideBridge)
        return FindStandCellNextTo(line[1].x, line[1].y, 0, out) ? 1 : 0;
    return 0;
}

int32_t CBuilderVehicle::NextBridgeStep()
{
    // Clears the ramp just finished, if there was one, so that the next step starts from the
    // pieces again.
    startRamp = endRamp = 0;
    if (SkipBuiltCells())
        return 1;
    if (!endRampPending || heightChanges.GetSize() == 0)
        return 0;
    // Cleared before the ramp starts, so it is made once; the next call finds nothing pending and
    // returns 0.
    endRampPending = 0;
    const int32_t ownX = position.x >> kCellShift, ownY = position.y >> kCellShift;
    const CPoint3 own{uint16_t(ownX), uint16_t(ownY), 0};
    // From the finished end piece beside the vehicle, else from where it stands.
    const bool fromEndPiece = mode != kBuildWideBridge && int16_t(lastCell.z) != -1 && IsNeighbour(lastCell, own) &&
                              KindAt(lastCell.x, lastCell.y) == kKindBridge;
    workCellX = uint8_t(fromEndPiece ? lastCell.x : ownX);
    workCellY = uint8_t(fromEndPiece ? lastCell.y : ownY);
    workCellLayer = 0;
    const int32_t facing = endSide == 1 ? 128 : endSide == 2 ? 192 : endSide == 3 ? 64 : 0;
    // The mask wraps the angle into a byte and rounds it down to a multiple of 32: 0 - 32 gives
    // 224, and 64 - 10 = 54 gives 32.
    rampFacing = uint8_t((facing - RecordAt(kEndRampFacingField)) & 0xE0);
    endRamp = 1;
    rampEntryCount = heightChanges.GetSize();
    workCounter = kBuilderVehicleBridgeStepsRampWorkTicks;
    // Reading entry 0 relies on the test above that heightChanges is not empty.
    int32_t x0 = heightChanges[0].x, y0 = heightChanges[0].y, x1 = x0, y1 = y0;
    for (const HeightChange& change : heightChanges) {
        x0 = std::min<int32_t>(x0, change.x);
        y0 = std::min<int32_t>(y0, change.y);
        x1 = std::max<int32_t>(x1, change.x);
        y1 = std::max<int32_t>(y1, change.y);
    }
    // The bounds of the changed points are widened: changes at x 10 to 12 give 7 and 16.
    refreshArea[0] = x0 - 3;
    refreshArea[1] = y0 - 3;
    refreshArea[2] = x1 + 4;
    refreshArea[3] = y1 + 4;
    return 1;
}
