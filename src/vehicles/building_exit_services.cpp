/*
 * Keeps one program-wide pair of function pointers and tests each at the moment of the call, so
 * either may be left unset.
 */
#include "vehicles/building_exit_services.h"

#include "objects/game_object.h"

namespace {

VehicleExitHandlers& Handlers()
{
    // Built on first use, so handlers can be installed even while other static objects are still
    // being constructed.
    static VehicleExitHandlers handlers;
    return handlers;
}

} // namespace

void SetVehicleExitHandlers(const VehicleExitHandlers& handlers)
{
    Handlers() = handlers;
}

VehicleExitHandlers GetVehicleExitHandlers()
{
    return Handlers();
}

void VehiclePlaceAt(CGameObject& vehicle, const CPoint3& point, uint8_t direction, int32_t flag)
{
    if (Handlers().placeAt) {
        Handlers().placeAt(vehicle, point, direction, flag);
        return;
    }
    const uint8_t orientation[3] = {direction, 0, 0};
    vehicle.SetPosition(point, orientation, 1);
}

void VehicleLeaveBuilding(CGameObject& vehicle, const CPoint3& point)
{
    if (Handlers().leaveBuilding)
        Handlers().leaveBuilding(vehicle, point);
}
