/*
 * Takes buildings through their stages on the map: entering, linking, attaching add-ons, falling,
 * being destroyed and forgetting a world. The tests get buildings from the fixture's Place or
 * Make, drive them by direct calls and read the outcome from their fields, the owner's building
 * list and the shared grids. EnterWorld decides registration and activation, so whatever it
 * depends on, such as a host or a resource mark, is set before it. Nothing advances time by
 * itself: countdowns and falls move only as a test calls Tick.
 */
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "objects/par_database.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

namespace building_life_test {

using BuildingLife = BuildingTest;

constexpr uint32_t kPassageBit = 1u << 18;

// A null list counts as not listed. FindObject answers with an index, so 0 is a hit and only a
// negative result means absent.
bool Listed(CWorldPlayer* part, CGameObject* building)
{
    CObjectArray* list = *part->GetBuildingList();
    return list && FindObject(*list, building) >= 0;
}

TEST_F(BuildingLife, RaceDecidesHowABuildingEnters)
{
    // A power plant of another race stays off and becomes a foreign building.
    CBuilding* foreign = Place("Plant", secondPart, 10, 10);
    foreign->EnterWorld();
    EXPECT_EQ(foreign->active, 0u);
    EXPECT_EQ(foreign->buildingType, uint32_t(kForeignBuilding));
    // Entering overwrites buildingType, so originalType is the field that still tells what the
    // building was.
    EXPECT_EQ(foreign->originalType, uint32_t(kPowerPlant));
    EXPECT_EQ(foreign->workHandler, WorkRoutine::None);
    EXPECT_FALSE(Listed(secondPart, foreign)) << "foreign buildings are not registered";

    // A plain building of another race that needs no power works.
    CBuilding* factory = Place("Factory", secondPart, 14, 10);
    factory->EnterWorld();
    EXPECT_EQ(factory->active, 1u);
    EXPECT_EQ(factory->buildingType, uint32_t(kForeignBuilding));

    // Of its owner's race: registered with a number, switched on through its power connection.
    CBuilding* own = Place("Factory", firstPart, 18, 10);
    own->EnterWorld();
    EXPECT_EQ(own->active, 1u);
    EXPECT_EQ(own->buildingType, uint32_t(kCivilFactory));
    EXPECT_NE(own->buildingNumber, -1);
    EXPECT_TRUE(Listed(firstPart, own));
    // Traced from the placing cell: x is 18 + 4 = 22, while row 10 stays.
    EXPECT_EQ(own->destinationPoint, (CPoint3{22, 10, 0}))
        << "factories get their default destination: four cells ahead of the door (a plain mesh: its own cell)";

    // One that needs power it cannot have keeps waiting.
    CBuilding* consumer = Place("Consumer", firstPart, 22, 10);
    consumer->EnterWorld();
    EXPECT_EQ(consumer->active, 0u);
    EXPECT_EQ(consumer->waitingForPower, 1u);
    EXPECT_EQ(consumer->powerRetryDelay, 80u);

    // A power plant of its race heads a network of its own.
    CBuilding* plant = Place("Plant", firstPart, 26, 10);
    plant->EnterWorld();
    EXPECT_EQ(plant->active, 1u);
    EXPECT_EQ(plant->isNetworkHead, 1u);
    EXPECT_EQ(plant->powerProduced, 40);

    // Leaving the map gives back the number and the registration.
    own->RemoveFromMap(0);
    // -1 is the mark for having no number, the same value the check after entering rules out.
    EXPECT_EQ(own->buildingNumber, -1);
    EXPECT_FALSE(Listed(firstPart, own));
}

TEST_F(BuildingLife, MineNeedsAResourcePlace)
{
    CBuilding* dry = Place("Mine", firstPart, 30, 30);
    dry->EnterWorld();
    EXPECT_EQ(dry->workState, 2u);
    EXPECT_EQ(dry->active, 0u);
    EXPECT_TRUE(dry->flags & kGameObjectChanged);
    EXPECT_FALSE(Listed(firstPart, dry)) << "a dry mine stops before registering";

    // The mark lies one cell east of the mine placed below and must be there before EnterWorld,
    // which looks for the resource and stores its cell in resourcePoint.
    DetailGrid.At(41, 30) = 5;
    CBuilding* mine = Place("Mine", firstPart, 40, 30);
    mine->EnterWorld();
    EXPECT_EQ(mine->workState, 1u);
    EXPECT_EQ(mine->workCounter, 77);
    EXPECT_EQ(mine->resourcePoint, (CPoint3{41, 30, 0}));
    EXPECT_EQ(mine->active, 1u);
    // The grid is shared, so the mark is taken back and cannot feed another mine.
    DetailGrid.At(41, 30) = 0;
}

TEST_F(BuildingLife, TeleportsSetThePassageBitsOfBothEntrances)
{
    CBuilding* from = Place("Teleport", firstPart, 5, 5);
    CBuilding* to = Place("Teleport", firstPart, 9, 9);
    from->EnterWorld();
    to->EnterWorld();
    // Entering may have switched the pair on already. Both are turned off, linked in both
    // directions and their bits cleared, so that a bit seen later comes from the SetActive calls
    // below.
    from->SetActive(0);
    to->SetActive(0);
    from->SetLinkedBuilding(to);
    to->SetLinkedBuilding(from);
    CellGrid.At(5, 5) &= ~kPassageBit;
    CellGrid.At(9, 9) &= ~kPassageBit;

    to->SetActive(1);
    EXPECT_FALSE(CellGrid.Get(9, 9) & kPassageBit) << "its destination is not working yet";
    // This second activation finds its partner already working, so one call opens both cells.
    from->SetActive(1);
    EXPECT_TRUE(CellGrid.Get(5, 5) & kPassageBit);
    EXPECT_TRUE(CellGrid.Get(9, 9) & kPassageBit) << "the working teleport sending here opens too";
    EXPECT_TRUE(from->stateFlags & 0x10);

    // Switching off one end closes both cells, although nothing switched the other end off.
    from->SetActive(0);
    EXPECT_FALSE(CellGrid.Get(5, 5) & kPassageBit);
    EXPECT_FALSE(CellGrid.Get(9, 9) & kPassageBit);
    EXPECT_FALSE(from->stateFlags & 0x10);
    EXPECT_EQ(from->active, 0u);
}

TEST_F(BuildingLife, AddOnAttachesOnlyWhileItsHostHasRoom)
{
    CBuilding* plant = Place("Plant", firstPart, 20, 20);
    plant->EnterWorld();
    CBuilding* first = Place("Generator", firstPart, 22, 20);
    CBuilding* second = Place("Generator", firstPart, 24, 20);
    for (CBuilding* addOn : {first, second}) {
        // hostBuilding is written directly here, so the test takes the reference that goes with
        // it. It must be set before EnterWorld, which does the attaching.
        plant->AddRef();
        addOn->hostBuilding = plant;
        addOn->EnterWorld();
    }
    // Stops the test on a wrong count, as the next line indexes the list.
    ASSERT_EQ(plant->addOns.GetSize(), 1) << "the plant takes one add-on";
    EXPECT_EQ(plant->addOns[0], first);

    // The plant's destruction sets a chain countdown on its add-on.
    plant->Kill(0, 0);
    EXPECT_TRUE(first->destroyFlags & 2);
    EXPECT_GE(first->destroyCountdown, 0);
    // The countdown is checked as a range, 0 to 239, and not as one fixed value.
    EXPECT_LT(first->destroyCountdown, 240);
    EXPECT_EQ(first->hostBuilding, nullptr) << "add-ons lose their host";
    EXPECT_EQ(firstPart->counters.Word(CPlayerCounters::kBuildingsLost), 1);
}

TEST_F(BuildingLife, CarriedBuildingHighInTheAirFalls)
{
    CBuilding* carried = Place("Factory", firstPart, 12, 12);
    carried->buildingType = kCarriedBuilding;
    // The handler is chosen by type, so it has to be selected again after buildingType is changed
    // by hand.
    carried->SelectWorkHandler();
    carried->position.z = 500;
    carried->baseHeight = 100;
    carried->Destroy(0, 0);
    EXPECT_EQ(carried->workState, 34u);
    EXPECT_EQ(carried->active, 1u);
    EXPECT_FALSE(carried->flags & kGameObjectInPlay);
    EXPECT_TRUE(carried->flags & kGameObjectOnMap) << "it falls instead";

    // Falling faster every tick, it is destroyed on the ground.
    int ticks = 0;
    // The limit keeps a fall that never ends from hanging the test: ticks would reach 100 and fail
    // the check below.
    while (carried->Tick(0) && ticks < 100)
        ++ticks;
    EXPECT_LT(ticks, 100);
    // The fall starts 400 above baseHeight and ends exactly on it, however large the last step
    // was.
    EXPECT_EQ(carried->position.z, 100);
    EXPECT_EQ(carried->workState, 35u);
    EXPECT_FALSE(carried->flags & kGameObjectOnMap);
}

TEST_F(BuildingLife, RemainsSpawnerDelaysTheDestruction)
{
    // The expectations below rest on the debris type having this id in the database, so a mismatch
    // ends the test here.
    ASSERT_EQ(ParDatabase().FindId("Debris"), kDebrisTypeId);
    CBuilding* ruin = Place("Ruin", firstPart, 16, 16);
    ruin->EnterWorld();
    ruin->topPoint = ruin->position;
    ruin->Destroy(7, 3);
    EXPECT_TRUE(ruin->flags & kGameObjectOnMap) << "it stays on the map";
    EXPECT_FALSE(ruin->flags & kGameObjectInPlay);
    EXPECT_EQ(ruin->destroyFlags, 4);
    EXPECT_EQ(ruin->destroyCountdown, 8);
    EXPECT_EQ(ruin->remainsDelay, 3);
    // Both arguments are packed into one value, the second in the high word and the first in the
    // low one: 3 * 65536 + 7 = 196615.
    EXPECT_EQ(ruin->destroyArgs, 3 * 65536 + 7);
    ruin->Destroy(7, 3);
    EXPECT_EQ(ruin->destroyCountdown, 8) << "only once";

    // The tick counts down, shaking it once the remains are made, and then takes it off the map.
    int ticks = 0;
    while (ruin->Tick(0))
        ++ticks;
    // Eight ticks answer nonzero, one for each step of the countdown, and the next answers zero.
    EXPECT_EQ(ticks, 8);
    EXPECT_FALSE(ruin->flags & kGameObjectOnMap);
    // The centre of cell 16 at 256 units a cell, 4224: the shaking leaves no lasting shift.
    EXPECT_EQ(ruin->position.x, 16 * 256 + 128);
    EXPECT_FALSE(Listed(firstPart, ruin));
}

TEST_F(BuildingLife, ForgettingAWorldKeepsObjectsOfOtherWorlds)
{
    CBuilding* teleport = Make("Teleport", firstPart);
    CBuilding* local = Make("Factory", firstPart);
    // Without an owner this building has no tie to the world being forgotten, so its supply
    // request has to survive while the local one goes.
    CBuilding* stranger = Make("Factory", nullptr);
    local->AddRef();
    teleport->producedObject = local;
    teleport->workState = 26;
    teleport->AddSupplyRequest(stranger, 0, 0);
    teleport->AddSupplyRequest(local, 0, 0);

    teleport->ForgetObject(world);
    EXPECT_EQ(teleport->producedObject, nullptr);
    EXPECT_EQ(teleport->workState, 0u);
    ASSERT_EQ(teleport->supplyRequests.GetSize(), 1);
    EXPECT_EQ(teleport->supplyRequests[0].object, stranger);
}

TEST_F(BuildingLife, VisibilityRefreshesEveryThirtiethCall)
{
    CBuilding* building = Make("Factory", firstPart);
    firstPart->friends = 0x5;
    building->visibilityMask = 0x100;
    // Calls 1 to 29 leave the mask alone. The 30th copies the owner's friends, 0x5, and moves the
    // old 0x100 to previousVisibilityMask.
    for (int i = 0; i < 29; ++i)
        building->RefreshVisibility(0);
    EXPECT_EQ(building->visibilityMask, 0x100);
    building->RefreshVisibility(0);
    EXPECT_EQ(building->visibilityMask, 0x5);
    EXPECT_EQ(building->previousVisibilityMask, 0x100);
    building->RefreshVisibility(1);
    EXPECT_EQ(building->previousVisibilityMask, 0x5) << "a forced refresh does not wait";
}

} // namespace
