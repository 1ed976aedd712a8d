// The think schedule: which of the controller's steps run on a tick. All timing comes from the world's tick
// counter, so every machine of a network game runs the same steps on the same tick.
#include "ai/ai_player.h"

#include "objects/active.h"
#include "players/object_list.h"
#include "players/player.h"
#include "script/script_object.h"
#include "vehicles/platoon.h"
#include "world/world.h"

namespace {

constexpr uint32_t kAiThinkPlatoonAttacking = 0x10;

// A role the platoons are filled with: the feature bit, the role, the group pair and the target size slot.
struct FillRole
{
    uint32_t feature;
    int32_t role;
    int32_t group;
    int32_t reserve;
    int32_t size;
};
constexpr FillRole kFillRoles[] = {
    {kAIFillGround, 8, CAIPlayer::kGround, CAIPlayer::kGroundReserve, 0},
    {kAIFillWater, 13, CAIPlayer::kWater, CAIPlayer::kWaterReserve, 2},
    {kAIFillFlying, 11, CAIPlayer::kFlying, CAIPlayer::kFlyingReserve, 1},
};

// The target sizes are kept ground, flying, water.
int32_t TargetSize(const CAIPlayer& ai, int32_t slot)
{
    return ai.platoonSizes[slot];
}

} // namespace

void CAIPlayer::Think(int32_t)
{
    ++thinkCount;
    if ((features & kAIRuns) == 0)
        return;
    if (features & kAIReinitialise)
        Reinitialise();
    if (IsComputerSide()) {
        if (features & kAIThinkStep)
            ThinkStep();
        return;
    }
    CWorld* world = GetWorld();
    if (!world)
        return;
    switch (uint32_t(world->tickCounter) % 200) {
    case 25:
        DefendBase(0);
        break;
    case 75:
        if (features & kAIRefitWeapons)
            RefitWeapons();
        break;
    case 125:
        if ((status & kAIEconomyRunning) && (features & kAIResearchCentres))
            KeepResearchCentres();
        if (features & kAIResearch)
            ChooseResearch();
        break;
    case 175:
        if (features & kAIHumanDesigns)
            RefreshDesigns(-1);
        break;
    default:
        break;
    }
}

void CAIPlayer::ThinkStep()
{
    CWorld* world = GetWorld();
    if (!world || !worldPlayer)
        return;
    const uint32_t w = uint32_t(world->tickCounter);

    // Units the level placed before the game started are registered once, after they have settled.
    if ((controls & kAIRegisterUnits) && w >= 3) {
        controls &= ~uint32_t(kAIRegisterUnits);
        if (CObjectArray* units = *worldPlayer->GetUnitList()) {
            DropDeadObjects(*units);
            std::vector<CObjectHolder> snapshot;
            for (CRefPersistentObject* unit : *units)
                snapshot.emplace_back(unit);
            for (CObjectHolder& unit : snapshot)
                if (auto* object = dynamic_cast<CGameObject*>(unit.Get()); object && IsLive(object))
                    OnUnitAdded(object, static_cast<CGameObject*>(nullptr));
        }
        RefreshDesigns(-1);
    }
    if (features & kAIResizeGroups) {
        features &= ~uint32_t(kAIResizeGroups);
        for (int32_t g = 0; g < kGroups; ++g)
            ResizePlatoonGroup(g, kDefaultGroupSizes[g]);
    }
    // The script runs first, so that orders deferred by the last tick's events go out after it.
    if (script) {
        LogAIStep(*this, "Script");
        script->RunState();
    }
    RunDeferredOrders();

    const bool economy = (status & kAIEconomyRunning) != 0;
    if (w % 200 == 25)
        DefendBase(0);
    if (attackPeriod > 0 && w % uint32_t(attackPeriod) == 50)
        DecideAttack();
    if (w % 200 == 65 && economy && (features & kAIRefitWeapons))
        RefitWeapons();
    if (w % 200 == 10)
        ManageResources();
    if (w % 20 == 5)
        ProcessProductionRequests();
    if (w % 200 == 125 && economy)
        ManageSupply();
    if (w % 200 == 150 && economy) {
        if (features & kAIResearchCentres)
            KeepResearchCentres();
        if (features & kAIResearch)
            ChooseResearch();
    }
    if (w % 200 == 175) {
        ManageBuilders();
        ManageRoleTwelveUnits();
        ManageScouts();
        ManagePower();
        ManageLongRangeWeapons();
    }
    if (w % 200 == 185)
        ManageFactories();
    if (w % 20 == 10)
        ExecuteBuildList();
    if (w % 200 == 198 && economy)
        ManageDefenceBuildings();
    FillPlatoons();
    if (w % 20 == 15)
        OrderSupportUnits(3);
    else if (w % 20 == 8)
        OrderSupportUnits(4);
    if (w % 400 == 191) {
        RefreshDesigns(8);
        RefreshDesigns(13);
        RefreshDesigns(11);
    }
}

int32_t CAIPlayer::CountQueued(int32_t role, bool& requested) const
{
    int32_t queued = 0;
    for (const AIProductionEntry& entry : orderedProductions)
        queued += entry.role == role;
    requested = false;
    for (const AIProductionRequest& request : productionRequests)
        if (request.role == role) {
            ++queued;
            requested = true;
        }
    return queued;
}

void CAIPlayer::AppendRequest(int32_t value, int32_t role)
{
    productionRequests.Add(AIProductionRequest{value, role});
    LogAIStep(*this, "Request(%d)", role);
}

void CAIPlayer::FillPlatoons()
{
    if ((status & kAIEconomyRunning) == 0)
        return;
    for (const FillRole& fill : kFillRoles) {
        if ((features & fill.feature) == 0 || !HasDesign(fill.role))
            continue;
        const int32_t target = TargetSize(*this, fill.size);
        int32_t needed = 0;
        for (int32_t group : {fill.group, fill.reserve})
            for (CRefPersistentObject* entry : groups[group])
                if (auto* platoon = dynamic_cast<CPlatoon*>(entry);
                    platoon && (platoon->platoonFlags & kAiThinkPlatoonAttacking) == 0)
                    needed += target - platoon->GetUnitCount();
        bool requested = false;
        if (CountQueued(fill.role, requested) < needed && !requested)
            AppendRequest(-1, fill.role);
    }
}

void CAIPlayer::OrderSupportUnits(int32_t role)
{
    if ((features & kAISupportUnits) == 0 || (status & kAIEconomyRunning) == 0 || !HasDesign(role))
        return;
    // A new support unit of either role joins only a platoon that has neither kind (AssignSupportMask6). Counting
    // the platoons that lack just this role's kind ordered units for platoons with the other kind, which then
    // stood unplaced at the factory for good, one after another, until they walled its exit in.
    int32_t lacking = 0;
    for (CRefPersistentObject* entry : groups[IsAirGroupDesign(role) ? kFlying : kGround])
        if (auto* platoon = dynamic_cast<CPlatoon*>(entry); platoon && platoon->GetUnitCount() > 0 &&
                                                            !PlatoonHasSupport(*platoon, 4) &&
                                                            !PlatoonHasSupport(*platoon, 2))
            ++lacking;
    bool requested = false, otherRequested = false;
    const int32_t queued = CountQueued(role, requested) + CountQueued(role == 3 ? 4 : 3, otherRequested);
    if (queued < lacking && !requested)
        AppendRequest(-1, role);
}

void CAIPlayer::ChooseResearch()
{
    LogAIStep(*this, "ChooseResearch");
    CPlayer* owner = GetOwnerPlayer();
    if (CAIAnalysis* analysis = owner ? owner->GetAIAnalysis() : nullptr)
        analysis->ChooseResearch();
}
