// The construction vehicle's saved form, after the vehicle's.
#include "foundation/archive.h"
#include "objects/stream_values.h"
#include "vehicles/builder_vehicle.h"

#include <utility>

namespace {

// Writes and reads the builder's fields as raw values, after those of the base vehicle. Save and
// Load must name the same fields in the same order, and each field's declared type sets its width
// in the stream, so a change to either side or to a type shifts all that follows. Object
// references and arrays go through their own helpers, between the plain values.
template <class T> void Put(CStream& stream, const T& value)
{
    WriteBytes(stream, &value, int32_t(sizeof value));
}

template <class T> void Get(CStream& stream, T& value)
{
    ReadBytes(stream, &value, int32_t(sizeof value));
}

// Each coordinate goes out on its own, so the layout of the struct does not enter the stream.
void PutCell(CStream& stream, const CPoint3& cell)
{
    Put(stream, cell.x);
    Put(stream, cell.y);
    Put(stream, cell.z);
}

void GetCell(CStream& stream, CPoint3& cell)
{
    Get(stream, cell.x);
    Get(stream, cell.y);
    Get(stream, cell.z);
}

void ReadCounted(CStream& stream, CGameObject*& slot)
{
    // The old reference is dropped first, so loading into a vehicle that already holds objects
    // does not leak them.
    ReleaseRef(std::exchange(slot, nullptr));
    ReadObjectRefAs(stream, slot);
}

} // namespace

bool CBuilderVehicle::Save(CStream& stream)
{
    if (!CVehicle::Save(stream))
        return false;
    Put(stream, mode);
    WriteObjectRef(stream, building);
    WriteObjectRef(stream, site);
    // The loop variable's type matters: uint8_t writes one byte for each value, to match the
    // pointers used in Load.
    for (uint8_t value : {siteX, siteY, siteLayer, siteDirection, workCellX, workCellY, workCellLayer, rampFacing})
        Put(stream, value);
    Put(stream, animCountdown);
    Put(stream, animStep);
    Put(stream, workCounter);
    // The site's direction is written a second time; readers take that copy.
    Put(stream, siteDirection);
    Put(stream, wallIsBuilding);
    line.Save(stream);
    PutCell(stream, lastCell);
    PutCell(stream, previousCell);
    heightChanges.Save(stream);
    WriteObjectRef(stream, previousWallBuilding);
    WriteObjectRef(stream, currentWallBuilding);
    for (int32_t value : {flattenMask, flattenHeight, flattenStep, startRamp, endRamp, rampEntryCount, endRampPending})
        Put(stream, value);
    for (int32_t value : refreshArea)
        Put(stream, value);
    Put(stream, pieceIndex);
    Put(stream, deckHeight);
    Put(stream, startSide);
    Put(stream, endSide);
    WriteObjectRef(stream, workEffects[0]);
    WriteObjectRef(stream, workEffects[1]);
    return StreamOk(stream);
}

bool CBuilderVehicle::Load(CStream& stream)
{
    if (!CVehicle::Load(stream))
        return false;
    Get(stream, mode);
    ReadCounted(stream, building);
    ReadCounted(stream, site);
    for (uint8_t* value :
         {&siteX, &siteY, &siteLayer, &siteDirection, &workCellX, &workCellY, &workCellLayer, &rampFacing})
        Get(stream, *value);
    Get(stream, animCountdown);
    Get(stream, animStep);
    Get(stream, workCounter);
    // Replaces the direction read earlier. Both copies have to be consumed, or the fields after
    // them would be read from the wrong place.
    Get(stream, siteDirection);
    Get(stream, wallIsBuilding);
    // An array is not read once the stream has failed, as its contents could not be relied on. Its
    // own failure is passed on by marking the stream.
    if (StreamOk(stream) && !line.Load(stream))
        FailStream(stream);
    GetCell(stream, lastCell);
    GetCell(stream, previousCell);
    if (StreamOk(stream) && !heightChanges.Load(stream))
        FailStream(stream);
    ReadCounted(stream, previousWallBuilding);
    ReadCounted(stream, currentWallBuilding);
    for (int32_t* value :
         {&flattenMask, &flattenHeight, &flattenStep, &startRamp, &endRamp, &rampEntryCount, &endRampPending})
        Get(stream, *value);
    for (int32_t& value : refreshArea)
        Get(stream, value);
    Get(stream, pieceIndex);
    Get(stream, deckHeight);
    Get(stream, startSide);
    Get(stream, endSide);
    ReadCounted(stream, workEffects[0]);
    ReadCounted(stream, workEffects[1]);
    // Errors after the base vehicle's part show in the stream's state and not in this result, so a
    // caller has to look at the stream as well.
    return true;
}
