// How long a ground vehicle would take for the next few directions: the step rules of the ground locomotion
// replayed on copies of the step fields, so that making way can compare its choices without moving anyone.
#include "vehicles/vehicle.h"

#include "vehicles/step_tables.h"

#include <algorithm>
#include <utility>

namespace {

int32_t StepKindAnimation(const CVehicle& v)
{
    const int32_t kind = v.GetAnimationKind();
    return kind <= 4 ? kind : 0;
}

// A step's ticks from the terrain time of its cell.
int32_t StepDurationOf(const CVehicle& v, int32_t c, int32_t step, int32_t moveIndex, uint8_t curve)
{
    const int32_t factor = StepTimeFactor[StepKindAnimation(v)][step];
    int32_t f = 8;
    if (step != kStepTurn) {
        if (curve < kCurveStraightOn)
            f = CurveTimeFactor[curve & 15];
        else
            f = moveIndex >= 0 && moveIndex < 4 ? 8 : 11;
    }
    return std::clamp((c * factor * f) / 64, 0, 0xFFFF);
}

} // namespace

int32_t CVehicle::EstimateStepTicks(int32_t count, uint64_t directions)
{
    int32_t sum = stepTicksLeft;
    uint16_t px = stepTicksLeft > 0 ? stepEnd.x : position.x;
    uint16_t py = stepTicksLeft > 0 ? stepEnd.y : position.y;
    uint8_t facing = stepTicksLeft > 0 ? stepEndDir : orientation[kDirection];
    const bool walker = StepKindAnimation(*this) == 1;
    bool moving = (flags & kVehicleMoving) != 0;
    int32_t pending = (flags & kVehicleCrossing) ? PathDirection(pathQueue) : -1;
    int32_t used = 0;
    bool firstNeed = true;
    // Turns and the half steps after them stay in one cell, and making way estimates every way out of the same
    // cell: its terrain time is looked up once per cell, the rest of the step rule follows from it.
    int32_t knownX = -1, knownY = -1, knownTime = 0;
    auto duration = [&](int32_t step, int32_t cellX, int32_t cellY, int32_t moveIndex, uint8_t curve) {
        if (cellX != knownX || cellY != knownY) {
            const int32_t terrainClass = TerrainClassOfKind(CellKindAt(cellX, cellY, 0));
            knownTime = terrainClass == 255 ? 1 : GetTerrainTime(terrainClass, cellX, cellY, 0);
            knownX = cellX;
            knownY = cellY;
        }
        return StepDurationOf(*this, knownTime, step, moveIndex, curve);
    };
    auto next = [&]() -> int32_t {
        if (pending >= 0)
            return std::exchange(pending, -1);
        if (used >= count)
            return -1;
        return int32_t((directions >> (3 * used++)) & 7);
    };
    // Each round is one need of a direction; a vehicle walks at most 18 directions, plus the steps between.
    for (int32_t round = 0; round < 40; ++round) {
        const int32_t cellX = px >> 8;
        const int32_t cellY = py >> 8;
        const int32_t e = BorderPointIndex(px, py);
        if (e >= 8 && !firstNeed && pending < 0)
            break;
        firstNeed = false;
        const int32_t g = next();
        if (g < 0)
            break;
        if (e < 8) {
            const uint8_t curve = CurveChoice[e][g];
            if (curve == kCurveToCentre) {
                const int32_t j = DirectionIndexOf(facing);
                const uint8_t half =
                    walker || j > 7 ? kCurveToCentre : uint8_t(HalfCurveOfDirection[OppositeGridDirection(j)] | 0x80);
                sum += duration(kStepToCentre, cellX, cellY, j, half);
                px = uint16_t((cellX << 8) | 0x80);
                py = uint16_t((cellY << 8) | 0x80);
                pending = g; // the cell ahead is already chosen: the centre turns toward it
                continue;
            }
            sum += duration(kStepCurve, cellX, cellY, g, curve);
        } else {
            // From a centre: turns of an eighth until the vehicle faces g, then the straight half step.
            while (facing != DirectionTable[g].direction) {
                const int8_t turn = int8_t(DirectionTable[g].direction - facing);
                sum += duration(kStepTurn, cellX, cellY, -1, kCurveToCentre);
                facing = uint8_t(facing + (turn > 0 ? std::min<int32_t>(turn, 0x20) : std::max<int32_t>(turn, -0x20)));
            }
            if (walker && !moving)
                sum += duration(kStepWalkStart, cellX, cellY, g, kCurveToCentre);
            sum += duration(kStepStraight, cellX, cellY, g, kCurveToCentre);
        }
        moving = true;
        const CellPoint end = BorderPoints[OppositeGridDirection(g)];
        px = uint16_t(((cellX + DirectionTable[g].dx) << 8) | end.x);
        py = uint16_t(((cellY + DirectionTable[g].dy) << 8) | end.y);
        facing = DirectionTable[g].direction;
    }
    return sum + 1;
}
