// What vehicles ask of buildings: a supply centre's service flag and its service of a vehicle that landed on it, a
// building's exit cell, and the notice that a vehicle leaves a building it stood in. CBuilding installs its own
// answers when it registers (supply_centre.cpp); an object that is not a CBuilding never serves, its exit is its own
// cell and direction (rounded to an eighth of a turn), and leaving it tells nobody. Tests may put their own in
// place and give the installed ones back (GetVehicleDockHandlers).
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;

struct VehicleDockHandlers
{
    bool (*isServing)(CGameObject& centre) = nullptr;
    void (*service)(CGameObject& centre, CGameObject& vehicle) = nullptr;
    bool (*getExitCell)(CGameObject& building, CPoint3& out, uint8_t& direction) = nullptr;
    void (*vehicleLeaves)(CGameObject& building, CGameObject& vehicle) = nullptr;
};
void SetVehicleDockHandlers(const VehicleDockHandlers& handlers);
VehicleDockHandlers GetVehicleDockHandlers();

// The supply centre's service flag: it can serve a vehicle standing on it now.
bool IsSupplyCentreServing(CGameObject& centre);
// The centre services (rearms, refills) the vehicle standing on it.
void ServiceVehicleAtSupplyCentre(CGameObject& centre, CGameObject& vehicle);
// CBuilding::GetExitCell: the centre of the exit cell, z with the exit's height, and the exit direction.
bool GetBuildingExitCell(CGameObject& building, CPoint3& out, uint8_t& direction);
// The vehicle leaves the building it stood in.
void VehicleLeavesBuilding(CGameObject& building, CGameObject& vehicle);
