#include "objectclasses/missile.h"

#include "foundation/class_registry.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"

#include <utility>

REGISTER_CLASS(CMissile, CMissile::kClassId);

namespace {

constexpr int kKindWord = 21;
constexpr int kRangeWord = 29;
constexpr int kDamageWord = 33;

void Hold(CGameObject*& slot, CGameObject* object)
{
    if (object)
        object->AddRef();
    ReleaseRef(std::exchange(slot, object));
}

void ReadCounted(CStream& stream, CGameObject*& slot)
{
    ReleaseRef(std::exchange(slot, nullptr));
    CStreamable* loaded = nullptr;
    ReadObjectRef(stream, loaded);
    slot = dynamic_cast<CGameObject*>(loaded);
    if (loaded && !slot)
        FailStream(stream);
}

} // namespace

CMissile::~CMissile()
{
    ReleaseRef(std::exchange(shooter, nullptr));
    ReleaseRef(std::exchange(target, nullptr));
}

void CMissile::Uninit()
{
    ReleaseRef(std::exchange(shooter, nullptr));
    ReleaseRef(std::exchange(target, nullptr));
    CMapObject::Uninit();
}

void CMissile::Detach()
{
    ReleaseRef(std::exchange(target, nullptr));
    CMapObject::Detach();
}

bool CMissile::InitFromType(int32_t id)
{
    if (!CMapObject::InitFromType(id))
        return false;
    kind = typeRecord ? typeRecord->Word(kKindWord) : 0;
    ReleaseRef(std::exchange(target, nullptr));
    targetPoint.Clear();
    state = 0;
    launched = 0;
    return true;
}

void CMissile::Launch(int32_t damageBonus, int32_t rangeBonus, CGameObject* shooterObject, int32_t weapon, int32_t shot)
{
    Hold(shooter, shooterObject);
    weaponNumber = weapon;
    shotNumber = shot;
    damage = damageBonus + (typeRecord ? typeRecord->Word(kDamageWord) : 0);
    range = rangeBonus + (typeRecord ? typeRecord->Word(kRangeWord) : 0);
    if (kind == 6 || kind == 9 || kind == 10)
        range = range * 3 / 2;
    launched = 1;
}

void CMissile::SetTarget(CGameObject* object, int32_t index, int32_t value, int32_t shieldFlag)
{
    Hold(target, object);
    aimPointIndex = index;
    aimValue = value;
    if (object)
        object->GetPointPosition(index, targetPoint);
    state = shieldFlag ? 2 : 1;
}

void CMissile::SetTargetPoint(const CPoint3& point)
{
    ReleaseRef(std::exchange(target, nullptr));
    targetPoint = point;
    state = 1;
}

void CMissile::SetBeamTarget(CGameObject* object, const CPoint3& endPoint, int32_t index, int32_t flag)
{
    Hold(target, object);
    targetPoint = endPoint;
    aimPointIndex = index;
    aimValue = flag;
    state = 1;
}

void CMissile::MoveStart(const CPoint3& point, const uint8_t angles[3])
{
    if (flags & kGameObjectOnMap)
        SetPosition(point, angles, 3);
}

void CMissile::Arm()
{
    if (launched)
        state = 3;
}

int32_t CMissile::Tick(int32_t)
{
    // Flight is not built yet: a placed missile leaves the map once it has been seen for a tick.
    if (flags & kGameObjectOnMap)
        RemoveFromMap(0);
    return 0;
}

bool CMissile::Save(CStream& stream)
{
    if (!CMapObject::Save(stream))
        return false;
    WriteInt32(stream, kind);
    WriteInt32(stream, damage);
    WriteInt32(stream, range);
    WriteObjectRef(stream, shooter);
    WriteInt32(stream, weaponNumber);
    WriteInt32(stream, shotNumber);
    WriteInt32(stream, state);
    WriteInt32(stream, launched);
    WriteObjectRef(stream, target);
    WriteInt32(stream, aimPointIndex);
    WriteInt32(stream, aimValue);
    const uint16_t point[3] = {targetPoint.x, targetPoint.y, targetPoint.z};
    WriteBytes(stream, point, 6);
    return true;
}

bool CMissile::Load(CStream& stream)
{
    if (!CMapObject::Load(stream))
        return false;
    ReadInt32(stream, kind);
    ReadInt32(stream, damage);
    ReadInt32(stream, range);
    ReadCounted(stream, shooter);
    ReadInt32(stream, weaponNumber);
    ReadInt32(stream, shotNumber);
    ReadInt32(stream, state);
    ReadInt32(stream, launched);
    ReadCounted(stream, target);
    ReadInt32(stream, aimPointIndex);
    ReadInt32(stream, aimValue);
    uint16_t point[3] = {};
    if (!ReadBytes(stream, point, 6))
        FailStream(stream);
    targetPoint = CPoint3{point[0], point[1], point[2]};
    return true;
}
