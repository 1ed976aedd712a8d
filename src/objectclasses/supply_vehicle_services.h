// What a supply centre asks of its supply vehicles (class 0x1C00101): whether one is idle, giving up what it
// carries (its free capacity answered), taking one planned delivery, setting off, and leaving a centre that
// changes owner. A supply transporter answers these itself; for an object of another class a supplier is always idle, gives up nothing and answers its type's capacity (record
// word 49), takes every delivery that fits what it has left, and setting off does nothing.
#pragma once
#include <cstdint>
#include <vector>

class CGameObject;

struct SupplyDeliveryItem
{
    int32_t slot = -1; // 2 x i equipment item i, 2 x i + 1 the item mounted on it, -1 the object as a whole
    int32_t typeId = -1;
    int32_t count = 0;
};

// One delivery: the object to re-arm, the request's priority and tick, what to bring and its load units.
struct SupplyDelivery
{
    CGameObject* object = nullptr;
    int32_t priority = 0;
    uint32_t tick = 0;
    std::vector<SupplyDeliveryItem> items;
    int32_t load = 0;
};

bool IsSupplierIdle(CGameObject& supplier);
int32_t SupplierGiveUpDeliveries(CGameObject& supplier);
// 1 when taken; 0 when the supplier's capacity is exceeded.
int32_t SupplierTakeDelivery(CGameObject& supplier, const SupplyDelivery& delivery, int32_t capacityLeft);
void SupplierSetOff(CGameObject& supplier);
// The centre changes owner: the supplier leaves it (without the class: nothing).
void SupplierLeaveCentre(CGameObject& supplier, CGameObject& centre);
