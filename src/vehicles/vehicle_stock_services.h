// The stock of a vehicle of class kind 0x8C00101 (the sapper's load), which a supply centre reads and fills.
// Suites may install handlers in the sapper's place; any other vehicle reports no stock to fill (-1) and adding
// stock does nothing.
#pragma once
#include <cstdint>

class CGameObject;

struct VehicleStockHandlers
{
    int32_t (*getStock)(CGameObject& vehicle) = nullptr;
    void (*addStock)(CGameObject& vehicle, int32_t amount) = nullptr;
};
void SetVehicleStockHandlers(const VehicleStockHandlers& handlers);

// The current stock, or -1 when the vehicle keeps none.
int32_t GetVehicleStock(CGameObject& vehicle);
void AddVehicleStock(CGameObject& vehicle, int32_t amount);
