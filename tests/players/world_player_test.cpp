/*
 * Checks a player's part in one world: its binding to side and world, the numbers it hands out,
 * its lists of units and platoons, and its periodic Update. The fixture creates a world and a
 * player and fetches the part that joins them. Tests then insert or remove objects and read the
 * effects from the part's counters, from the player's unitsLimitUsed and from a view that logs its
 * notices. Objects are reference counted: a test gives up its own reference with Release, apart
 * from the one the lists hold.
 */
#include "ai/ai_player.h"
#include "fixtures/player_fixture.h"
#include "gameview/game_view.h"
#include "players/player.h"
#include "shell/session_tables.h"
#include "vehicles/platoon.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace world_player_test {

class Part : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        player = CreatePlayer(2, 1, 0, 1, 0, "P");
        part = player->GetWorldPlayer(0);
    }

    // The caller owns the returned reference and must release it, since AddPlatoon takes another
    // for the list. Both flags are set so that the walk in Update keeps the platoon. SetLook takes
    // the type first, the reverse of the order here.
    CPlatoon* MakePlatoon(int32_t number, int32_t typeId)
    {
        auto* platoon = new CPlatoon;
        platoon->flags |= kGameObjectInitialized | kGameObjectInPlay;
        platoon->SetLook(typeId, number);
        return platoon;
    }

    CPlayer* player = nullptr;
    CWorldPlayer* part = nullptr;
};

// A view that writes down the notices it gets.
class CRecordingView : public CGameView
{
public:
    // Only the reason is logged, which is enough to tell the insertions of a test apart.
    void OnUnitChanged(CGameObject*, int32_t how, int32_t, CGameObject*) override
    {
        log.push_back("added " + std::to_string(how));
    }
    void OnUnitRemoved(CGameObject*) override { log.push_back("removed"); }
    void RefillPlatoonTab(CGameObject*) override { log.push_back("refill"); }
    std::vector<std::string> log;
};

TEST(SideHelpers, SunLevelsAndSideIndexes)
{
    // The level climbs by 4 a phase from 70 to 95, so 83 gives 13 * 4 = 52. It stays at 100 until
    // 180 and then falls over 30 phases in whole numbers: 181 gives 100 * 29 / 30 = 96, and 195
    // gives 50.
    const int table[][2] = {{70, 0},  {71, 4},  {95, 100}, {96, 100}, {180, 100}, {181, 96},
                            {210, 0}, {211, 0}, {255, 0},  {0, 0},    {83, 52},   {195, 50}};
    for (const auto& row : table)
        EXPECT_EQ(SunLevelOfPhase(row[0]), row[1]) << "phase " << row[0];
    EXPECT_EQ(LowestSideIndex(0), 0);
    EXPECT_EQ(LowestSideIndex(0x8000), 15);
    // 0x0140 has bits 6 and 8 set; the lower one is the answer.
    EXPECT_EQ(LowestSideIndex(0x0140), 6);
}

TEST_F(Part, BindingCopiesTheSide)
{
    EXPECT_EQ(part->owner, player);
    // Side 2 turns into the mask 1 << 2 = 4.
    EXPECT_EQ(part->sideMask, 4);
    EXPECT_EQ(part->index, 2);
    EXPECT_EQ(part->colourIndex, 2);
    EXPECT_EQ(part->worldIndex, 0);
    ASSERT_NE(part->GetController(), nullptr) << "every part has its computer player";
    EXPECT_EQ(part->sendingToBase, 1);
    EXPECT_EQ(part->inStatistics, 1);
    CWorld stray;
    part->SetWorld(&stray, 2);
    EXPECT_EQ(part->worldIndex, -1) << "a world outside the table";
    EXPECT_EQ(part->worldRole, 2);
}

TEST_F(Part, BuildingNumbersTakeTheSmallestGap)
{
    CTestUnit* tank = MakeUnit(part, "Tank");
    CTestUnit* truck = MakeUnit(part, "Truck"); // the same database section shares the pool
    EXPECT_EQ(part->AssignBuildingNumber(tank), 1);
    EXPECT_EQ(part->AssignBuildingNumber(truck), 2);
    EXPECT_EQ(part->AssignBuildingNumber(tank), 3);
    part->ReleaseBuildingNumber(tank, 3);
    EXPECT_EQ(part->AssignBuildingNumber(tank), 3);
    EXPECT_EQ(part->AssignBuildingNumber(tank), 4);
    // Numbers 1 to 4 are in use here; the hole at 3 has to be filled before 5 is handed out.
    part->ReleaseBuildingNumber(tank, 3);
    EXPECT_EQ(part->AssignBuildingNumber(tank), 3) << "in use 1, 2, 4: the next is 3";
    EXPECT_EQ(part->AssignBuildingNumber(tank), 5);
    part->ReleaseBuildingNumber(tank, 2);
    EXPECT_EQ(part->AssignBuildingNumber(tank), 2);
    part->ReleaseBuildingNumber(tank, 99); // not in use: nothing happens
    // Tank and truck drew from one pool, and the releases have not added another.
    EXPECT_EQ(part->buildingNumbers.size(), 1u);
    CTestUnit* cannon = MakeUnit(part, "Cannon", 0x102);
    EXPECT_EQ(part->AssignBuildingNumber(cannon), 1) << "another section starts its own pool";
    EXPECT_EQ(part->buildingNumbers.front()->typeId, TypeIdOf("Cannon")) << "new pools go first";
    for (CTestUnit* u : {tank, truck, cannon})
        u->Release();
}

TEST_F(Part, PlatoonsAreOrderedByNumberThenType)
{
    // Added out of order on purpose: number decides first, and type 3 goes before type 7 where
    // both numbers are 1.
    part->AddPlatoon(MakePlatoon(2, 5));
    part->AddPlatoon(MakePlatoon(1, 7));
    part->AddPlatoon(MakePlatoon(1, 3));
    ASSERT_NE(part->platoons, nullptr);
    std::vector<std::pair<int, int>> order;
    for (CRefPersistentObject* p : *part->platoons) {
        auto* platoon = static_cast<CPlatoon*>(p);
        order.emplace_back(platoon->number, platoon->typeId);
        platoon->Release(); // the list keeps its own reference
    }
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 3}, {1, 7}, {2, 5}}));
}

TEST_F(Part, UnitRegistrationCountsAndTakesPoints)
{
    struct Case
    {
        // word is the counter expected to rise, -1 for none, and points is what the player's limit
        // is charged. Reason 1 is counted in the same word as 0 but costs nothing; reason 4 is
        // neither counted nor charged.
        int32_t how, word, points;
    } cases[] = {{0, 21, 100}, {1, 21, 0}, {2, 22, 100}, {3, 23, 100}, {4, -1, 0}};
    CRecordingView view;
    part->SetView(&view);
    InstallPlayerNotifications(&view);
    for (const Case& c : cases) {
        // Limit and counters start from zero in each case, so the expected values need not add up
        // over the table.
        player->unitsLimitUsed = 0;
        part->counters = CPlayerCounters();
        CTestUnit* unit = MakeUnit(part, "Tank");
        unit->militaryFlags = 1;
        part->InsertObject(unit, c.how, 0);
        EXPECT_EQ(player->unitsLimitUsed, c.points) << "how " << c.how;
        // All three words are checked, so a count that lands in a neighbouring word is noticed
        // too; with -1 none of them may move.
        for (int w = 21; w <= 23; ++w)
            EXPECT_EQ(part->counters.Word(w), w == c.word ? 1 : 0) << "how " << c.how;
        EXPECT_EQ(view.log.back(), "added " + std::to_string(c.how)) << "the view hears of every unit";
        part->RemoveObject(unit, 0);
        unit->Release();
    }
    // The view is local to this test and the part outlives it, so the part must not keep the
    // pointer.
    part->SetView(nullptr);
}

TEST_F(Part, UnitRemovalCountsByReasonAndLevel)
{
    CTestUnit* unit = MakeUnit(part, "Tank");
    unit->militaryFlags = 1;
    unit->experienceLevel = 5;
    part->InsertObject(unit, 0, 0);
    part->RemoveObject(unit, 0);
    EXPECT_EQ(part->counters.Word(24), 1);
    // Losses are also counted by experience: level 5 goes to word 59 + 5 = 64.
    EXPECT_EQ(part->counters.Word(59 + 5), 1);
    EXPECT_EQ(player->unitsLimitUsed, 0);
    part->InsertObject(unit, 0, 0);
    part->RemoveObject(unit, 2);
    EXPECT_EQ(part->counters.Word(26), 1);
    part->InsertObject(unit, 0, 0);
    part->RemoveObject(unit, 7);
    // One charge of 100 remains from the last insertion. The removals for reasons 0 and 2 must
    // each have given their 100 back, or the sum would be higher.
    EXPECT_EQ(player->unitsLimitUsed, 100) << "another reason gives no points back";
    EXPECT_TRUE(part->units == nullptr || part->units->IsEmpty());
    unit->Release();
}

TEST_F(Part, APlatoonWhoseTickEndsLeavesInTheSameUpdate)
{
    CRecordingView view;
    part->SetView(&view);
    InstallPlayerNotifications(&view);
    CPlatoon* keep = MakePlatoon(0, 1);
    CPlatoon* dead = MakePlatoon(1, 1);
    part->AddPlatoon(keep);
    part->AddPlatoon(dead);
    dead->flags = 0; // dropped by the walk
    struct CEnding : CPlatoon
    {
        // A Tick that returns 0 asks for the platoon to be dropped.
        int32_t Tick(int32_t) override { return 0; }
    };
    auto* gone = new CEnding;
    gone->flags |= kGameObjectInitialized;
    gone->SetLook(1, 2);
    part->AddPlatoon(gone);
    // From here the list holds the only reference, so gone may not be touched after Update has
    // dropped it. keep and dead are still owned by the test.
    gone->Release();
    part->Update(0);
    ASSERT_NE(part->platoons, nullptr);
    EXPECT_EQ(part->platoons->GetSize(), 1);
    // Two platoons leave, yet the tab is refilled just once.
    EXPECT_EQ(view.log, std::vector<std::string>{"refill"});
    EXPECT_EQ(part->GetController()->thinkCount, 1);
    keep->Release();
    dead->Release();
    part->SetView(nullptr);
}

TEST_F(Part, OnlyRaceThreePushesADayPhaseWhenItChanges)
{
    // A day phase lasts 64 ticks, so this counter stands at phase 90. Adding 63 stays within it,
    // and one more tick reaches 91.
    GetSessionTables().tickCounter = 64 * 90;
    part->dayPhase = 0;
    part->Update(0);
    EXPECT_EQ(part->dayPhase, 0) << "race 1";
    player->race = 3;
    part->Update(0);
    EXPECT_EQ(part->dayPhase, 90);
    GetSessionTables().tickCounter += 63;
    part->Update(0);
    EXPECT_EQ(part->dayPhase, 90);
    GetSessionTables().tickCounter += 1;
    part->Update(0);
    EXPECT_EQ(part->dayPhase, 91);
}

TEST_F(Part, ForgetWorldTellsEveryObjectAndSurvivesFailures)
{
    CWorld other;
    CTestUnit* first = MakeUnit(part, "Tank");
    CTestUnit* second = MakeUnit(part, "Tank");
    // The object inserted first is the one that throws, so the second is told only if the walk
    // carries on after the exception.
    first->throwOnForget = true;
    part->InsertObject(first, 4, 0);
    part->InsertObject(second, 4, 0);
    part->ForgetWorld(&other);
    EXPECT_EQ(first->forgotten, 1);
    EXPECT_EQ(second->forgotten, 1) << "one object's failure does not stop the walk";
    part->ClearLists();
    // The list itself is gone, not merely empty; the units live on through the test's references.
    EXPECT_EQ(part->units, nullptr);
    first->Release();
    second->Release();
}

TEST_F(Part, UpdateWithoutOwnerDoesNothing)
{
    CWorldPlayer lonely;
    EXPECT_EQ(lonely.Update(0), 0);
    EXPECT_EQ(part->Update(0), 1);
}

} // namespace
