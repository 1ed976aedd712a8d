/*
 * Checks how a building gets its state: from its type when it is created, and from an archive when
 * it is loaded. The creation tests call the fixture's Make with a type name and read the fields
 * back before a tick has run. The save tests write a building to a MemoryArchive, read it into a
 * second object and compare fields or whole byte strings. Two shared settings steer this: the
 * mission file switch, turned on before the first write and off at the end of the test, and
 * loadingSaveVersion, which has to be back at 0 afterwards.
 */
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "fixtures/memory_archive.h"
#include "foundation/class_registry.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "shell/session_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace building_test {

using BuildingModel = BuildingTest;

// Reader() is called only for its effect on the archive: the reader it returns is dropped, and the
// bytes are copied out after it, the same order the other save tests use.
std::vector<uint8_t> SaveBytes(CGameObject* object)
{
    MemoryArchive memory;
    EXPECT_TRUE(memory.Writer().WriteObject(object).IsUsable());
    memory.Reader();
    return std::vector<uint8_t>(memory.Bytes(), memory.Bytes() + memory.Size());
}

TEST_F(BuildingModel, NewBuildingHasItsDefaults)
{
    CBuilding* building = Make("Factory", firstPart);
    EXPECT_EQ(building->GetClassId(), 0x10101u);
    EXPECT_EQ(building->buildingNumber, -1);
    EXPECT_EQ(building->powerSwitch, 1u);
    EXPECT_EQ(building->destroyCountdown, 32767);
    EXPECT_EQ(building->currentProduct, -1);
    EXPECT_EQ(building->queuePosition, -1);
    EXPECT_EQ(building->productType, -1);
    EXPECT_EQ(building->suppliersResponse, 2);
    EXPECT_EQ(building->supplierCapacity, -1);
    EXPECT_EQ(building->maskRefreshCountdown, 30);
    EXPECT_EQ(building->headquartersSlot, 255);
    EXPECT_EQ(building->networkPlants, nullptr);
    EXPECT_EQ(building->suppliers, nullptr);
    EXPECT_EQ(building->buildingType, uint32_t(kCivilFactory));
    EXPECT_EQ(building->workHandler, WorkRoutine::Factory);
    for (CGameObject* slot : building->equipment)
        EXPECT_EQ(slot, nullptr) << "equipment words of -1 leave the slots empty";
}

TEST_F(BuildingModel, ClassRegistryMakesBuildings)
{
    auto* made = dynamic_cast<CBuilding*>(CreateObjectByClassId(0x10101));
    ASSERT_NE(made, nullptr);
    // This object was made from a class id alone, with no type, so the 255 comes from construction
    // and not from type set-up.
    EXPECT_EQ(made->headquartersSlot, 255);
    // The test owns what the registry returns and drops it itself; buildings from Make are left to
    // the fixture.
    made->Release();
}

TEST_F(BuildingModel, TypeSelectsWorkRoutine)
{
    // Several types share a routine, and a number such as 99 gives None instead of failing. The
    // types are plain numbers, so renumbering the type constants cannot silently shift this table.
    const std::pair<uint32_t, WorkRoutine> table[] = {
        {1, WorkRoutine::None},
        {4, WorkRoutine::Accumulator},
        {5, WorkRoutine::Factory},
        {6, WorkRoutine::Factory},
        {7, WorkRoutine::Factory},
        {32, WorkRoutine::Factory},
        {8, WorkRoutine::SupplyCenter},
        {16, WorkRoutine::Transit},
        {25, WorkRoutine::Transit},
        {26, WorkRoutine::ConstructionSite},
        {35, WorkRoutine::CarriedBuilding},
        {33, WorkRoutine::None},
        {18, WorkRoutine::None},
        {99, WorkRoutine::None},
        {31, WorkRoutine::MineWithTransportBase},
    };
    for (const auto& [type, routine] : table)
        EXPECT_EQ(WorkRoutineOfType(type), routine) << type;
}

TEST_F(BuildingModel, TypeSetUp)
{
    CBuilding* accu = Make("Accu", firstPart);
    // A new accumulator starts a quarter full: the capacity is 100 x 16384 = 1638400 and the
    // stored energy 100 x 4096 = 409600.
    EXPECT_EQ(accu->energyCapacity, 100 * 16384);
    EXPECT_EQ(accu->storedEnergy, 100 * 4096);
    EXPECT_EQ(accu->chargeRate, 10);
    EXPECT_EQ(Make("Plant", firstPart)->powerOutput, 40u);
    EXPECT_EQ(Make("Supply", firstPart)->workCounter, 40);
    EXPECT_EQ(Make("Mine", firstPart)->serviceEnabled, 1);
    EXPECT_EQ(Make("Cannon", firstPart)->workState, 10u);
    CBuilding* silo = Make("Silo", firstPart);
    EXPECT_EQ(silo->workState, 13u);
    EXPECT_EQ(silo->productType, ParDatabase().FindId("Missile"));
    CBuilding* plasma = Make("PlasmaAddOn", firstPart);
    EXPECT_EQ(plasma->workState, 12u);
    EXPECT_EQ(plasma->workCounter, 90);
    CBuilding* weather = Make("Weather", firstPart);
    EXPECT_EQ(weather->workState, 36u);
    EXPECT_EQ(Make("Station", firstPart)->orbitTarget, 5000);
    // The expected sun level is worked out from the current tick, so the test holds at whatever
    // time the session stands. The phase moves on once in 64 ticks and wraps at 256, so a full
    // cycle is 64 x 256 = 16384 ticks.
    const int32_t sun = SunLevelOfPhase(int32_t((GetSessionTables().tickCounter / 64) % 256));
    CBuilding* solar = Make("Solar", firstPart);
    EXPECT_EQ(solar->sunLevel, uint32_t(sun));
    // The multiplication comes first because these are whole numbers: a sun level of 75 gives 3750
    // / 100 = 37, while 75 / 100 first would give 0.
    EXPECT_EQ(solar->powerOutput, uint32_t(sun * 50 / 100));
    EXPECT_EQ(Make("SolarAddOn", firstPart)->workState, 33u);
}

TEST_F(BuildingModel, CreationMountsTheTypesEquipment)
{
    CBuilding* armed = Make("Armed", firstPart);
    ASSERT_EQ(armed->GetTypeRecord()->Word(35), ParDatabase().FindId("Gun"));
    ASSERT_NE(armed->equipment[0], nullptr);
    EXPECT_EQ(armed->equipment[0]->GetTypeId(), ParDatabase().FindId("Gun"));
    // Slots keep their positions: slot 1 stays empty between two filled ones, so code that walks
    // the array must test for null and go on, not stop at the first gap.
    EXPECT_EQ(armed->equipment[1], nullptr);
    ASSERT_NE(armed->equipment[2], nullptr);
    EXPECT_EQ(armed->equipment[3], nullptr);
}

TEST_F(BuildingModel, TechnologyReplacesTheMountedEquipment)
{
    const int32_t improved = ParDatabase().FindId("Gun2");
    // The upper 16 bits of a type id are its family. With ids from two families the replacement
    // checked below could not be expected.
    ASSERT_EQ(improved >> 16, ParDatabase().FindId("Gun") >> 16) << "one family";
    // The improved gun has to be in the list before Make runs, because the equipment is mounted
    // during creation.
    second->GetTechnology()->typeLists[3].Add(uint32_t(improved));
    CBuilding* armed = Make("Armed", secondPart);
    ASSERT_NE(armed->equipment[0], nullptr);
    EXPECT_EQ(armed->equipment[0]->GetTypeId(), improved);
    ASSERT_NE(armed->equipment[2], nullptr);
    EXPECT_EQ(armed->equipment[2]->GetTypeId(), improved);
}

// Fills every saved field with a value of its own, references and optional arrays included.
void FillEverything(CBuilding& b, CBuilding& other)
{
    b.buildingNumber = 3;
    b.originalType = 7;
    b.topPoint = {0x300, 0x400, 0x80};
    // The field is set directly, so the reference it holds is counted by hand. This function
    // stores other in six places, with one AddRef for each.
    other.AddRef();
    b.powerNetwork = &other;
    // Many values are the opposite of a new building's: powerSwitch starts at 1 and queuePosition
    // at -1, and both become 0 here. A field forgotten in loading would keep its default and show
    // up in the byte comparison.
    b.powerSwitch = 0;
    b.active = 1;
    b.waitingForPower = 1;
    b.powerRetryDelay = 9;
    b.destroyFlags = 5;
    // A negative value shows whether the sign survives the round trip.
    b.destroyCountdown = -12;
    b.hasLights = 1;
    b.lightsMask = 0x8001;
    b.maskRefreshCountdown = 4;
    b.reservedAddOnCount = 2;
    b.reservedAddOnCells.Add({1, 2, 0});
    b.reservedAddOnCells.Add({3, 4, 0});
    b.workState = 17;
    b.addOns.SetSize(1);
    other.AddRef(); // indexing stores without counting
    b.addOns[0] = &other;
    b.powerOutput = 123;
    b.sunLevel = 77;
    b.isNetworkHead = 1;
    // Only networkPlants is created; networkConsumers stays null, so the save holds both a present
    // and an absent array.
    b.networkPlants = new CObjectArray;
    b.networkPlants->SetSize(1);
    other.AddRef();
    (*b.networkPlants)[0] = &other;
    b.powerProduced = 1;
    b.powerNeeded = 2;
    b.powerFromAccumulators = 3;
    b.powerToAccumulators = -4;
    b.energyCapacity = 5;
    b.chargeRate = 6;
    b.storedEnergy = 7;
    b.workCounter = 8;
    b.productionQueue.Add(11);
    b.productionQueue.Add(12);
    b.currentProduct = 11;
    b.unitsLimitApplies = 1;
    b.unitsLimitReserved = 3;
    b.queuePosition = 0;
    b.productionMode = 1;
    b.destinationPoint = {5, 6, 1};
    b.paymentCountdown = 21;
    b.waitingForMoney = 1;
    b.paymentStep = 22;
    b.amountPaid = 23;
    b.totalCost = 24;
    b.serviceEnabled = 1;
    b.serviceSlotBusy = 1;
    b.serviceSlotTick = 999;
    b.resourcePoint = {7, 8, 0};
    b.refining = 1;
    b.refineryContainers = 2;
    b.refineStepsLeft = 3;
    b.doorRequest = 1;
    b.resources = 4000;
    b.reservedWord1 = 0xDEAD;
    b.productType = ParDatabase().FindId("Missile");
    b.targetSet = 1;
    b.targetPoint = {9, 10, 11};
    b.baseCell = {12, 13, 0};
    b.baseValue = 64;
    b.levelGround = 1;
    b.footprintRect[0] = 1;
    b.footprintRect[1] = 2;
    b.footprintRect[2] = 3;
    b.footprintRect[3] = 4;
    b.remainsDelay = 50;
    b.baseHeight = 2048;
    b.destroyArgs = 0x00020003;
    // An empty array differs from none: linkCells[1] exists without entries while linkCells[0]
    // stays null, and loading has to keep the two apart.
    b.linkCells[1] = new CObjectArray;
    b.linkStates[0] = 1;
    b.linkStates[1] = 2;
    b.linkMode = 1;
    b.loadReserved = 30;
    b.orbitTarget = 31;
    other.AddRef();
    b.linkedBuilding = &other;
    b.holdingPartnerDoor = 1;
    b.pairedPassage = 1;
    b.suppliersResponse = 0;
    b.supplierCapacity = 400;
    b.supplyRequests.SetSize(1);
    other.AddRef();
    b.supplyRequests[0].object = &other;
    b.supplyRequests[0].priority = 1;
    b.supplyRequests[0].kind = 0;
    b.supplyRequests[0].tick = 77;
    b.supplyRequests[0].servedSlots.Add(2);
    b.requestsInService.SetSize(1);
    other.AddRef();
    // The entry's supplier is left unset, which covers a null reference inside a saved entry.
    b.requestsInService[0].object = &other;
    b.isCurrentTransportCentre = 1;
    b.weatherSettings[0] = 1;
    b.weatherSettings[1] = 2;
    b.weatherSettings[2] = 3;
    b.headquartersSlot = 4;
    b.reservedWord2 = 0xBEEF;
    b.forwardToDestination = 1;
    b.depositedMoney = 600;
    b.linkCounter = 7;
}

TEST_F(BuildingModel, SavedFormRoundTripsToIdenticalBytes)
{
    CBuilding* building = Make("Station", firstPart);
    CBuilding* other = Make("Plant", firstPart);
    FillEverything(*building, *other);
    // The switch stays on until the loaded copy has been saved again, so both byte strings are
    // written under the same setting.
    SetMissionFile(true, 0);
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(building).IsUsable());
    CArchive& in = saved.Reader();
    CBuilding* loaded = nullptr;
    in.ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(in.IsUsable());
    EXPECT_EQ(loaded->buildingType, uint32_t(kSpaceStation));
    // The routine has to be in place straight after loading, with no further set-up call by the
    // test.
    EXPECT_EQ(loaded->workHandler, WorkRoutine::SpaceStation);
    EXPECT_EQ(loaded->destroyCountdown, -12);
    EXPECT_EQ(loaded->productType, ParDatabase().FindId("Missile"));
    ASSERT_NE(loaded->networkPlants, nullptr);
    EXPECT_EQ(loaded->networkPlants->GetSize(), 1);
    EXPECT_EQ(loaded->networkConsumers, nullptr) << "absent stays absent";
    EXPECT_EQ(loaded->linkCells[0], nullptr);
    ASSERT_NE(loaded->linkCells[1], nullptr);
    EXPECT_EQ(loaded->linkCells[1]->GetSize(), 0);
    ASSERT_EQ(loaded->supplyRequests.GetSize(), 1);
    EXPECT_EQ(loaded->supplyRequests[0].tick, 77u);
    EXPECT_EQ(loaded->supplyRequests[0].servedSlots.GetSize(), 1);
    ASSERT_EQ(loaded->requestsInService.GetSize(), 1);
    EXPECT_NE(loaded->requestsInService[0].object, nullptr);
    EXPECT_EQ(loaded->requestsInService[0].supplier, nullptr);
    // Fields that pointed to one building must point to one copy again; with a copy per field, a
    // change made through one link would not be seen through another.
    EXPECT_EQ(loaded->powerNetwork, loaded->linkedBuilding) << "one object, shared";
    EXPECT_EQ(loaded->forwardToDestination, 1u);
    EXPECT_EQ(loaded->depositedMoney, 600);
    EXPECT_EQ(loaded->linkCounter, 7u);
    EXPECT_EQ(loaded->reservedWord2, 0xBEEFu);
    // The copy of the other building has its holders' references alone (the saved count is not taken); the
    // test holds it as the fixture holds the original, so that the counts saved are the same.
    CGameObject* otherCopy = loaded->linkedBuilding;
    // FillEverything stored six references, so the copy counts 6 and the original 7, the fixture's
    // own included.
    EXPECT_EQ(otherCopy->refCount, other->refCount - 1);
    otherCopy->AddRef();
    // Comparing whole saves also covers the fields that are not checked by name above.
    EXPECT_EQ(SaveBytes(loaded), std::vector<uint8_t>(saved.Bytes(), saved.Bytes() + saved.Size()));
    SetMissionFile(false, 0);
    loaded->Release();
    otherCopy->Release();
}

// The version-gated tail: 0.4 reads neither group, 0.5 to 0.10 reads the forward flag only.
TEST_F(BuildingModel, OlderSavesLeaveTheGatedFieldsZero)
{
    struct Case
    {
        uint32_t minor;
        uint32_t forward;
        int32_t deposited;
        uint32_t counter;
    };
    // 4 and 5 stand on either side of the first gate, 10 and 11 on either side of the second; 17
    // shows that later versions still read both groups.
    const Case cases[] = {{4, 0, 0, 0}, {5, 1, 0, 0}, {10, 1, 0, 0}, {11, 1, 600, 7}, {17, 1, 600, 7}};
    CBuilding* building = Make("Plant", firstPart);
    building->forwardToDestination = 1;
    building->depositedMoney = 600;
    building->linkCounter = 7;
    SetMissionFile(true, 0);
    for (const Case& c : cases) {
        MemoryArchive saved;
        ASSERT_TRUE(building->Save(saved.Writer()));
        // Set after Save and before Load, so only the reading side sees the old version. The minor
        // version is the top byte: 11 gives 0x0B005347.
        GetSessionTables().loadingSaveVersion = (c.minor << 24) | 0x5347;
        CArchive& in = saved.Reader();
        auto* loaded = new CBuilding;
        // The leftover value shows that Load clears the field itself: for versions 4, 5 and 10 the
        // 99 has to become 0.
        loaded->depositedMoney = 99;
        EXPECT_TRUE(loaded->Load(in)) << c.minor;
        EXPECT_EQ(loaded->forwardToDestination, c.forward) << c.minor;
        EXPECT_EQ(loaded->depositedMoney, c.deposited) << c.minor;
        EXPECT_EQ(loaded->linkCounter, c.counter) << c.minor;
        // Reset inside the loop, so that the next Save does not run under an old version.
        GetSessionTables().loadingSaveVersion = 0;
        loaded->Release();
    }
    SetMissionFile(false, 0);
}

TEST_F(BuildingModel, TruncatedSaveFailsTheStream)
{
    CBuilding* building = Make("Supply", firstPart);
    SetMissionFile(true, 0);
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(building).IsUsable());
    saved.Reader();
    const std::vector<uint8_t> bytes(saved.Bytes(), saved.Bytes() + saved.Size());
    // The cuts take off the last byte, the last nine and half of the save, so the data runs out at
    // different points of the read.
    for (size_t cut : {bytes.size() - 1, bytes.size() - 9, bytes.size() / 2}) {
        // The buffer is exactly as long as the shortened save, so a read past the cut would leave
        // the allocation instead of finding the old bytes.
        void* block = std::malloc(cut);
        std::memcpy(block, bytes.data(), cut);
        int32_t length = int32_t(cut);
        {
            // The stream works on block, so this scope ends the archive before the buffer is
            // freed.
            CArchive in(new CMemoryStream(&block, &length, kStreamRead));
            CBuilding* loaded = nullptr;
            in.ReadObjectAs(loaded);
            EXPECT_FALSE(in.IsUsable()) << cut;
            // A failed read may still hand back a partly filled building, which the test then has
            // to release.
            if (loaded)
                loaded->Release();
        }
        std::free(block);
    }
    SetMissionFile(false, 0);
}

} // namespace
