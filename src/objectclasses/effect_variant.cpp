/*
 * Carries an effect along with a counted anchor object. AttachTo records where the anchor stands
 * and, for a turning variant, the effect's bearing, plane distance and height relative to it. Tick
 * runs the plain effect first, then compares the anchor with the recorded state and moves the
 * effect when something has changed. Save and Load go through the same fields in the same order
 * and must be changed together.
 */
#include "objectclasses/effect_variant.h"

#include "foundation/class_registry.h"
#include "foundation/math_tables.h"
#include "objectclasses/object_field.h"
#include "objects/map_cells.h"
#include "objects/stream_values.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The nearest whole number of a single-precision product, halves to even.
int32_t Nearest(float value)
{
    return int32_t(std::lrintf(value));
}

int32_t PlaneDistance(int32_t dx, int32_t dy)
{
    // Approximates the length without a root, as the longer side plus half the shorter: 300 and
    // 400 give 550, where the true length is 500.
    dx = std::abs(dx);
    dy = std::abs(dy);
    return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

} // namespace

CEffectVariant::~CEffectVariant()
{
    ReleaseRef(std::exchange(anchor, nullptr));
}

void CEffectVariant::Detach()
{
    ReleaseRef(std::exchange(anchor, nullptr));
}

void CEffectVariant::AttachTo(CGameObject* object, int32_t turnWith)
{
    // The new object is counted before the old one is released, so attaching again to the same
    // anchor cannot drop its last reference.
    if (object)
        object->AddRef();
    ReleaseRef(std::exchange(anchor, object));
    if (!object)
        return;
    lastAnchorPos = object->position;
    turnsWithAnchor = turnWith;
    if (!turnWith)
        return;
    lastAnchorHeading = object->GetDirection();
    const int32_t dx = int32_t(position.x) - object->position.x;
    const int32_t dy = int32_t(position.y) - object->position.y;
    // Wraps in 256 steps: bearing 10 at heading 250 is stored as 16, and Tick's 250 + 16 wraps
    // back to 10.
    bearingOffset = int8_t(uint8_t(DirectionOfDelta(dx, dy) - lastAnchorHeading));
    anchorDistance = int16_t(PlaneDistance(dx, dy));
    heightOffset = int16_t(int32_t(position.z) - object->position.z);
}

int32_t CEffectVariant::Tick(int32_t tickFlags)
{
    // On 0 the base tick has already taken the effect off the map, so the anchor is no longer
    // followed.
    if (!CEffect::Tick(tickFlags))
        return 0;
    if (!anchor)
        return 1;
    if (!(anchor->flags & kGameObjectInPlay)) {
        RemoveFromMap(0);
        return 0;
    }
    const CPoint3 at = anchor->position;
    const uint8_t heading = anchor->GetDirection();
    if (!turnsWithAnchor) {
        if (at != lastAnchorPos) {
            CPoint3 moved = position;
            // Adds the anchor's shift since the last tick, which keeps whatever offset the effect
            // had when it was attached.
            moved.x = uint16_t(moved.x + at.x - lastAnchorPos.x);
            moved.y = uint16_t(moved.y + at.y - lastAnchorPos.y);
            moved.z = uint16_t(moved.z + at.z - lastAnchorPos.z);
            SetPosition(moved, orientation, 3);
            lastAnchorPos = at;
        }
        return 1;
    }
    if (at != lastAnchorPos || heading != lastAnchorHeading) {
        const uint8_t bearing = uint8_t(heading + bearingOffset);
        CPoint3 moved;
        // The place is worked out afresh from the anchor and the stored distance, so rounding does
        // not build up from tick to tick.
        moved.x = uint16_t(at.x + Nearest(SinTable[bearing] * float(anchorDistance)));
        moved.y = uint16_t(at.y - Nearest(CosTable[bearing] * float(anchorDistance)));
        moved.z = uint16_t(at.z + heightOffset);
        // The effect takes over the anchor's heading and keeps its own pitch.
        const uint8_t angles[3] = {heading, orientation[kPitch], 0};
        SetPosition(moved, angles, 3);
        lastAnchorHeading = heading;
        lastAnchorPos = at;
    }
    return 1;
}

bool CEffectVariant::Save(CStream& stream)
{
    if (!CEffect::Save(stream))
        return false;
    WriteObjectRef(stream, anchor);
    WriteBytes(stream, &lastAnchorPos.x, 2);
    WriteBytes(stream, &lastAnchorPos.y, 2);
    WriteBytes(stream, &lastAnchorPos.z, 2);
    WriteInt32(stream, turnsWithAnchor);
    WriteUInt8(stream, lastAnchorHeading);
    WriteUInt8(stream, uint8_t(bearingOffset));
    WriteBytes(stream, &anchorDistance, 2);
    WriteBytes(stream, &heightOffset, 2);
    return StreamOk(stream);
}

bool CEffectVariant::Load(CStream& stream)
{
    if (!CEffect::Load(stream))
        return false;
    ReadObjectField(stream, anchor);
    ReadBytes(stream, &lastAnchorPos.x, 2);
    ReadBytes(stream, &lastAnchorPos.y, 2);
    ReadBytes(stream, &lastAnchorPos.z, 2);
    ReadInt32(stream, turnsWithAnchor);
    ReadUInt8(stream, lastAnchorHeading);
    uint8_t offset = 0;
    ReadUInt8(stream, offset);
    bearingOffset = int8_t(offset);
    ReadBytes(stream, &anchorDistance, 2);
    ReadBytes(stream, &heightOffset, 2);
    return StreamOk(stream);
}

REGISTER_CLASS(CEffectVariant, CEffectVariant::kClassId);
