// The ballistics of a weapon: where a barrel's muzzle is, whether a target can be hit from where the weapon
// stands, how the line of fire is traced for each weapon kind, how the barrel pitches and turns toward a target
// and how a salvo leaves the barrels as missiles or as a beam.
#include "foundation/math_tables.h"
#include "objectclasses/effect_variant.h"
#include "objectclasses/missile.h"
#include "objectclasses/point_collision.h"
#include "objectclasses/weapon.h"
#include "objects/active.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "scene/mesh.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// These are positions in two different type records. Word() takes the weapon's and
// AmmunitionWord() the ammunition's, so the index 28 serves twice: as a range through Word() and
// as a firing time through AmmunitionWord().
constexpr int kWeaponFirePitchBelowWord = 15;
constexpr int kTurnToleranceWord = 19;
constexpr int kPitchToleranceWord = 20;
constexpr int kShownPitchWord = 22;
constexpr int kWeaponFireDamageWord = 29;
constexpr int kWeaponFireRangeWord = 28;
constexpr int kMuzzleEffectWord = 36;
constexpr int kWeaponFireFiringTimeWord = 28;
constexpr int kWeaponFireAmmoDamageWord = 33;
constexpr int kWeaponFireActionFrame = 2;
constexpr int kStep = 64;

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, and a turned offset comes out the
// same size on both sides of an axis.
int32_t RoundProduct(float value)
{
    return int32_t(std::lround(value));
}

// (x cos a - y sin a, x sin a + y cos a), each product rounded.
void Turn(int32_t x, int32_t y, uint8_t a, int32_t& outX, int32_t& outY)
{
    const float c = CosTable[a];
    const float s = SinTable[a];
    outX = RoundProduct(float(x) * c) - RoundProduct(float(y) * s);
    outY = RoundProduct(float(x) * s) + RoundProduct(float(y) * c);
}

// Approximates the distance without a square root: the longest axis plus half the middle one plus
// a quarter of the shortest. Offsets of 400, 300 and 0 give 400 + 150 + 0 = 550, where the true
// length is 500.
int32_t SpaceDistance(const CPoint3& a, const CPoint3& b)
{
    int32_t d[3] = {std::abs(int32_t(a.x) - int32_t(b.x)), std::abs(int32_t(a.y) - int32_t(b.y)),
                    std::abs(int32_t(a.z) - int32_t(b.z))};
    std::sort(d, d + 3);
    return d[2] + d[1] / 2 + d[0] / 4;
}

// These are the same kinds that PathTest traces along a straight line. For them the barrel has to
// point along the elevation of the target.
bool PitchKindAimsDirectly(int32_t kind)
{
    return kind == 1 || kind == 3 || kind == 4 || kind == 5 || kind == 12 || kind == 13;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// The bits of z from 13 upward number the layer and the low 13 bits are the height within it, so
// layer 1 covers z from 8192 to 16383.
bool OnLayer1(const CPoint3& point)
{
    return (point.z >> 13) == 1;
}

// A point moving along a line in 8.8 fixed point.
struct Walker
{
    int64_t x, y, z;
    int64_t dx, dy, dz;

    // The walk stays on the layer of its start, because just the low 13 bits of the end's z are
    // used: from z 0x2100 to z 0x0300 it heads for 0x2300. A step count of zero or less is taken
    // as 1 to keep the divisions defined.
    void Start(const CPoint3& from, const CPoint3& to, int32_t steps)
    {
        x = int64_t(from.x) << 8;
        y = int64_t(from.y) << 8;
        z = int64_t(from.z) << 8;
        const int64_t zTo = (int64_t(from.z) & ~int64_t(0x1FFF)) + (to.z & 0x1FFF);
        const int64_t n = steps > 0 ? steps : 1;
        // The division drops the fraction, so a walk may end a unit short: 100 units in 3 steps
        // give 25600 / 3 = 8533 a step, 25599 after three, which reads as 99.
        dx = ((int64_t(to.x) - from.x) << 8) / n;
        dy = ((int64_t(to.y) - from.y) << 8) / n;
        dz = ((zTo - from.z) << 8) / n;
    }
    // Moves first and answers afterwards, so the starting point itself is never returned and the
    // call numbered "steps" lands on the end.
    CPoint3 Next()
    {
        x += dx;
        y += dy;
        z += dz;
        CPoint3 p;
        p.x = uint16_t(x >> 8);
        p.y = uint16_t(y >> 8);
        // A height below zero is held at 0, since the cast to 16 bits would otherwise turn it into
        // a very high point.
        p.z = uint16_t(z < 0 ? 0 : z >> 8);
        return p;
    }
};

} // namespace

// Muzzle and origin.

void CWeapon::GetMuzzle(int32_t barrel, CPoint3& out, uint8_t angles[3], bool useBarrel)
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    // Mesh points lie in the model's frame, which faces direction 64; the turns below count from direction 0, so
    // a point (x, y) enters them as (y, -x), the form in which it is drawn where the model stands.
    CPoint3 point;
    if (useBarrel && CMesh::GetBarrelPoint(mesh, point, barrel, orientation[kPitch])) {
        Turn(int16_t(point.y), -int16_t(point.x), GetDirectionOnCarrier(), x, y);
        z = int16_t(point.z);
    }
    // The mount point goes through the same change of frame as the barrel point, (x, y) to (y,
    // -x). The casts to int16_t recover negative offsets from the unsigned coordinates.
    x += int16_t(mountPoint.y);
    y -= int16_t(mountPoint.x);
    z += int16_t(mountPoint.z);
    // A weapon can be its own carrier. It then has no second turn to make and stands at its own
    // position.
    const CGameObject* base = carrier && carrier != this ? carrier : nullptr;
    int32_t tx = x;
    int32_t ty = y;
    if (base)
        Turn(x, y, base->orientation[kDirection], tx, ty);
    const CPoint3 origin = base ? base->position : position;
    out.x = uint16_t(origin.x + tx);
    out.y = uint16_t(origin.y + ty);
    out.z = uint16_t(origin.z + z);
    angles[kDirection] = uint8_t(GetHoldersDirection() + orientation[kDirection]);
    angles[kPitch] = orientation[kPitch];
    angles[kRoll] = 0;
}

// Gives the point from which lines of fire are traced: the carrier's position raised by the mount
// height. The sideways offset of the mount and the pose of the barrel are left out, so the result
// does not shift while the weapon turns.
void CWeapon::GetFiringOrigin(CPoint3& out, uint8_t& heading)
{
    if (CActive* active = CarrierActive()) {
        active->GetPositionAndDirection(out, heading);
    } else {
        const CGameObject* base = carrier && carrier != this ? carrier : this;
        out = base->position;
        heading = base->orientation[kDirection];
    }
    const int32_t kind = Kind();
    int32_t raise = int16_t(mountPoint.z);
    if ((kind >= 3 && kind <= 5) || OnBuilding())
        raise += barrelHeight;
    out.z = uint16_t(out.z + raise);
}

// Answers a signed angle in which 64 is straight up and -64 straight down. The plane distance is
// approximated as the longer axis plus half the shorter, and heights are compared within their
// layers, so z 0x2100 seen from z 0x0080 is a rise of 128.
int32_t CWeapon::Elevation(const CPoint3& from, const CPoint3& to) const
{
    const int32_t ax = std::abs(int32_t(to.x) - int32_t(from.x));
    const int32_t ay = std::abs(int32_t(to.y) - int32_t(from.y));
    const int32_t b = std::max(ax, ay) + std::min(ax, ay) / 2;
    const int32_t dz = int32_t(to.z & 0x1FFF) - int32_t(from.z & 0x1FFF);
    if (dz == 0)
        return 0;
    if (b == 0)
        return dz > 0 ? 64 : -64;
    const int32_t m = std::abs(dz);
    // Slopes below one half of a right angle read the table directly. Steeper ones read the
    // inverse ratio and subtract it from 64, which keeps the index within 0 to 256; it is exactly
    // 256 when rise and distance are equal.
    const int32_t e = m < b ? ArctangentTable[size_t(256 * m / b)] : 64 - ArctangentTable[size_t(256 * b / m)];
    return dz > 0 ? e : -e;
}

// Fire tests.

int32_t CWeapon::CheckAngles(const CPoint3& origin, const CPoint3& aim, uint8_t heading)
{
    if ((weaponFlags & kWeaponTurns) && !turnsFully) {
        const uint8_t direction = DirectionOfDelta(int32_t(aim.x) - origin.x, int32_t(aim.y) - origin.y);
        // The cast to int8_t folds the difference into -128 to 127, so the short way round is
        // measured: direction 10 against a holder at 250 with centre 0 gives -240, which becomes
        // 16.
        const int8_t relative = int8_t(uint8_t(direction - GetHoldersDirectionWith(heading) - uint8_t(centreAngle)));
        if (std::abs(int32_t(relative)) - int32_t(turnRange) > Word(kTurnToleranceWord))
            return kFireBadAngleAlpha;
    }
    if ((weaponFlags & kWeaponPitches) && PitchKindAimsDirectly(Kind())) {
        const int32_t e = Elevation(origin, aim);
        int32_t excess = 0;
        if (e < minPitch)
            excess = minPitch - e;
        else if (e > maxPitch)
            excess = e - minPitch; // measured from the lower limit
        if (excess > Word(kPitchToleranceWord))
            return kFireBadAngleBeta;
    }
    return kFireGoodHit;
}

// Remembers the last test of an object. While object, aim, origin and heading stay the same, the
// stored code is returned without a new trace; a change in one of them runs the test again. Calls
// without an object are always worked out afresh.
int32_t CWeapon::RunFireTest(CGameObject* object, const CPoint3& aim, const CPoint3& origin, uint8_t heading)
{
    if (object && object == testTarget && aim == testAimPoint && origin == testMuzzle && heading == testHeading)
        return testResult;
    // The new reference is taken before the old one is dropped, because both may be the same
    // object and releasing first could destroy it.
    if (object)
        object->AddRef();
    ReleaseRef(std::exchange(testTarget, object));
    testAimPoint = aim;
    testMuzzle = origin;
    testHeading = heading;
    int32_t code = kFireGoodHit;
    const int32_t kind = Kind();
    // Layer and range come first as they are cheap; the trace, which visits many points, runs just
    // for an aim that passes both.
    if ((aim.z >> 13) != (origin.z >> 13) || RangeDistance(aim, origin) > GetRange()) {
        code = kFireNotInRange;
    } else {
        // Kinds 3 to 5 trace to the top of the object, while the angles below are still judged
        // against the aim point itself.
        CPoint3 end = aim;
        if (kind >= 3 && kind <= 5 && object)
            object->GetTopPosition(end);
        if (!PathTest(origin, end, object))
            code = kFireBadHit;
        else
            code = CheckAngles(origin, aim, heading);
    }
    testResult = uint8_t(code);
    return code;
}

// Makes the same checks for a bare point and leaves the remembered object test untouched. With no
// object to meet, PathTest judges by how near to the point the line gets.
int32_t CWeapon::RunPointTest(const CPoint3& point, const CPoint3& origin, uint8_t heading)
{
    if ((point.z >> 13) != (origin.z >> 13) || RangeDistance(point, origin) > GetRange())
        return kFireNotInRange;
    if (!PathTest(origin, point, nullptr))
        return kFireBadHit;
    return CheckAngles(origin, point, heading);
}

// Walks from one point to the other and past it until something blocks or the map ends. It answers
// the object met there, or null, with a reference the caller must release. "stopped" is needed to
// tell a stop without an object from a line that ran free; in the latter case end remains "to".
CGameObject* CWeapon::StraightTrace(const CPoint3& from, const CPoint3& to, CPoint3& end, bool& stopped)
{
    stopped = false;
    end = to;
    const double dx = double(int32_t(to.x) - int32_t(from.x));
    const double dy = double(int32_t(to.y) - int32_t(from.y));
    const double dz = double(int32_t(to.z & 0x1FFF) - int32_t(from.z & 0x1FFF));
    const int32_t length = int32_t(std::lround(std::sqrt(dx * dx + dy * dy + dz * dz)));
    if (length == 0)
        return nullptr;
    // A length of 1000 gives 1256 / 64 = 19 steps, or 1216 units. The far point is scaled to
    // match, so an offset of 600 along x becomes 600 * 1216 / 1000, rounded to 730.
    const int32_t steps = (length + 256) / kStep;
    // Steps of 64 units along the line, so the trace runs on 256 units past its end.
    CPoint3 far = from;
    far.x = uint16_t(int32_t(from.x) + int32_t(std::lround(dx * steps * kStep / length)));
    far.y = uint16_t(int32_t(from.y) + int32_t(std::lround(dy * steps * kStep / length)));
    far.z = uint16_t(std::max<int64_t>(0, int32_t(from.z) + std::lround(dz * steps * kStep / length)));
    Walker walker;
    walker.Start(from, far, steps);
    // The line starts inside the carrier, which would otherwise stop its own weapon's shot at the
    // first step.
    CGameObject* ignore = carrier && carrier != this ? carrier : nullptr;
    for (int32_t i = 0; i < steps; ++i) {
        const CPoint3 point = walker.Next();
        CGameObject* met = nullptr;
        const int32_t answer = CheckPointCollision(point, met, ignore, 0);
        if (answer == kPointBlocked || answer == kPointOutside) {
            stopped = true;
            end = point;
            return met;
        }
        // An object met at a point that does not block still comes with a reference, which has to
        // be given back before the next step.
        ReleaseRef(met);
    }
    return nullptr;
}

// Tries a straight path and one bent at its middle, advancing both in the same loop. With
// withStraight it answers 1 for the straight path, 2 for the bent one and 0 for neither; without
// it the bent path alone is tried and answers 1 or 0.
int32_t CWeapon::BentTrace(const CPoint3& origin, const CPoint3& end, CGameObject* object, int32_t launchPitch,
                           bool withStraight)
{
    const int32_t distance = SpaceDistance(origin, end);
    const int32_t steps = (distance + 256) / kStep;
    // Half the steps lead to the middle and the rest to the end: a distance of 1000 gives 19
    // steps, 9 before the bend and 10 after. Even at distance 0 there are 4 and 2, so neither half
    // is empty.
    const int32_t turnStep = (distance + 256) / 128;
    const int32_t direct = Elevation(origin, end);
    // A launch pitch equal to the direct elevation would bend nothing, so the second walk is
    // dropped when the straight one already covers it.
    const bool bent = !withStraight || launchPitch != direct;
    // The bent path rises over the midpoint by (1 - cos d) / sin d of half the plane distance.
    CPoint3 middle;
    middle.x = uint16_t((int32_t(origin.x) + end.x) / 2);
    middle.y = uint16_t((int32_t(origin.y) + end.y) / 2);
    middle.z = uint16_t((int32_t(origin.z) + end.z) / 2);
    const uint8_t d = uint8_t(launchPitch - direct);
    const float s = SinTable[d];
    const float c = CosTable[d];
    const int32_t ax = std::abs(int32_t(end.x) - int32_t(origin.x));
    const int32_t ay = std::abs(int32_t(end.y) - int32_t(origin.y));
    const int32_t plane = std::max(ax, ay) + std::min(ax, ay) / 2;
    // With d = 32, an eighth of a circle, the factor is about 0.414, so a plane distance of 1000
    // lifts the middle by about 207. A zero sine leaves the middle on the line instead of dividing
    // by it. The clamp keeps the middle on the origin's layer; the walker drops layer bits, so a
    // higher value would come back as a low height.
    if (s != 0.0f)
        middle.z = uint16_t(std::clamp<int32_t>(int32_t(middle.z) + RoundProduct((1.0f - c) / s * float(plane / 2)),
                                                int32_t(origin.z) & ~0x1FFF, (int32_t(origin.z) & ~0x1FFF) + 0x1FFF));
    Walker straight;
    straight.Start(origin, end, steps);
    Walker curve;
    curve.Start(origin, middle, turnStep);
    bool straightAlive = withStraight;
    bool curveAlive = bent;
    CGameObject* ignore = carrier && carrier != this ? carrier : nullptr;
    // When there is an object, touching that very object is what counts, and being close to the
    // end is not enough.
    auto reached = [&](const CPoint3& point, CGameObject* met) {
        if (object)
            return met == object;
        return SpaceDistance(point, end) < 256;
    };
    for (int32_t i = 0; i < steps && (straightAlive || curveAlive); ++i) {
        if (straightAlive) {
            const CPoint3 point = straight.Next();
            CGameObject* met = nullptr;
            const int32_t answer = CheckPointCollision(point, met, ignore, 0);
            // The comparison is made while the reference is still held, before the release below.
            const bool hit = reached(point, met);
            ReleaseRef(met);
            // Leaving the map on either path ends the test for both, even if the other is still
            // open.
            if (answer == kPointOutside)
                return 0;
            // Tested before the block, since the target itself may be what blocks the point, and
            // that is a hit.
            if (hit)
                return 1;
            if (answer == kPointBlocked)
                straightAlive = false;
        }
        if (curveAlive) {
            // The first leg has used its steps, so the walker starts again from the middle with
            // those that remain.
            if (i == turnStep)
                curve.Start(middle, end, std::max(1, steps - turnStep));
            const CPoint3 point = curve.Next();
            CGameObject* met = nullptr;
            const int32_t answer = CheckPointCollision(point, met, ignore, 0);
            const bool hit = reached(point, met);
            ReleaseRef(met);
            if (answer == kPointOutside)
                return 0;
            if (hit)
                return withStraight ? 2 : 1;
            if (answer == kPointBlocked) {
                if (!withStraight)
                    return 0;
                curveAlive = false;
            }
        }
    }
    // Arriving here means no path met its goal outright. One still alive was never blocked and
    // counts as open; when both are, the straight one is preferred.
    if (!withStraight)
        return curveAlive ? 1 : 0;
    // A path that ran its steps unblocked came to the end.
    return straightAlive ? 1 : curveAlive ? 2 : 0;
}

// Any answer other than 0 means the way is open. For kind 6 the answer also says which path was
// found and is stored in trajectory, which Aim reads to choose the pitch, so this test has an
// effect beyond its result.
int32_t CWeapon::PathTest(const CPoint3& origin, const CPoint3& end, CGameObject* object)
{
    const int32_t kind = Kind();
    switch (kind) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 12:
    case 13: {
        CPoint3 from = origin;
        // The start is raised on a copy, so the caller's origin keeps its height for the angle
        // check that follows.
        if (kind >= 3 && kind <= 5)
            from.z = uint16_t(from.z + 80);
        bool stopped = false;
        CPoint3 stop;
        CGameObject* met = StraightTrace(from, end, stop, stopped);
        // A line that was stopped still counts as clear if the target is what stopped it or, with
        // no target object, if it stopped within 255 units of the point.
        bool clear;
        if (!stopped)
            clear = true;
        else if (object)
            clear = met == object;
        else
            clear = SpaceDistance(stop, end) <= 255;
        ReleaseRef(met);
        return clear ? 1 : 0;
    }
    case 6: {
        const int32_t answer =
            BentTrace(origin, end, object, (Word(kWeaponFirePitchBelowWord) & 1) ? 0 : int32_t(maxPitch), true);
        // A failed test leaves the last good trajectory in place.
        if (answer)
            trajectory = uint8_t(answer);
        return answer;
    }
    case 10:
        return BentTrace(origin, end, object, int8_t(uint8_t(Word(kShownPitchWord))), false);
    case 7:
    case 14:
        return OnLayer1(origin) || OnLayer1(end) ? 0 : 1;
    case 9:
        return 2;
    default:
        return 1;
    }
}

// Aiming.

int32_t CWeapon::TurnTowardsTarget(uint8_t current, uint8_t wanted)
{
    return TurnStep(current, wanted, Word(kTurnToleranceWord), true);
}

// Moves the barrel by at most one step in pitch and one in direction, so it has to be called
// repeatedly. It answers 1 once both are judged to be on the target.
int32_t CWeapon::Aim(const CPoint3& point)
{
    CPoint3 muzzle;
    uint8_t angles[3] = {};
    // The aim is taken from the mount point and not from the barrel's tip, which would move with
    // every step of the pitch.
    GetMuzzle(0, muzzle, angles, false);
    bool pitchAimed = true;
    const int32_t kind = Kind();
    if (weaponFlags & kWeaponPitches) {
        const int32_t e = Elevation(muzzle, point);
        int32_t pitch = int8_t(orientation[kPitch]);
        const int32_t speed = pitchSpeed;
        if (kind == 6 || kind == 9) {
            int32_t wanted;
            // Trajectory 1 is the straight path and wants the elevation of the target. Otherwise
            // the barrel goes to a limit: the upper one, or the lower one when the carrier is
            // airborne.
            if (trajectory == 1)
                wanted = Clamp(e, minPitch, maxPitch);
            else
                wanted = carrier && carrier != this && carrier->IsAirborne() ? minPitch : maxPitch;
            if (std::abs(pitch - wanted) < speed) {
                pitch = Clamp(wanted, minPitch, maxPitch);
                pitchAimed = true;
            } else {
                pitch += pitch < wanted ? speed : -speed;
                pitchAimed = pitch <= minPitch || pitch >= maxPitch;
                pitch = Clamp(pitch, minPitch, maxPitch);
            }
        } else {
            // With speed 4 and pitch 10, an elevation of 13 is reached at once, while one of 30
            // moves the pitch to 14 and leaves it unaimed.
            if (std::abs(pitch - e) <= speed) {
                pitch = Clamp(e, minPitch, maxPitch);
                pitchAimed = true;
            } else {
                pitch += pitch < e ? speed : -speed;
                pitchAimed = false;
                if (pitch <= minPitch || pitch >= maxPitch) {
                    pitch = Clamp(pitch, minPitch, maxPitch);
                    // A barrel at its limit cannot come closer, so the tolerance decides. With a
                    // limit of 20 and an elevation of 23 it counts as aimed if the tolerance is at
                    // least 3.
                    pitchAimed = std::abs(pitch - e) <= Word(kPitchToleranceWord);
                }
            }
            if (!PitchKindAimsDirectly(kind))
                pitchAimed = false;
        }
        orientation[kPitch] = uint8_t(int8_t(pitch));
    } else if (weaponFlags & kWeaponShowsRounds) {
        // The action frames must have run to the last one before the pitch is set. With 8 frames,
        // seven calls advance the animation and the eighth sets the pitch; a weapon without a mesh
        // or frames sets it at once.
        const int32_t last = (mesh && mesh->actionFrames > 0 ? mesh->actionFrames : 1) - 1;
        if (animation[kWeaponFireActionFrame] < last) {
            ++animation[kWeaponFireActionFrame];
            pitchAimed = false;
        } else {
            orientation[kPitch] = uint8_t(Word(kShownPitchWord));
            pitchAimed = true;
        }
    }
    bool turnAimed = true;
    if (weaponFlags & kWeaponTurns) {
        // Both directions are absolute here, the wanted one from the mount point to the target and
        // the current one as the holder's plus the weapon's own.
        const uint8_t wanted = DirectionOfDelta(int32_t(point.x) - muzzle.x, int32_t(point.y) - muzzle.y);
        const uint8_t current = uint8_t(GetHoldersDirection() + orientation[kDirection]);
        turnAimed = TurnTowardsTarget(current, wanted) != 0;
    }
    return pitchAimed && turnAimed ? 1 : 0;
}

int32_t CWeapon::TurnToRest()
{
    bool done = true;
    if (weaponFlags & kWeaponPitches) {
        int32_t pitch = int8_t(orientation[kPitch]);
        // Level is the rest position, or the nearest pitch the limits allow: limits of 10 to 40
        // give a rest at 10.
        const int32_t goal = Clamp(0, minPitch, maxPitch);
        if (std::abs(pitch - goal) <= pitchSpeed)
            pitch = goal;
        else
            pitch += pitch < goal ? pitchSpeed : -int32_t(pitchSpeed);
        pitch = Clamp(pitch, minPitch, maxPitch);
        orientation[kPitch] = uint8_t(int8_t(pitch));
        done = pitch == goal;
    }
    // The animation runs backwards by one frame a call. The call that reaches frame 0 still
    // reports unfinished, and the next one can report the end.
    if ((weaponFlags & kWeaponShowsRounds) && animation[kWeaponFireActionFrame] > 0) {
        --animation[kWeaponFireActionFrame];
        done = false;
    }
    // The base method stands first in the condition so that the turn goes on even while the pitch
    // or the animation is unfinished.
    if (weaponFlags & kWeaponTurns)
        done = CEquipment::TurnToRest() != 0 && done;
    return done ? 1 : 0;
}

// Firing.

uint16_t CWeapon::ShotVisibility()
{
    uint16_t mask = GetVisibilityMask();
    if (target && !targetIsPoint)
        mask = uint16_t(mask | target->GetVisibilityMask());
    else
        mask = uint16_t(mask | SectorMaskGrid.Get(targetPoint.x >> 10, targetPoint.y >> 10));
    return mask;
}

void CWeapon::MakeMuzzleEffect(const CPoint3& point, const uint8_t angles[3])
{
    const int32_t type = Word(kMuzzleEffectWord);
    if (type == -1 || type == 0)
        return;
    CGameObject* effect = CreateObjectOfType(type, nullptr, true);
    if (!effect)
        return;
    // The mask is set before the effect is given its position, so it is in force when the effect
    // appears.
    if (auto* mapObject = dynamic_cast<CMapObject*>(effect))
        mapObject->SetVisibilityMask(GetVisibilityMask());
    effect->SetPosition(point, angles, 1);
    // The flash stays at the muzzle of an aircraft as it turns.
    if (auto* variant = dynamic_cast<CEffectVariant*>(effect); variant && (weaponFlags & kWeaponOnAirborne))
        variant->AttachTo(carrier, 1);
    if (auto* plain = dynamic_cast<CEffect*>(effect))
        plain->FlagCell();
    effect->Release();
}

// Creates one round, gives it its damage, range and owner, places it at the muzzle and sends it to
// the object, or to the point when there is none. If the ammunition type does not make a missile,
// the object is released and nothing is fired. With keep the round is also entered in shots.
void CWeapon::LaunchShot(int32_t shot, const CPoint3& from, const uint8_t angles[3], CGameObject* aimObject,
                         const CPoint3& aimPoint, bool keep)
{
    CGameObject* made = CreateObjectByType(ammunitionType);
    auto* missile = dynamic_cast<CMissile*>(made);
    if (!missile) {
        ReleaseRef(made);
        return;
    }
    CActive* active = CarrierActive();
    // The modifier is a percentage of the ammunition's damage word, added to the weapon's own
    // word: a word of 200 with a modifier of 15 adds 200 * 15 / 100 = 30.
    const int32_t damageBonus = Word(kWeaponFireDamageWord) + AmmunitionWord(kWeaponFireAmmoDamageWord) * Modifier2() / 100;
    missile->Launch(damageBonus, (active ? active->GetLevelModifier(5) : 0) + Word(kWeaponFireRangeWord),
                    carrier && carrier != this ? carrier : nullptr, uint8_t(weaponIndex), uint8_t(shot));
    missile->SetVisibilityMask(ShotVisibility());
    missile->SetPosition(from, angles, 1);
    if (aimObject)
        missile->LaunchAtObject(aimObject, uint8_t(aimPointIndex));
    else
        missile->LaunchAtPoint(aimPoint);
    if (keep) {
        if (!shots)
            shots = new CObjectArray();
        shots->Add(missile);
    }
    missile->Release();
}

int32_t CWeapon::Modifier2()
{
    CActive* active = CarrierActive();
    return active ? active->GetLevelModifier(2) : 0;
}

// Traces the line unless it is already known to be clear, then fires a salvo that ends at
// hitPoint. It answers 2 when the line is refused, before anything is launched, and 0 when the
// beam is out; the projectile methods answer 1 for a salvo.
int32_t CWeapon::FireBeam()
{
    CPoint3 origin;
    uint8_t heading = 0;
    GetFiringOrigin(origin, heading);
    CPoint3 end = targetPoint;
    if (Kind() == 3 && target && !targetIsPoint)
        target->GetTopPosition(end);
    if (!lineClear) {
        bool stopped = false;
        CGameObject* met = StraightTrace(origin, end, hitPoint, stopped);
        // A line that nothing stopped counts as having reached the target. The added reference
        // stands in for the one a trace returns with an object, as hitObject takes over one either
        // way.
        if (!stopped && target && !targetIsPoint) {
            met = target;
            met->AddRef();
        }
        ReleaseRef(std::exchange(hitObject, met));
        hitsObject = hitObject ? 1 : 0;
        // hitsObject records that anything was met, while lineClear and hitsObjectNow require it
        // to be the target.
        lineClear = hitsObjectNow = hitObject && hitObject == target ? 1 : 0;
        // A trace longer than the reach ends at the reach and reaches nothing.
        const int32_t range = GetRange();
        const int32_t length = SpaceDistance(origin, hitPoint);
        // The end is pulled back in proportion: with a range of 1000 and a length of 1250, an
        // offset of 800 shrinks to 640. As hitObject is cleared, a shot at an object is then
        // refused below, while a shot at a point still goes out, shortened.
        if (length > range && length > 0) {
            hitPoint.x = uint16_t(int32_t(origin.x) + (int32_t(hitPoint.x) - int32_t(origin.x)) * range / length);
            hitPoint.y = uint16_t(int32_t(origin.y) + (int32_t(hitPoint.y) - int32_t(origin.y)) * range / length);
            hitPoint.z = uint16_t(int32_t(origin.z) + (int32_t(hitPoint.z) - int32_t(origin.z)) * range / length);
            lineClear = hitsObject = hitsObjectNow = 0;
            ReleaseRef(std::exchange(hitObject, nullptr));
        }
    }
    // A shot at a point is refused if something other than an enemy is in the way; meeting no
    // object at all is accepted. A shot at an object needs the target itself or an enemy on the
    // line.
    if (targetIsPoint || !target) {
        if (hitObject && !IsEnemyActive(hitObject))
            return 2;
    } else if (!hitsObjectNow && !(hitObject && IsEnemyActive(hitObject))) {
        return 2;
    }
    // The list holds the rounds of the current salvo, so those of the previous one leave it first.
    if (shots)
        shots->SetSize(0);
    engageTime = AmmunitionWord(kWeaponFireFiringTimeWord);
    for (int32_t shot = 0; shot < roundsPerSalvo; ++shot) {
        CPoint3 muzzle;
        uint8_t angles[3] = {};
        GetMuzzle(barrelIndex, muzzle, angles, true);
        LaunchShot(shot, muzzle, angles, nullptr, hitPoint, true);
        // The round just launched at the point is the last in the list, and here it is given the
        // object that was met as its aim.
        if (CRefPersistentObject* last = shots && shots->GetSize() ? (*shots)[shots->GetSize() - 1] : nullptr)
            if (auto* missile = dynamic_cast<CMissile*>(last); missile && hitObject)
                missile->AimAtObject(hitObject, targetPoint, uint8_t(aimPointIndex), 1);
        // The index carries over to the next salvo, so barrels take turns even when a salvo has
        // fewer rounds than there are barrels.
        barrelIndex = (barrelIndex + 1) % barrelCount;
        MakeMuzzleEffect(muzzle, angles);
    }
    return 0;
}

// Needs an object as its target and takes the hit for granted: no line is traced, and the target
// is entered as the object hit.
int32_t CWeapon::FireHeldBeam()
{
    if (!target || targetIsPoint)
        return 2;
    if (shots)
        shots->SetSize(0);
    // The target may already be hitObject, so its reference is added before the old one is
    // released.
    target->AddRef();
    ReleaseRef(std::exchange(hitObject, target));
    hitsObject = hitsObjectNow = 1;
    engageTime = AmmunitionWord(kWeaponFireFiringTimeWord);
    for (int32_t shot = 0; shot < roundsPerSalvo; ++shot) {
        CPoint3 muzzle;
        uint8_t angles[3] = {};
        GetMuzzle(barrelIndex, muzzle, angles, true);
        LaunchShot(shot, muzzle, angles, target, targetPoint, true);
        barrelIndex = (barrelIndex + 1) % barrelCount;
        MakeMuzzleEffect(muzzle, angles);
    }
    return 0;
}

// Decides by a trace as FireBeam does, but without shortening the line to the range or aiming at
// the top of the target. The rounds are not kept in shots, since they fly on by themselves.
int32_t CWeapon::FireProjectilesAfterTrace()
{
    CPoint3 origin;
    uint8_t heading = 0;
    GetFiringOrigin(origin, heading);
    if (!lineClear) {
        bool stopped = false;
        CGameObject* met = StraightTrace(origin, targetPoint, hitPoint, stopped);
        if (!stopped && target && !targetIsPoint) {
            met = target;
            met->AddRef();
        }
        ReleaseRef(std::exchange(hitObject, met));
        hitsObject = hitObject ? 1 : 0;
        lineClear = hitsObjectNow = hitObject && hitObject == target ? 1 : 0;
    }
    if (targetIsPoint || !target) {
        if (hitObject && !IsEnemyActive(hitObject))
            return 2;
    } else if (!lineClear && !(hitObject && IsEnemyActive(hitObject))) {
        return 2;
    }
    constexpr uint32_t live = kGameObjectInPlay | kGameObjectOnMap;
    for (int32_t shot = 0; shot < roundsPerSalvo; ++shot) {
        CPoint3 muzzle;
        uint8_t angles[3] = {};
        GetMuzzle(barrelIndex, muzzle, angles, true);
        // The round follows the target if the line is clear and the target is both in play and on
        // the map, otherwise the object the trace met. With neither, it flies to hitPoint.
        CGameObject* aimObject = nullptr;
        if (lineClear && target && !targetIsPoint && (target->flags & live) == live)
            aimObject = target;
        else if (hitObject)
            aimObject = hitObject;
        LaunchShot(shot, muzzle, angles, aimObject, aimObject ? targetPoint : hitPoint, false);
        barrelIndex = (barrelIndex + 1) % barrelCount;
        MakeMuzzleEffect(muzzle, angles);
    }
    return 1;
}

int32_t CWeapon::FireProjectiles()
{
    // Done once for the salvo, ahead of the loop, and not once for each round.
    if (weaponFlags & kWeaponShowsRounds)
        RemoveShownRounds(1);
    for (int32_t shot = 0; shot < roundsPerSalvo; ++shot) {
        CPoint3 muzzle;
        uint8_t angles[3] = {};
        GetMuzzle(barrelIndex, muzzle, angles, true);
        // Kind 10 leaves at the fixed pitch of its record, the same one PathTest traced, whatever
        // the barrel's pitch is.
        if (Kind() == 10)
            angles[kPitch] = uint8_t(Word(kShownPitchWord));
        LaunchShot(shot, muzzle, angles, targetIsPoint ? nullptr : target, targetPoint, false);
        barrelIndex = (barrelIndex + 1) % barrelCount;
        MakeMuzzleEffect(muzzle, angles);
    }
    return 1;
}

// Brings barrelIndex into 0 to barrelCount - 1 before any barrel is used, also from below zero: -1
// with 4 barrels becomes 3. This needs a barrelCount of at least 1. The result is that of the
// method chosen by kind, with 2 for a refusal.
int32_t CWeapon::Fire()
{
    // In 64 bits: a saved barrel count above half the range would overflow the sum.
    barrelIndex = int32_t(((int64_t(barrelIndex) % barrelCount) + barrelCount) % barrelCount);
    switch (Kind()) {
    case 1:
    case 3:
        return FireBeam();
    case 2:
        return FireHeldBeam();
    case 4:
    case 5:
        return FireProjectilesAfterTrace();
    case 7:
    case 14: {
        // Kinds 7 and 14 do not fire from layer 1. PathTest holds the same rule for both ends of
        // the line; here it is the base's present position that is checked.
        const CGameObject* base = carrier && carrier != this ? carrier : this;
        if (OnLayer1(base->position))
            return 2;
        return FireProjectiles();
    }
    default:
        return FireProjectiles();
    }
}
