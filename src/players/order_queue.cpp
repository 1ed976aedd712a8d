// The order queue of a side's part on one world and the side-level commands it runs. Orders arrive from the
// interface and from the network; every argument that names a side, a world or a research is checked here
// before it indexes anything, and a side may act only for itself.
#include "ai/ai_player.h"
#include "foundation/file_system.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "players/object_list.h"
#include "players/player.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr uint32_t kBuildingKind = 0x10101;
constexpr uint32_t kPlatoonKind = 0x20101;
constexpr uint32_t kScriptedKind = 0x400101;
constexpr uint32_t kVehicleKind = 0xC00101;

// All bits of the kind must be present in the class id, so one kind covers several classes:
// 0x4C00101 contains all of 0xC00101 and is a vehicle, but it lacks bit 0x10000 of 0x10101 and is
// no building.
bool IsKind(const CGameObject* object, uint32_t kind)
{
    return object && (object->GetClassId() & kind) == kind;
}

// Every requested bit must be set; a null object has none, which lets callers pass the result of a
// failed cast.
bool HasFlags(const CGameObject* object, uint32_t bits)
{
    return object && (object->flags & bits) == bits;
}

// Valid numbers run from 0 to one below the number of research records.
bool IsResearch(int32_t research)
{
    return research >= 0 && research < int32_t(ParDatabase().ResearchRecords().size());
}

} // namespace

// The queue entry takes its own reference to the order, which therefore outlives the caller's. The
// objects are copied into the entry, so later changes to the caller's list do not alter who
// receives the order; dead entries are dropped from that list on the way.
void CWorldPlayer::QueueOrder(COrder* order, CObjectArray& list)
{
    if (!order)
        return;
    queuePending = 1;
    CQueuedOrder entry;
    entry.kind = CQueuedOrder::kOrder;
    order->AddRef();
    entry.order = order;
    DropDeadObjects(list);
    for (CRefPersistentObject* object : list)
        entry.objects.Add(object);
    orderQueue.push_back(std::move(entry));
}

// Design changes share the queue with orders, so they run in their order of arrival among them.
void CWorldPlayer::QueueDesignAdded(const CUnitDesign& design)
{
    queuePending = 1;
    CQueuedOrder& entry = orderQueue.emplace_back();
    entry.kind = CQueuedOrder::kDesignAdded;
    entry.design = design;
}

void CWorldPlayer::QueueDesignEdited(const CUnitDesign& design)
{
    queuePending = 1;
    CQueuedOrder& entry = orderQueue.emplace_back();
    entry.kind = CQueuedOrder::kDesignEdited;
    entry.design = design;
}

void CWorldPlayer::RunOrderQueue()
{
    // The entries move out first: whatever the handlers queue meanwhile runs at the next tick.
    std::vector<CQueuedOrder> running;
    running.swap(orderQueue);
    // Cleared before the handlers run, so that an entry queued by one of them sets it again and is
    // not overlooked.
    queuePending = 0;
    const size_t count = running.size();
    for (size_t i = 0; i < count; ++i) {
        CQueuedOrder& entry = running[i];
        switch (entry.kind) {
        case CQueuedOrder::kDesignAdded:
            if (owner)
                owner->AddDesign(entry.design);
            break;
        case CQueuedOrder::kDesignEdited:
            if (owner)
                owner->UpdateDesign(entry.design);
            break;
        case CQueuedOrder::kOrder: {
            COrder* order = entry.order;
            if (!order)
                break;
            uint16_t code = order->code;
            // The codes that need the object list are picked out first: 289 and 291 also lie
            // within 278 to 294 and would otherwise reach ExecuteCommand, which does not know
            // them. A code outside both groups goes to the objects themselves.
            if (code == 277 || code == 289 || code == 291)
                ExecuteGroupCommand(order, entry.objects);
            else if (code >= 278 && code <= 294)
                ExecuteCommand(order);
            else
                DeliverToObjects(order, entry.objects);
            break;
        }
        default:
            break;
        }
    }
}

void CWorldPlayer::DeliverToObjects(COrder* order, CObjectArray& list)
{
    // An object's reaction may change the list. The count taken here keeps added entries from
    // being visited, and the second test in the loop stops in time if the list has shrunk.
    const int32_t count = list.GetSize();
    for (int32_t i = 0; i < count && i < list.GetSize(); ++i) {
        auto* object = dynamic_cast<CActive*>(list[i]);
        if (!HasFlags(object, kGameObjectInPlay))
            continue;
        // The extra reference keeps the object alive while it handles the order. The release
        // stands after the handler block, so it happens after an exception too.
        object->AddRef();
        // One object's failure must not keep the order from the others.
        try {
            CWorldPlayer* part = object->GetPlayer();
            // Side masks are compared and not the parts themselves, so it is enough that the
            // object belongs to the same side.
            if (part && part->owner && owner && part->owner->sideMask == owner->sideMask)
                object->ReceiveOrder(order);
        } catch (...) {
        }
        object->Release();
    }
}

// The result tells whether the code is known, not whether anything was done: a command refused for
// its arguments still returns 1. Only a null order or an unknown code returns 0.
int32_t CWorldPlayer::ExecuteCommand(COrder* order)
{
    if (!order)
        return 0;
    const int32_t self = owner ? owner->index : -1;
    const int32_t a = order->args[0], b = order->args[1];
    switch (order->code) {
    case 278:
        if (owner && IsResearch(order->value))
            owner->QueueResearch(order->value);
        return 1;
    case 279:
        if (owner && IsResearch(order->value))
            owner->CancelResearch(order->value);
        return 1;
    case 280:
        if (owner && IsResearch(order->value))
            owner->ToggleResearchPause(order->value);
        return 1;
    case 281:
        if (owner)
            owner->RemoveDesign(order->value);
        return 1;
    case 282:
        if (owner) {
            // The target position is put together from four arguments, lowest byte first: 1, 2, 0,
            // 0 gives 1 + 2 * 256 = 513.
            int32_t target = int32_t(uint32_t(order->args[0]) | uint32_t(order->args[1]) << 8 |
                                     uint32_t(order->args[2]) << 16 | uint32_t(order->args[3]) << 24);
            owner->MoveDesign(order->value, target);
        }
        return 1;
    case 283:
    case 284: {
        // A target that is no CActive becomes null here and is refused by the flag test. The owner
        // test compares with this very part, which is stricter than comparing sides.
        auto* building = dynamic_cast<CActive*>(order->GetTarget());
        // Only a building of this side may have its equipment changed by this side's orders.
        if (!HasFlags(building, kGameObjectInPlay) || !IsKind(building, kBuildingKind) || building->GetPlayer() != this)
            return 1;
        if (order->code == 283)
            building->ChangeEquipment(order->args[0], order->args[1], order->typeId, order->secondTypeId);
        else
            building->ApplyEquipmentValue(order->value);
        return 1;
    }
    case 285:
    case 286:
    case 287:
        // A side speaks only for itself: the acting side must be this queue's owner.
        if (a == self && b < 16) {
            if (order->code == 285)
                CPlayer::DeclareEnemy(a, b);
            else if (order->code == 286)
                CPlayer::DeclareNeutral(a, b);
            else
                CPlayer::OfferAlliance(a, b);
        }
        return 1;
    case 288:
        // The answering side is the second one.
        if (b == self && a < 16)
            CPlayer::AnswerAlliance(a, b, order->args[3]);
        return 1;
    case 290:
        // Side and amount are passed on as they come, since GiveMoneyToAlly checks both.
        GiveMoneyToAlly(a, order->value);
        return 1;
    case 292:
    case 293:
        if (owner)
            owner->QueueConstructionOrder(order, this);
        return 1;
    case 294:
        if (owner && a < 4)
            owner->CancelConstructionOrder(a, order->typeId);
        return 1;
    default:
        return 0;
    }
}

// Handles the three commands that act on the queued object list as a whole; results follow the
// same convention as ExecuteCommand.
int32_t CWorldPlayer::ExecuteGroupCommand(COrder* order, CObjectArray& list)
{
    if (!order)
        return 0;
    switch (order->code) {
    case 277:
        FormPlatoon(list);
        return 1;
    case 289:
        GiveUnitsToAlly(order->args[0], list);
        return 1;
    case 291: {
        uint8_t guid[16];
        order->GetArgumentBlock(guid);
        SetScriptOfObjects(guid, list);
        return 1;
    }
    default:
        return 0;
    }
}

// The first object decides whether a platoon is formed at all: if it is a building or not a
// CActive, nothing happens. The new platoon is filled before it is given its final look, marked as
// in play and added to the part's list.
void CWorldPlayer::FormPlatoon(CObjectArray& list)
{
    if (list.IsEmpty() || !owner)
        return;
    auto* first = dynamic_cast<CActive*>(list[0]);
    if (!first || IsKind(first, kBuildingKind))
        return;
    // Only this side's objects join: whatever belongs to another side is left out.
    CObjectArray own;
    for (CRefPersistentObject* object : list) {
        auto* active = dynamic_cast<CActive*>(object);
        if (active && active->GetPlayer() && active->GetPlayer()->owner &&
            active->GetPlayer()->owner->sideMask == owner->sideMask)
            own.Add(active);
    }
    // If the first object was filtered out as another side's, the whole request is dropped and the
    // remaining objects do not form a platoon without it.
    if (own.IsEmpty() || own[0] != first)
        return;
    // At least one object must be willing, or the platoon would be created with nobody to join it.
    bool someoneJoins = false;
    for (CRefPersistentObject* object : own)
        if (!static_cast<CActive*>(object)->RefusesPlatoon())
            someoneJoins = true;
    if (!someoneJoins)
        return;

    auto* platoon = new CPlatoon;
    // A provisional look; the final one is chosen after the members have joined.
    int32_t lookType = 0, lookNumber = 0;
    ChooseNewPlatoonLook(lookType, lookNumber);
    platoon->SetLook(lookType, lookNumber);
    platoon->AttachScript(0);
    platoon->SetPlayer(this);
    PlayTalk(13, 0);

    // Collects the light modes as a set of bits, up to and including the first platoon met; closed
    // then stops it. Units with modes 1 and 1, a platoon with mode 2 and a unit with mode 0 leave
    // bits 1 and 2 set, the last unit being ignored.
    uint32_t lightModes = 0;
    bool closed = false;
    CPlatoon* emptyPlatoon = nullptr;
    for (CRefPersistentObject* object : own) {
        auto* active = static_cast<CActive*>(object);
        // Joining may make others let go of the object, so a reference is held until the step is
        // finished.
        active->AddRef();
        if (IsKind(active, kPlatoonKind)) {
            if (!closed) {
                lightModes |= 1u << (active->GetLightMode() & 31);
                closed = true;
            }
            // The first platoon without units is remembered for its look. The own list still
            // refers to it, so the pointer can be used after the loop.
            auto* other = dynamic_cast<CPlatoon*>(active);
            if (other && !emptyPlatoon && other->GetUnitCount() == 0)
                emptyPlatoon = other;
            active->JoinPlatoon(platoon, 1);
        } else {
            if (!closed)
                lightModes |= 1u << (active->GetLightMode() & 31);
            active->JoinPlatoon(platoon, 1);
        }
        active->Release();
    }
    // An empty platoon that was among the objects passes its type and number on to the new one.
    // Otherwise a look is chosen again, this time counting only platoons that have units.
    if (emptyPlatoon) {
        platoon->SetLookIfType(emptyPlatoon->typeId, emptyPlatoon->number);
    } else {
        ChooseMannedPlatoonLook(lookType, lookNumber);
        if (lookType != platoon->typeId || lookNumber != platoon->number)
            platoon->SetLookIfType(lookType, lookNumber);
    }
    // The initialized flag has to be set before the platoon enters the part's list, since walks of
    // such lists drop objects without it.
    platoon->flags |= kGameObjectInitialized | kGameObjectInPlay;
    platoon->OnCreate();
    AddPlatoon(platoon);

    COrder* light = COrder::COrderWithCode(44);
    // A light mode is taken over only when it was the sole one collected: just bit 1 gives 1, just
    // bit 2 gives 2, and any mixture or other mode gives 0.
    light->args[0] = lightModes == (1u << 1) ? 1 : lightModes == (1u << 2) ? 2 : 0;
    platoon->ReceiveOrder(light);
    light->Release();
    platoon->Release(); // the part's list holds it now
}

namespace {

// Picks the look type that the fewest platoons use, then the lowest number not yet taken within
// that type. With mannedOnly, platoons without units are not considered, so their looks count as
// free.
void ChooseLook(CObjectArray* platoons, int32_t race, bool mannedOnly, int32_t& lookType, int32_t& lookNumber)
{
    int32_t special = race == 1 ? 6 : race == 3 ? 7 : 5;
    int32_t sectionType = ParDatabase().GetSpecialValue(special);
    uint32_t section = uint32_t(sectionType) >> 16;
    // Stays 0 when the section is missing or out of range; the counter list then still has one
    // element, and type index 0 is chosen.
    int32_t n = 0;
    if (sectionType != -1 && section < ParDatabase().RecordClasses().size())
        n = int32_t(ParDatabase().RecordClasses()[section].records.size());
    std::vector<int32_t> counts(size_t(n > 0 ? n : 1), 0);
    auto eligible = [mannedOnly](CRefPersistentObject* object) -> CPlatoon* {
        auto* platoon = dynamic_cast<CPlatoon*>(object);
        if (!IsLive(platoon) || (mannedOnly && platoon->GetUnitCount() == 0))
            return nullptr;
        return platoon;
    };
    if (platoons)
        for (CRefPersistentObject* object : *platoons)
            if (CPlatoon* platoon = eligible(object)) {
                int32_t typeIndex = platoon->typeId & 0xFFFF;
                if (typeIndex < n)
                    ++counts[size_t(typeIndex)];
            }
    int32_t chosen = 0;
    // The strict comparison gives ties to the lowest index: counts of 2, 1, 1 choose index 1.
    for (int32_t i = 1; i < n; ++i)
        if (counts[size_t(i)] < counts[size_t(chosen)])
            chosen = i;
    // Section in the upper half, index in the lower: section 0x12 and index 1 give 0x00120001.
    lookType = int32_t((section << 16) | uint32_t(chosen));
    std::vector<int32_t> used;
    if (platoons)
        for (CRefPersistentObject* object : *platoons)
            if (CPlatoon* platoon = eligible(object); platoon && platoon->typeId == lookType && platoon->number >= 0)
                used.push_back(platoon->number);
    // Finds the first gap: with 0, 1 and 3 in use the number is 2.
    lookNumber = 0;
    while (std::find(used.begin(), used.end(), lookNumber) != used.end())
        ++lookNumber;
}

} // namespace

void CWorldPlayer::ChooseNewPlatoonLook(int32_t& lookTypeId, int32_t& number)
{
    ChooseLook(platoons, owner ? owner->race : 0, false, lookTypeId, number);
}

void CWorldPlayer::ChooseMannedPlatoonLook(int32_t& lookTypeId, int32_t& number)
{
    ChooseLook(platoons, owner ? owner->race : 0, true, lookTypeId, number);
}

// Needs the owner's permission and an alliance with the side, and the receiver must already have a
// part on this world. Units that do not qualify are skipped one by one without stopping the
// transfer.
void CWorldPlayer::GiveUnitsToAlly(int32_t side, CObjectArray& list)
{
    if (!owner || !owner->giveUnitsToAllies || side < 0 || side >= 16 || (owner->allies & (1u << side)) == 0)
        return;
    CPlayer* receiver = FindPlayer(side);
    CWorldPlayer* part = receiver ? receiver->GetWorldPlayer(worldIndex) : nullptr;
    if (!part)
        return;
    // Handing a unit over may change the list, so both its first length and its current one bound
    // the walk.
    const int32_t count = list.GetSize();
    for (int32_t i = 0; i < count && i < list.GetSize(); ++i) {
        auto* unit = dynamic_cast<CActive*>(list[i]);
        if (!unit || unit->GetPlayer() != this || !HasFlags(unit, kGameObjectInPlay | kGameObjectOnMap) ||
            !IsKind(unit, kVehicleKind))
            continue;
        // The points left are asked for anew with each unit. One that is too dear is passed over,
        // and a cheaper one later in the list can still go.
        if (receiver->unitsLimitEnabled && GetUnitCost(unit) > receiver->GetUnitsLimitLeft())
            continue;
        unit->ChangePlayer(part, 1);
    }
}

// The script is looked up before any object is touched: an all-zero GUID, one without a file name
// or one whose file has no entry leaves every object as it was.
void CWorldPlayer::SetScriptOfObjects(const uint8_t guid[16], CObjectArray& list)
{
    static const uint8_t zero[16] = {};
    if (std::memcmp(guid, zero, 16) == 0)
        return;
    std::string fileName = CFileSystem::Global().GetNameByGuid(plat::Guid::FromBytes(guid));
    if (fileName.empty() || CFileSystem::Global().GetEntryInfo(fileName) == 0)
        return;
    const int32_t count = list.GetSize();
    for (int32_t i = 0; i < count && i < list.GetSize(); ++i) {
        auto* object = dynamic_cast<CActive*>(list[i]);
        if (!object || object->GetPlayer() != this || !HasFlags(object, kGameObjectInPlay | kGameObjectOnMap))
            continue;
        // Of this part's objects on the map, only scripted ones and platoons take the script;
        // others in the list are ignored.
        if (IsKind(object, kScriptedKind) || IsKind(object, kPlatoonKind))
            object->SetScriptByGuid(guid);
    }
}
