// What the map objects and the world grids read of vehicles before the vehicle classes exist: the bank byte and
// the two movement words (ground alignment of hovering vehicles), the scan stamp that NextVehicleStamp clears,
// and the altitude band of flying vehicles. The vehicle classes install their readers; without them a vehicle
// does not bank, stands still, has no stamp and flies at no level.
#pragma once
#include <cstdint>

class CGameObject;

struct VehicleReaders
{
    uint8_t (*bank)(CGameObject& vehicle) = nullptr;
    // Whether either of the two movement words is not 0.
    bool (*isMoving)(CGameObject& vehicle) = nullptr;
    void (*clearStamp)(CGameObject& vehicle) = nullptr;
    bool (*isInAltitudeRange)(CGameObject& vehicle, int32_t level) = nullptr;
};
void SetVehicleReaders(const VehicleReaders& readers);

uint8_t GetVehicleBank(CGameObject& vehicle);
bool IsVehicleMoving(CGameObject& vehicle);
void ClearVehicleStamp(CGameObject& vehicle);
// CVehicle::IsInAltitudeRange: whether a flying vehicle's altitude band contains the level.
bool IsInAltitudeRange(CGameObject& vehicle, int32_t level);
