/*
 * Checks how the computer player's controller picks an enemy, chooses a point to strike, launches
 * its platoons, times that decision and fires long-range weapons. The fixture swaps the first
 * side's controller for one whose steps can be called directly, and the tests fill its groups,
 * target lists and feature bits by hand. Platoons and buildings that record their orders then show
 * what a step decided. The random seed is global state, so comparing it before and after a step
 * tells how many draws the step made. Groups, lists and map registrations must be undone before
 * the base fixture tears down.
 */
#include "ai/ai.h"
#include "fixtures/building_fixture.h"
#include "fixtures/script_fixture.h"
#include "objects/active.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/text_console.h"
#include "script/runtime_natives.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace ai_attack_test {

// A platoon that notes the orders handed to it: code, then the first three bytes.
class CRecordingPlatoon : public CPlatoon
{
public:
    // Copies the values out and does not call the base class, so the order is recorded but not
    // passed on to the units.
    void ReceiveOrder(COrder* order) override
    {
        orders.push_back({order->code, order->args[0], order->args[1], order->args[2]});
    }
    std::vector<std::array<int32_t, 4>> orders;
};

// One step of the linear congruential generator, wrapping modulo 2^32. Tests compare it with
// GameRandomSeed() to prove that exactly one draw was made.
uint32_t NextSeed(uint32_t seed)
{
    return seed * 214013u + 2531011u;
}
// The number drawn from a seed: bits 16 to 30 of the advanced seed, so 0 to 32767. Seed 1 advances
// to 2745024, which gives 41.
int32_t DrawOf(uint32_t seed)
{
    return int32_t((NextSeed(seed) >> 16) & 0x7FFF);
}

// The controller with its schedule steps callable.
class CStepsAI : public CAIPlayer
{
public:
    using CAIPlayer::CAIPlayer;
    using CAIPlayer::DecideAttack;
    using CAIPlayer::DefendBase;
    using CAIPlayer::ManageBuilders;
    using CAIPlayer::ManageDefenceBuildings;
    using CAIPlayer::ManageFactories;
    using CAIPlayer::ManageLongRangeWeapons;
    using CAIPlayer::ManagePower;
    using CAIPlayer::ManageResources;
    using CAIPlayer::ManageScouts;
    using CAIPlayer::ManageSupply;
};

// Gives the first side a CStepsAI and keeps track of the units and buildings a test creates, so
// that TearDown can detach them in a fixed order.
class AttackTest : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        first->kind = 2;
        first->race = 1;
        second->kind = 1;
        second->race = 1; // the test buildings are of the first race
        // The fixture's own controller is released before its pointer is overwritten; afterwards
        // nothing here could reach it.
        firstPart->controller->Release();
        ai = new CStepsAI(firstPart);
        firstPart->controller = ai;
        ai->features = kAIRuns | kAIThinkStep | kAIAttack;
        ai->controls = kAIChooseEnemy;
        world->tickCounter = 50;
    }
    void TearDown() override
    {
        // Groups and targets are emptied while the units and buildings they refer to still exist.
        for (auto& group : ai->groups)
            group.SetSize(0);
        ai->targets.SetSize(0);
        // Buildings are only taken off their side here, not released; that is left to the base
        // fixture.
        for (auto& [part, building] : standing) {
            part->RemoveBuilding(building);
            building->flags &= ~kGameObjectInitialized;
        }
        for (CTestUnit* unit : units) {
            unit->flags &= ~kGameObjectInitialized;
            unit->Release();
        }
        BuildingTest::TearDown();
    }
    // Adds a platoon of count units to a group. A count of 0 still adds the platoon, which is how
    // a test gets an empty one.
    CRecordingPlatoon* Platoon(int32_t group, int32_t count)
    {
        auto* platoon = new CRecordingPlatoon();
        for (int32_t i = 0; i < count; ++i) {
            CTestUnit* unit = MakeUnit(firstPart, nullptr, 0xC00101);
            // 10 * 256 + 128 = 2688, the middle of cell 10 at 256 position steps to a cell.
            unit->position.x = uint16_t(10 * 256 + 128);
            unit->position.y = uint16_t(10 * 256 + 128);
            units.push_back(unit);
            platoon->AddUnit(unit);
        }
        ai->groups[group].Add(platoon);
        // Gives up the creating reference, so the returned pointer is usable only while the group
        // keeps the platoon.
        platoon->Release();
        return platoon;
    }
    CBuilding* Stand(const char* type, CWorldPlayer* part, int x, int y)
    {
        CBuilding* building = Make(type, part);
        // Entering the map registers the building with its side.
        building->MoveToCell(x, y, 0, 0, 1);
        standing.emplace_back(part, building);
        return building;
    }
    CStepsAI* ai = nullptr;
    std::vector<CTestUnit*> units;
    // Each building is kept with its side, because removal has to go through the side that
    // registered it.
    std::vector<std::pair<CWorldPlayer*, CBuilding*>> standing;
};

TEST_F(AttackTest, EnemyChoice)
{
    struct Case
    {
        const char* name;
        int32_t secondKind;
        uint32_t controls;
        int32_t enemy;
        bool neutral;
    } cases[] = {
        {"a side played by people becomes the enemy", 1, kAIChooseEnemy, 1, false},
        {"no such side: no enemy", 2, kAIChooseEnemy, -1, false},
        {"computer sides are made neutral on request", 2, kAIChooseEnemy | kAIPeaceWithComputers, -1, true},
        {"choosing switched off", 1, 0, -1, false},
    };
    for (const Case& c : cases) {
        // Each case starts with no enemy and with both relation masks clear, so a bit found
        // afterwards was set by this call.
        second->kind = c.secondKind;
        first->enemies = 0;
        first->neutrals = 0;
        ai->enemy = -1;
        ai->controls = c.controls;
        // Puts a fresh last line on the console, so that a SetEnemy report left by an earlier case
        // is not taken for this one's.
        DisplayPrintf("\nmark");
        const uint32_t seed = GameRandomSeed();
        ai->ChooseEnemy();
        EXPECT_EQ(ai->enemy, c.enemy) << c.name;
        EXPECT_EQ((first->enemies & second->sideMask) != 0, c.enemy == 1) << c.name;
        EXPECT_EQ((first->neutrals & second->sideMask) != 0, c.neutral) << c.name;
        EXPECT_EQ(GameRandomSeed(), seed) << c.name << ": one candidate draws nothing";
        const bool reported = LastConsoleLine().find("->SetEnemy(00000000)") != std::string::npos;
        // The report with a zero argument is expected only when choosing is on and finds nobody,
        // as in the second and third cases.
        EXPECT_EQ(reported, c.enemy < 0 && (c.controls & kAIChooseEnemy) != 0) << c.name;
    }
    // A chosen enemy whose controller stopped running is forgotten.
    second->kind = 1;
    ai->controls = kAIChooseEnemy;
    ai->enemy = 1;
    secondPart->GetController()->features &= ~uint32_t(kAIRuns);
    // With choosing off no new enemy can be picked, so the -1 below must come from dropping the
    // old one.
    ai->controls = 0;
    ai->ChooseEnemy();
    EXPECT_EQ(ai->enemy, -1);
}

// A non-empty target-kinds list overrides the target list; without either the power plants come first.
TEST_F(AttackTest, TargetKindsOverrideTheTargetList)
{
    CRecordingPlatoon* platoon = Platoon(CAIPlayer::kGround, 10);
    // The three buildings differ in both coordinates, so the ordered point alone tells which one
    // was chosen.
    CBuilding* cannon = Stand("Cannon", secondPart, 20, 20);
    Stand("Consumer", secondPart, 30, 21);
    Stand("Plant", secondPart, 40, 22);
    struct Case
    {
        const char* name;
        bool listCannon;
        std::vector<uint32_t> kinds;
        // In the last case the cannon is still listed, yet the plant is expected: a kinds list
        // without a match does not fall back to the target list.
        int32_t x, y;
    } cases[] = {
        {"the target list", true, {}, 20, 20},
        {"kinds first", true, {18}, 30, 21},
        {"nothing preferred: type 1", false, {}, 40, 22},
        {"a kind the enemy lacks: type 1", true, {99}, 40, 22},
    };
    for (const Case& c : cases) {
        ai->targets.SetSize(0);
        if (c.listCannon)
            ai->targets.Add(cannon);
        ai->targetKinds.SetSize(0);
        for (uint32_t kind : c.kinds)
            ai->targetKinds.Add(kind);
        platoon->orders.clear();
        // Has to be set again for each case because a launch clears it. It also skips the draw, so
        // the result does not depend on the seed.
        ai->features |= kAIAllOutAttack;
        ai->DecideAttack();
        ASSERT_FALSE(platoon->orders.empty()) << c.name;
        EXPECT_EQ(platoon->orders[0], (std::array<int32_t, 4>{7, c.x, c.y, 0})) << c.name;
        EXPECT_EQ(ai->attackPoint[0], c.x) << c.name;
        EXPECT_EQ(ai->attackPoint[1], c.y) << c.name;
    }
}

// The all-out bit halves the readiness threshold, skips the draw, sends the reserves and clears itself.
TEST_F(AttackTest, AllOutLaunch)
{
    Stand("Plant", secondPart, 40, 22);
    // Five units miss the normal threshold of 10 but meet the halved one, 10 / 2 = 5, so only the
    // all-out bit changes the outcome.
    CRecordingPlatoon* ground = Platoon(CAIPlayer::kGround, 5);
    CRecordingPlatoon* reserve = Platoon(CAIPlayer::kGroundReserve, 1);
    CRecordingPlatoon* emptyReserve = Platoon(CAIPlayer::kFlyingReserve, 0);

    const uint32_t seed = GameRandomSeed();
    ai->DecideAttack();
    EXPECT_EQ(GameRandomSeed(), seed) << "5 of 10 is not ready: no draw";
    ASSERT_EQ(ground->orders.size(), 1u);
    EXPECT_EQ(ground->orders[0][0], 63) << "no attack point: hold by the base";
    EXPECT_TRUE(reserve->orders.empty());

    ground->orders.clear();
    ai->features |= kAIAllOutAttack;
    ai->DecideAttack();
    EXPECT_EQ(GameRandomSeed(), seed);
    ASSERT_FALSE(ground->orders.empty());
    EXPECT_EQ(ground->orders[0], (std::array<int32_t, 4>{7, 40, 22, 0}));
    ASSERT_EQ(reserve->orders.size(), 1u);
    EXPECT_EQ(reserve->orders[0], (std::array<int32_t, 4>{7, 40, 22, 0}));
    EXPECT_TRUE(emptyReserve->orders.empty()) << "platoons without units get nothing";
    // The 0x10 flag is expected on the two platoons that were sent out and not on the empty one.
    EXPECT_NE(ground->platoonFlags & 0x10, 0u);
    EXPECT_NE(reserve->platoonFlags & 0x10, 0u);
    EXPECT_EQ(emptyReserve->platoonFlags & 0x10, 0u);
    EXPECT_EQ(ai->features & kAIAllOutAttack, 0u);

    reserve->orders.clear();
    ai->DecideAttack();
    EXPECT_TRUE(reserve->orders.empty()) << "the bit cleared itself: no second launch";
}

// A ready group launches on one draw in eight; the draw is made only when a group is ready.
TEST_F(AttackTest, OneDrawInEightWhenReady)
{
    Stand("Plant", secondPart, 40, 22);
    CRecordingPlatoon* ground = Platoon(CAIPlayer::kGround, 10);
    uint32_t launching = 0, holding = 0;
    // Searches for one seed of each sort; 0 means not found yet, so the search starts at 1. Seeds
    // 1 and 2 draw 41 and 45, which leave 1 and 5 in the low three bits and hold; seed 3 draws 48,
    // which leaves 0 and launches.
    for (uint32_t s = 1; !launching || !holding; ++s)
        ((DrawOf(s) & 7) == 0 ? launching : holding) = s;
    for (uint32_t seed : {launching, holding}) {
        ground->orders.clear();
        GameRandomSeed() = seed;
        ai->DecideAttack();
        // The seed must advance once in both cases, since a ready group draws even when the result
        // is to hold.
        EXPECT_EQ(GameRandomSeed(), NextSeed(seed)) << "exactly one draw";
        ASSERT_FALSE(ground->orders.empty());
        EXPECT_EQ(ground->orders[0][0] == 7, seed == launching);
    }
}

// The attack period: 200 stays, larger values are taken; the decision falls on tick 50 of each period.
TEST_F(AttackTest, AttackPeriodSchedule)
{
    std::vector<std::string> log;
    SetAIStepLog(&log);
    // kAIAttack is left out; the log is still expected to name the step, so only its timing is
    // tested.
    ai->features = kAIRuns | kAIThinkStep;
    ai->controls = 0;
    // The cases depend on their order: 150 is refused, and the 201 set by the case before it
    // stays. Decisions fall where tick % period is 50, so 250 % 200 and 251 % 201 both qualify,
    // and the third one (450 or 452) lies beyond the 400 ticks run.
    struct Case
    {
        int32_t period;
        int32_t kept;
        std::vector<std::string> decisions;
    } cases[] = {
        {200, 200, {"50 DecideAttack", "250 DecideAttack"}},
        {201, 201, {"50 DecideAttack", "251 DecideAttack"}},
        {150, 201, {"50 DecideAttack", "251 DecideAttack"}},
    };
    for (const Case& c : cases) {
        ai->SetAttackPeriod(c.period);
        EXPECT_EQ(ai->attackPeriod, c.kept);
        log.clear();
        for (int32_t tick = 0; tick < 400; ++tick) {
            world->tickCounter = tick;
            ai->Think(0);
        }
        std::vector<std::string> decisions;
        for (const std::string& line : log)
            if (line.find("DecideAttack") != std::string::npos)
                decisions.push_back(line);
        EXPECT_EQ(decisions, c.decisions) << c.period;
    }
    // The log is a local vector, so it must be detached before the test returns or later steps
    // would write to a dead object.
    SetAIStepLog(nullptr);
}

// Builders off every path region trade places once a step: the step ends, and no draw is made.
TEST_F(AttackTest, BuildersOffTheRegionsTradeOnce)
{
    ai->features = kAIRuns | kAIThinkStep | kAITwoBuilders;
    ai->status = kAIEconomyRunning;
    std::vector<CTestUnit*> builders;
    for (int i = 0; i < 3; ++i) {
        CTestUnit* unit = MakeUnit(firstPart, nullptr, 0x2C00101);
        units.push_back(unit);
        builders.push_back(unit);
        ai->lists[CAIPlayer::kBuilders].Add(unit);
    }
    const uint32_t seed = GameRandomSeed();
    world->tickCounter = 175;
    ai->ThinkStep();
    EXPECT_EQ(GameRandomSeed(), seed);
    ASSERT_EQ(ai->lists[CAIPlayer::kBuilders].GetSize(), 3);
    // The first two have swapped and the third has not moved, which is the result of a single
    // trade; repeating the same swap would restore the old order.
    EXPECT_EQ(ai->lists[CAIPlayer::kBuilders][0], builders[1]);
    EXPECT_EQ(ai->lists[CAIPlayer::kBuilders][1], builders[0]);
    EXPECT_EQ(ai->lists[CAIPlayer::kBuilders][2], builders[2]);
    ASSERT_EQ(ai->productionRequests.GetSize(), 1) << "none counted: a builder is asked for";
    EXPECT_EQ(ai->productionRequests[0].role, 7);
}

// A building that keeps the orders it is given: code, then the first two bytes.
class CRecordingBuilding : public CBuilding
{
public:
    // Records the order and reports 1 without calling the base class, so the building never acts
    // on it.
    int32_t ExecuteOrder(COrder* order) override
    {
        orders.push_back({order->code, order->args[0], order->args[1]});
        return 1;
    }
    std::vector<std::array<int32_t, 3>> orders;
};

// Long-range weapon buildings fire where the attack would go (target kinds before the target list); race 3 only
// when ready, by the game mode's order.
TEST_F(AttackTest, LongRangeFire)
{
    ai->features = kAIRuns | kAIThinkStep | kAILongRangeWeapons;
    CBuilding* cannon = Stand("Cannon", secondPart, 20, 20);
    Stand("Consumer", secondPart, 30, 21);
    // Set up by hand because Stand returns a plain CBuilding, and the test needs the recording
    // subclass.
    auto* weapon = new CRecordingBuilding;
    weapon->flags |= kGameObjectInitialized;
    weapon->InitFromType(ParDatabase().FindId("Plant"));
    weapon->SetPlayer(firstPart);
    weapon->InitForPlayer(-1);
    weapon->MoveToCell(5, 5, 0, 0, 1);
    SetBuildKey(weapon, 0x170000);
    // Entered in both lists: standing lets TearDown take it off its side, and made lets the base
    // fixture release it.
    standing.emplace_back(firstPart, weapon);
    made.push_back(weapon); // the fixture releases it last
    ai->targets.Add(cannon);
    // The session tables are shared beyond this test, so the mode is saved here and put back at
    // the end. The loop uses EXPECT, not ASSERT, so a failed case still reaches the restore.
    const int32_t mode = GetSessionTables().gameMode;
    struct Case
    {
        const char* name;
        int32_t race;
        uint32_t workState;
        int32_t mode;
        bool kinds;
        // Race 1 fires order 248 even with workState 0. Race 3 needs workState 37, and then the
        // mode selects 264 or 265, or no order at all in the editor mode.
        std::vector<std::array<int32_t, 3>> orders;
    } cases[] = {
        {"the target list", 1, 0, kModeSkirmish, false, {{248, 20, 20}}},
        {"kinds override the list", 1, 0, kModeSkirmish, true, {{248, 30, 21}}},
        {"race 3 not ready", 3, 0, kModeSkirmish, true, {}},
        {"race 3 ready, single player", 3, 37, kModeSkirmish, true, {{264, 30, 21}}},
        {"race 3 ready, network game", 3, 37, kModeNetwork, true, {{265, 30, 21}}},
        {"race 3 ready, other modes", 3, 37, kModeEditor, true, {}},
    };
    for (const Case& c : cases) {
        first->race = c.race;
        weapon->workState = c.workState;
        GetSessionTables().gameMode = c.mode;
        ai->targetKinds.SetSize(0);
        if (c.kinds)
            ai->targetKinds.Add(18u);
        weapon->orders.clear();
        ai->FireLongRangeWeapons();
        EXPECT_EQ(weapon->orders, c.orders) << c.name;
    }
    GetSessionTables().gameMode = mode;
    first->race = 1;
}

} // namespace
