// The order display's periodic refresh: the records follow their units' current orders, queues, work progress,
// task points and carried objects, the buildings' assembly points and the third side's construction list.
#include "buildings/building_passages.h"
#include "objects/active.h"
#include "objects/record_types.h"
#include "players/player_records.h"
#include "vehicles/order.h"
#include "vehicles/vehicle_work_queries.h"
#include "world/order_display_internal.h"
#include "world/placement.h"
#include "world/placement_marks.h"

#include <algorithm>

using namespace orderdisplay;

namespace {

// Class ids handed to IsKindOf to choose how a unit's targets are checked: builders and area
// workers have their own check for the current order's target, and only harvesters and lifters
// have their extra task points followed.
constexpr uint32_t kOrderDisplayRefreshClassBuilder = 0x2c00101;
constexpr uint32_t kOrderDisplayRefreshClassAreaWorker = 0x8c00101;
constexpr uint32_t kOrderDisplayRefreshClassHarvester = 0x4c00101;
constexpr uint32_t kOrderDisplayRefreshClassLifter = 0x10c00101;

// Shifts the remaining cells down by one, so their order stays. The list must not be empty, as the
// size would become -1; both callers test GetSize() first.
void DropFront(CPoint3Array& cells)
{
    const int32_t size = cells.GetSize();
    for (int32_t i = 1; i < size; ++i)
        cells[i - 1] = cells[i];
    cells.SetSize(size - 1);
}

// Compares by value, not by pointer: same order type, x, y, layer and rotation. A target without
// an order matches nothing.
bool SameConstruction(const CMoveTarget& target, const COrder& order)
{
    const COrder* shown = target.GetOrder();
    return shown && shown->typeId == order.typeId && target.params[kX] == order.args[0] &&
           target.params[kY] == order.args[1] && target.params[kLayer] == order.args[2] &&
           target.params[kRotation] == order.args[3];
}

} // namespace

// Runs one refresh over the records and returns what changed as bits: 1 when a target was added, 2
// when a target or some of its marks went, and so 3 for one that moved. The Refresh methods return
// these bits, and the Check methods add them through their changes argument.
int32_t CPlacement::RefreshOrderDisplay()
{
    int32_t changes = 0;
    // Has to come before the loop: a record put into orderRecords during the iteration could
    // invalidate the loop's iterators, and one put in here is still refreshed in this pass.
    if (orderDisplay && InsertConstructionRecord())
        changes |= 1;
    for (COrderDisplayRecord& record : orderRecords) {
        switch (record.kind) {
        case COrderDisplayRecord::kConstruction:
            changes |= RefreshConstructionRecord(record);
            break;
        case COrderDisplayRecord::kUnit:
            changes |= RefreshUnitRecord(record);
            break;
        case COrderDisplayRecord::kBuilding:
            changes |= RefreshBuildingRecord(record);
            break;
        default:
            break;
        }
    }
    return changes;
}

int32_t CPlacement::RefreshConstructionRecord(COrderDisplayRecord& record)
{
    std::vector<ConstructionEntry> entries;
    CollectConstructionEntries(worldPlayer, entries);
    // Targets are compared only after the number of entries has changed. The number also covers
    // entries of other players and those without an order, which both loops below pass over.
    if (int32_t(entries.size()) == constructionCount)
        return 0;
    constructionCount = int32_t(entries.size());
    int32_t changes = 0;
    auto& targets = record.targets;
    for (size_t i = 0; i < targets.size();) {
        const bool matched = std::any_of(entries.begin(), entries.end(), [&](const ConstructionEntry& entry) {
            return entry.record->worldPlayer == worldPlayer && entry.record->order &&
                   SameConstruction(targets[i], *entry.record->order);
        });
        if (matched) {
            ++i;
            continue;
        }
        // The marks go first, as the target holds the data that tells which cells to clear. After
        // the erase the next target sits at the same i, so i stays.
        MarkTarget(targets[i], false);
        targets.erase(targets.begin() + std::ptrdiff_t(i));
        changes |= 2;
    }
    for (const ConstructionEntry& entry : entries) {
        if (entry.record->worldPlayer != worldPlayer || !entry.record->order)
            continue;
        // The search also sees targets added earlier in this loop, so two entries with the same
        // type, place and rotation give one target.
        const bool shown = std::any_of(targets.begin(), targets.end(), [&](const CMoveTarget& target) {
            return SameConstruction(target, *entry.record->order);
        });
        CMoveTarget target;
        if (!shown && MakeConstructionTarget(entry, target)) {
            targets.push_back(target);
            changes |= 1;
        }
    }
    return changes;
}

// Follows the building's entry point in the record's first target. Within the same cell nothing
// happens; otherwise the old mark is cleared, the new cell stored and 3 returned.
int32_t CPlacement::RefreshBuildingRecord(COrderDisplayRecord& record)
{
    CGameObject* object = record.GetObject();
    if (!object || record.targets.empty())
        return 0;
    CPoint3 entry;
    GetEntryPoint(*object, entry);
    const CPoint3 cell = CellOf(entry);
    CMoveTarget& target = record.targets.front();
    if (cell == target.targetPoint)
        return 0;
    // Must precede the assignment below, since targetPoint is what tells where the old mark lies.
    SetCellMarkAt(target.targetPoint.x, target.targetPoint.y, target.targetPoint.z, 0);
    target.targetPoint = cell;
    return 3;
}

// Returns true to keep the target. On false its marks are already cleared, and the caller has to
// erase it. A site is kept until IsBuildSiteReady holds; the kinds from kTargetLine to
// kTargetTunnel, a range that relies on the enum's order, are kept while cells remain.
bool CPlacement::CheckBuilderTarget(CGameObject& vehicle, CMoveTarget& target, int32_t& changes)
{
    if (target.kind == kTargetSite) {
        if (!IsBuildSiteReady(vehicle))
            return true;
    } else if (target.kind >= kTargetLine && target.kind <= kTargetTunnel) {
        CPoint3 work;
        if (GetWorkCell(vehicle, work)) {
            // The cells the vehicle has passed lose their marks one by one.
            while (target.points.GetSize() > 0 && (target.points[0].x != work.x || target.points[0].y != work.y)) {
                SetCellMarkAt(target.points[0].x, target.points[0].y, target.params[kLayer], 0);
                DropFront(target.points);
                changes |= 2;
            }
            if (target.points.GetSize() > 0)
                return true;
        }
    }
    MarkTarget(target, false);
    changes |= 2;
    return false;
}

// Same contract as CheckBuilderTarget, for bounded lines and areas. A line shrinks in the same
// way, but takes the layer from each point's z instead of from the params. An area stays as long
// as GetTaskPoint succeeds.
bool CPlacement::CheckAreaWorkerTarget(CGameObject& vehicle, CMoveTarget& target, int32_t& changes)
{
    if (target.kind == kTargetBoundedLine) {
        CPoint3 work;
        if (GetWorkCell(vehicle, work)) {
            while (target.points.GetSize() > 0 && (target.points[0].x != work.x || target.points[0].y != work.y)) {
                SetCellMarkAt(target.points[0].x, target.points[0].y, target.points[0].z, 0);
                DropFront(target.points);
                changes |= 2;
            }
            if (target.points.GetSize() > 0)
                return true;
        }
    } else if (target.kind == kTargetArea) {
        CPoint3 point;
        int32_t sweepMode = 0;
        if (GetTaskPoint(vehicle, point, sweepMode)) {
            if (!(point == target.corners[2]) || sweepMode != target.value2) {
                // Marks are cleared while the target still holds the old corner and mode; once
                // overwritten, the old cells could not be found from it.
                MarkTarget(target, false);
                target.corners[2] = point;
                target.value2 = sweepMode;
                changes |= 2;
            }
            return true;
        }
    }
    MarkTarget(target, false);
    changes |= 2;
    return false;
}

// Checks object targets and the extra task points; other targets are kept as they are. As in the
// checks above, false means the marks are cleared and the caller erases the target.
bool CPlacement::CheckTarget(CGameObject& unit, CMoveTarget& target, int32_t& changes)
{
    const uint32_t classId = unit.GetClassId();
    if (target.kind == kTargetObject) {
        // An extra object target stands for whatever the unit carries now, so it switches to the
        // new object, after the old one's marks are cleared, before its cell is looked at.
        if (target.mode == kRoleExtra) {
            CGameObject* carried = GetCarriedObject(unit);
            if (carried != target.GetTargetObject()) {
                MarkTarget(target, false);
                target.SetTargetObject(carried);
            }
        }
        CGameObject* object = target.GetTargetObject();
        if (IsShownObject(object, World()) && (target.mode != kRoleExtra || GetCarriedObject(unit))) {
            const CPoint3 cell{uint16_t(object->GetCellX()), uint16_t(object->GetCellY()),
                               uint16_t(object->GetLayer())};
            if (!(cell == target.targetPoint))
                changes |= 3;
            return true;
        }
        MarkTarget(target, false);
        target.targetPoint = CPoint3{kNoCell, kNoCell, 0};
        return false;
    }
    if (target.mode != kRoleExtra || !(IsKindOf(classId, kOrderDisplayRefreshClassLifter) || IsKindOf(classId, kOrderDisplayRefreshClassHarvester)))
        return true;
    CPoint3 point;
    // kTargetPoint follows task point A; the other kinds that get here follow B.
    const bool has = target.kind == kTargetPoint ? GetTaskPointA(unit, point) : GetTaskPointB(unit, point);
    if (!has) {
        MarkTarget(target, false);
        return false;
    }
    if (!(point == target.targetPoint)) {
        MarkTarget(target, false);
        target.targetPoint = point;
        changes |= 3;
    }
    return true;
}

// Works in a fixed order: the current order's target, the extra targets, the queue, and last the
// target of a newly current order. That last step waits for the queue step because it can reuse a
// queued target instead of making a new one.
int32_t CPlacement::RefreshUnitRecord(COrderDisplayRecord& record)
{
    CGameObject* unit = record.GetObject();
    if (!unit)
        return 2;
    int32_t changes = 0;
    const uint32_t classId = unit->GetClassId();
    COrder* current = GetUnitCurrentOrder(*unit);
    auto& targets = record.targets;
    bool remake = false;
    // The current order's target, if there is one, is at the front of the list. The code looks for
    // it only there, so insertions and removals must keep it so.
    if (!targets.empty() && targets.front().mode == kRoleCurrent) {
        CMoveTarget& first = targets.front();
        if (first.GetOrder() == current) {
            bool keep;
            if (first.kind <= kTargetTunnel && IsKindOf(classId, kOrderDisplayRefreshClassBuilder))
                keep = CheckBuilderTarget(*unit, first, changes);
            else if ((first.kind == kTargetBoundedLine || first.kind == kTargetArea) &&
                     IsKindOf(classId, kOrderDisplayRefreshClassAreaWorker))
                keep = CheckAreaWorkerTarget(*unit, first, changes);
            else
                keep = CheckTarget(*unit, first, changes);
            if (!keep)
                targets.erase(targets.begin());
        } else {
            MarkTarget(first, false);
            targets.erase(targets.begin());
            changes |= 2;
            remake = true;
        }
    } else if (current) {
        // A current order that came without a shown target of its own (the unit was idle) is looked for as well.
        remake = true;
    }

    if (extendedOrderDisplay) {
        // A current target at the front was checked above and is skipped here.
        const size_t from = !targets.empty() && targets.front().mode == kRoleCurrent ? 1 : 0;
        for (size_t i = from; i < targets.size();) {
            CMoveTarget& target = targets[i];
            if (target.kind < kTargetObject || CheckTarget(*unit, target, changes)) {
                ++i;
                continue;
            }
            // The bits in shown are 1 for the carried object, 2 for task point A and 4 for B.
            // Clearing the bit together with its target keeps the mask in step with the list.
            if (target.mode == kRoleExtra)
                record.shown &= ~(target.kind == kTargetObject ? 1 : target.kind == kTargetPoint ? 2 : 4);
            targets.erase(targets.begin() + std::ptrdiff_t(i));
            changes |= 2;
        }
        AddExtendedTargets(*unit, record, changes);
    }

    if (auto* active = dynamic_cast<CActive*>(unit)) {
        const int32_t index = active->queueIndex;
        const int32_t count = active->GetOrderQueue().GetSize();
        const int32_t cyclicNow = (active->queueFlags & kQueueRepeat) ? 1 : 0;
        // Queued targets are worked through again only when the index, the length or the repeat
        // flag differs from the last stored values.
        if (index != record.queueIndex || count != record.queueCount || cyclicNow != record.cyclic) {
            record.queueIndex = index;
            record.queueCount = count;
            record.cyclic = cyclicNow;
            const int32_t start = QueueStart(index, current != nullptr, cyclicNow != 0);
            const CObjectArray& queue = active->GetOrderQueue();
            for (size_t i = 0; i < targets.size();) {
                CMoveTarget& target = targets[i];
                bool inQueue = false;
                // Tests the positions from start to the end: start 2 and count 5 cover 2, 3 and 4.
                // With start -1 the loop does not run, so all targets with the queued role are
                // removed.
                for (int32_t q = std::max(start, 0); start >= 0 && q < count; ++q)
                    inQueue |= queue[q] == target.GetOrder();
                if (target.mode != kRoleQueued || inQueue) {
                    ++i;
                    continue;
                }
                MarkTarget(target, false);
                targets.erase(targets.begin() + std::ptrdiff_t(i));
                changes |= 2;
            }
            AddQueuedTargets(*unit, record, start, changes);
        }
    }

    if (remake && current) {
        auto found = std::find_if(targets.begin(), targets.end(),
                                  [&](const CMoveTarget& target) { return target.GetOrder() == current; });
        // The new current order already has a target, usually from the queue, which is promoted
        // instead of built again. Targets before it are removed so that it becomes the front: in
        // B, C with C now current, B goes.
        if (found != targets.end()) {
            found->mode = kRoleCurrent;
            if (found->kind == kTargetArea && IsKindOf(classId, kOrderDisplayRefreshClassAreaWorker)) {
                int32_t sweepMode = -1;
                // The task point and sweep mode are read at promotion; value2 keeps its value if
                // the unit has no task point. Later refreshes update both through
                // CheckAreaWorkerTarget.
                if (GetTaskPoint(*unit, found->corners[2], sweepMode))
                    found->value2 = sweepMode;
            }
            for (auto it = targets.begin(); it != found; ++it)
                MarkTarget(*it, false);
            if (found != targets.begin())
                changes |= 2;
            targets.erase(targets.begin(), found);
        } else {
            // No target exists for the order, so one is made and put at the front, where the next
            // refresh looks for it. If MakeOrderTarget fails, the list stays without a current
            // target, and the next refresh tries again as long as the unit has a current order.
            CMoveTarget target;
            if (MakeOrderTarget(*unit, current, true, target)) {
                targets.insert(targets.begin(), target);
                changes |= 1;
            }
        }
    }
    return changes;
}
