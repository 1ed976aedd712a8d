/*
 * Steps a lifting arm through its animation and passes one load in and out of held slot 0. Picking
 * up plays the reach range and then the lift range forwards with AdvanceFrame; putting down plays
 * lift and then reach backwards with RewindFrame. Each Start method sets the frame and
 * liftCounter, and its user must repeat the matching step method until it answers 0.
 */
#include "objectclasses/hold_equipment.h"

#include "foundation/class_registry.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "scene/mesh.h"

REGISTER_CLASS(CHoldEquipment, CHoldEquipment::kClassId);

namespace {

constexpr int kReachFromWord = 19;
constexpr int kReachToWord = 20;
constexpr int kLiftFromWord = 21;
constexpr int kLiftToWord = 22;
constexpr int kHoldEquipmentActionFrame = 2; // the third animation byte

int32_t RecordWord(const CRecordField* record, int n)
{
    return record ? record->Word(n) : 0;
}

} // namespace

int32_t CHoldEquipment::FrameCount() const
{
    const int32_t frames = mesh ? mesh->actionFrames : 0;
    return frames == 0 ? 1 : frames;
}

void CHoldEquipment::SetFrame(int32_t frame)
{
    // A frame outside the mesh is ignored and the arm keeps its present one.
    if (frame >= 0 && frame < FrameCount())
        animation[kHoldEquipmentActionFrame] = uint8_t(frame);
}

void CHoldEquipment::StartPickUp()
{
    SetFrame(RecordWord(typeRecord, kReachFromWord));
    // Reach words 0 and 6 give six steps from frame 0 to frame 6; the seventh AdvanceFrame answers
    // 0.
    liftCounter = RecordWord(typeRecord, kReachToWord) - RecordWord(typeRecord, kReachFromWord);
    SetFlagsAndStamp(1);
}

void CHoldEquipment::StartLift()
{
    liftCounter = RecordWord(typeRecord, kLiftToWord) - RecordWord(typeRecord, kLiftFromWord);
    SetFrame(RecordWord(typeRecord, kLiftFromWord));
}

int32_t CHoldEquipment::AdvanceFrame()
{
    if (liftCounter < 1)
        return 0;
    // The counter falls even when the mesh has no further frame, so the type's words alone set how
    // long the movement lasts.
    --liftCounter;
    const int32_t next = animation[kHoldEquipmentActionFrame] + 1;
    if (next < FrameCount())
        animation[kHoldEquipmentActionFrame] = uint8_t(next);
    return 1;
}

void CHoldEquipment::StartPutDown()
{
    liftCounter = RecordWord(typeRecord, kLiftToWord) - RecordWord(typeRecord, kLiftFromWord);
    // Starts at the far end with the same count as StartLift: words 6 and 10 rewind from 10 to 6
    // in four steps.
    SetFrame(RecordWord(typeRecord, kLiftToWord));
    SetFlagsAndStamp(1);
}

void CHoldEquipment::StartRetract()
{
    liftCounter = RecordWord(typeRecord, kReachToWord) - RecordWord(typeRecord, kReachFromWord);
    SetFrame(RecordWord(typeRecord, kReachToWord));
}

int32_t CHoldEquipment::RewindFrame()
{
    if (liftCounter < 1)
        return 0;
    --liftCounter;
    const int32_t previous = animation[kHoldEquipmentActionFrame] - 1;
    if (previous >= 0 && previous < FrameCount())
        animation[kHoldEquipmentActionFrame] = uint8_t(previous);
    return 1;
}

CGameObject* CHoldEquipment::TakeLoad()
{
    CGameObject* load = heldObjects[0];
    if (!load)
        return nullptr;
    // The slot may own the last reference, so the caller's is taken before the slot is emptied.
    load->AddRef();
    RemoveHeldObject(0);
    return load;
}

void CHoldEquipment::PutLoad(CGameObject* object)
{
    if (!object)
        return;
    // The heading the object had before is lost here.
    object->orientation[kDirection] = 0;
    SetHeldObject(object, 0);
}

bool CHoldEquipment::Save(CStream& stream)
{
    if (!CEquipment::Save(stream))
        return false;
    WriteInt32(stream, liftCounter);
    return true;
}

bool CHoldEquipment::Load(CStream& stream)
{
    if (!CEquipment::Load(stream))
        return false;
    ReadInt32(stream, liftCounter);
    return true;
}
