// A unit that comes out of a factory reaches its side's computer player together with the factory, and the
// controller's own lists hold their units' references rightly when units leave them.
#include "ai/ai.h"
#include "fixtures/building_fixture.h"
#include "players/player.h"
#include "players/world_player.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <vector>

namespace ai_unit_arrival_test {

class UnitArrival : public BuildingTest
{
protected:
    CAIPlayer* ai() { return firstPart->GetController(); }
    // A unit of the side with the class, alive and in the world; the fixture releases it.
    CTestUnit* Unit(uint32_t classId = 0xC00101)
    {
        CTestUnit* unit = MakeUnit(firstPart, nullptr, classId);
        units.push_back(unit);
        return unit;
    }
    void TearDown() override
    {
        ai()->orderedProductions.SetSize(0);
        ai()->lists[CAIPlayer::kHumanProduced].SetSize(0);
        for (CTestUnit* unit : units) {
            unit->flags &= ~kGameObjectInitialized;
            unit->Release();
        }
        BuildingTest::TearDown();
    }
    std::vector<CTestUnit*> units;
};

// The computer side ordered a unit from the factory; the unit joins the side's list as the factory lets it out.
// The order is done then: its entry used to stay for good, so that the side counted every unit it had ever
// ordered as still coming and stopped asking for more.
TEST_F(UnitArrival, AUnitFromAFactoryFilesItsOrderAsDone)
{
    first->kind = 2;
    ai()->controls = 0;
    CTestUnit* factory = Unit(0x10101);
    AIProductionEntry ordered;
    factory->AddRef();
    ordered.factory = factory;
    ordered.role = 8;
    ordered.value = -1;
    ai()->orderedProductions.Add(ordered);

    firstPart->InsertObject(Unit(), 1, 0);
    EXPECT_EQ(ai()->orderedProductions.GetSize(), 1) << "a unit from no factory does no order";
    firstPart->InsertObject(Unit(), 1, 0, factory);
    EXPECT_TRUE(ai()->orderedProductions.IsEmpty()) << "the factory's order is done";
}

// A person's side keeps the units its factories made; one removed leaves the list with its reference, and the
// unit that takes its place keeps its own.
TEST_F(UnitArrival, APersonsMadeUnitLeavesItsListWithItsReference)
{
    first->kind = 1;
    ai()->controls = kAIHumanSide;
    CTestUnit* factory = Unit(0x10101);
    CTestUnit* a = Unit();
    CTestUnit* b = Unit();
    CTestUnit* c = Unit();
    for (CTestUnit* unit : {a, b, c})
        firstPart->InsertObject(unit, 1, 0, factory);
    CObjectArray& made = ai()->lists[CAIPlayer::kHumanProduced];
    ASSERT_EQ(made.GetSize(), 3);
    const int32_t before[3] = {a->refCount, b->refCount, c->refCount};

    ai()->OnUnitRemoved(a);
    ASSERT_EQ(made.GetSize(), 2);
    EXPECT_EQ(made[0], c) << "the last entry takes the removed one's place";
    EXPECT_EQ(made[1], b);
    EXPECT_EQ(a->refCount, before[0] - 1) << "the list let go of the removed unit";
    EXPECT_EQ(b->refCount, before[1]);
    EXPECT_EQ(c->refCount, before[2]) << "the moved unit keeps the list's reference";

    ai()->OnUnitRemoved(b);
    ASSERT_EQ(made.GetSize(), 1);
    EXPECT_EQ(made[0], c);
    EXPECT_EQ(b->refCount, before[1] - 1) << "the last entry removed";
}

} // namespace ai_unit_arrival_test
