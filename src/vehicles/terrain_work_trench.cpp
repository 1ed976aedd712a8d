// The construction vehicle's trenches and levelled ground, the dispatch of its ground modes and the refresh of
// an interrupted terrain work.
#include "players/world_player.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/terrain_work.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Byte offsets of the type record.
constexpr int32_t kFlattenFactorField = 220;
constexpr int32_t kTrenchTicksField = 224;

// A trench change is given up when its target lies beyond this on the wrong side of the present height.
constexpr int32_t kTrenchSlack = 40;
// Levelling leaves points alone that lie this close to the mean, or this far from it.
constexpr int32_t kFlattenLowest = 16;
// Both bounds are exclusive: a point is levelled when it lies 17 to 511 from the mean.
constexpr int32_t kFlattenHighest = 512;

// The order carries meaning: kinds up to kSecondEnd are lowered and the later ones raised, which
// the planning tests with one comparison. A new kind must go on the proper side.
enum TrenchKind : uint8_t {
    kTrenchInside = 0,
    kTrenchEnd = 1,
    kSecondInside = 2,
    kSecondEnd = 3,
    kBank = 4,
    kBankEnd = 5,
};

// Ends get half the depth or height of the inside, which slopes the trench out. For an average of
// 1000 the floor goes to 840 and its end to 920, the bank to 1128 and its end to 1064.
int32_t TrenchTarget(int32_t kind, int32_t average)
{
    switch (kind) {
    case kTrenchInside:
    case kSecondInside:
        return average - 160;
    case kTrenchEnd:
    case kSecondEnd:
        return average - 80;
    case kBank:
        return average + 128;
    case kBankEnd:
        return average + 64;
    default:
        return average;
    }
}

// The cell kind as terrain work reads it: on layer 1, 0 for a dug cell and 15 for rock.
int32_t WorkKind(int32_t x, int32_t y, int32_t layer)
{
    const uint32_t word = CellGrid.Get(x, y);
    if (layer == 0)
        return CellKind(word);
    return (word & (1u << (18 + layer))) ? 0 : 15;
}

bool IsLiquidKind(int32_t kind)
{
    return kind >= kKindWaterFirst && kind <= kKindWaterLast;
}

// Closes the gap and keeps the order. The next entry now sits at the same index, so a loop that
// removes must not advance, and a reference to the removed entry now names its successor.
void RemoveChange(CHeightChangeArray& changes, int32_t index)
{
    for (int32_t i = index + 1; i < changes.GetSize(); ++i)
        changes[i - 1] = changes[i];
    changes.SetSize(changes.GetSize() - 1);
}

} // namespace

// Collects the points of the trench's cross-section at line[0], drops those that may not change,
// and gives the rest a target relative to their average height. The shape follows from the cells
// before (lastCell, previousCell) and after (line[1], line[2]). workCounter must already hold the
// number of ticks, since the step of each change is derived from it.
void CBuilderVehicle::PlanTrenchHeightChanges()
{
    heightChanges.SetSize(0);
    if (line.GetSize() == 0)
        return;
    int32_t rect[4];
    WorldRect(rect);
    const int32_t left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
    const int32_t count = line.GetSize();
    const int32_t x0 = line[0].x, y0 = line[0].y;
    const CPoint3 none{};
    // Missing cells are replaced by a placeholder; each use of n1 and n2 below stands behind a
    // test of count.
    const CPoint3& n1 = count > 1 ? line[1] : none;
    const CPoint3& n2 = count > 2 ? line[2] : none;
    // A z of 0 in lastCell or previousCell is read as no such cell.
    const CPoint3& a = lastCell;
    const CPoint3& b = previousCell;
    // The caller's bounds test is evaluated first because the coordinates are stored in bytes: x0
    // - 1 at x0 = 0 would become 255. The right and bottom bounds are exclusive, so with right =
    // 64, x0 + 2 is allowed up to x0 = 61.
    auto add = [&](bool inside, int32_t x, int32_t y, uint8_t kind) {
        if (!inside)
            return;
        HeightChange change;
        change.x = uint8_t(x);
        change.y = uint8_t(y);
        change.kind = kind;
        heightChanges.Add(change);
    };
    // The bank on the inner corner of a staircase is left out.
    const bool stairAlongY = count >= 3 && y0 - n1.y == 1 && x0 - n2.x == 1;
    // For the line (5, 5), (4, 5), (4, 4) the trench turns round (5, 4), so the bank at (x0, y0 -
    // 1) is skipped. The case along y mirrors this: (5, 5), (5, 4), (4, 4) skips (4, 5).
    const bool stairAlongX = count >= 3 && x0 - n1.x == 1 && y0 - n2.y == 1;

    if (a.z == 0) {
        // The trench begins here.
        add(true, x0, y0, kTrenchEnd);
        // A trench is two points wide, the second on the x + 1 or y + 1 side, with a bank beyond
        // each edge. A lone cell has no direction and is shaped as if it ran along y: trench at x0
        // and x0 + 1, banks at x0 - 1 and x0 + 2.
        if (count == 1) {
            add(x0 < right - 1, x0 + 1, y0, kSecondEnd);
            add(x0 > left, x0 - 1, y0, kBankEnd);
            add(x0 < right - 2, x0 + 2, y0, kBankEnd);
        } else if (n1.x == x0) {
            add(x0 < right - 1, x0 + 1, y0, kSecondEnd);
            add(x0 < right - 2, x0 + 2, y0, kBankEnd);
            add(x0 > left && !stairAlongY, x0 - 1, y0, kBankEnd);
        } else {
            add(y0 < bottom - 1, x0, y0 + 1, kSecondEnd);
            add(y0 < bottom - 2, x0, y0 + 2, kBankEnd);
            add(y0 > top && !stairAlongX, x0, y0 - 1, kBankEnd);
        }
    } else if (count == 1) {
        // The trench ends here.
        add(true, x0, y0, kTrenchEnd);
        // With no next cell, the direction comes from the last one: the same x means the trench
        // arrived along y, so its width lies along x.
        if (a.x == x0) {
            add(x0 < right - 1, x0 + 1, y0, kSecondEnd);
            add(x0 > left, x0 - 1, y0, kBankEnd);
            add(x0 < right - 2, x0 + 2, y0, kBankEnd);
        } else {
            add(y0 < bottom - 1, x0, y0 + 1, kSecondEnd);
            add(y0 > top, x0, y0 - 1, kBankEnd);
            add(y0 < bottom - 2, x0, y0 + 2, kBankEnd);
        }
    } else {
        add(true, x0, y0, kTrenchInside);
        // Arriving along y, the next cell decides the sides. A turn to x - 1 leaves that side open
        // and widens to x + 1; a turn to x + 1 needs only the bank at x - 1, as the next cell
        // itself takes the second column; going straight on gives the full cross-section.
        if (a.x == x0) {
            if (n1.x == x0 - 1) {
                add(x0 < right - 1, x0 + 1, y0, kSecondInside);
                add(x0 < right - 2, x0 + 2, y0, kBank);
            } else if (n1.x == x0 + 1) {
                add(x0 > left, x0 - 1, y0, kBank);
            } else {
                add(x0 < right - 1, x0 + 1, y0, kSecondInside);
                add(x0 > left && !stairAlongY, x0 - 1, y0, kBank);
                add(x0 < right - 2, x0 + 2, y0, kBank);
            }
        } else if (n1.y == y0 - 1) {
            // Arriving along x and turning to y - 1: that side stays open, so the second row and
            // its bank lie on the y + 1 side.
            add(y0 < bottom - 1, x0, y0 + 1, kSecondInside);
            add(y0 < bottom - 2, x0, y0 + 2, kBank);
        } else if (n1.y == y0 + 1) {
            // Arriving toward x + 1 and turning to y + 1, right after a step that also went to y +
            // 1. With cells (4, 4), (4, 5), (5, 5) and next (5, 6), the second point is (5, 4) and
            // the bank (5, 3).
            if (a.x - n1.x == -1 && b.z != 0 && a.y - b.y == 1) {
                add(y0 > top, x0, y0 - 1, kSecondInside);
                add(y0 > top + 1, x0, y0 - 2, kBank);
            } else if (a.x - n1.x == -1) {
                add(x0 < right - 1, x0 + 1, y0, kSecondInside);
            } else {
                add(y0 > top, x0, y0 - 1, kBank);
            }
        } else {
            // Straight on along x: rows y0 and y0 + 1 are dug, with banks at y0 - 1 and y0 + 2.
            add(y0 < bottom - 1, x0, y0 + 1, kSecondInside);
            add(y0 > top && !stairAlongX, x0, y0 - 1, kBank);
            add(y0 < bottom - 2, x0, y0 + 2, kBank);
        }
    }

    // The first filter: points that may not or need not change.
    const int32_t layer = position.z >> kLayerShift;
    const CTerrainWork work(player ? player->GetWorld() : nullptr, layer);
    int64_t sum = 0;
    for (int32_t i = 0; i < heightChanges.GetSize();) {
        const HeightChange& change = heightChanges[i];
        const int32_t kind = WorkKind(change.x, change.y, layer);
        const int32_t h = work.Height(change.x, change.y);
        // Only points that pass enter the sum, so a pinned or flooded neighbour does not shift the
        // average on which the targets rest.
        if (work.IsPinned(change.x, change.y) || SurfaceCode(change.x, change.y) == kUnworkableSurfaceCode ||
            IsLiquidKind(kind) || (layer == 0 && kind == kKindLavaShore) || LiquidLevel(change.x, change.y) >= h) {
            RemoveChange(heightChanges, i);
            continue;
        }
        sum += h;
        ++i;
    }
    if (heightChanges.GetSize() == 0)
        return;
    // The early return above keeps the divisor from being 0.
    const int32_t average = int32_t(sum / heightChanges.GetSize());
    for (int32_t i = 0; i < heightChanges.GetSize();) {
        HeightChange& change = heightChanges[i];
        const int32_t h = work.Height(change.x, change.y);
        const int32_t target = TrenchTarget(change.kind, average);
        const bool lowers = change.kind <= kSecondEnd;
        // Small moves the wrong way are accepted to keep the floor even. With an average of 1000
        // the floor target is 840: a point at 800 is kept and raised by 40, one at 790 is dropped.
        const bool wrongWay = lowers ? target > h + kTrenchSlack : target < h - kTrenchSlack;
        if (wrongWay || LiquidLevel(change.x, change.y) >= target) {
            RemoveChange(heightChanges, i);
            continue;
        }
        change.target = target;
        change.delta = target - h;
        change.done = 0;
        // The division truncates toward zero: -160 over 50 ticks gives -3 a tick, and the -10 left
        // after 150 is written by the last step of TrenchStep.
        change.step = workCounter != 0 ? int8_t(change.delta / workCounter) : 0;
        // A change smaller than the tick count would not move at all, so it goes one unit a tick
        // and finishes early: 30 over 50 ticks takes 30. A delta of 0 keeps step 0 and is dropped
        // in the first tick.
        if (change.step == 0)
            change.step = int8_t(change.delta < 0 ? -1 : change.delta > 0 ? 1 : 0);
        ++i;
    }
}

// Brings the world up to date around work that is cut short, since the single ticks write heights
// without a refresh. The steps set workCounter to -1 when they finish, so the tests for 0 or more
// skip trench and levelling work that has already refreshed its area.
void CBuilderVehicle::RefreshTerrainWork()
{
    const CTerrainWork work(player ? player->GetWorld() : nullptr, 0);
    if (mode == kBuildTrench && line.GetSize() > 0 && workCounter >= 0) {
        const int32_t x0 = line[0].x, y0 = line[0].y;
        // Planned points lie up to two cells from line[0]; the rectangle covers one more on each
        // side, its right and bottom being exclusive.
        work.Refresh(x0 - 3, y0 - 3, x0 + 4, y0 + 4, 0);
        RepairJoinsAt(position.x >> kCellShift, position.y >> kCellShift, position.z >> kLayerShift);
    } else if (mode == kBuildFlatTerrain && line.GetSize() > 0 && workCounter >= 0) {
        int32_t rect[4];
        WorldRect(rect);
        const int32_t x0 = line[0].x, y0 = line[0].y;
        // The area is clipped to the world first and widened afterwards: away from the border x0 =
        // 10 gives 8 to 12, and the refresh runs from 5 up to but not including 16.
        const int32_t xa = std::max(x0 - 2, rect[0]), xb = std::min(x0 + 2, rect[2] - 1);
        const int32_t ya = std::max(y0 - 2, rect[1]), yb = std::min(y0 + 2, rect[3] - 1);
        work.Refresh(xa - 3, ya - 3, xb + 4, yb + 4, 0);
        RepairJoinsAt(position.x >> kCellShift, position.y >> kCellShift, position.z >> kLayerShift);
    } else if (IsBridgeMode() && (startRamp || endRamp) && workCounter >= 0) {
        work.Refresh(refreshArea[0], refreshArea[1], refreshArea[2], refreshArea[3], 0);
    }
}

// Trenches.

namespace {

int32_t StartTrench(CBuilderVehicle& vehicle, const CTerrainWork& work, int32_t ticks)
{
    if (vehicle.line.GetSize() == 0)
        return 0;
    // Set before the planning, which divides by it.
    vehicle.workCounter = ticks;
    vehicle.PlanTrenchHeightChanges();
    if (vehicle.heightChanges.GetSize() == 0)
        return 0;
    // Marking has to follow the planning, because it overwrites the surface code by which
    // unworkable points are told apart.
    for (const HeightChange& change : vehicle.heightChanges)
        work.MarkWorked(change.x, change.y);
    const int32_t x0 = vehicle.line[0].x, y0 = vehicle.line[0].y;
    work.Refresh(x0 - 3, y0 - 3, x0 + 4, y0 + 4, 0);
    return 2;
}

// Returns 1 for each tick while workCounter runs down. The call that finds it at 0 writes the
// remainders, refreshes and returns 0; the -1 it leaves makes later calls do nothing.
int32_t TrenchStep(CBuilderVehicle& vehicle, const CTerrainWork& work)
{
    CHeightChangeArray& changes = vehicle.heightChanges;
    if (vehicle.workCounter > 0) {
        --vehicle.workCounter;
        for (int32_t i = 0; i < changes.GetSize();) {
            HeightChange& change = changes[i];
            if (!work.IsPinned(change.x, change.y))
                work.WriteHeight(change.x, change.y, work.Height(change.x, change.y) + change.step, kWorkHeightLimit);
            // Progress counts even when the point is pinned or the write is refused, so a blocked
            // change still runs out, and the missed steps are not made up later.
            change.done += change.step;
            if (std::abs(change.done) >= std::abs(change.delta))
                RemoveChange(changes, i);
            else
                ++i;
        }
        return 1;
    }
    if (vehicle.workCounter < 0 || vehicle.line.GetSize() == 0)
        return 0;
    vehicle.workCounter = -1;
    // What is left here is the part lost by the truncated step; changes whose steps came out even
    // have already been removed.
    for (const HeightChange& change : changes)
        if (!work.IsPinned(change.x, change.y))
            work.WriteHeight(change.x, change.y, work.Height(change.x, change.y) + change.delta - change.done,
                             kWorkHeightLimit);
    changes.SetSize(0);
    const int32_t x0 = vehicle.line[0].x, y0 = vehicle.line[0].y;
    work.Refresh(x0 - 3, y0 - 3, x0 + 4, y0 + 4, 0);
    RepairJoinsAt(vehicle.position.x >> kCellShift, vehicle.position.y >> kCellShift,
                  vehicle.position.z >> kLayerShift);
    return 0;
}

// Levelling: the 2 by 2 grid points from the first line cell, clipped to the world (its last row and column
// being the last).
struct Patch
{
    int32_t x0, y0, x1, y1;
};

Patch FlattenPatch(const CPoint3& first, const int32_t rect[4])
{
    // The last row and column are inclusive here. In a world with right = 64 a first cell at x =
    // 63 gives a patch one column wide, from 63 to 63.
    return Patch{std::max<int32_t>(first.x, rect[0]), std::max<int32_t>(first.y, rect[1]),
                 std::min<int32_t>(first.x + 1, rect[2] - 1), std::min<int32_t>(first.y + 1, rect[3] - 1)};
}

int32_t FlattenBit(const CPoint3& first, int32_t x, int32_t y)
{
    // The bits are 1, 2, 4 and 8 for (0, 0), (1, 0), (0, 1) and (1, 1), counted from the line cell
    // and not from the clipped patch, so clipping does not change which bit a point has.
    return 1 << (2 * (y - first.y) + (x - first.x));
}

// Sets every point still selected to the target: a point is written when it is not pinned and the target lies
// less than a write limit away, and it is done either way.
void FinishFlattenPoints(CBuilderVehicle& vehicle, const CTerrainWork& work, const Patch& patch)
{
    const CPoint3& first = vehicle.line[0];
    for (int32_t y = patch.y0; y <= patch.y1; ++y)
        for (int32_t x = patch.x0; x <= patch.x1; ++x) {
            const int32_t bit = FlattenBit(first, x, y);
            if (!(vehicle.flattenMask & bit))
                continue;
            if (!work.IsPinned(x, y))
                work.WriteHeight(x, y, vehicle.flattenHeight, kWorkHeightLimit);
            vehicle.flattenMask &= ~bit;
        }
}

} // namespace

// Levelling.

namespace {

// Selects the points to level and fixes height, duration and step, which StartFlatten and
// FlattenStep then read from the vehicle. The mean of the surrounding 4 by 4 points only decides
// which patch points are selected; the target is the average of those selected. Returns 0 when
// none is.
int32_t CheckFlatten(CBuilderVehicle& vehicle, const CTerrainWork& work, const int32_t rect[4], int32_t factor)
{
    if (vehicle.line.GetSize() == 0)
        return 0;
    // Cleared first so that a check that selects nothing leaves no bits of an earlier piece
    // behind.
    vehicle.flattenMask = 0;
    const CPoint3& first = vehicle.line[0];
    const int32_t layer = work.Layer();
    int64_t sum = 0;
    int32_t count = 0;
    // At the border the square shrinks, hence the counted divisor.
    for (int32_t y = std::max(first.y - 1, rect[1]); y <= std::min(first.y + 2, rect[3] - 1); ++y)
        for (int32_t x = std::max(first.x - 1, rect[0]); x <= std::min(first.x + 2, rect[2] - 1); ++x) {
            sum += work.Height(x, y);
            ++count;
        }
    if (count == 0)
        return 0;
    const int32_t mean = int32_t(sum / count);
    const Patch patch = FlattenPatch(first, rect);
    int32_t largest = 0, selected = 0;
    int64_t selectedSum = 0;
    for (int32_t y = patch.y0; y <= patch.y1; ++y)
        for (int32_t x = patch.x0; x <= patch.x1; ++x) {
            const int32_t h = work.Height(x, y);
            const int32_t off = std::abs(h - mean);
            const int32_t kind = WorkKind(x, y, layer);
            const int32_t liquid = LiquidLevel(x, y);
            if (work.IsPinned(x, y) || off <= kFlattenLowest || off >= kFlattenHighest ||
                SurfaceCode(x, y) == kUnworkableSurfaceCode || IsLiquidKind(kind) || liquid >= h || liquid >= mean)
                continue;
            vehicle.flattenMask |= FlattenBit(first, x, y);
            largest = std::max(largest, off);
            selectedSum += h;
            ++selected;
        }
    if (selected == 0)
        return 0;
    // With twelve outer points at 1000 and a patch of 1000, 1000, 1080 and 1160 the mean is 1015.
    // The first two are only 15 off and stay out; the others give a target of 1120.
    vehicle.flattenHeight = int32_t(selectedSum / selected);
    int64_t spread = 0;
    for (int32_t y = patch.y0; y <= patch.y1; ++y)
        for (int32_t x = patch.x0; x <= patch.x1; ++x)
            if (vehicle.flattenMask & FlattenBit(first, x, y))
                spread += std::abs(work.Height(x, y) - vehicle.flattenHeight);
    // Duration grows with the total distance to the target: a spread of 80 and a factor of 128
    // give 40 ticks. The minimum of 1 also protects the division below, where a largest distance
    // of 145 gives a step of 3.
    vehicle.workCounter = std::max<int32_t>(int32_t(int64_t(factor) * spread / 256), 1);
    vehicle.flattenStep = std::max(largest / vehicle.workCounter, 1);
    return 1;
}

// Relies on the mask that CheckFlatten left in the vehicle; no height changes yet.
int32_t StartFlatten(CBuilderVehicle& vehicle, const CTerrainWork& work, const int32_t rect[4])
{
    if (vehicle.line.GetSize() == 0)
        return 0;
    const CPoint3& first = vehicle.line[0];
    const Patch patch = FlattenPatch(first, rect);
    for (int32_t y = patch.y0; y <= patch.y1; ++y)
        for (int32_t x = patch.x0; x <= patch.x1; ++x)
            if (vehicle.flattenMask & FlattenBit(first, x, y))
                work.MarkWorked(x, y);
    work.Refresh(patch.x0 - 1, patch.y0 - 1, patch.x1 + 2, patch.y1 + 2, 0);
    return 2;
}

// Follows the same countdown as TrenchStep, but measures each point's distance afresh every tick,
// so a point that was pinned for a while continues from where it stands.
int32_t FlattenStep(CBuilderVehicle& vehicle, const CTerrainWork& work, const int32_t rect[4])
{
    if (vehicle.line.GetSize() == 0)
        return 0;
    const CPoint3& first = vehicle.line[0];
    const Patch patch = FlattenPatch(first, rect);
    if (vehicle.workCounter > 0) {
        --vehicle.workCounter;
        for (int32_t y = patch.y0; y <= patch.y1; ++y)
            for (int32_t x = patch.x0; x <= patch.x1; ++x) {
                const int32_t bit = FlattenBit(first, x, y);
                if (!(vehicle.flattenMask & bit))
                    continue;
                const int32_t h = work.Height(x, y);
                const int32_t off = vehicle.flattenHeight - h;
                // With step 3 and target 1120 a point at 1080 reaches 1119 after 13 ticks; the
                // 14th finds it within one step, writes the exact target and takes it out of the
                // mask.
                if (std::abs(off) > vehicle.flattenStep) {
                    if (!work.IsPinned(x, y) && vehicle.flattenStep < kWorkHeightLimit)
                        work.WriteHeight(x, y, h + (off > 0 ? vehicle.flattenStep : -vehicle.flattenStep),
                                         kWorkHeightLimit);
                } else {
                    if (!work.IsPinned(x, y))
                        work.WriteHeight(x, y, vehicle.flattenHeight, kWorkHeightLimit);
                    vehicle.flattenMask &= ~bit;
                }
            }
        return 1;
    }
    if (vehicle.workCounter < 0)
        return 0;
    vehicle.workCounter = -1;
    // Must run before the refresh, so that the recomputed area sees the final heights.
    FinishFlattenPoints(vehicle, work, patch);
    work.Refresh(patch.x0 - 3, patch.y0 - 3, patch.x1 + 4, patch.y1 + 4, 0);
    RepairJoinsAt(vehicle.position.x >> kCellShift, vehicle.position.y >> kCellShift,
                  vehicle.position.z >> kLayerShift);
    return 0;
}

} // namespace

// Only levelling is examined here, and the check also prepares the piece. Trench, tunnel and cell
// conversion pass without a test; a trench finds out in StartGroundPiece whether anything can
// change.
int32_t CBuilderVehicle::CheckGroundPiece()
{
    if (mode == kBuildFlatTerrain) {
        int32_t rect[4];
        WorldRect(rect);
        const CTerrainWork work(player ? player->GetWorld() : nullptr, position.z >> kLayerShift);
        return CheckFlatten(*this, work, rect, RecordAt(kFlattenFactorField));
    }
    return mode == kBuildTrench || IsTunnelMode() || mode == kBuildConvertCell ? 1 : 0;
}

// For levelling, CheckGroundPiece must have succeeded on the same line cell, as the selection is
// not made again here. Trench and levelling answer 2 when started and 0 when there is nothing to
// do.
int32_t CBuilderVehicle::StartGroundPiece()
{
    int32_t rect[4];
    WorldRect(rect);
    const CTerrainWork work(player ? player->GetWorld() : nullptr, position.z >> kLayerShift);
    switch (mode) {
    case kBuildTrench:
        return StartTrench(*this, work, RecordAt(kTrenchTicksField));
    case kBuildFlatTerrain:
        return StartFlatten(*this, work, rect);
    case kBuildWideTunnel:
    case kBuildNarrowTunnel:
        return StartTunnelPiece(*this);
    case kBuildConvertCell:
        return StartCellConversion(*this);
    default:
        return 0;
    }
}

int32_t CBuilderVehicle::GroundWorkStep()
{
    int32_t rect[4];
    WorldRect(rect);
    // Built anew for each step, so the edits use the owner's world and the layer on which the
    // vehicle stands at that moment. Without a player there is no world and refreshes do nothing.
    const CTerrainWork work(player ? player->GetWorld() : nullptr, position.z >> kLayerShift);
    switch (mode) {
    case kBuildTrench:
        return TrenchStep(*this, work);
    case kBuildFlatTerrain:
        return FlattenStep(*this, work, rect);
    case kBuildWideTunnel:
    case kBuildNarrowTunnel:
        return TunnelWorkStep(*this);
    case kBuildConvertCell:
        return CellConversionStep(*this);
    default:
        return 0;
    }
}
