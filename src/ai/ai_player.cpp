/*
 * Keeps a side's controller in step with its world player: units, buildings and add-ons that come
 * or go, a world that is left, feature switches, scripts and orders. Owner, world and race are
 * looked up through worldPlayer at each call, so they follow it and fall back to null or 0 without
 * it. Event handlers mostly split on IsComputerSide: a human side keeps little more than a list of
 * produced units, while a computer side also maintains platoon groups and pending work. Orders can
 * be queued with DeferOrder and are carried out later by RunDeferredOrders.
 */
#include "ai/ai_player.h"

#include "buildings/building.h" // RemoveRecordAt
#include "foundation/class_registry.h"
#include "foundation/translation.h"
#include "objects/active.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_notifications.h"
#include "script/script_object.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "world/world.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

REGISTER_CLASS(CAIPlayer, CAIPlayer::kClassId);

namespace {

// Borrowed, not owned: the vector must outlive its use here, until SetAIStepLog is given null or
// another one. Null turns logging off.
std::vector<std::string>* stepLog = nullptr;

bool IsAlive(const CRefPersistentObject* object)
{
    return object && (object->flags & kGameObjectInPlay) != 0;
}

// Null for anything that is not a game object or has no player, and callers keep such entries.
CWorld* WorldOfObject(CRefPersistentObject* object)
{
    auto* game = dynamic_cast<CGameObject*>(object);
    CWorldPlayer* part = game ? game->GetPlayer() : nullptr;
    return part ? part->GetWorld() : nullptr;
}

// Removes the entries of a list whose world is the leaving one, keeping the order of the rest.
void DropObjectsOfWorld(CObjectArray& list, CWorld* world)
{
    // The index moves on only past a kept entry, because a removal brings the next one into the
    // same slot. With A and B leaving from A, B, C, index 0 is tested three times.
    for (int32_t i = 0; i < list.GetSize();) {
        CWorld* own = WorldOfObject(list[i]);
        if (own && own == world)
            RemoveObjectAt(list, i);
        else
            ++i;
    }
}

template <class Records, class Drop> void RemoveRecordsIf(Records& records, Drop drop)
{
    for (int32_t i = 0; i < records.GetSize();) {
        if (drop(records[i]))
            RemoveRecordAt(records, i);
        else
            ++i;
    }
}

} // namespace

void SetAIStepLog(std::vector<std::string>* log)
{
    stepLog = log;
}

void LogAIStep(const CAIPlayer& controller, const char* format, ...)
{
    if (!stepLog)
        return;
    char text[160];
    const CWorld* world = controller.GetWorld();
    int length = std::snprintf(text, sizeof text, "%d ", world ? world->tickCounter : 0);
    va_list args;
    va_start(args, format);
    // The tick prefix takes at most 12 characters, so at least 148 bytes remain. Longer text is
    // cut and still ends in a zero.
    std::vsnprintf(text + length, sizeof text - size_t(length), format, args);
    va_end(args);
    stepLog->push_back(text);
}

CAIPlayer::~CAIPlayer()
{
    SetScript(nullptr);
}

// Empties the lists that refer to other objects before the base class finishes. Deferred orders
// are dropped without being run, and the script instance stays until the destructor.
void CAIPlayer::Uninit()
{
    for (CPendingConstructionArray* pending : {&pendingConstructions, &pendingAddOns})
        pending->SetSize(0);
    orderedProductions.SetSize(0);
    for (CObjectArray& list : lists)
        list.SetSize(0);
    for (CObjectArray& group : groups)
        group.SetSize(0);
    buildList.SetSize(0);
    productionRequests.SetSize(0);
    deferredOrders.SetSize(0);
    targets.SetSize(0);
    CRefPersistentObject::Uninit();
}

CPlayer* CAIPlayer::GetOwnerPlayer() const
{
    return worldPlayer ? worldPlayer->GetOwner() : nullptr;
}

CWorld* CAIPlayer::GetWorld() const
{
    return worldPlayer ? worldPlayer->GetWorld() : nullptr;
}

int32_t CAIPlayer::GetRace() const
{
    CPlayer* owner = GetOwnerPlayer();
    return owner ? owner->race : 0;
}

// A controller without an owner counts as not computer-run, so event handlers and Reinitialise
// then take the human path.
bool CAIPlayer::IsComputerSide() const
{
    CPlayer* owner = GetOwnerPlayer();
    return owner && owner->kind == 2;
}

bool CAIPlayer::GetStartCell(int32_t& x, int32_t& y) const
{
    CWorld* world = GetWorld();
    if (!world || !worldPlayer)
        return false;
    // The mask keeps the index within 0 to 15. Bit 0 of the slot's word tells whether it has a
    // start, whose position counts from the world's corner: left 10 and start.x 5 give x 15. On
    // failure x and y stay untouched.
    const LevelSlot& start = world->descriptor.slots[size_t(worldPlayer->index & 15)];
    if ((start.word & 1) == 0)
        return false;
    x = world->left + start.x;
    y = world->top + start.y;
    return true;
}

void CAIPlayer::SetFeatures(uint32_t mask, bool on)
{
    // Bits in kAIOwnFeatures can be neither set nor cleared through here, which also covers calls
    // from OnFeatureLifted.
    mask &= ~uint32_t(kAIOwnFeatures);
    if (on)
        features |= mask;
    else
        features &= ~mask;
}

void CAIPlayer::OnFeatureLifted(int32_t feature, int32_t value)
{
    // The feature is recorded as passed, even if SetFeatures then masks its bits out. It is a bit
    // mask, not an index.
    lastFeature = feature;
    lastFeatureValue = value;
    SetFeatures(uint32_t(feature), value != 0);
}

void CAIPlayer::SetScript(CScriptObject* instance)
{
    // Without this test, setting the current instance again would destroy it while script still
    // points to it.
    if (script == instance)
        return;
    CScriptObject* old = script;
    script = instance;
    if (instance)
        instance->SetOwner(worldPlayer);
    // The old instance goes last, when script already names the new one and that has its owner.
    CScriptObject::Destroy(old);
}

void CAIPlayer::Reinitialise()
{
    if (!IsComputerSide()) {
        // A human side's flags are replaced outright, dropping whatever was set before.
        features = kAIRuns;
        controls = kAIHumanSide;
    }
    features &= ~uint32_t(kAIReinitialise);
    int32_t x = 0, y = 0;
    // Only the answer matters here: a side without a start cell loses its think step.
    if (!GetStartCell(x, y))
        features &= ~uint32_t(kAIThinkStep);
}

void CAIPlayer::OnUnitAdded(CGameObject* unit, CGameObject* producer)
{
    // With kAIRegisterUnits set in controls, new units are ignored for human and computer sides
    // alike.
    if (!unit || (controls & kAIRegisterUnits))
        return;
    if (!IsComputerSide()) {
        if (producer)
            AppendObject(lists[kHumanProduced], unit);
        return;
    }
    if (features & kAIResizeGroups) {
        // Cleared first, so the groups get their default sizes once, on the first unit after the
        // flag was set, and the platoons exist before that unit is placed.
        features &= ~uint32_t(kAIResizeGroups);
        for (int32_t g = 0; g < kGroups; ++g)
            ResizePlatoonGroup(g, kDefaultGroupSizes[g]);
    }
    PlaceNewUnit(unit, producer);
}

void CAIPlayer::OnUnitRemoved(CGameObject* unit)
{
    if (!unit)
        return;
    if (CWorld* world = GetWorld(); world && world->missionScript)
        world->missionScript->OnUnitRemoved(unit);
    CObjectArray& produced = lists[kHumanProduced];
    if (!IsComputerSide()) {
        // Order does not matter here: the last entry takes the removed one's place. The two swap, so that the
        // list lets go of the removed unit's reference and keeps the moved one's.
        if (int32_t i = FindObject(produced, unit); i >= 0) {
            const int32_t last = produced.GetSize() - 1;
            // Removing A from A, B, C gives C, B, A and then C, B.
            std::swap(produced[i], produced[last]);
            RemoveObjectAt(produced, last);
        }
        return;
    }
    RemoveObject(produced, unit);
    RemoveObject(lists[kHarvesters], unit);
    // Also sweeps out constructions whose builder is another unit no longer in play.
    RemoveRecordsIf(pendingConstructions, [unit](const AIPendingConstruction& pending) {
        // A construction without a builder (race 3) has none to lose.
        return pending.object == unit || (pending.object && !IsAlive(pending.object));
    });
}

void CAIPlayer::OnBuildingAdded(CGameObject* building)
{
    if (building)
        GiveBuildingItsKey(building);
}

void CAIPlayer::OnBuildingRemoved(CGameObject* building)
{
    if (!building)
        return;
    if (CWorld* world = GetWorld(); world && world->missionScript)
        world->missionScript->OnBuildingRemoved(building);
    // The links hold no count: one left behind could name a later building made at the same address.
    for (auto& links : assignedLinks)
        std::erase_if(links, [building](const auto& link) { return link.second == building; });
    // The links above are cleared for human sides too, so this test has to come after them.
    if (!IsComputerSide())
        return;
    for (int32_t i = 0; i < orderedProductions.GetSize(); ++i)
        if (orderedProductions[i].factory == building) {
            RemoveRecordAt(orderedProductions, i);
            break;
        }
    DefendBase(1);
}

void CAIPlayer::OnAddOnAdded(CGameObject*, CGameObject* addOn)
{
    if (!addOn || !IsComputerSide())
        return;
    const int32_t x = addOn->GetCellX(), y = addOn->GetCellY();
    // The pending record is matched by cell. For race 3 the points go down only when a record is
    // found, so an add-on that was not pending leaves them alone.
    for (int32_t i = 0; i < pendingAddOns.GetSize(); ++i)
        if (pendingAddOns[i].x == x && pendingAddOns[i].y == y) {
            RemoveRecordAt(pendingAddOns, i);
            if (GetRace() == 3)
                --constructionPoints;
            break;
        }
}

void CAIPlayer::ForgetWorld(CWorld* world)
{
    for (CObjectArray& list : lists)
        DropObjectsOfWorld(list, world);
    // Orders without an object belong to no world here and stay queued.
    RemoveRecordsIf(deferredOrders, [world](const AIDeferredOrder& deferred) {
        CWorld* own = WorldOfObject(deferred.object);
        return own && own == world;
    });
    DropObjectsOfWorld(targets, world);
}

void CAIPlayer::SetAttackPeriod(int32_t value)
{
    // A value equal to kMinPeriod is refused too, and the old period then stays.
    if (value > kMinPeriod)
        attackPeriod = value;
}

void CAIPlayer::SetBit(int32_t set, int32_t bit)
{
    // The range test also keeps the shift below 32, where it is defined.
    if (set >= 0 && set < kBitSets && bit >= 0 && bit < 32)
        bitSets[set] |= 1u << bit;
}

void CAIPlayer::SetPlatoonSize(int32_t which, int32_t value)
{
    if (which >= 0 && which < kPlatoonSizes && value >= 0 && value < 32)
        platoonSizes[which] = value;
}

void CAIPlayer::AddTarget(CGameObject* object)
{
    if (object)
        targets.Add(object);
}

bool CAIPlayer::SetPoint(int32_t list, int32_t index, int32_t x, int32_t y, int32_t z)
{
    if (list < 0 || list >= kPointLists || index < 0 || index >= kMaxPoints)
        return false;
    CPointArray& to = points[list];
    // Setting index 3 of an empty list makes its size 4. For the assembly points, platoons 0 to 2
    // then count as having a point as well, since AddToPlatoonGroup looks only at the size.
    if (to.GetSize() < index + 1)
        to.SetSize(index + 1);
    to[index] = AIPoint{x, y, z};
    return true;
}

// A null object is allowed and means the order goes to the world player as a command. The added
// references keep object and order alive while they wait.
void CAIPlayer::DeferOrder(CGameObject* object, COrder* order)
{
    if (!order)
        return;
    AIDeferredOrder deferred;
    deferred.object = object;
    deferred.order = order;
    if (object)
        object->AddRef();
    order->AddRef();
    deferredOrders.Add(deferred);
}

void CAIPlayer::FlushOrders()
{
    RunDeferredOrders();
}

void CAIPlayer::RunDeferredOrders()
{
    // An order may make the script defer more; those wait for the next step. The list is taken whole first.
    const int32_t count = deferredOrders.GetSize();
    std::vector<AIDeferredOrder> orders(static_cast<size_t>(count), AIDeferredOrder{});
    for (int32_t i = 0; i < count; ++i)
        orders[size_t(i)] = deferredOrders[i];
    // Emptied after the copy but before the first order runs; clearing it after the loop would
    // lose orders deferred meanwhile.
    deferredOrders.SetSize(0);
    for (AIDeferredOrder& deferred : orders) {
        if (deferred.object) {
            // An order for an object that is not a CActive is dropped, as is a command when there
            // is no world player.
            if (auto* object = dynamic_cast<CActive*>(deferred.object))
                object->ExecuteOrder(deferred.order);
        } else if (worldPlayer) {
            worldPlayer->ExecuteCommand(deferred.order);
        }
    }
}

void CAIPlayer::Eliminate()
{
    // Clearing the bit below makes a repeated call stop here, so the message appears once for as
    // long as the bit stays off.
    if (!worldPlayer || (features & kFeatureOn) == 0)
        return;
    features &= ~uint32_t(kFeatureOn);
    ShowEliminatedMessage();
}

void CAIPlayer::ShowEliminatedMessage()
{
    CPlayer* owner = GetOwnerPlayer();
    CPlayerNotifications* notifications = GetPlayerNotifications();
    if (!owner || !notifications)
        return;
    CString text;
    FormatTranslated(text, "translateEliminatedMessage", owner->GetNameText(), static_cast<const char*>(nullptr));
    notifications->ShowPlayerMessage(text.c_str());
}

// Orders the first count groups, at most kGroups of them, and passes over platoons without units.
// With perUnit each member in play executes the order itself; otherwise the platoon receives it
// once.
void CAIPlayer::AttackGroups(COrder* order, int32_t count, bool perUnit)
{
    if (!order)
        return;
    for (int32_t g = 0; g < count && g < kGroups; ++g) {
        // Platoons taken from a snapshot: a unit's script may change the groups while it runs.
        std::vector<CPlatoon*> platoons;
        for (CRefPersistentObject* entry : groups[g])
            if (auto* platoon = dynamic_cast<CPlatoon*>(entry); platoon && platoon->GetUnitCount() > 0) {
                // The reference keeps the platoon alive even if a script removes it from its
                // group; it is released after the platoon's turn. Snapshots are made group by
                // group, so changes to a later group still count.
                platoon->AddRef();
                platoons.push_back(platoon);
            }
        for (CPlatoon* platoon : platoons) {
            if (!perUnit) {
                platoon->ReceiveOrder(order);
            } else {
                // Members are copied for the same reason: an order may alter the platoon's member
                // list while it is being walked.
                std::vector<CActive*> units;
                for (const PlatoonMember& member : platoon->members)
                    if (CActive* unit = member.unit; unit && (unit->flags & kGameObjectInPlay)) {
                        unit->AddRef();
                        units.push_back(unit);
                    }
                for (CActive* unit : units) {
                    unit->ExecuteOrder(order);
                    unit->Release();
                }
            }
            platoon->Release();
        }
    }
}

void CAIPlayer::BindStartValue(int32_t* cell)
{
    // The pointer is kept, not owned, so the cell must stay valid while bound. Null unbinds it,
    // and a new cell receives the start value at once.
    startCell = cell;
    if (cell)
        *cell = startValue;
}
