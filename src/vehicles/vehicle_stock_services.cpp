#include "vehicles/vehicle_stock_services.h"

#include "vehicles/sapper_vehicle.h"

namespace {

VehicleStockHandlers& Handlers()
{
    static VehicleStockHandlers handlers;
    return handlers;
}

} // namespace

void SetVehicleStockHandlers(const VehicleStockHandlers& handlers)
{
    Handlers() = handlers;
}

int32_t GetVehicleStock(CGameObject& vehicle)
{
    if (Handlers().getStock)
        return Handlers().getStock(vehicle);
    auto* sapper = dynamic_cast<CVehicle8C00101*>(&vehicle);
    return sapper ? sapper->load : -1;
}

void AddVehicleStock(CGameObject& vehicle, int32_t amount)
{
    if (Handlers().addStock)
        Handlers().addStock(vehicle, amount);
    else if (auto* sapper = dynamic_cast<CVehicle8C00101*>(&vehicle))
        sapper->AddLoad(-1, amount);
}
