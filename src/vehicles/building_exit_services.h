// What teleports and passages ask of the unit passing through them before the vehicle classes exist:
// CVehicle::PlaceAt (point, direction, flag) and CVehicle::LeaveBuilding (the point it drives out to). The
// vehicle classes install the handlers; without them a unit is set at the point (registered on the map) and
// leaving does nothing.
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;

struct VehicleExitHandlers
{
    void (*placeAt)(CGameObject& vehicle, const CPoint3& point, uint8_t direction, int32_t flag) = nullptr;
    void (*leaveBuilding)(CGameObject& vehicle, const CPoint3& point) = nullptr;
};
void SetVehicleExitHandlers(const VehicleExitHandlers& handlers);

void VehiclePlaceAt(CGameObject& vehicle, const CPoint3& point, uint8_t direction, int32_t flag);
void VehicleLeaveBuilding(CGameObject& vehicle, const CPoint3& point);
