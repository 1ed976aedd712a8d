/*
 * Keeps the register of what one side has on one world and drives it tick by tick. The add and
 * remove methods change a list first, then adjust the counters, limits and special roles that
 * depend on it, and after that inform the controller and the player's notifications. The lists are
 * optional pointers, so code that walks one checks for null. Update needs an owner and runs queued
 * orders, day phase, platoons, talks and the controller in that order. ForgetWorld cuts ties to a
 * single world, while ClearLists empties the registers.
 */
#include "players/world_player.h"

#include "ai/ai_player.h"
#include "foundation/class_registry.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "objects/interface_services.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_notifications.h"
#include "shell/session_services.h"
#include "sound/sound_handle.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "world/world.h"

#include <utility>

REGISTER_CLASS(CWorldPlayer, CWorldPlayer::kClassId);

namespace {

// Index of the type record word holding a building's kind. Below, kind 8 takes over waiting supply
// requests, 28 becomes the owner's space station and 29 can become the transport centre.
constexpr int kBuildingTypeWord = 31;

// Returns -1 without a building or type record, which matches none of the kinds tested below.
int32_t TypeOfBuilding(const CGameObject* building)
{
    return building && building->GetTypeRecord() ? building->GetTypeRecord()->Word(kBuildingTypeWord) : -1;
}

// Compares as signed values. AssignBuildingNumber and ReleaseBuildingNumber cast the same way and
// must keep agreeing with this order.
bool LessDword(const uint32_t& a, const uint32_t& b)
{
    return int32_t(a) < int32_t(b);
}

// Goes by the world of the object's player part, not by its position; null when the object has no
// part.
CWorld* WorldOfPart(CRefPersistentObject* object)
{
    auto* game = dynamic_cast<CGameObject*>(object);
    CWorldPlayer* part = game ? game->GetPlayer() : nullptr;
    return part ? part->world : nullptr;
}

} // namespace

BuildingNumberPool::BuildingNumberPool() : numbers(&LessDword) {}

int32_t LowestSideIndex(uint16_t mask)
{
    // Mask 0x000C gives 2. An empty mask gives 0, the same answer as a mask with bit 0 set, so
    // callers that care must test for empty themselves.
    for (int i = 0; i < 16; ++i)
        if (mask & (1u << i))
            return i;
    return 0;
}

int32_t SunLevelOfPhase(int32_t phase)
{
    // Rises over phases 71 to 95, stays at 100 up to 180, then falls to 0 at 210. Phase 80 gives
    // 1000 / 25 = 40, and phase 195 gives 1500 / 30 = 50.
    if (phase > 70 && phase <= 95)
        return (100 * phase - 7000) / 25;
    if (phase > 180 && phase <= 210)
        return (100 * (210 - phase)) / 30;
    if (phase > 95 && phase <= 180)
        return 100;
    return 0;
}

CQueuedOrder& CQueuedOrder::operator=(const CQueuedOrder& other)
{
    if (this == &other)
        return *this;
    kind = other.kind;
    // The incoming order gains its reference before the old one loses its own, so an order shared
    // by both entries survives. The copy constructor also comes through here, with order still
    // null.
    if (other.order)
        other.order->AddRef();
    if (COrder* old = std::exchange(order, other.order))
        old->Release();
    objects.SetSize(0);
    for (CRefPersistentObject* object : other.objects)
        objects.Add(object);
    design = other.design;
    return *this;
}

CQueuedOrder::~CQueuedOrder()
{
    if (COrder* old = std::exchange(order, nullptr))
        old->Release();
}

// The controller is built while the fields declared after it are still uninitialised, so the
// CAIPlayer constructor must not read those through the pointer it gets. The destructor releases
// it.
CWorldPlayer::CWorldPlayer() : controller(new CAIPlayer(this)) {}

CWorldPlayer::~CWorldPlayer()
{
    // The view must not keep showing a part that is gone.
    if (CInterfaceServices& services = GetInterfaceServices(); services.GetCurrentPlayer() == this)
        services.SetCurrentPlayer(nullptr);
    buildingNumbers.clear();
    FreeOptional(laserWallTowers);
    if (controller)
        controller->Release();
    if (transportCenter)
        transportCenter->Release();
    orderQueue.clear();
    if (voice)
        voice->Release();
    FreeOptional(units);
    FreeOptional(platoons);
    FreeOptional(constructionSites);
    FreeOptional(addOns);
    FreeOptional(buildings);
    FreeOptional(powerNetworks);
}

void CWorldPlayer::SetInitialized()
{
    // The phase advances every 64 ticks and wraps after 256 steps; tick 6400 gives 100. Storing it
    // here means Update pushes nothing until the phase next changes.
    dayPhase = int32_t((GetSessionTables().tickCounter >> 6) & 255);
}

void CWorldPlayer::SetOwner(CPlayer* player)
{
    owner = player;
    // Clearing the owner leaves the side mask, indexes, friends and voice at their last values.
    if (!player)
        return;
    sideMask = player->sideMask;
    index = colourIndex = LowestSideIndex(sideMask);
    friends = player->friends;
    ChooseVoice();
}

// The local side hears its race's talk set; other sides and unknown races have none.
void CWorldPlayer::ChooseVoice()
{
    CSoundHandle* newVoice = nullptr;
    if (owner && owner->isLocal) {
        // Races 1, 2 and 3 read special values 11, 10 and 12. An id of -1, from an unknown race or
        // from the database, leaves the part without a voice.
        int special = owner->race == 1 ? 11 : owner->race == 2 ? 10 : owner->race == 3 ? 12 : -1;
        int32_t id = special < 0 ? -1 : ParDatabase().GetSpecialValue(special);
        if (id != -1)
            newVoice = CSoundHandle::Acquire(id);
    }
    if (CSoundHandle* old = std::exchange(voice, newVoice))
        old->Release();
}

void CWorldPlayer::SetWorld(CWorld* newWorld, uint8_t role)
{
    world = newWorld;
    // Stays -1 for a null world or one that is in none of the session's four slots.
    worldIndex = -1;
    for (int i = 0; i < 4; ++i)
        if (newWorld && GetSessionTables().worlds[i] == newWorld)
            worldIndex = i;
    worldRole = role;
}

void CWorldPlayer::SetView(CPersistentObject* newView)
{
    view = newView;
    // The owner counts as local according to the latest SetView call on one of its parts.
    // ChooseVoice reads that flag, so it has to run after the view is set.
    if (owner)
        owner->isLocal = newView != nullptr;
}

CPlayerNotifications* CWorldPlayer::Notifications() const
{
    return view ? GetPlayerNotifications() : nullptr;
}

CPlayerNotifications* CWorldPlayer::SideNotifications() const
{
    if (view)
        return GetPlayerNotifications();
    if (owner && owner->isLocal)
        for (CWorldPlayer* part : owner->worldPlayers)
            if (part && part->view)
                return GetPlayerNotifications();
    return nullptr;
}

void CWorldPlayer::MarkUnderAttack()
{
    if (CPlayerNotifications* notifications = SideNotifications())
        notifications->OnAttacked();
}

void CWorldPlayer::InsertObject(CGameObject* unit, int32_t how, int32_t extra, CGameObject* producer)
{
    if (!unit)
        return;
    AppendToOptional(units, unit);
    // Values 0 and 1 of how share a counter; a value outside 0 to 3 counts nothing, though the
    // unit is still listed and announced.
    int32_t word = how == 0 || how == 1 ? CPlayerCounters::kUnitsRegistered
                   : how == 2           ? CPlayerCounters::kUnitsRegistered2
                   : how == 3           ? CPlayerCounters::kUnitsRegistered3
                                        : -1;
    // A unit inserted with how 1 takes no points from the units limit.
    if (how == 0 || how == 2 || how == 3) {
        int32_t cost = GetUnitCost(unit);
        if (owner && owner->unitsLimitEnabled && cost > 0)
            owner->UseUnitsLimit(cost);
    }
    if (word >= 0)
        ++counters.Word(word);
    if (controller)
        controller->OnUnitAdded(unit, producer);
    if (CPlayerNotifications* notifications = SideNotifications())
        notifications->OnUnitChanged(unit, how, extra, producer);
}

void CWorldPlayer::RemoveObject(CGameObject* unit, int32_t how)
{
    if (!unit)
        return;
    // The list may hold the last reference, yet the unit is still needed for its level, cost and
    // the notices, so it is held until the end.
    unit->AddRef();
    if (units) {
        DropDeadObjects(*units);
        ::RemoveObject(*units, unit);
    }
    // Other values of how take the unit off the list without touching the statistics or the units
    // limit.
    if (how >= 0 && how <= 2) {
        if (how == 0) {
            ++counters.Word(CPlayerCounters::kUnitsRemoved0);
            int32_t level = unit->GetExperienceLevel();
            // Levels 0 to 8 have consecutive counters: level 3 adds to kUnitsByLevel + 3. Other
            // levels are left out because they would hit unrelated counters.
            if (level >= 0 && level <= 8)
                ++counters.Word(CPlayerCounters::kUnitsByLevel + level);
        } else {
            ++counters.Word(how == 1 ? CPlayerCounters::kUnitsRemoved1 : CPlayerCounters::kUnitsRemoved2);
        }
        int32_t cost = GetUnitCost(unit);
        if (owner && owner->unitsLimitEnabled && cost > 0)
            owner->ReleaseUnitsLimit(cost);
    }
    if (controller)
        controller->OnUnitRemoved(unit);
    // Removal is announced only while this very part is shown, whereas InsertObject also reports
    // when another part of the local side is on view.
    if (CPlayerNotifications* notifications = Notifications())
        notifications->OnUnitRemoved(unit);
    unit->Release();
}

void CWorldPlayer::AddBuilding(CGameObject* building)
{
    if (!building)
        return;
    AppendToOptional(buildings, building);
    if (CPlayerNotifications* notifications = Notifications())
        notifications->OnBuildingAdded(building);
    int32_t type = TypeOfBuilding(building);
    if (type == 28 && owner)
        owner->SetSpaceStation(building);
    if (type == 8)
        HandWaitingToSupplyCenter(building);
    // Only the first centre to register takes the role by itself; later ones wait for
    // SetTransportCenter or for RemoveBuilding to pick them. The extra reference belongs to
    // transportCenter.
    if (type == 29 && !transportCenter) {
        building->AddRef();
        transportCenter = building;
        MarkCurrentCentre(building, 1);
        // The check on the owner's transporter stops a second one being made when a centre is
        // replaced.
        if (worldRole == 1 && owner && !owner->transporter)
            CreateTransporter(building);
    }
    if (controller)
        controller->OnBuildingAdded(building);
}

void CWorldPlayer::RemoveBuilding(CGameObject* building)
{
    if (!building)
        return;
    // Keeps the building valid through the list removal and the release of transportCenter, as the
    // owner and controller are still told about it afterwards.
    building->AddRef();
    if (buildings) {
        DropDeadObjects(*buildings);
        ::RemoveObject(*buildings, building);
    }
    if (CPlayerNotifications* notifications = Notifications())
        notifications->OnBuildingRemoved(building);
    int32_t type = TypeOfBuilding(building);
    if (type == 28 && owner)
        owner->ClearSpaceStation(building);
    if (type == 29 && building == transportCenter) {
        transportCenter->Release();
        transportCenter = nullptr;
        // The building has already left the list, so the search cannot choose it again. The first
        // live centre inherits the role; if there is none, the pointer stays null.
        if (buildings)
            for (CRefPersistentObject* other : *buildings)
                if (IsLive(other) && TypeOfBuilding(static_cast<CGameObject*>(other)) == 29) {
                    other->AddRef();
                    transportCenter = static_cast<CGameObject*>(other);
                    MarkCurrentCentre(transportCenter, 1);
                    break;
                }
    }
    if (controller)
        controller->OnBuildingRemoved(building);
    building->Release();
}

void CWorldPlayer::AddAddOn(CGameObject* host, CGameObject* building, bool tellController)
{
    AppendToOptional(addOns, building);
    // The controller hears of the add-on only if the caller asks for it and a host is known; the
    // dialog notice goes out either way.
    if (tellController && host && controller)
        controller->OnAddOnAdded(host, building);
    if (CPlayerNotifications* notifications = Notifications())
        notifications->NotifyDialogObjectAdded(building);
}

void CWorldPlayer::RemoveAddOn(CGameObject* building)
{
    RemoveFromOptional(addOns, building, true);
    if (CPlayerNotifications* notifications = Notifications())
        notifications->NotifyDialogObjectRemoved(building);
}

void CWorldPlayer::AddConstructionSite(CGameObject* building)
{
    AppendToOptional(constructionSites, building);
}

void CWorldPlayer::RemoveConstructionSite(CGameObject* building)
{
    RemoveFromOptional(constructionSites, building, true);
}

void CWorldPlayer::AddLaserWallTower(CGameObject* building)
{
    AppendToOptional(laserWallTowers, building);
    if (CPlayerNotifications* notifications = Notifications())
        notifications->NotifyDialogObjectAdded(building);
}

void CWorldPlayer::RemoveLaserWallTower(CGameObject* building)
{
    RemoveFromOptional(laserWallTowers, building, true);
    if (CPlayerNotifications* notifications = Notifications())
        notifications->NotifyDialogObjectRemoved(building);
}

void CWorldPlayer::AddConstructionOrder(CGameObject* issuer, int32_t buildingType, int32_t x, int32_t y,
                                        int32_t quarter)
{
    if (owner)
        owner->AddConstructionOrder(issuer, this, buildingType, x, y, quarter);
}

void CWorldPlayer::AddPowerNetwork(CGameObject* building)
{
    AppendToOptional(powerNetworks, building);
}

void CWorldPlayer::RemovePowerNetwork(CGameObject* building)
{
    RemoveFromOptional(powerNetworks, building, true);
}

void CWorldPlayer::AddPlatoon(CPlatoon* platoon)
{
    if (!platoon)
        return;
    if (!platoons)
        platoons = new CObjectArray;
    int32_t at = platoons->GetSize();
    for (int32_t i = 0; i < platoons->GetSize(); ++i) {
        auto* other = dynamic_cast<CPlatoon*>((*platoons)[i]);
        if (!other)
            continue;
        // Keeps platoons ordered by number, then by unsigned type id. Into numbers 1, 3, 4 a
        // platoon numbered 2 goes at index 1; one equal in both goes behind the existing entry.
        if (platoon->number < other->number ||
            (platoon->number == other->number && uint32_t(platoon->typeId) < uint32_t(other->typeId))) {
            at = i;
            break;
        }
    }
    platoons->InsertAt(at, platoon);
    if (CPlayerNotifications* notifications = Notifications())
        notifications->OnPlatoonAdded(platoon);
}

void CWorldPlayer::RemovePlatoon(CPlatoon* platoon)
{
    RemoveFromOptional(platoons, platoon, true);
    if (CPlayerNotifications* notifications = Notifications())
        notifications->OnPlatoonRemoved(platoon);
}

BuildingNumberPool* CWorldPlayer::FindPool(int32_t typeId) const
{
    for (const auto& pool : buildingNumbers)
        if ((uint32_t(pool->typeId) >> 16) == (uint32_t(typeId) >> 16))
            return pool.get();
    return nullptr;
}

int32_t CWorldPlayer::AssignBuildingNumber(CGameObject* building)
{
    if (!building)
        return 0;
    BuildingNumberPool* pool = FindPool(building->GetTypeId());
    // The first building of a section opens its pool with number 1 already taken.
    if (!pool) {
        auto made = std::make_unique<BuildingNumberPool>();
        made->typeId = building->GetTypeId();
        made->numbers.Add(1);
        buildingNumbers.insert(buildingNumbers.begin(), std::move(made));
        return 1;
    }
    uint32_t candidate = 1;
    // Finds the lowest free number, relying on ascending order. With 1, 2 and 4 in use, the
    // candidate climbs to 3 and the loop stops at 4.
    for (uint32_t used : pool->numbers) {
        if (int32_t(used) > int32_t(candidate))
            break;
        if (used == candidate)
            ++candidate;
    }
    pool->numbers.InsertSorted(candidate);
    return int32_t(candidate);
}

void CWorldPlayer::ReleaseBuildingNumber(CGameObject* building, int32_t number)
{
    BuildingNumberPool* pool = building ? FindPool(building->GetTypeId()) : nullptr;
    if (!pool)
        return;
    int32_t at = pool->numbers.LowerBound(uint32_t(number));
    // LowerBound gives the place where the number would stand, so the entry must be compared; a
    // number not in use is ignored.
    if (at >= pool->numbers.GetSize() || int32_t(pool->numbers[at]) != number)
        return;
    // Shifting the rest down keeps the order that the searches depend on: 1, 2, 3 without 2
    // becomes 1, 3. An emptied pool stays and hands out 1 again.
    for (int32_t j = at; j + 1 < pool->numbers.GetSize(); ++j)
        pool->numbers[j] = pool->numbers[j + 1];
    pool->numbers.SetSize(pool->numbers.GetSize() - 1, -1, false);
}

void CWorldPlayer::RegisterPlatoonIds()
{
    if (!platoons)
        return;
    DropDeadObjects(*platoons);
    for (CRefPersistentObject* platoon : *platoons)
        if (auto* active = dynamic_cast<CActive*>(platoon))
            active->RegisterObjectId();
}

bool CWorldPlayer::HasAlliedController() const
{
    if (!owner || owner->allies == 0)
        return false;
    for (int i = 0; i < 16; ++i) {
        if ((owner->allies & (1u << i)) == 0)
            continue;
        CPlayer* ally = FindPlayer(i);
        // Only the ally's part at the same world index counts; a controller active on another
        // world does not.
        CWorldPlayer* part = ally ? ally->GetWorldPlayer(worldIndex) : nullptr;
        if (part && part->controller && (part->controller->features & CAIPlayer::kFeatureOn))
            return true;
    }
    return false;
}

int32_t CWorldPlayer::QueryController(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t typeId,
                                      CGameObject* building)
{
    return controller ? controller->Query(x, y, layer, direction, typeId, building) : 0;
}

int32_t CWorldPlayer::Update(int32_t arg)
{
    if (!owner)
        return 0;
    if (queuePending)
        RunOrderQueue();
    // Only race 3 has its power networks follow the sun, and they are told on a change of phase,
    // not on every tick.
    if (owner->race == 3) {
        int32_t phase = int32_t((GetSessionTables().tickCounter >> 6) & 255);
        if (phase != dayPhase) {
            dayPhase = phase;
            PushDayPhase(phase);
        }
    }
    if (platoons) {
        // The list pointer is tested on every pass because the body frees the list once its last
        // platoon is gone. The index advances only past a platoon that stays, since a removal
        // moves the next one into its place.
        for (int32_t i = 0; platoons && i < platoons->GetSize();) {
            auto* platoon = dynamic_cast<CPlatoon*>((*platoons)[i]);
            if (!IsLive(platoon)) {
                RemoveObjectAt(*platoons, i);
                continue;
            }
            // Held across Tick and the removal because the notification below still uses the
            // platoon.
            platoon->AddRef();
            if (platoon->Tick(arg) == 0) {
                RemoveObjectAt(*platoons, i);
                if (platoons->IsEmpty())
                    FreeOptional(platoons);
                if (CPlayerNotifications* notifications = Notifications())
                    notifications->RefillPlatoonTab(platoon);
            } else {
                ++i;
            }
            platoon->Release();
        }
    }
    PlayPendingTalks();
    // The controller thinks last, so it sees the results of this tick's orders and platoon moves.
    if (controller)
        controller->Think(arg);
    return 1;
}

void CWorldPlayer::ClearLists()
{
    // Takes the addresses of the members so that FreeOptional works on the pointers themselves,
    // not on copies. Building numbers, money and pending talks are left alone.
    for (CObjectArray** list :
         {&powerNetworks, &buildings, &addOns, &constructionSites, &laserWallTowers, &platoons, &units})
        FreeOptional(*list);
    supplyWaiting.SetSize(0);
    orderQueue.clear();
    if (transportCenter) {
        transportCenter->Release();
        transportCenter = nullptr;
    }
}

void CWorldPlayer::ForgetWorld(CWorld* leaving)
{
    for (CObjectArray* list : {buildings, addOns, constructionSites, laserWallTowers, platoons, units}) {
        if (!list)
            continue;
        for (int32_t i = 0; i < list->GetSize();) {
            auto* object = dynamic_cast<CGameObject*>((*list)[i]);
            if (!IsLive(object)) {
                RemoveObjectAt(*list, i);
                continue;
            }
            // ForgetObject may drop references, so the object is held until the call is over.
            object->AddRef();
            // One object's failure must not keep the others from letting go of the world.
            try {
                object->ForgetObject(leaving);
            } catch (...) {
            }
            object->Release();
            ++i;
        }
    }
    for (int32_t i = 0; i < supplyWaiting.GetSize();) {
        // The second test matters when leaving is null: objects without a world would then compare
        // equal and be thrown out.
        if (WorldOfPart(supplyWaiting[i]) == leaving && WorldOfPart(supplyWaiting[i]))
            RemoveObjectAt(supplyWaiting, i);
        else
            ++i;
    }
    // An order aimed at something on the leaving world is dropped whole. Design entries and orders
    // without such a target stay queued.
    std::erase_if(orderQueue, [leaving](const CQueuedOrder& entry) {
        CWorld* targetWorld = entry.order ? WorldOfPart(entry.order->GetTarget()) : nullptr;
        return entry.kind == CQueuedOrder::kOrder && targetWorld && targetWorld == leaving;
    });
    // Orders that remain lose just their objects on that world; an entry stays queued even if its
    // list becomes empty.
    for (CQueuedOrder& entry : orderQueue)
        for (int32_t i = 0; i < entry.objects.GetSize();) {
            if (WorldOfPart(entry.objects[i]) == leaving && WorldOfPart(entry.objects[i]))
                RemoveObjectAt(entry.objects, i);
            else
                ++i;
        }
    if (controller)
        controller->OnWorldLeft(leaving);
}
