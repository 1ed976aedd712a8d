// The vehicle's side of locomotion: the goal, the stop cell, holding, and the step operations. Goal, stop and
// hold are complete; the step planners and interpolators of ground, route and air movement are not built yet,
// so a vehicle plans no step: it ends every move where it stands, and a flier holds no altitude levels.
#include "vehicles/vehicle.h"

#include "objects/map_cells.h"
#include "world/world_grids.h"

namespace {

constexpr uint64_t kPathDirectionMask = 7;

bool StandsStill(const CVehicle& v)
{
    return v.stepDelta[0] == 0 && v.stepDelta[1] == 0 && v.stepDelta[2] == 0 && v.stepTurn == 0 &&
           v.stepFrameDelta == 0;
}

// The direction byte of a grid direction index (0 north, 1 east, 2 south, 3 west, 4 NW, 5 NE, 6 SE, 7 SW).
constexpr uint8_t kDirectionByte[8] = {0x00, 0x40, 0x80, 0xC0, 0xE0, 0x20, 0x60, 0xA0};

} // namespace

void CVehicle::SetMoveGoal(int32_t x, int32_t y, int32_t layer, int32_t facing, int32_t options, int32_t limit)
{
    const bool flyer = IsFlyer();
    if (x < 0) {
        x = position.x >> 8;
        y = position.y >> 8;
        if (!flyer)
            layer = (position.z >> 13) & 7;
    }
    if (flyer && layer < 0)
        layer = 0;
    goalCellX = uint8_t(x);
    goalCellY = uint8_t(y);
    uint32_t bits = goalFlags;
    bits = (bits & ~0xF0u) | uint32_t(facing & 0xF0);
    if (flyer)
        bits = (bits & ~3u) | uint32_t(layer & 3);
    else
        bits = (bits & ~2u) | (layer != 0 ? 2u : 0u);
    const std::pair<int32_t, uint32_t> optionBits[] = {{0x4, 1u << 2}, {0x8, 1u << 3}, {0x2, 1u << 8}, {0x1, 1u << 9}};
    for (const auto& [option, bit] : optionBits)
        bits = (options & option) ? bits | bit : bits & ~bit;
    if (limit < 0)
        bits |= 1u << 11;
    else
        bits = (bits & 0x7FF) | ((uint32_t(limit) << 12) & 0xF000);
    goalFlags = uint16_t(bits);
    if (StandsStill(*this))
        stepTicksLeft = 1;
}

void CVehicle::StopAtNextCell()
{
    int32_t x = position.x >> 8;
    int32_t y = position.y >> 8;
    const int32_t layer = (position.z >> 13) & 7;
    uint8_t facing = stepEndDir;
    bool dropReservation = false;
    if (flags & kVehicleCrossing) {
        const int32_t direction = int32_t(pathQueue & kPathDirectionMask);
        const bool turningOnSpot =
            stepTurn != 0 && stepCurve == 255 && !(flags & (kVehicleMakingWay | kVehicleMakeWayWait));
        if (!IsFlyer() && turningOnSpot) {
            dropReservation = true;
        } else {
            x += DirectionDx[direction];
            y += DirectionDy[direction];
            facing = kDirectionByte[direction];
        }
        if (dropReservation) {
            const int32_t nx = (position.x >> 8) + DirectionDx[direction];
            const int32_t ny = (position.y >> 8) + DirectionDy[direction];
            if ((layer == 0 || layer == 1) && CCellWordGrid::Contains(nx, ny)) {
                uint32_t& word = CellGrid.At(nx, ny);
                word = WithCellOccupancy(word, layer, 0);
            }
            flags &= ~kVehicleCrossing;
        }
    }
    goalCellX = uint8_t(x);
    goalCellY = uint8_t(y);
    uint32_t bits = (uint32_t(goalFlags) & ~0xF0u) | (facing & 0xF0u);
    if (!IsFlyer())
        bits = (bits & ~2u) | (layer != 0 ? 2u : 0u);
    goalFlags = uint16_t(bits);
}

void CVehicle::SetHold(int32_t release)
{
    CScriptedActive::SetHold(release);
    if (!(flags & kGameObjectOnMap) || (flags & kVehicleMoving) || (IsFlyer() && !IsLandedFlyer()))
        return;
    const int32_t x = position.x >> 8;
    const int32_t y = position.y >> 8;
    const int32_t layer = (position.z >> 13) & 7;
    if (layer != 0 && layer != 1)
        return;
    const int32_t occupancy = CellOccupancy(CellGrid.Get(x, y), layer);
    if (release == 0 && occupancy == 2)
        SetCellOccupancy(3, x, y, layer, heightOffset);
    else if (release != 0 && !(flags & kVehicleHeldByOrder) && occupancy == 3)
        SetCellOccupancy(2, x, y, layer, heightOffset);
}

// The steps. An interpolation answers 1 while a step runs; without planned steps the one tick that SetMoveGoal
// leaves for planning is used up, and the planner stops the vehicle where it stands.

int32_t CVehicle::InterpolateGroundStep()
{
    if (stepTicksLeft > 1) {
        --stepTicksLeft;
        return 1;
    }
    stepTicksLeft = 0;
    return 0;
}

void CVehicle::PlanGroundStep()
{
    flags &= ~kVehicleMoving;
    stepTicks = stepTicksLeft = 0;
}

int32_t CVehicle::InterpolateAirStep()
{
    return InterpolateGroundStep();
}

void CVehicle::PlanAirStep()
{
    PlanGroundStep();
}

int32_t CVehicle::InterpolateFreeStep()
{
    const int32_t running = InterpolateGroundStep();
    if (!running)
        PlanGroundStep();
    return running;
}

void CVehicle::ReserveAltitudeLevels() {}

void CVehicle::ReleaseAltitudeLevels() {}
