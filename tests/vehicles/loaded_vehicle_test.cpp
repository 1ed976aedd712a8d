// A vehicle read back from a saved game registers itself again: its cells on the grid, its side's list and
// its name, none of which the save holds.
#include "fixtures/building_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace loaded_vehicle_test {

// Builds the parameter text for the single type both tests create. Only words 14 and 31 to 38 are
// set here. The record name has to stay "Truck", since both tests look the type up by it.
std::string TruckType()
{
    std::map<int, std::string> words = {{14, "200"}, {38, "0"}};
    for (int w = 31; w <= 37; ++w)
        words[w] = "40";
    return "class 1 1\nrecord \"Truck\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Truck", words);
}

class LoadedVehicle : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        // Follows the base set-up, and runs before either test starts its session, so the type is
        // known when the truck is created and when it is loaded.
        InstallBuildingTestDatabase({}, TruckType());
    }

    static int32_t Occupancy(int32_t x, int32_t y) { return CellOccupancy(CellGrid.Get(x, y), 0); }

    // Searches the unit list of player 0 and not the grid, so a hit also proves that the vehicle
    // is in its side's list. Positions count 256 to a cell: x = 7808 gives 7808 >> 8 = 30. Returns
    // the first match, or null when there is no part, no list or no vehicle on that cell.
    static CVehicle* VehicleAt(int32_t x, int32_t y)
    {
        CWorldPlayer* part = GetSessionTables().players[0]->GetWorldPlayer(0);
        if (part && part->units)
            for (CRefPersistentObject* unit : *part->units)
                if (auto* vehicle = dynamic_cast<CVehicle*>(unit))
                    if ((vehicle->position.x >> 8) == x && (vehicle->position.y >> 8) == y)
                        return vehicle;
        return nullptr;
    }
};

TEST_F(LoadedVehicle, ItsCellsListAndNameComeBackAfterALoad)
{
    StartSession();
    auto* truck =
        dynamic_cast<CVehicle*>(CreateObjectOfType(ParDatabase().FindId("Truck"), first->GetWorldPlayer(0), true));
    ASSERT_NE(truck, nullptr);
    ASSERT_EQ(truck->MoveToCell(30, 30, 0, 64, 1), 1);
    truck->Release();
    // With the name emptied before the save, a name found after the load must have been given by
    // the load.
    truck->SetName(CString());
    ASSERT_EQ(Occupancy(30, 30), 2);
    ASSERT_EQ(VehicleAt(30, 30), truck);
    ASSERT_EQ(SaveGame(MakeSaveFileName(40).c_str(), "Truck", 0), 1);

    // The grid is the world's: a load starts from a clean one.
    CellGrid.At(30, 30) = WithCellOccupancy(CellGrid.Get(30, 30), 0, 0);
    ASSERT_EQ(LoadGame(MakeSaveFileName(40).c_str(), 0), 1);
    // The loaded vehicle is looked up afresh by its cell; the pointer from before the load is not
    // used again.
    CVehicle* loaded = VehicleAt(30, 30);
    ASSERT_NE(loaded, nullptr) << "in its side's unit list";
    // The cell was set to 0 before the load, so this 2 cannot be left over from the truck that was
    // saved.
    EXPECT_EQ(Occupancy(30, 30), 2) << "a standing vehicle holds its cell";
    EXPECT_FALSE(loaded->GetName().IsEmpty()) << "a save without a name gets the type's";
}

// The route regions of a vehicle as "layer/column,row/label".
std::string RouteOf(const CVehicle& vehicle)
{
    // Regions are described by value because the load rebuilds them, which rules out comparing
    // pointers. Layer 0, column 1, row 2 and label 3 give "0/1,2/3 ".
    std::string text;
    for (const CPathRegion* region : vehicle.routeRegions)
        text += std::to_string(region->GetLayer()) + "/" + std::to_string(region->GetBlockColumn()) + "," +
                std::to_string(region->GetBlockRow()) + "/" + std::to_string(region->label) + " ";
    return text;
}

TEST_F(LoadedVehicle, AMovingVehicleKeepsItsWholeRouteAcrossASave)
{
    StartSession();
    auto* truck =
        dynamic_cast<CVehicle*>(CreateObjectOfType(ParDatabase().FindId("Truck"), first->GetWorldPlayer(0), true));
    ASSERT_NE(truck, nullptr);
    ASSERT_EQ(truck->MoveToCell(8, 52, 0, 64, 1), 1);
    truck->Release();
    // The goal lies 46 columns and 42 rows from the start, far enough for the truck to be still on
    // its way after the 60 ticks below.
    truck->SetMoveGoal(54, 10, 0, 255, 0, -1);
    truck->SetState(kVehicleStateMoving);
    for (int tick = 0; tick < 60; ++tick) {
        // The test drives the truck by hand, so it has to advance the session's tick itself before
        // each update.
        ++GetSessionTables().tickCounter;
        truck->Update();
    }
    ASSERT_TRUE(truck->flags & kVehicleMoving);
    ASSERT_GE(truck->routeRegions.GetSize(), 2) << "the route crosses blocks";
    // The top five bits of the 64-bit queue hold the number of steps: 0x1800000000000009 >> 59 is
    // 3. These checks make sure there is a real route to compare, as an empty one would match
    // trivially.
    ASSERT_GE(truck->pathQueue >> 59, 2u) << "more than one step queued";
    // Everything to be compared is copied out before the save, since the load replaces the truck.
    const int32_t x = truck->position.x >> 8, y = truck->position.y >> 8;
    const uint64_t path = truck->pathQueue, saved = truck->savedPathQueue;
    const std::string route = RouteOf(*truck);
    ASSERT_EQ(SaveGame(MakeSaveFileName(41).c_str(), "Moving", 0), 1);

    CellGrid.At(x, y) = WithCellOccupancy(CellGrid.Get(x, y), 0, 0);
    ASSERT_EQ(LoadGame(MakeSaveFileName(41).c_str(), 0), 1);
    CVehicle* loaded = VehicleAt(x, y);
    ASSERT_NE(loaded, nullptr);
    // Planned anew it could take another way than the game saved.
    EXPECT_EQ(loaded->pathQueue, path);
    EXPECT_EQ(loaded->savedPathQueue, saved);
    EXPECT_EQ(RouteOf(*loaded), route);
    for (const CPathRegion* region : loaded->routeRegions)
        EXPECT_TRUE(region->IsValid()) << "the regions of the map rebuilt at the load";
}

} // namespace
