/*
 * Keeps an active object's ties to its owner part, its platoon, the pieces in its slots and its
 * orders consistent as it is created, changes hands and is taken down. InitFromType resets the
 * object from its type record, after which SetPlayer and InitForPlayer fill in what depends on the
 * owner. Both slot banks share one ownership rule: a filled slot holds a counted reference, and
 * ClearSlot is the way it is given back. Owner and platoon are plain pointers, so the order of
 * steps in ChangePlayer and SetPlatoon keeps both ends in agreement.
 */
#include "objects/active.h"

#include "foundation/class_registry.h"
#include "foundation/math_tables.h"
#include "objects/active_services.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/active_player_services.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_notifications.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "sound/sound_handle.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "world/minimap_services.h"
#include "world/world_climate.h"
#include "world/world_grids.h"

#include <utility>

REGISTER_CLASS(CActive, 0x101);

namespace {

constexpr int kMaxTemperatureWord = 17;
constexpr int kRecoverWord = 19;
constexpr int kRegenerationWord = 15;
constexpr int kTalkPackWord = 23;
// Word 27 + i belongs to equipment slot i, so words 27 to 30 cover the four slots; zero keeps
// SetEquipment's search from choosing that slot.
constexpr int kFirstSlotWord = 27;

// The object-list lines read and write kills, electronics and suspension through these.
CActive* AsActive(CGameObject& object)
{
    return object.AsActive();
}

// The constant exists to run this lambda during static initialisation, which installs the handlers
// without an explicit call.
const bool handlersInstalled = [] {
    ActiveHandlers handlers;
    handlers.getKills = [](CGameObject& object) -> int32_t {
        CActive* active = AsActive(object);
        return active ? active->kills : 0;
    };
    handlers.setKills = [](CGameObject& object, int32_t value) {
        // Clamped before the narrowing cast, which would otherwise wrap: -5 is stored as 0 and
        // 2000 as 1020.
        if (CActive* active = AsActive(object))
            active->kills = uint16_t(value < 0 ? 0 : value > 1020 ? 1020 : value);
    };
    handlers.setElectronics = [](CGameObject& object, int32_t value) {
        if (CActive* active = AsActive(object))
            active->electronics = uint16_t(value < 0 ? 0 : value > kMaxElectronics ? kMaxElectronics : value);
    };
    handlers.suspend = [](CGameObject& object) {
        if (CActive* active = AsActive(object))
            active->Suspend();
    };
    SetActiveHandlers(handlers);
    return true;
}();

int32_t AmbientFor(int32_t maxTemperature, int32_t worldTemperature)
{
    // Scales linearly from 0 at a world temperature of -45 to the full maximum at 300. With a
    // maximum of 690 and a world temperature of 24 it gives 690 * 69 / 345 = 138. Multiplying
    // first keeps the integer division from dropping the fraction early.
    return maxTemperature * (worldTemperature + 45) / 345;
}

void ClearSlot(CGameObject*& slot, CGameObject* self)
{
    // The slot is emptied before the reference goes, so code run by Release no longer finds the
    // object here. Release comes last because it may destroy the object.
    if (CGameObject* object = std::exchange(slot, nullptr)) {
        // An object that already had another holder when it was put in the slot keeps that holder.
        if (object->holder == self) {
            object->holder = nullptr;
            NoteSightChange();
        }
        object->Release();
    }
}

// Whether the object's owner lives on the world (its references must go when that world goes).
bool OwnedOnWorld(CGameObject* object, CWorld* world)
{
    if (!object)
        return false;
    // An object without an owner part belongs to no world here, so references to it survive
    // ForgetObject.
    CWorldPlayer* owner = object->GetPlayer();
    return owner && owner->GetWorld() == world;
}

} // namespace

CActive::CActive()
{
    alpha = 0;
}

CActive::~CActive()
{
    // The counted references are dropped here; player and platoon are not counted and need no
    // release.
    EmptyOrderQueue();
    ReleaseRef(std::exchange(nextOrder, nullptr));
    ReleaseRef(std::exchange(lastAttacker, nullptr));
    if (CSoundHandle* old = std::exchange(voice, nullptr))
        old->Release();
    for (CGameObject*& slot : held)
        ClearSlot(slot, this);
    for (CGameObject*& slot : equipment)
        ClearSlot(slot, this);
}

bool CActive::InitFromType(int32_t id)
{
    if (!CMapObject::InitFromType(id))
        return false;
    // The object may already carry pieces from an earlier type. They go only once the base has
    // accepted the new type, so a refused type leaves the slots as they were.
    for (CGameObject*& slot : equipment)
        ClearSlot(slot, this);
    for (CGameObject*& slot : held)
        ClearSlot(slot, this);
    visibilityMask = 0;
    NoteSightChange();
    maxTemperature = typeRecord ? uint16_t(typeRecord->Word(kMaxTemperatureWord)) : 0;
    temperature = 0;
    ambientTemperature = 0;
    // Only the low 16 bits are counted, one byte at a time. Without a mesh the mask 0x8000 has one
    // bit set, so the object counts as single-cell; a mask of 0x0003 has two and does not.
    const uint32_t footprintMask = mesh ? (mesh->footprint[0] & 0xFFFF) : 0x8000;
    // A mesh without any footprint cell stands on its own cell like a one-cell footprint.
    singleCell = (BitCountTable[footprintMask & 0xFF] + BitCountTable[footprintMask >> 8]) <= 1 ? 1 : 0;
    kills = 0;
    experienceLevel = 0;
    const int32_t recover = typeRecord ? typeRecord->Word(kRecoverWord) : 0;
    flags = (recover & 1) ? (flags | kActiveElectronicsRecover) : (flags & ~kActiveElectronicsRecover);
    if (typeRecord && typeRecord->Word(kRegenerationWord) != 0)
        flags |= kActiveRegenerates | kActiveRegeneratesAlso;
    else
        flags &= ~kActiveRegeneratesAlso;
    return true;
}

bool CActive::AcquireVoice()
{
    const int32_t pack = typeRecord ? typeRecord->Word(kTalkPackWord) : -1;
    // Needing no voice is a success: a type without a pack, or an owner whose kind is not 1,
    // answers true and leaves voice unchanged.
    if (pack == -1 || !player || !player->owner || player->owner->kind != 1)
        return true;
    // The new handle is acquired before the old one is released, so a failure keeps the current
    // voice.
    CSoundHandle* fresh = CSoundHandle::Acquire(pack);
    if (!fresh)
        return false;
    if (CSoundHandle* old = std::exchange(voice, fresh))
        old->Release();
    return true;
}

void CActive::InitForPlayer(int32_t)
{
    // Needs maxTemperature from InitFromType and the owner from SetPlayer. The object starts at
    // ambient temperature; without an owner the world temperature counts as 0.
    const int32_t worldTemperature = player ? GetWorldTemperature(player->GetWorld()) : 0;
    ambientTemperature = temperature = uint16_t(AmbientFor(maxTemperature, worldTemperature));
    AcquireVoice();
}

bool CActive::SetPlayer(CWorldPlayer* part)
{
    player = part;
    if (part) {
        colour = uint8_t(part->colourIndex);
        // The new side's bits are added to the mask, so sides that already saw the object keep
        // seeing it. A null part leaves both mask and colour as they were.
        visibilityMask = uint16_t(visibilityMask | part->sideMask);
    }
    return true;
}

void CActive::ChangePlayer(CWorldPlayer* newOwner)
{
    parkedStateBits = 0;
    // The platoon is left while player still names the old owner.
    if (platoon)
        platoon->RemoveUnit(this, 0, 0, 1);
    designNumber = -1;
    // Must be read before SetPlayer replaces the owner. The queue survives only if the masks share
    // a bit: old 0x2 and new 0x2 keep it, old 0x2 and new 0x4 empty it. Without an old owner the
    // mask is 0, so the queue is emptied.
    const uint16_t oldSide = player ? player->sideMask : 0;
    if (!newOwner || !newOwner->owner || !(newOwner->owner->sideMask & oldSide)) {
        EmptyOrderQueue();
        queueFlags = 0;
        queueIndex = -1;
    }
    // Presence is taken off under the old owner and put back under the new one, so SetPlayer must
    // stay between the two calls.
    const bool registered = (flags & kGameObjectOnMap) != 0;
    if (registered)
        RemovePresence();
    SetPlayer(newOwner);
    if (!voice)
        AcquireVoice();
    if (IsMarked80())
        if (CPlayerNotifications* notifications = GetPlayerNotifications())
            notifications->MarkOwnershipChanged(this);
    if (registered)
        AddPresence();
    if (newOwner)
        colour = uint8_t(newOwner->colourIndex);
    if (IsVisibleTo(WorldMapPlayerMask))
        ShowOnMinimap(1);
}

void CActive::ChangePlayer(CWorldPlayer* newOwner, int32_t)
{
    if (!newOwner || newOwner == player)
        return;
    // Leaving the old part's lists may drop the last other reference; this one keeps the object
    // alive until it has joined the new part.
    AddRef();
    const bool vehicle = IsKindOf(GetClassId(), kKindVehicle);
    if (player && vehicle)
        player->RemoveObject(this, 1);
    ChangePlayer(newOwner);
    if (vehicle)
        newOwner->InsertObject(this, 3, 0);
    Release();
}

void CActive::Repaint(uint8_t newColour)
{
    colour = newColour;
    if (IsVisibleTo(WorldMapPlayerMask))
        ShowOnMinimap(1);
}

int32_t CActive::SetPlatoon(CPlatoon* newPlatoon, int32_t leave)
{
    // If the old platoon refuses to let go, nothing has changed yet. With leave at 0 the old
    // platoon is not told, and the pointer is simply replaced.
    if (platoon && leave && !platoon->RemoveUnit(this, 0, 0, 0))
        return 0;
    platoon = newPlatoon;
    // The pointer is already set when AddUnit runs. On refusal the object ends up in no platoon;
    // it does not return to the old one.
    if (newPlatoon && !newPlatoon->AddUnit(this)) {
        platoon = nullptr;
        return 0;
    }
    return 1;
}

int32_t CActive::JoinPlatoon(CPlatoon* newPlatoon, int32_t leaveOld)
{
    // A platoon is itself an active object, so it could otherwise be asked to join itself.
    if (!newPlatoon || newPlatoon == this || (platoon && !leaveOld))
        return 0;
    return SetPlatoon(newPlatoon, leaveOld);
}

void CActive::RegisterWithPlayer()
{
    if (player)
        CollectUnits(*player, this, 0);
}

// Equipment bank.

CGameObject* CActive::GetEquipment(int32_t slot)
{
    return IsValidSlotIndex(slot) ? equipment[slot] : nullptr;
}

int32_t CActive::SetEquipment(CGameObject* object, int32_t slot, int32_t onto)
{
    if (!object)
        return 0;
    // Slot -1 takes the first empty slot the type provides for. With slot 0 filled, word 28 zero
    // and word 29 nonzero, the piece goes to slot 2. Since the search yields an empty slot,
    // combining -1 with onto is refused below.
    if (slot == -1) {
        for (int32_t i = 0; i < 4 && slot == -1; ++i)
            if (!equipment[i] && typeRecord && typeRecord->Word(kFirstSlotWord + i) != 0)
                slot = i;
        if (slot == -1)
            return 0;
    }
    if (!IsValidSlotIndex(slot))
        return 0;
    if (equipment[slot]) {
        // Mounted on the slot's equipment instead.
        if (!onto || !equipment[slot]->SetEquipment(object, -1, 0))
            return 0;
    } else {
        // Onto an empty slot there is nothing to mount on: refused.
        if (onto)
            return 0;
        object->AddRef();
        equipment[slot] = object;
        // The holder is claimed only when there is none; ClearSlot tests for the same holder
        // before clearing it.
        if (!object->holder) {
            object->holder = this;
            NoteSightChange();
        }
    }
    // Reached for a piece mounted on the slot's equipment too, so a mounted weapon also sets bit
    // 0.
    if (IsKindOf(object->GetClassId(), kKindWeapon))
        equipmentFlags = uint8_t(equipmentFlags | 1);
    return 1;
}

int32_t CActive::RemoveEquipmentObject(CGameObject* object, int32_t slot)
{
    // Only the four slots themselves are searched, not pieces mounted on them. With an explicit
    // slot, the object must be the one found there.
    if (slot == -1) {
        for (int32_t i = 0; i < 4 && slot == -1; ++i)
            if (object && equipment[i] == object)
                slot = i;
        if (slot == -1)
            return 0;
    }
    if (!IsValidSlotIndex(slot) || !object || equipment[slot] != object)
        return 0;
    ClearSlot(equipment[slot], this);
    return 1;
}

int32_t CActive::RemoveEquipment(int32_t slot)
{
    // Answers 1 in every case, even for an empty slot or an index out of range.
    if (slot == -1) {
        for (CGameObject*& item : equipment)
            ClearSlot(item, this);
        return 1;
    }
    if (IsValidSlotIndex(slot))
        ClearSlot(equipment[slot], this);
    return 1;
}

void CActive::GetEquipmentPosition(CGameObject* object, CPoint3& out)
{
    for (int32_t i = 0; i < 4; ++i)
        if (object && equipment[i] == object) {
            // Without a mesh, or when the object is in none of the slots, out is left untouched,
            // so the caller's earlier value stands.
            if (mesh)
                mesh->GetSlot(i, out);
            return;
        }
}

void CActive::GetEquipmentAngles(CGameObject* object, uint8_t& a, uint8_t& b)
{
    for (int32_t i = 0; i < 4; ++i)
        if (object && equipment[i] == object) {
            if (mesh) {
                a = mesh->mountSlots[i].angles[0];
                b = mesh->mountSlots[i].angles[1];
            }
            return;
        }
}

int32_t CActive::GetEquipmentPositionCode(CGameObject* object)
{
    // Slot i has code 2 * i and the piece mounted on it 2 * i + 1, so a piece mounted on slot 2
    // has code 5. Codes run from 0 to 7; -1 means not found, which is also the answer for null.
    for (int32_t i = 0; i < 4; ++i) {
        if (!equipment[i])
            continue;
        if (equipment[i] == object)
            return 2 * i;
        if (object && equipment[i]->GetEquipment(0) == object)
            return 2 * i + 1;
    }
    return -1;
}

void CActive::ReleaseTargetByCode(int32_t code, CGameObject* object, CGameObject* holderObject)
{
    // Undoes the coding of GetEquipmentPositionCode: 5 / 2 gives slot 2 and the odd bit selects
    // the mounted piece. Its -1 for not found is dropped here.
    if (code < 0 || code > 7)
        return;
    CGameObject* piece = equipment[code / 2];
    if (piece && (code & 1))
        piece = piece->GetEquipment(0);
    if (piece)
        piece->ReleaseTarget(object, holderObject);
}

// Held-object bank.

CGameObject* CActive::GetHeldObject(int32_t slot)
{
    return IsValidSlotIndex(slot) ? held[slot] : nullptr;
}

int32_t CActive::SetHeldObject(CGameObject* object, int32_t slot)
{
    if (!object)
        return 0;
    // Unlike equipment, held objects are not checked against the type record, and an occupied slot
    // is refused instead of mounted on.
    if (slot == -1) {
        for (int32_t i = 0; i < 4 && slot == -1; ++i)
            if (!held[i])
                slot = i;
        if (slot == -1)
            return 0;
    }
    if (!IsValidSlotIndex(slot) || held[slot])
        return 0;
    object->AddRef();
    held[slot] = object;
    if (!object->holder) {
        object->holder = this;
        NoteSightChange();
    }
    return 1;
}

int32_t CActive::RemoveHeldObject(int32_t slot)
{
    if (slot == -1) {
        for (CGameObject*& item : held)
            ClearSlot(item, this);
        return 1;
    }
    if (IsValidSlotIndex(slot))
        ClearSlot(held[slot], this);
    return 1;
}

int32_t CActive::RemoveHeldObjectRef(CGameObject* object, int32_t slot)
{
    if (slot == -1) {
        for (int32_t i = 0; i < 4 && slot == -1; ++i)
            if (object && held[i] == object)
                slot = i;
        if (slot == -1)
            return 0;
    }
    if (!IsValidSlotIndex(slot) || !object || held[slot] != object)
        return 0;
    ClearSlot(held[slot], this);
    return 1;
}

void CActive::PassToEquipment(int32_t value)
{
    for (CGameObject* item : equipment)
        if (item)
            item->PassToEquipment(value);
}

void CActive::UpdateEquipment()
{
    for (CGameObject* item : equipment)
        if (item)
            item->UpdateEquipment();
}

void CActive::SetAlpha(uint8_t value)
{
    // Passed to the equipment only; held objects keep their own value.
    for (CGameObject* item : equipment)
        if (item)
            item->SetAlpha(value);
    alpha = value;
}

// Life cycle.

void CActive::ReleaseSlots()
{
    for (CGameObject*& slot : equipment)
        ClearSlot(slot, this);
    for (CGameObject*& slot : held)
        ClearSlot(slot, this);
}

void CActive::Uninit()
{
    ReleaseSlots();
    // Orders may aim at this object: held past the take-down, they would keep it alive.
    ReleaseRef(std::exchange(nextOrder, nullptr));
    EmptyOrderQueue();
    ClearLastAttacker();
    // The base goes last, once the slots, orders and last attacker have been let go.
    CMapObject::Uninit();
}

void CActive::EmptyOrderQueue()
{
    orderQueue.SetSize(0);
}

void CActive::Detach()
{
    // Slots can form a cycle that leads back to this object; the flag ends the recursion there.
    // The slots keep their objects, as Detach only passes the call on.
    if (m_detaching)
        return;
    m_detaching = true;
    for (CGameObject* item : equipment)
        if (item)
            item->Detach();
    for (CGameObject* item : held)
        if (item)
            item->Detach();
    m_detaching = false;
    ClearLastAttacker();
    SetNextOrder(nullptr);
    EmptyOrderQueue();
}

void CActive::ForgetObject(CWorld* world)
{
    // The equipment drops its own references; nothing here can fault, so nothing needs catching.
    for (CGameObject* item : equipment)
        if (item)
            item->ForgetObject(world);
    if (nextOrder && OwnedOnWorld(nextOrder->GetTarget(), world))
        SetNextOrder(nullptr);
    if (OwnedOnWorld(lastAttacker, world))
        ClearLastAttacker();
    for (int32_t i = 0; i < orderQueue.GetSize();) {
        auto* order = static_cast<COrder*>(orderQueue[i]);
        // The index advances only past an entry that stays, because a removal moves the next one
        // into place i.
        if (!order || !OwnedOnWorld(order->GetTarget(), world)) {
            ++i;
            continue;
        }
        RemoveObjectAt(orderQueue, i);
        // Keeps queueIndex on the same order: at 3, removing entry 1 makes it 2, while removing
        // entry 3 itself leaves -1.
        if (queueIndex == i)
            queueIndex = -1;
        else if (queueIndex > i)
            --queueIndex;
    }
}

void CActive::RemoveFromMap(int32_t mode)
{
    // Leaving the platoon or the map may drop the last other reference, and the object is still
    // used until the end of the method.
    AddRef();
    if (mode == 0 && platoon)
        platoon->RemoveUnit(this, 1, 1, 0);
    if (mode == 2) {
        EmptyOrderQueue();
        queueIndex = -1;
    }
    CMapObject::RemoveFromMap(mode);
    Release();
}

void CActive::RegisterOnMap()
{
    // Goes through the virtual method, so a subclass's own registration runs as well.
    RegisterObjectId();
}

void CActive::RegisterObjectId()
{
    // The qualified call matters: an unqualified one would come back here through RegisterOnMap
    // without end.
    CMapObject::RegisterOnMap();
    if (flags & kGameObjectOnMap)
        RegisterPresence();
}

void CActive::SetSelected(int32_t on, int32_t speak)
{
    if (!on) {
        flags &= ~kActiveSelected;
        return;
    }
    flags |= kActiveSelected;
    if (speak)
        PlayVoice(0);
}

void CActive::GetFirePosition(CPoint3& out, uint8_t& direction)
{
    out = position;
    // The direction is read as well as written: the caller's value is rounded to a multiple of 32.
    // For example 46 gives 32 and 47 gives 64, while 250 gives 224 + 32 = 256, which wraps to 0.
    direction = (direction & 31) < 15 ? uint8_t(direction & 0xE0) : uint8_t((direction & 0xE0) + 32);
}

void CActive::GetPositionAndDirection(CPoint3& out, uint8_t& direction)
{
    out = position;
    direction = orientation[kDirection];
}

void CActive::GetMeshPointPosition(CPoint3& out, uint8_t& direction)
{
    direction = orientation[kDirection];
    CPoint3 offset;
    const int32_t meshHeight = mesh ? mesh->height : 0;
    // An x of 0x8000 marks a point that is not there; the top of the mesh above the object's
    // position is used instead.
    if (!CMesh::GetSlotTransformed(mesh, 0, direction, offset) || offset.x == 0x8000) {
        out = position;
        out.z = uint16_t(out.z + meshHeight);
        return;
    }
    // The 16-bit cast lets a large offset act as a negative one: 100 + 65526 wraps to 90.
    out.x = uint16_t(position.x + offset.x);
    out.y = uint16_t(position.y + offset.y);
    out.z = uint16_t(position.z + offset.z + meshHeight);
    // The point is raised by the height of the piece in slot 0 as well.
    if (equipment[0] && equipment[0]->GetMesh())
        out.z = uint16_t(out.z + equipment[0]->GetMesh()->height);
}

bool CActive::IsTypeOfOwnRace(int32_t id)
{
    const CRecordClass* section = ParDatabase().GetRecordClass(id);
    // The record class and the record must both exist before the side is compared; an object
    // without an owner answers false.
    if (!section || !ParDatabase().GetRecord(id) || section->category != 4)
        return false;
    return player && player->owner && section->side == player->owner->race;
}

int32_t TimeOfDay()
{
    // Advances once every 64 ticks and wraps after 16384: tick 6400 gives 100 and tick 16384 gives
    // 0 again.
    return int32_t((CurrentGameTick() >> 6) & 255);
}
