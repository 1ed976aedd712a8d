#include "vehicles/vehicle_stock_services.h"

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
    return Handlers().getStock ? Handlers().getStock(vehicle) : -1;
}

void AddVehicleStock(CGameObject& vehicle, int32_t amount)
{
    if (Handlers().addStock)
        Handlers().addStock(vehicle, amount);
}
