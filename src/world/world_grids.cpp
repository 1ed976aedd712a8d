/*
 * Holds the storage of the shared map grids and the code that interpolates heights, packs height
 * classes and keeps the sector lists. Positions become cells by a shift of 8 and sectors by a
 * shift of 10. An object is added to one sector's list, which holds a reference to it until
 * removal, trimming or list deletion gives that up. Taking an entry, adding one and deleting a
 * list each report a sight change. Vehicle stamps rely on the same lists, since a restart of the
 * counter walks them to clear old marks.
 */
#include "world/world_grids.h"

#include "objects/game_object.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "vehicles/vehicle_services.h"

#include <cstring>

// The order must match OppositeDirection: direction 4 steps (-1, -1), and its opposite 4 + ((4 -
// 2) & 3) = 6 steps (1, 1).
const int8_t DirectionDx[8] = {0, 1, 0, -1, -1, 1, 1, -1};
const int8_t DirectionDy[8] = {-1, 0, 1, 0, -1, -1, 1, 1};
// Ground enters kinds 0 to 7, water 8 to 10, amphibious both; kinds 11 to 15 are closed to all
// three.
const uint16_t MovementClassMask[3] = {0x00FF, 0x07FF, 0x0700};

CCellWordGrid CellGrid;
CHeightGrid HeightGrid;
CLayerGrids<CFloorGrid> FloorGrid;
// Cells beyond the map read 64, which fails the below-64 test, so they have no tunnel level.
CMapGrid<uint8_t, kMapSize, kMapSize, 64> TunnelGrid;
CMapGrid<uint8_t, kMapSize, kMapSize, 3> TerrainGrid;
CWordGrid LiquidGrid;
CByteGrid DetailGrid;
CMapGrid<uint32_t, kMapSize, kMapSize> TileGrid;
CMapGrid<uint16_t, kMapSize, kMapSize, 0xF000> AirGrid;
CWordGrid AirMarkGrid;
CByteGrid EffectGrid;
CRegionLabelGrids RegionLabelGrid;
CMapGrid<uint16_t, kMapSize, kMapSize, 0xFEFE> DistanceGrid;
uint8_t TallGrid[kMapCellCount / 2];
SearchQueueEntry SearchQueue[kSearchQueueSize];

CSectorListGrid SectorGrid;
CMapGrid<SectorPlayerCounts, kSectorGridSize, kSectorGridSize> SectorPlayerGrid;
CMapGrid<uint16_t, kSectorGridSize, kSectorGridSize> SectorMaskGrid;
CMapGrid<uint8_t, kSectorGridSize, kSectorGridSize> SectorByteGrid;
CLayerGrids<CMapGrid<uint16_t, kSectorGridSize, kSectorGridSize>> SectorCoverGrid;

namespace {

uint16_t vehicleStamp = 0;

// The four corner values around (x, y) of a grid, the far ones clamped to the last row and column.
template <class Read> int32_t Bilinear(uint16_t x, uint16_t y, Read read)
{
    const int cx = x >> kCellShift;
    const int cy = y >> kCellShift;
    const int cx1 = cx + 1 < kMapSize ? cx + 1 : kMapSize - 1;
    const int cy1 = cy + 1 < kMapSize ? cy + 1 : kMapSize - 1;
    const int64_t fx = x & 255;
    const int64_t fy = y & 255;
    const int64_t a = read(cx, cy);
    const int64_t b = read(cx1, cy);
    const int64_t c = read(cx, cy1);
    const int64_t d = read(cx1, cy1);
    // The four weights sum to 65536, so 16-bit corners need 64-bit products. With fx 128, fy 0 and
    // upper corners 2048 and 2304 the result is 2176.
    return int32_t(((256 - fy) * ((256 - fx) * a + fx * b) + fy * ((256 - fx) * c + fx * d)) / 65536);
}

bool FindAndRemove(CGameObject* object, int sx, int sy)
{
    CObjectArray* list = SectorGrid.Get(sx, sy);
    if (!list)
        return false;
    for (int32_t i = 0; i < list->GetSize();) {
        CRefPersistentObject* entry = (*list)[i];
        // Identity is tested before liveness, so an object that is already dead is still found and
        // reported as removed.
        if (entry == object) {
            CRefPersistentObject* taken = TakeSectorListEntry(*list, i);
            if (list->GetSize() == 0)
                DeleteSectorList(sx, sy);
            // Released last, after an emptied list is gone, because the release may run code that
            // walks the lists.
            ReleaseRef(taken);
            return true;
        }
        if (!LiveSectorEntry(entry)) {
            RemoveSectorListEntry(*list, i);
            continue;
        }
        ++i;
    }
    return false;
}

void SectorFromObject(CGameObject* object, int& sx, int& sy)
{
    // A -1 in either coordinate replaces both.
    if (sx == -1 || sy == -1) {
        sx = SectorOf(object->position.x);
        sy = SectorOf(object->position.y);
    }
}

} // namespace

void CRegionLabelGrids::ClearRect(int left, int top, int right, int bottom)
{
    for (auto& layer : planes)
        for (CByteGrid& plane : layer)
            plane.FillRect(left, top, right, bottom, 0);
}

int GetTallNibble(int x, int y)
{
    if (!CByteGrid::Contains(x, y))
        return 0;
    // A row takes 128 bytes: cell (5, 2) is in byte 258, low nibble.
    const uint8_t byte = TallGrid[y * (kMapSize / 2) + x / 2];
    return (x & 1) ? byte & 0x0F : byte >> 4;
}

void SetTallNibble(int x, int y, int value)
{
    if (!CByteGrid::Contains(x, y))
        return;
    uint8_t& byte = TallGrid[y * (kMapSize / 2) + x / 2];
    // Cut to four bits so that a larger value cannot spill into the neighbouring cell's nibble.
    value &= 0x0F;
    byte = (x & 1) ? uint8_t((byte & 0xF0) | value) : uint8_t((byte & 0x0F) | (value << 4));
}

int32_t BilinearHeight(const CHeightGrid& grid, uint16_t x, uint16_t y)
{
    return Bilinear(x, y, [&grid](int cx, int cy) { return grid.Get(cx, cy); });
}

int32_t BilinearLiquid(uint16_t x, uint16_t y)
{
    // The upper bits are masked off at each corner, before weighting, or they would distort the
    // blend.
    return Bilinear(x, y, [](int cx, int cy) { return LiquidGrid.Get(cx, cy) & 0x1FFF; });
}

int32_t GetTerrainHeight(CPoint3& point)
{
    if (point.z > 8191) {
        // The stored z and the result differ here: z 0x2345 becomes 0x2800, while 2048 is
        // returned.
        point.z = uint16_t((point.z & 0xE000) | 0x800);
        return kGroundLevel;
    }
    const int32_t height = BilinearHeight(HeightGrid, point.x, point.y);
    point.z = uint16_t(height);
    return height;
}

int32_t LiquidLevel(int32_t x, int32_t y)
{
    return LiquidGrid.Get(x, y) & 0x1FFF;
}

int32_t GetLiquidHeight(CPoint3& point)
{
    const int32_t height = BilinearLiquid(point.x, point.y);
    point.z = uint16_t(height);
    return height;
}

std::atomic<uint64_t> SightChanges{1};

CGameObject* LiveSectorEntry(CRefPersistentObject* entry)
{
    if (!entry || !entry->IsInitialized())
        return nullptr;
    return entry->AsGameObject();
}

void AddRefEntry(CGameObject* object)
{
    object->AddRef();
}

void ReleaseEntry(CGameObject* object)
{
    object->Release();
}

CRefPersistentObject* TakeSectorListEntry(CObjectArray& list, int32_t index)
{
    const int32_t size = list.GetSize();
    if (index < 0 || index >= size)
        return nullptr;
    CRefPersistentObject** items = list.GetData();
    CRefPersistentObject* taken = items[index];
    // Moves bare pointers without touching reference counts and keeps the order. Taking index 0 of
    // A, B, C gives B, C, C, then B, C, null, then B, C.
    std::memmove(static_cast<void*>(items + index), static_cast<const void*>(items + index + 1),
                 sizeof(*items) * size_t(size - index - 1));
    items[size - 1] = nullptr; // the twin of the moved last entry: dropped without a release
    list.SetSize(size - 1, -1, false);
    NoteSightChange();
    return taken;
}

void RemoveSectorListEntry(CObjectArray& list, int32_t index)
{
    // Released once the list holds together, since the release may run code that walks lists again.
    ReleaseRef(TakeSectorListEntry(list, index));
}

void DeleteSectorList(int sx, int sy)
{
    if (!CSectorListGrid::Contains(sx, sy))
        return;
    CObjectArray*& slot = SectorGrid.At(sx, sy);
    CObjectArray* list = slot;
    // The slot is emptied before the delete, so code run by the releases finds no list instead of
    // one being destroyed.
    slot = nullptr;
    delete list;
    NoteSightChange();
}

void ClearSectorGrid()
{
    for (int sy = 0; sy < kSectorGridSize; ++sy)
        for (int sx = 0; sx < kSectorGridSize; ++sx)
            DeleteSectorList(sx, sy);
}

int SectorGridAdd(CGameObject* object, int sx, int sy)
{
    if (!object)
        return 0;
    SectorFromObject(object, sx, sy);
    if (!CSectorListGrid::Contains(sx, sy))
        return 0;
    CObjectArray*& slot = SectorGrid.At(sx, sy);
    if (!slot)
        slot = new CObjectArray;
    // Duplicates are not checked: an object added twice has two entries, and one removal takes out
    // only one.
    slot->Add(object);
    NoteSightChange();
    return 1;
}

int SectorGridRemove(CGameObject* object, int sx, int sy)
{
    if (!object)
        return 0;
    SectorFromObject(object, sx, sy);
    if (FindAndRemove(object, sx, sy))
        return 1;
    // The object may have moved since it was registered, so sectors up to two away are tried. An
    // entry farther off stays in its list and the answer is 0.
    for (int y = sy - 2; y <= sy + 2; ++y) {
        if (y < 0 || y >= kSectorGridSize)
            continue;
        for (int x = sx - 2; x <= sx + 2; ++x)
            if (x >= 0 && x < kSectorGridSize && FindAndRemove(object, x, y))
                return 1;
    }
    return 0;
}

uint16_t NextVehicleStamp()
{
    // Steps of 2 from 0xFFFE or 0xFFFF would wrap, so the count restarts first. Old stamps are
    // cleared because a leftover one could equal a new value and make a vehicle look already
    // visited.
    if (vehicleStamp > 0xFFFD) {
        for (int sy = 0; sy < kSectorGridSize; ++sy)
            for (int sx = 0; sx < kSectorGridSize; ++sx)
                ForEachInSector(sx, sy, [](CGameObject* object) {
                    if (!object->holder && IsKindOf(object->GetClassId(), kKindVehicle))
                        ClearVehicleStamp(*object);
                    return true;
                });
        vehicleStamp = 1;
    } else {
        vehicleStamp = uint16_t(vehicleStamp + 2);
    }
    return vehicleStamp;
}

uint16_t GetVehicleStampValue()
{
    return vehicleStamp;
}

void SetVehicleStampValue(uint16_t value)
{
    // Sets the counter alone; stamps already on vehicles are left as they are.
    vehicleStamp = value;
}

void InitWorldGrids()
{
    // Only the sector lists are emptied here. The cell grids are zero at program start as globals,
    // and a later call leaves their contents alone.
    ClearSectorGrid();
    PrepareVehicleCellMemo();
}

void DoneWorldGrids()
{
    // The grid holds plain pointers, so the lists must be deleted explicitly.
    ClearSectorGrid();
}
