/*
 * Joins two buildings by beams. MakeWallLinks makes one beam per link point, and Link gives the
 * beam a counted reference to each building, enters it in both and puts it on the map. Since
 * buildings and beam refer to each other, LetGo or Detach has to break the tie; the destructor
 * releases whatever ends are left.
 */
#include "objectclasses/link_1100401.h"

#include "buildings/building.h"
#include "foundation/class_registry.h"
#include "objectclasses/object_field.h"
#include "objects/map_cells.h"
#include "objects/stream_values.h"

#include <utility>

CLink1100401::CLink1100401()
{
    lifetime = lifetimeStart = kCycle;
}

CLink1100401::~CLink1100401()
{
    ReleaseEnds();
}

void CLink1100401::ReleaseEnds()
{
    // Each slot is emptied before its release, so a call that comes back here during the release
    // finds nothing to release twice.
    ReleaseRef(std::exchange(linkEnds[1], nullptr));
    ReleaseRef(std::exchange(linkEnds[0], nullptr));
}

void CLink1100401::Detach()
{
    ReleaseEnds();
}

int32_t CLink1100401::Tick(int32_t)
{
    // The test sees the value before the decrement: at 0 the counter is reset to 10 within the
    // same call, so a full round takes 11 ticks.
    if (lifetime-- < 1)
        lifetime = lifetimeStart;
    return 1;
}

uint16_t CLink1100401::IsVisibleTo(uint16_t mask)
{
    for (CGameObject* end : linkEnds) {
        auto* post = dynamic_cast<CMapObject*>(end);
        // A missing end, or one that is not a map object, hides the beam as well.
        if (!post || post->IsVisibleTo(mask) == 0)
            return 0;
    }
    return 1;
}

int32_t CLink1100401::Link(CBuilding* first, CBuilding* second, int32_t index)
{
    if (!first || !second)
        return 0;
    // The new ends are counted before the old ones are released, so linking the same buildings
    // again cannot drop their last reference.
    first->AddRef();
    second->AddRef();
    ReleaseRef(std::exchange(linkEnds[0], first));
    ReleaseRef(std::exchange(linkEnds[1], second));
    first->GetLinkPoint(position, index);
    first->AddLink(this, second);
    second->GetLinkPoint(farEnd, index);
    second->AddLink(this, first);
    // Needs both link points filled in above; the beam faces from the first building to the
    // second.
    orientation[kDirection] = DirectionOfDelta(int32_t(farEnd.x) - position.x, int32_t(farEnd.y) - position.y);
    return SetPosition(position, orientation, 1);
}

void CLink1100401::Remove()
{
    if (flags & kGameObjectOnMap)
        RemoveFromMap(0);
}

void CLink1100401::LetGo()
{
    // Letting go of the ends or leaving the map may drop the other references; this one keeps the
    // beam alive until the final Release.
    AddRef();
    ReleaseEnds();
    Remove();
    Release();
}

bool CLink1100401::Save(CStream& stream)
{
    if (!CConnector::Save(stream))
        return false;
    WriteObjectRef(stream, linkEnds[0]);
    WriteObjectRef(stream, linkEnds[1]);
    return StreamOk(stream);
}

bool CLink1100401::Load(CStream& stream)
{
    if (!CConnector::Load(stream))
        return false;
    ReadObjectField(stream, linkEnds[0]);
    ReadObjectField(stream, linkEnds[1]);
    // A wall link joins two other objects; the reference to itself goes with the refusal.
    for (CGameObject*& end : linkEnds)
        if (end != nullptr && end == this) {
            ReleaseRef(std::exchange(end, nullptr));
            FailStream(stream);
        }
    return StreamOk(stream);
}

int32_t MakeWallLinks(CBuilding* first, CBuilding* second, int32_t linkTypeId)
{
    int32_t linked = 0;
    for (int32_t index = 0; index < 2; ++index) {
        // The pool is capped: a post keeps working without its beam rather than linking nothing.
        auto* link = new CLink1100401;
        if (!link)
            continue;
        if (!link->InitFromType(linkTypeId)) {
            link->Release();
            continue;
        }
        if (link->Link(first, second, index))
            ++linked;
        // Gives up the creator's reference whether or not the link was made; a linked beam lives
        // on through the references others took.
        link->Release();
    }
    return linked;
}

REGISTER_CLASS(CLink1100401, CLink1100401::kClassId);
