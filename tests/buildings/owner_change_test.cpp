#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_counters.h"
#include "players/world_player.h"
#include "shell/session_tables.h"

#include <gtest/gtest.h>

namespace owner_change_test {

class OwnerChange : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        // A second side of the first side's race.
        third = CreatePlayer(2, 1, 0, 0, 0, "Third");
        thirdPart = third->GetWorldPlayer(0);
    }

    static bool Listed(CWorldPlayer* part, CGameObject* building)
    {
        CObjectArray* list = *part->GetBuildingList();
        return list && FindObject(*list, building) >= 0;
    }

    CPlayer* third = nullptr;
    CWorldPlayer* thirdPart = nullptr;
};

TEST_F(OwnerChange, SideRuleTurnsTheTypeForeignAndBack)
{
    CBuilding* factory = Place("Factory", firstPart, 10, 10);
    factory->EnterWorld();
    ASSERT_EQ(factory->workHandler, WorkRoutine::Factory);

    // Captured by the same race: it keeps its type and works for the captor.
    factory->ChangePlayer(thirdPart);
    EXPECT_EQ(factory->buildingType, uint32_t(kCivilFactory));
    EXPECT_EQ(factory->player, thirdPart);
    EXPECT_FALSE(Listed(firstPart, factory));
    EXPECT_TRUE(Listed(thirdPart, factory));

    // Captured by another race: a foreign building, active since it neither makes nor needs power.
    factory->ChangePlayer(secondPart);
    EXPECT_EQ(factory->buildingType, uint32_t(kForeignBuilding));
    EXPECT_EQ(factory->originalType, uint32_t(kCivilFactory));
    EXPECT_EQ(factory->workHandler, WorkRoutine::None);
    EXPECT_EQ(factory->active, 1u);
    EXPECT_FALSE(Listed(thirdPart, factory));
    EXPECT_FALSE(Listed(secondPart, factory)) << "foreign buildings are not registered";

    // Given back to its race: the type and the work routine are its own again.
    factory->ChangePlayer(firstPart);
    EXPECT_EQ(factory->buildingType, uint32_t(kCivilFactory));
    EXPECT_EQ(factory->workHandler, WorkRoutine::Factory);
    EXPECT_TRUE(Listed(firstPart, factory));

    // A power plant or a consumer stands idle in foreign hands.
    CBuilding* plant = Place("Plant", firstPart, 20, 10);
    plant->EnterWorld();
    ASSERT_EQ(plant->isNetworkHead, 1u);
    CBuilding* consumer = Place("Consumer", firstPart, 22, 10);
    consumer->EnterWorld();
    ASSERT_EQ(consumer->active, 1u);
    plant->ChangePlayer(secondPart);
    EXPECT_EQ(plant->active, 0u);
    EXPECT_EQ(plant->isNetworkHead, 0u) << "the plant leaves its network for good";
    EXPECT_EQ(consumer->active, 0u) << "its consumer lost the power";
    consumer->ChangePlayer(secondPart);
    EXPECT_EQ(consumer->active, 0u);
    EXPECT_EQ(consumer->waitingForPower, 0u);
}

TEST_F(OwnerChange, CarriedBuildingIsLost)
{
    // Changing hands counts the loss for the captor, suspending for the owner itself.
    struct Case
    {
        bool suspend;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        CWorldPlayer* counter = c.suspend ? firstPart : secondPart;
        CBuilding* carried = Place("Hut", firstPart, 30 + (c.suspend ? 4 : 0), 30);
        carried->buildingType = kCarriedBuilding;
        const int32_t before = counter->counters.Word(CPlayerCounters::kBuildingsDestroyed + firstPart->index);
        if (c.suspend)
            carried->Suspend();
        else
            carried->ChangePlayer(secondPart);
        EXPECT_FALSE(carried->flags & kGameObjectInPlay) << c.suspend;
        EXPECT_EQ(carried->player, firstPart) << "it never changes hands";
        EXPECT_EQ(counter->counters.Word(CPlayerCounters::kBuildingsDestroyed + firstPart->index),
                  before + 1)
            << c.suspend;
    }
}

TEST_F(OwnerChange, AddOnJoinsOnlyAHostOfItsOwnSide)
{
    CBuilding* control = Place("Ballistic", firstPart, 40, 10);
    control->EnterWorld();
    CBuilding* silo = Place("Silo", firstPart, 42, 10);
    control->AddRef();
    silo->hostBuilding = control;
    control->AttachAddOn(*silo);
    ASSERT_EQ(control->addOns.GetSize(), 1);

    // Handed to another side of the race: detached, and the host belongs to someone else.
    silo->ChangePlayer(thirdPart);
    EXPECT_EQ(control->addOns.GetSize(), 0);
    silo->Suspend();
    silo->Resume();
    EXPECT_EQ(control->addOns.GetSize(), 0) << "resuming does not join a foreign host";

    // Back with the host's side it is attached again; suspending takes it off, resuming puts it back.
    silo->ChangePlayer(firstPart);
    EXPECT_EQ(control->addOns.GetSize(), 1);
    silo->Suspend();
    EXPECT_EQ(control->addOns.GetSize(), 0);
    EXPECT_EQ(silo->active, 0u);
    silo->Resume();
    EXPECT_EQ(control->addOns.GetSize(), 1);

    // The host's own change of owner takes its add-ons along.
    control->ChangePlayer(thirdPart);
    EXPECT_EQ(silo->player, thirdPart);
}

TEST_F(OwnerChange, SuspendKeepsStateFlagsAndLeavesThePowerNetwork)
{
    CBuilding* plant = Place("Plant", firstPart, 10, 40);
    plant->EnterWorld();
    CBuilding* consumer = Place("Consumer", firstPart, 12, 40);
    consumer->EnterWorld();
    ASSERT_EQ(consumer->powerNetwork, plant);
    ASSERT_EQ(plant->powerNeeded, 30);

    consumer->stateFlags = uint8_t(consumer->stateFlags | 0x40);
    consumer->Suspend();
    EXPECT_TRUE(consumer->flags & kGameObjectSuspended);
    EXPECT_TRUE(consumer->stateFlags & 0x40) << "the state flags stay as they were";
    EXPECT_EQ(consumer->powerNetwork, nullptr);
    EXPECT_EQ(consumer->active, 0u);
    EXPECT_EQ(plant->powerNeeded, 0);

    consumer->Resume();
    EXPECT_FALSE(consumer->flags & kGameObjectSuspended);
    EXPECT_EQ(consumer->active, 1u);
    EXPECT_EQ(consumer->powerNetwork, plant);

    // A head dissolves its network, itself included.
    plant->Suspend();
    EXPECT_EQ(plant->isNetworkHead, 0u);
    EXPECT_EQ(plant->active, 0u);
    EXPECT_EQ(consumer->active, 0u);
    plant->Resume();
    EXPECT_EQ(plant->isNetworkHead, 1u);
    EXPECT_EQ(plant->active, 1u);
}

} // namespace
