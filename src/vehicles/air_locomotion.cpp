// Air locomotion: a flier's steps (turn, hop, climb or sink, touch down, straight, to centre, curve, waits,
// stop, rotor spin-up), their interpolation with height, pitch and rotor speed, and the planner that chooses
// the next step from the route and level answers of NextAirDirection. Integers only, as on the ground.
#include "vehicles/vehicle.h"

#include "objects/map_cells.h"
#include "vehicles/step_tables.h"
#include "world/minimap.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The order carries meaning: the kinds index kAirStepTimeFactor and kRotorTarget, kinds up to
// kAirCurve are timed by terrain and the later ones by waitTicks, and kAirStraight to kAirCurve
// are the ones that travel. A kind put in the middle shifts both tables and both comparisons in
// PlanAirStep.
enum AirStepKind : int32_t {
    kAirTurn = 0,
    kAirHop = 1,
    kAirClimb = 2,
    kAirTouchDown = 3,
    kAirStraight = 4,
    kAirToCentre = 5,
    kAirCurve = 6,
    kAirWait = 7,
    kAirStop = 8,
    kAirWaitLanded = 9,
    kAirSpinUp = 10,
};

// [facing index][next direction]: the curve from the centre; 255 turns on the spot first.
constexpr uint8_t kCentreCurveChoice[8][8] = {
    {0x08, 0x05, 255, 0x45, 0x44, 0x04, 255, 255}, {0x55, 0x18, 0x15, 255, 255, 0x54, 0x14, 255},
    {255, 0x65, 0x28, 0x25, 255, 255, 0x64, 0x24}, {0x35, 255, 0x75, 0x38, 0x34, 255, 255, 0x74},
    {0x36, 255, 255, 0x46, 0x39, 0x37, 255, 0x47}, {0x56, 0x06, 255, 255, 0x57, 0x09, 0x07, 255},
    {255, 0x66, 0x16, 255, 255, 0x67, 0x19, 0x17}, {255, 255, 0x76, 0x26, 0x27, 255, 0x77, 0x29},
};
// Has entries for kinds 0 to 6 only, so it may be read only after the test step <= kAirCurve.
constexpr int32_t kAirStepTimeFactor[7] = {3, 3, 3, 3, 8, 8, 8};
// The rotor speed each kind of step works toward. The entries of kAirStop and kAirSpinUp are not
// read, as those two set stepEndFrame themselves and raise rotorSet.
constexpr uint8_t kRotorTarget[11] = {132, 132, 132, 132, 132, 132, 132, 0, 126, 0, 126};
constexpr int32_t kRotorReady = 126;
constexpr uint8_t kStateMoving = 16;
// Lies outside the 13-bit range of heights, so it cannot be mistaken for a real one.
constexpr int32_t kNoHeight = -1;

// Moves by one unit per call. The target may lie far outside the int8_t range (the lean target
// goes up to 4 * 127 = 508), so the stops at 127 and -127 keep the value from wrapping to the
// other side.
int8_t MoveToward(int8_t value, int32_t target)
{
    if (value < target && value < 127)
        return int8_t(value + 1);
    if (value > target && value > -127)
        return int8_t(value - 1);
    return value;
}

// The direction index of a step's motion; 8 when it did not move.
int32_t IndexOfDelta(int32_t dx, int32_t dy)
{
    // Only the signs count, so a slanted motion of any slope is taken as a diagonal: (128, -40)
    // becomes (1, -1).
    const int32_t sx = (dx > 0) - (dx < 0);
    const int32_t sy = (dy > 0) - (dy < 0);
    for (int32_t i = 0; i < 8; ++i)
        if (DirectionTable[i].dx == sx && DirectionTable[i].dy == sy)
            return i;
    return 8;
}

} // namespace

// WakeMakeWayAsker uses this to leave a vehicle alone in the middle of a step. A heading change
// does not count for animation kind 3, whose steps do not steer the heading, nor a frame change
// for kind 2, where it is just the rotor changing speed.
bool CVehicle::HasStepMotion() const
{
    const int32_t kind = GetAnimationKind();
    return stepDelta[0] != 0 || stepDelta[1] != 0 || stepDelta[2] != 0 || (kind != 3 && stepTurn != 0) ||
           (kind != 2 && stepFrameDelta != 0) || curveSpan != 0;
}

// Returns 1 while the step still runs and 0 once its last tick is placed or none was left. Values
// are worked out backward from the end, end - delta * c / n with c ticks left, so rounding cannot
// add up. With end height 300, delta 100 and n = 4, the first tick (c = 3) gives 300 - 75 = 225.
int32_t CVehicle::InterpolateAirStep()
{
    if (stepTicksLeft == 0)
        return 0;
    const bool spins = GetAnimationKind() == 3;
    uint8_t angles[3] = {orientation[kDirection], orientation[kPitch], orientation[kRoll]};
    // The last tick copies the end values outright, so the next plan starts from exactly the point
    // this one aimed at.
    if (--stepTicksLeft == 0) {
        CPoint3 end = stepEnd;
        // The low 13 bits are the height; PlanAirStep reads the top three as the layer, so they
        // must not leak into it.
        end.z = uint16_t(stepEnd.z & 0x1FFF);
        if (!spins)
            angles[kDirection] = stepEndDir;
        angles[kPitch] = stepEndPitch;
        rotorSpeed = stepEndFrame;
        SetPosition(end, angles, 0);
        return 0;
    }
    const int32_t c = stepTicksLeft;
    const int32_t n = stepTicks > 0 ? stepTicks : 1;
    const uint8_t before = orientation[kDirection];
    uint8_t direction = 0;
    CPoint3 point = StepPointAt(c, n, direction);
    if (!spins)
        angles[kDirection] = direction;
    point.z = uint16_t((stepEnd.z - (stepDelta[2] * c) / n) & 0x1FFF);
    angles[kPitch] = uint8_t(stepEndPitch - (stepPitchDelta * c) / n);
    rotorSpeed = uint8_t(stepEndFrame - (stepFrameDelta * c) / n);
    // While travelling, the lean follows four times this tick's heading change, one unit per tick:
    // a change of 3 aims at 12. The int8_t cast takes the short way round, so 0xFE to 0x02 counts
    // as +4. A step without horizontal motion lets the lean run back to 0.
    if (stepDelta[0] != 0 || stepDelta[1] != 0)
        lean = MoveToward(lean, 4 * int8_t(angles[kDirection] - before));
    else
        lean = MoveToward(lean, 0);
    // Above 15 the queue holds more than a lone entry level. On the ground (0) or in the
    // single-level hover (1 to 15) the roll stays as it is, though the lean goes on changing.
    if (!spins && altitudeQueue > 15)
        angles[kRoll] = uint8_t(lean);
    SetPosition(point, angles, 0);
    return 1;
}

int32_t CVehicle::InterpolateFreeStep()
{
    if (stepTicksLeft == 0)
        return 0;
    uint8_t angles[3] = {orientation[kDirection], orientation[kPitch], orientation[kRoll]};
    if (--stepTicksLeft == 0) {
        angles[kDirection] = stepEndDir;
        animation[0] = stepEndFrame;
        SetPosition(stepEnd, angles, 0);
        return 0;
    }
    const int32_t c = stepTicksLeft;
    const int32_t n = stepTicks > 0 ? stepTicks : 1;
    const uint8_t before = orientation[kDirection];
    CPoint3 point = StepPointAt(c, n, angles[kDirection]);
    point.z = uint16_t(stepEnd.z - (stepDelta[2] * c) / n);
    animation[0] = uint8_t(stepEndFrame - (stepFrameDelta * c) / n);
    lean = MoveToward(lean, 4 * int8_t(angles[kDirection] - before));
    SetPosition(point, angles, 0);
    return 1;
}

// Moves the claims from the cell just left to the one entered. The old cell is found by stepping
// back along the first direction of pathQueue, and its levels are in the low byte of
// altitudeQueue, so this must run before NextAirDirection drops both for atBorder.
void CVehicle::EnterAirCell(int32_t x, int32_t y, int32_t layer)
{
    const int32_t back = PathDirection(pathQueue);
    const int32_t px = x - DirectionDx[back];
    const int32_t py = y - DirectionDy[back];
    // While this flag is set NextAirDirection repeats the first direction of the path without
    // planning; the border is where that commitment ends.
    flags &= ~kVehicleCrossing;
    if (!(flags & kVehicleInBuilding)) {
        // A queue byte holds the entry level plus one in its low nibble and the exit level plus
        // one in its high nibble, 0 meaning none. For 0x32 the levels 1 to 2 of the old cell are
        // given back.
        const int32_t current = int32_t(altitudeQueue & 15) - 1;
        const int32_t stored = int32_t((altitudeQueue >> 4) & 15);
        if (current >= 0)
            HoldAltitudeLevels(0, px, py, current, stored != 0 ? stored - 1 : current, 1);
    } else {
        // Only a plain occupancy of 1 is cleared, and a structure's mark in the new cell is not
        // overwritten, so the building's own marks survive a flier passing through.
        if (layer <= 1 && CellOccupancy(CellGrid.Get(px, py), layer) == 1)
            SetCellOccupancy(0, px, py, layer, 1);
        if (!(layer <= 1 && CellOccupancy(CellGrid.Get(x, y), layer) == kOccupancyStructure))
            SetCellOccupancy(1, x, y, layer, 1);
    }
    if (WorldMapCellsDiffer(px, py, x, y)) {
        ShowCellOnMinimap(32, px, py, layer, 0);
        ShowCellOnMinimap(32, x, y, layer, 1);
    }
    // A sector is 4 by 4 cells, so most cell changes leave the sector lists alone.
    const int32_t sx = x >> 2, sy = y >> 2, psx = px >> 2, psy = py >> 2;
    if ((flags & kGameObjectOnMap) && (sx != psx || sy != psy)) {
        // The extra reference holds the vehicle across the swap of sector lists, and presence is
        // added to the new sector before it is taken from the old.
        AddRef();
        SectorGridAdd(this, sx, sy);
        ChangePresenceIn(sx, sy, +1);
        SectorGridRemove(this, psx, psy);
        ChangePresenceIn(psx, psy, -1);
        Release();
    }
}

// Works out how the last step ended, asks NextAirDirection for the way and the heights, picks a
// step kind, then fills in the end state, rotor speed, duration and deltas that InterpolateAirStep
// plays back. Returns 1 when the step takes time and 0 when it has no ticks, as for kAirStop.
int32_t CVehicle::PlanAirStep()
{
    // Positions have 8 fraction bits: the high byte is the cell, the low byte the place in it, and
    // 0x80 its centre.
    const int32_t x = position.x >> 8;
    const int32_t y = position.y >> 8;
    const int32_t layer = (position.z >> 13) & 7;
    const int32_t z = position.z & 0x1FFF;
    const int32_t e = BorderPointIndex(position.x, position.y);
    const int32_t animationKind = GetAnimationKind();
    const bool spins = animationKind == 3;
    const bool rotorChassis = animationKind == 2;
    CPoint3 centre{uint16_t((x << 8) | 0x80), uint16_t((y << 8) | 0x80), uint16_t(position.z & 0xE000)};
    uint8_t fitAngles[3] = {orientation[kDirection], 0, 0};
    // Works on copies, so asking for the ground height does not move the vehicle.
    const int32_t ground = AlignToGround(centre, fitAngles, true, true);
    int32_t j = DirectionIndexOf(orientation[kDirection]);
    // For kind 3 the heading says nothing about the travel, so the direction comes from the
    // motion: away from the border point just reached, or else from the last step's delta. It is 8
    // when that step did not move.
    if (spins)
        j = e < 8 ? OppositeGridDirection(e) : IndexOfDelta(stepDelta[0], stepDelta[1]);

    enum { kHovering, kAtBorder, kHopping, kTurned, kOther } previous;
    // The tests are in order of precedence. A queue of 1 to 15, an entry level without an exit
    // level, is the hover over a landing place and wins even at a border point.
    if (altitudeQueue >= 1 && altitudeQueue <= 15)
        previous = kHovering;
    else if (e < 8)
        previous = kAtBorder;
    else if (flags & kVehicleHopping)
        previous = kHopping;
    else if (stepDelta[0] == 0 && stepDelta[1] == 0 && stepTurn != 0 && !spins)
        previous = kTurned;
    else
        previous = kOther;

    // Taken before the switch below, which may clear kVehicleLanded; the start-up block needs both
    // the old and the new state.
    const bool wasLanded = (flags & kVehicleLanded) != 0;
    int32_t step = kAirStop;
    int32_t g = -1;
    int32_t turn = 0;
    int32_t waitTicks = 0;
    int32_t height = kNoHeight;
    int32_t nextHeight = kNoHeight;
    // The top three bits of the low byte are one of eight headings, 32 units apart. Bit 0x10 set
    // means that no facing is asked for.
    const uint8_t facing = uint8_t(goalFlags & 0xE0);
    const bool facingDiffers = !(goalFlags & 0x10) && facing != orientation[kDirection] && !spins;
    // Climb or sink to the target height, after the rotor has spun up.
    auto riseOrSpin = [&]() -> int32_t { return rotorChassis && rotorSpeed < kRotorReady ? kAirSpinUp : kAirClimb; };
    // A negative answer is the number of ticks to wait, another one gives a single tick. A landed
    // flier that has not started gets kAirWaitLanded, which does not set it moving.
    auto waitFor = [&](int32_t code) -> int32_t {
        waitTicks = code < 0 ? -code : 1;
        return (flags & kVehicleLanded) && !(flags & kVehicleMoving) ? kAirWaitLanded : kAirWait;
    };

    switch (previous) {
    case kAtBorder: {
        EnterAirCell(x, y, layer);
        const int32_t next = NextAirDirection(x, y, height, nextHeight, 1);
        if (next >= 0) {
            g = next & 7;
            stepCurve = CurveChoice[e][g];
            // A curve from the border is taken only when a third of the climb to the next cell
            // comes within 32 of this cell's height. From z = 100 to 400 the middle is 200: a cell
            // height of 180 allows the curve, 260 sends the flier to the centre first.
            const int32_t middle = z + (nextHeight - z) / 3;
            step = stepCurve != kCurveToCentre && std::abs(middle - height) <= 32 ? kAirCurve : kAirToCentre;
        } else {
            // A wait or halt is not acted on at the border. The flier finishes the way to the
            // centre and asks again there.
            step = kAirToCentre;
        }
        break;
    }
    case kHopping:
        // Matches the height at which kAirHop ends, so turning steps keep the flier there until
        // the facing is right and it touches down.
        height = ground + 64;
        if (facingDiffers) {
            turn = int8_t(facing - orientation[kDirection]);
            step = kAirTurn;
        } else {
            flags &= ~kVehicleHopping;
            step = kAirTouchDown;
        }
        break;
    case kHovering: {
        // Out of the hover no direction is followed at once: NextAirDirection normally restores a
        // full level byte and answers kRouteHalt, which makes the flier climb back to its level
        // first.
        const int32_t next = NextAirDirection(x, y, height, nextHeight, 0);
        if (next == kRouteArrived)
            step = kAirStop;
        else if (next == kRouteHalt)
            step = riseOrSpin();
        else
            step = waitFor(next);
        break;
    }
    default: {
        // Brings the claims up to date with the step just ended, before new ones are planned.
        // During a crossing they already belong to the committed move and must stay.
        if (!(flags & kVehicleCrossing)) {
            if (flags & kVehicleLanded) {
                if (flags & kVehicleTakingOff) {
                    // The ground cell is given up only now, when the climb that set
                    // kVehicleTakingOff is over.
                    SetCellOccupancy(0, x, y, layer, 1);
                    flags &= ~(kVehicleLanded | kVehicleTakingOff);
                } else {
                    ReleaseAltitudeLevels();
                    altitudeQueue = 0;
                }
            } else if (altitudeQueue != 0) {
                // Shrinks the cell's claim to the exit level. A byte of 0x31 frees levels 0 to 2,
                // becomes 3 * 17 = 0x33 and holds level 2 alone. Freeing comes first, as the freed
                // range includes the level that is kept.
                const int32_t current = int32_t(altitudeQueue & 15) - 1;
                const int32_t stored = int32_t((altitudeQueue >> 4) & 15);
                const int32_t next = stored != 0 ? stored - 1 : current;
                HoldAltitudeLevels(0, x, y, current, next, 1);
                altitudeQueue = (altitudeQueue & ~uint64_t(0xFF)) | uint64_t((next + 1) * 17);
                HoldAltitudeLevels(1, x, y, next, next, 1);
            }
        }
        const bool landed = (flags & kVehicleLanded) != 0;
        const int32_t next = NextAirDirection(x, y, height, nextHeight, 0);
        auto heightCheck = [&]() -> int32_t {
            // A height error of up to 32 is left to the sloping straight step; a larger one is
            // settled on the spot first.
            if (std::abs(height - z) > 32)
                return riseOrSpin();
            if (!spins)
                stepCurve = j < 8 ? kCentreCurveChoice[j][g] : kCurveToCentre;
            return int32_t(kAirStraight);
        };
        if (next >= 0) {
            g = next & 7;
            turn = int8_t(DirectionTable[g].direction - orientation[kDirection]);
            // One turn step covers at most 0x20, so a larger turn comes back here until nothing is
            // left, even if a curve would already fit.
            if (previous == kTurned && turn != 0) {
                step = kAirTurn;
            } else if (!spins && !landed && (j > 7 || kCentreCurveChoice[j][g] == kCurveToCentre)) {
                step = kAirTurn;
            } else {
                step = heightCheck();
            }
            if (spins && step == kAirTurn)
                step = heightCheck();
        } else if (next == kRouteHalt) {
            step = height != kNoHeight && std::abs(height - z) > 32 ? riseOrSpin() : int32_t(kAirStop);
        } else if (next == kRouteArrived) {
            const int32_t makeWayDirection = makeWayDirs & 15;
            // Values 9 to 11 ask a flier to climb out of the way and 8 asks it to land. Clearing
            // kVehicleCrossing lets the next call plan afresh.
            if ((flags & kVehicleMakingWay) && makeWayDirection >= 9 && makeWayDirection <= 11) {
                flags &= ~kVehicleCrossing;
                step = landed && (flags & kVehicleTakingOff) ? riseOrSpin() : int32_t(kAirClimb);
            } else if ((flags & kVehicleMakingWay) && makeWayDirection == 8) {
                flags &= ~kVehicleCrossing;
                step = kAirTouchDown;
            } else if ((flags & kVehicleLandingHeight) && height != kNoHeight && height != z) {
                // Turns and changes height in the same step, since kAirTurn also takes over the
                // target height.
                turn = (goalFlags & 0x10) ? 0 : int8_t(facing - orientation[kDirection]);
                step = kAirTurn;
            } else if (facingDiffers) {
                if (!landed) {
                    pathQueue = uint64_t(DirectionIndexOf(facing) & 7) | kPathOwn;
                    turn = int8_t(facing - orientation[kDirection]);
                    step = kAirTurn;
                } else {
                    // On the ground a flier does not turn in place: it hops to 64 above the
                    // ground, turns there in the kHopping case, and lands again.
                    step = rotorChassis && rotorSpeed < kRotorReady ? kAirSpinUp : kAirHop;
                }
            } else {
                const int32_t goalLevel = goalFlags & 3;
                const bool overLand = CellKindAt(x, y, 0) <= 7;
                if (landed && goalLevel >= 2) {
                    // Bit 0 is the lowest level. If it is taken, whoever is there is asked to make
                    // way and the answer becomes the wait.
                    if (BlockedLevels(x, y) & 1) {
                        step = waitFor(AskToMakeWay(x, y, 0, 9, 1, pathQueue));
                    } else if (rotorChassis && rotorSpeed < kRotorReady) {
                        step = kAirSpinUp;
                    } else {
                        HoldAltitudeLevels(1, x, y, 0, 0, 1);
                        // Level 0 as both entry and exit; from here on the queue is no longer 0,
                        // the sign of a flier without levels.
                        altitudeQueue = 0x11;
                        height = AltitudeLevelHeight(x, y, 0);
                        step = kAirClimb;
                    }
                } else if (!landed && goalLevel == 1 && overLand && !(flags & kVehicleLandingHeight)) {
                    if (flags & kVehicleHopping) {
                        step = kAirTouchDown;
                    } else {
                        // An answer of 8 means it can touch down now and 0 that it sinks further,
                        // turning to its facing meanwhile; others, apart from a halt, are waits.
                        const int32_t landing = DescendToLand(x, y, height);
                        if (landing == kRouteHalt)
                            step = kAirStop;
                        else if (landing == 8)
                            step = kAirTouchDown;
                        else if (landing == 0) {
                            turn = (goalFlags & 0x10) ? 0 : int8_t(facing - orientation[kDirection]);
                            step = kAirTurn;
                        } else
                            step = waitFor(landing);
                    }
                } else {
                    if (!(goalFlags & 0x100))
                        SetHold(0);
                    step = kAirStop;
                }
            }
        } else {
            step = waitFor(next);
        }
        break;
    }
    }

    // Starting and stopping.
    const bool inBuilding = (flags & kVehicleInBuilding) != 0;
    if (wasLanded && (flags & kVehicleLanded) && !inBuilding &&
        (step == kAirHop || step == kAirClimb || step == kAirSpinUp)) {
        // Marks the ground cell as held by a moving vehicle, and starts the lean from the present
        // roll so the tilt does not jump.
        SetCellOccupancy(1, x, y, layer, 1);
        SetFlagsAndStamp2(kStateMoving);
        lean = int8_t(orientation[kRoll]);
    }
    if (previous == kOther && step != kAirStop && step != kAirWaitLanded) {
        flags |= kVehicleMoving;
        flags &= ~kVehicleFlag10;
        if (animationKind == 4)
            animation[0] = 0x20;
    }

    // Set-up by kind.
    stepEnd.x = position.x;
    stepEnd.y = position.y;
    stepEnd.z = uint16_t(z);
    stepEndDir = orientation[kDirection];
    stepEndPitch = 0;
    bool rotorSet = false;
    int32_t moveIndex = -1;
    const int32_t previousDeltaZ = stepDelta[2];
    if (step != kAirStraight && step != kAirCurve && step != kAirToCentre)
        stepCurve = kCurveToCentre;
    switch (step) {
    case kAirTurn:
        if (!spins) {
            // The end heading wraps as a byte. A turn of 0x50 takes three steps: 0x20, 0x20 and
            // 0x10.
            if (turn > 0)
                stepEndDir = uint8_t(orientation[kDirection] + std::min(turn, 0x20));
            else if (turn < 0)
                stepEndDir = uint8_t(orientation[kDirection] + std::max(turn, -0x20));
        }
        if (height != kNoHeight)
            stepEnd.z = uint16_t(height);
        break;
    case kAirHop:
        flags = (flags & ~kVehicleLanded) | kVehicleHopping | kVehicleMoving;
        stepEnd.z = uint16_t(ground + 64);
        break;
    case kAirClimb:
        flags |= kVehicleMoving;
        // The flier still counts as landed while it climbs; the next plan clears both flags
        // together with the ground occupancy.
        if (flags & kVehicleLanded)
            flags |= kVehicleTakingOff;
        flags &= ~kVehicleCrossing;
        if (height != kNoHeight)
            stepEnd.z = uint16_t(height);
        break;
    case kAirTouchDown: {
        // Landed counts from the start of the descent. The end height and the pitch of the slope
        // come from copies, as the flier is still in the air.
        flags = (flags & ~(kVehicleTakingOff | kVehicleHopping)) | kVehicleLanded;
        CPoint3 at = position;
        uint8_t angles[3] = {orientation[kDirection], orientation[kPitch], orientation[kRoll]};
        stepEnd.z = uint16_t(AlignToGround(at, angles, true, false) & 0x1FFF);
        stepEndPitch = angles[kPitch];
        break;
    }
    case kAirStraight:
    case kAirCurve: {
        if (spins)
            stepCurve = kCurveStraightOn;
        if (stepCurve < kCurveStraightOn) {
            curveStart = (stepCurve & 0x80) ? 0 : 48;
            curveSpan = (stepCurve & 0x80) ? -48 : 48;
        }
        // The step ends on the neighbour's border point that faces back to this cell, already
        // inside the new cell, so the next plan sees kAtBorder and calls EnterAirCell.
        const CellPoint end = BorderPoints[OppositeGridDirection(g)];
        stepEnd.x = uint16_t(((x + DirectionTable[g].dx) << 8) | end.x);
        stepEnd.y = uint16_t(((y + DirectionTable[g].dy) << 8) | end.y);
        stepEndDir = spins ? orientation[kDirection] : DirectionTable[g].direction;
        if (step == kAirStraight) {
            // Ends midway between the two cells' heights: 200 and 300 give 250. The curve below
            // starts at a border instead and covers two thirds of its climb, 100 to 400 ending at
            // 300.
            stepEnd.z = uint16_t((height + nextHeight) / 2);
            stepEndPitch = 0xF8;
        } else {
            stepEnd.z = uint16_t(z + 2 * (nextHeight - z) / 3);
            stepEndPitch = 0xF0;
        }
        moveIndex = g;
        break;
    }
    case kAirToCentre:
        stepEnd.x = uint16_t((x << 8) | 0x80);
        stepEnd.y = uint16_t((y << 8) | 0x80);
        // Carries on half of the last step's height change: after a climb of 60 it adds 30. The
        // clamp keeps the sum within 13 bits.
        stepEnd.z = uint16_t(std::clamp(z + previousDeltaZ / 2, 0, 0x1FFF));
        if (spins || j > 7) {
            stepCurve = kCurveStraightOn;
        } else {
            stepCurve = uint8_t(HalfCurveOfDirection[OppositeGridDirection(j)] | 0x80);
            curveStart = 0;
            curveSpan = -48;
        }
        moveIndex = j;
        break;
    case kAirWait:
        if (flags & kVehicleLanded)
            SetCellOccupancy(1, x, y, layer, 1);
        [[fallthrough]];
    case kAirWaitLanded:
        stepCurve = kCurveStraightOn;
        break;
    case kAirSpinUp:
        // Gains about 6 per tick: from standstill 126 / 6 + 1 = 22 ticks.
        waitTicks = rotorSpeed < kRotorReady ? (kRotorReady - rotorSpeed) / 6 + 1 : 1;
        stepEndFrame = kRotorReady;
        rotorSet = true;
        break;
    case kAirStop: {
        // A flier landing on a surface stops once it holds its single level, or (it started on the ground)
        // once it stands there again: else it would never stop moving.
        const bool settled = (altitudeQueue >= 1 && altitudeQueue <= 14) || (flags & kVehicleLanded);
        if ((flags & kVehicleMoving) && (!(flags & kVehicleLandingHeight) || settled)) {
            flags &= ~kVehicleMoving;
            if (flags & kVehicleFlag20)
                flags |= kVehicleFlag10;
            if (flags & kVehicleLanded) {
                ClearStateFlags(kStateMoving);
                // Unlike the calls above, this one writes the live position and orientation, so
                // the end height and pitch are read from them afterwards.
                AlignToGround(position, orientation, true, false);
                stepEnd.z = uint16_t(position.z & 0x1FFF);
                if (animationKind == 4)
                    animation[0] = 0;
                // A parked flier marks its cell with 2, or 3 when it is held in place, instead of
                // the mover's 1.
                if (!inBuilding)
                    SetCellOccupancy((flags & (kObjectHolding | kVehicleHeldByOrder)) ? 3 : 2, x, y, layer, 1);
            }
        }
        stepEndPitch = orientation[kPitch];
        stepEndFrame = (flags & kVehicleLanded) ? 0 : uint8_t(kRotorReady);
        rotorSet = true;
        break;
    }
    default:
        break;
    }
    // A span left over from an earlier curve would make HasStepMotion report motion for a standing
    // flier, and WakeMakeWayAsker would go on waiting for it.
    if (step != kAirStraight && step != kAirCurve && step != kAirToCentre) {
        curveStart = 0;
        curveSpan = 0;
    }
    if (!rotorSet) {
        // Closes a sixth of the gap plus one per step, so it reaches the target and does not pass
        // it: from 120 toward 132 the step ends at 123.
        const int32_t target = kRotorTarget[step];
        const int32_t gap = std::abs(target - rotorSpeed);
        if (rotorSpeed < target)
            stepEndFrame = uint8_t(std::min(rotorSpeed + gap / 6 + 1, target));
        else if (rotorSpeed > target)
            stepEndFrame = uint8_t(std::max(rotorSpeed - (gap / 6 + 1), target));
        else
            stepEndFrame = uint8_t(target);
    }

    // Duration.
    const int32_t dz = std::abs(int32_t(stepEnd.z) - z);
    int32_t w = 0;
    if (step <= kAirCurve) {
        const int32_t c = GetTerrainTime(6, x, y, layer);
        const int32_t factor = kAirStepTimeFactor[step];
        snow = uint8_t(std::max(snow - 10, 0));
        if (step >= kAirStraight) {
            // Indexes 0 to 3 cost 8 and the others 11, about the ratio of a cell's side to its
            // diagonal; a curve has its own factor.
            int32_t f = moveIndex >= 0 && moveIndex < 4 ? 8 : 11;
            if (stepCurve < kCurveStraightOn)
                f = CurveTimeFactor[stepCurve & 15];
            // Climbing adds time in whole shares: up to a dz of 64 the factor is 1, from 65 it is
            // 2, from 193 it is 3.
            w = f * c * factor * ((dz + 63) / 128 + 1);
        } else {
            // On the spot the height factor is 8 plus one for each 8 units begun, so a dz of 64
            // gives 16, twice the time of a level turn.
            w = c * factor * ((8 * dz + 504) / 64 + 1);
        }
    } else {
        const int32_t t = step == kAirStop ? 0 : waitTicks;
        // With no height change the factor is 8, so w / 64 equals t: an answer of -20 lasts 20
        // ticks.
        w = 8 * t * ((8 * dz + 504) / 64 + 1);
    }
    const int32_t ticks = std::clamp(w / 64, 0, 0xFFFF);

    // Deltas are end minus start, as the interpolation subtracts what is left of them from the
    // end. The int8_t casts take the short way round: 0xF0 to 0x10 is a turn of +32.
    stepDelta[0] = int16_t(stepEnd.x - position.x);
    stepDelta[1] = int16_t(stepEnd.y - position.y);
    stepDelta[2] = int16_t(int32_t(stepEnd.z) - z);
    stepTurn = int8_t(stepEndDir - orientation[kDirection]);
    stepPitchDelta = int8_t(stepEndPitch - orientation[kPitch]);
    stepFrameDelta = int8_t(stepEndFrame - rotorSpeed);
    stepTicks = stepTicksLeft = uint16_t(ticks);
    return ticks != 0 ? 1 : 0;
}
