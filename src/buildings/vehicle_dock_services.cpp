/*
 * Forwards what vehicles ask of buildings to one shared set of function pointers, with a default
 * answer for a pointer that is empty.
 */
#include "buildings/vehicle_dock_services.h"

#include "objects/game_object.h"

namespace {

VehicleDockHandlers& Handlers()
{
    // Built on the first call, so handlers can be installed even while other statics are still
    // being initialised.
    static VehicleDockHandlers handlers;
    return handlers;
}

} // namespace

void SetVehicleDockHandlers(const VehicleDockHandlers& handlers)
{
    Handlers() = handlers;
}

VehicleDockHandlers GetVehicleDockHandlers()
{
    return Handlers();
}

bool IsSupplyCentreServing(CGameObject& centre)
{
    return Handlers().isServing && Handlers().isServing(centre);
}

void ServiceVehicleAtSupplyCentre(CGameObject& centre, CGameObject& vehicle)
{
    if (Handlers().service)
        Handlers().service(centre, vehicle);
}

bool GetBuildingExitCell(CGameObject& building, CPoint3& out, uint8_t& direction)
{
    if (Handlers().getExitCell && Handlers().getExitCell(building, out, direction))
        return true;
    // The low byte becomes 0x80, the middle of a 256-unit cell: 0x1234 gives 0x1280.
    out.x = uint16_t((building.position.x & 0xFF00) | 0x80);
    out.y = uint16_t((building.position.y & 0xFF00) | 0x80);
    out.z = building.position.z;
    // Adding 16 first rounds to the nearest multiple of 32: 47 gives 32, 48 gives 64, and 250
    // wraps to 0.
    direction = uint8_t((building.orientation[0] + 16) & 0xE0);
    return true;
}

void VehicleLeavesBuilding(CGameObject& building, CGameObject& vehicle)
{
    if (Handlers().vehicleLeaves)
        Handlers().vehicleLeaves(building, vehicle);
}
