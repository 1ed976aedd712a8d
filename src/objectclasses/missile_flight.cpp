// The flight of missiles: the set-ups that launches run and the per-tick routines of every kind but the area
// wave. Positions fly in 24.8 fixed point, headings and pitches in 16.16 byte angles; the single-precision
// table products are rounded to the nearest, halves to even, so every machine flies the same path.
#include "objectclasses/missile.h"

#include "foundation/math_tables.h"
#include "objectclasses/missile_contact.h"
#include "objectclasses/object_80401.h"
#include "objects/record_types.h"
#include "shell/session_services.h"
#include "vehicles/angles.h"
#include "world/world.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t kMissileFlightSpeedOffset = 108;
constexpr int32_t kAreaWaveOffset = 120;
// A quarter turn is 64 byte steps, so 44 is about 62 degrees.
constexpr int32_t kBallisticPitch = 44;
constexpr int32_t kClimbSteps = 30;
constexpr int32_t kCeilingLimit = 0x1F00;

int32_t MissileFlightNearest(float value)
{
    return int32_t(std::lrintf(value));
}

int32_t Sin(uint8_t angle, int32_t value)
{
    return MissileFlightNearest(SinTable[angle] * float(value));
}

int32_t Cos(uint8_t angle, int32_t value)
{
    return MissileFlightNearest(CosTable[angle] * float(value));
}

int32_t Height(uint16_t z)
{
    return z & 0x1FFF;
}

// A 24-bit angle difference as a signed value.
int32_t Signed24(int32_t value)
{
    // 0x010000 minus 0xFF0000 masks to 0x020000: two byte steps forward across the wrap, instead
    // of almost a full turn back.
    value &= 0xFFFFFF;
    return value >= 0x800000 ? value - 0x1000000 : value;
}

// A value whose low 16 bits have the top bit set becomes 0: -5 does, and so does 0x8000. A step
// below the bottom of the world therefore rests at 0 instead of wrapping to a great height.
uint16_t ClampZ(int32_t z)
{
    return int16_t(uint16_t(z)) < 0 ? uint16_t(0) : uint16_t(z);
}

} // namespace

// ---- shared steps ----------------------------------------------------------------------------------------------

CPoint3 CMissile::FixedPosition() const
{
    return CPoint3{uint16_t(fixedX >> 8), uint16_t(fixedY >> 8), ClampZ(fixedZ >> 8)};
}

// Strikes at the position already set, so a routine that wants to strike at its next point has to
// move the missile there first.
bool CMissile::StrikeHere()
{
    if (RecordWord(kAreaWaveOffset) != 0)
        StartAreaWave(position);
    else
        ExplodeAt(position);
    return true;
}

// Tests the value from before the decrement: a lifetime of 3 gives three ticks of flight and a
// strike at the start of the fourth. On true the routine must return at once, as the missile has
// already struck.
bool CMissile::LifetimeCheck()
{
    const int32_t left = lifetime;
    lifetime = left - 1;
    if (left < 1)
        return StrikeHere();
    return false;
}

// Picks the shorter way round. From 0x100000 to 0xF00000 the plain difference is 0xE00000, more
// than half a turn, so the step is negative and passes through 0. Both headings must lie within 24
// bits.
void CMissile::ChooseTurnStep(int32_t desired)
{
    const bool down = (heading16 < desired && desired - heading16 > 0x7FFFFF) ||
                      (heading16 >= desired && heading16 - desired < 0x800000);
    turnStep = down ? -turnRate : turnRate;
}

void CMissile::TurnToward(int32_t desired)
{
    ChooseTurnStep(desired);
    if (std::abs(Signed24(desired - heading16)) < std::abs(turnStep))
        heading16 = desired;
    else
        heading16 = (heading16 + turnStep) & 0xFFFFFF;
}

// Advances along the heading by groundSpeed; heading 0 points toward smaller y and 64 toward
// greater x. Height follows the pitch curve or, with straightClimb, the constant velZ of
// ComputeFlightPath. Position itself stays put until ContactStep has tested the new point.
void CMissile::MovingStep(uint8_t direction[3])
{
    pitch16 -= pitchRate;
    const uint8_t h = uint8_t(heading16 >> 16);
    const uint8_t p = uint8_t(pitch16 >> 16);
    fixedX += Sin(h, groundSpeed);
    fixedY -= Cos(h, groundSpeed);
    direction[0] = h;
    if (straightClimb == 0) {
        const int32_t dz = Sin(p, pathSpeed);
        fixedZ += dz;
        direction[1] = uint8_t(ElevationByte(dz, groundSpeed));
    } else {
        fixedZ += velZ;
        direction[1] = p;
    }
    direction[2] = 0;
}

void CMissile::MoveTo(const CPoint3& point, const uint8_t direction[3])
{
    SetPosition(point, direction, 3);
    if (trail)
        trail->MoveTo(position, 0);
}

bool CMissile::ContactStep(const CPoint3& point, const uint8_t direction[3], Contact test)
{
    // Inside the same block of 128 units on all three axes the test is skipped, as when x goes
    // from 0x1200 to 0x127F. A near code sets inContact, which forces a test on every tick until a
    // free one clears it.
    const bool sameStep = ((point.x ^ position.x) & 0xFF80) == 0 && ((point.y ^ position.y) & 0xFF80) == 0 &&
                          ((point.z ^ position.z) & 0xFF80) == 0;
    if (sameStep && inContact == 0) {
        MoveTo(point, direction);
        return false;
    }
    CGameObject* met = nullptr;
    const int32_t code = test == Contact::WithTarget ? ProbeContactWithTarget(point, met, target, owner, 1)
                                                     : FindMissileContact(point, met, owner, 1);
    bool strike = false;
    switch (code) {
    case kContactFree:
        inContact = 0;
        break;
    case kContactNearGround:
    case kContactNearObstacle:
        inContact = 1;
        break;
    case kContactHit:
        // The target is checked ahead of the player test, so a shot aimed at a vehicle of the same
        // player still strikes. A missile without an owner strikes whatever it meets.
        if (!met || !owner || met == target) {
            strike = true;
        } else if (IsKindOf(met->GetClassId(), 0xC00101) && met->GetPlayer() &&
                   met->GetPlayer() == owner->GetPlayer()) {
            strike = false; // own vehicles are flown through
        } else {
            strike = met != owner;
        }
        break;
    default:
        ReleaseRef(met);
        RemoveFromMap(0);
        return true;
    }
    if (!strike) {
        ReleaseRef(met);
        MoveTo(point, direction);
        return false;
    }
    // The strikes below read position, so the missile is placed at the tested point first.
    SetPosition(point, direction, 3);
    if (RecordWord(kAreaWaveOffset) != 0)
        StartAreaWave(position);
    else if (!met)
        ExplodeAt(position);
    else
        HitObject(met, position);
    ReleaseRef(met);
    return true;
}

// ---- set-ups ---------------------------------------------------------------------------------------------------

void CMissile::ComputeFlightPath()
{
    // Plans from position, aimPoint and the current pitch16, which must be up to date before the
    // call. Heights are compared within their layers.
    const int32_t ownHeight = Height(position.z);
    const int32_t aimHeight = Height(aimPoint.z);
    const int32_t dx = std::abs(int32_t(aimPoint.x) - position.x);
    const int32_t dy = std::abs(int32_t(aimPoint.y) - position.y);
    const int32_t dz = std::abs(aimHeight - ownHeight);
    distance = ApproxDistance3(dx, dy, dz);
    const int32_t h = ApproxDistance2(dx, dy);
    const int32_t e = ElevationByte(aimHeight - ownHeight, h);
    const int64_t delta = int64_t(pitch16) - int64_t(e) * 65536;
    // Whole ticks to the aim, at least 1. The speeds are then stretched to fit: distance 1050 at
    // speed 100 gives 10 ticks of 105 units, a pathSpeed of 26880 in 24.8.
    int64_t n = int64_t(uint32_t(distance) / uint32_t(SpeedDivisor()));
    if (n == 0)
        n = 1;
    // Twice the difference spread over the flight makes the mean pitch equal the direct elevation.
    // Pitch 32 toward elevation 0 in 10 ticks loses 6.4 byte steps a tick and ends near -32, an
    // arc up and down again, unless pitchRateLimit cuts the rate.
    int64_t rate = delta * 2 / n;
    if (rate > pitchRateLimit)
        rate = pitchRateLimit;
    if (rate < -int64_t(pitchRateLimit))
        rate = -int64_t(pitchRateLimit);
    pitchRate = int32_t(rate);
    pathSpeed = int32_t(int64_t(distance) * 256 / n);
    groundSpeed = int32_t(int64_t(h) * 256 / n);
    velX = int32_t((int64_t(aimPoint.x) - position.x) * 256 / n);
    velY = int32_t((int64_t(aimPoint.y) - position.y) * 256 / n);
    // Within about two byte steps the arc gives way to a straight line to the aim. velZ is renewed
    // only on that branch, so the routines test straightClimb before using it.
    if (std::llabs(delta >> 16) > 2) {
        straightClimb = 0;
    } else {
        pitchRate = 0;
        straightClimb = 1;
        velZ = int32_t(int64_t(aimHeight - ownHeight) * 256 / n);
        pitch16 = e * 65536;
    }
}

void CMissile::BeginGuidedFlight()
{
    // Read as signed: a pitch byte of 0xF0 means 16 steps below level. It has to be set before
    // ComputeFlightPath, which bends the path from it.
    pitch16 = int32_t(int8_t(orientation[1])) * 65536;
    heading16 = int32_t(orientation[0]) << 16;
    ChooseTurnStep(int32_t(DirectionByte(int32_t(aimPoint.x) - position.x, int32_t(aimPoint.y) - position.y)) << 16);
    fixedX = int32_t(position.x) << 8;
    fixedY = int32_t(position.y) << 8;
    fixedZ = int32_t(position.z) << 8;
    ComputeFlightPath();
    AttachTrail();
}

void CMissile::BeginUnguidedFlight()
{
    // Mode 1 turns toward the aim, mode 2 flies the planned path and mode 3 coasts on past it. The
    // turning side chosen here lasts for the whole turn, as UpdateUnguidedRocket does not choose
    // again.
    mode = 1;
    pitch16 = int32_t(int8_t(orientation[1])) * 65536;
    heading16 = int32_t(orientation[0]) << 16;
    ChooseTurnStep(int32_t(DirectionByte(int32_t(aimPoint.x) - position.x, int32_t(aimPoint.y) - position.y)) << 16);
    fixedX = int32_t(position.x) << 8;
    fixedY = int32_t(position.y) << 8;
    fixedZ = int32_t(position.z) << 8;
    ComputeFlightPath();
    distanceTotal = distance;
    AttachTrail();
}

void CMissile::BeginArc()
{
    // An arc faces its aim at once and only its pitch changes in flight.
    orientation[0] = DirectionByte(int32_t(aimPoint.x) - position.x, int32_t(aimPoint.y) - position.y);
    pitch16 = int32_t(int8_t(orientation[1])) * 65536;
    fixedX = int32_t(position.x) << 8;
    fixedY = int32_t(position.y) << 8;
    fixedZ = int32_t(position.z) << 8;
    const int32_t ownHeight = Height(position.z);
    const int32_t aimHeight = Height(aimPoint.z);
    const int32_t ddx = int32_t(aimPoint.x) - position.x;
    const int32_t ddy = int32_t(aimPoint.y) - position.y;
    distance = ApproxDistance3(ddx, ddy, aimHeight - ownHeight);
    const int32_t h = ApproxDistance2(ddx, ddy);
    const int32_t e = ElevationByte(aimHeight - ownHeight, h);
    int64_t n = int64_t(uint32_t(distance) / uint32_t(SpeedDivisor()));
    if (n == 0)
        n = 1;
    // The same mean-pitch rule as in ComputeFlightPath, but without a limit: pitch 32, elevation
    // -4 and 12 ticks give 36 * 2 / 12 = 6 byte steps a tick.
    pitchRate = int32_t((int64_t(pitch16) - int64_t(e) * 65536) * 2 / n);
    pathSpeed = int32_t(int64_t(distance) * 256 / n);
    groundSpeed = int32_t(int64_t(h) * 256 / n);
    velX = int32_t(int64_t(ddx) * 256 / n);
    velY = int32_t(int64_t(ddy) * 256 / n);
    AttachTrail();
}

void CMissile::BeginStraightFlight()
{
    const int32_t ddx = int32_t(aimPoint.x) - position.x;
    const int32_t ddy = int32_t(aimPoint.y) - position.y;
    const int32_t ddz = Height(aimPoint.z) - Height(position.z);
    distance = ApproxDistance3(ddx, ddy, ddz);
    int64_t n = int64_t(uint32_t(distance) / uint32_t(SpeedDivisor()));
    if (n == 0)
        n = 1;
    fixedX = int32_t(position.x) << 8;
    fixedY = int32_t(position.y) << 8;
    fixedZ = int32_t(position.z) << 8;
    orientation[0] = DirectionByte(ddx, ddy);
    orientation[1] = uint8_t(ElevationByte(ddz, ApproxDistance2(ddx, ddy)));
    // Scaled by 256 to match the fixed fields: 1000 units over 10 ticks give 25600, or 100 units a
    // tick.
    velX = int32_t(int64_t(ddx) * 256 / n);
    velY = int32_t(int64_t(ddy) * 256 / n);
    velZ = int32_t(int64_t(ddz) * 256 / n);
    AttachTrail();
}

void CMissile::BeginSkim()
{
    const int32_t ddx = int32_t(aimPoint.x) - position.x;
    const int32_t ddy = int32_t(aimPoint.y) - position.y;
    const int32_t ddz = Height(aimPoint.z) - Height(position.z);
    distance = ApproxDistance3(ddx, ddy, ddz);
    // Signed, because an unsigned divisor would spoil negative differences. The velocities are
    // whole units, not 24.8, since UpdateSkim adds them straight to position: 1005 units over 10
    // ticks give 100, and the rest is dropped.
    int32_t n = int32_t(uint32_t(distance) / uint32_t(SpeedDivisor()));
    if (n == 0)
        n = 1;
    orientation[0] = DirectionByte(ddx, ddy);
    orientation[1] = uint8_t(ElevationByte(ddz, ApproxDistance2(ddx, ddy)));
    velX = ddx / n;
    velY = ddy / n;
    velZ = ddz / n;
    AttachTrail();
}

void CMissile::BeginVerticalLaunch()
{
    const int32_t speed = RecordWord(kMissileFlightSpeedOffset);
    const int32_t height = Height(position.z);
    orientation[0] = DirectionByte(int32_t(aimPoint.x) - position.x, int32_t(aimPoint.y) - position.y);
    uint8_t pitch = orientation[1];
    // Compared as an unsigned byte: low pitches rise to 44, while 64 and above, downward pitches
    // included, take the vertical branch below.
    if (pitch < kBallisticPitch)
        pitch = kBallisticPitch;
    ceiling = int16_t(std::min(height + 0x1000, kCeilingLimit));
    if (pitch < 64) {
        const int32_t h = ApproxDistance2(int32_t(aimPoint.x) - position.x, int32_t(aimPoint.y) - position.y) - 256;
        const int32_t rise = ceiling - height;
        // The quotient is the ground covered while climbing to the ceiling, about 2190 units for a
        // rise of 4096 at pitch 44. If the target, less one cell, is nearer than that, the climb
        // is steepened so that it does not overshoot.
        if (h < MissileFlightNearest(float(rise) / TanTable[pitch])) {
            // A target within a cell (h <= 0), or a launch already at the ceiling, goes straight up.
            const int32_t corrected = h <= 0 || rise <= 0 ? 64 : ElevationByte(rise, h);
            pitch = uint8_t(corrected);
        }
    }
    orientation[1] = pitch;
    if (pitch < 64) {
        velZ = Sin(pitch, speed);
        const int32_t s = Cos(pitch, speed);
        velX = Sin(orientation[0], s);
        velY = -Cos(orientation[0], s);
    } else {
        velX = velY = 0;
        velZ = speed;
    }
    // During the climb dropDelay counts the speed-up ticks, so a start at 30 gives kind 14 its
    // full speed at once; otherwise it builds up over 30 ticks.
    dropDelay = kind == 14 ? kClimbSteps : 0;
    mode = 4;
    held = 0;
    AttachTrail();
}

// ---- per-tick routines -----------------------------------------------------------------------------------------

void CMissile::UpdateBeam()
{
    // The last tick pays what the pulses left over: 100 damage in pulses of 30, with three pulses
    // made, leaves 10.
    if (--lifetime < 1) {
        if (damageDealt < damage && target && (target->flags & kGameObjectInPlay))
            HitTarget(damage - damageDealt);
        RemoveFromMap(0);
        return;
    }
    if (pulseCountdown == 0) {
        // One tick pulses and the next four count down, so pulses come every fifth tick.
        pulseCountdown = 4;
        if (target) {
            if (!(target->flags & kGameObjectInPlay)) {
                ReleaseRef(std::exchange(target, nullptr));
                pulseCountdown = 255;
                return;
            }
            if (damageDealt < damage) {
                HitTarget(damagePerPulse);
                damageDealt += damagePerPulse;
            }
        }
    } else {
        --pulseCountdown;
    }
}

void CMissile::UpdateDelayedHit()
{
    if (--lifetime < 1)
        HitObject(target, aimPoint);
}

void CMissile::UpdateUnguidedRocket()
{
    if (LifetimeCheck())
        return;
    uint8_t direction[3] = {orientation[0], orientation[1], 0};
    if (mode == 1) {
        const int32_t desired =
            int32_t(DirectionByte(int32_t(aimPoint.x) - position.x, int32_t(aimPoint.y) - position.y)) << 16;
        // Once aligned, the path is planned afresh, since the turn has moved the rocket off the
        // line assumed at launch. Mode 2 then flies the velX and velY of this new plan.
        if (std::abs(Signed24(desired - heading16)) < std::abs(turnStep)) {
            heading16 = desired;
            mode = 2;
            ComputeFlightPath();
        } else {
            heading16 = (heading16 + turnStep) & 0xFFFFFF;
        }
        MovingStep(direction);
        distance -= pathSpeed >> 8;
    } else if (mode == 2 && distance >= 0) {
        fixedX += velX;
        fixedY += velY;
        pitch16 -= pitchRate;
        const uint8_t p = uint8_t(pitch16 >> 16);
        if (straightClimb == 0) {
            const int32_t dz = Sin(p, pathSpeed);
            fixedZ += dz;
            direction[1] = uint8_t(ElevationByte(dz, groundSpeed));
        } else {
            fixedZ += velZ;
            direction[1] = p;
        }
        distance -= pathSpeed >> 8;
    } else {
        // The first tick past the planned distance freezes the last pitch into a constant velZ and
        // nose angle. The rocket then flies on unchanged until it meets something or its lifetime
        // ends.
        if (mode == 2) {
            mode = 3;
            velZ = Sin(uint8_t(pitch16 >> 16), pathSpeed);
            orientation[1] = uint8_t(ElevationByte(velZ, groundSpeed));
        }
        fixedX += velX;
        fixedY += velY;
        fixedZ += velZ;
        direction[0] = orientation[0];
        direction[1] = orientation[1];
    }
    ContactStep(FixedPosition(), direction, Contact::Plain);
}

void CMissile::UpdateGuidedRocket()
{
    if (LifetimeCheck())
        return;
    if (!target || !(target->flags & kGameObjectInPlay)) {
        // The routine is not saved, so the change is recorded in guidance and ChooseRoutine picks
        // the routine again. The rocket carries on toward the last aimPoint.
        ReleaseRef(std::exchange(target, nullptr));
        mode = 1;
        guidance = 1;
        ChooseRoutine();
        UpdateUnguidedRocket();
        return;
    }
    if (--reaimCountdown < 1) {
        // Guidance 2 aims again every 8 ticks, 3 every 4 and other values on each tick. In
        // between, the rocket steers at the old aimPoint.
        reaimCountdown = guidance == 2 ? 8 : guidance == 3 ? 4 : 1;
        target->GetPointPosition(targetPart, aimPoint);
        ComputeFlightPath();
    }
    TurnToward(int32_t(DirectionByte(int32_t(aimPoint.x) - position.x, int32_t(aimPoint.y) - position.y)) << 16);
    uint8_t direction[3] = {};
    MovingStep(direction);
    ContactStep(FixedPosition(), direction, Contact::Plain);
}

void CMissile::UpdateTrackingRocket()
{
    if (LifetimeCheck())
        return;
    if (!target || !(target->flags & kGameObjectInPlay)) {
        // A rocket launched at a point has no target: it takes the same change on its first tick.
        ReleaseRef(std::exchange(target, nullptr));
        kind = 17;
        ChooseRoutine();
        const uint8_t h = orientation[0];
        // The velocity is rebuilt from the present heading, as a lost rocket no longer turns. A
        // pitchRate of 0x8000 lowers the nose by half a byte step a tick, unless it already points
        // 10 or more steps down.
        velX = Sin(h, groundSpeed);
        velY = -Cos(h, groundSpeed);
        pitchRate = int8_t(orientation[1]) > -10 ? 0x8000 : 0;
        UpdateLostRocket();
        return;
    }
    target->GetPointPosition(targetPart, aimPoint);
    ComputeFlightPath();
    TurnToward(int32_t(DirectionByte(int32_t(aimPoint.x) - position.x, int32_t(aimPoint.y) - position.y)) << 16);
    uint8_t direction[3] = {};
    MovingStep(direction);
    // The plain test would pass over a target standing on the ground until the rocket sank below
    // the surface.
    ContactStep(FixedPosition(), direction, Contact::WithTarget);
}

void CMissile::FallStep(int32_t floorPitch, uint8_t direction[3])
{
    // Bends the nose down until it passes floorPitch, then stops the bending. The arc's floor of
    // -64 is also held exactly, straight down, and 0xC00000 is that same byte angle; with -32 the
    // lost rocket keeps the pitch at which it crossed.
    pitch16 -= pitchRate;
    int32_t p = int8_t(uint8_t(pitch16 >> 16));
    if (p < floorPitch) {
        if (floorPitch == -64) {
            p = -64;
            pitch16 = 0xC00000;
        }
        pitchRate = 0;
    }
    fixedX += velX;
    fixedY += velY;
    const int32_t dz = Sin(uint8_t(p), pathSpeed);
    fixedZ += dz;
    direction[0] = orientation[0];
    direction[1] = uint8_t(ElevationByte(dz, groundSpeed));
    direction[2] = 0;
}

void CMissile::UpdateLostRocket()
{
    if (LifetimeCheck())
        return;
    uint8_t direction[3] = {};
    FallStep(-32, direction);
    ContactStep(FixedPosition(), direction, Contact::Plain);
}

void CMissile::UpdateArc()
{
    if (LifetimeCheck())
        return;
    uint8_t direction[3] = {};
    FallStep(-64, direction);
    ContactStep(FixedPosition(), direction, Contact::Plain);
}

void CMissile::UpdateStraight()
{
    if (LifetimeCheck())
        return;
    fixedX += velX;
    fixedY += velY;
    fixedZ += velZ;
    const uint8_t direction[3] = {orientation[0], orientation[1], 0};
    ContactStep(FixedPosition(), direction, Contact::Plain);
}

void CMissile::UpdateSkim()
{
    if (LifetimeCheck())
        return;
    const CPoint3 next{uint16_t(position.x + velX), uint16_t(position.y + velY), ClampZ(position.z + velZ)};
    const int32_t cx = next.x >> 8;
    const int32_t cy = next.y >> 8;
    const CWorld* world = GetSessionTables().currentWorld;
    if ((cx != (position.x >> 8) || cy != (position.y >> 8)) && (!world || !world->Contains(cx, cy))) {
        RemoveFromMap(0);
        return;
    }
    const int32_t surface = GetCellImpactHeight(cx, cy, 0);
    const int32_t speed = RecordWord(kMissileFlightSpeedOffset);
    // The missile needs a clearance of one speed step over the surface: with speed 40 and surface
    // 100 it flies on at z 140 and strikes at 139.
    if (speed + surface <= int32_t(next.z)) {
        MoveTo(next, orientation);
        return;
    }
    SetPosition(next, orientation, 3);
    StrikeHere();
}

void CMissile::UpdateDrop()
{
    const int32_t speed = RecordWord(kMissileFlightSpeedOffset);
    const uint16_t z = ClampZ(int32_t(position.z) - speed);
    // Uses the layer of the lowered z, so a fall through a layer boundary is tested against the
    // layer it enters. A strike lands at the position from before this step.
    const int32_t surface = GetCellImpactHeight(position.x >> 8, position.y >> 8, z >> 13);
    if (Height(z) < surface) {
        StrikeHere();
        return;
    }
    MoveTo(CPoint3{position.x, position.y, z}, orientation);
}

void CMissile::UpdateBurst()
{
    StrikeHere();
}

void CMissile::UpdateBallistic()
{
    const int32_t speed = RecordWord(kMissileFlightSpeedOffset);
    // The modes run 4, 6, 5: climb, wait, dive. None of them uses the lifetime or ContactStep, so
    // the rocket is stopped by the surface under its dive and not by aircraft on the way.
    switch (mode) {
    case 4: {
        if (held)
            return;
        CPoint3 next;
        if (dropDelay < kClimbSteps) {
            ++dropDelay;
            // With velZ 60 the first tick climbs 2 and the fifteenth 30. The minimum of 1 keeps a
            // slow rocket rising.
            int32_t climb = velZ * dropDelay / kClimbSteps;
            if (climb < 1)
                climb = 1;
            next = CPoint3{uint16_t(position.x + velX * dropDelay / kClimbSteps),
                           uint16_t(position.y + velY * dropDelay / kClimbSteps), ClampZ(position.z + climb)};
        } else {
            next = CPoint3{uint16_t(position.x + velX), uint16_t(position.y + velY), ClampZ(position.z + velZ)};
        }
        if (int32_t(next.z) < ceiling) {
            MoveTo(next, orientation);
            return;
        }
        const int32_t ddx = int32_t(aimPoint.x) - position.x;
        const int32_t ddy = int32_t(aimPoint.y) - position.y;
        const int32_t h = ApproxDistance2(ddx, ddy);
        // The ground a fall at pitch 44 covers from this height. With h 5000, v 1000 and speed 100
        // the rocket waits 40 ticks and dives from four fifths of the way, 1000 short of the aim.
        const int32_t v = MissileFlightNearest(float(Height(position.z) - Height(aimPoint.z)) / TanTable[kBallisticPitch]);
        if (v < h) {
            dropDelay = (h - v) / SpeedDivisor();
            dropPoint.x = uint16_t(position.x + int64_t(ddx) * (h - v) / h);
            dropPoint.y = uint16_t(position.y + int64_t(ddy) * (h - v) / h);
        } else {
            dropDelay = 0;
            dropPoint.x = position.x;
            dropPoint.y = position.y;
        }
        dropPoint.z = next.z;
        // The rocket waits at z 0, so the height of the dive is kept in dropPoint.z, and mode 6
        // aims from dropPoint instead of position.
        SetPosition(CPoint3{dropPoint.x, dropPoint.y, 0}, orientation, 3);
        mode = 6;
        ClearStateFlags(0x10);
        if (trail)
            trail->Pause();
        return;
    }
    case 6: {
        if (dropDelay > 0) {
            --dropDelay;
            return;
        }
        SetFlagsAndStamp2(0x10);
        if (trail)
            trail->Resume();
        const int32_t ddx = int32_t(aimPoint.x) - dropPoint.x;
        const int32_t ddy = int32_t(aimPoint.y) - dropPoint.y;
        const uint8_t heading = DirectionByte(ddx, ddy);
        const uint8_t p = uint8_t(ElevationByte(Height(aimPoint.z) - Height(dropPoint.z), ApproxDistance2(ddx, ddy)));
        velZ = Sin(p, speed);
        const int32_t s = Cos(p, speed);
        velX = Sin(heading, s);
        velY = -Cos(heading, s);
        const uint8_t direction[3] = {heading, p, 0};
        MoveTo(dropPoint, direction);
        mode = 5;
        if (kind == 7)
            WarnDefences();
        return;
    }
    case 5: {
        const CPoint3 next{uint16_t(position.x + velX), uint16_t(position.y + velY), ClampZ(position.z + velZ)};
        const int32_t surface = GetCellImpactHeight(next.x >> 8, next.y >> 8, next.z >> 13);
        // A height equal to the surface still flies on.
        if (surface <= Height(next.z)) {
            MoveTo(next, orientation);
            return;
        }
        StrikeHere();
        return;
    }
    default:
        return;
    }
}
