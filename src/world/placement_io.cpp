// The saved form of the placement tool, with its overlays and order display records, inside the game view's
// archive. A failing part marks the stream (state 2) and reading goes on; the caller tests the stream afterwards.
#include "buildings/building.h"
#include "foundation/archive.h"
#include "foundation/stream.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "players/world_player.h"
#include "world/placement.h"

#include <algorithm>
#include <utility>

namespace {

// The limit passed to CheckReadCount for each saved array, 65536 entries. It applies to one array
// at a time, so the target list of each order record is measured against it afresh.
constexpr uint64_t kMaxLoadedEntries = 1u << 16;

void WritePoint(CStream& stream, const CPoint3& point)
{
    stream.WriteU16(point.x).WriteU16(point.y).WriteU16(point.z);
}

void ReadPoint(CStream& stream, CPoint3& point)
{
    stream.ReadU16(point.x).ReadU16(point.y).ReadU16(point.z);
}

// An object reference into a field; the archive's reference becomes the field's.
template <class T> void ReadRef(CStream& stream, T*& out)
{
    // The old pointer is overwritten without being released, so any reference the field owned has
    // to be given up beforehand. Load calls ReleaseHeld ahead of its first ReadRef.
    out = nullptr;
    if (auto* archive = stream.AsArchive()) {
        archive->ReadObjectAs(out);
        return;
    }
    // Outside an archive the reference is still read, into a throwaway pointer, so that the next
    // field is read from the place where Save put it. The caller's field stays null.
    CStreamable* none = nullptr;
    ReadObjectRef(stream, none);
}

// Count and growth step of a saved array; false when the count cannot be read or does not fit the stream.
bool ReadCount(CStream& stream, uint32_t& count, int32_t& growBy, uint64_t itemSize)
{
    stream.ReadU32(count).ReadI32(growBy);
    // The stream is tested before the count is used, because a failed read gives no usable number.
    // On false the stream is marked as failed, which also ends any loop that tests StreamOk.
    if (!StreamOk(stream) || !stream.CheckReadCount(count, itemSize, kMaxLoadedEntries)) {
        FailStream(stream);
        return false;
    }
    return true;
}

} // namespace

// The order and width of the fields here are the format: Load reads the same sequence with nothing
// between the fields to find its place again. A field added, dropped or moved here needs the same
// change there.
bool CPlacement::Save(CStream& stream)
{
    stream.WriteI32(tickCountdown).WriteU8(kind).WriteU8(allowedLayers).WriteI32(markValue).WriteI32(testSwitch);
    stream.WriteU8(testFlags).WriteI32(okMark).WriteI32(badMark);
    WriteObjectRef(stream, worldPlayer);
    stream.WriteU8(state);
    if (!cells.Save(stream))
        FailStream(stream);
    WritePoint(stream, pointA);
    WritePoint(stream, pointB);
    stream.WriteU8(result);
    WriteTypeName(stream, typeId);
    // Load reads these four bytes and drops them; without them every later field would shift.
    stream.WriteI32(0); // reserved
    WriteObjectRef(stream, heldObject);
    stream.WriteI32(rotation);
    WriteObjectRef(stream, building);
    for (int32_t value : viewRect)
        stream.WriteI32(value);
    stream.WriteI32(powerOverlay);
    stream.WriteU32(uint32_t(powerEntries.size())).WriteI32(powerGrowBy);
    // An entry takes 3 x 2 + 2 x 4 = 14 bytes, the item size that Load gives to ReadCount.
    for (const PowerEntry& entry : powerEntries) {
        WritePoint(stream, entry.cell);
        stream.WriteI32(entry.inner).WriteI32(entry.outer);
    }
    stream.WriteI32(tunnelOverlay).WriteI32(orderDisplay).WriteI32(extendedOrderDisplay);
    stream.WriteU32(uint32_t(orderRecords.size())).WriteI32(recordsGrowBy);
    for (COrderDisplayRecord& record : orderRecords) {
        stream.WriteI32(record.kind).WriteI32(record.shown);
        WriteObjectRef(stream, record.GetObject());
        stream.WriteI32(record.queueIndex).WriteI32(record.queueCount).WriteI32(record.cyclic);
        stream.WriteU32(uint32_t(record.targets.size())).WriteI32(record.targetsGrowBy);
        for (CMoveTarget& target : record.targets)
            target.Save(stream);
    }
    stream.WriteI32(constructionCount);
    return StreamOk(stream);
}

bool CPlacement::Load(CStream& stream)
{
    // The release and both clears come first because the reads below overwrite pointers and append
    // to the lists; old entries would otherwise stay in front of the loaded ones.
    ReleaseHeld();
    orderRecords.clear();
    powerEntries.clear();
    stream.ReadI32(tickCountdown).ReadU8(kind).ReadU8(allowedLayers).ReadI32(markValue).ReadI32(testSwitch);
    stream.ReadU8(testFlags).ReadI32(okMark).ReadI32(badMark);
    ReadRef(stream, worldPlayer);
    stream.ReadU8(state);
    if (!cells.Load(stream))
        FailStream(stream);
    ReadPoint(stream, pointA);
    ReadPoint(stream, pointB);
    stream.ReadU8(result);
    if (!ReadTypeName(stream, typeId))
        typeId = -1;
    stream.ReadI32(reserved);
    reserved = 0; // it has no meaning
    ReadRef(stream, heldObject);
    stream.ReadI32(rotation);
    // Keeps quarter turns in 0 to 3, the range the footprint marks work with: 5 becomes 1 and -1
    // becomes 3.
    rotation &= 3;
    ReadRef(stream, building);
    // The view rectangle drives whole-rectangle loops: kept to the map.
    for (int32_t& value : viewRect) {
        stream.ReadI32(value);
        value = std::clamp(value, 0, 255);
    }
    stream.ReadI32(powerOverlay);
    uint32_t count = 0;
    int32_t growBy = 0;
    if (ReadCount(stream, count, growBy, 14)) {
        // A saved growth step of -1 leaves the present step unchanged.
        if (growBy != -1)
            powerGrowBy = growBy;
        for (uint32_t i = 0; i < count && StreamOk(stream); ++i) {
            PowerEntry entry;
            ReadPoint(stream, entry.cell);
            stream.ReadI32(entry.inner).ReadI32(entry.outer);
            powerEntries.push_back(entry);
        }
    }
    stream.ReadI32(tunnelOverlay).ReadI32(orderDisplay).ReadI32(extendedOrderDisplay);
    // The 32 bytes are seven 4-byte numbers, 28 in all, and 4 for the object reference. Targets
    // are left out, since their own count is checked below with 8 bytes each.
    if (ReadCount(stream, count, growBy, 32)) {
        if (growBy != -1)
            recordsGrowBy = growBy;
        for (uint32_t i = 0; i < count && StreamOk(stream); ++i) {
            COrderDisplayRecord& record = orderRecords.emplace_back();
            stream.ReadI32(record.kind).ReadI32(record.shown);
            CGameObject* object = nullptr;
            ReadRef(stream, object);
            record.AdoptObject(object);
            stream.ReadI32(record.queueIndex).ReadI32(record.queueCount).ReadI32(record.cyclic);
            uint32_t targets = 0;
            int32_t targetsGrowBy = 0;
            // The record is already in the list at this point and stays there without targets;
            // ReadCount has marked the stream as failed.
            if (!ReadCount(stream, targets, targetsGrowBy, 8))
                break;
            if (targetsGrowBy != -1)
                record.targetsGrowBy = targetsGrowBy;
            for (uint32_t t = 0; t < targets && StreamOk(stream); ++t)
                record.targets.emplace_back().Load(stream);
        }
    }
    stream.ReadI32(constructionCount);
    if (!StreamOk(stream))
        FailStream(stream);
    return StreamOk(stream);
}
