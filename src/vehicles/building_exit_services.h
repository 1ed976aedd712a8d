// What teleports, passages and factories ask of the unit passing through them: CVehicle::PlaceAt (point,
// direction, flag) and CVehicle::LeaveBuilding (the point it drives out to). The vehicle class installs both when
// it registers; an object that is not a vehicle is set at the point (registered on the map) and leaving does
// nothing. Tests may put their own in place and give the installed ones back (GetVehicleExitHandlers).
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
VehicleExitHandlers GetVehicleExitHandlers();

void VehiclePlaceAt(CGameObject& vehicle, const CPoint3& point, uint8_t direction, int32_t flag);
void VehicleLeaveBuilding(CGameObject& vehicle, const CPoint3& point);
