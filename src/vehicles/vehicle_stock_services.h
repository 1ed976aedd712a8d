// The stock of a vehicle of class kind 0x8C00101 (the sapper's load), which a supply centre reads and fills.
// Any other vehicle reports no stock to fill (-1) and adding stock does nothing.
#pragma once
#include <cstdint>

class CGameObject;

// The current stock, or -1 when the vehicle keeps none.
int32_t GetVehicleStock(CGameObject& vehicle);
void AddVehicleStock(CGameObject& vehicle, int32_t amount);
