// LEAST FORMS of route following and making way, written for the air locomotion until the route follower's own
// (with the ground's make-way search, EstimateStepTicks and the budgets' place in the game step) replaces this
// file. What is here: the two path search budgets, the make-way request, and the stamp-memoised cost dispatch
// that hands fliers to their flying side. A ground vehicle here never makes way (cost -1).
#include "vehicles/vehicle.h"

#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "world/world_grids.h"

#include <algorithm>

namespace {

struct PathBudget
{
    int32_t perTick;
    int32_t perWindow;
    int32_t window[20];
    int32_t sum;
};

PathBudget budgets[2] = {{5, 50, {}, 0}, {1, 4, {}, 0}};

CVehicle* AsVehicle(CMapObject* object)
{
    return object && IsKindOf(object->GetClassId(), kKindVehicle) ? dynamic_cast<CVehicle*>(object) : nullptr;
}

} // namespace

void ResetPathBudgets()
{
    budgets[0] = {5, 50, {}, 0};
    budgets[1] = {1, 4, {}, 0};
}

void AdvancePathBudgets()
{
    for (PathBudget& budget : budgets) {
        budget.sum -= budget.window[19];
        std::copy_backward(budget.window, budget.window + 19, budget.window + 20);
        budget.window[0] = 0;
    }
}

int32_t CountPathSearch(int32_t which)
{
    PathBudget& budget = budgets[which == kAirPathBudget ? 1 : 0];
    if (budget.window[0] >= budget.perTick || budget.sum >= budget.perWindow)
        return 0;
    ++budget.window[0];
    ++budget.sum;
    return 1;
}

int32_t CVehicle::AskToMakeWay(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t depth, uint64_t queue)
{
    const bool airborne = IsFlyer() && altitudeQueue != 0 && !(flags & (kVehicleLanded | kVehicleHopping));
    CMapObject* found = nullptr;
    if (direction == 8 || (direction < 8 && !airborne))
        NextObjectOnLayer(x, y, layer, found);
    else
        NextMarkedObjectInCell(x, y, layer, found);
    CVehicle* blocker = AsVehicle(found);
    if (!blocker || blocker == this) {
        ReleaseRef(found);
        return -20;
    }
    if (blocker->IsFlyer() && HasStepMotion()) {
        ReleaseRef(found);
        return -20;
    }
    if (!blocker->IsFlyer() && (blocker->HasStepMotion() || (blocker->flags & kVehicleCrossing))) {
        const int32_t wait = -1 - blocker->stepTicksLeft;
        ReleaseRef(found);
        return wait;
    }
    makeWayStamp = NextVehicleStamp();
    makeWayCost = -1;
    const int32_t cost = blocker->ComputeMakeWayCost(depth, queue, airborne ? 0 : 2);
    if (cost < 0) {
        ReleaseRef(found);
        return cost;
    }
    flags = (flags & ~(kVehicleMakingWay | kVehicleMakeWayDone)) | kVehicleMakeWayWait;
    makeWayDirs = uint8_t(direction | 0xF0);
    const int32_t result = -blocker->MakeWay(cost, direction);
    ReleaseRef(found);
    return result;
}

int32_t CVehicle::ComputeMakeWayCost(int32_t depth, uint64_t queue, int32_t levelMargin)
{
    const uint16_t stamp = GetVehicleStampValue();
    if (makeWayStamp == stamp)
        return makeWayCost;
    makeWayStamp = stamp;
    makeWayCost = -1;
    if (!IsFlyer())
        return -1;
    const int32_t cost = ComputeAirMakeWayCost(depth, queue, levelMargin);
    makeWayCost = int16_t(std::clamp(cost, -1, 0x7FFF));
    return cost;
}

int32_t CVehicle::MakeWay(int32_t cost, int32_t askerDirection)
{
    return IsFlyer() ? MakeWayInAir(cost, askerDirection) : 1;
}
