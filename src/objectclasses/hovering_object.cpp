/*
 * Flies a hovering aircraft in single steps: SetFlightTarget or SetCruiseHeight fixes where it
 * should go, then DescendStep or AscendStep moves it a little per call until it answers 0. Both go
 * through MoveHovering, which keeps the mark in AirMarkGrid on the cell the object stands over.
 * PlaceAt and RegisterObjectId set that mark and RemoveFromMap clears it. Save and Load carry the
 * flight state in one shared field order.
 */
#include "objectclasses/hovering_object.h"

#include "foundation/class_registry.h"
#include "foundation/math_tables.h"
#include "objectclasses/connector.h"
#include "objects/mode_table.h"
#include "objects/object_id_table.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <cmath>

REGISTER_CLASS(CActive40101, CActive40101::kClassId);

namespace {

constexpr int kClimbStepWord = 31;   // byte 124
constexpr int kFlightFlagsWord = 32; // byte 128

// Changes only this family's bit and keeps the rest of the cell's word. Cells outside the grid are
// skipped, so callers need not check their coordinates. The mark is one bit and no count: a single
// clear undoes any number of sets.
void MarkCell(int32_t x, int32_t y, bool set)
{
    if (!CCellWordGrid::Contains(x, y))
        return;
    uint16_t& mask = AirMarkGrid.At(x, y);
    mask = set ? uint16_t(mask | kHoveringObjectMark) : uint16_t(mask & ~kHoveringObjectMark);
}

} // namespace

int32_t MeshChannelFrames(const CGameObject& object, int32_t channel)
{
    const CMesh* mesh = object.GetMesh();
    if (!mesh || channel < 0 || channel > 3)
        return 0;
    // Channel 0 is the top byte of the counts word, channel 3 its low byte.
    return int32_t((mesh->word5 >> (8 * (3 - channel))) & 0xFF);
}

int32_t MeshChannelFrameCount(const CGameObject& object, int32_t channel)
{
    const int32_t count = MeshChannelFrames(object, channel);
    // With 1 as the least count, the last frame index (count - 1) never falls below 0.
    return count == 0 ? 1 : count;
}

bool CActive40101::Save(CStream& stream)
{
    if (!CActive::Save(stream))
        return false;
    WritePoint3(stream, flightTarget);
    WriteBytes(stream, flightTargetDirection, 3);
    WriteInt32(stream, climbStep);
    WriteUInt8(stream, flightFlags);
    WriteUInt8(stream, rotorAngle);
    return StreamOk(stream);
}

bool CActive40101::Load(CStream& stream)
{
    if (!CActive::Load(stream))
        return false;
    ReadPoint3(stream, flightTarget);
    // A short read is noted on the stream, not in the answer: Load goes on and still returns true.
    if (!ReadBytes(stream, flightTargetDirection, 3))
        FailStream(stream);
    ReadInt32(stream, climbStep);
    ReadUInt8(stream, flightFlags);
    ReadUInt8(stream, rotorAngle);
    return true;
}

bool CActive40101::InitFromType(int32_t typeId)
{
    if (!CActive::InitFromType(typeId))
        return false;
    // Only the flags are taken here; the climb step keeps its value until PlaceAt or
    // SetCruiseHeight reads it from the record.
    flightFlags = RecordFlightFlags();
    SetFlagsAndStamp2(0x10);
    return true;
}

int32_t CActive40101::RecordClimbStep() const
{
    return typeRecord ? typeRecord->Word(kClimbStepWord) : 0;
}

uint8_t CActive40101::RecordFlightFlags() const
{
    return typeRecord ? uint8_t(typeRecord->Word(kFlightFlagsWord) & 0xFF) : 0;
}

void CActive40101::RemoveFromMap(int32_t mode)
{
    // The mark goes first, while the on-map flag and the position still name the cell the object
    // stands over.
    if (flags & kGameObjectOnMap)
        MarkCell(position.x >> 8, position.y >> 8, false);
    CActive::RemoveFromMap(mode);
}

void CActive40101::RegisterObjectId()
{
    CActive::RegisterObjectId();
    if (flags & kGameObjectOnMap)
        MarkCell(position.x >> 8, position.y >> 8, true);
}

void CActive40101::Suspend()
{
    TakeDamage(position, 0, 32767, 3);
}

void CActive40101::FillModeTable(CModeTable& table)
{
    table = CModeTable();
}

void CActive40101::MoveHovering(const CPoint3& point, const uint8_t direction[3])
{
    const int32_t oldX = position.x >> 8, oldY = position.y >> 8;
    const int32_t newX = point.x >> 8, newY = point.y >> 8;
    // A step within one cell leaves the grid alone: x from 0x1210 to 0x12F0 stays in cell 18,
    // while 0x1310 is cell 19 and moves the mark. The old cell is worked out before SetPosition
    // overwrites the position.
    if (oldX != newX || oldY != newY) {
        MarkCell(oldX, oldY, false);
        MarkCell(newX, newY, true);
    }
    SetPosition(point, direction, 3);
}

void CActive40101::PlaceAt(const CPoint3& point, const uint8_t direction[3])
{
    SetPosition(point, direction, 1);
    // Sets the new cell's mark without clearing an earlier one, so an object already on the map
    // has to be removed first.
    MarkCell(point.x >> 8, point.y >> 8, true);
    AssignObjectId(*this);
    climbStep = RecordClimbStep();
}

void CActive40101::SetFlightTarget(const CPoint3& point, const uint8_t direction[3])
{
    flightTarget = point;
    for (int i = 0; i < 3; ++i)
        flightTargetDirection[i] = direction[i];
}

void CActive40101::SetCruiseHeight()
{
    climbStep = RecordClimbStep();
    // Added up in 32 bits so that the sum cannot wrap before it is capped: a height of 1000 gives
    // 5096, and 5000 gives 9096, which becomes 7936.
    const int32_t raised = int32_t(flightTarget.z) + kCruiseRise;
    flightTarget.z = uint16_t(raised < kCruiseCeiling ? raised : kCruiseCeiling);
}

void CActive40101::LowerCoating()
{
    // The test comes before the subtraction because the value is an unsigned byte: 7 becomes 0
    // instead of wrapping to 253.
    snow = snow > 10 ? uint8_t(snow - 10) : 0;
}

int32_t CActive40101::DescendStep()
{
    LowerCoating();
    const int32_t z = position.z;
    const int32_t t = flightTarget.z;
    CPoint3 next = position;
    // The last step is shortened to land exactly on the target. From 1000 with a step of 300 and a
    // target of 500, the first call goes to 700 and answers 1, the second goes to 500 and answers
    // 0. An object already below the target is put on it at once.
    if (z - climbStep > t) {
        next.z = uint16_t(z - climbStep);
        MoveHovering(next, orientation);
        return 1;
    }
    next.z = uint16_t(t);
    MoveHovering(next, orientation);
    return 0;
}

int32_t CActive40101::AscendStep()
{
    LowerCoating();
    const int32_t z = position.z;
    const int32_t t = flightTarget.z;
    CPoint3 next = position;
    if (!(flightFlags & kFlightClimbForward)) {
        if (z + climbStep < t) {
            next.z = uint16_t(z + climbStep);
            MoveHovering(next, orientation);
            return 1;
        }
        next.z = uint16_t(t);
        MoveHovering(next, orientation);
        return 0;
    }
    // The forward climb covers half as much ground as height: a step of 100 rises 100 and advances
    // 50 along the heading.
    const int32_t half = climbStep / 2;
    const uint8_t heading = orientation[kDirection];
    const int32_t dx = int32_t(std::lround(SinTable[heading] * float(half)));
    const int32_t dy = int32_t(std::lround(CosTable[heading] * float(-half)));
    const int32_t x = int32_t(position.x) + dx;
    const int32_t y = int32_t(position.y) + dy;
    const int32_t height = z + climbStep;
    CWorld* world = player ? player->GetWorld() : nullptr;
    // The climb ends here without a move, so the object stays below the target height instead of
    // being set on it. The border is tested on the signed values, before narrowing to 16 bits
    // could wrap them.
    if (height >= t || x < 0 || y < 0 || !world || !world->Contains(x >> 8, y >> 8))
        return 0;
    next.x = uint16_t(x);
    next.y = uint16_t(y);
    next.z = uint16_t(height);
    MoveHovering(next, orientation);
    return 1;
}

void CActive40101::StepAnimation(int32_t level)
{
    if (flightFlags & kFlightRotor) {
        const int32_t frames = MeshChannelFrames(*this, 1);
        // Any level other than 0 gets the faster spin, -1 included. The angle wraps at 256, and
        // the channel's frame is changed only if the mesh has enough frames.
        if (level != 0) {
            rotorAngle = uint8_t(rotorAngle + 22);
            if (frames > 24)
                animation[1] = 24;
        } else {
            rotorAngle = uint8_t(rotorAngle + 12);
            if (frames > 8)
                animation[1] = 8;
        }
        return;
    }
    if (flightFlags & kFlightClimbForward) {
        const int32_t n = MeshChannelFrameCount(*this, 2);
        const int32_t f = animation[2];
        if (level > 0) {
            // With 20 frames, level 1 advances one frame per call up to 19, and lower levels stop
            // advancing at 10. The frame never runs backwards here.
            if (f < n - 1)
                animation[2] = uint8_t(f + 1);
        } else if (f < n / 2 && f + 1 <= n - 1) {
            animation[2] = uint8_t(f + 1);
        }
    }
}
