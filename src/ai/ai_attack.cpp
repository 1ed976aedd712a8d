// The attack step: the platoon groups gather until they are strong enough (or the lot says go), then all march
// on one target of the enemy; between launches the ground group is told to hold or press on. Long-range weapon
// buildings fire at the target the attack would choose.
#include "ai/ai_player.h"

#include "buildings/building.h"
#include "objects/active.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "world/path_regions.h"
#include "world/path_search.h"
#include "world/world.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Each attack step fires the long-range buildings, then compares the first platoon of the ground,
// water and flying groups with the wanted sizes. A launch picks one target through
// FindAttackTarget, sends order 7 to the platoons and stores the cell in attackPoint.
// FollowUpGroundGroup reads that point, on later steps too, to choose between pressing on and
// staying. The reach tests of one launch share unconnectedRegions, which must be emptied before a
// new starting region is used.
constexpr uint32_t kPlatoonAttacking = 0x10;
// Build kind 23 (0x17) in the high half of a build key; adding 0 to 3 gives the keys of its first
// four serials.
constexpr uint32_t kLongRangeKey = 0x170000;

CPlatoon* FirstPlatoon(const CObjectArray& group)
{
    return group.IsEmpty() ? nullptr : dynamic_cast<CPlatoon*>(group[0]);
}

// The group's platoons that have units, each held while orders run (a platoon's script may change the group).
std::vector<CObjectHolder> PlatoonsWithUnits(const CObjectArray& group)
{
    // The orders walk this copy instead of the group itself, so a platoon that leaves the group
    // while obeying does not upset the loop.
    std::vector<CObjectHolder> platoons;
    for (CRefPersistentObject* entry : group)
        if (auto* platoon = dynamic_cast<CPlatoon*>(entry); platoon && platoon->GetUnitCount() > 0)
            platoons.emplace_back(platoon);
    return platoons;
}

// One order, shared by every platoon with units of the groups; attack orders also mark the platoons.
void OrderGroups(CAIPlayer& ai, std::initializer_list<int32_t> groupIndexes, COrder* order, bool attacking)
{
    for (int32_t g : groupIndexes)
        for (CObjectHolder& held : PlatoonsWithUnits(ai.groups[g])) {
            auto* platoon = static_cast<CPlatoon*>(held.Get());
            // The mark is set before the order is delivered, so whatever the platoon runs on
            // receiving it already sees the flag.
            if (attacking)
                platoon->platoonFlags |= kPlatoonAttacking;
            platoon->ReceiveOrder(order);
        }
}

// The largest absolute difference plus half the middle one plus a quarter of the smallest.
int32_t ApproximateDistance(int32_t dx, int32_t dy, int32_t dz)
{
    // Sorting puts the largest difference last. For (3, -10, 4) the array becomes 3, 4, 10 and the
    // result is 10 + 2 + 0 = 12, all in integer division.
    int32_t d[3] = {std::abs(dx), std::abs(dy), std::abs(dz)};
    std::sort(d, d + 3);
    return d[2] + d[1] / 2 + d[0] / 4;
}

bool IsBuildingOfType(CRefPersistentObject* entry, uint32_t type)
{
    auto* building = dynamic_cast<CBuilding*>(entry);
    return building && IsLive(building) && building->buildingType == type;
}

// The path distance between two cells: -1 when no route joins them.
int32_t PathDistance(int32_t x, int32_t y, int32_t layer, int32_t toX, int32_t toY, int32_t toLayer)
{
    return RegionPathCost(x, y, layer, toX, toY, toLayer, kRouteNoSubstitute);
}

} // namespace

// Without a starting region there is nothing to test against, so the answer is yes, even for a
// null target. Otherwise the target counts as reachable when one of the cells around it lies in a
// region connected to the start.
int32_t CAIPlayer::IsTargetReachable(CGameObject* target, CPathRegion* region)
{
    if (!region)
        return 1;
    if (!target)
        return 0;
    const int32_t x = target->GetCellX(), y = target->GetCellY(), layer = target->GetLayer();
    auto reaches = [&](int32_t cx, int32_t cy) {
        CPathRegion* here = GetCellRegion(cx, cy, layer, 0);
        // A cell without a region proves nothing and the next one is tried. A region that failed
        // before is skipped, which saves repeating the route search for every building standing
        // there.
        if (!here || unconnectedRegions.count(here))
            return false;
        if (here == region || FindRegionRoute(region, here) != 0)
            return true;
        unconnectedRegions.insert(here);
        return false;
    };
    // The probes form a cross, not a square: for a target at (50, 40) they are x 47 to 52 on row
    // 40, then y 37 to 42 on column 50.
    for (int32_t cx = x - 3; cx <= x + 2; ++cx)
        if (reaches(cx, y))
            return 1;
    for (int32_t cy = y - 3; cy <= y + 2; ++cy)
        if (reaches(x, cy))
            return 1;
    return 0;
}

// Choices go from most to least specific: the script's targets or kinds, then building types 1 and
// 2, then the first building in the list. Null means that nothing passed.
CGameObject* CAIPlayer::FindAttackTarget(CWorldPlayer& enemyPart, CPathRegion* region, bool demandReach)
{
    auto passes = [&](CGameObject* target) {
        // Demanding reach with a null region rejects every target, although IsTargetReachable
        // alone would accept it. DecideAttack relies on its second, undemanding call in that case.
        return target && (!demandReach || (region && IsTargetReachable(target, region)));
    };
    CObjectArray* buildings = *enemyPart.GetBuildingList();
    if (buildings)
        DropDeadObjects(*buildings);
    // The explicit targets count only while no kinds are set. Dead ones are removed from the
    // front, and just the first live one is tried; if it fails, the choice falls through to the
    // buildings.
    if (targetKinds.IsEmpty()) {
        while (!targets.IsEmpty() && !IsLive(targets[0]))
            RemoveObjectAt(targets, 0);
        if (!targets.IsEmpty())
            if (auto* target = dynamic_cast<CGameObject*>(targets[0]); passes(target))
                return target;
    } else if (buildings) {
        // The order of the kinds outranks the order of the buildings: a passing building of the
        // first kind wins wherever it stands in the list.
        for (uint32_t kind : targetKinds)
            for (CRefPersistentObject* entry : *buildings)
                if (IsBuildingOfType(entry, kind) && passes(static_cast<CGameObject*>(entry)))
                    return static_cast<CGameObject*>(entry);
    }
    if (!buildings)
        return nullptr;
    // Only the first live building of each type is tried; the break moves on to the next type even
    // when that building failed the reach test.
    for (uint32_t type : {1u, 2u})
        for (CRefPersistentObject* entry : *buildings)
            if (IsBuildingOfType(entry, type)) {
                if (passes(static_cast<CGameObject*>(entry)))
                    return static_cast<CGameObject*>(entry);
                break;
            }
    if (!buildings->IsEmpty())
        if (auto* first = dynamic_cast<CGameObject*>((*buildings)[0]); passes(first))
            return first;
    return nullptr;
}

void CAIPlayer::DecideAttack()
{
    LogAIStep(*this, "DecideAttack");
    if ((features & kAIAttack) == 0)
        return;
    ChooseEnemy();
    FireLongRangeWeapons();
    CWorldPlayer* enemyPart = FindEnemyPart();
    CPlayer* self = GetOwnerPlayer();
    if (!enemyPart || !self)
        return;

    const bool allOut = (features & kAIAllOutAttack) != 0;
    // An all-out attack halves the wanted sizes, rounding down: a size of 9 is met by 4 units.
    const int32_t k = allOut ? 2 : 1;
    // Nearly full armies attack regardless of platoon sizes: with a limit of 50, fewer than 5 free
    // places force the launch.
    const bool force = self->unitsLimitEnabled && self->GetUnitsLimitLeft() < self->unitsLimit / 10;
    // Target sizes are kept ground, flying, water.
    auto groupReady = [&](int32_t group, int32_t size) {
        CPlatoon* first = FirstPlatoon(groups[group]);
        return first && first->GetUnitCount() >= platoonSizes[size] / k;
    };
    const bool ready = groupReady(kGround, 0) || groupReady(kWater, 2) || groupReady(kFlying, 1);
    // A ready group launches on one draw in eight. The draw is skipped when the launch is forced,
    // all-out or not ready, and moving it would shift the numbers later callers of the shared
    // generator get.
    const bool launch = force || (ready && (allOut || (GameRandom() & 7) == 0));

    if (launch) {
        // The set remembers regions cut off from one particular start, so results from an earlier
        // position of the ground group must not survive.
        unconnectedRegions.clear();
        CPathRegion* region = nullptr;
        if (CPlatoon* lead = FirstPlatoon(groups[kGround]); lead && lead->GetUnitCount() > 0)
            region = GetCellRegion(lead->GetLeaderCellX(), lead->GetLeaderCellY(), lead->GetLeaderLayer(), 0);
        // A reachable target is preferred. If there is none, or no ground platoon gives a region,
        // any target will do.
        CGameObject* target = FindAttackTarget(*enemyPart, region, true);
        if (!target)
            target = FindAttackTarget(*enemyPart, region, false);
        if (!target)
            if (CObjectArray* units = *enemyPart->GetUnitList()) {
                while (!units->IsEmpty() && !IsLive((*units)[0]))
                    RemoveObjectAt(*units, 0);
                if (!units->IsEmpty())
                    target = dynamic_cast<CGameObject*>((*units)[0]);
            }
        if (target) {
            COrder* order = COrder::COrderWithCode(7);
            order->args[0] = uint8_t(target->GetCellX());
            order->args[1] = uint8_t(target->GetCellY());
            order->args[2] = uint8_t(target->GetLayer());
            OrderGroups(*this, {kGround, kWater, kFlying}, order, true);
            attackPoint[0] = int16_t(target->GetCellX());
            attackPoint[1] = int16_t(target->GetCellY());
            attackPoint[2] = int16_t(target->GetLayer());
            if (allOut)
                OrderGroups(*this, {kGroundReserve, kWaterReserve, kFlyingReserve}, order, true);
            order->Release();
            LogAIStep(*this, "Attack(%d,%d,%d)", attackPoint[0], attackPoint[1], attackPoint[2]);
        }
        // The all-out request is used up by a launch, even one that found no target.
        features &= ~uint32_t(kAIAllOutAttack);
    }
    FollowUpGroundGroup();
}

// Platoon scripts read code 62 as "press on toward the attack point" and 63 as "stay by the base".
void CAIPlayer::FollowUpGroundGroup()
{
    // Staying by the base is the answer unless a leader with units and a stored attack point both
    // exist.
    uint16_t code = 63;
    CPlatoon* lead = FirstPlatoon(groups[kGround]);
    if (lead && lead->GetUnitCount() > 0 && attackPoint[0] != kNoPoint) {
        const int32_t x = lead->GetLeaderCellX(), y = lead->GetLeaderCellY(), layer = lead->GetLeaderLayer();
        int32_t baseX = 0, baseY = 0, baseLayer = 0;
        GetBaseCentre(baseX, baseY, baseLayer);
        const int32_t toTarget = PathDistance(x, y, layer, attackPoint[0], attackPoint[1], attackPoint[2]);
        const int32_t toBase = PathDistance(x, y, layer, baseX, baseY, baseLayer);
        // The leader must also be clear of the base: offsets (4, 2, 0) give 5 and keep code 63,
        // while (5, 2, 0) give 6 and allow 62.
        if (toTarget < toBase && ApproximateDistance(x - baseX, y - baseY, layer - baseLayer) > 5)
            code = 62;
    }
    if (groups[kGround].IsEmpty())
        return;
    COrder* order = COrder::COrderWithCode(code);
    OrderGroups(*this, {kGround}, order, false);
    order->Release();
}

void CAIPlayer::FireLongRangeWeapons()
{
    if ((features & kAILongRangeWeapons) == 0)
        return;
    ChooseEnemy();
    CWorldPlayer* enemyPart = FindEnemyPart();
    if (!enemyPart)
        return;
    const int32_t mode = GetSessionTables().gameMode;
    for (uint32_t serial = 0; serial < 4; ++serial) {
        CBuilding* building = FindBuildingByKey(kLongRangeKey + serial);
        // Serials can have gaps after losses, so a missing building does not end the loop.
        if (!building)
            continue;
        CGameObject* target = FindAttackTarget(*enemyPart, nullptr, false);
        if (!target)
            return;
        uint16_t code = 248;
        // Race 3 buildings fire only in work state 37 and need an order that fits the game mode;
        // the other races use 248 in every mode.
        if (GetRace() == 3) {
            if (building->GetWorkState() != 37)
                continue;
            // Single-player games and network games fire through different orders.
            if (mode == kModeCampaign || mode == kModeSkirmish)
                code = 264;
            else if (mode == kModeNetwork)
                code = 265;
            else
                continue;
        }
        COrder* order = COrder::COrderWithCode(code);
        order->args[0] = uint8_t(target->GetCellX());
        order->args[1] = uint8_t(target->GetCellY());
        // The holder keeps the building in existence until its own order has finished running.
        CObjectHolder held(building);
        building->ExecuteOrder(order);
        order->Release();
    }
}
