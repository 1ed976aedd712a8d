/*
 * Ties two buildings together as the ends of a beam. Join takes a counted reference to each and
 * places the beam at the first one's link point, turned towards the second's; LetGo, Detach and
 * the destructor give the references back through ReleaseEnds. Visibility and the stream form both
 * rest on that pair.
 */
#include "objectclasses/wall_link.h"

#include "buildings/building.h"
#include "foundation/class_registry.h"
#include "objectclasses/object_field.h"
#include "objects/map_cells.h"
#include "objects/stream_values.h"

#include <utility>

namespace {

constexpr int32_t kCycle = 10;

// A missing end, or one that is no map object, counts as unseen, so a beam without its towers is
// invisible.
uint16_t VisibleTo(CGameObject* end, uint16_t mask)
{
    auto* mapObject = dynamic_cast<CMapObject*>(end);
    return mapObject ? mapObject->IsVisibleTo(mask) : 0;
}

} // namespace

CLink1100401::CLink1100401()
{
    lifetime = kCycle;
    lifetimeStart = kCycle;
}

CLink1100401::~CLink1100401()
{
    ReleaseEnds();
}

void CLink1100401::ReleaseEnds()
{
    ReleaseRef(std::exchange(ends[1], nullptr));
    ReleaseRef(std::exchange(ends[0], nullptr));
}

void CLink1100401::Detach()
{
    ReleaseEnds();
}

int32_t CLink1100401::Tick(int32_t)
{
    if (lifetime-- < 1)
        lifetime = lifetimeStart;
    return 1;
}

uint16_t CLink1100401::IsVisibleTo(uint16_t mask)
{
    return (VisibleTo(ends[0], mask) && VisibleTo(ends[1], mask)) ? 1 : 0;
}

int32_t CLink1100401::Join(CBuilding* first, CBuilding* second, int32_t index)
{
    if (!first || !second)
        return 0;
    // Both new ends are counted before the old ones are released, so joining a tower again cannot
    // destroy it in between.
    first->AddRef();
    second->AddRef();
    ReleaseRef(std::exchange(ends[0], first));
    ReleaseRef(std::exchange(ends[1], second));
    CPoint3 start;
    first->GetLinkPoint(start, index);
    first->AddLinkObject(this, second);
    second->GetLinkPoint(farEnd, index);
    const uint8_t angles[3] = {DirectionOfDelta(int32_t(farEnd.x) - start.x, int32_t(farEnd.y) - start.y), 0, 0};
    return SetPosition(start, angles, 1);
}

void CLink1100401::LetGo()
{
    // Keeps the beam alive until the last line, as leaving the map may drop the last other
    // reference.
    AddRef();
    ReleaseEnds();
    if (flags & kGameObjectInPlay)
        RemoveFromMap(0);
    Release();
}

bool CLink1100401::Save(CStream& stream)
{
    if (!CConnector::Save(stream))
        return false;
    WriteObjectRef(stream, ends[0]);
    WriteObjectRef(stream, ends[1]);
    return StreamOk(stream);
}

bool CLink1100401::Load(CStream& stream)
{
    if (!CConnector::Load(stream))
        return false;
    // References from before the load are given back first, then the ends are read in the order
    // Save wrote them.
    ReleaseEnds();
    ReadObjectField(stream, ends[0]);
    ReadObjectField(stream, ends[1]);
    return StreamOk(stream);
}

REGISTER_CLASS(CLink1100401, CLink1100401::kClassId);
