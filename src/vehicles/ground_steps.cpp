// Ground locomotion: a vehicle moves from cell to cell in steps of a whole number of ticks (a turn by an eighth,
// a straight half cell, a curve through a cell, a half step to the centre, a wait) and keeps the cell
// occupancy, its sector lists, its minimap dot, its track prints and its trailing emitters in step with it.
// Integers only: every machine of a network game must compute the same positions.
#include "vehicles/platoon.h"
#include "vehicles/vehicle.h"

#include "foundation/object_base.h"
#include "objectclasses/effect.h"
#include "objects/active.h"
#include "objects/map_cells.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/step_tables.h"
#include "vehicles/trail_emitter_services.h"
#include "world/minimap.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kNotFree = kVehicleMakeWayWait | kVehicleMakeWayDone | kVehicleMakingWay | kVehicleInBuilding;
// Stands for the vehicle's own position in SetEffectPair instead of a mesh point. Given as the
// second point it also means a single emitter, because only numbers below it fill the second slot.
constexpr int32_t kOwnPosition = 49;
constexpr uint8_t kGroundStepsStateMoving = 16;

bool IsWaterKind(int32_t kind)
{
    return kind >= kKindWaterFirst && kind <= kKindWaterLast;
}

bool LeavesPrints(int32_t kind)
{
    return kind == 1 || kind == 3;
}

// The type's effect type of a word; -1 (none) without a record.
int32_t EffectType(const CGameObject& object, int word)
{
    const CRecordField* record = object.GetTypeRecord();
    return record && word < record->FieldCount() ? record->Word(word) : -1;
}

int32_t OccupancyOf(int32_t x, int32_t y, int32_t layer)
{
    return layer == 0 || layer == 1 ? CellOccupancy(CellGrid.Get(x, y), layer) : 0;
}

// Moves one unit per call and does not step beyond 127 or -127, even where the target lies further
// out: a target of 160 leaves the value at 127.
int8_t GroundStepsMoveToward(int8_t value, int32_t target)
{
    if (value < target && value < 127)
        return int8_t(value + 1);
    if (value > target && value > -127)
        return int8_t(value - 1);
    return value;
}

} // namespace

// The animation kind as an index of the step tables; a kind the tables do not know counts as 0.
static int32_t StepAnimationKind(const CVehicle& vehicle)
{
    const int32_t kind = vehicle.GetAnimationKind();
    return kind <= 4 ? kind : 0;
}

// Returns 0 for ground the type has no time for, which PlanGroundStep tests; other results lie
// between 1 and 65535. Conditions add up before they multiply: entry 10 with level modifier 3,
// light mode 2 at phase 60 and heavy rain gives 7 * 3 = 21.
int32_t CVehicle::GetTerrainTime(int32_t terrainClass, int32_t x, int32_t y, int32_t layer)
{
    const int32_t entry = GetTypeTerrainTime(terrainClass);
    if (entry == 0)
        return 0;
    const int32_t phase = TimeOfDay();
    int32_t factor = GetLightMode() == 2 && (phase < 70 || phase > 205 || layer != 0) ? 2 : 1;
    CWorld* world = player ? player->GetWorld() : nullptr;
    const bool heavyWeather = world && world->IsRainingHeavily(x, y, layer);
    if (IsFlyer() && world && world->wind[5] > 11)
        factor += heavyWeather ? 3 : 2;
    else if (heavyWeather)
        factor += 1;
    // A level bonus at least as large as the entry would make steps of no or negative length.
    const int32_t time = std::max(entry - GetLevelModifier(0), 1) * factor;
    return std::min(time, 0xFFFF);
}

// c is the number of ticks left of n, so the point is measured back from the end of the step,
// using the plan PlanGroundStep stored.
CPoint3 CVehicle::StepPointAt(int32_t c, int32_t n, uint8_t& direction) const
{
    CPoint3 point = position;
    if (stepCurve < kCurveStraightOn) {
        // The index runs over a span of 48 points. With 12 ticks and 11 left, a forward curve
        // (start 48, span 48) reads index 48 - 44 - 1 = 3, a backward one (start 0, span -48)
        // index 44 - 1 = 43.
        const CurvePoint p = CurvePointOf(stepCurve, curveStart - (curveSpan * c) / n - 1);
        point.x = uint16_t((position.x & 0xFF00) + 128 + p.dx);
        point.y = uint16_t((position.y & 0xFF00) + 128 + p.dy);
        direction = p.direction;
    } else {
        point.x = uint16_t(stepEnd.x - (stepDelta[0] * c) / n);
        point.y = uint16_t(stepEnd.y - (stepDelta[1] * c) / n);
        direction = uint8_t(stepEndDir - (stepTurn * c) / n);
    }
    return point;
}

// Runs one tick of the planned step and returns 1 while ticks remain. A result of 0 means that the
// step has reached its planned end or that none was under way.
int32_t CVehicle::InterpolateGroundStep()
{
    if (stepTicksLeft == 0)
        return 0;
    // The last tick copies the planned end instead of asking StepPointAt, where a backward curve
    // with 0 ticks left would read index -1.
    if (--stepTicksLeft == 0) {
        position.x = stepEnd.x;
        position.y = stepEnd.y;
        orientation[kDirection] = stepEndDir;
        animation[0] = stepEndFrame;
        return 0;
    }
    const int32_t c = stepTicksLeft;
    const int32_t n = stepTicks > 0 ? stepTicks : 1;
    const uint8_t before = orientation[kDirection];
    uint8_t angles[3] = {before, orientation[kPitch], orientation[kRoll]};
    const CPoint3 point = StepPointAt(c, n, angles[kDirection]);
    SetPosition(point, angles, 0);
    animation[0] = uint8_t(stepEndFrame - (stepFrameDelta * c) / n);
    // The lean follows four times this tick's heading change, one unit per tick. The cast keeps a
    // change across 0 small: from 254 to 2 counts as 4 and sets a target of 16.
    if (stepDelta[0] != 0 || stepDelta[1] != 0)
        lean = GroundStepsMoveToward(lean, 4 * int8_t(orientation[kDirection] - before));
    else
        lean = GroundStepsMoveToward(lean, 0);
    AlignToGround(position, orientation, true, false);
    return 1;
}

// Inside a building the cell keeps its structure mark; writing the vehicle's value over it would
// lose the building's claim to the cell.
void CVehicle::SetStepOccupancy(int32_t value, int32_t x, int32_t y, int32_t layer)
{
    if ((flags & kVehicleInBuilding) && OccupancyOf(x, y, layer) == kOccupancyStructure)
        return;
    SetCellOccupancy(value, x, y, layer, 1);
}

// Picks wake emitters on water, dust on the kinds that take prints, and otherwise none. When the
// vehicle comes from a cell of the same sort, the running pair stays instead of being restarted at
// the border; for dust that holds on layer 0 only.
void CVehicle::StartTrail(int32_t kind, int32_t layer, int32_t previousKind, bool fromCell)
{
    const int32_t wake = EffectType(*this, kWakeEffectWord);
    const int32_t dust = EffectType(*this, kDustEffectWord);
    if (IsWaterKind(kind) && wake != -1) {
        if (!(fromCell && IsWaterKind(previousKind)))
            SetEffectPair(1, wake, 42, 43, 0, 1);
    } else if (LeavesPrints(kind) && dust != -1) {
        if (!(fromCell && layer == 0 && LeavesPrints(previousKind)))
            SetEffectPair(1, dust, 38, 39, 1, 1);
    } else {
        SetEffectPair(1, -1, kOwnPosition, kOwnPosition, 1, 1);
    }
}

// Books the vehicle over from the cell it left to the one it has reached. The old cell lies back
// along the queue's current direction (cell 11 entered with dx 1 gives 10), so this must run
// before a new direction is asked for.
void CVehicle::EnterCell(int32_t x, int32_t y, int32_t layer, int32_t kind)
{
    const int32_t back = PathDirection(pathQueue);
    const int32_t px = x - DirectionTable[back].dx;
    const int32_t py = y - DirectionTable[back].dy;
    // Occupancy 1 is the mark a moving vehicle sets; any other value in the old cell is left
    // alone.
    if (OccupancyOf(px, py, layer) == 1)
        SetCellOccupancy(0, px, py, layer, 1);
    SetStepOccupancy(1, x, y, layer);
    flags &= ~kVehicleCrossing;
    if (WorldMapCellsDiffer(px, py, x, y)) {
        ShowCellOnMinimap(16, px, py, layer, 0);
        ShowCellOnMinimap(16, x, y, layer, 1);
    }
    LeaveTrackPrint(kind, x, y, layer);
    StartTrail(kind, layer, CellKindAt(px, py, layer), true);
    const int32_t sx = x >> 2, sy = y >> 2, psx = px >> 2, psy = py >> 2;
    // A sector is four cells wide, so going from cell 7 to cell 8 changes it from 1 to 2. The new
    // list takes the vehicle before the old one lets go, and the reference held meanwhile keeps it
    // alive.
    if ((flags & kGameObjectOnMap) && (sx != psx || sy != psy)) {
        AddRef();
        SectorGridAdd(this, sx, sy);
        ChangePresenceIn(sx, sy, +1);
        SectorGridRemove(this, psx, psy);
        ChangePresenceIn(psx, psy, -1);
        Release();
    }
}

void CVehicle::StartMoving(int32_t x, int32_t y, int32_t layer, int32_t kind)
{
    flags |= kVehicleMoving;
    SetStepOccupancy(1, x, y, layer);
    SetFlagsAndStamp2(kGroundStepsStateMoving);
    flags &= ~kVehicleFlag10;
    const int32_t engine = EffectType(*this, kEngineEffectWord);
    if (engine != -1)
        SetEffectPair(0, engine, 40, 41, 1, 1);
    StartTrail(kind, layer, 0, false);
}

// May be called for a vehicle that already stands: occupancy and effects change only if it was
// moving, but outside a building the goal is set to the present cell each time and the platoon
// hears of the arrival.
void CVehicle::StopMoving(int32_t x, int32_t y, int32_t layer, int32_t kind)
{
    if (flags & kVehicleMoving) {
        flags &= ~kVehicleMoving;
        // 2 marks a standing vehicle, 3 one that is holding or held by an order.
        SetStepOccupancy((flags & (kObjectHolding | kVehicleHeldByOrder)) ? 3 : 2, x, y, layer);
        ClearStateFlags(kGroundStepsStateMoving);
        if (flags & kVehicleFlag20)
            flags |= kVehicleFlag10;
        SetEffectPair(0, -1, kOwnPosition, kOwnPosition, 1, 1);
        const int32_t standing = EffectType(*this, kStandEffectWord);
        if (IsWaterKind(kind) && standing != -1)
            SetEffectPair(1, standing, kOwnPosition, kOwnPosition, 0, 1);
        else
            SetEffectPair(1, -1, kOwnPosition, kOwnPosition, 1, 1);
    }
    if (!(flags & kVehicleInBuilding)) {
        goalCellX = routeGoalX = uint8_t(x);
        goalCellY = routeGoalY = uint8_t(y);
        // The two lowest bits carry the layer, 3 for any layer above 0. The rest must survive,
        // since PlanGroundStep reads the final facing from them.
        goalFlags = uint16_t((goalFlags & ~3u) | (layer > 0 ? 3u : 0u));
        if ((flags & kVehicleInPlatoon) && platoon)
            platoon->ReportArrived(this);
    }
    routeRegions.RemoveAll();
    curveStart = 0;
    curveSpan = 0;
}

// Chooses the step that follows the one just ended and stores what InterpolateGroundStep needs to
// play it. Where the last step ended decides the choice: a border point books the cell and picks a
// curve, a started walk goes on, and the default case asks the route from inside the cell. The
// deltas come last because they need the finished end values. Returns 0 when there are no ticks to
// play, as for a stop.
int32_t CVehicle::PlanGroundStep()
{
    const int32_t x = position.x >> 8;
    const int32_t y = position.y >> 8;
    const int32_t layer = (position.z >> 13) & 7;
    const int32_t kind = CellKindAt(x, y, layer);
    const int32_t e = BorderPointIndex(position.x, position.y);
    const int32_t j = DirectionIndexOf(orientation[kDirection]);
    const int32_t animationKind = StepAnimationKind(*this);

    enum { kAtBorder, kWalkStarted, kWalkEnded, kTurned, kOther } previous;
    if (e < 8)
        previous = kAtBorder;
    else if (animationKind == 1 && stepEndFrame == 6)
        previous = kWalkStarted;
    else if (animationKind == 1 && stepEndFrame == 102)
        previous = kWalkEnded;
    else if (stepDelta[0] == 0 && stepDelta[1] == 0 && stepTurn != 0)
        previous = kTurned;
    else
        previous = kOther;

    int32_t step = kStepStop;
    int32_t g = -1;   // the direction the step leads into
    int32_t turn = 0; // of a turn step
    int32_t waitTicks = 0;
    switch (previous) {
    case kWalkStarted:
        step = kStepStraight;
        g = PathDirection(pathQueue);
        break;
    case kWalkEnded:
        step = kStepWalkStop;
        break;
    case kAtBorder: {
        EnterCell(x, y, layer, kind);
        const int32_t next = NextGroundDirection(x, y, layer, 1);
        // Without a direction, or when the table names no curve for this turn, the vehicle first
        // runs to the centre, and the plan made there settles whether it stops.
        if (next >= 0) {
            g = next & 7;
            stepCurve = CurveChoice[e][g];
            step = stepCurve == kCurveToCentre ? kStepToCentre : kStepCurve;
        } else {
            step = kStepToCentre;
        }
        break;
    }
    default: {
        const int32_t next = NextGroundDirection(x, y, layer, 0);
        if (next >= 0) {
            g = next & 7;
            // The cast picks the shorter way round: from 0xE0 to 0x20 gives 0x40, not -0xC0.
            // Moving off waits until the heading matches, and the route is asked anew after each
            // turn step.
            turn = int8_t(DirectionTable[g].direction - orientation[kDirection]);
            stepCurve = kCurveToCentre;
            step = turn != 0 ? kStepTurn : animationKind == 1 ? kStepWalkStart : kStepStraight;
        } else if (next == kRouteHalt) {
            step = kStepStop;
        } else if (next == kRouteArrived) {
            // Bits 5 to 7 of the goal flags are the facing wanted at the goal, in heading units,
            // so 0x40 is a quarter turn. Bit 4 set means that none is wanted.
            const uint8_t facing = uint8_t(goalFlags & 0xE0);
            if (!(goalFlags & 0x10) && facing != orientation[kDirection]) {
                pathQueue = uint64_t(DirectionIndexOf(facing)) | kPathOwn;
                turn = int8_t(facing - orientation[kDirection]);
                stepCurve = kCurveToCentre;
                step = kStepTurn;
            } else {
                if (!(goalFlags & 0x100))
                    SetHold(0);
                step = kStepStop;
            }
        } else {
            // The route gave no direction. A free vehicle turns toward the queued one, a platoon
            // member reading savedPathQueue when its own queue is empty; with nothing to turn to,
            // it waits for the negated answer in ticks.
            int32_t toward = -1;
            if (!(flags & kNotFree)) {
                if ((flags & kVehicleInPlatoon) && PathCount(pathQueue) == 0 && PathCount(savedPathQueue) >= 1 &&
                    PathDirection(savedPathQueue) != j)
                    toward = PathDirection(savedPathQueue);
                else if (!(flags & kVehicleInPlatoon) && PathCount(pathQueue) == 0 && PathDirection(pathQueue) != j)
                    toward = PathDirection(pathQueue);
            }
            if (toward >= 0)
                turn = int8_t(DirectionTable[toward].direction - orientation[kDirection]);
            if (turn != 0) {
                stepCurve = kCurveToCentre;
                step = kStepTurn;
            } else {
                step = kStepWait;
                waitTicks = -next;
            }
        }
        break;
    }
    }

    // The time of the ground the step crosses. A vehicle left on ground it has no time for leaves it at the pace
    // of the cell it heads for; a step of no time at all would be planned again every tick, the vehicle moving
    // for good without moving, so it halts instead.
    int32_t groundTime = 1;
    if (step != kStepStop && step != kStepWait) {
        const int32_t terrainClass = TerrainClassOfKind(kind);
        if (terrainClass != 255)
            groundTime = GetTerrainTime(terrainClass, x, y, layer);
        if (groundTime == 0 && g >= 0) {
            const int32_t nx = x + DirectionTable[g].dx, ny = y + DirectionTable[g].dy;
            if (CanEnterTerrainAt(nx, ny, layer))
                groundTime = GetTerrainTime(TerrainClassOfKind(CellKindAt(nx, ny, layer)), nx, ny, layer);
        }
        if (groundTime == 0) {
            DropQueuedSteps();
            step = kStepStop;
        }
    }

    // The other cases continue a movement whose flag and effects are already on. A wait passes
    // here too, so a blocked vehicle counts as moving.
    if (previous == kOther && step != kStepStop)
        StartMoving(x, y, layer, kind);
    if (step == kStepStop)
        StopMoving(x, y, layer, kind);

    // Set-up by kind.
    FramePair frames{animation[0], animation[0]};
    const FramePair* table = StepFrames[animationKind];
    stepEnd.x = position.x;
    stepEnd.y = position.y;
    stepEnd.z = uint16_t(position.z & 0x1FFF);
    stepEndDir = orientation[kDirection];
    int32_t moveIndex = -1; // the direction index of a straight, curve or walk step; -1 none
    switch (step) {
    case kStepTurn:
        stepCurve = kCurveToCentre;
        // Off the eighths a turn of a full eighth would step past the wanted direction forever.
        if (turn > 0)
            stepEndDir = uint8_t(orientation[kDirection] + std::min(turn, 0x20));
        else
            stepEndDir = uint8_t(orientation[kDirection] + std::max(turn, -0x20));
        frames = table[turn > 0 ? kFramesTurnRight : kFramesTurnLeft];
        break;
    case kStepStraight:
    case kStepCurve: {
        if (step == kStepStraight) {
            curveStart = 48;
            curveSpan = 48;
            frames = table[kFramesStraight];
        } else {
            if (stepCurve != kCurveStraightOn) {
                curveStart = (stepCurve & 0x80) ? 0 : 48;
                curveSpan = (stepCurve & 0x80) ? -48 : 48;
            }
            frames = table[kFramesCurve];
        }
        // The step ends in the next cell, on the border point that faces back to this one. The
        // following plan recognises that exact point and answers with EnterCell.
        const CellPoint end = BorderPoints[OppositeGridDirection(g)];
        stepEnd.x = uint16_t(((x + DirectionTable[g].dx) << 8) | end.x);
        stepEnd.y = uint16_t(((y + DirectionTable[g].dy) << 8) | end.y);
        stepEndDir = DirectionTable[g].direction;
        moveIndex = g;
        break;
    }
    case kStepToCentre:
        stepEnd.x = uint16_t((x << 8) | 0x80);
        stepEnd.y = uint16_t((y << 8) | 0x80);
        // A heading off the eighths (j above 7) has no half curve to choose. Where there is one,
        // it is run backwards, hence the negative span.
        if (animationKind == 1 || j > 7) {
            stepCurve = kCurveToCentre;
        } else {
            stepCurve = uint8_t(HalfCurveOfDirection[OppositeGridDirection(j)] | 0x80);
            curveStart = 0;
            curveSpan = -48;
        }
        frames = table[kFramesToCentre];
        moveIndex = j;
        break;
    case kStepWalkStart:
    case kStepWalkStop:
        stepCurve = kCurveToCentre;
        frames = table[step == kStepWalkStart ? kFramesWalkStart : kFramesWalkStop];
        moveIndex = PathDirection(pathQueue);
        break;
    case kStepWait:
        stepCurve = kCurveStraightOn;
        curveStart = 0;
        curveSpan = 0;
        break;
    default:
        break;
    }
    animation[0] = frames.start;
    stepEndFrame = frames.end;

    // Duration.
    int32_t ticks = 0;
    if (step == kStepWait) {
        ticks = waitTicks;
    } else if (step != kStepStop) {
        // Ground time 10 with a step factor of 8 gives 10 * 8 * 8 / 64 = 10 ticks for direction
        // indexes 0 to 3 and 10 * 8 * 11 / 64 = 13 for the others. Curves take their own factor,
        // and turns keep 8.
        const int32_t c = groundTime;
        const int32_t factor = StepTimeFactor[animationKind][step];
        snow = uint8_t(std::max(snow - 10, 0));
        int32_t f = 8;
        if (step != kStepTurn) {
            if (stepCurve < kCurveStraightOn)
                f = CurveTimeFactor[stepCurve & 15];
            else
                f = moveIndex >= 0 && moveIndex < 4 ? 8 : 11;
        }
        ticks = (c * factor * f) / 64;
    }
    ticks = std::clamp(ticks, 0, 0xFFFF);

    // These are taken against the state the step starts from, so animation[0] must already hold
    // frames.start. The 8-bit cast keeps a turn across 0 short: 0xF0 to 0x10 is 0x20.
    stepDelta[0] = int16_t(stepEnd.x - position.x);
    stepDelta[1] = int16_t(stepEnd.y - position.y);
    stepTurn = int8_t(stepEndDir - orientation[kDirection]);
    stepFrameDelta = int8_t(stepEndFrame - animation[0]);
    stepTicks = stepTicksLeft = uint16_t(ticks);
    AlignToGround(position, orientation, true, true);
    return ticks != 0 ? 1 : 0;
}

// The slots own a reference to each emitter. Both are emptied first, so a type of -1 just switches
// the pair off. A point the mesh lacks leaves its slot null.
void CVehicle::SetEffectPair(int32_t pair, int32_t type, int32_t pointA, int32_t pointB, int32_t plain,
                             int32_t extraBit)
{
    CGameObject** slots = pair == 0 ? engineEffects : trailEffects;
    for (int i = 0; i < 2; ++i)
        if (CGameObject* old = std::exchange(slots[i], nullptr)) {
            StopTrailEmitter(*old);
            ReleaseRef(old);
        }
    if (type == -1)
        return;
    auto make = [&](int32_t point) -> CGameObject* {
        CPoint3 at = position;
        if (point != kOwnPosition) {
            CPoint3 offset;
            if (!CMesh::GetSlotTransformed(mesh, point, orientation[kDirection], offset))
                return nullptr;
            at.x = uint16_t(at.x + offset.x);
            at.y = uint16_t(at.y + offset.y);
            at.z = uint16_t(at.z + offset.z);
        }
        // An emitter pool that gives none leaves this emitter out; the vehicle moves on without it.
        CGameObject* emitter = CreateTrailEmitter(type);
        if (!emitter)
            return nullptr;
        SetTrailEmitterFlags(*emitter, extraBit == 1 ? 0x38 : 0x28);
        emitter->SetPlayer(player);
        const uint8_t angles[3] = {orientation[kDirection], 0, 0};
        emitter->SetPosition(at, angles, 1);
        SetTrailEmitterTarget(*emitter, this);
        SetTrailEmitterFlags(*emitter, plain == 0 ? 0x05 : 0x01);
        return emitter;
    };
    slots[0] = make(pointA);
    if (pointB < kOwnPosition)
        slots[1] = make(pointB);
}

void CVehicle::LeaveTrackPrint(int32_t kind, int32_t x, int32_t y, int32_t layer)
{
    (void)layer;
    if (!LeavesPrints(kind) || (EffectGrid.Get(x, y) & 4))
        return;
    const int32_t print = EffectType(*this, kPrintEffectWord);
    const CRecordClass* section = print == -1 ? nullptr : ParDatabase().GetRecordClass(print);
    if (!section || section->records.empty())
        return;
    // The upper 16 bits name the record class and the lower 16 a record drawn at random: a print
    // word of 0x00050000 with three records gives 0x00050000 to 0x00050002. Cells that return
    // above use up no random number.
    const int32_t type = int32_t(uint32_t(print) & 0xFFFF0000u) | (GameRandom() % int32_t(section->records.size()));
    const uint8_t angles[3] = {orientation[kDirection], 0, 0};
    // The effect marks the cell itself when it is placed; a type that cannot be made leaves no print.
    MakeEffect(type, position, angles, GetVisibilityMask());
}
