/*
 * Plays a service device's animation phases and handles its turning. StartPhase reads the first
 * and last frame from two neighbouring type words, and AdvancePhase must then be called by the
 * user of the device until it answers 0, since Tick does not step phases. Tick only turns an idle
 * device towards rest and clears the idle bit on arrival.
 */
#include "objectclasses/equipment_202.h"

#include "foundation/class_registry.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "scene/mesh.h"

#include <cstdlib>

REGISTER_CLASS(CEquipment202, CEquipment202::kClassId);

namespace {

constexpr int kAbilitiesWord = 19;
constexpr int kActionFrame = 2; // the animation byte that action phases step
constexpr uint8_t kPhaseRunning = 0x10;

} // namespace

int32_t CEquipment202::Word(int n) const
{
    return typeRecord ? typeRecord->Word(n) : 0;
}

int32_t CEquipment202::Abilities() const
{
    return Word(kAbilitiesWord);
}

int32_t CEquipment202::FrameCount() const
{
    const int32_t frames = mesh ? mesh->actionFrames : 0;
    return frames == 0 ? 1 : frames;
}

void CEquipment202::StartPhase(int firstWord, bool eitherDirection)
{
    const int32_t first = Word(firstWord);
    const int32_t last = Word(firstWord + 1);
    // A first frame outside the mesh leaves the current frame as it is, but the steps are still
    // counted.
    if (first >= 0 && first < FrameCount())
        animation[kActionFrame] = uint8_t(first);
    // A closing phase may run backwards: words 9 and 4 give step -1 and 5 steps. Without
    // eitherDirection, a last frame below the first makes stepsLeft negative, and the phase ends
    // at the next AdvancePhase.
    if (!eitherDirection || first < last) {
        frameStep = 1;
        stepsLeft = last - first;
    } else {
        frameStep = -1;
        stepsLeft = first - last;
    }
    SetFlagsAndStamp2(kPhaseRunning);
}

int32_t CEquipment202::AdvancePhase()
{
    // The running flag outlasts the final step: 5 steps answer 1 five times, and the sixth call
    // clears it.
    if (stepsLeft < 1) {
        ClearStateFlags(kPhaseRunning);
        return 0;
    }
    --stepsLeft;
    const int32_t next = animation[kActionFrame] + frameStep;
    if (next >= 0 && next < FrameCount())
        animation[kActionFrame] = uint8_t(next);
    return 1;
}

int32_t CEquipment202::CanFace(uint8_t direction)
{
    if (turnsFully)
        return 1;
    // The signed byte gives the shorter way round: direction 10, holders at 250 and centre 0
    // differ by 16, which passes with turnRange 20 because the limit is 17.
    const int8_t d = int8_t(uint8_t(direction - GetHoldersDirection() - uint8_t(centreAngle)));
    return std::abs(int32_t(d)) <= int32_t(turnRange) - 3 ? 1 : 0;
}

int32_t CEquipment202::TurnTowards(uint8_t direction)
{
    // An ordered turn ends idling, or Tick would pull the device back to rest.
    flagBits &= uint8_t(~1);
    const uint8_t current = uint8_t(orientation[kDirection] + GetHoldersDirection());
    return CEquipment::TurnTowards(current, direction);
}

int32_t CEquipment202::Tick(int32_t argument)
{
    if (!CEquipment::Tick(argument))
        return 0;
    if ((flagBits & 1) && TurnToRest())
        flagBits &= uint8_t(~1);
    return 1;
}

bool CEquipment202::Save(CStream& stream)
{
    if (!CEquipment::Save(stream))
        return false;
    WriteInt32(stream, stepsLeft);
    WriteUInt8(stream, uint8_t(frameStep));
    return WriteUInt8(stream, flagBits);
}

bool CEquipment202::Load(CStream& stream)
{
    if (!CEquipment::Load(stream))
        return false;
    uint8_t step = 1;
    ReadInt32(stream, stepsLeft);
    ReadUInt8(stream, step);
    // A step of -1 is stored as 255 and becomes -1 again here.
    frameStep = int8_t(step);
    return ReadUInt8(stream, flagBits);
}
