// The saved form of a building, after the active object's. Groups follow one another as the loader expects
// them; the last two groups came in later versions and are read only from saves that carry them.
#include "buildings/building.h"

#include "foundation/stream.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "shell/session_services.h"

#include <utility>

namespace {

// Writes the value's bytes as they lie in memory, so changing a field's type or size changes the
// save format. Pointers and arrays need the other helpers.
template <class T> void WriteField(CStream& stream, const T& value)
{
    WriteBytes(stream, &value, int32_t(sizeof value));
}

// The variable must have the same type as the one written, since the stream carries no size to
// check against.
template <class T> void ReadField(CStream& stream, T& value)
{
    ReadBytes(stream, &value, int32_t(sizeof value));
}

// Writes the three 16-bit coordinates one by one, so the layout of CPoint3 does not enter the
// save.
void WritePoint(CStream& stream, const CPoint3& point)
{
    stream.WriteU16(point.x).WriteU16(point.y).WriteU16(point.z);
}

void ReadPoint(CStream& stream, CPoint3& point)
{
    stream.ReadU16(point.x).ReadU16(point.y).ReadU16(point.z);
}

// A counted reference: the one the read hands out is the slot's.
void ReadRef(CStream& stream, CGameObject*& slot)
{
    // The slot is emptied before its old object is released, so it does not point to a released
    // object while the new reference is being read.
    ReleaseRef(std::exchange(slot, nullptr));
    ReadObjectRefAs(stream, slot);
}

// A contained array whose own save or load fails marks the stream; the remaining fields still go through.
void SaveArray(CStream& stream, CStreamable& array)
{
    if (!array.Save(stream))
        FailStream(stream);
}

void LoadArray(CStream& stream, CStreamable& array)
{
    if (!array.Load(stream))
        FailStream(stream);
}

// A presence byte comes first, which keeps a null array apart from an empty one; null writes
// nothing more.
void WriteOptional(CStream& stream, CObjectArray* array)
{
    stream.WriteU8(array ? 1 : 0);
    if (array)
        SaveArray(stream, *array);
}

// Frees the old array and clears the slot before loading. The load call has to take the presence
// byte from WriteOptional too, as nothing else here reads it.
void ReadOptional(CStream& stream, CObjectArray*& array)
{
    delete std::exchange(array, nullptr);
    array = LoadOwnedObjectArray(stream);
}

} // namespace

// ReadItem takes the parts in this same order: object, priority, kind, tick, served slots. The
// cast is there because the item is const and Save is called on a non-const array.
void SupplyRequestKind::WriteItem(CStream& stream, const Item& item)
{
    WriteObjectReference(stream, item.object);
    stream.WriteI32(item.priority).WriteI32(item.kind).WriteU32(item.tick);
    if (!const_cast<CDwordArray&>(item.servedSlots).Save(stream))
        FailStream(stream);
}

void SupplyRequestKind::ReadItem(CStream& stream, Item& item)
{
    // Read into a local first and then exchanged, so the item takes over the new reference and the
    // one it held before is released.
    CRefPersistentObject* object = nullptr;
    ReadObjectReference(stream, object);
    ReleaseRef(std::exchange(item.object, object));
    stream.ReadI32(item.priority).ReadI32(item.kind).ReadU32(item.tick);
    if (!item.servedSlots.Load(stream))
        FailStream(stream);
}

// Object first, supplier second; the two references look alike in the stream, so only the order
// tells them apart.
void SupplyPairKind::WriteItem(CStream& stream, const Item& item)
{
    WriteObjectReference(stream, item.object);
    WriteObjectReference(stream, item.supplier);
}

void SupplyPairKind::ReadItem(CStream& stream, Item& item)
{
    CRefPersistentObject* object = nullptr;
    ReadObjectReference(stream, object);
    ReleaseRef(std::exchange(item.object, object));
    // Exchanged separately from the object, so each old reference is released once.
    CRefPersistentObject* supplier = nullptr;
    ReadObjectReference(stream, supplier);
    ReleaseRef(std::exchange(item.supplier, supplier));
}

// Writes the base part and then the fields in a fixed order, with no tags or lengths. Load must
// read the same fields with the same types in the same order, or everything after the difference
// is shifted. The result is false only when the base part fails; a failing array marks the stream
// instead, so a true result does not prove that the whole building was written.
bool CBuilding::Save(CStream& stream)
{
    if (!CActive::Save(stream))
        return false;
    WriteField(stream, buildingNumber);
    WriteField(stream, buildingType);
    WriteField(stream, originalType);
    WritePoint(stream, topPoint);

    // Objects are written as references, since a raw pointer would mean nothing once the game is
    // loaded again.
    WriteObjectRef(stream, powerNetwork);
    WriteField(stream, powerSwitch);
    WriteField(stream, active);
    WriteField(stream, waitingForPower);
    WriteField(stream, powerRetryDelay);
    WriteField(stream, destroyFlags);
    WriteField(stream, destroyCountdown);

    WriteObjectRef(stream, lights[0]);
    WriteObjectRef(stream, lights[1]);
    WriteField(stream, hasLights);
    WriteField(stream, lightsMask);
    WriteField(stream, maskRefreshCountdown);

    WriteObjectRef(stream, pendingAddOn);
    WriteField(stream, reservedAddOnCount);
    SaveArray(stream, reservedAddOnCells);
    WriteField(stream, workState);
    WriteObjectRef(stream, hostBuilding);
    SaveArray(stream, addOns);

    WriteField(stream, powerOutput);
    WriteField(stream, sunLevel);
    WriteField(stream, isNetworkHead);
    // Both network arrays may be null, so they carry a presence byte, unlike the arrays that are
    // part of the building itself.
    WriteOptional(stream, networkPlants);
    WriteOptional(stream, networkConsumers);
    WriteField(stream, powerProduced);
    WriteField(stream, powerNeeded);
    WriteField(stream, powerFromAccumulators);
    WriteField(stream, powerToAccumulators);

    WriteField(stream, energyCapacity);
    WriteField(stream, chargeRate);
    WriteField(stream, storedEnergy);
    WriteField(stream, workCounter);

    SaveArray(stream, productionQueue);
    WriteField(stream, currentProduct);
    WriteField(stream, unitsLimitApplies);
    WriteField(stream, unitsLimitReserved);
    WriteField(stream, queuePosition);
    WriteField(stream, productionMode);
    WriteObjectRef(stream, producedObject);
    WritePoint(stream, destinationPoint);

    WriteField(stream, paymentCountdown);
    WriteField(stream, waitingForMoney);
    WriteField(stream, paymentStep);
    WriteField(stream, amountPaid);
    WriteField(stream, totalCost);

    WriteField(stream, serviceEnabled);
    WriteField(stream, serviceSlotBusy);
    WriteField(stream, serviceSlotTick);
    WritePoint(stream, resourcePoint);
    WriteField(stream, refining);
    WriteField(stream, refineryContainers);
    WriteField(stream, refineStepsLeft);
    WriteField(stream, doorRequest);
    WriteField(stream, resources);
    WriteField(stream, reservedWord1);

    // The type goes through its own helper rather than as raw bytes, and only ReadTypeName can
    // take it back.
    WriteTypeName(stream, productType);
    WriteObjectRef(stream, productObject);
    WriteField(stream, targetSet);
    WritePoint(stream, targetPoint);

    WriteObjectRef(stream, baseBuilding);
    WritePoint(stream, baseCell);
    WriteField(stream, baseValue);
    WriteField(stream, levelGround);
    // The order is left, top, right, bottom, as SettleConstructionSite fills them in for the box
    // to level.
    for (int32_t side : footprintRect)
        WriteField(stream, side);
    WriteField(stream, remainsDelay);
    WriteField(stream, baseHeight);
    // On a construction site that levels its ground, this holds the height step worked out by
    // SettleConstructionSite.
    WriteField(stream, destroyArgs);

    // The parts are interleaved: cells, partner and state of link 0, then the same for link 1.
    for (int link = 0; link < 2; ++link) {
        WriteOptional(stream, linkCells[link]);
        WriteObjectRef(stream, linkObjects[link]);
        WriteField(stream, linkStates[link]);
    }

    WriteField(stream, linkMode);
    WriteObjectRef(stream, carrierObject);
    WriteField(stream, loadReserved);
    WriteField(stream, orbitTarget);
    WriteObjectRef(stream, linkedBuilding);
    WriteField(stream, holdingPartnerDoor);
    WriteField(stream, pairedPassage);
    WriteField(stream, suppliersResponse);
    WriteOptional(stream, suppliers);
    WriteField(stream, supplierCapacity);

    SaveArray(stream, supplyRequests);
    SaveArray(stream, supplyRequestsWaiting);
    SaveArray(stream, requestsInService);

    WriteField(stream, isCurrentTransportCentre);
    for (uint8_t setting : weatherSettings)
        WriteField(stream, setting);
    WriteField(stream, headquartersSlot);
    WriteField(stream, reservedWord2);

    // The tail that older saves lack. It is written every time, while Load reads each part only
    // from the version that brought it, so the order here has to follow the versions.
    WriteField(stream, forwardToDestination);
    WriteField(stream, depositedMoney);
    WriteField(stream, linkCounter);
    return true;
}

// Mirrors Save field by field. If the base part fails, the building's own fields are left as they
// were. References and arrays already held are released or deleted as their replacements are read,
// so loading over a used building does not leak them.
bool CBuilding::Load(CStream& stream)
{
    if (!CActive::Load(stream))
        return false;
    ReadField(stream, buildingNumber);
    ReadField(stream, buildingType);
    // The work handler is not among the saved fields, so it is chosen again as soon as
    // buildingType is known; BeginCarry and SetDown do the same after changing the type.
    SelectWorkHandler();
    ReadField(stream, originalType);
    ReadPoint(stream, topPoint);

    ReadRef(stream, powerNetwork);
    ReadField(stream, powerSwitch);
    ReadField(stream, active);
    ReadField(stream, waitingForPower);
    ReadField(stream, powerRetryDelay);
    ReadField(stream, destroyFlags);
    ReadField(stream, destroyCountdown);

    ReadRef(stream, lights[0]);
    ReadRef(stream, lights[1]);
    ReadField(stream, hasLights);
    ReadField(stream, lightsMask);
    ReadField(stream, maskRefreshCountdown);

    ReadRef(stream, pendingAddOn);
    ReadField(stream, reservedAddOnCount);
    LoadArray(stream, reservedAddOnCells);
    ReadField(stream, workState);
    ReadRef(stream, hostBuilding);
    LoadArray(stream, addOns);

    ReadField(stream, powerOutput);
    ReadField(stream, sunLevel);
    ReadField(stream, isNetworkHead);
    // A presence byte of 0 leaves the pointer null, so a building saved without network arrays
    // comes back without them.
    ReadOptional(stream, networkPlants);
    ReadOptional(stream, networkConsumers);
    ReadField(stream, powerProduced);
    ReadField(stream, powerNeeded);
    ReadField(stream, powerFromAccumulators);
    ReadField(stream, powerToAccumulators);

    ReadField(stream, energyCapacity);
    ReadField(stream, chargeRate);
    ReadField(stream, storedEnergy);
    ReadField(stream, workCounter);

    LoadArray(stream, productionQueue);
    ReadField(stream, currentProduct);
    ReadField(stream, unitsLimitApplies);
    ReadField(stream, unitsLimitReserved);
    ReadField(stream, queuePosition);
    ReadField(stream, productionMode);
    ReadRef(stream, producedObject);
    ReadPoint(stream, destinationPoint);

    ReadField(stream, paymentCountdown);
    ReadField(stream, waitingForMoney);
    ReadField(stream, paymentStep);
    ReadField(stream, amountPaid);
    ReadField(stream, totalCost);

    ReadField(stream, serviceEnabled);
    ReadField(stream, serviceSlotBusy);
    ReadField(stream, serviceSlotTick);
    ReadPoint(stream, resourcePoint);
    ReadField(stream, refining);
    ReadField(stream, refineryContainers);
    ReadField(stream, refineStepsLeft);
    ReadField(stream, doorRequest);
    ReadField(stream, resources);
    ReadField(stream, reservedWord1);

    ReadTypeName(stream, productType);
    ReadRef(stream, productObject);
    ReadField(stream, targetSet);
    ReadPoint(stream, targetPoint);

    ReadRef(stream, baseBuilding);
    ReadPoint(stream, baseCell);
    ReadField(stream, baseValue);
    ReadField(stream, levelGround);
    for (int32_t& side : footprintRect)
        ReadField(stream, side);
    ReadField(stream, remainsDelay);
    ReadField(stream, baseHeight);
    ReadField(stream, destroyArgs);

    // Must keep the interleaved order of Save; reading all cells first and then all partners would
    // misread the second link.
    for (int link = 0; link < 2; ++link) {
        ReadOptional(stream, linkCells[link]);
        ReadRef(stream, linkObjects[link]);
        ReadField(stream, linkStates[link]);
    }

    ReadField(stream, linkMode);
    ReadRef(stream, carrierObject);
    ReadField(stream, loadReserved);
    ReadField(stream, orbitTarget);
    ReadRef(stream, linkedBuilding);
    ReadField(stream, holdingPartnerDoor);
    ReadField(stream, pairedPassage);
    ReadField(stream, suppliersResponse);
    ReadOptional(stream, suppliers);
    ReadField(stream, supplierCapacity);

    LoadArray(stream, supplyRequests);
    LoadArray(stream, supplyRequestsWaiting);
    LoadArray(stream, requestsInService);

    ReadField(stream, isCurrentTransportCentre);
    for (uint8_t& setting : weatherSettings)
        ReadField(stream, setting);
    ReadField(stream, headquartersSlot);
    ReadField(stream, reservedWord2);

    // Set to 0 first, because a save before version 0, 5 has nothing here and reading would take
    // bytes that belong to the next object.
    forwardToDestination = 0;
    if (IsSaveVersionAtLeast(0, 5))
        ReadField(stream, forwardToDestination);
    // These two came in together and share one version test; older saves start both at 0.
    depositedMoney = 0;
    linkCounter = 0;
    if (IsSaveVersionAtLeast(0, 11)) {
        ReadField(stream, depositedMoney);
        ReadField(stream, linkCounter);
    }
    return true;
}
