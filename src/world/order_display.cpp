// The order display: what the selected units and buildings of the local side are going to do, shown on the map as
// targets that carry their own placement marks, one record per selected object (and one for the third side's
// construction list). This file makes the records and targets and draws them; order_display_refresh.cpp keeps
// them in step with the units.
#include "buildings/building_free_place.h"
#include "buildings/building_passages.h"
#include "buildings/building_ready.h"
#include "buildings/building_services.h"
#include "objects/active.h"
#include "objects/cell_lines.h"
#include "objects/interface_services.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "vehicles/line_plans.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/vehicle_work_queries.h"
#include "world/order_display_internal.h"
#include "world/placement.h"
#include "world/placement_marks.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <utility>

// ---- the record --------------------------------------------------------------------------------------------------

COrderDisplayRecord& COrderDisplayRecord::operator=(const COrderDisplayRecord& other)
{
    if (this == &other)
        return *this;
    kind = other.kind;
    shown = other.shown;
    // Goes through SetObject so that this copy holds its own reference to the object; a plain
    // pointer copy would let two records release one reference.
    SetObject(other.object);
    queueIndex = other.queueIndex;
    queueCount = other.queueCount;
    cyclic = other.cyclic;
    targets = other.targets;
    targetsGrowBy = other.targetsGrowBy;
    return *this;
}

COrderDisplayRecord::~COrderDisplayRecord()
{
    SetObject(nullptr);
}

void COrderDisplayRecord::SetObject(CGameObject* newObject)
{
    // The new object is counted before the old one is released, so setting the same object again
    // cannot drop its last reference in between: a count of 1 goes to 2 and back to 1.
    if (newObject)
        newObject->AddRef();
    if (CGameObject* old = std::exchange(object, newObject))
        old->Release();
}

// Takes over a reference the caller already owns. Unlike SetObject it adds none, so the caller
// must not release that reference afterwards.
void COrderDisplayRecord::AdoptObject(CGameObject* newObject)
{
    if (CGameObject* old = std::exchange(object, newObject))
        old->Release();
}

// ---- shared helpers ----------------------------------------------------------------------------------------------

namespace orderdisplay {

// Gives the queue index from which orders are shown, or -1 for none. Index 2 starts at 3 when
// there is a current order, which has its own target, and at 2 without one. Index -2, or any
// negative index of a cyclic queue, starts at 0; -1 in a plain queue gives -1.
int32_t QueueStart(int32_t index, bool hasCurrent, bool cyclicQueue)
{
    if (index >= 0)
        return hasCurrent ? index + 1 : index;
    return cyclicQueue || index == -2 ? 0 : -1;
}

bool IsShownObject(CGameObject* object, const CWorld* localWorld)
{
    if (!object || (object->flags & (kGameObjectInPlay | kGameObjectOnMap)) != (kGameObjectInPlay | kGameObjectOnMap))
        return false;
    CWorldPlayer* owner = object->GetPlayer();
    // An object that belongs to nobody counts as shown; otherwise its owner must be in the local
    // world.
    return !owner || owner->GetWorld() == localWorld;
}

CPoint3 CellOf(const CPoint3& point)
{
    // A cell is 256 units wide and a layer 8192 high: x = 0x1234 is cell 18, and z = 8200 is layer
    // 1.
    return CPoint3{uint16_t(point.x >> 8), uint16_t(point.y >> 8), uint16_t((point.z >> 13) & 7)};
}

CPoint3 ArgumentCell(const COrder& order, int first)
{
    // Cells lie in the arguments as x, y, layer; callers pass 0 for the first cell and 3 for the
    // second.
    return CPoint3{order.args[first], order.args[first + 1], order.args[first + 2]};
}

} // namespace orderdisplay

using namespace orderdisplay;

namespace {

constexpr uint32_t kClassBuilding = 0x10101;
constexpr uint32_t kClassVehicle = 0xc00101;
constexpr uint32_t kClassPlatoon = 0x20101;
constexpr uint32_t kClassBuilder = 0x2c00101;
constexpr uint32_t kClassAreaWorker = 0x8c00101;
constexpr uint32_t kClassHarvester = 0x4c00101;
constexpr uint32_t kClassLifter = 0x10c00101;

MarkedCell ToMarkedCell(const CPoint3& point)
{
    MarkedCell cell;
    if (point.x != kNoCell) {
        cell.x = point.x;
        cell.y = point.y;
        cell.layer = point.z;
    }
    return cell;
}

CPoint3 FromMarkedCell(const MarkedCell& cell)
{
    if (cell.x < 0)
        return CPoint3{kNoCell, kNoCell, 0};
    return CPoint3{uint16_t(cell.x), uint16_t(cell.y), uint16_t(cell.layer)};
}

void MakePointTarget(CMoveTarget& target, int32_t targetKind, const CPoint3& cell, int32_t mark)
{
    target.kind = targetKind;
    target.mode = kRoleExtra;
    target.targetPoint = cell;
    target.params[kOkMark] = mark;
}

} // namespace

// ---- drawing -----------------------------------------------------------------------------------------------------

void CPlacement::MarkTarget(CMoveTarget& target, bool draw)
{
    const CWorld* world = World();
    const uint16_t mask = CoverMask();
    const int32_t* p = target.params;
    switch (target.kind) {
    case kTargetSite:
        if (world && target.GetSource())
            MarkFootprint(*world, *target.GetSource(), p[kX], p[kY], p[kLayer], p[kRotation], p[kResult], draw);
        break;
    case kTargetOnBuilding:
        MarkOneCell(p[kX], p[kY], p[kLayer], p[kResult], draw);
        break;
    case kTargetWallEntry:
        // Cover is tested here at drawing time, because MakeConstructionTarget does not apply
        // IsCovered to the p[kResult] of a wall entry.
        SetCellMarkAt(p[kX], p[kY], p[kLayer],
                      !draw                                                    ? 0
                      : p[kResult] != 0 && !IsCovered(p[kX], p[kY], p[kLayer]) ? kMarkWallOk
                                                                               : kMarkWallBad);
        break;
    case kTargetLine:
        MarkLineCells(target.points, p[kLayer], p[kOkMark], p[kBadMark], mask, draw);
        break;
    case kTargetBridge:
        MarkBridgeCells(target.points, p[kLayer], mask, draw);
        break;
    case kTargetTunnel:
        MarkTunnelCells(target.points, p[kLayer], draw);
        break;
    case kTargetBoundedLine:
        if (world)
            MarkBoundedLine(*world, target.points, target.value, target.flag, p[kOkMark], p[kBadMark], mask, draw);
        break;
    case kTargetArea: {
        if (!world)
            break;
        const CPoint3& a = target.corners[0];
        const CPoint3& b = target.corners[1];
        const CPoint3& c = target.corners[2];
        // -1 marks the whole rectangle, as for queued orders. Otherwise the work has reached
        // corner c in the given sweep mode, and just the rest is marked.
        if (target.value2 == -1)
            MarkArea(*world, a.x, a.y, b.x, b.y, a.z, target.value, target.flag, p[kOkMark], p[kBadMark], mask, draw);
        else
            MarkRemainingArea(*world, a.x, a.y, b.x, b.y, c.x, c.y, target.value2, a.z, target.value, target.flag,
                              p[kOkMark], p[kBadMark], mask, draw);
        break;
    }
    case kTargetAssembly:
        // Not drawn while a new assembly point is being placed.
        if (draw && kind == kPlaceMark && state == kPlaceFollowing)
            break;
        SetCellMarkAt(target.targetPoint.x, target.targetPoint.y, target.targetPoint.z, draw ? kMarkAssembly : 0);
        break;
    case kTargetObject: {
        // The object may move between calls, so targetPoint remembers the cell that was marked
        // last. Withdrawing clears that cell and does not look at where the object is now.
        MarkedCell cell = ToMarkedCell(target.targetPoint);
        CGameObject* object = target.GetTargetObject();
        if (!draw) {
            if (cell.x >= 0)
                SetCellMarkAt(cell.x, cell.y, cell.layer, 0);
            break;
        }
        if (!IsShownObject(object, world))
            break;
        MarkObjectCell(*object, cell, p[kOkMark], true);
        // Written back so that the next draw or withdrawal knows which cell holds the mark.
        target.targetPoint = FromMarkedCell(cell);
        break;
    }
    case kTargetPoint:
    case kTargetPointB:
        SetCellMarkAt(target.targetPoint.x, target.targetPoint.y, target.targetPoint.z, draw ? p[kOkMark] : 0);
        break;
    default:
        break;
    }
}

void CPlacement::MarkOrderRecord(COrderDisplayRecord& record, bool draw)
{
    for (CMoveTarget& target : record.targets)
        MarkTarget(target, draw);
}

void CPlacement::MarkOrderDisplay(bool draw)
{
    for (COrderDisplayRecord& record : orderRecords)
        MarkOrderRecord(record, draw);
}

void CPlacement::DestroyRecords(bool withdraw)
{
    // Must come before clear(): the records hold the cells to unmark, and once they are gone the
    // marks can no longer be found from here.
    if (withdraw)
        MarkOrderDisplay(false);
    orderRecords.clear();
}

// ---- making targets ----------------------------------------------------------------------------------------------

bool CPlacement::MakeOrderTarget(CGameObject& unit, COrder* order, bool current, CMoveTarget& target)
{
    if (!order)
        return false;
    const int32_t code = order->code;
    const uint32_t classId = unit.GetClassId();
    // Codes 37 to 40 go to area workers and 28 to 36 to builders, whether or not the extended
    // display is on.
    if (code >= 37 && code <= 40 && IsKindOf(classId, kClassAreaWorker))
        return MakeAreaWorkerTarget(unit, order, current, target);
    if (code >= 28 && code <= 36 && IsKindOf(classId, kClassBuilder))
        return MakeBuilderTarget(unit, order, current, target);
    // A construction code on a unit of another class ends here instead of being read as an
    // ordinary object or point order. The remaining codes are shown just in the extended display.
    if ((code >= 28 && code <= 40) || !extendedOrderDisplay)
        return false;
    const COrderDescriptor* descriptor = FindOrderDescriptor(code);
    if (!descriptor)
        return false;
    const int32_t mark = code == 7 || code == 25  ? kMarkDock
                         : code == 8 || code == 9 ? kMarkAttackTarget
                                                  : kMarkOtherTarget;
    if (descriptor->argumentKind == OrderArgumentObject) {
        if (!order->GetTarget())
            return false;
        target.kind = kTargetObject;
        target.SetTargetObject(order->GetTarget());
        // Not marked anywhere yet; MarkTarget fills the cell in when it draws the object.
        target.targetPoint = CPoint3{kNoCell, kNoCell, 0};
    } else if (descriptor->argumentKind == OrderArgumentPoint) {
        target.kind = kTargetPoint;
        target.targetPoint = ArgumentCell(*order, 0);
    } else {
        return false;
    }
    target.mode = current ? kRoleCurrent : kRoleQueued;
    // Kept so that AddQueuedTargets can tell by the order pointer that it already has a target.
    target.SetOrder(order);
    target.params[kOkMark] = mark;
    return true;
}

// Makes the target of a builder's order: code 28 is a building, 29 to 32 are lines, 33 and 34
// bridges, 35 and 36 tunnels. For all but the building, a current order shows the cells the
// vehicle still has to do, while a queued one is planned from its two end cells.
bool CPlacement::MakeBuilderTarget(CGameObject& vehicle, COrder* order, bool current, CMoveTarget& target)
{
    const int32_t code = order->code;
    const CWorld* world = World();
    int32_t* p = target.params;
    target.mode = current ? kRoleCurrent : kRoleQueued;
    target.SetOrder(order);
    if (code == 28) {
        if (current && IsBuildSiteReady(vehicle))
            return false;
        // A building is created to lend its footprint to the target. The creation reference is
        // released once SetSource has the site, yet site is used again below, so the target must
        // keep its own reference.
        CGameObject* site = CreateObjectOfType(order->typeId, worldPlayer, true);
        target.kind = kTargetSite;
        target.SetSource(site);
        if (site)
            site->Release();
        p[kX] = order->args[0];
        p[kY] = order->args[1];
        p[kLayer] = order->args[2];
        p[kRotation] = order->args[3];
        const CPoint3 cell = ArgumentCell(*order, 0);
        // 0 is stored when the cell is covered or no building could be made; otherwise the
        // search's result is kept for drawing the footprint.
        p[kResult] = IsCovered(p[kX], p[kY], p[kLayer]) || !site
                         ? 0
                         : SearchFreePlace(*site, p[kRotation], cell, p[kRotation], 0, 1, vehicle.GetCellX(),
                                           vehicle.GetCellY(), vehicle.GetLayer());
        return true;
    }
    if (current) {
        if (!GetRemainingCells(vehicle, target.points))
            return false;
    }
    const CPoint3 a = ArgumentCell(*order, 0);
    const CPoint3 b = ArgumentCell(*order, 3);
    if (code >= 29 && code <= 32) {
        const OrderMarkParams params = GetOrderMarkParams(code);
        if (!current) {
            TraceLine(PackCell(a.x, a.y), 0, PackCell(b.x, b.y), 0, code == 32 ? 2 : 1, target.points);
            // z holds no layer here but the test result: 1 for a cell that passes, 0 for one that
            // fails or when there is no world. The line's layer is in p[kLayer].
            for (CPoint3& cell : target.points)
                cell.z = world && CellTest(*world, cell.x, cell.y, 0, params.testSwitch, params.testFlags) ? 1 : 0;
        }
        target.kind = kTargetLine;
        p[kLayer] = 0;
        target.value = params.testSwitch;
        target.flag = params.testFlags;
        p[kOkMark] = params.okMark;
        p[kBadMark] = params.badMark;
        return true;
    }
    if (code == 33 || code == 34) {
        if (!current) {
            int32_t value = 0;
            code == 33 ? PlanWideLine(a, b, target.points, value) : PlanNarrowLine(a, b, target.points, value);
        }
        target.kind = kTargetBridge;
        p[kLayer] = 0;
        return true;
    }
    if (code == 35 || code == 36) {
        if (!current)
            code == 35 ? PlanWideTunnel(a, b, target.points) : PlanNarrowTunnel(a, b, target.points);
        target.kind = kTargetTunnel;
        // Tunnels are marked on layer 1, the lines and bridges above on layer 0.
        p[kLayer] = 1;
        return true;
    }
    return false;
}

// Makes the target of an area worker's order: code 40 is a line between two cells, the others a
// rectangle. A current order shows what is left of the work, a queued one the whole.
bool CPlacement::MakeAreaWorkerTarget(CGameObject& vehicle, COrder* order, bool current, CMoveTarget& target)
{
    const int32_t code = order->code;
    const CPoint3 first = ArgumentCell(*order, 0);
    const CPoint3 second = ArgumentCell(*order, 3);
    const OrderMarkParams params = GetOrderMarkParams(code);
    if (code == 40) {
        if (current) {
            if (!GetRemainingCells(vehicle, target.points))
                return false;
        } else {
            TraceLine(PackCell(first.x, first.y), 0, PackCell(second.x, second.y), 0, 1, target.points);
            // Here z is a real layer, taken from the first cell, unlike the pass flag in a
            // builder's line.
            for (CPoint3& cell : target.points)
                cell.z = first.z;
        }
        target.kind = kTargetBoundedLine;
    } else {
        int32_t sweepMode = -1;
        // For a running order, corner 2 and the sweep mode say where the work stands; if they
        // cannot be had, the order gets no target.
        if (current && !GetTaskPoint(vehicle, target.corners[2], sweepMode))
            return false;
        // The arguments may be any two opposite corners; (9, 4) and (5, 8) become (5, 4) and (9,
        // 8).
        target.corners[0] = CPoint3{std::min(first.x, second.x), std::min(first.y, second.y), first.z};
        target.corners[1] = CPoint3{std::max(first.x, second.x), std::max(first.y, second.y), second.z};
        target.value2 = current ? sweepMode : -1;
        target.kind = kTargetArea;
    }
    target.mode = current ? kRoleCurrent : kRoleQueued;
    target.SetOrder(order);
    target.value = params.testSwitch;
    target.flag = params.testFlags;
    target.params[kOkMark] = params.okMark;
    target.params[kBadMark] = params.badMark;
    return true;
}

void CPlacement::FillBuildingRecord(CGameObject& object, COrderDisplayRecord& record)
{
    record.kind = COrderDisplayRecord::kBuilding;
    record.targets.clear();
    record.SetObject(&object);
    CPoint3 entry;
    GetEntryPoint(object, entry);
    CMoveTarget target;
    MakePointTarget(target, kTargetAssembly, CellOf(entry), kMarkAssembly);
    record.targets.push_back(target);
}

// Adds targets for queued orders that have none yet and leaves the existing ones, so it can be
// called again as the queue grows. A negative start, as QueueStart may give, adds nothing. Bit 1
// of changes reports an addition.
void CPlacement::AddQueuedTargets(CGameObject& unit, COrderDisplayRecord& record, int32_t start, int32_t& changes)
{
    auto* active = dynamic_cast<CActive*>(&unit);
    if (!active || start < 0)
        return;
    const CObjectArray& queue = active->GetOrderQueue();
    for (int32_t i = start; i < queue.GetSize(); ++i) {
        auto* order = dynamic_cast<COrder*>(queue[i]);
        // Just the queued role counts: an order that has a target as the current one still gets a
        // queued one if it stands at or after start.
        const bool present = std::any_of(record.targets.begin(), record.targets.end(), [&](const CMoveTarget& t) {
            return t.mode == kRoleQueued && t.GetOrder() == order;
        });
        if (present)
            continue;
        CMoveTarget target;
        if (MakeOrderTarget(unit, order, false, target)) {
            record.targets.push_back(target);
            changes |= 1;
        }
    }
}

// Builds a unit's record from nothing: the current order first, then the queue, then the extras of
// the extended display. Old targets are dropped without being unmarked, so a record already drawn
// must be withdrawn first.
void CPlacement::FillUnitRecord(CGameObject& unit, COrderDisplayRecord& record)
{
    record.targets.clear();
    record.kind = COrderDisplayRecord::kUnit;
    // Cleared with the targets, or AddExtendedTargets would take the extras as already present.
    record.shown = 0;
    record.SetObject(&unit);
    COrder* current = GetUnitCurrentOrder(unit);
    if (current) {
        CMoveTarget target;
        if (MakeOrderTarget(unit, current, true, target))
            record.targets.push_back(target);
    }
    auto* active = dynamic_cast<CActive*>(&unit);
    record.queueIndex = active ? active->queueIndex : -1;
    record.queueCount = active ? active->GetOrderQueue().GetSize() : 0;
    record.cyclic = active && (active->queueFlags & kQueueRepeat) ? 1 : 0;
    // Asks for the order, not its target: a current order that gives no target, such as a building
    // whose site is ready, is still skipped in the queue.
    const int32_t start = QueueStart(record.queueIndex, current != nullptr, record.cyclic != 0);
    if (active && start >= 0) {
        const CObjectArray& queue = active->GetOrderQueue();
        for (int32_t i = start; i < queue.GetSize(); ++i) {
            CMoveTarget target;
            if (MakeOrderTarget(unit, dynamic_cast<COrder*>(queue[i]), false, target))
                record.targets.push_back(target);
        }
    }
    if (extendedOrderDisplay) {
        int32_t changes = 0;
        AddExtendedTargets(unit, record, changes);
    }
}

void CPlacement::AddExtendedTargets(CGameObject& unit, COrderDisplayRecord& record, int32_t& changes)
{
    const uint32_t classId = unit.GetClassId();
    CMoveTarget target;
    CPoint3 point;
    if (IsKindOf(classId, kClassLifter) || IsKindOf(classId, kClassHarvester)) {
        // The lifter test wins for a class that is both. A harvester's first point is left out
        // when its cell has no amount, and it gets a different mark.
        const bool harvester = !IsKindOf(classId, kClassLifter);
        if (!(record.shown & 2) && GetTaskPointA(unit, point) &&
            (!harvester || DetailGrid.Get(point.x, point.y) != 0)) {
            MakePointTarget(target, kTargetPoint, point, harvester ? kMarkOtherTarget : kMarkDock);
            record.targets.push_back(target);
            record.shown |= 2;
            changes |= 1;
        }
        if (!(record.shown & 4) && GetTaskPointB(unit, point)) {
            MakePointTarget(target, kTargetPointB, point, kMarkDock);
            record.targets.push_back(target);
            record.shown |= 4;
            changes |= 1;
        }
    } else if (IsKindOf(classId, kClassVehicle) && !(record.shown & 1)) {
        CGameObject* carried = GetCarriedObject(unit);
        if (IsShownObject(carried, World())) {
            const bool light = IsKindOf(classId, 0x1c00101) || IsKindOf(classId, 0x20c00101);
            target.kind = kTargetObject;
            target.mode = kRoleExtra;
            target.SetTargetObject(carried);
            target.targetPoint = CPoint3{kNoCell, kNoCell, 0};
            target.params[kOkMark] = light ? kMarkOtherTarget : kMarkAttackTarget;
            record.targets.push_back(target);
            record.shown |= 1;
            changes |= 1;
        }
    }
}

// The third side's construction list: the local side's ordered constructions followed by the running ones.
void CollectConstructionEntries(CWorldPlayer* part, std::vector<ConstructionEntry>& out)
{
    // Entries point into the owner's lists, so they are valid until those lists change. Ordered
    // ones come first with second false, running ones after them with second true.
    out.clear();
    CPlayer* owner = part ? part->GetOwner() : nullptr;
    if (!owner)
        return;
    for (const CPlayerCommandRecord& record : owner->constructionOrders.items)
        out.push_back({&record, false});
    for (const CPlayerCommandRecord& record : owner->constructionsRunning.items)
        out.push_back({&record, true});
}

// Chooses among three kinds: an entry with an issuer is tested on that building, building kind 27
// is a wall entry, and the rest are free sites. p[kResult] keeps the outcome of the matching test
// for drawing.
bool CPlacement::MakeConstructionTarget(const ConstructionEntry& entry, CMoveTarget& target)
{
    COrder* order = entry.record->order;
    if (!order)
        return false;
    int32_t* p = target.params;
    target.mode = kRoleExtra;
    target.SetOrder(order);
    CGameObject* site = CreateObjectOfType(order->typeId, worldPlayer, true);
    target.SetSource(site);
    if (site)
        site->Release();
    p[kX] = order->args[0];
    p[kY] = order->args[1];
    p[kLayer] = order->args[2];
    p[kRotation] = order->args[3];
    const CPoint3 cell = ArgumentCell(*order, 0);
    const bool covered = IsCovered(p[kX], p[kY], p[kLayer]);
    if (entry.record->issuer) {
        target.kind = kTargetOnBuilding;
        p[kResult] = covered || !site ? 0
                                      : TestBuildingCell(*entry.record->issuer, *site, p[kX], p[kY], p[kLayer], 1,
                                                         entry.second ? 1 : 0);
    } else if (PlacementBuildingKind(site) == 27) {
        target.kind = kTargetWallEntry;
        int32_t rect[4] = {};
        if (const CWorld* world = World()) {
            rect[0] = world->left;
            rect[1] = world->top;
            rect[2] = world->right;
            rect[3] = world->bottom;
        }
        // A running entry is already under way and counts as good without a new test.
        p[kResult] = entry.second ? 1 : TestBuildCell(2, p[kX], p[kY], p[kLayer], cell, rect, 0, 0);
    } else {
        target.kind = kTargetSite;
        p[kResult] = covered || !site ? 0 : FindFreePlace(*site, cell, p[kRotation], entry.second ? 1 : 0);
    }
    return true;
}

void CPlacement::FillConstructionRecord(COrderDisplayRecord& record)
{
    record.kind = COrderDisplayRecord::kConstruction;
    record.targets.clear();
    record.queueIndex = -1;
    record.queueCount = -1;
    record.cyclic = 0;
    record.SetObject(nullptr);
    std::vector<ConstructionEntry> entries;
    CollectConstructionEntries(worldPlayer, entries);
    // Counts all entries, including those of other world players that are passed over below.
    constructionCount = int32_t(entries.size());
    for (const ConstructionEntry& entry : entries) {
        if (entry.record->worldPlayer != worldPlayer)
            continue;
        CMoveTarget target;
        if (MakeConstructionTarget(entry, target))
            record.targets.push_back(target);
    }
}

bool CPlacement::InsertConstructionRecord()
{
    // The record belongs to side three and is put in front of the others, so looking at the first
    // one is enough to avoid a second.
    if (!IsSideThree() || (!orderRecords.empty() && orderRecords.front().kind == COrderDisplayRecord::kConstruction))
        return false;
    orderRecords.insert(orderRecords.begin(), COrderDisplayRecord());
    FillConstructionRecord(orderRecords.front());
    return true;
}

// ---- following the selection -------------------------------------------------------------------------------------

void CPlacement::RebuildOrderDisplay()
{
    if (!orderDisplay)
        return;
    // Collects what happened: bit 1 for something added, bit 2 for marks withdrawn. Drawing waits
    // until the end, in ApplyOrderDisplayChanges.
    int32_t changes = 0;
    if (InsertConstructionRecord())
        changes |= 1;
    const CWorld* localWorld = World();
    for (size_t i = 0; i < orderRecords.size();) {
        COrderDisplayRecord& record = orderRecords[i];
        auto* object = dynamic_cast<CMapObject*>(record.GetObject());
        // The construction record has no object, so it stays whatever is selected.
        if (record.kind == COrderDisplayRecord::kConstruction ||
            (object && object->IsMarked80() && (object->flags & kGameObjectOnMap) && object->GetPlayer() &&
             object->GetPlayer()->GetWorld() == localWorld)) {
            ++i;
            continue;
        }
        // Unmarked while the record still knows its cells. After the erase the index stays, since
        // the next record has moved into this place.
        MarkOrderRecord(record, false);
        orderRecords.erase(orderRecords.begin() + std::ptrdiff_t(i));
        changes |= 2;
    }
    CObjectArray& selection = GetInterfaceServices().GetCurrentSelection();
    for (int32_t i = 0; i < selection.GetSize();) {
        // Dead objects are taken out of the selection itself; i stays, as the next one slides
        // down.
        if (!IsLive(selection[i])) {
            RemoveObjectAt(selection, i);
            continue;
        }
        auto* object = dynamic_cast<CGameObject*>(selection[i++]);
        CWorldPlayer* owner = object ? object->GetPlayer() : nullptr;
        // Objects without an owner or of another side get no record.
        if (!owner || owner->sideMask != CoverMask())
            continue;
        const bool known = std::any_of(orderRecords.begin(), orderRecords.end(),
                                       [&](const COrderDisplayRecord& r) { return r.GetObject() == object; });
        if (known)
            continue;
        const uint32_t classId = object->GetClassId();
        bool isBuilding = false;
        if (IsKindOf(classId, kClassBuilding)) {
            const int32_t buildingKind = GetCurrentBuildingKind(*object);
            if (!IsBuildingFactory(*object) && buildingKind != 8 && buildingKind != 16 && buildingKind != 25 &&
                buildingKind != 29)
                continue;
            isBuilding = true;
        } else if (!IsKindOf(classId, kClassBuilder) && !IsKindOf(classId, kClassAreaWorker) &&
                   !(extendedOrderDisplay && (IsKindOf(classId, kClassVehicle) || IsKindOf(classId, kClassPlatoon)))) {
            continue;
        }
        orderRecords.emplace_back();
        if (isBuilding)
            FillBuildingRecord(*object, orderRecords.back());
        else
            FillUnitRecord(*object, orderRecords.back());
        changes |= 1;
    }
    ApplyOrderDisplayChanges(changes);
}

void CPlacement::ApplyOrderDisplayChanges(int32_t changes)
{
    if (changes == 0)
        return;
    if (IsFollowingCursor()) {
        RefreshAtCursor();
        return;
    }
    // Withdrawn marks may have shared cells with the power and tunnel overlays, so those are
    // marked again before the order marks are drawn.
    if (changes & 2) {
        if (powerOverlay)
            MarkPowerNetwork(true);
        if (tunnelOverlay)
            MarkTunnelOverlay(true);
    }
    MarkOrderDisplay(true);
    if ((kind == kPlaceWideBridge && state == 4) || (kind == kPlaceNarrowBridge && state == 6))
        RefreshBridgeStartPlaces();
    else
        RefreshWaterBasePlaces(true);
}

void CPlacement::ToggleOrderDisplay()
{
    if (!orderDisplay) {
        // Set first, because RebuildOrderDisplay returns at once while it is 0.
        orderDisplay = 1;
        RebuildOrderDisplay();
        return;
    }
    orderDisplay = 0;
    // The marks go first, then the overlays fill the cells they may have lost, and last the
    // placement at the cursor is refreshed.
    DestroyRecords(true);
    if (powerOverlay)
        MarkPowerNetwork(true);
    if (tunnelOverlay)
        MarkTunnelOverlay(true);
    RefreshAtCursor();
}

void CPlacement::ToggleExtendedOrderDisplay()
{
    extendedOrderDisplay = extendedOrderDisplay ? 0 : 1;
    // Done for all records while the old targets still exist. The unit records are then dropped
    // because their targets depend on the mode; building and construction records stay.
    MarkOrderDisplay(false);
    if (orderDisplay) {
        orderRecords.erase(
            std::remove_if(orderRecords.begin(), orderRecords.end(),
                           [](const COrderDisplayRecord& r) { return r.kind == COrderDisplayRecord::kUnit; }),
            orderRecords.end());
        RebuildOrderDisplay();
        // The kept records were unmarked above, and when the rebuild finds nothing to add or
        // remove it draws nothing itself.
        RedrawOverlays();
    } else {
        orderRecords.clear();
        if (powerOverlay)
            MarkPowerNetwork(true);
        if (tunnelOverlay)
            MarkTunnelOverlay(true);
    }
    RefreshAtCursor();
}
