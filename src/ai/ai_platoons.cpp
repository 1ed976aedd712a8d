// Platoon groups of a computer side: which platoon a new unit joins, support units spread over the platoons,
// and the groups' sizes.
#include "ai/ai_player.h"

#include "objects/active.h"
#include "objects/par_database.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"

namespace {

constexpr uint32_t kAiPlatoonsPlatoonAttacking = 0x10;
// Platoons at this count are passed over too, so a caller's limit above it has no effect.
constexpr int32_t kPlatoonUnitLimit = 100000;
constexpr int32_t kMaxPlatoonsInGroup = 31;
constexpr int kSupportMaskWord = 19; // of the support equipment's type record

// The support bits of the unit's first equipment.
int32_t SupportMaskOf(CGameObject* unit)
{
    // A null unit and an empty first slot both give 0, so the assigners' bit tests fail and they
    // return 0.
    CGameObject* equipment = unit ? unit->GetEquipment(0) : nullptr;
    return equipment ? ParDatabase().GetRecordWord(equipment->GetTypeId(), kSupportMaskWord) : 0;
}

bool IsAttacking(const CPlatoon& platoon)
{
    return (platoon.platoonFlags & kAiPlatoonsPlatoonAttacking) != 0;
}

} // namespace

// The mask is compared as a whole value, not bit by bit: 8 asks for mode 3, 4 for mode 2 and
// anything else, 2 included, for mode 1. A combined mask such as 6 would ask about mode 1 alone,
// so test one bit per call.
bool PlatoonHasSupport(CPlatoon& platoon, int32_t mask)
{
    switch (mask) {
    case 8:
        return platoon.HasEquipmentMode3() != 0;
    case 4:
        return platoon.HasEquipmentMode2() != 0;
    default:
        return platoon.HasEquipmentMode1() != 0;
    }
}

int32_t CAIPlayer::SumPlatoonUnits(int32_t group) const
{
    if (group < 0 || group >= kGroups)
        return 0;
    int32_t sum = 0;
    for (CRefPersistentObject* entry : groups[group])
        if (auto* platoon = dynamic_cast<CPlatoon*>(entry))
            sum += platoon->GetUnitCount();
    return sum;
}

// Returns an index into the group's list, or -1 when nothing qualifies. Within a pass the last
// platoon that has units wins, and an empty one is taken only if no manned one has room. With
// counts 0, 3, 5, 0, a limit of 5 and none attacking, index 2 is full and the answer is 1.
int32_t CAIPlayer::ChoosePlatoon(int32_t group, int32_t limit)
{
    if (group < 0 || group >= kGroups)
        return -1;
    const CObjectArray& platoons = groups[group];
    // One entry that is not a platoon rules out the whole group. The static casts below and in
    // AddToPlatoonGroup rely on this check.
    for (int32_t i = 0; i < platoons.GetSize(); ++i)
        if (!dynamic_cast<CPlatoon*>(platoons[i]))
            return -1;
    // Attacking platoons are considered only when no other has room, so even an empty idle platoon
    // comes before a manned attacking one.
    for (const bool skipAttacking : {true, false}) {
        int32_t firstQualifying = -1, lastManned = -1;
        for (int32_t i = 0; i < platoons.GetSize(); ++i) {
            auto* platoon = static_cast<CPlatoon*>(platoons[i]);
            const int32_t count = platoon->GetUnitCount();
            if (count >= limit || count >= kPlatoonUnitLimit || (skipAttacking && IsAttacking(*platoon)))
                continue;
            if (firstQualifying == -1)
                firstQualifying = i;
            if (count > 0)
                lastManned = i;
        }
        if (firstQualifying != -1)
            return lastManned != -1 ? lastManned : firstQualifying;
    }
    return -1;
}

void CAIPlayer::JoinPlatoon(CGameObject* unit, CPlatoon* platoon)
{
    if (auto* active = dynamic_cast<CActive*>(unit))
        active->JoinPlatoon(platoon, 1);
}

void CAIPlayer::AddToPlatoonGroup(int32_t group, int32_t reserve, CGameObject* unit, int32_t targetSize)
{
    if (!unit)
        return;
    const int32_t g = ChoosePlatoon(group, targetSize), r = ChoosePlatoon(reserve, targetSize);
    // An index other than -1 also proves its group number in range, which the list accesses below
    // depend on.
    if (g == -1 && r == -1)
        return;
    CPlatoon* inGroup = g == -1 ? nullptr : static_cast<CPlatoon*>(groups[group][g]);
    CPlatoon* inReserve = r == -1 ? nullptr : static_cast<CPlatoon*>(groups[reserve][r]);
    // The platoon with fewer units gets the newcomer, and a tie goes to the reserve: 1 against 2
    // picks the group, 2 against 2 the reserve.
    CPlatoon* chosen = !inReserve                                            ? inGroup
                       : !inGroup                                            ? inReserve
                       : inGroup->GetUnitCount() < inReserve->GetUnitCount() ? inGroup
                                                                             : inReserve;
    JoinPlatoon(unit, chosen);
    chosen->ArrangeInGrid();
    // Assembly points pair with platoons by index in the group. A platoon from the reserve has no
    // such point, and the order goes to the new unit alone.
    const CPointArray& assemble = points[kAssemblePoints];
    if (chosen == inGroup && g < assemble.GetSize()) {
        COrder* order = COrder::COrderWithCode(7);
        // The arguments keep 8 bits, so coordinates must lie in 0 to 255; 300 would arrive as 44.
        order->args[0] = uint8_t(assemble[g].x);
        order->args[1] = uint8_t(assemble[g].y);
        order->args[2] = uint8_t(assemble[g].z);
        if (auto* active = dynamic_cast<CActive*>(unit))
            active->ExecuteOrder(order);
        order->Release();
    }
}

int32_t CAIPlayer::AssignSupportMask8(CGameObject* unit, int32_t group, int32_t reserve)
{
    if ((SupportMaskOf(unit) & 8) == 0 || group < 0 || group >= kGroups || reserve < 0 || reserve >= kGroups)
        return 0;
    struct Try
    {
        int32_t which;
        bool needUnits;
        bool skipAttacking;
    };
    // If the group has only an attacking platoon and the reserve only an empty one, both lacking
    // this support, the first two tries fail and the third picks the attacking platoon.
    const Try tries[] = {{group, true, true}, {reserve, true, false}, {group, false, false}, {reserve, false, false}};
    for (const Try& t : tries)
        for (CRefPersistentObject* entry : groups[t.which]) {
            auto* platoon = dynamic_cast<CPlatoon*>(entry);
            if (!platoon || PlatoonHasSupport(*platoon, 8) || (t.needUnits && platoon->GetUnitCount() == 0) ||
                (t.skipAttacking && IsAttacking(*platoon)))
                continue;
            JoinPlatoon(unit, platoon);
            return 1;
        }
    return 0;
}

int32_t CAIPlayer::AssignSupportMask6(CGameObject* unit, int32_t group, int32_t reserve)
{
    if ((SupportMaskOf(unit) & 6) == 0 || group < 0 || group >= kGroups || reserve < 0 || reserve >= kGroups)
        return 0;
    struct Try
    {
        int32_t which;
        bool needUnits;
        bool skipAttacking;
    };
    // The reserve's manned platoons come first here, unlike for mask 8. Attacking is a bar only in
    // the try for the group's manned platoons.
    const Try tries[] = {{reserve, true, false}, {group, true, true}, {reserve, false, false}, {group, false, false}};
    for (const Try& t : tries)
        for (CRefPersistentObject* entry : groups[t.which]) {
            auto* platoon = dynamic_cast<CPlatoon*>(entry);
            // Either kind of support rules a platoon out, so a unit with bit 4 does not join one
            // that already has bit 2.
            if (!platoon || PlatoonHasSupport(*platoon, 4) || PlatoonHasSupport(*platoon, 2) ||
                (t.needUnits && platoon->GetUnitCount() == 0) || (t.skipAttacking && IsAttacking(*platoon)))
                continue;
            JoinPlatoon(unit, platoon);
            return 1;
        }
    return 0;
}

void CAIPlayer::ResizePlatoonGroup(int32_t group, int32_t count)
{
    if (group < 0 || group >= kGroups || count < 0 || count > kMaxPlatoonsInGroup || !worldPlayer || !IsComputerSide())
        return;
    CObjectArray& platoons = groups[group];
    // Trimming from the end keeps the indices of the remaining platoons, and with them their
    // assembly points.
    while (platoons.GetSize() > count) {
        const int32_t last = platoons.GetSize() - 1;
        if (auto* platoon = dynamic_cast<CPlatoon*>(platoons[last]))
            worldPlayer->RemovePlatoon(platoon);
        // Runs for an entry that is not a platoon as well, since the loop ends only when the list
        // shrinks.
        RemoveObjectAt(platoons, last);
    }
    while (platoons.GetSize() < count) {
        auto* platoon = new CPlatoon;
        int32_t lookType = 0, lookNumber = 0;
        worldPlayer->ChooseNewPlatoonLook(lookType, lookNumber);
        platoon->SetLook(lookType, lookNumber);
        platoon->AttachScript(1);
        platoon->SetPlayer(worldPlayer);
        platoon->flags |= kGameObjectInitialized | kGameObjectInPlay;
        worldPlayer->AddPlatoon(platoon);
        platoons.Add(platoon);
        platoon->Release(); // the group and the part hold it now
    }
}
