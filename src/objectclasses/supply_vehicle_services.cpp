/*
 * Casts the supplier to the supply transporter class and forwards each call to it; for other
 * objects the answer comes from a constant, the type record or the arguments. Nothing is stored
 * here, so for those objects the caller must track the capacity left between deliveries.
 */
#include "objectclasses/supply_vehicle_services.h"

#include "objects/game_object.h"
#include "objects/record_field.h"
#include "vehicles/supply_transporter.h"

namespace {

constexpr int kCapacityWord = 49;

CVehicle1C00101* Transporter(CGameObject& supplier)
{
    return dynamic_cast<CVehicle1C00101*>(&supplier);
}

} // namespace

bool IsSupplierIdle(CGameObject& supplier)
{
    CVehicle1C00101* transporter = Transporter(supplier);
    return transporter ? transporter->IsIdle() : true;
}

int32_t SupplierGiveUpDeliveries(CGameObject& supplier)
{
    if (CVehicle1C00101* transporter = Transporter(supplier)) {
        int32_t capacity = 0;
        transporter->ClearForLoading(capacity);
        return capacity;
    }
    return supplier.GetTypeRecord() ? supplier.GetTypeRecord()->Word(kCapacityWord) : 0;
}

int32_t SupplierTakeDelivery(CGameObject& supplier, const SupplyDelivery& delivery, int32_t capacityLeft)
{
    if (CVehicle1C00101* transporter = Transporter(supplier)) {
        // The caller's capacityLeft counts only for other classes; here AddDelivery's answer
        // decides and the room value is dropped.
        int32_t room = 0;
        return transporter->AddDelivery(delivery, room);
    }
    return delivery.load <= capacityLeft ? 1 : 0;
}

void SupplierSetOff(CGameObject& supplier)
{
    if (CVehicle1C00101* transporter = Transporter(supplier))
        transporter->StartRoute();
}

void SupplierLeaveCentre(CGameObject& supplier, CGameObject& centre)
{
    // A supplier whose home is a different centre is left alone.
    if (CVehicle1C00101* transporter = Transporter(supplier); transporter && transporter->GetHome() == &centre)
        transporter->LoseHome();
}
