#include "objectclasses/supply_vehicle_services.h"

#include "objects/game_object.h"
#include "objects/record_field.h"

namespace {

constexpr int kCapacityWord = 49;

SupplyVehicleHandlers& Handlers()
{
    static SupplyVehicleHandlers handlers;
    return handlers;
}

} // namespace

void SetSupplyVehicleHandlers(const SupplyVehicleHandlers& handlers)
{
    Handlers() = handlers;
}

bool IsSupplierIdle(CGameObject& supplier)
{
    return Handlers().isIdle ? Handlers().isIdle(supplier) : true;
}

int32_t SupplierGiveUpDeliveries(CGameObject& supplier)
{
    if (Handlers().giveUpDeliveries)
        return Handlers().giveUpDeliveries(supplier);
    return supplier.GetTypeRecord() ? supplier.GetTypeRecord()->Word(kCapacityWord) : 0;
}

int32_t SupplierTakeDelivery(CGameObject& supplier, const SupplyDelivery& delivery, int32_t capacityLeft)
{
    if (Handlers().takeDelivery)
        return Handlers().takeDelivery(supplier, delivery, capacityLeft);
    return delivery.load <= capacityLeft ? 1 : 0;
}

void SupplierSetOff(CGameObject& supplier)
{
    if (Handlers().setOff)
        Handlers().setOff(supplier);
}

void SupplierLeaveCentre(CGameObject& supplier, CGameObject& centre)
{
    if (Handlers().leaveCentre)
        Handlers().leaveCentre(supplier, centre);
}
