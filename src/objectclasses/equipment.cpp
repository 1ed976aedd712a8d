/*
 * Mounts an object on a holder and lets it carry one further piece of equipment and four held
 * objects. A slot counts its object but becomes its holder only if it had none, so emptying the
 * slot resets the holder only when it points here. InitForPlayer finds the carrier up the holder
 * chain and UpdateMount takes the mount point and turning sector from the holder; TurnStep, used
 * by TurnTowards and TurnToRest, then moves the heading. Ticks, destruction and similar calls are
 * handed down through subEquipment.
 */
#include "objectclasses/equipment.h"

#include "foundation/class_registry.h"
#include "objectclasses/scatter_effect.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "scene/mesh.h"
#include "world/world_grids.h"

#include <cstdlib>
#include <utility>

REGISTER_CLASS(CEquipment, CEquipment::kClassId);

namespace {

constexpr int kSightWord = 14;
constexpr int kTurnSpeedWord = 17;
constexpr int kPitchSpeedWord = 18;
constexpr int kWreckWord = 13;

// Drops a counted slot whose object this equipment holds: the holder goes first, then the reference.
void ClearSlot(CGameObject*& slot, CGameObject* self)
{
    // The slot is emptied first, so code reached from Release already finds it free.
    if (CGameObject* object = std::exchange(slot, nullptr)) {
        // The object may be counted here while another object is its holder; that link is then
        // left alone.
        if (object->holder == self) {
            object->holder = nullptr;
            NoteSightChange();
        }
        object->Release();
    }
}

// Reads a counted reference into a slot, releasing what it held; something that is no game object marks the
// stream.
void ReadSlot(CStream& stream, CGameObject*& slot)
{
    // Unlike ClearSlot, this leaves the holder link of the old and the new object untouched.
    ReleaseRef(std::exchange(slot, nullptr));
    ReadObjectRefAs(stream, slot);
}

int32_t Magnitude(int8_t value)
{
    // Widening first lets -128 give 128, which an int8_t cannot hold.
    return std::abs(int32_t(value));
}

} // namespace

CEquipment::CEquipment()
{
    subEquipment = nullptr;
    carrier = nullptr;
    for (CGameObject*& slot : heldObjects)
        slot = nullptr;
    mountPoint.Clear();
}

CEquipment::~CEquipment()
{
    // Slots already emptied by Uninit are null and are passed over.
    for (CGameObject*& slot : heldObjects)
        ClearSlot(slot, this);
    ClearSlot(subEquipment, this);
}

void CEquipment::Uninit()
{
    ClearSlot(subEquipment, this);
    for (CGameObject*& slot : heldObjects)
        ClearSlot(slot, this);
    CGameObject::Uninit();
}

bool CEquipment::InitFromType(int32_t id)
{
    if (!CGameObject::InitFromType(id))
        return false;
    // Taking a type empties the held slots; subEquipment stays mounted.
    for (CGameObject*& slot : heldObjects)
        ClearSlot(slot, this);
    // Only the low byte of a speed word is kept: 300 would become 44.
    turnSpeed = typeRecord ? uint8_t(typeRecord->Word(kTurnSpeedWord)) : 0;
    pitchSpeed = typeRecord ? uint8_t(typeRecord->Word(kPitchSpeedWord)) : 0;
    return true;
}

void CEquipment::InitForPlayer(int32_t)
{
    // Needs the holder to be set already. The nearest holder of the active kind becomes the
    // carrier; when the chain has none, the direct holder stays.
    carrier = holder;
    for (CGameObject* h = holder; h; h = h->holder)
        if (IsKindOf(h->GetClassId(), kKindActive)) {
            carrier = h;
            break;
        }
    // Comes after the search, because the rest angle depends on the kind of carrier, and before
    // the heading is set from that angle.
    UpdateMount();
    orientation[kDirection] = uint8_t(restAngle);
    maxPitch = 0;
    minPitch = 0;
}

void CEquipment::UpdateMount()
{
    // Without a holder the earlier mount point and sector stay as they were.
    if (!holder)
        return;
    holder->GetEquipmentPosition(this, mountPoint);
    // A holder whose mesh has no point for this mount carries it at its own origin.
    if (mountPoint.x == kNoMeshPoint)
        mountPoint.Clear();
    // Preset because a holder may leave both untouched, as GetEquipmentAngles does without a mesh;
    // the sector is then just angle 0.
    uint8_t centre = 0;
    uint8_t range = 0;
    holder->GetEquipmentAngles(this, centre, range);
    centreAngle = int8_t(centre);
    turnRange = range;
    // Angles are bytes, so a half-width of 128 on either side covers the full circle of 256.
    turnsFully = turnRange == 128 ? 1 : 0;
    // On a building the rest angle is the sector's centre. Elsewhere it is straight ahead whenever
    // the sector includes 0: centre 20 with range 30 rests at 0, centre 100 with range 30 rests at
    // 100.
    if (carrier && IsKindOf(carrier->GetClassId(), kKindBuilding))
        restAngle = centreAngle;
    else
        restAngle = Magnitude(centreAngle) - int32_t(turnRange) <= 0 ? 0 : centreAngle;
}

void CEquipment::Detach()
{
    // Breaks the recursion when detaching a mounted or held object leads back to this one.
    if (m_detaching)
        return;
    m_detaching = true;
    if (subEquipment)
        subEquipment->Detach();
    for (CGameObject* item : heldObjects)
        if (item)
            item->Detach();
    m_detaching = false;
    CGameObject::Detach();
}

void CEquipment::ForgetObject(CWorld* world)
{
    if (subEquipment)
        subEquipment->ForgetObject(world);
}

void CEquipment::PassToEquipment(int32_t value)
{
    if (subEquipment)
        subEquipment->PassToEquipment(value);
}

void CEquipment::UpdateEquipment()
{
    if (subEquipment)
        subEquipment->UpdateEquipment();
    UpdateMount();
}

void CEquipment::SetAlpha(uint8_t value)
{
    if (subEquipment)
        subEquipment->SetAlpha(value);
    alpha = value;
}

int32_t CEquipment::SetEquipment(CGameObject* object, int32_t, int32_t)
{
    if (!object || object == this)
        return 0;
    // Counted before the slot is cleared, so mounting the object that is already there does not
    // release it for good; its holder is then cleared and set again below.
    object->AddRef();
    ClearSlot(subEquipment, this);
    subEquipment = object;
    if (!object->holder) {
        object->holder = this;
        NoteSightChange();
    }
    return 1;
}

int32_t CEquipment::RemoveEquipment(int32_t)
{
    if (!subEquipment)
        return 0;
    ClearSlot(subEquipment, this);
    return 1;
}

int32_t CEquipment::RemoveEquipmentObject(CGameObject*, int32_t)
{
    return RemoveEquipment(-1);
}

// Adds slot 0 of its own mesh to the point the holder gives for this equipment. With equipment
// mounted on equipment the sum climbs the chain one holder at a time.
void CEquipment::GetEquipmentPosition(CGameObject*, CPoint3& out)
{
    CPoint3 own;
    if (!mesh || !mesh->GetSlot(0, own))
        own.Clear();
    CPoint3 offset;
    if (holder)
        holder->GetEquipmentPosition(this, offset);
    // The holder's marker for a missing point must not enter the sum as if it were a coordinate.
    if (offset.x == kNoMeshPoint)
        offset.Clear();
    out.x = uint16_t(own.x + offset.x);
    out.y = uint16_t(own.y + offset.y);
    out.z = uint16_t(own.z + offset.z);
}

void CEquipment::GetEquipmentAngles(CGameObject*, uint8_t& centre, uint8_t& range)
{
    // Without a mesh both outputs keep the caller's values, so the caller has to preset them.
    if (!mesh)
        return;
    centre = mesh->mountSlots[0].sectorCentre;
    range = mesh->mountSlots[0].sectorHalfWidth;
}

CGameObject* CEquipment::GetHeldObject(int32_t slot)
{
    return slot >= 0 && slot < 4 ? heldObjects[slot] : nullptr;
}

int32_t CEquipment::SetHeldObject(CGameObject* object, int32_t slot)
{
    if (!object)
        return 0;
    // Slot -1 asks for the first free slot; with all four taken the answer is 0 and no reference
    // is added.
    if (slot == -1) {
        for (int32_t i = 0; i < 4 && slot == -1; ++i)
            if (!heldObjects[i])
                slot = i;
        if (slot == -1)
            return 0;
    }
    // An occupied slot is refused rather than replaced; the old object has to be removed first.
    if (slot < 0 || slot >= 4 || heldObjects[slot])
        return 0;
    object->AddRef();
    heldObjects[slot] = object;
    if (!object->holder) {
        object->holder = this;
        NoteSightChange();
    }
    return 1;
}

int32_t CEquipment::RemoveHeldObject(int32_t slot)
{
    // Slot -1 empties all four slots. The answer is 1 in every case, also for an empty slot or one
    // out of range.
    if (slot == -1) {
        for (CGameObject*& item : heldObjects)
            ClearSlot(item, this);
        return 1;
    }
    if (slot >= 0 && slot < 4)
        ClearSlot(heldObjects[slot], this);
    return 1;
}

int32_t CEquipment::RemoveHeldObjectRef(CGameObject* object, int32_t slot)
{
    // Slot -1 searches for the object; if it sits in two slots, only the first is cleared.
    if (slot == -1) {
        for (int32_t i = 0; i < 4 && slot == -1; ++i)
            if (object && heldObjects[i] == object)
                slot = i;
        if (slot == -1)
            return 0;
    }
    if (slot < 0 || slot >= 4 || !object || heldObjects[slot] != object)
        return 0;
    ClearSlot(heldObjects[slot], this);
    return 1;
}

int32_t CEquipment::GetSightRange()
{
    const int32_t own = typeRecord ? typeRecord->Word(kSightWord) : 0;
    const int32_t sub = subEquipment ? subEquipment->GetSightRange() : 0;
    // The larger range counts, not the sum: 5 here and 8 below give 8.
    return own > sub ? own : sub;
}

int32_t CEquipment::Tick(int32_t argument)
{
    if (!CGameObject::Tick(argument))
        return 0;
    // The answer of the mounted equipment is ignored; its end does not end this one.
    if (subEquipment)
        subEquipment->Tick(argument);
    return 1;
}

uint16_t CEquipment::GetVisibilityMask()
{
    // A carrier equal to this object would make the call recurse without end.
    return carrier && carrier != this ? carrier->GetVisibilityMask() : 0;
}

void CEquipment::OnDestroy()
{
    if (subEquipment)
        subEquipment->OnDestroy();
}

void CEquipment::SpawnRemains()
{
    CGameObject::SpawnRemains();
    if (subEquipment)
        subEquipment->SpawnRemains();
}

CGameObject* CEquipment::SpawnWreck(int32_t, int32_t)
{
    const int32_t wreck = typeRecord ? typeRecord->Word(kWreckWord) : -1;
    if (wreck != -1) {
        CPoint3 place;
        GetWorldPosition(place);
        const uint8_t angles[3] = {GetWorldDirection(), 0, 0};
        if (CGameObject* object = CreateObjectOfType(wreck, GetCarrierPlayer(), true)) {
            if (auto* mapObject = dynamic_cast<CMapObject*>(object))
                mapObject->SetVisibilityMask(carrier ? carrier->GetVisibilityMask() : 0);
            const uint32_t classId = object->GetClassId();
            // Passive objects are placed by cell and layer, which drops the position within the
            // cell: x 1000 falls in cell 3.
            if (IsKindOf(classId, kKindPassive))
                object->MoveToCell(place.x >> 8, place.y >> 8, place.z >> 13, angles[kDirection], 1);
            else if (IsKindOf(classId, kKindScatterEffect))
                SpawnEffectScattered(*object, place, angles);
            else
                object->SetPosition(place, angles, 1);
            object->Release();
        }
    }
    // Runs even when this type has no wreck of its own, so each mounted piece can still leave one.
    if (subEquipment)
        subEquipment->SpawnWreck(0, 0);
    // The answer is null even when a wreck was made, so a caller cannot reach the wreck through
    // it.
    return nullptr;
}

CWorldPlayer* CEquipment::GetCarrierPlayer()
{
    return carrier && carrier != this ? carrier->GetPlayer() : nullptr;
}

uint8_t CEquipment::GetHoldersDirection()
{
    // Adds the headings of all holders but not its own, wrapping at 256: 200 and 100 give 44.
    uint8_t sum = 0;
    for (CGameObject* h = holder; h; h = h->holder)
        sum = uint8_t(sum + h->orientation[kDirection]);
    return sum;
}

uint8_t CEquipment::GetHoldersDirectionWith(uint8_t value)
{
    uint8_t sum = 0;
    for (CGameObject* h = holder; h; h = h->holder)
        sum = uint8_t(sum + (h->holder ? h->orientation[kDirection] : value));
    return sum;
}

uint8_t CEquipment::GetDirectionOnCarrier()
{
    if (!holder || IsKindOf(holder->GetClassId(), kKindActive))
        return orientation[kDirection];
    // The direct holder is not of the active kind here, so its heading is added: 30 and 10 give
    // 40.
    return uint8_t(holder->orientation[kDirection] + orientation[kDirection]);
}

void CEquipment::PullIntoSector()
{
    // Measured from the centre with wrap, so a sector across 0 works: centre 240, range 30 and
    // heading 20 give 36, and the heading is pulled back to 14.
    const int8_t relative = int8_t(uint8_t(orientation[kDirection] - uint8_t(centreAngle)));
    if (relative > int32_t(turnRange))
        orientation[kDirection] = uint8_t(uint8_t(centreAngle) + turnRange);
    else if (relative < -int32_t(turnRange))
        orientation[kDirection] = uint8_t(uint8_t(centreAngle) - turnRange);
}

int32_t CEquipment::TurnStep(uint8_t current, uint8_t wanted, int32_t tolerance, bool pullBack)
{
    uint8_t& direction = orientation[kDirection];
    // Only the difference of the two angles is used, so they may be in any common frame. The
    // signed byte picks the shorter way: current 250 and wanted 10 give -16, a turn upwards by 16.
    const int8_t d = int8_t(uint8_t(current - wanted));
    if (turnsFully) {
        if (Magnitude(d) > turnSpeed) {
            direction = uint8_t(d <= 0 ? direction + turnSpeed : direction - turnSpeed);
            return 0;
        }
        direction = uint8_t(direction - d);
        return 1;
    }
    // Both headings measured in the holder's frame from the centre of the sector, so that a step never passes
    // the angle opposite the centre.
    const int8_t own = int8_t(uint8_t(direction - uint8_t(centreAngle)));
    const int8_t target = int8_t(uint8_t(direction - d - uint8_t(centreAngle)));
    int32_t answer = 0;
    // Within one step's reach the heading lands exactly on the target, which avoids swinging
    // around it.
    if (Magnitude(d) <= turnSpeed) {
        direction = uint8_t(direction - d);
        answer = 1;
    } else {
        bool up;
        // When the target lies on the other side of the centre, the turn goes through the centre
        // even if that is longer: with centre 0, own 90 and target -90, d is -76 and would lead
        // upwards past 128, but the heading goes down.
        if (target >= 0 && own < 0)
            up = true;
        else if (target < 0 && own >= 0)
            up = false;
        else
            up = d <= 0;
        direction = uint8_t(up ? direction + turnSpeed : direction - turnSpeed);
    }
    if (!pullBack)
        return answer;
    const uint8_t unclamped = direction;
    PullIntoSector();
    // Once the sector's edge has stopped the turn, a tolerance of 0 or more decides whether that
    // is close enough: with range 30 and tolerance 5, a target 35 off the centre answers 1 and 36
    // answers 0. A negative tolerance keeps the step's own answer.
    if (direction != unclamped && tolerance >= 0)
        return Magnitude(target) <= int32_t(turnRange) + tolerance ? 1 : 0;
    return answer;
}

int32_t CEquipment::TurnTowards(uint8_t current, uint8_t wanted)
{
    return TurnStep(current, wanted, -1, true);
}

int32_t CEquipment::TurnToRest()
{
    uint8_t& direction = orientation[kDirection];
    const uint8_t rest = uint8_t(restAngle);
    const int8_t d = int8_t(uint8_t(direction - rest));
    if (turnsFully) {
        // A non-zero distance of exactly turnSpeed reaches the rest angle in this step, but is
        // only reported on the next call.
        if (Magnitude(d) < turnSpeed) {
            direction = rest;
            return 1;
        }
        direction = uint8_t(d > 0 ? direction - turnSpeed : direction + turnSpeed);
        return 0;
    }
    if (Magnitude(d) <= turnSpeed) {
        direction = rest;
        return 1;
    }
    // No pull into the sector here, so a heading outside it comes back step by step instead of
    // jumping to the edge. The rest angle is more than one step away, hence the 0 below.
    TurnStep(direction, rest, -1, false);
    return 0;
}

bool CEquipment::Save(CStream& stream)
{
    if (!CGameObject::Save(stream))
        return false;
    // Load depends on this order: the mounted equipment, the four held objects, the carrier, then
    // the plain values.
    WriteObjectRef(stream, subEquipment);
    for (CGameObject* item : heldObjects)
        WriteObjectRef(stream, item);
    WriteObjectRef(stream, carrier);
    const uint8_t bytes[5] = {turnSpeed, pitchSpeed, uint8_t(centreAngle), uint8_t(restAngle), turnRange};
    WriteBytes(stream, bytes, 5);
    WriteInt32(stream, turnsFully);
    const uint8_t pitches[2] = {uint8_t(maxPitch), uint8_t(minPitch)};
    WriteBytes(stream, pitches, 2);
    const uint16_t point[3] = {mountPoint.x, mountPoint.y, mountPoint.z};
    for (uint16_t value : point)
        WriteBytes(stream, &value, 2);
    return true;
}

bool CEquipment::Load(CStream& stream)
{
    if (!CGameObject::Load(stream))
        return false;
    ReadSlot(stream, subEquipment);
    for (CGameObject*& item : heldObjects)
        ReadSlot(stream, item);
    // A piece of equipment holds other objects, never itself; the reference to itself goes with the refusal.
    if (subEquipment == this) {
        // A counted reference to itself would keep the object's count from ever reaching zero.
        ReleaseRef(std::exchange(subEquipment, nullptr));
        FailStream(stream);
    }
    for (CGameObject*& item : heldObjects)
        if (item == this) {
            ReleaseRef(std::exchange(item, nullptr));
            FailStream(stream);
        }
    // The carrier is not counted.
    CStreamable* loaded = nullptr;
    ReadObjectRefUncounted(stream, loaded);
    carrier = dynamic_cast<CGameObject*>(loaded);
    // A reference that was read but is no game object leaves the carrier null and marks the
    // stream.
    if (loaded && !carrier)
        FailStream(stream);
    uint8_t bytes[5] = {};
    ReadBytes(stream, bytes, 5);
    turnSpeed = bytes[0];
    pitchSpeed = bytes[1];
    centreAngle = int8_t(bytes[2]);
    restAngle = int8_t(bytes[3]);
    turnRange = bytes[4];
    ReadInt32(stream, turnsFully);
    uint8_t pitches[2] = {};
    ReadBytes(stream, pitches, 2);
    maxPitch = int8_t(pitches[0]);
    minPitch = int8_t(pitches[1]);
    uint16_t point[3] = {};
    bool ok = true;
    // ReadBytes stands to the left of &&, so all three values are attempted even after one has
    // failed.
    for (uint16_t& value : point)
        ok = ReadBytes(stream, &value, 2) && ok;
    if (!ok)
        FailStream(stream);
    mountPoint = CPoint3{point[0], point[1], point[2]};
    return true;
}
