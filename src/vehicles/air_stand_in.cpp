// LEAST FORM, replaced by the air locomotion: a flier asked to make way cannot (cost -1) and steps nowhere.
#include "vehicles/vehicle.h"

int32_t CVehicle::ComputeAirMakeWayCost(int32_t, uint64_t, int32_t)
{
    return -1;
}

int32_t CVehicle::AirMakeWay(int32_t, int32_t)
{
    return 1;
}
