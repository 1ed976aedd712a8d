/*
 * Carries a shot from launch to its end. InitFromType reads kind and guidance from the type
 * record, and ChooseRoutine turns them into the one routine that Tick runs. Launch sets damage,
 * range and lifetime and PlaceAt the start; both belong before LaunchAtPoint or LaunchAtObject,
 * which use these values to strike at once or begin the flight. The aiming methods can shift the
 * aim point later. Owner, target and trail are counted references, and Load rebuilds the routine
 * from kind and guidance because it is not saved.
 */
#include "objectclasses/missile.h"

#include "foundation/class_registry.h"
#include "foundation/math_tables.h"
#include "objectclasses/cell_watcher.h"
#include "objectclasses/missile_strikes.h"
#include "objectclasses/object_80401.h"
#include "objectclasses/object_field.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "platform/log.h"
#include "vehicles/angles.h"

#include <cmath>
#include <utility>

REGISTER_CLASS(CMissile, CMissile::kClassId);

namespace {

// These are byte offsets into the type record and must be multiples of 4, since RecordWord turns
// them into word indexes: 84 is word 21.
constexpr int32_t kKindOffset = 84;
constexpr int32_t kGuidanceOffset = 88;
constexpr int32_t kWarnTargetOffset = 104;
constexpr int32_t kSpeedOffset = 108;
constexpr int32_t kDurationOffset = 112;
constexpr int32_t kRangeBonusOffset = 116;
constexpr int32_t kMissileDamageFlagsOffset = 128;
constexpr int32_t kDamageBonusOffset = 132;

int32_t MissileNearest(float value)
{
    // Rounds to the nearest whole number, with halves going to the even one in the default
    // rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return int32_t(std::lrintf(value));
}

// Decides only whether InitFromType reports a speed of 0; it has no part in choosing the routine.
bool IsFlyingKind(int32_t kind)
{
    switch (kind) {
    case 6:
    case 7:
    case 9:
    case 10:
    case 12:
    case 13:
    case 14:
    case 16:
        return true;
    default:
        return false;
    }
}

bool WritePoint(CStream& stream, const CPoint3& point)
{
    const uint16_t words[3] = {point.x, point.y, point.z};
    if (!WriteBytes(stream, words, 6)) {
        FailStream(stream);
        return false;
    }
    return true;
}

bool ReadPoint(CStream& stream, CPoint3& point)
{
    uint16_t words[3] = {};
    if (!ReadBytes(stream, words, 6)) {
        // On a short read the point keeps its old value and the stream is marked as failed.
        FailStream(stream);
        return false;
    }
    point = CPoint3{words[0], words[1], words[2]};
    return true;
}

// What a flying missile can hold: angles and their rates within a turn, positions and speeds within the map's
// 24.8 fixed-point span, counters and damage far from where the flight arithmetic would overflow.
constexpr int32_t kMaxFlightValue = 1 << 25;
// Two values at this limit add up to 2^30, which still fits in 32 signed bits.
constexpr int32_t kMaxLoadedDamage = 1 << 29;

bool Within(int32_t value, int32_t limit)
{
    return value >= -limit && value <= limit;
}

} // namespace

CMissile::CMissile() = default;

CMissile::~CMissile()
{
    ReleaseReferences();
}

void CMissile::ReleaseReferences()
{
    ReleaseRef(std::exchange(trail, nullptr));
    ReleaseRef(std::exchange(owner, nullptr));
    ReleaseRef(std::exchange(target, nullptr));
    waveTargets.RemoveAll();
}

void CMissile::Hold(CGameObject*& slot, CGameObject* object)
{
    // The new object is counted before the old one is released, so storing the object already in
    // the slot cannot destroy it. A null object just empties the slot.
    if (object)
        object->AddRef();
    ReleaseRef(std::exchange(slot, object));
}

int32_t CMissile::RecordWord(int32_t byteOffset) const
{
    // Without a type record every word reads as 0, so callers have to cope with 0, as the speed
    // checks do.
    return typeRecord ? typeRecord->Word(byteOffset / 4) : 0;
}

int32_t CMissile::SpeedDivisor() const
{
    const int32_t speed = RecordWord(kSpeedOffset);
    return speed == 0 ? 1 : speed;
}

bool CMissile::InitFromType(int32_t id)
{
    if (!CFlyingObject::InitFromType(id))
        return false;
    aimPoint.Clear();
    ReleaseRef(std::exchange(target, nullptr));
    kind = RecordWord(kKindOffset);
    guidance = RecordWord(kGuidanceOffset);
    ChooseRoutine();
    const int32_t speed = RecordWord(kSpeedOffset);
    // Gives one 256th of a turn (0x10000 of a 24-bit angle) for each full 8 of speed: speed 20 is
    // masked to 16 and yields 0x20000. Speeds below 8 would give 0, so they get the smallest rate
    // instead.
    turnRate = (speed & 0x7FFF8) << 13;
    if (turnRate == 0)
        turnRate = 0x10000;
    pitchRateLimit = turnRate;
    courseFlag = 1;
    inContact = 1;
    SetFlagsAndStamp2(0x10);
    if (kind == 15)
        SetFlagsAndStamp(1);
    if (speed == 0 && IsFlyingKind(kind)) {
        // Tolerated: the flight divides by 1 instead. Said once, so a data set with many such types stays quiet.
        static bool told = false;
        if (!told) {
            told = true;
            plat::Log("missile type %d of flying kind %d has speed 0; it flies as if its speed were 1", id, kind);
        }
    }
    return true;
}

// The routine depends on kind and guidance alone, so this has to run again whenever either
// changes, as LaunchAtPoint and Load do.
void CMissile::ChooseRoutine()
{
    switch (kind) {
    case 1:
    case 3:
    case 15:
        routine = Routine::Beam;
        break;
    case 2:
        routine = Routine::DelayedHit;
        break;
    case 6:
        // Guidance matters for kind 6 only; the other kinds each have a fixed routine.
        routine = guidance == 1 ? Routine::UnguidedRocket : Routine::GuidedRocket;
        break;
    case 7:
    case 14:
        routine = Routine::Ballistic;
        break;
    case 8:
        routine = Routine::Burst;
        break;
    case 9:
        routine = Routine::TrackingRocket;
        break;
    case 10:
        routine = Routine::Arc;
        break;
    case 12:
    case 13:
        routine = Routine::Straight;
        break;
    case 16:
        routine = Routine::Skim;
        break;
    case 17:
        routine = Routine::LostRocket;
        break;
    case 18:
        routine = Routine::Wave;
        break;
    default:
        // Takes in kinds 4 and 5, which explode or hit during the launch itself, and every number
        // not listed above.
        routine = Routine::Drop;
        break;
    }
}

void CMissile::Launch(int32_t launchDamage, int32_t launchRange, CGameObject* firer, uint8_t slot, uint8_t salvo)
{
    salvoIndex = salvo;
    Hold(owner, firer);
    weaponSlot = slot;
    damage = RecordWord(kDamageBonusOffset) + launchDamage;
    range = RecordWord(kRangeBonusOffset) + launchRange;
    const uint32_t speed = uint32_t(RecordWord(kSpeedOffset));
    // Comes before the lifetime is worked out, so these kinds also live longer: a range of 200
    // becomes 300 in both uses.
    if (kind == 6 || kind == 9 || kind == 10)
        range = range + range / 2;
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 15: {
        const int32_t duration = RecordWord(kDurationOffset);
        SetLifetime(duration);
        // Spreads the damage over one pulse per 4 units of duration: 100 damage over 20 makes 5
        // pulses of 20. A duration below 5 gives it all in one pulse, which also keeps duration /
        // 4 from being a divisor of 0.
        damagePerPulse = duration < 5 ? damage : damage / (duration / 4);
        damageDealt = 0;
        pulseCountdown = 0;
        break;
    }
    case 7:
        if (speed == 0) {
            SetLifetime(1);
        } else {
            range += 32;
            // Range counts cells of 256 position units. A range of 100 becomes 132 with the extra
            // 32, and at speed 64 that is 33792 / 64 = 528.
            SetLifetime(int32_t(uint32_t(range * 256) / speed));
        }
        break;
    case 8:
        SetLifetime(1);
        break;
    default:
        // Speed 0 is caught before it can divide. Otherwise the lifetime allows a third more than
        // the range needs: range 90 at speed 64 gives (23040 + 7680) / 64 = 480.
        if (speed == 0)
            SetLifetime(1);
        else
            SetLifetime(int32_t(uint32_t(range * 256 + (range * 256) / 3) / speed));
        break;
    }
}

void CMissile::PlaceAt(const CPoint3& point, const uint8_t direction[3])
{
    position = point;
    orientation[0] = direction[0];
    orientation[1] = direction[1];
    orientation[2] = direction[2];
}

void CMissile::LaunchAtPoint(const CPoint3& point)
{
    aimPoint = point;
    // Any earlier target is dropped here, so a caller that wants one must set it after this call,
    // as LaunchAtObject does.
    ReleaseRef(std::exchange(target, nullptr));
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 15: {
        mode = 1;
        SpawnImpactEffect(nullptr, aimPoint, 0);
        CGameObject* watcher = nullptr;
        // A beam aimed at a bare point can still strike a watcher in that cell; height is divided
        // by 8192 to get the layer.
        if (FindCellWatcher(aimPoint.x >> 8, aimPoint.y >> 8, aimPoint.z >> 13, watcher)) {
            const int32_t d =
                ApproxDistance3(int32_t(watcher->position.x) - aimPoint.x, int32_t(watcher->position.y) - aimPoint.y,
                                int32_t(watcher->position.z) - aimPoint.z);
            // 128 is half a cell, so a watcher in the right cell but farther from the aim point is
            // not hit.
            if (d < 128) {
                // The watcher gains the missile's visibility bits and keeps its own.
                if (auto* mapWatcher = dynamic_cast<CMapObject*>(watcher))
                    mapWatcher->SetVisibilityMask(uint16_t(mapWatcher->visibilityMask | GetVisibilityMask()));
                int32_t shielded = 0;
                watcher->Hit(this, aimPoint, -1, damage, RecordWord(kMissileDamageFlagsOffset), &shielded, 1);
            }
        }
        // The search hands back a counted reference, which is given up here whether or not the
        // watcher was struck.
        ReleaseRef(watcher);
        break;
    }
    case 4:
    case 5:
        ExplodeAt(aimPoint);
        break;
    case 6:
    case 9:
        // A point cannot be followed, so guidance is set to unguided and the routine chosen again;
        // for kind 6 this switches GuidedRocket to UnguidedRocket.
        guidance = 1;
        ChooseRoutine();
        BeginUnguidedFlight();
        break;
    case 7:
    case 14:
        BeginVerticalLaunch();
        break;
    case 10:
        BeginArc();
        break;
    case 12:
    case 13:
        BeginStraightFlight();
        break;
    case 16:
        BeginSkim();
        break;
    default:
        break;
    }
}

void CMissile::LaunchAtObject(CGameObject* object, uint8_t part)
{
    targetPart = part;
    if (!object)
        return;
    // The launch may end the missile at once; it stays alive until the call is over.
    AddRef();
    // Kinds 4 and 5 hit the object right away, guided kind 6 and kind 9 hold it as a target to fly
    // after, and all others are launched at the point where the part is now.
    CPoint3 p;
    if (kind == 4 || kind == 5) {
        object->GetPointPosition(targetPart, aimPoint);
        HitObject(object, aimPoint);
    } else if (kind == 6 && guidance != 1) {
        Hold(target, object);
        object->GetPointPosition(targetPart, aimPoint);
        // Guidance 2 starts with a countdown of 8, guidance 3 with 4 and any other value with 1.
        reaimCountdown = guidance == 2 ? 8 : guidance == 3 ? 4 : 1;
        BeginGuidedFlight();
    } else if (kind == 9) {
        Hold(target, object);
        object->GetPointPosition(targetPart, aimPoint);
        BeginGuidedFlight();
    } else {
        object->GetPointPosition(targetPart, p);
        LaunchAtPoint(p);
        // Has to follow LaunchAtPoint, which clears the target.
        Hold(target, object);
    }
    // The object is told only after the launch is set up, and never for kind 7, even if the type
    // asks for it.
    if (RecordWord(kWarnTargetOffset) != 0 && kind != 7)
        TellMissileIncoming(object, this);
    Release();
}

// Chooses what the missile aims at and how it follows. Mode 1 aims at the point itself; mode 2
// aims short of the target by the distance kept in the field, which UpdateAim applies again as the
// target moves. Without an object the reference point is the fixed aim.
void CMissile::AimAtObject(CGameObject* object, const CPoint3& reference, uint8_t part, int32_t track)
{
    targetPart = part;
    Hold(target, object);
    if (!object) {
        aimPoint = reference;
        mode = 1;
        return;
    }
    CPoint3 t;
    object->GetPointPosition(part, t);
    bool nearPoint = true;
    // For this class family, a reference point 257 or more from the part is aimed at in the part's
    // place; 256 still counts as near.
    if (IsKindOf(object->GetClassId(), 0x10101) &&
        ApproxDistance3(int32_t(t.x) - reference.x, int32_t(t.y) - reference.y, int32_t(t.z) - reference.z) >= 257) {
        nearPoint = false;
        aimPoint = reference;
    } else {
        aimPoint = t;
    }
    if (!track) {
        mode = 1;
        return;
    }
    if (!nearPoint) {
        // Keeps the ground distance between the part and the reference point, which UpdateAim
        // later uses as the gap to hold.
        distance = ApproxDistance2(int32_t(t.x) - aimPoint.x, int32_t(t.y) - aimPoint.y);
        mode = 2;
        return;
    }
    // Pulls the aim point back towards the missile by half a cell: a part 1000 away on the ground
    // is aimed at about 872 out. The height stays that of the part.
    const uint8_t a = DirectionByte(int32_t(aimPoint.x) - position.x, int32_t(aimPoint.y) - position.y);
    distance = 128;
    aimPoint.x = uint16_t(aimPoint.x - MissileNearest(SinTable[a] * 128.0f));
    aimPoint.y = uint16_t(aimPoint.y + MissileNearest(CosTable[a] * 128.0f));
    mode = 2;
}

void CMissile::AimAt(CGameObject* object, const CPoint3& point, uint8_t part, int32_t track)
{
    targetPart = part;
    aimPoint = point;
    // A null object is allowed: the aim then stays on the given point, because UpdateAim does
    // nothing without a target.
    Hold(target, object);
    mode = track ? 2 : 1;
}

void CMissile::MoveStart(const CPoint3& point, const uint8_t direction[3])
{
    if (flags & kGameObjectOnMap)
        SetPosition(point, direction, 3);
}

void CMissile::UpdateAim()
{
    // Without a target the last aim point stays in force.
    if (!target)
        return;
    CPoint3 p;
    target->GetPointPosition(targetPart, p);
    if (mode == 1) {
        aimPoint = p;
    } else if (mode == 2) {
        // The direction is taken anew from the missile's present position, so the gap always lies
        // on the missile's side of the target.
        const uint8_t a = DirectionByte(int32_t(p.x) - position.x, int32_t(p.y) - position.y);
        aimPoint = p;
        aimPoint.x = uint16_t(p.x - MissileNearest(SinTable[a] * float(distance)));
        aimPoint.y = uint16_t(p.y + MissileNearest(CosTable[a] * float(distance)));
    }
}

void CMissile::FinishNextTick()
{
    if (!(flags & kGameObjectOnMap))
        return;
    // Cuts the remaining life to 1 and counts the full damage as dealt, so that none is left to
    // give.
    lifetime = 1;
    damageDealt = damage;
}

int32_t CMissile::Tick(int32_t)
{
    // A strike may drop the last reference to the missile; it stays alive until its routine is over.
    AddRef();
    // Exactly one routine runs per tick. The answer is 1 even when that routine has ended the
    // missile.
    switch (routine) {
    case Routine::Beam:
        UpdateBeam();
        break;
    case Routine::DelayedHit:
        UpdateDelayedHit();
        break;
    case Routine::UnguidedRocket:
        UpdateUnguidedRocket();
        break;
    case Routine::GuidedRocket:
        UpdateGuidedRocket();
        break;
    case Routine::TrackingRocket:
        UpdateTrackingRocket();
        break;
    case Routine::LostRocket:
        UpdateLostRocket();
        break;
    case Routine::Arc:
        UpdateArc();
        break;
    case Routine::Ballistic:
        UpdateBallistic();
        break;
    case Routine::Straight:
        UpdateStraight();
        break;
    case Routine::Skim:
        UpdateSkim();
        break;
    case Routine::Burst:
        UpdateBurst();
        break;
    case Routine::Drop:
        UpdateDrop();
        break;
    case Routine::Wave:
        UpdateWave();
        break;
    }
    Release();
    return 1;
}

// A missile has no strength of its own: any hit takes it off the map, whatever the damage, and
// reports 0 through the out pointer if there is one.
int32_t CMissile::Hit(CGameObject*, const CPoint3&, int32_t, int32_t, int32_t, int32_t* out, int32_t)
{
    if (out)
        *out = 0;
    RemoveFromMap(0);
    return 1;
}

void CMissile::Detach()
{
    ReleaseRef(std::exchange(target, nullptr));
    ReleaseRef(std::exchange(owner, nullptr));
    ReleaseRef(std::exchange(trail, nullptr));
    waveTargets.RemoveAll();
}

void CMissile::RemoveFromMap(int32_t removalMode)
{
    // The trail is stopped, not just released, before the missile leaves the map. The slot is
    // emptied first, so a repeated removal does not stop it twice.
    if (CObject80401* old = std::exchange(trail, nullptr)) {
        old->Stop();
        old->Release();
    }
    CFlyingObject::RemoveFromMap(removalMode);
}

bool CMissile::Save(CStream& stream)
{
    if (!CFlyingObject::Save(stream))
        return false;
    WriteInt32(stream, kind);
    WriteInt32(stream, guidance);
    WriteInt32(stream, reaimCountdown);
    WriteUInt8(stream, salvoIndex);
    WriteUInt8(stream, pulseCountdown);
    WriteInt32(stream, damageDealt);
    WriteInt32(stream, damagePerPulse);
    if (!waveTargets.Save(stream))
        FailStream(stream);
    WriteInt32(stream, waveRadius);
    WritePoint(stream, aimPoint);
    WriteObjectRef(stream, target);
    WriteUInt8(stream, targetPart);
    WriteObjectRef(stream, owner);
    WriteInt32(stream, reserved);
    WriteUInt8(stream, weaponSlot);
    // The order of this list is the stream format and has to match the list in Load entry for
    // entry; a new field goes into both at the same place.
    for (int32_t value : {heading16, pitch16, turnRate, pitchRateLimit, fixedX,    fixedY,        fixedZ,
                          velX,      velY,    velZ,     groundSpeed,    pathSpeed, straightClimb, pitchRate,
                          turnStep,  mode,    distance, distanceTotal,  damage,    range,         courseFlag})
        WriteInt32(stream, value);
    WritePoint(stream, dropPoint);
    WriteInt32(stream, dropDelay);
    WriteBytes(stream, &ceiling, 2);
    WriteInt32(stream, held);
    WriteInt32(stream, inContact);
    WriteObjectRef(stream, trail);
    return true;
}

bool CMissile::Load(CStream& stream)
{
    if (!CFlyingObject::Load(stream))
        return false;
    ReadInt32(stream, kind);
    ReadInt32(stream, guidance);
    // Can run as soon as kind and guidance are read, since it needs nothing else from the stream.
    ChooseRoutine();
    ReadInt32(stream, reaimCountdown);
    ReadUInt8(stream, salvoIndex);
    ReadUInt8(stream, pulseCountdown);
    ReadInt32(stream, damageDealt);
    ReadInt32(stream, damagePerPulse);
    if (!waveTargets.Load(stream))
        FailStream(stream);
    ReadInt32(stream, waveRadius);
    ReadPoint(stream, aimPoint);
    ReadObjectField(stream, target);
    ReadUInt8(stream, targetPart);
    ReadObjectField(stream, owner);
    ReadInt32(stream, reserved);
    ReadUInt8(stream, weaponSlot);
    // A slot code names slots 0 to 3 (code / 2) or none; anything else from a file is taken as none.
    if (weaponSlot > 7)
        weaponSlot = 255;
    for (int32_t* value : {&heading16, &pitch16, &turnRate, &pitchRateLimit, &fixedX,    &fixedY,        &fixedZ,
                           &velX,      &velY,    &velZ,     &groundSpeed,    &pathSpeed, &straightClimb, &pitchRate,
                           &turnStep,  &mode,    &distance, &distanceTotal,  &damage,    &range,         &courseFlag})
        ReadInt32(stream, *value);
    ReadPoint(stream, dropPoint);
    ReadInt32(stream, dropDelay);
    ReadBytes(stream, &ceiling, 2);
    ReadInt32(stream, held);
    ReadInt32(stream, inContact);
    ReadObjectField(stream, trail, CObject80401::kClassId);
    // A missile never aims at, belongs to or hits itself: a reference to itself would be let go while it goes.
    for (int32_t i = waveTargets.GetSize() - 1; i >= 0; --i)
        if (waveTargets[i].object == this) {
            // Walking from the last entry down keeps the indexes still to be visited valid after a
            // removal.
            waveTargets.RemoveAt(i);
            FailStream(stream);
        }
    for (CGameObject** slot : {&target, &owner})
        if (*slot == this) {
            ReleaseRef(std::exchange(*slot, nullptr));
            FailStream(stream);
        }
    // The heading is a 24-bit angle; values no flight could reach would overflow the flight steps.
    heading16 &= 0xFFFFFF;
    // Checked after everything is read, so the stream is consumed in full whatever the values are.
    // One value out of range is enough to refuse the missile.
    bool inRange = Within(damageDealt, kMaxLoadedDamage) && Within(damagePerPulse, kMaxLoadedDamage) &&
                   Within(damage, kMaxLoadedDamage) && Within(reaimCountdown, kMaxFlightValue);
    for (int32_t value : {pitch16, turnRate, pitchRateLimit, fixedX, fixedY, fixedZ, velX, velY, velZ, groundSpeed,
                          pathSpeed, pitchRate, turnStep, distance, distanceTotal, dropDelay})
        inRange = inRange && Within(value, kMaxFlightValue);
    // The delay counts climb and drop steps and never goes below 0; a negative one climbs without end.
    inRange = inRange && dropDelay >= 0;
    if (!inRange) {
        plat::Log("refusing a saved missile whose flight values are out of range");
        // The refusal travels through the stream's failed state; the method itself still answers
        // true.
        FailStream(stream);
    }
    return true;
}
