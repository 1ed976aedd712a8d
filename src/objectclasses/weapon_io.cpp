// The saved form of a weapon, after the equipment's.
#include "objectclasses/weapon.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"

#include <algorithm>
#include <utility>

namespace {

void WeaponIoWritePoint(CStream& stream, const CPoint3& point)
{
    const uint16_t values[3] = {point.x, point.y, point.z};
    for (uint16_t value : values)
        WriteBytes(stream, &value, 2);
}

void WeaponIoReadPoint(CStream& stream, CPoint3& point)
{
    uint16_t values[3] = {};
    bool ok = true;
    for (uint16_t& value : values)
        ok = ReadBytes(stream, &value, 2) && ok;
    if (!ok)
        FailStream(stream);
    point = CPoint3{values[0], values[1], values[2]};
}

void ReadCounted(CStream& stream, CGameObject*& slot)
{
    ReleaseRef(std::exchange(slot, nullptr));
    ReadObjectRefAs(stream, slot);
}

} // namespace

bool CWeapon::Save(CStream& stream)
{
    if (!CEquipment::Save(stream))
        return false;
    WriteUInt8(stream, state);
    WriteInt32(stream, stateTimer);
    const uint8_t bytes[3] = {autoFire, weaponFlags, fireAnimation};
    WriteBytes(stream, bytes, 3);
    WriteInt32(stream, engageTime);
    WriteTypeName(stream, ammunitionType);
    for (int32_t value : {ammunition, reloadTimer, productionTimer, barrelCount, roundsPerSalvo, barrelIndex})
        WriteInt32(stream, value);
    WriteUInt8(stream, weaponIndex);
    WriteInt32(stream, salvosLeft);
    WriteInt32(stream, targetIsPoint);
    WriteUInt8(stream, trajectory);
    WriteObjectRef(stream, target);
    WriteUInt8(stream, aimPointIndex);
    WeaponIoWritePoint(stream, targetPoint);
    WeaponIoWritePoint(stream, hitPoint);
    WriteInt32(stream, lineClear);
    WriteUInt8(stream, lastHeading);
    WeaponIoWritePoint(stream, lastCarrierPos);
    WeaponIoWritePoint(stream, lastTargetPos);
    WriteInt32(stream, inRange);
    WriteInt32(stream, aimed);
    WriteInt32(stream, recheckRange);
    WriteUInt8(stream, shots ? 1 : 0);
    if (shots && !shots->Save(stream))
        FailStream(stream);
    WriteObjectRef(stream, hitObject);
    WriteInt32(stream, hitsObject);
    WriteInt32(stream, hitsObjectNow);
    WriteBytes(stream, &barrelHeight, 2);
    WriteObjectRef(stream, testTarget);
    WeaponIoWritePoint(stream, testAimPoint);
    WeaponIoWritePoint(stream, testMuzzle);
    WriteUInt8(stream, testHeading);
    WriteUInt8(stream, testResult);
    return true;
}

bool CWeapon::Load(CStream& stream)
{
    if (!CEquipment::Load(stream))
        return false;
    ReadUInt8(stream, state);
    ReadInt32(stream, stateTimer);
    uint8_t bytes[3] = {};
    ReadBytes(stream, bytes, 3);
    autoFire = bytes[0];
    weaponFlags = bytes[1];
    fireAnimation = bytes[2];
    ReadInt32(stream, engageTime);
    ReadTypeName(stream, ammunitionType);
    for (int32_t* value : {&ammunition, &reloadTimer, &productionTimer, &barrelCount, &roundsPerSalvo, &barrelIndex})
        ReadInt32(stream, *value);
    ReadUInt8(stream, weaponIndex);
    ReadInt32(stream, salvosLeft);
    ReadInt32(stream, targetIsPoint);
    ReadUInt8(stream, trajectory);
    ReadCounted(stream, target);
    ReadUInt8(stream, aimPointIndex);
    WeaponIoReadPoint(stream, targetPoint);
    WeaponIoReadPoint(stream, hitPoint);
    ReadInt32(stream, lineClear);
    ReadUInt8(stream, lastHeading);
    WeaponIoReadPoint(stream, lastCarrierPos);
    WeaponIoReadPoint(stream, lastTargetPos);
    ReadInt32(stream, inRange);
    ReadInt32(stream, aimed);
    ReadInt32(stream, recheckRange);
    delete std::exchange(shots, nullptr);
    shots = LoadOwnedObjectArray(stream);
    ReadCounted(stream, hitObject);
    ReadInt32(stream, hitsObject);
    ReadInt32(stream, hitsObjectNow);
    ReadBytes(stream, &barrelHeight, 2);
    ReadCounted(stream, testTarget);
    WeaponIoReadPoint(stream, testAimPoint);
    WeaponIoReadPoint(stream, testMuzzle);
    ReadUInt8(stream, testHeading);
    ReadUInt8(stream, testResult);
    // Counts a file may carry out of range would divide by zero or fire nothing forever.
    if (state > kWeaponReturning)
        state = kWeaponIdle;
    // The timers count by one a tick: a countdown below zero acts as zero, and an engagement time far beyond any
    // limit it is compared with stays far beyond it, with room to count without overflowing.
    stateTimer = std::max(stateTimer, 0);
    engageTime = std::clamp(engageTime, -(1 << 29), 1 << 29);
    // A weapon has the barrels of its type: a saved count above them would fire billions of rounds in one salvo.
    barrelCount = std::clamp(barrelCount, 1, TypeBarrelCount());
    // A salvo fires at most one round a barrel.
    roundsPerSalvo = std::clamp(roundsPerSalvo, 1, barrelCount);
    if (barrelIndex < 0 || barrelIndex >= barrelCount)
        barrelIndex = 0;
    // -1 salvos fire without end and a count below it never reaches zero either: it is -1, not a countdown
    // towards overflow. Rounds are never fewer than none.
    salvosLeft = std::max(salvosLeft, -1);
    ammunition = std::max(ammunition, 0);
    // A weapon aims at and hits other objects, never itself; the reference to itself goes with the refusal.
    for (CGameObject** slot : {&target, &hitObject, &testTarget})
        if (*slot == this) {
            ReleaseRef(std::exchange(*slot, nullptr));
            FailStream(stream);
        }
    // Nor is it among its own shots: the list goes with the refusal.
    if (shots)
        for (int32_t i = 0; i < shots->GetSize(); ++i)
            if ((*shots)[i] == this) {
                delete std::exchange(shots, nullptr);
                FailStream(stream);
                break;
            }
    return true;
}
