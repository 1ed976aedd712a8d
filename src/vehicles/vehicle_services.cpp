/*
 * Passes questions about vehicles on to function pointers held in one shared table, which
 * SetVehicleReaders replaces as a whole; while a pointer is null, its query gives 0 or false and
 * clearing does nothing.
 */
#include "vehicles/vehicle_services.h"

namespace {

VehicleReaders& Readers()
{
    static VehicleReaders readers;
    return readers;
}

} // namespace

void SetVehicleReaders(const VehicleReaders& readers)
{
    Readers() = readers;
}

uint8_t GetVehicleBank(CGameObject& vehicle)
{
    return Readers().bank ? Readers().bank(vehicle) : 0;
}

bool IsVehicleMoving(CGameObject& vehicle)
{
    return Readers().isMoving && Readers().isMoving(vehicle);
}

void ClearVehicleStamp(CGameObject& vehicle)
{
    if (Readers().clearStamp)
        Readers().clearStamp(vehicle);
}

bool IsInAltitudeRange(CGameObject& vehicle, int32_t level)
{
    return Readers().isInAltitudeRange && Readers().isInAltitudeRange(vehicle, level);
}
