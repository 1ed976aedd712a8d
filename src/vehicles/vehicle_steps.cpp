// The vehicle's side of locomotion shared by every movement class: the goal, the stop cell, holding, the path
// queue.
#include "vehicles/vehicle.h"

#include "objects/map_cells.h"
#include "world/world_grids.h"

namespace {

// Still means that the current step changes neither the position, the direction nor the frame.
bool StandsStill(const CVehicle& v)
{
    return v.stepDelta[0] == 0 && v.stepDelta[1] == 0 && v.stepDelta[2] == 0 && v.stepTurn == 0 &&
           v.stepFrameDelta == 0;
}

// The direction byte of a grid direction index (0 north, 1 east, 2 south, 3 west, 4 NW, 5 NE, 6 SE, 7 SW).
constexpr uint8_t kDirectionByte[8] = {0x00, 0x40, 0x80, 0xC0, 0xE0, 0x20, 0x60, 0xA0};

} // namespace

// Takes the first direction off the queue. Up to 18 directions of three bits lie in the low 54
// bits, the next one lowest, with the flags and the count above them.
uint64_t PopPath(uint64_t queue)
{
    const int32_t count = PathCount(queue);
    // An empty queue comes back unchanged; otherwise the count would drop below 0.
    if (count < 1)
        return queue;
    // The mask comes before the shift, or flag and count bits would slide into the last direction.
    // The directions 1 and 4 are stored as 33, and shifting leaves 4 with a count of 1.
    const uint64_t directions = (queue & ((uint64_t(1) << 54) - 1)) >> 3;
    return directions | (queue & (kPathReachesGoal | kPathOwn)) | (uint64_t(count - 1) << kPathCountShift);
}

uint64_t MakePath(std::initializer_list<int32_t> directions, uint64_t bits)
{
    uint64_t queue = 0;
    int32_t count = 0;
    // Directions after the eighteenth are dropped, as 18 times three bits fill the 54 available.
    for (int32_t direction : directions)
        if (count < 18)
            queue |= uint64_t(direction & 7) << (3 * count++);
    return queue | (bits & (kPathReachesGoal | kPathOwn)) | (uint64_t(count) << kPathCountShift);
}

void CVehicle::SetMoveGoal(int32_t x, int32_t y, int32_t layer, int32_t facing, int32_t options, int32_t limit)
{
    const bool flyer = IsFlyer();
    // A negative x means the vehicle's present cell, and the y passed is then ignored. A flyer
    // keeps the layer it was given.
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
    // A flyer stores its level in two bits. Other vehicles use only bit 1, for ground or below,
    // and leave bit 0 as it was.
    if (flyer)
        bits = (bits & ~3u) | uint32_t(layer & 3);
    else
        bits = (bits & ~2u) | (layer != 0 ? 2u : 0u);
    const std::pair<int32_t, uint32_t> optionBits[] = {{0x4, 1u << 2}, {0x8, 1u << 3}, {0x2, 1u << 8}, {0x1, 1u << 9}};
    // Each option bit is either set or cleared, so none is left over from the previous goal.
    for (const auto& [option, bit] : optionBits)
        bits = (options & option) ? bits | bit : bits & ~bit;
    // A negative limit sets bit 11. Otherwise bit 11 is cleared and the limit goes into the top
    // four bits: 5 is stored as 0x5000.
    if (limit < 0)
        bits |= 1u << 11;
    else
        bits = (bits & 0x7FF) | ((uint32_t(limit) << 12) & 0xF000);
    goalFlags = uint16_t(bits);
    if (StandsStill(*this))
        stepTicksLeft = 1;
}

// Gives the cell where the vehicle would come to rest. A result of 1 means it is marked as
// crossing but its present cell is still the answer, so the crossing can be called off.
int32_t CVehicle::GetStopCell(int32_t& x, int32_t& y, int32_t& layer, uint8_t& facing)
{
    x = position.x >> 8;
    y = position.y >> 8;
    layer = (position.z >> 13) & 7;
    facing = stepEndDir;
    if (!(flags & kVehicleCrossing))
        return 0;
    const int32_t direction = PathDirection(pathQueue);
    // This is a ground vehicle turning without a curve and not making way for another.
    if (!IsFlyer() && stepTurn != 0 && stepCurve == 255 && !(flags & (kVehicleMakingWay | kVehicleMakeWayWait)))
        return 1;
    x += DirectionDx[direction];
    y += DirectionDy[direction];
    facing = kDirectionByte[direction];
    return 0;
}

void CVehicle::StopAtNextCell(int32_t& x, int32_t& y, int32_t& layer, uint8_t& facing)
{
    if (GetStopCell(x, y, layer, facing)) {
        const int32_t direction = PathDirection(pathQueue);
        const int32_t nx = x + DirectionDx[direction];
        const int32_t ny = y + DirectionDy[direction];
        // The crossing is called off, so the cell ahead is marked free again; left as it was, it
        // would stay blocked with nobody coming. The direction is still at the head of the path
        // queue.
        if ((layer == 0 || layer == 1) && CCellWordGrid::Contains(nx, ny)) {
            uint32_t& word = CellGrid.At(nx, ny);
            word = WithCellOccupancy(word, layer, 0);
        }
        flags &= ~kVehicleCrossing;
    }
    // The stop cell becomes the goal, so the vehicle has nowhere further to go.
    goalCellX = uint8_t(x);
    goalCellY = uint8_t(y);
    uint32_t bits = (uint32_t(goalFlags) & ~0xF0u) | (facing & 0xF0u);
    if (!IsFlyer())
        bits = (bits & ~2u) | (layer != 0 ? 2u : 0u);
    goalFlags = uint16_t(bits);
}

void CVehicle::StopAtNextCell()
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t layer = 0;
    uint8_t facing = 0;
    StopAtNextCell(x, y, layer, facing);
}

// Answers for the cell being entered, not the one the position lies in. A vehicle that is not
// crossing gives 0 for any cell.
int32_t CVehicle::IsOnCell(int32_t x, int32_t y, int32_t layer)
{
    if (!(flags & kVehicleCrossing) || ((position.z >> 13) & 7) != layer)
        return 0;
    const int32_t direction = PathDirection(pathQueue);
    return (position.x >> 8) + DirectionDx[direction] == x && (position.y >> 8) + DirectionDy[direction] == y ? 1 : 0;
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
    // As in SetHeldByOrder, the cell of a standing vehicle changes between 2 and 3, and a hold by
    // order keeps it at 3.
    if (release == 0 && occupancy == 2)
        SetCellOccupancy(3, x, y, layer, 1);
    else if (release != 0 && !(flags & kVehicleHeldByOrder) && occupancy == 3)
        SetCellOccupancy(2, x, y, layer, 1);
}
