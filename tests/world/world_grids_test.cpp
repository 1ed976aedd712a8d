/*
 * Pins down the behaviour of the global map grids: reads and writes past their edges, packed cell
 * words, heights interpolated between corners, lists that register objects by sector, vehicle
 * stamps and the byte layout of saved points. Tests that touch the grids open a ScopedMapSpace
 * first, since the grids outlive a test. Positions count 256 units to a cell and 1024 to a sector,
 * so a sector is four cells wide. Objects are reference counted, and a sector list holds a
 * reference beside the test's own.
 */
#include "fixtures/map_fixture.h"
#include "foundation/memory_stream.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "vehicles/vehicle_services.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace world_grids_test {

// A live map object that stands nowhere in particular; the sector lists hold it by reference.
CMapObject* NewObject(int x, int y)
{
    // The object starts with one reference, which the caller gives back with Release. Coordinates
    // are cut to 16 bits, so 65535 is the largest that survives.
    CMapObject* object = new CMapObject;
    EXPECT_TRUE(object->InitFromType(-1));
    object->position = CPoint3{uint16_t(x), uint16_t(y), 0};
    return object;
}

TEST(WorldGrids, CellsBeyondTheMapSpaceReadAsBorderAndTakeNoWrites)
{
    ScopedMapSpace map;
    EXPECT_EQ(CellGrid.Get(-1, 0), uint32_t(kCellOutsideWord));
    EXPECT_EQ(CellKind(CellGrid.Get(256, 10)), kKindBorder);
    CellGrid.At(256, 3) = 0x12345678;
    EXPECT_EQ(CellGrid.Get(256, 3), uint32_t(kCellOutsideWord));
    EXPECT_EQ(CellGrid.At(0, 256), uint32_t(kCellOutsideWord)) << "the scratch cell is reset at every access";
    EXPECT_EQ(FloorGrid.Get(2, 5, 5), kBorderFloor) << "there is no layer 2";
    FloorGrid.At(7, 5, 5) = 1;
    EXPECT_EQ(FloorGrid.Get(0, 5, 5), 2048);
    EXPECT_EQ(HeightGrid.Get(300, 300), 2048);
    EXPECT_EQ(SectorGrid.Get(64, 0), nullptr);
}

TEST(WorldGrids, CellWordFieldsKeepTheirBits)
{
    uint32_t word = 0;
    // Occupancy takes three bits a layer, from bit 12 for layer 0 and bit 15 for layer 1, so 7
    // fills its field. Layer 1's mark fills bits 27 to 31, and the kind sits at the bottom of the
    // word.
    word = WithCellOccupancy(word, 0, 4);
    word = WithCellOccupancy(word, 1, 7);
    word = WithCellMark(word, 1, 31);
    word |= CellEdgeBit(1, kEdgeNorthEast) | CellEdgeBit(0, kEdgeWest) | 9;
    EXPECT_EQ(word, (4u << 12) | (7u << 15) | (31u << 27) | (1u << 11) | (1u << 5) | 9u);
    EXPECT_EQ(CellOccupancy(word, 0), 4);
    EXPECT_EQ(CellOccupancy(word, 1), 7);
    EXPECT_EQ(CellMark(word, 0), 0);
    EXPECT_EQ(CellMark(word, 1), 31);
    EXPECT_EQ(CellKind(word), 9);
    // Directions 0 to 3 and 4 to 7 form two rings of four; the opposite lies two steps on in the
    // same ring, so 3 wraps to 1 and 7 to 5.
    EXPECT_EQ(OppositeDirection(0), 2);
    EXPECT_EQ(OppositeDirection(3), 1);
    EXPECT_EQ(OppositeDirection(4), 6);
    EXPECT_EQ(OppositeDirection(7), 5);
    EXPECT_TRUE(KindSuitsMovement(kMoveGround, 7));
    EXPECT_FALSE(KindSuitsMovement(kMoveGround, 8));
    EXPECT_TRUE(KindSuitsMovement(kMoveAmphibious, 10));
    EXPECT_FALSE(KindSuitsMovement(kMoveWater, 5));
    EXPECT_FALSE(KindSuitsMovement(kMoveAmphibious, 11));
    EXPECT_FALSE(KindSuitsMovement(3, 0));
}

TEST(WorldGrids, TallCellsShareBytesByPairs)
{
    ScopedMapSpace map;
    SetTallNibble(10, 3, 5);
    SetTallNibble(11, 3, 9);
    // Two cells share a byte, so a row of 256 takes 128 bytes and column 10 lands in byte 5. The
    // even column is the high nibble: 5 and 9 give 0x59.
    EXPECT_EQ(TallGrid[3 * 128 + 5], 0x59);
    EXPECT_EQ(GetTallNibble(10, 3), 5);
    EXPECT_EQ(GetTallNibble(11, 3), 9);
    SetTallNibble(10, 3, 0);
    EXPECT_EQ(TallGrid[3 * 128 + 5], 0x09);
    SetTallNibble(256, 0, 3); // ignored
    EXPECT_EQ(GetTallNibble(-1, 0), 0);
}

TEST(WorldGrids, TerrainHeightIsBilinearInTheCornerHeights)
{
    ScopedMapSpace map;
    HeightGrid.At(10, 20) = 0;
    HeightGrid.At(11, 20) = 256;
    HeightGrid.At(10, 21) = 0;
    HeightGrid.At(11, 21) = 256;
    CPoint3 middle{10 * 256 + 128, 20 * 256 + 128, 0};
    EXPECT_EQ(GetTerrainHeight(middle), 128);
    EXPECT_EQ(middle.z, 128);
    CPoint3 corner{11 * 256, 21 * 256, 0};
    EXPECT_EQ(GetTerrainHeight(corner), 256);
    // The ground rises only along x, so 64 of 256 across gives 64 * 256 / 256 = 64 and the 200
    // along y has no effect.
    CPoint3 quarter{10 * 256 + 64, 20 * 256 + 200, 0};
    EXPECT_EQ(GetTerrainHeight(quarter), 64);

    // A point on layer 1 stands on 2048 and keeps its layer bits.
    CPoint3 below{10 * 256 + 128, 20 * 256 + 128, 8192 + 77};
    EXPECT_EQ(GetTerrainHeight(below), 2048);
    EXPECT_EQ(below.z, 8192 | 0x800);

    // The last row and column read their far corners clamped to the grid.
    HeightGrid.At(255, 255) = 3000;
    // Cell 255 has no neighbour at 256, so the four corners are one and the same cell and 3000
    // comes out whatever the fractions.
    CPoint3 last{255 * 256 + 255, 255 * 256 + 255, 0};
    EXPECT_EQ(GetTerrainHeight(last), 3000);
    HeightGrid.At(255, 100) = 1000;
    HeightGrid.At(255, 101) = 1000;
    CPoint3 edge{255 * 256 + 100, 100 * 256 + 10, 0};
    EXPECT_EQ(GetTerrainHeight(edge), 1000);
}

TEST(WorldGrids, LiquidHeightUsesTheLow13BitsAndStoresAllOfZ)
{
    ScopedMapSpace map;
    for (int y = 4; y <= 5; ++y)
        for (int x = 4; x <= 5; ++x)
            LiquidGrid.At(x, y) = uint16_t(0xE000 | 2100);
    // The corners carry extra bits above the low 13, and 0xE000 | 2100 masked with 0x1FFF leaves
    // 2100. Unlike the terrain query, this one drops the layer's 8192 from z.
    CPoint3 point{4 * 256 + 30, 4 * 256 + 90, 8192};
    EXPECT_EQ(GetLiquidHeight(point), 2100);
    EXPECT_EQ(point.z, 2100);
}

TEST(WorldGrids, SectorListsAreMadeOnFirstUseAndFreedWhenEmptied)
{
    ScopedMapSpace map;
    CMapObject* object = NewObject(10 * 1024 + 5, 20 * 1024 + 7);
    // Passing -1, -1 takes the sector from the position: 10 * 1024 + 5 falls in column 10.
    EXPECT_EQ(SectorGridAdd(object, -1, -1), 1);
    ASSERT_NE(SectorGrid.Get(10, 20), nullptr);
    EXPECT_EQ(SectorGrid.Get(10, 20)->GetSize(), 1);
    EXPECT_EQ(object->refCount, 2);
    EXPECT_EQ(SectorGridAdd(object, 64, 0), 0) << "no sector beyond the grid";
    EXPECT_EQ(SectorGridRemove(object, -1, -1), 1);
    EXPECT_EQ(SectorGrid.Get(10, 20), nullptr);
    EXPECT_EQ(object->refCount, 1);
    EXPECT_EQ(SectorGridRemove(object, -1, -1), 0);
    object->Release();
}

TEST(WorldGrids, RemovalSearchesTheFiveByFiveSectorsAround)
{
    // The search reaches two sectors each way from its centre. From column 32 it covers 30 to 34
    // and finds the entry; from 33 it starts at 31 and misses it.
    ScopedMapSpace map;
    CMapObject* object = NewObject(0, 0);
    SectorGridAdd(object, 30, 30);
    object->position = CPoint3{32 * 1024, 28 * 1024, 0}; // moved two sectors away without re-registering
    EXPECT_EQ(SectorGridRemove(object, -1, -1), 1);
    EXPECT_EQ(SectorGrid.Get(30, 30), nullptr);

    SectorGridAdd(object, 30, 30);
    object->position = CPoint3{33 * 1024, 30 * 1024, 0}; // three away: not found
    EXPECT_EQ(SectorGridRemove(object, -1, -1), 0);
    ASSERT_NE(SectorGrid.Get(30, 30), nullptr);
    EXPECT_EQ(SectorGridRemove(object, 30, 30), 1);

    // At the map's edge the walk looks at no sector outside the grid.
    object->position = CPoint3{63 * 1024 + 1, 63 * 1024 + 1, 0};
    SectorGridAdd(object, 62, 61);
    EXPECT_EQ(SectorGridRemove(object, 63, 63), 1);
    EXPECT_EQ(SectorGridRemove(object, 63, 63), 0);
    object->Release();
}

TEST(WorldGrids, DeadEntriesAreTrimmedByTheWalksThatMeetThem)
{
    ScopedMapSpace map;
    CMapObject* dead = NewObject(5 * 1024, 5 * 1024);
    CMapObject* live = NewObject(5 * 1024, 5 * 1024);
    SectorGridAdd(dead, -1, -1);
    SectorGridAdd(live, -1, -1);
    // Without this flag the lists treat the object as dead. Once a walk trims the entry its last
    // reference goes, so the pointer must not be used again until reassigned.
    dead->flags &= ~kObjectInitialized;
    dead->Release(); // the list holds the last reference
    EXPECT_EQ(SectorGridRemove(live, -1, -1), 1);
    EXPECT_EQ(SectorGrid.Get(5, 5), nullptr) << "the dead entry went on the way, the live one emptied the list";

    // A list emptied by dead entries alone stays in place.
    CMapObject* other = NewObject(5 * 1024, 5 * 1024);
    dead = NewObject(5 * 1024, 5 * 1024);
    SectorGridAdd(dead, -1, -1);
    dead->flags &= ~kObjectInitialized;
    dead->Release();
    EXPECT_EQ(SectorGridRemove(other, -1, -1), 0);
    ASSERT_NE(SectorGrid.Get(5, 5), nullptr);
    EXPECT_EQ(SectorGrid.Get(5, 5)->GetSize(), 0);

    int visited = 0;
    SectorGridAdd(live, -1, -1);
    EXPECT_TRUE(ForEachInSector(5, 5, [&](CGameObject* object) {
        EXPECT_EQ(object, live);
        ++visited;
        return true;
    }));
    EXPECT_EQ(visited, 1);
    SectorGridRemove(live, -1, -1);
    live->Release();
    other->Release();
}

// Function-static storage lets the clearStamp lambda, which captures nothing, record its calls. It
// outlives the test and must be emptied before use.
std::vector<CGameObject*>& Cleared()
{
    static std::vector<CGameObject*> cleared;
    return cleared;
}

TEST(WorldGrids, VehicleStampsWrapByClearingEveryVehicle)
{
    ScopedMapSpace map;
    VehicleReaders readers;
    readers.clearStamp = [](CGameObject& vehicle) { Cleared().push_back(&vehicle); };
    SetVehicleReaders(readers);
    Cleared().clear();
    CMapObject* vehicle = new CMapObject;
    ASSERT_TRUE(vehicle->InitFromType(-1));
    // Reports the vehicle class id, so the clearing pass picks the truck and passes over the plain
    // map object registered beside it.
    class CVehicleLike : public CMapObject
    {
    public:
        uint32_t GetClassId() const override { return kKindVehicle; }
    };
    CVehicleLike* truck = new CVehicleLike;
    ASSERT_TRUE(truck->InitFromType(-1));
    SectorGridAdd(vehicle, 1, 1);
    SectorGridAdd(truck, 2, 60);

    uint16_t value = 0;
    // Stamps go up by two: 32767 calls from 0 reach 65534. One more would overflow 16 bits, so the
    // vehicles are cleared and counting restarts at 1, then runs through odd values.
    for (int call = 1; call <= 32767; ++call)
        value = NextVehicleStamp();
    EXPECT_EQ(value, 0xFFFE);
    EXPECT_TRUE(Cleared().empty());
    EXPECT_EQ(NextVehicleStamp(), 1);
    ASSERT_EQ(Cleared().size(), 1u);
    EXPECT_EQ(Cleared()[0], truck);
    EXPECT_EQ(NextVehicleStamp(), 3);
    SetVehicleStampValue(0xFFFF);
    EXPECT_EQ(NextVehicleStamp(), 1);
    EXPECT_EQ(Cleared().size(), 2u);

    SetVehicleReaders(VehicleReaders());
    ClearSectorGrid();
    vehicle->Release();
    truck->Release();
}

} // namespace

namespace world_grids_test {

TEST(WorldGrids, PointArraysStreamThreeWordsAnEntry)
{
    CPoint3Array points;
    points.Add(CPoint3{1, 2, 3});
    points.Add(CPoint3{0xFFFF, 0x8000, 7});
    void* block = nullptr;
    int32_t size = 0;
    {
        // The scope ends the writer before block and size are read. The buffer then belongs to the
        // test, which releases it with std::free.
        CMemoryStream out(&block, &size, kStreamWrite);
        EXPECT_TRUE(points.Save(out));
    }
    // Eight bytes come before the entries, and an entry is three 16-bit words, so two take 12. The
    // second starts at byte 14, low byte first.
    ASSERT_EQ(size, 8 + 12);
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(bytes[14] | bytes[15] << 8, 0xFFFF);
    CPoint3Array back;
    {
        CMemoryStream in(&block, &size, kStreamRead);
        EXPECT_TRUE(back.Load(in));
    }
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[1], (CPoint3{0xFFFF, 0x8000, 7}));
    std::free(block);
}

} // namespace
