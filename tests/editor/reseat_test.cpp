/*
 * Checks that objects standing on a map are put back at the right height after the ground or the
 * liquid under them changes, and that structures keep their cells closed. The tests write the
 * global grids directly, which leaves the objects' heights stale, then run an editor function and
 * compare. Objects on the surface are expected to follow, those on the tunnel level to stay. The
 * map space is set up before the world and the objects, and the objects are released while both
 * still exist.
 */
#include "editor/editor.h"
#include "fixtures/map_fixture.h"
#include "fixtures/object_fixture.h"
#include "fixtures/par_fixture.h"
#include "foundation/console.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "scene/mesh.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <memory>

namespace reseat_test {

// Types are told apart by few parameters. Boat, Hover and Truck share class and parameters except
// number 38: 16, 8 and none. Pier is Stone with 21 added, Buoy is Stone with 20 added, so a
// difference in how they settle comes from that one value.
std::string ReseatTypes()
{
    std::string s = "class 0 6\n";
    s += "record \"Hut\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Hut", {{14, "10"}});
    s += "record \"Stone\"\n" + ParTypeWords(0x201, 24, "Meshes\\Stone", {{14, "10"}});
    s += "record \"Pier\"\n" + ParTypeWords(0x201, 24, "Meshes\\Pier", {{14, "10"}, {21, "256"}});
    s += "record \"Boat\"\n" +
         ParTypeWords(0x10C00101, 49, "Meshes\\Boat",
                      {{38, "16"}, {31, "40"}, {32, "40"}, {33, "40"}, {34, "40"}, {35, "40"}, {36, "40"}, {37, "40"}});
    s += "record \"Hover\"\n" +
         ParTypeWords(0x10C00101, 49, "Meshes\\Hover",
                      {{38, "8"}, {31, "40"}, {32, "40"}, {33, "40"}, {34, "40"}, {35, "40"}, {36, "40"}, {37, "40"}});
    s += "record \"Truck\"\n" +
         ParTypeWords(0x10C00101, 49, "Meshes\\Truck",
                      {{31, "40"}, {32, "40"}, {33, "40"}, {34, "40"}, {35, "40"}, {36, "40"}, {37, "40"}});
    s += "record \"Wall\"\n" + ParTypeWords(0x201, 24, "Meshes\\Wall", {{14, "10"}});
    s += "record \"Buoy\"\n" + ParTypeWords(0x201, 24, "Meshes\\Buoy", {{14, "10"}, {20, "2"}});
    return s;
}

// Returns a reference the caller must release. The check is an EXPECT because ASSERT cannot be
// used in a function that returns a value, so a failed creation comes back as null. Layer 1 is the
// tunnel level.
CMapObject* Place(const char* type, int x, int y, int layer = 0)
{
    CMapObject* object = dynamic_cast<CMapObject*>(CreateObjectByType(ParDatabase().FindId(type)));
    EXPECT_NE(object, nullptr) << type;
    if (object)
        object->MoveToCell(x, y, layer, 0, 1);
    return object;
}

// A building standing on two by two cells from its own.
CMapObject* PlaceHut(int x, int y)
{
    CMapObject* hut = dynamic_cast<CMapObject*>(CreateObjectByType(ParDatabase().FindId("Hut")));
    if (hut) {
        hut->singleCell = 0;
        // The mask has two neighbouring bits set in each of two neighbouring groups of four, which
        // makes the two by two body. It is set before the move so that the hut is already that
        // size when it is put on the map.
        hut->mesh->footprint[0] = 0xCC00;
        hut->MoveToCell(x, y, 0, 0, 1);
    }
    return hut;
}

TEST(ReseatObjects, ObjectsFollowTheGroundAndBuildingsLevelIt)
{
    ScopedMapSpace map;
    InstallTestWorld(ReseatTypes());
    std::unique_ptr<CWorld> world(MakeCurrentWorld(0, 0, 64, 64));
    CMapObject* hut = PlaceHut(20, 20);
    ASSERT_NE(hut, nullptr);
    CMapObject* stone = Place("Stone", 30, 30);
    CMapObject* pier = Place("Pier", 32, 30);
    CMapObject* boat = Place("Boat", 34, 30);
    CMapObject* hover = Place("Hover", 36, 30);
    CMapObject* truck = Place("Truck", 38, 30);
    CellGrid.At(40, 30) |= 1u << 19; // the tunnel level lies under this cell
    CMapObject* tunnelTruck = Place("Truck", 40, 30, 1);
    CMapObject* farTruck = Place("Truck", 50, 30);
    // Kept from before the ground changes, to show later that these two did not move.
    const uint16_t tunnelZ = tunnelTruck->position.z, farZ = farTruck->position.z;
    CMapObject* edgeTruck = Place("Truck", 41, 30); // in the last, partial sector of the grown rectangle

    // The ground rises 10 a point eastward; soil with the variation bit under the hut becomes plain class 3.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            HeightGrid.At(x, y) = uint16_t(2048 + 10 * x);
            FloorGrid.At(0, x, y) = uint16_t(2048 + 10 * x);
            TerrainGrid.At(x, y) = 0x0D;
        }
    // The upper three bits are set on purpose: the boat must end at 2500, so they may not leak
    // into the height. The hover's liquid of 1000 lies below its ground of 2413, so the ground
    // wins there.
    LiquidGrid.At(34, 30) = uint16_t(0xE000 | 2500);
    LiquidGrid.At(36, 30) = 1000;

    const uint16_t pierZ = pier->position.z;
    int x0 = 19, y0 = 19, x1 = 41, y1 = 31;
    // The rectangle goes in and comes back widened through the same four variables. The result is
    // 1 here, where a building is levelled, and 0 below, where there is none.
    EXPECT_EQ(EditorReseatObjects(*world, x0, y0, x1, y1), 1);
    // The footprint's corner points take the mean of its cells' corners: (2 x (9012 + 9052)) / 16.
    for (int y = 20; y <= 22; ++y)
        for (int x = 20; x <= 22; ++x) {
            // Points 20, 21 and 22 stood at 2248, 2258 and 2268. The cell at 20 has two corners of
            // 2248 and two of 2258, together 9012; the cell at 21 gives 9052. Two by two cells
            // have three by three points, all set to the mean.
            EXPECT_EQ(HeightGrid.Get(x, y), 2258) << x << "," << y;
            EXPECT_EQ(FloorGrid.Get(0, x, y), 2258);
            EXPECT_EQ(TerrainGrid.Get(x, y), 0x0B);
        }
    // The first point east of the footprint keeps its slope and its soil.
    EXPECT_EQ(HeightGrid.Get(23, 20), 2048 + 230);
    EXPECT_EQ(TerrainGrid.Get(23, 20), 0x0D);
    EXPECT_EQ(hut->position.z, 2258);
    // Cell 30 lies between points at 2348 and 2358, so its centre is at 2353.
    EXPECT_EQ(stone->position.z, 2048 + 305) << "the ground at the cell's centre";
    EXPECT_EQ(pier->position.z, pierZ) << "a pier stays where it was put";
    EXPECT_EQ(boat->position.z, 2500) << "floats on the liquid even where the ground is higher";
    EXPECT_EQ(hover->position.z, 2048 + 365) << "the higher of ground and liquid";
    EXPECT_EQ(truck->position.z, 2048 + 385);
    // The top three bits of z hold the level, so a tunnel object's z is not a plain height.
    EXPECT_EQ(tunnelTruck->position.z >> 13, 1);
    EXPECT_EQ(tunnelTruck->position.z, tunnelZ) << "the tunnel level is not moved";
    EXPECT_EQ(farTruck->position.z, farZ) << "outside the rectangle";
    EXPECT_EQ(edgeTruck->position.z, 2048 + 415);
    // A levelled building widens the rectangle to whole sectors and one more on each side.
    EXPECT_EQ(x0, 12);
    EXPECT_EQ(y0, 12);
    EXPECT_EQ(x1, 44);
    EXPECT_EQ(y1, 36);

    // Without a building nothing is levelled and the rectangle is only grown by one cell.
    x0 = 29, y0 = 29, x1 = 31, y1 = 31;
    EXPECT_EQ(EditorReseatObjects(*world, x0, y0, x1, y1), 0);
    EXPECT_EQ(x0, 28);
    EXPECT_EQ(x1, 32);
    // A rectangle reaching past the world is cut to its edges after growing: -5 becomes 0 and 100
    // becomes 64.
    x0 = -5, y0 = 60, x1 = 100, y1 = 100;
    EditorReseatObjects(*world, x0, y0, x1, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 64);
    EXPECT_EQ(y1, 64);

    for (CMapObject* object : {hut, stone, pier, boat, hover, truck, tunnelTruck, farTruck, edgeTruck})
        object->Release();
}

TEST(ReseatObjects, StructuresKeepTheirCellsClosedThroughTheDerivation)
{
    // The passages open every edge the ground allows; a wall standing on the ground closes its cell again.
    ScopedMapSpace map;
    InstallTestWorld(ReseatTypes());
    std::unique_ptr<CWorld> world(MakeCurrentWorld(0, 0, 64, 64));
    world->border = 2;
    EXPECT_EQ(ComputeTerrainCells(*world, 0, 0, 64, 64, 0), 1);
    // These four bits are the cell's passages, one for each edge; all set means open on every
    // side.
    EXPECT_EQ(CellGrid.Get(30, 30) & 0xF0, 0xF0u);
    CMapObject* wall = Place("Wall", 30, 30);
    ASSERT_NE(wall, nullptr);
    // Only the cells around the wall are derived again, so the cell at 25,25 keeps the passages
    // from the first run.
    EXPECT_EQ(ComputeTerrainCells(*world, 28, 28, 33, 33, 0), 1);
    EXPECT_EQ(CellGrid.Get(30, 30) & 0xF0, 0u);
    EXPECT_EQ(CellGrid.Get(25, 25) & 0xF0, 0xF0u);
    // A result of 0 means no cell changed: deriving the whole map with the wall in place gives the
    // same cells again.
    EXPECT_EQ(ComputeTerrainCells(*world, 0, 0, 64, 64, 0), 0) << "the wall's edges stay as they were";
    EXPECT_EQ(CellGrid.Get(30, 30) & 0xF0, 0u);
    wall->Release();
}

TEST(ReseatObjects, FittingTheHeightsShiftsSurfaceObjects)
{
    ScopedMapSpace map(1000);
    InstallTestWorld(ReseatTypes());
    std::unique_ptr<CWorld> world(MakeCurrentWorld(0, 0, 64, 64));
    // One point at 2000 over ground of 1000 gives the map a range of heights to fit.
    HeightGrid.At(10, 10) = 2000;
    CMapObject* truck = Place("Truck", 30, 30);
    CMapObject* boat = Place("Boat", 34, 30);
    CMapObject* tunnelTruck = Place("Truck", 40, 30, 1);
    ASSERT_TRUE(truck && boat && tunnelTruck);
    // Set after the boat was placed, so its old z knows nothing of this liquid. The expected 3743
    // can only come from the shifted liquid, not from adding the shift to the old z.
    LiquidGrid.At(34, 30) = 1500;
    const int truckZ = truck->position.z, tunnelZ = tunnelTruck->position.z;
    EXPECT_EQ(EditorFitHeightRange(*world, 1), 1);
    // free 4951, shift 2475 - 1000 + 768; the liquid moves along.
    EXPECT_EQ(HeightGrid.Get(20, 20), 1000 + 2243);
    EXPECT_EQ(truck->position.z, truckZ + 2243);
    EXPECT_EQ(boat->position.z, 1500 + 2243) << "a boat takes the liquid level of its cell";
    EXPECT_EQ(tunnelTruck->position.z, tunnelZ) << "the tunnel level stays";
    truck->Release();
    boat->Release();
    tunnelTruck->Release();
}

TEST(ReseatObjects, TheTerrainRefreshSettlesFloatingObjectsOnTheNewGround)
{
    // Without a reseat (only the tiles redone), an object hovering over the ground still follows the heights.
    ScopedMapSpace map;
    InstallTestWorld(ReseatTypes());
    std::unique_ptr<CWorld> world(MakeCurrentWorld(0, 0, 64, 64));
    world->border = 2;
    CMapObject* buoy = Place("Buoy", 30, 30);
    CMapObject* farBuoy = Place("Buoy", 50, 30);
    ASSERT_TRUE(buoy && farBuoy);
    const int farZ = farBuoy->position.z;
    // The raised points reach one beyond the refreshed rectangle on each side, so the ground
    // around the buoy's cell is flat.
    for (int y = 28; y < 34; ++y)
        for (int x = 28; x < 34; ++x)
            HeightGrid.At(x, y) = 2548;
    EditorUpdateTerrainRect(*world, 29, 29, 32, 32, kUpdateTiles);
    // The buoy hovers 64 above the ground, hence 2612.
    EXPECT_EQ(buoy->position.z, 2548 + 64);
    EXPECT_EQ(farBuoy->position.z, farZ) << "outside the rectangle";
    buoy->Release();
    farBuoy->Release();
}

TEST(ReseatObjects, RepairingBuildingsPutsEverySurfaceObjectOnTheGroundOnce)
{
    ScopedMapSpace map;
    InstallTestWorld(ReseatTypes());
    std::unique_ptr<CWorld> world(MakeCurrentWorld(0, 0, 64, 64));
    CMapObject* hut = PlaceHut(15, 15); // across four sectors
    ASSERT_NE(hut, nullptr);
    CMapObject* stone = Place("Stone", 30, 30);
    CMapObject* tunnelTruck = Place("Truck", 40, 30, 1);
    ASSERT_TRUE(stone && tunnelTruck);
    // An angle other than zero, so that a repair which reset the angles would show.
    stone->orientation[0] = 64;
    const uint16_t tunnelZ = tunnelTruck->position.z;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = uint16_t(3000 + 10 * x);

    // Counts the hut and the stone. The hut touches four sectors but counts once, and the truck in
    // the tunnel is left out.
    EXPECT_EQ(EditorRepairBuildings(*world), 2);
    EXPECT_EQ(stone->position.z, 3000 + 305);
    EXPECT_EQ(stone->orientation[0], 64) << "the angles stay";
    CPoint3 under = hut->position;
    EXPECT_EQ(hut->position.z, GetTerrainHeight(under));
    EXPECT_EQ(tunnelTruck->position.z, tunnelZ);
    // All four corners of the stone's cell get the same height, so its centre is exactly 2500.
    HeightGrid.At(30, 30) = HeightGrid.At(31, 30) = HeightGrid.At(30, 31) = HeightGrid.At(31, 31) = 2500;
    // The command is given no world, so it works on the one made current above.
    TheConsole().Execute("Editor.RepairBuildings");
    EXPECT_EQ(stone->position.z, 2500) << "through the console";
    for (CMapObject* object : {hut, stone, tunnelTruck})
        object->Release();
}

} // namespace reseat_test
