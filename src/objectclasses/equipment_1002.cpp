/*
 * Runs a timed equipment exchange as three stages driven by Tick. Start puts this object in the
 * holder's slot with the old equipment mounted on it. Stage 0 steps the animation to its middle
 * frame, stage 1 counts down and calls Exchange to rebuild what is mounted, and stage 2 plays the
 * remaining frames before Finish hands the result to the slot. The low two bits of changeFlags
 * choose what is replaced: 1 the equipment, 2 the piece on it, 3 both. The linked-type getters
 * predict that result, so their cases must stay in step with Exchange.
 */
#include "objectclasses/equipment_1002.h"

#include "foundation/class_registry.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "scene/mesh.h"

#include <cstdint>
#include <utility>

REGISTER_CLASS(CEquipment1002, CEquipment1002::kClassId);

namespace {

constexpr int kBuildTimeWord = 5;
constexpr int kMountWord = 15;
constexpr int kSubMountWord = 16;
constexpr int kFrame = 2;
constexpr uint8_t kOpeningFlag = 0x02;
constexpr uint8_t kClosingFlag = 0x04;

int32_t TypeWord(int32_t typeId, int n)
{
    // Type -1 means no type and counts as 0, so an unused typeB adds nothing to the build time.
    if (typeId == -1)
        return 0;
    const CRecordField* record = ParDatabase().GetRecord(typeId);
    return record ? record->Word(n) : 0;
}

CGameObject* MakeOfType(int32_t typeId)
{
    return typeId == -1 ? nullptr : CreateObjectOfType(typeId, nullptr, false);
}

// Mounts a new piece of the type on the object; the object holds the only reference.
void MountNew(CGameObject* onto, int32_t typeId)
{
    CGameObject* piece = onto ? MakeOfType(typeId) : nullptr;
    if (!piece)
        return;
    onto->SetEquipment(piece, -1, 0);
    // InitForPlayer takes the carrier and mount from the holder, so it must come after
    // SetEquipment.
    piece->InitForPlayer(-1);
    piece->Release();
}

} // namespace

int32_t CEquipment1002::FrameCount() const
{
    // No mesh, or a mesh without action frames, counts as one frame; stage 0 then ends on its
    // first tick because 1 / 2 is 0.
    const int32_t frames = mesh ? mesh->actionFrames : 0;
    return frames == 0 ? 1 : frames;
}

void CEquipment1002::Start(CGameObject* holderObject, int32_t flagsValue, int32_t slotIndex, int32_t a, int32_t b)
{
    slot = slotIndex;
    changeFlags = flagsValue;
    typeA = a;
    typeB = b;
    animation[kFrame] = 0;
    SetFlagsAndStamp(kOpeningFlag);
    stage = 0;
    // Build times add up: types with 40 and 25 wait 65 ticks.
    countdown = TypeWord(typeA, kBuildTimeWord) + TypeWord(typeB, kBuildTimeWord);
    if (!holderObject)
        return;
    CGameObject* old = holderObject->GetEquipment(slot);
    if (old) {
        // The slot may own the last reference, so the old equipment is held here until it is
        // mounted on this object.
        old->AddRef();
        holderObject->RemoveEquipment(slot);
    }
    holderObject->SetEquipment(this, slot, 0);
    if (old) {
        SetEquipment(old, -1, 0);
        old->Release();
    }
    // Code 1 marks the start of the exchange; Finish sends 2 at its end.
    if (CWorldPlayer* owner = holderObject->GetPlayer())
        owner->NotifyInterface(holderObject, 1);
}

int32_t CEquipment1002::KeptPieceType() const
{
    CGameObject* piece = subEquipment ? subEquipment->GetEquipment(0) : nullptr;
    // The piece fits when type A's sub-mount word is compatible with the piece's own mount word.
    // Exchange relies on -1 meaning that nothing can be kept.
    if (!piece || !IsMountCompatible(TypeWord(typeA, kSubMountWord), TypeWord(piece->GetTypeId(), kMountWord)))
        return -1;
    return piece->GetTypeId();
}

int32_t CEquipment1002::GetLinkedId() const
{
    // With flags 2 the equipment itself stays, so the mounted one is the answer at every stage. In
    // stage 2 Exchange has already run and the mounted object is the result.
    if (stage == 2 || (changeFlags & 3) == 2)
        return subEquipment ? subEquipment->GetTypeId() : -1;
    return (changeFlags & 1) ? typeA : -1;
}

int32_t CEquipment1002::GetLinkedValue() const
{
    if (stage == 2) {
        CGameObject* piece = subEquipment ? subEquipment->GetEquipment(0) : nullptr;
        return piece ? piece->GetTypeId() : -1;
    }
    switch (changeFlags & 3) {
    case 3:
        return typeB;
    case 1:
        // The new equipment inherits the old piece if it fits, so the forecast applies the same
        // test as Exchange.
        return KeptPieceType();
    case 2:
        return typeA;
    default:
        return -1;
    }
}

void CEquipment1002::Exchange()
{
    switch (changeFlags & 3) {
    case 3:
        RemoveEquipment(-1);
        MountNew(this, typeA);
        // If type A could not be made, subEquipment is null and MountNew does nothing.
        MountNew(subEquipment, typeB);
        break;
    case 1: {
        CGameObject* kept = subEquipment ? subEquipment->GetEquipment(0) : nullptr;
        // The test reads the old equipment, so it must run before RemoveEquipment; the extra
        // reference then carries the piece across the removal.
        const bool fits = KeptPieceType() != -1;
        if (kept)
            kept->AddRef();
        RemoveEquipment(-1);
        MountNew(this, typeA);
        // A piece that does not fit, or has no new equipment to sit on, is dropped by the
        // ReleaseRef below.
        if (kept && fits && subEquipment) {
            subEquipment->SetEquipment(kept, -1, 0);
            kept->UpdateEquipment();
        }
        ReleaseRef(kept);
        break;
    }
    case 2:
        if (subEquipment) {
            subEquipment->RemoveEquipment(-1);
            MountNew(subEquipment, typeA);
        }
        break;
    default:
        // With neither bit set nothing is built, and Finish leaves the slot empty.
        RemoveEquipment(-1);
        break;
    }
}

void CEquipment1002::Finish()
{
    // Holder and result are copied first, because the removals below detach this object from both.
    CGameObject* owner = holder;
    CGameObject* result = subEquipment;
    if (result) {
        result->AddRef();
        RemoveEquipment(-1);
    }
    // Taking this object out of the slot may drop its last reference.
    AddRef();
    if (owner) {
        owner->flags |= kGameObjectChanged;
        // This object must leave the slot before the result can take it.
        owner->RemoveEquipmentObject(this, slot);
        if (result) {
            owner->SetEquipment(result, slot, 0);
            result->UpdateEquipment();
        }
        if (CWorldPlayer* player = owner->GetPlayer())
            player->NotifyInterface(owner, 2);
    }
    ReleaseRef(result);
    Release();
}

int32_t CEquipment1002::Tick(int32_t argument)
{
    if (!CEquipment::Tick(argument))
        return 0;
    const int32_t frames = FrameCount();
    switch (stage) {
    case 0:
        // With 10 frames the frame climbs from 0 to 5, and the next tick moves on to stage 1.
        if (animation[kFrame] + 1 <= frames / 2) {
            if (animation[kFrame] + 1 < frames)
                ++animation[kFrame];
        } else {
            stage = 1;
        }
        return 1;
    case 1: {
        // The test uses the value before the decrement: a countdown of 3 waits three ticks and
        // exchanges on the fourth.
        const bool waiting = countdown > 0;
        // The count steps down either way; one from a damaged save already at the bottom of its range stays.
        if (countdown > INT32_MIN)
            --countdown;
        if (waiting)
            return 1;
        SetFlagsAndStamp(kClosingFlag);
        stage = 2;
        Exchange();
        return 1;
    }
    case 2:
        if (animation[kFrame] + 1 < frames) {
            ++animation[kFrame];
            return 1;
        }
        // Finish may free this object, so no member may be touched after it.
        Finish();
        return 0;
    default:
        return 1;
    }
}

void CEquipment1002::GetEquipmentPosition(CGameObject*, CPoint3& out)
{
    // Passing this makes the holder answer for the slot; without a holder the output is left
    // untouched.
    if (holder)
        holder->GetEquipmentPosition(this, out);
}

void CEquipment1002::GetEquipmentAngles(CGameObject*, uint8_t& centre, uint8_t& range)
{
    if (holder)
        holder->GetEquipmentAngles(this, centre, range);
}

bool CEquipment1002::Save(CStream& stream)
{
    if (!CEquipment::Save(stream))
        return false;
    // Load reads these six values in the same order.
    WriteInt32(stream, stage);
    WriteInt32(stream, slot);
    WriteInt32(stream, changeFlags);
    WriteTypeName(stream, typeA);
    WriteTypeName(stream, typeB);
    return WriteInt32(stream, countdown);
}

bool CEquipment1002::Load(CStream& stream)
{
    if (!CEquipment::Load(stream))
        return false;
    ReadInt32(stream, stage);
    ReadInt32(stream, slot);
    ReadInt32(stream, changeFlags);
    ReadTypeName(stream, typeA);
    ReadTypeName(stream, typeB);
    ReadInt32(stream, countdown);
    // The slot indexes the holder's four slots.
    if (slot < 0 || slot > 3)
        FailStream(stream);
    return StreamOk(stream);
}
