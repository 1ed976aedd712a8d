// The platoon as one moving body: one path search from the leader (the members lifted out of the occupancy
// grid so the platoon does not block itself), every member sent to its place at the path's end, members in
// formation reusing the shared path, passages continued beyond their linked building, the formation step, the
// halt and the formation operations, and the calls members make into their platoon while they move.
#include "vehicles/platoon.h"

#include "buildings/building.h"
#include "buildings/building_services.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "vehicles/step_tables.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/path_search.h"
#include "world/world_grids.h"

#include <algorithm>
#include <utility>

namespace {

// Limits how far past a passage's exit MoveTo places the waypoint; a longer route beyond it is cut
// after this many steps.
constexpr int32_t kPassageSteps = 3;
constexpr uint32_t kPlatoonMovementBuildingKind = 0x10101;

// A cell off the grid, or a layer other than 0 and 1, reads as a structure, so callers treat the
// outside of the map as closed without testing bounds themselves.
int32_t OccupancyAt(int32_t x, int32_t y, int32_t layer)
{
    if (!CCellWordGrid::Contains(x, y) || layer < 0 || layer > 1)
        return kOccupancyStructure;
    return CellOccupancy(CellGrid.Get(x, y), layer);
}

void SetOccupancyAt(int32_t x, int32_t y, int32_t layer, int32_t value)
{
    if (!CCellWordGrid::Contains(x, y) || layer < 0 || layer > 1)
        return;
    CellGrid.Set(x, y, WithCellOccupancy(CellGrid.Get(x, y), layer, value));
}

// Positions hold 256 units to a cell, so x = 1000 lies in cell 3.
int32_t CellX(const CGameObject& unit)
{
    return unit.position.x / 256;
}
int32_t CellY(const CGameObject& unit)
{
    return unit.position.y / 256;
}
// A layer is 8192 units high: z = 8191 is still layer 0, z = 8192 is layer 1.
int32_t LayerOf(const CGameObject& unit)
{
    return unit.position.z >> 13;
}

// The cell a crossing member is entering: one step along its queue while it moves, else its own cell.
void NextCellOf(CActive& unit, int32_t& x, int32_t& y)
{
    x = CellX(unit);
    y = CellY(unit);
    // Anything that is not a moving CVehicle keeps its own cell as the answer, which LiftOccupancy
    // relies on.
    auto* vehicle = dynamic_cast<CVehicle*>(&unit);
    if (vehicle && (unit.flags & kVehicleMoving)) {
        const int32_t d = PathDirection(vehicle->pathQueue);
        x += DirectionTable[d].dx;
        y += DirectionTable[d].dy;
    }
}

// Moves a cell along every step of a path.
void WalkPath(uint64_t steps, int32_t maxSteps, int32_t& x, int32_t& y)
{
    // A step takes three bits, the first one lowest: low bits 010 001 mean direction 1, then
    // direction 2. A path of 5 steps with maxSteps 3 stops after the third.
    const int32_t count = std::min(PathCount(steps), maxSteps);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t d = int32_t(steps >> (3 * i)) & 7;
        x += DirectionTable[d].dx;
        y += DirectionTable[d].dy;
    }
}

} // namespace

// The search's tables.

void CPlatoon::BuildSpeedTable(uint16_t out[16]) const
{
    // Times are cut to 16 bits here and the tripled entries are cut again, so a time in slot 0, 2
    // or 4 must not exceed 21845 for its triple to fit.
    auto t = [this](int k) { return uint16_t(terrainTimes[k]); };
    const uint16_t table[16] = {t(0),
                                t(2),
                                uint16_t(3 * t(0)),
                                uint16_t(3 * t(2)),
                                t(1),
                                t(0),
                                t(3),
                                t(2),
                                t(4),
                                t(5),
                                uint16_t(3 * t(4)),
                                0,
                                0,
                                0,
                                0,
                                0};
    std::copy(table, table + 16, out);
}

// Water decides first, whatever the terrain times say. Otherwise the platoon searches as kind 1
// only while terrain time 4 is nonzero, the same condition GetAdjustedKind applies to a single
// member.
int32_t CPlatoon::GetSearchKind() const
{
    if (platoonFlags & kPlatoonWater)
        return 2;
    return terrainTimes[4] != 0 ? 1 : 0;
}

int32_t CPlatoon::GetAdjustedKind(int32_t index) const
{
    const int32_t kind = MovementKindOf(*members[size_t(index)].unit);
    return kind == 1 && terrainTimes[4] == 0 ? 0 : kind;
}

void CPlatoon::ClampPlace(const PlatoonMember& member, int32_t& x, int32_t& y)
{
    CActive* unit = member.unit;
    // The offset is added before clamping: target 10 with offset -3 and a left limit of 8 gives 7,
    // then 8. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow.
    x = std::clamp(x + member.offset[0], unit->GetLevelLeft(), std::max(unit->GetLevelLeft(), unit->GetLevelRight()));
    y = std::clamp(y + member.offset[1], unit->GetLevelTop(), std::max(unit->GetLevelTop(), unit->GetLevelBottom()));
}

// The cell is passed by value, so clamping one member's place does not shift the waypoint handed
// to the next.
void CPlatoon::SendToPlace(PlatoonMember& member, int32_t x, int32_t y, int32_t layer)
{
    ClampPlace(member, x, y);
    member.unit->MoveTo(x, y, layer);
}

// The move.

void CPlatoon::MoveTo(int32_t x, int32_t y, int32_t layer)
{
    // With nobody to move, only the destination is remembered; the position queries of an empty
    // platoon answer from it.
    if (members.empty()) {
        target[0] = waypoint[0] = x;
        target[1] = waypoint[1] = y;
        target[2] = waypoint[2] = layer;
        return;
    }
    // Members call back into the platoon while they are sent off, so it holds a reference on
    // itself until the work is done. Each return below has to give it back.
    AddRef();
    // Aircraft and free units need no common route. Each member gets the final target plus its
    // offset, and the shared path is left as it was.
    if ((platoonFlags & kPlatoonAir) || (platoonFlags & platoonFreeUnits)) {
        target[0] = waypoint[0] = x;
        target[1] = waypoint[1] = y;
        target[2] = waypoint[2] = layer;
        for (size_t i = 0; i < members.size(); ++i)
            SendToPlace(members[i], x, y, layer);
        for (PlatoonMember& member : members)
            member.memberFlags &= ~(kMemberArrived | kMemberBlocked);
        Release();
        return;
    }
    // Takes the platoon's own vehicles off the grid so that the search can pass through them. This
    // can also erase members, so the leader is read only afterwards and emptiness is tested a
    // second time.
    LiftOccupancy(1);
    if (members.empty()) { // every member had left the game
        target[0] = waypoint[0] = x;
        target[1] = waypoint[1] = y;
        target[2] = waypoint[2] = layer;
        Release();
        return;
    }
    uint16_t speeds[16];
    BuildSpeedTable(speeds);
    const uint8_t kind = uint8_t(GetSearchKind());
    CActive* leader = members[0].unit;
    const int32_t lx = CellX(*leader), ly = CellY(*leader), ll = LayerOf(*leader);
    {
        CRegionArray regions;
        path = QueueFromSearch(FindPath(lx, ly, ll, x, y, layer, kind, speeds, kOccupancyCosts, regions));
    }
    waypoint[0] = lx;
    waypoint[1] = ly;
    waypoint[2] = ll;
    target[0] = x;
    target[1] = y;
    target[2] = layer;
    // Walks the leader's route for at most 18 steps, so a distant target leaves the waypoint part
    // way there. With an empty path the waypoint stays on the leader's cell.
    WalkPath(path, 18, waypoint[0], waypoint[1]);
    // A route ending on a structure may have reached a passage. If the building there is of the
    // right kind and has a linked one, the waypoint jumps to the linked building's inner exit, on
    // that building's layer, and a second search carries it a few steps towards the target. The
    // shared path keeps only the first leg.
    if (OccupancyAt(waypoint[0], waypoint[1], waypoint[2]) == kOccupancyStructure) {
        CMapObject* found = nullptr;
        GetObjectAtCell(waypoint[0], waypoint[1], waypoint[2], found);
        auto* building = dynamic_cast<CBuilding*>(found);
        CGameObject* linked =
            building && IsKindOf(building->GetClassId(), kPlatoonMovementBuildingKind) ? GetLinkedBuilding(*building, 0) : nullptr;
        if (auto* other = dynamic_cast<CBuilding*>(linked)) {
            CPoint3 arrival;
            uint8_t direction = 0;
            other->GetInnerExitPoint(arrival, direction);
            waypoint[0] = arrival.x / 256;
            waypoint[1] = arrival.y / 256;
            waypoint[2] = other->position.z >> 13;
            CRegionArray regions;
            const uint64_t beyond = QueueFromSearch(
                FindPath(waypoint[0], waypoint[1], waypoint[2], x, y, layer, kind, speeds, kOccupancyCosts, regions));
            WalkPath(beyond, kPassageSteps, waypoint[0], waypoint[1]);
        }
        // Held until here because building is only a cast of found and owns no reference itself.
        ReleaseRef(found);
    }
    for (size_t i = 0; i < members.size(); ++i) {
        // Set before the order goes out, because GetPathForUnit reads it to decide whether the
        // member's own search runs with the platoon lifted.
        members[i].memberFlags |= kMemberPlatoonMoved;
        SendToPlace(members[i], waypoint[0], waypoint[1], waypoint[2]);
    }
    // Pairs with the lift above. The early return for an emptied platoon needs no restore, since
    // erased members never had their cells cleared.
    RestoreOccupancy();
    for (int32_t i = 0; i < GetUnitCount(); ++i) {
        PlatoonMember& member = members[size_t(i)];
        CActive* unit = member.unit;
        // Steps are directions, not cells, so a member in its place can repeat them beside the
        // leader: with the leader at (10, 10) and offset (2, 0), it starts at (12, 10) and runs
        // parallel. It must also stand still, find every step passable for its own kind, and not
        // have been marked as waiting for a mate.
        const bool follows = !unit->IsMoving() && IsInFormationPlace(i) &&
                             CanFollowPath(i, path, CellX(*unit), CellY(*unit), LayerOf(*unit)) &&
                             !(member.memberFlags & kMemberBlocked);
        if (follows)
            member.memberFlags |= kMemberFollowsPath;
        else
            member.memberFlags &= ~kMemberFollowsPath;
    }
    // Cleared last, because the test above still needs the blocked mark left over from the
    // previous move.
    for (PlatoonMember& member : members)
        member.memberFlags &= ~(kMemberArrived | kMemberBlocked);
    Release();
}

// Occupancy around the search.

void CPlatoon::LiftOccupancy(int32_t lift)
{
    // The index advances only when an entry is kept, as an erase moves the next member into the
    // same slot.
    for (size_t i = 0; i < members.size();) {
        PlatoonMember& member = members[i];
        CActive* unit = member.unit;
        // Members out of play are dropped even when lift is 0, so any call can shorten the list
        // and make indices and references to entries stale.
        if (!(unit->flags & kGameObjectInPlay)) {
            // The unit may already belong to another platoon, whose pointer must not be wiped.
            if (unit->GetPlatoon() == this)
                unit->SetPlatoonPointer(nullptr);
            unit->flags &= ~kVehicleInPlatoon;
            members.erase(members.begin() + std::ptrdiff_t(i));
            // The list's own count goes last, after the final use of the unit.
            unit->Release();
            continue;
        }
        // Zero tells RestoreOccupancy that there is nothing to put back. Values from an earlier
        // lift are lost here, so restore them before lifting again.
        member.savedOccupancy = member.savedOccupancy2 = 0;
        if (lift) {
            const int32_t x = CellX(*unit), y = CellY(*unit), layer = LayerOf(*unit);
            member.savedOccupancy = uint32_t(OccupancyAt(x, y, layer));
            // A structure's mark stays in the grid; clearing it would open the building's cell to
            // the search.
            if (member.savedOccupancy != 0 && member.savedOccupancy != kOccupancyStructure)
                SetOccupancyAt(x, y, layer, 0);
            // A crossing vehicle holds two cells. If NextCellOf answers its own cell, that has
            // just been cleared and reads 0, so nothing is saved twice.
            if (unit->flags & kVehicleCrossing) {
                int32_t nx = 0, ny = 0;
                NextCellOf(*unit, nx, ny);
                member.savedOccupancy2 = uint32_t(OccupancyAt(nx, ny, layer));
                if (member.savedOccupancy2 != 0 && member.savedOccupancy2 != kOccupancyStructure)
                    SetOccupancyAt(nx, ny, layer, 0);
            }
        }
        ++i;
    }
    if (members.empty())
        currentIndex = -1;
}

// Cells are worked out again from the units' present positions and queues, so a vehicle must not
// change cell or direction between lift and restore, or its mark lands elsewhere.
void CPlatoon::RestoreOccupancy()
{
    for (PlatoonMember& member : members) {
        CActive* unit = member.unit;
        const int32_t layer = LayerOf(*unit);
        if (member.savedOccupancy != 0 && member.savedOccupancy != kOccupancyStructure)
            SetOccupancyAt(CellX(*unit), CellY(*unit), layer, int32_t(member.savedOccupancy));
        if ((unit->flags & kVehicleCrossing) && member.savedOccupancy2 != 0 &&
            member.savedOccupancy2 != kOccupancyStructure) {
            int32_t nx = 0, ny = 0;
            NextCellOf(*unit, nx, ny);
            SetOccupancyAt(nx, ny, layer, int32_t(member.savedOccupancy2));
        }
    }
}

// Formation tests.

int32_t CPlatoon::IsInFormationPlace(int32_t index)
{
    if (index == 0)
        return 1;
    const CActive* leader = members[0].unit;
    const PlatoonMember& member = members[size_t(index)];
    // The match is exact, layer included: with the leader at (20, 8) and offset (-1, 2), only cell
    // (19, 10) counts.
    return CellX(*member.unit) - CellX(*leader) == member.offset[0] &&
                   CellY(*member.unit) - CellY(*leader) == member.offset[1] && LayerOf(*member.unit) == LayerOf(*leader)
               ? 1
               : 0;
}

// Walks the steps from the given cell and fails at the first one this member cannot take. Vehicles
// in the way do not count, only structures do, and an empty path passes.
int32_t CPlatoon::CanFollowPath(int32_t index, uint64_t steps, int32_t x, int32_t y, int32_t layer)
{
    const int32_t kind = GetAdjustedKind(index);
    const int32_t count = PathCount(steps);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t d = int32_t(steps >> (3 * i)) & 7;
        // The edge belongs to the cell being left, so it is tested before x and y advance.
        if (!IsEdgeOpen(x, y, d, layer))
            return 0;
        x += DirectionTable[d].dx;
        y += DirectionTable[d].dy;
        // Kinds 0 and 2 share one region lookup because only the low bit selects it, hence the
        // separate check of the movement class.
        const CPathRegion* region = GetCellRegion(x, y, layer, kind & 1);
        if (!region || region->GetMovementClass() != kind)
            return 0;
        if (OccupancyAt(x, y, layer) == kOccupancyStructure)
            return 0;
    }
    return 1;
}

int32_t CPlatoon::BuildRouteRegions(CRegionArray& list, uint64_t steps, CActive* unit)
{
    if (!unit || unit->GetPlatoon() != this)
        return 0;
    const int32_t kind = MovementKindOf(*unit);
    int32_t x = CellX(*unit), y = CellY(*unit);
    const int32_t layer = LayerOf(*unit);
    auto regionOf = [&](int32_t cx, int32_t cy) -> CPathRegion* {
        CPathRegion* region = GetCellRegion(cx, cy, layer, kind & 1);
        return region && region->GetMovementClass() == kind ? region : nullptr;
    };
    // A start cell without a fitting region is tolerated; only the cells entered later must have
    // one.
    CPathRegion* last = regionOf(x, y);
    if (last)
        list.Add(last);
    const int32_t count = PathCount(steps);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t d = int32_t(steps >> (3 * i)) & 7;
        x += DirectionTable[d].dx;
        y += DirectionTable[d].dy;
        CPathRegion* region = regionOf(x, y);
        if (!region)
            return 0;
        // Only repeats in a row are skipped, so cells in regions A, A, B, A add A, B, A. When a
        // later step fails, the regions already added stay in the list.
        if (region != last) {
            list.Add(region);
            last = region;
        }
    }
    return 1;
}

void CPlatoon::KeepFormation()
{
    AddRef();
    for (int32_t i = 0; i < GetUnitCount(); ++i) {
        PlatoonMember& member = members[size_t(i)];
        int32_t x = target[0], y = target[1];
        ClampPlace(member, x, y);
        const int32_t kind = MovementKindOf(*member.unit);
        const CPathRegion* region = GetCellRegion(x, y, target[2], kind & 1);
        // A member stays put when its place lies in ground of another movement class, or when it
        // already stands correctly relative to the leader.
        if (!region || region->GetMovementClass() != kind || IsInFormationPlace(i))
            continue;
        // Without the platoon-moved flag, the member's own search leaves its mates in the grid and
        // so finds a way around them.
        member.memberFlags &= ~(kMemberArrived | kMemberPlatoonMoved);
        member.unit->MoveTo(x, y, waypoint[2]);
    }
    Release();
}

void CPlatoon::StopAndRegroup()
{
    if (members.empty())
        return;
    AddRef();
    CActive* leader = members[0].unit;
    int32_t x = CellX(*leader), y = CellY(*leader), layer = LayerOf(*leader);
    // A vehicle leader halts at a cell boundary, so the others gather around the cell where it
    // will stop, not the one it is leaving. The old target is replaced by that cell.
    if (auto* vehicle = dynamic_cast<CVehicle*>(leader)) {
        uint8_t facing = 0;
        vehicle->StopAtNextCell(x, y, layer, facing);
    }
    target[0] = waypoint[0] = x;
    target[1] = waypoint[1] = y;
    target[2] = waypoint[2] = layer;
    // Starts at 1 because the leader already defines the meeting point.
    for (size_t i = 1; i < members.size(); ++i) {
        members[i].memberFlags &= ~kMemberPlatoonMoved;
        SendToPlace(members[i], x, y, layer);
    }
    Release();
}

// Formation operations.

void CPlatoon::TurnFormation(int32_t turn)
{
    for (PlatoonMember& member : members) {
        // Both values are copied first, since the first assignment would otherwise spoil the
        // second. Turn 64 takes (2, 1) to (1, -2), and 192 brings that back to (2, 1). Only
        // offsets change here; nobody moves until the next order.
        const int16_t dx = member.offset[0], dy = member.offset[1];
        switch (turn) {
        case 64:
            member.offset[0] = dy;
            member.offset[1] = int16_t(-dx);
            break;
        case 128:
            member.offset[0] = int16_t(-dx);
            break;
        case 192:
            member.offset[0] = int16_t(-dy);
            member.offset[1] = dx;
            break;
        default:
            break;
        }
    }
}

void CPlatoon::ArrangeInGrid()
{
    // Rows of four with the leader at (0, 0): member 6 gets offset (2, 1).
    for (size_t i = 0; i < members.size(); ++i) {
        members[i].offset[0] = int16_t(i % 4);
        members[i].offset[1] = int16_t(i / 4);
    }
}

// With a nonzero flag the present positions become the formation, and the leader's offset becomes
// (0, 0). With 0 only the mark is removed and the offsets stay.
void CPlatoon::RetakeFormation(int32_t flag)
{
    if (members.empty())
        return;
    const CActive* leader = members[0].unit;
    for (PlatoonMember& member : members) {
        if (!flag) {
            member.memberFlags &= ~kMemberRetaken;
            continue;
        }
        member.memberFlags |= kMemberRetaken;
        // Whole cells from the leader: 3200 - 2688 = 512, which gives 2.
        member.offset[0] = int16_t((member.unit->position.x - leader->position.x) >> 8);
        member.offset[1] = int16_t((member.unit->position.y - leader->position.y) >> 8);
    }
}

void CPlatoon::SwapMembers(int32_t a, int32_t b)
{
    if (a < 0 || b < 0 || a >= GetUnitCount() || b >= GetUnitCount())
        return;
    // Offsets and flags travel with the vehicle. A swap with index 0 changes the leader from whom
    // all places are measured.
    std::swap(members[size_t(a)], members[size_t(b)]);
}

// The member protocol.

const uint32_t* CPlatoon::GetTerrainTimesFor(CActive* unit)
{
    // One buffer serves every platoon, so the result holds only until the next call. Filling in
    // the copy leaves the platoon's own times untouched.
    static uint32_t shared[7];
    for (int k = 0; k < 7; ++k)
        shared[k] = terrainTimes[k];
    // A time of 0 in slots 4 and 5 closes that ground to the platoon as a whole, but a member
    // moving alone gets the value from its own type record, word 35 or 36.
    for (int k = 4; k <= 5; ++k)
        if (shared[k] == 0 && unit && unit->GetTypeRecord())
            shared[k] = uint32_t(unit->GetTypeRecord()->Word(124 / 4 + k));
    return shared;
}

// Answers the shared path when the member may follow it, else 0, which tells the member to search
// for itself. For a unit that is not a member nothing is lifted.
uint64_t CPlatoon::GetPathForUnit(CActive* unit, CRegionArray& list)
{
    const int32_t index = FindMember(unit);
    if (index < 0)
        return 0;
    PlatoonMember& member = members[size_t(index)];
    if (member.memberFlags & kMemberFollowsPath) {
        // The permission is good for one request; the next one goes on to a search of the member's
        // own.
        member.memberFlags &= ~kMemberFollowsPath;
        if (BuildRouteRegions(list, path, unit))
            return path | kPathOwn;
    }
    // The member searches alone: lift the platoon out of its way (the caller restores it afterwards).
    const bool moved = (members[size_t(index)].memberFlags & kMemberPlatoonMoved) != 0;
    LiftOccupancy(moved ? 1 : 0);
    // The lift may have erased entries, so the earlier index and reference can no longer be used.
    // Clearing the flag limits the lifted search to one per platoon move.
    const int32_t again = FindMember(unit);
    if (again >= 0)
        members[size_t(again)].memberFlags &= ~kMemberPlatoonMoved;
    return 0;
}

void CPlatoon::ReportArrived(CActive* unit)
{
    const int32_t index = FindMember(unit);
    // Arrival also ends any waiting, so the blocked mark goes and mates are no longer allowed to
    // wait for this unit.
    if (index >= 0)
        members[size_t(index)].memberFlags = (members[size_t(index)].memberFlags | kMemberArrived) & ~kMemberBlocked;
}

// Waiting is allowed only between two members of this platoon, and not for a mate that has
// arrived, as it may stay where it is.
int32_t CPlatoon::MayWaitFor(CActive* unit, CGameObject* other)
{
    auto* mate = dynamic_cast<CActive*>(other);
    if (!unit || !mate || unit->GetPlatoon() != this || mate->GetPlatoon() != this)
        return 0;
    const int32_t mateIndex = FindMember(mate);
    if (mateIndex >= 0 && (members[size_t(mateIndex)].memberFlags & kMemberArrived))
        return 0;
    const int32_t index = FindMember(unit);
    // Remembered until arrival or the end of the next move, where it keeps the unit from reusing
    // the shared path.
    if (index >= 0)
        members[size_t(index)].memberFlags |= kMemberBlocked;
    return 1;
}
