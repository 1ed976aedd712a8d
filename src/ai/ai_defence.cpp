// Base defence: whoever hit the side's buildings, harvesters or builders, or stands by its buildings, is listed
// and the reserve platoons are sent at the first of them. Also the defence buildings the base keeps and the
// weapon refit of buildings.
#include "ai/ai_player.h"

#include "buildings/building.h"
#include "objects/active.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"

#include <vector>

namespace {

// ManageDefenceBuildings draws a kind as this value plus GameRandom() % 6, and that 6 is the
// length of the range 17 to 22. Moving either bound means changing the divisor and the weighted
// count there too.
constexpr int32_t kFirstDefenceKind = 17;
constexpr int32_t kLastDefenceKind = 22;
constexpr uint32_t kNoRefitClass = 0x802;

bool IsLiveActive(CGameObject* object)
{
    return object && IsLive(object) && dynamic_cast<CActive*>(object) != nullptr;
}

// Live objects of a list, each held while the step works on it.
std::vector<CObjectHolder> Snapshot(CObjectArray* list)
{
    std::vector<CObjectHolder> held;
    if (!list)
        return held;
    // Dead entries are removed from the caller's own list, not just left out of the copy, so
    // calling this shrinks the list it is given.
    DropDeadObjects(*list);
    for (CRefPersistentObject* entry : *list)
        held.emplace_back(entry);
    return held;
}

// The order goes to every live unit of every platoon the filter takes.
template <class Filter> void OrderPlatoonUnits(const CObjectArray& platoons, COrder* order, Filter take)
{
    // Units are gathered and held before the first order goes out, so an order that changes a
    // platoon's members cannot upset the walk over them.
    std::vector<CObjectHolder> units;
    for (CRefPersistentObject* entry : platoons)
        if (auto* platoon = dynamic_cast<CPlatoon*>(entry); platoon && take(*platoon))
            for (const PlatoonMember& member : platoon->members)
                if (member.unit && IsLive(member.unit))
                    units.emplace_back(member.unit);
    for (CObjectHolder& unit : units)
        static_cast<CActive*>(unit.Get())->ExecuteOrder(order);
}

} // namespace

// Keeps the list free of duplicates and in order of discovery. The order matters because
// DefendBase sends its units at entry 0.
void CAIPlayer::ListAttacker(CGameObject* attacker)
{
    if (FindObject(lists[kAttackers], attacker) < 0)
        AppendObject(lists[kAttackers], attacker);
}

// With 0 the attacker list is rebuilt from scratch. With a non-zero argument earlier entries stay
// in front of new ones, and the ordinary ground platoons are called up along with the reserve.
void CAIPlayer::DefendBase(int32_t destroyedBuilding)
{
    LogAIStep(*this, "DefendBase(%d)", destroyedBuilding);
    if ((features & kAIBaseDefence) == 0 || !worldPlayer)
        return;
    if (destroyedBuilding == 0)
        lists[kAttackers].SetSize(0);
    CPlayer* self = GetOwnerPlayer();
    for (CObjectHolder& held : Snapshot(*worldPlayer->GetBuildingList())) {
        auto* building = dynamic_cast<CGameObject*>(held.Get());
        if (!building)
            continue;
        // Runs before the last attacker is looked at, so enemies standing beside this building are
        // listed ahead of the one that hit it.
        DefendNear(building);
        CGameObject* attacker = building->GetLastAttacker();
        if (!IsLiveActive(attacker))
            continue;
        // Reached only for a building with a live attacker, since the check above skips the
        // others. A newest type of -1, or one equal to the present type, means there is nothing to
        // upgrade to.
        if ((controls & kAIUpgradeBuildings) && self && self->GetTechnology())
            if (const int32_t newest = self->GetTechnology()->FindAvailableType(building->GetTypeId());
                newest != -1 && newest != building->GetTypeId())
                if (CWorldPlayer* part = building->GetPlayer()) {
                    COrder* order = COrder::COrderWithCode(284);
                    order->value = newest;
                    order->SetTarget(building);
                    part->ExecuteCommand(order);
                    order->Release();
                }
        ListAttacker(attacker);
    }
    // These lists come after the buildings, so an attacker of a harvester or builder becomes the
    // target only when nothing was listed before it.
    for (int32_t list : {kHarvesters, kBuilders})
        for (CObjectHolder& held : Snapshot(&lists[list]))
            if (auto* unit = dynamic_cast<CGameObject*>(held.Get()))
                if (CGameObject* attacker = unit->GetLastAttacker(); IsLiveActive(attacker))
                    ListAttacker(attacker);

    if (!lists[kAttackers].IsEmpty()) {
        COrder* order = COrder::COrderWithCode(8);
        order->SetTarget(dynamic_cast<CGameObject*>(lists[kAttackers][0]));
        // A computer side answers only while it has a ground reserve: with that group empty, the
        // kGround platoons are not sent either, even after a building was destroyed. On other
        // sides only platoons flagged platoonHQDefense get the order, so the rest stay under their
        // player's control.
        if (IsComputerSide()) {
            if (!groups[kGroundReserve].IsEmpty()) {
                OrderPlatoonUnits(groups[kGroundReserve], order, [](CPlatoon&) { return true; });
                if (destroyedBuilding)
                    OrderPlatoonUnits(groups[kGround], order, [](CPlatoon&) { return true; });
            }
        } else if (CObjectArray* platoons = *worldPlayer->GetPlatoonList()) {
            OrderPlatoonUnits(*platoons, order,
                              [](CPlatoon& platoon) { return (platoon.platoonFlags & platoonHQDefense) != 0; });
        }
        order->Release();
    }

    const CPointArray& guards = points[kGuardPoints];
    // Guard point i goes to reserve platoon i + 1, so platoon 0 is never tied to a point. With
    // three points and three platoons, points 0 and 1 go to platoons 1 and 2 and point 2 stays
    // unmanned. This runs whether or not an attacker was listed.
    for (int32_t i = 0; i < guards.GetSize() && i + 1 < groups[kGroundReserve].GetSize(); ++i)
        if (auto* platoon = dynamic_cast<CPlatoon*>(groups[kGroundReserve][i + 1])) {
            COrder* order = COrder::COrderWithCode(7);
            order->args[0] = uint8_t(guards[i].x);
            order->args[1] = uint8_t(guards[i].y);
            order->args[2] = uint8_t(guards[i].z);
            // Keeps the platoon alive until ReceiveOrder has returned, even if handling the order
            // drops it from its group.
            CObjectHolder held(platoon);
            platoon->ReceiveOrder(order);
            order->Release();
        }
}

// Looks at the cells within two of the building's footprint, lists the enemy units found there
// and, if the side may, asks for one defence building at the spot.
void CAIPlayer::DefendNear(CGameObject* building)
{
    auto* mapObject = dynamic_cast<CMapObject*>(building);
    CPlayer* self = GetOwnerPlayer();
    if (!mapObject || !self)
        return;
    const int32_t cx = building->GetCellX(), cy = building->GetCellY();
    // The footprint window reaches 3 cells left and up, 2 right and down; the block around it 2 more each way.
    constexpr int32_t kReach = 5, kSpan = 2 * kReach;
    // Offsets dx + bx run from -5 to 4, so adding kReach gives indices 0 to 9, which just fit
    // kSpan. A wider footprint window or block needs a larger kReach.
    bool seen[kSpan][kSpan] = {};
    bool found = false;
    for (int32_t dy = -3; dy <= 2; ++dy)
        for (int32_t dx = -3; dx <= 2; ++dx) {
            if (!mapObject->IsInFootprintMask(dx, dy))
                continue;
            for (int32_t by = -2; by <= 2; ++by)
                for (int32_t bx = -2; bx <= 2; ++bx) {
                    const int32_t ox = dx + bx + kReach, oy = dy + by + kReach;
                    if (seen[oy][ox])
                        continue;
                    // Blocks around neighbouring footprint cells overlap in 20 of their 25 cells.
                    // Marking the cell before the query means it is looked up once per call.
                    seen[oy][ox] = true;
                    CMapObject* inCell = nullptr;
                    GetFirstObjectInCell(cx + dx + bx, cy + dy + by, 0, inCell);
                    // The query answers with a reference of the caller's.
                    CObjectHolder held(inCell);
                    // The holder has its own reference by now, so this gives back only the one
                    // from the query and the object stays valid for the rest of the pass.
                    if (inCell)
                        inCell->Release();
                    auto* first = dynamic_cast<CActive*>(inCell);
                    CWorldPlayer* part = first ? first->GetPlayer() : nullptr;
                    CPlayer* player = part ? part->GetOwner() : nullptr;
                    if (!player || (player->sideMask & self->enemies) == 0)
                        continue;
                    ListAttacker(first);
                    found = true;
                }
        }
    // Attackers are listed whatever the controls say; kAIDefendAttacked decides only about the
    // extra building.
    if (!found || (controls & kAIDefendAttacked) == 0)
        return;
    for (int32_t kind = kFirstDefenceKind; kind <= kLastDefenceKind; ++kind)
        if (IsKindBuildable(kind)) {
            AddBuildTask(kind, kind, cx, cy, 0);
            return;
        }
}

void CAIPlayer::ManageDefenceBuildings()
{
    LogAIStep(*this, "DefenceBuildings");
    if ((features & kAIDefenceBuildings) == 0 || !worldPlayer)
        return;
    // Kinds 18, 19 and 20 weigh double, so one of them stands for two of the others.
    const int32_t weighted = CountBuildingsOfKind(17) +
                             2 * (CountBuildingsOfKind(18) + CountBuildingsOfKind(19) + CountBuildingsOfKind(20)) +
                             CountBuildingsOfKind(21) + CountBuildingsOfKind(22);
    CObjectArray* buildings = *worldPlayer->GetBuildingList();
    if (buildings)
        DropDeadObjects(*buildings);
    // Aims at a weight of half the building count: with 20 buildings a weight of 9 asks for more
    // and 10 does not. With no buildings the test is 0 >= 0 and nothing is asked for.
    if (2 * weighted >= (buildings ? buildings->GetSize() : 0))
        return;
    const int32_t drawn = kFirstDefenceKind + GameRandom() % 6;
    if (IsKindBuildable(drawn)) {
        AddBuildTask(drawn);
        return;
    }
    // The drawn kind cannot be built, so the lowest buildable one is taken instead.
    for (int32_t kind = kFirstDefenceKind; kind <= kLastDefenceKind; ++kind)
        if (IsKindBuildable(kind)) {
            AddBuildTask(kind);
            return;
        }
}

void CAIPlayer::RefitWeapons()
{
    LogAIStep(*this, "RefitWeapons");
    if (!worldPlayer)
        return;
    for (CObjectHolder& held : Snapshot(*worldPlayer->GetBuildingList()))
        if (auto* building = dynamic_cast<CGameObject*>(held.Get()))
            RefitBuilding(building);
}

void CAIPlayer::RefitBuilding(CGameObject* building)
{
    CPlayer* self = GetOwnerPlayer();
    CAIAnalysis* analysis = self ? self->analysis : nullptr;
    if (!building || !IsLive(building) || !analysis || !worldPlayer)
        return;
    const uint32_t key = GetBuildKey(building);
    for (int32_t slot = 0; slot < 4; ++slot) {
        // Parity of the slot plus both halves of the key. For key 0x110002, slot 0 gives 0 + 17 +
        // 2 = 19, odd, and slot 1 gives 20, even, so neighbouring slots and successive buildings
        // of a kind alternate their preference.
        const bool preferOdd = ((uint32_t(slot) + (key >> 16) + (key & 0xFFFF)) & 1) != 0;
        const auto [first, second] = analysis->ChooseWeapons(building, slot, preferOdd);
        CGameObject* current = building->GetEquipment(slot);
        CGameObject* mounted = current ? current->GetEquipment(0) : nullptr;
        if ((current && current->GetClassId() == kNoRefitClass) || (mounted && mounted->GetClassId() == kNoRefitClass))
            continue;
        const int32_t currentType = current ? current->GetTypeId() : -1;
        const int32_t mountedType = mounted ? mounted->GetTypeId() : -1;
        const bool newMounted = second != -1 && second != mountedType;
        COrder* order = COrder::COrderWithCode(283);
        order->args[1] = uint8_t(slot);
        // The first weapon stays as it is, either because none was chosen or because it is already
        // fitted. Only a new mounted part can still justify an order.
        if (first == -1 || first == currentType) {
            if (!newMounted) {
                // The order was created before it was known to be needed, so this way out has to
                // release it as well.
                order->Release();
                continue;
            }
            order->args[0] = 2;
            order->typeId = second;
        } else {
            // args[0] tells which parts change: 1 the first type only, 2 the mounted one only, 3
            // both. With 1, secondTypeId is still filled in and may be -1 or the type already
            // mounted.
            order->args[0] = newMounted ? 3 : 1;
            order->typeId = first;
            order->secondTypeId = second;
        }
        order->SetTarget(building);
        worldPlayer->ExecuteCommand(order);
        order->Release();
    }
}
