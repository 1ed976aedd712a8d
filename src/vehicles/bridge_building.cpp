// The construction vehicle's bridges: the set-up with both ramps, the start ramp shaped before the first piece,
// the pieces laid one by one, and the end ramp shaped once the far end piece is down.
#include "objectclasses/passive.h"
#include "objectclasses/passive_variant.h"
#include "objectclasses/piece_joining.h"
#include "objects/active.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/world_player.h"
#include "vehicles/angles.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/line_planning_cells.h"
#include "vehicles/terrain_work.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Byte offsets of the type records.
constexpr int32_t kBridgeTypeField = 208;
constexpr int32_t kPieceFacingField = 232;
constexpr int32_t kStartRampFacingField = 236;
constexpr int32_t kCostField = 16;
constexpr int32_t kPlaceholderTypeField = 92;

constexpr int32_t kRampWorkTicks = 100;
// The edge toward the span is brought down this far below the deck.
constexpr int32_t kRampDrop = 32;

enum RampKind : uint8_t {
    // Points on the land edge, raised or lowered to exactly the deck height.
    kRampToDeck = 1,
    // Points on the span edge, which are only ever lowered; those already deep enough get no
    // entry.
    kRampBelowDeck = 2,
};

// The end cells keep a side in their unsigned z, so this is stored there as 0xFFFF and must be
// read back through int16_t.
constexpr int16_t kNoSide = -1;

int8_t RampStep(int32_t delta)
{
    // Spreads the change over the work ticks, rounding toward zero: 250 gives 2 a tick, which
    // leaves 50 for the closing pass in BridgeWorkStep. A delta of -40 would round to 0, so it
    // moves by -1 and is done after 40 ticks.
    const int8_t step = int8_t(delta / kRampWorkTicks);
    if (step != 0)
        return step;
    return int8_t(delta > 0 ? 1 : delta < 0 ? -1 : 0);
}

// The cell behind an end cell of a bridge that runs away from it in the direction code.
CPoint3 CellBehind(const CPoint3& cell, int32_t code)
{
    // Codes 0 to 3 run toward +y, -y, +x and -x. Stepping back from cell (10, 5) with code 2 gives
    // (9, 5); a code outside the range returns the cell itself.
    static constexpr int8_t kDx[4] = {0, 0, 1, -1};
    static constexpr int8_t kDy[4] = {1, -1, 0, 0};
    if (code < 0 || code > 3)
        return cell;
    return CPoint3{uint16_t(cell.x - kDx[code]), uint16_t(cell.y - kDy[code]), 0};
}

bool HoldsPiece(const CPoint3& cell)
{
    return KindAt(cell.x, cell.y) == kKindBridge;
}

// Plans the ramp at the end cells for a bridge running away from them in the direction code; entries from
// `first` on belong to this ramp, and a grid point that two cells share is entered once.
void PlanRamp(CHeightChangeArray& changes, int32_t first, const CTerrainWork& work, const CPoint3* cells,
              int32_t cellCount, int32_t code, int32_t deck, int32_t bounds[4])
{
    // Searches from first on only, so the end ramp can enter a point the start ramp already holds;
    // the two are shaped at different times.
    auto planned = [&](const CPoint3& point) {
        for (int32_t i = first; i < changes.GetSize(); ++i)
            if (changes[i].x == point.x && changes[i].y == point.y)
                return true;
        return false;
    };
    auto add = [&](const CPoint3& point, uint8_t kind, int32_t delta) {
        HeightChange change;
        change.x = uint8_t(point.x);
        change.y = uint8_t(point.y);
        change.kind = kind;
        change.delta = delta;
        change.step = RampStep(delta);
        changes.Add(change);
    };
    for (int32_t c = 0; c < cellCount; ++c) {
        CPoint3 land[2], span[2];
        if (!GetBridgeEdge(cells[c].x, cells[c].y, code, false, land) ||
            !GetBridgeEdge(cells[c].x, cells[c].y, code, true, span))
            continue;
        for (const CPoint3& point : land) {
            // The bounds take in every land edge point, even one already entered, and are gathered
            // only when the caller passes them.
            if (bounds) {
                bounds[0] = std::min<int32_t>(bounds[0], point.x);
                bounds[1] = std::min<int32_t>(bounds[1], point.y);
                bounds[2] = std::max<int32_t>(bounds[2], point.x);
                bounds[3] = std::max<int32_t>(bounds[3], point.y);
            }
            if (!planned(point))
                add(point, kRampToDeck, deck - work.Height(point.x, point.y));
        }
        for (const CPoint3& point : span) {
            const int32_t h = work.Height(point.x, point.y);
            // With the deck at 200 the target is 168: a point at 190 gets a delta of -22, and one
            // at 150 is left alone.
            if (h > deck - kRampDrop && !planned(point))
                add(point, kRampBelowDeck, deck - kRampDrop - h);
        }
    }
}

// Removes the entry at any valid index and closes the gap. The order must hold, because the start
// ramp's entries are told from the end ramp's by position alone.
void RemoveFront(CHeightChangeArray& changes, int32_t index)
{
    for (int32_t i = index + 1; i < changes.GetSize(); ++i)
        changes[i - 1] = changes[i];
    changes.SetSize(changes.GetSize() - 1);
}

// Whether a site still builds: a construction site while it works, a placeholder while it stands; a piece
// placed at once builds nothing.
bool SiteIsBuilding(CGameObject* site)
{
    if (!(site->flags & kGameObjectInPlay))
        return false;
    if (dynamic_cast<CPassiveVariant*>(site))
        return true;
    auto* active = dynamic_cast<CActive*>(site);
    return active && active->IsConstructionSite();
}

// A type without a record reads as 0: it costs nothing, and its placeholder type is not the -1
// that has the piece placed at once.
int32_t TypeWord(int32_t typeId, int32_t byteOffset)
{
    const CRecordField* record = ParDatabase().GetRecord(typeId);
    return record ? record->Word(byteOffset / 4) : 0;
}

} // namespace

// Returns 1 once the plan stands and a work cell is chosen, 0 when the bridge is refused. The plan
// is the line of cells, the deck height, and heightChanges with the start ramp's entries first and
// the end ramp's behind them.
int32_t CBuilderVehicle::SetUpBridge(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    startRamp = endRamp = pieceIndex = rampEntryCount = endRampPending = 0;
    lastCell.z = previousCell.z = uint16_t(kNoSide);
    line.SetSize(0);
    // Changes left by an earlier work must not be shaped as part of this bridge's ramps.
    heightChanges.SetSize(0);
    auto refuse = [&] {
        line.SetSize(0);
        heightChanges.SetSize(0);
        rampEntryCount = 0;
        return 0;
    };
    const bool wide = mode == kBuildWideBridge;
    const CPoint3 from{uint16_t(x1), uint16_t(y1), 0}, to{uint16_t(x2), uint16_t(y2), 0};
    int32_t deck = 0;
    if (!(wide ? PlanWideLine(from, to, line, deck) : PlanNarrowLine(from, to, line, deck)))
        return refuse();
    deckHeight = deck;
    // The line is cut at the first cell with z 0, so what remains is an unbroken stretch from the
    // start.
    for (int32_t i = 0; i < line.GetSize(); ++i)
        if (line[i].z == 0) {
            line.SetSize(i);
            break;
        }
    // At least one full row must be left: two cells for a wide bridge, whose line holds its cells
    // in pairs, or one for a narrow bridge.
    if (line.GetSize() < (wide ? 2 : 1))
        return refuse();

    const int32_t dx = x2 - x1, dy = y2 - y1;
    startSide = int8_t(wide ? PairDirectionCode(line[0], line[1], dx, dy) : MainDirectionCode(dx, dy));
    endSide = int8_t(kNoSide);
    int32_t landing = -1;
    // The first cell with z 2 beyond the first row is the far end. Without one, the bridge gets no
    // end ramp and endSide stays kNoSide.
    for (int32_t i = wide ? 2 : 1; i < line.GetSize(); ++i)
        if (line[i].z == 2) {
            landing = i;
            break;
        }
    // The direction is reversed because PlanRamp wants the bridge to run away from the ramp, and
    // from the far end it runs back to the start.
    if (landing >= 0 && !wide)
        endSide = int8_t(MainDirectionCode(-dx, -dy));
    else if (landing >= 0 && landing + 1 < line.GetSize())
        endSide = int8_t(PairDirectionCode(line[landing], line[landing + 1], -dx, -dy));

    const CTerrainWork work(player ? player->GetWorld() : nullptr, position.z >> kLayerShift);
    const bool firstHeld = HoldsPiece(line[0]);
    const bool secondHeld = wide && HoldsPiece(line[1]);
    // First cells that already hold a bridge piece need no ramp; the new pieces carry on from
    // them.
    const bool needsStartRamp = !firstHeld || (wide && !secondHeld);
    if (needsStartRamp) {
        CPoint3 cells[2];
        int32_t count = 0;
        if (!firstHeld)
            cells[count++] = line[0];
        if (wide && !secondHeld)
            cells[count++] = line[1];
        // Starts as an empty box, so the first point sets all four sides.
        int32_t bounds[4] = {0x7FFFFFFF, 0x7FFFFFFF, -1, -1};
        PlanRamp(heightChanges, 0, work, cells, count, startSide, deckHeight, bounds);
        refreshArea[0] = bounds[0] - 3;
        refreshArea[1] = bounds[1] - 3;
        refreshArea[2] = bounds[2] + 4;
        refreshArea[3] = bounds[3] + 4;
        // Marks where the start ramp's entries stop; the end ramp is planned from this index on.
        rampEntryCount = heightChanges.GetSize();
    }
    if (landing >= 0 && endSide != kNoSide) {
        const CPoint3 cells[2] = {line[landing], wide ? line[landing + 1] : line[landing]};
        PlanRamp(heightChanges, rampEntryCount, work, cells, wide ? 2 : 1, endSide, deckHeight, nullptr);
    }

    CPoint3 stand;
    if (needsStartRamp) {
        // The vehicle shapes the start ramp from beside the cell behind the first cell that needs it.
        CPoint3 approach = CellBehind(firstHeld ? line[1] : line[0], startSide);
        bool found = FindStandCellNextTo(approach.x, approach.y, 0, stand);
        // A wide bridge with both first cells bare may also be approached from behind its second
        // cell.
        if (!found && wide && !firstHeld && !secondHeld) {
            approach = CellBehind(line[1], startSide);
            found = FindStandCellNextTo(approach.x, approach.y, 0, stand);
        }
        if (!found)
            return refuse();
        workCellX = uint8_t(stand.x);
        workCellY = uint8_t(stand.y);
        workCellLayer = 0;
        const uint8_t toward = DirectionByte(int32_t(approach.x) - stand.x, int32_t(approach.y) - stand.y);
        // The record holds the facing the work needs relative to the target. The difference wraps
        // within a byte and is cut to an eighth of a turn: heading 10 less 64 is -54, which
        // becomes 192.
        rampFacing = uint8_t((toward - RecordAt(kStartRampFacingField)) & 0xE0);
        workCounter = kRampWorkTicks;
        // Sends the check, start and step methods down their ramp branches. pieceIndex is still 0
        // here, at the first row.
        startRamp = 1;
        return 1;
    }
    // No start ramp means the whole first row already holds pieces, so work begins with the row
    // after it.
    pieceIndex = wide ? 2 : 1;
    if (!SkipBuiltCells() || !FindBridgeStandCell(pieceIndex, stand))
        return refuse();
    workCellX = uint8_t(stand.x);
    workCellY = uint8_t(stand.y);
    workCellLayer = 0;
    const CPoint3& piece = line[pieceIndex];
    const uint8_t toward = DirectionByte(int32_t(piece.x) - stand.x, int32_t(piece.y) - stand.y);
    rampFacing = uint8_t((toward - RecordAt(kPieceFacingField)) & 0xE0);
    return 1;
}

int32_t CBuilderVehicle::CheckBridgePiece()
{
    if (startRamp || endRamp)
        return 1;
    if (pieceIndex < 0 || pieceIndex >= line.GetSize())
        return 0;
    const CPoint3& cell = line[pieceIndex];
    const bool own = cell.x == (position.x >> kCellShift) && cell.y == (position.y >> kCellShift);
    // The vehicle's own cell passes without the other tests, since its own presence would
    // otherwise count as an obstacle.
    return own || (GroundOccupancy(cell.x, cell.y) == 0 && KindAt(cell.x, cell.y) != kKindBridge) ? 1 : 0;
}

// Returns 0 when nothing can be laid, 1 to wait for money, and 2 when ramp work or a piece has
// begun.
int32_t CBuilderVehicle::StartBridgePiece()
{
    const CTerrainWork work(player ? player->GetWorld() : nullptr, position.z >> kLayerShift);
    if (startRamp || endRamp) {
        const int32_t count = std::min(rampEntryCount, heightChanges.GetSize());
        bool toDeck = false;
        for (int32_t i = 0; i < count; ++i)
            if (heightChanges[i].kind == kRampToDeck) {
                work.MarkWorked(heightChanges[i].x, heightChanges[i].y);
                toDeck = true;
            }
        // The end ramp was planned before the deck stood; the ground may have changed since.
        for (int32_t i = 0; endRamp && i < count; ++i) {
            // Height, delta and step are taken afresh and done goes back to 0. A span point that
            // has sunk far enough gets delta 0, so the first work tick drops it.
            HeightChange& change = heightChanges[i];
            const int32_t h = work.Height(change.x, change.y);
            change.done = 0;
            if (change.kind == kRampToDeck)
                change.delta = deckHeight - h;
            else if (h <= deckHeight - kRampDrop)
                change.delta = 0;
            else
                change.delta = deckHeight - kRampDrop - h;
            change.step = RampStep(change.delta);
        }
        if (toDeck)
            work.Refresh(refreshArea[0], refreshArea[1], refreshArea[2], refreshArea[3], 0);
        return 2;
    }

    auto giveUp = [&] {
        ReleaseRef(std::exchange(site, nullptr));
        return 0;
    };
    if (!CheckBridgePiece())
        return 0;
    const CPoint3 cell = line[pieceIndex];
    const bool wide = mode == kBuildWideBridge;
    // A piece in mid-span keeps all three at kNoSide, while the near end uses startSide for each.
    int32_t shapeSide = kNoSide, placeSide = kNoSide, heightSide = kNoSide;
    bool farEnd = false;
    if (cell.z == 2) {
        if (pieceIndex == 0 || (wide && pieceIndex == 1)) {
            shapeSide = placeSide = heightSide = startSide;
        } else {
            // placeSide stays unset at the far end: the piece learns its end direction from
            // BridgeWorkStep, after the end ramp is shaped.
            shapeSide = heightSide = endSide;
            endRampPending = 1;
            farEnd = true;
        }
    } else if (cell.z != 1) {
        return giveUp();
    }
    int32_t shape = 0;
    uint8_t facing = 0;
    ComputePlannedPieceShape(line, pieceIndex, shapeSide, deckHeight, shape, facing);
    // The upper 16 bits come from the vehicle's record and the shape is added below: 0x00050003
    // with shape 7 gives 0x00050007.
    const int32_t type = int32_t(uint32_t(RecordAt(kBridgeTypeField)) & 0xFFFF0000u) + shape;
    auto* piece = dynamic_cast<CPassive*>(CreateObjectOfType(type, nullptr, true));
    if (!piece)
        return giveUp();
    // This comes before any ground is carved or end cell recorded, so the same piece can be tried
    // again later. A type that costs nothing never waits.
    if (TypeWord(type, kCostField) != 0 && player && player->GetMoney() == 0) {
        ReleaseRef(piece);
        return 1;
    }
    // Recorded once the piece is made, so that a wait for money does not record the cell twice.
    if (farEnd && !(lastCell.x == cell.x && lastCell.y == cell.y && int16_t(lastCell.z) != kNoSide) &&
        !(previousCell.x == cell.x && previousCell.y == cell.y && int16_t(previousCell.z) != kNoSide)) {
        // Two slots are enough for the two cells of a wide far end; a slot is free while its z
        // reads as kNoSide.
        CPoint3& slot = int16_t(lastCell.z) == kNoSide ? lastCell : previousCell;
        slot = CPoint3{cell.x, cell.y, uint16_t(int16_t(endSide))};
    }
    ReleaseRef(std::exchange(site, nullptr));
    const int32_t placeholderType = TypeWord(type, kPlaceholderTypeField);
    if (placeholderType == -1) {
        piece->SetVisibilityMask(visibilityMask);
        CarveGroundUnderPiece(cell.x, cell.y, deckHeight, heightSide);
        piece->PlaceOnCell(cell.x, cell.y, facing, deckHeight, placeSide);
        site = piece;
        return 2;
    }
    auto* placeholder = dynamic_cast<CPassiveVariant*>(CreateObjectOfType(placeholderType, player, true));
    if (!placeholder) {
        // giveUp releases only the site, so the new piece must be released here.
        ReleaseRef(piece);
        return giveUp();
    }
    placeholder->SetPayer(player);
    placeholder->SetPlacement(deckHeight, uint8_t(int8_t(placeSide)));
    placeholder->LinkTo(piece, cell.x, cell.y, 0, facing);
    ReleaseRef(piece);
    placeholder->SetVisibilityMask(visibilityMask);
    CarveGroundUnderPiece(cell.x, cell.y, deckHeight, heightSide);
    placeholder->MoveToCell(cell.x, cell.y, 0, facing, 1);
    // The placeholder, not the piece, becomes the site, and BridgeWorkStep waits for as long as it
    // is in play.
    site = placeholder;
    return 2;
}

// Returns 1 while work goes on and 0 once it is over. For a ramp, workCounter sets the phase:
// above 0 each call moves the points one step, at 0 the remainders are written, and -1 means
// finished.
int32_t CBuilderVehicle::BridgeWorkStep()
{
    if (!startRamp && !endRamp) {
        if (!site)
            return 0;
        if (SiteIsBuilding(site))
            return 1;
        ReleaseRef(std::exchange(site, nullptr));
        return 0;
    }
    const CTerrainWork work(player ? player->GetWorld() : nullptr, position.z >> kLayerShift);
    rampEntryCount = std::clamp(rampEntryCount, 0, heightChanges.GetSize());
    if (workCounter > 0) {
        --workCounter;
        for (int32_t i = 0; i < rampEntryCount;) {
            HeightChange& change = heightChanges[i];
            work.WriteHeight(change.x, change.y, work.Height(change.x, change.y) + change.step, kWorkHeightLimit);
            change.done += change.step;
            // On removal the next entry slides into index i, so i advances only when the entry
            // stays.
            if (std::abs(change.done) >= std::abs(change.delta)) {
                RemoveFront(heightChanges, i);
                --rampEntryCount;
            } else {
                ++i;
            }
        }
        return 1;
    }
    if (workCounter < 0)
        return 0;
    workCounter = -1;
    for (; rampEntryCount > 0; --rampEntryCount) {
        // Copied, because RemoveFront overwrites the slot. Once the start ramp is used up, the end
        // ramp's entries begin at index 0, where StartBridgePiece expects them.
        const HeightChange change = heightChanges[0];
        RemoveFront(heightChanges, 0);
        // Writes what the ticks left over: a delta of 250 at 2 a tick has done 200, so 50 remains.
        work.WriteHeight(change.x, change.y, work.Height(change.x, change.y) + change.delta - change.done,
                         kRampHeightLimit);
    }
    if (endRamp)
        for (CPoint3* end : {&lastCell, &previousCell}) {
            const int16_t code = int16_t(end->z);
            if (code == kNoSide)
                continue;
            CMapObject* found = nullptr;
            if (GetBridgeAtCell(end->x, end->y, 0, found)) {
                if (auto* piece = dynamic_cast<CPassive*>(found))
                    piece->SetEndDirection(code);
                found->Release();
            }
            // Frees the slot, so the direction is set once per recorded end.
            end->z = uint16_t(kNoSide);
        }
    // Comes after the last height is written, so the refresh works from the finished ramp.
    work.Refresh(refreshArea[0], refreshArea[1], refreshArea[2], refreshArea[3], 0);
    return 0;
}
