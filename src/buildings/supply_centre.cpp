// The supply centre: its suppliers, the requests it keeps in service order (those of silos whose missile cannot
// be made yet wait apart), the loads it plans request by request within a supplier's capacity and the owner's
// money, and the ammunition it buys for its own weapons. When a supplier leaves is the centre's work routine's
// choice (building_routines.cpp).
#include "buildings/building.h"
#include "buildings/building_owner_services.h"
#include "buildings/vehicle_dock_services.h"

#include "objectclasses/supply_vehicle_services.h"
#include "objectclasses/weapon.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "vehicles/vehicle_stock_services.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr uint32_t kStockVehicleKind = 0x8C00101;
// The constants named Word are positions in a type record, read through TypeWord, SupplyCentreWord
// or the weapon's own Word.
constexpr int kPriceWord = 4;
constexpr int kStockLoadWord = 21;
constexpr int kLoadWord = 23;
constexpr int kWeaponAmmunitionWord = 25;
constexpr int kWeaponCapacityWord = 34;
constexpr int kSupplierCapacityWord = 49;
constexpr int kStockTypeWord = 51;
constexpr int kFullStockWord = 52;
// Passed with each supply payment and with the refund, so both are booked under the same heading.
constexpr int32_t kSupplyMoney = 12;
constexpr uint32_t kEmptySilo = 13;

// A centre serves the vehicles that land on it while it is switched on and working; every building has its exit
// cell, and the one a vehicle gives up passing through hears of it.
[[maybe_unused]] const bool kDockHandlersInstalled = [] {
    // The lambda runs during static initialisation, and the constant exists only to make that
    // happen; its value is not read.
    VehicleDockHandlers handlers;
    handlers.isServing = [](CGameObject& object) {
        auto* centre = dynamic_cast<CBuilding*>(&object);
        return centre && centre->buildingType == kSupplyCenter && centre->IsActive();
    };
    handlers.service = [](CGameObject& object, CGameObject& vehicle) {
        if (auto* centre = dynamic_cast<CBuilding*>(&object))
            centre->ResupplyVehicle(vehicle);
    };
    handlers.getExitCell = [](CGameObject& object, CPoint3& out, uint8_t& direction) {
        auto* building = dynamic_cast<CBuilding*>(&object);
        // An object that is no building leaves the cell and direction untouched and answers false.
        if (building)
            building->GetExitCell(out, direction);
        return building != nullptr;
    };
    handlers.vehicleLeaves = [](CGameObject& object, CGameObject& vehicle) {
        // Only the unit the building passes (or, before it is taken in, the one its door opens for) gives up.
        auto* building = dynamic_cast<CBuilding*>(&object);
        if (building && (building->producedObject == &vehicle || (!building->producedObject && !building->IsFactory())))
            building->CancelPassage(vehicle);
    };
    SetVehicleDockHandlers(handlers);
    return true;
}();

// Type -1 and a type without a record both read as 0, so their price and load count as nothing in
// the sums.
int32_t TypeWord(int32_t typeId, int n)
{
    const CTypeRecord* record = typeId == -1 ? nullptr : ParDatabase().GetRecord(typeId);
    return record ? record->Word(n) : 0;
}

int32_t SupplyCentreWord(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

// Approximates the distance without a square root, as the longer side plus half the shorter: sides
// of 300 and 400 give 550, where the true distance is 500. It serves to compare and to scale
// waits, not to measure exactly.
int32_t SupplyCentreDistance(const CPoint3& a, const CPoint3& b)
{
    const int32_t dx = std::abs(int32_t(a.x) - int32_t(b.x));
    const int32_t dy = std::abs(int32_t(a.y) - int32_t(b.y));
    return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

CGameObject* AsObject(CRefPersistentObject* object)
{
    return dynamic_cast<CGameObject*>(object);
}

// Eight slots cover four equipment places. An even slot is the item in the place itself, an odd
// one the first piece of equipment on that item: slot 5 is what equipment[2] carries. Anything
// that is no weapon gives null.
CWeapon* WeaponInSlot(CGameObject& object, int32_t slot)
{
    auto* active = dynamic_cast<CActive*>(&object);
    CGameObject* item = active ? active->equipment[slot / 2] : nullptr;
    if (item && (slot & 1))
        item = item->GetEquipment(0);
    return dynamic_cast<CWeapon*>(item);
}

bool IsServed(const CSupplyRequest& request, int32_t slot)
{
    for (int32_t i = 0; i < request.servedSlots.GetSize(); ++i)
        if (int32_t(request.servedSlots[i]) == slot)
            return true;
    return false;
}

// Keeps the slots in rising order without duplicates: adding 3 to {1, 4} puts it at index 1.
// PlanSupplyLoad and IsDemandEnough pass over the slots noted here, so what one supplier already
// carries is not planned again for the next.
void AddServed(CSupplyRequest& request, int32_t slot)
{
    if (IsServed(request, slot))
        return;
    int32_t at = 0;
    while (at < request.servedSlots.GetSize() && int32_t(request.servedSlots[at]) < slot)
        ++at;
    request.servedSlots.InsertAt(at, uint32_t(slot));
}

bool IsStockVehicle(CGameObject& object)
{
    return IsKindOf(object.GetClassId(), kStockVehicleKind);
}

// A new request goes before the first one it outranks: a priority over none, or a higher kind made no later
// than 300 ticks a kind step after it.
int32_t OrderedIndex(const CSupplyRequestArray& requests, const CSupplyRequest& added)
{
    for (int32_t i = 0; i < requests.GetSize(); ++i) {
        const CSupplyRequest& existing = requests[i];
        if (added.priority && !existing.priority)
            return i;
        // With 300 ticks a step, a request of kind 2 made at tick 1500 still goes before one of
        // kind 0 made at tick 1000, since its limit is 1600.
        if (added.kind > existing.kind && added.tick <= existing.tick + 300u * uint32_t(added.kind - existing.kind))
            return i;
    }
    // A request that outranks none goes last, so equals stay in the order they were added.
    return requests.GetSize();
}

int32_t InsertOrdered(CSupplyRequestArray& requests, const CSupplyRequest& added)
{
    const int32_t at = OrderedIndex(requests, added);
    requests.InsertAt(at, added);
    return at;
}

int32_t FindRequest(const CSupplyRequestArray& requests, const CRefPersistentObject* object)
{
    for (int32_t i = 0; i < requests.GetSize(); ++i)
        if (requests[i].object == object)
            return i;
    return -1;
}

// The waiting rows: base, slope, extra; by response (slow, average, quick) and kind.
struct WaitRow
{
    // The base is the whole wait close to the centre. Farther out the extra is added once and the
    // slope grows with distance; GetRequestWaitTime does the sum.
    int32_t base, slope, extra;
};
constexpr WaitRow kWaitRows[3][3] = {
    {{350, 300, 100}, {300, 300, 100}, {250, 300, 100}},
    {{250, 200, 100}, {200, 200, 100}, {150, 200, 100}},
    {{80, 80, 60}, {60, 80, 60}, {40, 80, 60}},
};
// Replaces the table for any request with priority, whatever the centre's response setting or the
// request's kind.
constexpr WaitRow kPriorityRow = {40, 80, 60};

} // namespace

// The capacity of the supplier added last becomes supplierCapacity, the mark that IsDemandEnough
// measures the queue against.
void CBuilding::AddSupplier(CGameObject* supplier)
{
    if (!supplier)
        return;
    AppendToOptional(suppliers, supplier);
    supplierCapacity = SupplyCentreWord(*supplier, kSupplierCapacityWord);
}

void CBuilding::LetSuppliersGo()
{
    if (!suppliers)
        return;
    // Taken out first: a supplier that loses its home may ask the centre to drop it.
    CObjectArray* leaving = std::exchange(suppliers, nullptr);
    // The member is null by now, so a RemoveSupplier call made from here returns at its first test
    // and cannot disturb the list being walked.
    for (int32_t i = 0; i < leaving->GetSize(); ++i)
        if (auto* supplier = dynamic_cast<CGameObject*>((*leaving)[i]); supplier && IsLive(supplier))
            SupplierLeaveCentre(*supplier, *this);
    FreeOptional(leaving);
}

// Dead suppliers go first, and a list left empty is freed, so that a null pointer also stands for
// a centre without suppliers.
void CBuilding::RemoveSupplier(CGameObject* supplier)
{
    if (!suppliers)
        return;
    DropDeadObjects(*suppliers);
    RemoveFromOptional(suppliers, supplier, true);
    if (suppliers && suppliers->GetSize() == 0)
        FreeOptional(suppliers);
}

bool CBuilding::HasSupplyRequest(const CRefPersistentObject* object) const
{
    if (FindRequest(supplyRequests, object) >= 0 || FindRequest(supplyRequestsWaiting, object) >= 0)
        return true;
    for (int32_t i = 0; i < requestsInService.GetSize(); ++i)
        if (requestsInService[i].object == object)
            return true;
    return false;
}

// Only silos can be refused: their missile must have a type available to the owner, and without an
// owner or technology the answer is no. It decides whether AddSupplyRequest puts a request in the
// queue or among the waiting ones.
bool CBuilding::CanSupply(CGameObject& object)
{
    auto* silo = dynamic_cast<CBuilding*>(&object);
    if (!silo || silo->buildingType != kSiloAddOn)
        return true;
    const CPlayerTechnology* technology = player && player->owner ? player->owner->GetTechnology() : nullptr;
    return technology && technology->FindAvailableType(silo->productType) != -1;
}

// An object has one request at most through this path: if it is already queued, waiting or in
// service, nothing is added and its index in that list comes back. The index alone does not tell
// which of the three lists it belongs to. Only something that is no game object gives -1.
int32_t CBuilding::AddSupplyRequest(CRefPersistentObject* object, uint32_t tick, int32_t priority)
{
    if (int32_t at = FindRequest(supplyRequests, object); at >= 0)
        return at;
    if (int32_t at = FindRequest(supplyRequestsWaiting, object); at >= 0)
        return at;
    for (int32_t i = 0; i < requestsInService.GetSize(); ++i)
        if (requestsInService[i].object == object)
            return i;
    CGameObject* target = AsObject(object);
    if (!target)
        return -1;
    CSupplyRequest request;
    // The record keeps a pointer to the object, so a reference is taken for it.
    target->AddRef();
    request.object = target;
    request.priority = priority;
    request.kind = 0;
    // The highest tick value means now; callers that move an old request pass its own tick and so
    // keep its age in the ordering.
    request.tick = tick == 0xFFFFFFFFu ? CurrentGameTick() : tick;
    return InsertOrdered(CanSupply(*target) ? supplyRequests : supplyRequestsWaiting, request);
}

// Moves the requests whose missile has become available into the service queue and drops those
// whose object is gone or has changed owner. The index advances only past a request that stays,
// because a removal brings the next one to the same place.
void CBuilding::PromoteWaitingRequests()
{
    for (int32_t i = 0; i < supplyRequestsWaiting.GetSize();) {
        CGameObject* object = AsObject(supplyRequestsWaiting[i].object);
        if (!object || !IsLive(object) || object->GetPlayer() != player) {
            RemoveRecordAt(supplyRequestsWaiting, i);
            continue;
        }
        if (!CanSupply(*object)) {
            ++i;
            continue;
        }
        // Copied first, because the removal takes the record away. The removal must come before
        // AddSupplyRequest, which would otherwise find the object still among the waiting ones and
        // return without queuing it.
        const CSupplyRequest moved = supplyRequestsWaiting[i];
        RemoveRecordAt(supplyRequestsWaiting, i);
        AddSupplyRequest(object, moved.tick, moved.priority);
    }
}

// Research can make a silo's missile available, so a centre looks through its waiting requests
// again. Any building is marked as changed when its equipment can now be changed or upgraded.
void CBuilding::OnResearchChanged()
{
    if (buildingType == kSupplyCenter)
        PromoteWaitingRequests();
    if (CanChangeEquipment() || IsEquipmentUpgradeAvailable())
        MarkChanged();
}

void CBuilding::DropStaleRequests()
{
    // Runs from the end, so a removal shifts only records already checked.
    for (int32_t i = supplyRequests.GetSize() - 1; i >= 0; --i) {
        CGameObject* object = AsObject(supplyRequests[i].object);
        if (!object || !IsLive(object) || object->GetPlayer() != player)
            RemoveRecordAt(supplyRequests, i);
    }
}

CGameObject* CBuilding::FindNearestIdleSupplier()
{
    if (!suppliers)
        return nullptr;
    DropDeadObjects(*suppliers);
    CGameObject* best = nullptr;
    int32_t bestDistance = 0;
    for (CRefPersistentObject* item : *suppliers) {
        CGameObject* supplier = AsObject(item);
        if (!supplier || !IsSupplierIdle(*supplier))
            continue;
        const int32_t d = SupplyCentreDistance(supplier->position, position);
        // The comparison is strict, so of two equally near suppliers the earlier in the list is
        // kept.
        if (!best || d < bestDistance) {
            best = supplier;
            bestDistance = d;
        }
    }
    return best;
}

// Dead suppliers are dropped before counting, so neither figure includes them. Both are set to 0
// even when there is no list.
void CBuilding::CountSuppliers(int32_t& total, int32_t& idle)
{
    total = idle = 0;
    if (!suppliers)
        return;
    DropDeadObjects(*suppliers);
    for (CRefPersistentObject* item : *suppliers) {
        ++total;
        if (CGameObject* supplier = AsObject(item); supplier && IsSupplierIdle(*supplier))
            ++idle;
    }
}

// Works out what one trip could bring to one object, and changes neither money nor stocks;
// DispatchSupplier acts on the result. It answers 0 when something is needed but cannot be made,
// carried or paid, 1 when there is nothing to bring, 2 when only part of the weapons fit and 3
// when the whole need is planned. So 2 and above mean there is a load.
int32_t CBuilding::PlanSupplyLoad(const CSupplyRequest& request, int32_t capacity, int32_t money,
                                  std::vector<SupplyDeliveryItem>& items, int32_t& load, int32_t& cost)
{
    items.clear();
    load = cost = 0;
    CGameObject* object = AsObject(request.object);
    if (!object)
        return 1;
    const CPlayerTechnology* technology = player && player->owner ? player->owner->GetTechnology() : nullptr;
    auto available = [technology](int32_t typeId) {
        return technology && typeId != -1 ? technology->FindAvailableType(typeId) : -1;
    };
    // Sums in 64 bits: counts and prices come from the database and the object's own state.
    auto fits = [&](int32_t unitLoad, int32_t price, int32_t count) {
        // A count fits whole or not at all, on top of what is already planned: both the load and
        // the cost must stay within their limits.
        return int64_t(capacity) >= int64_t(load) + int64_t(unitLoad) * count &&
               int64_t(money) >= int64_t(cost) + int64_t(price) * count;
    };
    auto plan = [&](int32_t slot, int32_t typeId, int32_t count, int32_t unitLoad, int32_t price) {
        items.push_back(SupplyDeliveryItem{slot, typeId, count});
        load += unitLoad * count;
        cost += price * count;
    };

    if (auto* silo = dynamic_cast<CBuilding*>(object); silo && silo->buildingType == kSiloAddOn) {
        // A silo that is not in the empty state, or not active, needs no missile now.
        if (silo->workState != kEmptySilo || !silo->active)
            return 1;
        const int32_t missile = available(silo->productType);
        if (missile == -1)
            return 0;
        const int32_t unitLoad = TypeWord(missile, kLoadWord), price = TypeWord(missile, kPriceWord);
        if (!fits(unitLoad, price, 1))
            return 0;
        // Slot -1 marks goods that belong to no weapon slot, here the missile and below the
        // vehicle's stock.
        plan(-1, missile, 1, unitLoad, price);
        return 3;
    }

    bool needed = false;
    if (IsStockVehicle(*object)) {
        const int32_t stock = GetVehicleStock(*object);
        const int32_t full = SupplyCentreWord(*object, kFullStockWord);
        if (stock >= 0 && stock < full) {
            needed = true;
            const int32_t stockType = SupplyCentreWord(*object, kStockTypeWord);
            const int32_t missing = full - stock;
            const int32_t unitLoad = TypeWord(stockType, kStockLoadWord), price = TypeWord(stockType, kPriceWord);
            // The stock comes before the weapons, and if the missing amount does not fit whole,
            // the object gets nothing on this trip.
            if (!fits(unitLoad, price, missing))
                return 0;
            plan(-1, stockType, missing, unitLoad, price);
        }
    }
    for (int32_t slot = 0; slot < 8; ++slot) {
        CWeapon* weapon = WeaponInSlot(*object, slot);
        if (!weapon || !(weapon->weaponFlags & kWeaponSupplied))
            continue;
        const int32_t maximum = weapon->Word(kWeaponCapacityWord);
        const int32_t type = available(weapon->Word(kWeaponAmmunitionWord));
        // Full weapons, slots already served and ammunition the owner cannot make do not count as
        // a need.
        if (weapon->ammunition >= maximum || IsServed(request, slot) || type == -1)
            continue;
        needed = true;
        const int32_t missing = maximum - weapon->ammunition;
        const int32_t unitLoad = TypeWord(type, kLoadWord), price = TypeWord(type, kPriceWord);
        // The first weapon that does not fit ends the plan. With capacity 100 and a unit load of
        // 5, slot 0 lacking 12 takes 60; slot 1 lacking 10 would need 50 more, so the answer is 2
        // with slot 0 alone.
        if (!fits(unitLoad, price, missing))
            return items.empty() ? 0 : 2;
        plan(slot, type, missing, unitLoad, price);
    }
    if (!items.empty())
        return 3;
    return needed ? 0 : 1;
}

// Tells whether at least one queued request would give this supplier something to carry, reckoned
// with the full capacity of its type and the owner's present money. Nothing is reserved, so
// DispatchSupplier plans again.
bool CBuilding::CanLoadSupplier(CGameObject& supplier)
{
    const int32_t capacity = SupplyCentreWord(supplier, kSupplierCapacityWord);
    const int32_t money = player ? player->GetMoney() : 0;
    std::vector<SupplyDeliveryItem> items;
    int32_t load = 0, cost = 0;
    for (const CSupplyRequest& request : supplyRequests) {
        CGameObject* object = AsObject(request.object);
        // Objects with a height from 8192 to 16383 are passed over but keep their request;
        // IsDemandEnough and DispatchSupplier treat them the same way.
        if (!object || !IsLive(object) || object->GetPlayer() != player || (object->position.z >> 13) == 1)
            continue;
        if (PlanSupplyLoad(request, capacity, money, items, load, cost) >= 2)
            return true;
    }
    return false;
}

// The table is indexed by the centre's response setting and the request's kind, both read from saved games:
// values outside the table take its nearest row.
uint32_t CBuilding::GetRequestWaitTime(const CSupplyRequest& request)
{
    const int32_t response = std::min<int32_t>(suppliersResponse, 2);
    const int32_t kind = std::clamp<int32_t>(request.kind, 0, 2);
    const WaitRow& row = request.priority ? kPriorityRow : kWaitRows[response][kind];
    const CGameObject* object = AsObject(request.object);
    const int32_t d = object ? SupplyCentreDistance(position, object->position) : 0;
    // Below 2560 only the base counts, and a missing object is treated as distance 0.
    if (d < 2560)
        return uint32_t(row.base);
    // For average response and kind 0 at distance 34048 this gives 250 + 100 + 31488 * 200 / 62976
    // = 450. The extra makes a jump at 2560, from 250 to 350.
    return uint32_t(row.base + row.extra + (d - 2560) * row.slope / 62976);
}

// Adds up the load of all that the queue lacks until it would fill one supplier. Money is not
// looked at, and what is missing counts in full, even where PlanSupplyLoad would split it over
// trips. Stale requests met on the way are removed.
bool CBuilding::IsDemandEnough()
{
    // A capacity of -1 can never be filled, so the comparison at the end must not see it: any sum
    // would pass.
    if (supplierCapacity == -1)
        return false;
    const CPlayerTechnology* technology = player && player->owner ? player->owner->GetTechnology() : nullptr;
    auto available = [technology](int32_t typeId) {
        return technology && typeId != -1 ? technology->FindAvailableType(typeId) : -1;
    };
    int64_t sum = 0;
    for (int32_t i = 0; i < supplyRequests.GetSize();) {
        const CSupplyRequest& request = supplyRequests[i];
        CGameObject* object = AsObject(request.object);
        if (!object || !IsLive(object) || object->GetPlayer() != player) {
            RemoveRecordAt(supplyRequests, i);
            continue;
        }
        // Advanced before the checks below, so their continue cannot meet the same request again;
        // the reference taken above still points at the right record.
        ++i;
        if ((object->position.z >> 13) == 1)
            continue;
        if (auto* silo = dynamic_cast<CBuilding*>(object); silo && silo->buildingType == kSiloAddOn) {
            const int32_t missile = available(silo->productType);
            if (silo->workState == kEmptySilo && silo->active && missile != -1)
                sum += TypeWord(missile, kLoadWord);
        } else {
            if (IsStockVehicle(*object)) {
                const int32_t stock = GetVehicleStock(*object);
                const int32_t full = SupplyCentreWord(*object, kFullStockWord);
                if (stock >= 0 && stock < full)
                    sum += int64_t(TypeWord(SupplyCentreWord(*object, kStockTypeWord), kStockLoadWord)) * (full - stock);
            }
            for (int32_t slot = 0; slot < 8; ++slot) {
                CWeapon* weapon = WeaponInSlot(*object, slot);
                if (!weapon || !(weapon->weaponFlags & kWeaponSupplied) || IsServed(request, slot))
                    continue;
                const int32_t maximum = weapon->Word(kWeaponCapacityWord);
                const int32_t type = available(weapon->Word(kWeaponAmmunitionWord));
                if (type != -1 && weapon->ammunition < maximum)
                    sum += int64_t(TypeWord(type, kLoadWord)) * (maximum - weapon->ammunition);
            }
        }
        // Stops as soon as one load is full; requests after this one are neither counted nor
        // checked for staleness in this call.
        if (sum >= supplierCapacity)
            return true;
    }
    return sum >= supplierCapacity;
}

// Fills the supplier from the front of the queue, paying for each delivery as it is taken. The
// capacity to start from is what SupplierGiveUpDeliveries returns. A request that gives no load
// keeps its place, and the ones behind it are still tried.
void CBuilding::DispatchSupplier(CGameObject& supplier)
{
    int32_t capacity = SupplierGiveUpDeliveries(supplier);
    std::vector<SupplyDeliveryItem> items;
    for (int32_t i = 0; i < supplyRequests.GetSize();) {
        CGameObject* object = AsObject(supplyRequests[i].object);
        if (!object || !IsLive(object) || object->GetPlayer() != player) {
            RemoveRecordAt(supplyRequests, i);
            continue;
        }
        if ((object->position.z >> 13) == 1) {
            ++i;
            continue;
        }
        // Read anew for each request, since the deliveries already taken have been paid for.
        const int32_t money = player ? player->GetMoney() : 0;
        int32_t load = 0, cost = 0;
        const int32_t result = PlanSupplyLoad(supplyRequests[i], capacity, money, items, load, cost);
        if (result < 2) {
            ++i;
            continue;
        }
        SupplyDelivery delivery;
        delivery.object = object;
        delivery.priority = supplyRequests[i].priority;
        delivery.tick = supplyRequests[i].tick;
        delivery.items = items;
        delivery.load = load;
        // A refused delivery ends the loading before money is spent or a pair recorded; the
        // supplier still sets off with what it took earlier.
        if (!player || money < cost || !SupplierTakeDelivery(supplier, delivery, capacity))
            break;
        player->SpendMoney(cost, kSupplyMoney);
        CSupplyPair pair;
        // The pair holds both objects, so each gets a reference of its own. It is taken before the
        // request can be removed from the queue.
        object->AddRef();
        supplier.AddRef();
        pair.object = object;
        pair.supplier = &supplier;
        requestsInService.Add(pair);
        // What remains goes to the next request: from 100, a load of 60 leaves 40.
        capacity -= load;
        // A part delivery leaves the request in the queue with its slots marked, so another
        // supplier can bring the rest. A whole one is removed, and from then on only the pair in
        // service stands for it.
        if (result == 2) {
            for (const SupplyDeliveryItem& item : items)
                AddServed(supplyRequests[i], item.slot);
            ++i;
        } else {
            RemoveRecordAt(supplyRequests, i);
        }
    }
    SupplierSetOff(supplier);
    workCounter = 1;
}

void CBuilding::RemoveRequestInService(CGameObject* supplier, CGameObject* object)
{
    // Both ends must match, because one object can be served by several suppliers at once; only
    // the first matching pair goes.
    for (int32_t i = 0; i < requestsInService.GetSize(); ++i)
        if (requestsInService[i].supplier == supplier && requestsInService[i].object == object) {
            RemoveRecordAt(requestsInService, i);
            return;
        }
}

void CBuilding::RequeueRequestInService(CGameObject* supplier, CGameObject* object, uint32_t tick)
{
    // The pair goes in any case; a new request follows only for an object that is live, on the map
    // and still of the same owner.
    RemoveRequestInService(supplier, object);
    if (!object || !IsLive(object) || !(object->flags & kGameObjectOnMap) || object->GetPlayer() != player)
        return;
    CSupplyRequest request;
    object->AddRef();
    request.object = object;
    // The caller's tick decides the place in the queue, so an old tick keeps the object's turn.
    request.tick = tick;
    InsertOrdered(supplyRequests, request);
}

void CBuilding::RefundSupply(int32_t ammunitionType, int32_t count)
{
    // Reckons with the record's price, the same one PlanSupplyLoad charges for each unit.
    if (player)
        player->RefundMoney(count * TypeWord(ammunitionType, kPriceWord), kSupplyMoney);
}

namespace {

// Buys what a weapon lacks, or as much as the owner's money allows; answers false when the weapon needed some
// but not one unit could be paid.
bool BuyAmmunition(CBuilding& centre, CWeapon& weapon)
{
    CWorldPlayer* part = centre.player;
    const CPlayerTechnology* technology = part && part->owner ? part->owner->GetTechnology() : nullptr;
    const int32_t maximum = weapon.Word(kWeaponCapacityWord);
    // Nothing to buy counts as success, so callers do not ask for supplies on behalf of a full
    // weapon or one that takes none.
    if (!part || !(weapon.weaponFlags & kWeaponSupplied) || weapon.ammunition >= maximum || !technology)
        return true;
    const int32_t type = technology->FindAvailableType(weapon.Word(kWeaponAmmunitionWord));
    if (type == -1)
        return true;
    const int32_t price = TypeWord(type, kPriceWord);
    int32_t count = maximum - weapon.ammunition;
    // Free ammunition is given in full, and the test also keeps a zero price out of the division.
    // With 95 money, a price of 10 and 12 units missing, 9 are bought.
    if (price > 0 && int64_t(part->GetMoney()) < int64_t(price) * count)
        count = std::max(part->GetMoney(), 0) / price;
    if (count <= 0)
        return false;
    part->SpendMoney(count * price, kSupplyMoney);
    weapon.AddAmmunition(type, count);
    return true;
}

template <class Visit> void ForEachWeapon(CActive& active, Visit&& visit)
{
    for (int32_t slot = 0; slot < 8; ++slot)
        if (CWeapon* weapon = WeaponInSlot(active, slot))
            visit(*weapon);
}

// Looks only at the supplied flag, not at how much ammunition the weapon has left.
bool HasReadyWeapon(CActive& active)
{
    bool found = false;
    ForEachWeapon(active, [&](CWeapon& weapon) { found = found || (weapon.weaponFlags & kWeaponSupplied); });
    return found;
}

} // namespace

// Serves a landed vehicle directly from the owner's money, without a supplier or a request. The
// stock is bought first, so with little money the weapons get what remains.
void CBuilding::ResupplyVehicle(CGameObject& vehicle)
{
    if (!player)
        return;
    const CPlayerTechnology* technology = player->owner ? player->owner->GetTechnology() : nullptr;
    if (IsStockVehicle(vehicle)) {
        const int32_t stock = GetVehicleStock(vehicle);
        const int32_t full = SupplyCentreWord(vehicle, kFullStockWord);
        if (stock >= 0 && stock < full) {
            const int32_t stockType = SupplyCentreWord(vehicle, kStockTypeWord);
            const int32_t price = TypeWord(stockType, kPriceWord);
            int32_t count = full - stock;
            if (price > 0 && int64_t(player->GetMoney()) < int64_t(price) * count)
                count = std::max(player->GetMoney(), 0) / price;
            if (count > 0) {
                player->SpendMoney(count * price, kSupplyMoney);
                AddVehicleStock(vehicle, count);
            }
        }
    }
    auto* active = dynamic_cast<CActive*>(&vehicle);
    // Missing technology stops only the weapons, since ammunition needs an available type; the
    // stock above is bought by the type in the vehicle's record.
    if (!active || !technology)
        return;
    // Each purchase reads the money again, so weapons in lower slots are filled first. The answer
    // is ignored: a vehicle that could not be filled makes no request here.
    ForEachWeapon(*active, [&](CWeapon& weapon) { BuyAmmunition(*this, weapon); });
}

void CBuilding::ReceiveMissile(int32_t missileType)
{
    productType = missileType;
    workCounter = 90;
    // Leaving the empty state makes PlanSupplyLoad answer that nothing is needed, so a silo is not
    // sent a second missile.
    workState = 41;
}

// A centre fills its own weapons with its owner's money and asks for supply only when some weapon
// could not get a single unit. Other buildings ask whenever they carry a supplied weapon.
void CBuilding::SendSupplyRequest()
{
    if (!player)
        return;
    if (buildingType == kSupplyCenter) {
        bool short_ = false;
        // The purchase stands on the left of the or so that it runs for every weapon; the other
        // way round, the first failure would skip the rest.
        ForEachWeapon(*this, [&](CWeapon& weapon) { short_ = !BuyAmmunition(*this, weapon) || short_; });
        if (short_)
            RequestSupply(*player, this);
        return;
    }
    if (HasReadyWeapon(*this))
        RequestSupply(*player, this);
}

// A centre tries to buy for this one weapon and asks for supply only if it cannot pay for a unit.
// If its ammunition has no available type, no request is made.
int32_t CBuilding::OnAmmunitionLow(CGameObject* weapon)
{
    if (!player)
        return 0;
    auto* low = dynamic_cast<CWeapon*>(weapon);
    if (buildingType != kSupplyCenter || !low) {
        RequestSupply(*player, this);
        return 0;
    }
    const CPlayerTechnology* technology = player->owner ? player->owner->GetTechnology() : nullptr;
    if (!technology || technology->FindAvailableType(low->Word(kWeaponAmmunitionWord)) == -1)
        return 0;
    if (!BuyAmmunition(*this, *low))
        RequestSupply(*player, this);
    return 0;
}

// Asks for supply whatever the building's type, a centre included, and does not try to buy first.
int32_t CBuilding::OnAmmunitionHalf(CGameObject&)
{
    if (player)
        RequestSupply(*player, this);
    return 1;
}
