#include "vehicles/route_state.h"

#include "foundation/archive.h"
#include "objects/stream_values.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world_grids.h"

#include <cstdint>
#include <vector>

namespace {

// "RTE1": the block's tag, so that something else after a save's end is refused rather than misread.
constexpr uint32_t kRouteBlockTag = 0x31455452u;
// More than a map's vehicles or a route's regions: a larger count is damage.
constexpr uint32_t kMaxVehicles = 65536;
constexpr uint32_t kMaxRouteRegions = 4096;
// Object reference, three queues, region count.
constexpr uint32_t kVehicleBytes = 4 + 24 + 2;
// Flags, label, centre and box.
constexpr uint32_t kRegionBytes = 2 + 6 * 2;

std::vector<CVehicle*> VehiclesOnMap()
{
    std::vector<CVehicle*> vehicles;
    for (int sy = 0; sy < kSectorGridSize; ++sy)
        for (int sx = 0; sx < kSectorGridSize; ++sx)
            if (CObjectArray* list = SectorGrid.Get(sx, sy))
                for (int32_t i = 0; i < list->GetSize(); ++i)
                    if (CGameObject* object = (*list)[i] ? (*list)[i]->AsGameObject() : nullptr)
                        if (CVehicle* vehicle = object->AsVehicle())
                            if ((vehicle->flags & kGameObjectOnMap) && !vehicle->holder)
                                vehicles.push_back(vehicle);
    return vehicles;
}

void WriteU64(CStream& stream, uint64_t value)
{
    stream.WriteU32(uint32_t(value)).WriteU32(uint32_t(value >> 32));
}

uint64_t ReadU64(CStream& stream)
{
    uint32_t low = 0, high = 0;
    stream.ReadU32(low).ReadU32(high);
    return uint64_t(high) << 32 | low;
}

void WriteRegion(CStream& stream, const CPathRegion& region)
{
    stream.WriteU8(region.flags).WriteU8(region.label);
    for (int32_t v : {region.centreX, region.centreY, region.left, region.top, region.right, region.bottom})
        stream.WriteU16(uint16_t(v));
}

// The region of the graph that was saved, or, for one dropped from the graph before the save (or one the graph
// no longer has), a copy outside it: the route holding it is invalid either way and is planned anew.
CPathRegion* ReadRegion(CStream& stream)
{
    uint8_t flags = 0, label = 0;
    uint16_t v[6] = {};
    stream.ReadU8(flags).ReadU8(label);
    for (uint16_t& value : v)
        stream.ReadU16(value);
    if (flags & kRegionValid) {
        const CRegionArray& block = GetRegionBlock(v[0] >> 4, v[1] >> 4, flags & kRegionLayer);
        if (label >= 1 && label <= block.GetSize()) {
            CPathRegion* region = block[label - 1];
            if (region->flags == flags && region->centreX == v[0] && region->centreY == v[1] && region->left == v[2] &&
                region->top == v[3] && region->right == v[4] && region->bottom == v[5]) {
                region->AddRef();
                return region;
            }
        }
    }
    auto* copy = new CPathRegion;
    copy->flags = uint8_t(flags & ~kRegionValid);
    copy->label = label;
    copy->centreX = v[0];
    copy->centreY = v[1];
    copy->left = v[2];
    copy->top = v[3];
    copy->right = v[4];
    copy->bottom = v[5];
    return copy;
}

} // namespace

void WriteVehicleRoutes(CArchive& archive)
{
    const std::vector<CVehicle*> vehicles = VehiclesOnMap();
    archive.WriteU32(kRouteBlockTag).WriteU32(uint32_t(vehicles.size()));
    for (size_t i = 0; i < vehicles.size(); ++i) {
        // The queues lie where nothing else of the save looks: ask for them a few vehicles ahead.
        if (i + 8 < vehicles.size())
            __builtin_prefetch(&vehicles[i + 8]->pathQueue);
        CVehicle* vehicle = vehicles[i];
        WriteObjectRef(archive, vehicle);
        WriteU64(archive, vehicle->pathQueue);
        WriteU64(archive, vehicle->savedPathQueue);
        WriteU64(archive, vehicle->altitudeQueue);
        archive.WriteU16(uint16_t(vehicle->routeRegions.GetSize()));
        for (const CPathRegion* region : vehicle->routeRegions)
            WriteRegion(archive, *region);
    }
}

bool ReadVehicleRoutes(CArchive& archive)
{
    uint32_t tag = 0, count = 0;
    archive.ReadU32(tag).ReadU32(count);
    if (tag != kRouteBlockTag || !archive.CheckReadCount(count, kVehicleBytes, kMaxVehicles)) {
        archive.SetState(kStreamMisuse);
        return false;
    }
    for (uint32_t i = 0; i < count && archive.GetState() == kStreamOk; ++i) {
        CVehicle* vehicle = nullptr;
        ReadObjectRefAs(archive, vehicle, kVehicleClassId & 0x101);
        const uint64_t path = ReadU64(archive), saved = ReadU64(archive), altitude = ReadU64(archive);
        uint16_t regions = 0;
        archive.ReadU16(regions);
        if (!archive.CheckReadCount(regions, kRegionBytes, kMaxRouteRegions)) {
            ReleaseRef(vehicle);
            break;
        }
        std::vector<CPathRegion*> route;
        for (uint16_t k = 0; k < regions && archive.GetState() == kStreamOk; ++k)
            route.push_back(ReadRegion(archive));
        // Only a vehicle that loading registered on the map had its queues cut; anything else is damage.
        const bool registered = vehicle && (vehicle->flags & kGameObjectOnMap) && !vehicle->holder;
        if (!registered)
            archive.SetState(kStreamMisuse);
        if (registered && archive.GetState() == kStreamOk) {
            vehicle->pathQueue = path;
            vehicle->savedPathQueue = saved;
            vehicle->altitudeQueue = altitude;
            vehicle->routeRegions.RemoveAll();
            for (CPathRegion* region : route)
                vehicle->routeRegions.Add(region);
        }
        for (CPathRegion* region : route)
            region->Release();
        ReleaseRef(vehicle);
    }
    return archive.GetState() == kStreamOk;
}
