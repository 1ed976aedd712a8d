/*
 * Answers the drawing code's questions about a game object by testing its class id, then casting
 * to the class that holds the value. ObjectFrames and ObjectIsForeign dereference the object at
 * once and need a non-null one; the other queries accept null and give a neutral answer.
 */
#include "scene/object_draw_queries.h"

#include "objectclasses/connector.h"
#include "objectclasses/flying_object.h"
#include "objectclasses/hovering_object.h"
#include "objects/active.h"
#include "players/world_player.h"
#include "vehicles/platoon.h"

// All bits of the kind must be present: 0xC00101 contains 0x101, so a vehicle is also active,
// while 0x401 lacks the 0x100 bit and is not.
bool IsOfKind(CGameObject* object, uint32_t kind)
{
    return object != nullptr && (object->GetClassId() & kind) == kind;
}

namespace {

CActive* AsActive(CGameObject* object)
{
    return IsOfKind(object, kKindActive) ? static_cast<CActive*>(object) : nullptr;
}

} // namespace

int32_t ObjectSideColour(CGameObject* object)
{
    CActive* active = AsActive(object);
    return active != nullptr ? active->colour : 0;
}

bool ObjectIsSelected(CGameObject* object)
{
    CActive* active = AsActive(object);
    return active != nullptr && active->IsMarked80() != 0;
}

bool ObjectIsHoverable(CGameObject* object)
{
    return object != nullptr;
}

bool ObjectIsPickable(CGameObject* object)
{
    return object != nullptr;
}

bool ObjectShowsNoiseFor(CGameObject*, uint16_t)
{
    // No object makes noise marks yet.
    return false;
}

uint8_t ObjectStatusByte(CGameObject*)
{
    // The object model keeps no status byte for the "Scream" mark yet.
    return 0;
}

uint8_t ObjectRotorAngle(CGameObject* object)
{
    return IsOfKind(object, kKindHovering) ? static_cast<CActive40101*>(object)->GetRotorAngle() : 0;
}

uint32_t ObjectOverlayCode(CGameObject* object)
{
    CMapObject* map = object != nullptr ? object->AsMapObject() : nullptr;
    // A snow value of 0x35 gives 3; the low four bits are dropped.
    return map != nullptr ? uint32_t(map->snow >> 4) : 0;
}

int32_t ObjectShakeStrength(CGameObject* object)
{
    return IsOfKind(object, kKindFlying) ? static_cast<CFlyingObject*>(object)->GetEffectGrade() : 0;
}

bool ObjectLinkEnd(CGameObject* object, CPoint3& out)
{
    // On false, out is left untouched.
    if (!IsOfKind(object, kKindConnector))
        return false;
    out = static_cast<CConnector*>(object)->farEnd;
    return true;
}

uint32_t ObjectFrames(CGameObject* object)
{
    const uint8_t* a = object->animation;
    // Frames 1, 2, 3, 4 pack to 0x01020304.
    return uint32_t(a[0]) << 24 | uint32_t(a[1]) << 16 | uint32_t(a[2]) << 8 | a[3];
}

bool ObjectLeadsPlatoon(CGameObject* object)
{
    if (!IsOfKind(object, kKindVehicle))
        return false;
    // The vehicle kind includes the active bits, which is what the cast to CActive relies on.
    const CPlatoon* platoon = static_cast<CActive*>(object)->GetPlatoon();
    // The count is tested before member 0 is read, so an empty platoon has no leader.
    return platoon != nullptr && platoon->GetUnitCount() > 0 && platoon->GetMemberEntry(0).unit == object;
}

bool ObjectIsForeign(CGameObject* object, uint16_t allianceMask)
{
    CWorldPlayer* owner = object->GetPlayer();
    // An object without an owner counts as foreign. Side mask 4 against alliance mask 6 shares a
    // bit, so that owner is not.
    return owner == nullptr || (owner->sideMask & allianceMask) == 0;
}
