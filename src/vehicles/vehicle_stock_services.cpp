/*
 * Reaches the load of a CVehicle8C00101 by a cast at run time, so callers can pass any vehicle.
 */
#include "vehicles/vehicle_stock_services.h"

#include "vehicles/sapper_vehicle.h"

int32_t GetVehicleStock(CGameObject& vehicle)
{
    auto* sapper = dynamic_cast<CVehicle8C00101*>(&vehicle);
    return sapper ? sapper->load : -1;
}

void AddVehicleStock(CGameObject& vehicle, int32_t amount)
{
    if (auto* sapper = dynamic_cast<CVehicle8C00101*>(&vehicle))
        sapper->AddLoad(-1, amount);
}
