/*
 * Stretches a connector between two counted objects. Link takes both references, measures each
 * end's offset from its object once and places the link; UpdateEnds adds those stored offsets to
 * the objects' present positions, so it depends on an earlier Link or Load. Visibility needs both
 * ends, and Unlink, Detach and the destructor all let go through ReleaseEnds.
 */
#include "objectclasses/object_link.h"

#include "foundation/class_registry.h"
#include "objectclasses/object_field.h"
#include "objects/map_cells.h"
#include "objects/stream_values.h"
#include "scene/mesh.h"

#include <utility>

namespace {

constexpr int kEndMeshPoint = 45;

// Falls back to a zero offset when the mesh gives no such point, so that end sits at the object's
// own position.
CPoint3 EndOffset(const CGameObject& object)
{
    CPoint3 offset;
    if (!CMesh::GetSlotTransformed(object.mesh, kEndMeshPoint, object.orientation[kDirection], offset))
        offset = CPoint3{};
    return offset;
}

// Each sum wraps at 16 bits: 65530 + 10 gives 4.
CPoint3 Plus(const CPoint3& a, const CPoint3& b)
{
    return CPoint3{uint16_t(a.x + b.x), uint16_t(a.y + b.y), uint16_t(a.z + b.z)};
}

uint16_t VisibleTo(CGameObject* end, uint16_t mask)
{
    if (!end)
        return 0;
    if (auto* mapObject = dynamic_cast<CMapObject*>(end))
        return mapObject->IsVisibleTo(mask);
    return uint16_t(end->GetVisibilityMask() & mask);
}

} // namespace

CObjectLink::~CObjectLink()
{
    ReleaseEnds();
}

// Each field is nulled before its release, so a second call, such as the destructor's after
// Detach, finds nothing left to release.
void CObjectLink::ReleaseEnds()
{
    ReleaseRef(std::exchange(endB, nullptr));
    ReleaseRef(std::exchange(endA, nullptr));
}

void CObjectLink::Detach()
{
    ReleaseEnds();
}

uint16_t CObjectLink::IsVisibleTo(uint16_t mask)
{
    // Ends seen by 0x03 and 0x06 leave 0x02.
    return uint16_t(VisibleTo(endA, mask) & VisibleTo(endB, mask));
}

void CObjectLink::Link(CGameObject* a, CGameObject* b)
{
    // The new references are taken before the old are released, so linking an object that is
    // already an end cannot drop its last reference.
    if (a)
        a->AddRef();
    if (b)
        b->AddRef();
    ReleaseRef(std::exchange(endA, a));
    ReleaseRef(std::exchange(endB, b));
    if (!a || !b)
        return;
    offsetA = EndOffset(*a);
    offsetB = EndOffset(*b);
    const CPoint3 start = Plus(a->position, offsetA);
    farEnd = Plus(b->position, offsetB);
    const uint8_t angles[3] = {DirectionOfDelta(int32_t(farEnd.x) - start.x, int32_t(farEnd.y) - start.y), 0, 0};
    SetPosition(start, angles, 1);
}

void CObjectLink::UpdateEnds()
{
    if (!endA || !endB)
        return;
    const CPoint3 start = Plus(endA->position, offsetA);
    farEnd = Plus(endB->position, offsetB);
    const uint8_t angles[3] = {orientation[0], orientation[1], orientation[2]};
    SetPosition(start, angles, 3);
}

void CObjectLink::Unlink()
{
    ReleaseEnds();
    RemoveFromMap(0);
}

bool CObjectLink::Save(CStream& stream)
{
    if (!CConnector::Save(stream))
        return false;
    WriteObjectRef(stream, endA);
    WritePoint3(stream, offsetA);
    WriteObjectRef(stream, endB);
    WritePoint3(stream, offsetB);
    return StreamOk(stream);
}

bool CObjectLink::Load(CStream& stream)
{
    if (!CConnector::Load(stream))
        return false;
    ReleaseEnds();
    ReadObjectField(stream, endA);
    ReadPoint3(stream, offsetA);
    ReadObjectField(stream, endB);
    ReadPoint3(stream, offsetB);
    // A link joins two other objects; the reference to itself goes with the refusal.
    for (CGameObject** end : {&endA, &endB})
        if (*end != nullptr && *end == this) {
            // A link counted by itself would keep its own count from reaching zero.
            ReleaseRef(std::exchange(*end, nullptr));
            FailStream(stream);
        }
    return StreamOk(stream);
}

REGISTER_CLASS(CObjectLink, CObjectLink::kClassId);
