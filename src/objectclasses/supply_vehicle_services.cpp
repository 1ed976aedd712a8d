#include "objectclasses/supply_vehicle_services.h"

#include "objects/game_object.h"
#include "objects/record_field.h"
#include "vehicles/supply_transporter.h"

namespace {

constexpr int kCapacityWord = 49;

SupplyVehicleHandlers& Handlers()
{
    static SupplyVehicleHandlers handlers;
    return handlers;
}

CVehicle1C00101* Transporter(CGameObject& supplier)
{
    return dynamic_cast<CVehicle1C00101*>(&supplier);
}

} // namespace

void SetSupplyVehicleHandlers(const SupplyVehicleHandlers& handlers)
{
    Handlers() = handlers;
}

bool IsSupplierIdle(CGameObject& supplier)
{
    if (Handlers().isIdle)
        return Handlers().isIdle(supplier);
    CVehicle1C00101* transporter = Transporter(supplier);
    return transporter ? transporter->IsIdle() : true;
}

int32_t SupplierGiveUpDeliveries(CGameObject& supplier)
{
    if (Handlers().giveUpDeliveries)
        return Handlers().giveUpDeliveries(supplier);
    if (CVehicle1C00101* transporter = Transporter(supplier)) {
        int32_t capacity = 0;
        transporter->ClearForLoading(capacity);
        return capacity;
    }
    return supplier.GetTypeRecord() ? supplier.GetTypeRecord()->Word(kCapacityWord) : 0;
}

int32_t SupplierTakeDelivery(CGameObject& supplier, const SupplyDelivery& delivery, int32_t capacityLeft)
{
    if (Handlers().takeDelivery)
        return Handlers().takeDelivery(supplier, delivery, capacityLeft);
    if (CVehicle1C00101* transporter = Transporter(supplier)) {
        int32_t room = 0;
        return transporter->AddDelivery(delivery, room);
    }
    return delivery.load <= capacityLeft ? 1 : 0;
}

void SupplierSetOff(CGameObject& supplier)
{
    if (Handlers().setOff)
        Handlers().setOff(supplier);
    else if (CVehicle1C00101* transporter = Transporter(supplier))
        transporter->StartRoute();
}

void SupplierLeaveCentre(CGameObject& supplier, CGameObject& centre)
{
    if (Handlers().leaveCentre)
        Handlers().leaveCentre(supplier, centre);
    else if (CVehicle1C00101* transporter = Transporter(supplier); transporter && transporter->GetHome() == &centre)
        transporter->LoseHome();
}
