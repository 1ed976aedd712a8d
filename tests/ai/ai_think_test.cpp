#include "ai/ai.h"
#include "fixtures/building_fixture.h"
#include "fixtures/script_fixture.h"
#include "players/player.h"
#include "players/world_player.h"
#include "script/assembler.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ai_think_test {

// A controller whose analysis has designs for roles 8 and 3; the steps of the other code log themselves.
class CScheduleAI : public CAIPlayer
{
public:
    using CAIPlayer::CAIPlayer;
    bool HasDesign(int32_t role) override { return role == 8 || role == 3; }
};

class ThinkTest : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        SetAIStepLog(&log);
        firstPart->controller->Release();
        ai = new CScheduleAI(firstPart);
        firstPart->controller = ai;
        world->descriptor.slots[size_t(firstPart->index)] = LevelSlot{1, 20, 24};
    }
    void TearDown() override
    {
        SetAIStepLog(nullptr);
        for (CTestUnit* unit : units) {
            unit->flags &= ~kGameObjectInitialized;
            unit->Release();
        }
        BuildingTest::TearDown();
    }
    void RunTicks(int32_t from, int32_t to)
    {
        for (int32_t tick = from; tick < to; ++tick) {
            world->tickCounter = tick;
            ai->Think(0);
        }
    }
    std::string Log() const
    {
        std::string text;
        for (const std::string& line : log)
            text += line + "\n";
        return text;
    }
    std::vector<std::string> log;
    CAIPlayer* ai = nullptr;
    std::vector<CTestUnit*> units;
};

std::string ReadGolden(const char* name)
{
    std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/tests/ai/data/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A computer side over 400 ticks: the first tick resizes the groups, registration of the level's units waits
// for tick 3 and files them, and the steps that still report themselves keep their phases.
TEST_F(ThinkTest, ComputerSideStepLogOver400Ticks)
{
    first->kind = 2;
    ai->status = kAIEconomyRunning;
    for (uint32_t classId : {0x2C00101u, 0x4C00101u}) {
        CTestUnit* unit = MakeUnit(firstPart, nullptr, classId);
        units.push_back(unit);
        firstPart->InsertObject(unit, 1, 0);
    }
    auto* platoon = new CPlatoon();
    ai->groups[CAIPlayer::kGround].Add(platoon);
    platoon->Release();

    RunTicks(0, 3);
    EXPECT_TRUE(ai->lists[CAIPlayer::kBuilders].IsEmpty()) << "registration waits for tick 3";
    RunTicks(3, 400);
    EXPECT_EQ(Log(), ReadGolden("think_schedule.txt"));
    const int32_t defaultSizes[] = {3, 3, 1, 1, 1, 0};
    for (int32_t g = 0; g < CAIPlayer::kGroups; ++g)
        EXPECT_EQ(ai->groups[g].GetSize(), defaultSizes[g]) << "group " << g << " resized once at the first tick";
    EXPECT_EQ(ai->lists[CAIPlayer::kBuilders].GetSize(), 1) << "the level's builder was filed";
    EXPECT_EQ(ai->lists[CAIPlayer::kHarvesters].GetSize(), 1) << "the level's harvester was filed";
    EXPECT_EQ(ai->controls & kAIRegisterUnits, 0u);
    EXPECT_EQ(ai->features & (kAIReinitialise | kAIResizeGroups), 0u);
    // Role 8 fills the platoon; no builder stands on a path region and no scout exists, so every builders
    // and scouts step asks for one more (the builders step even while one is waiting).
    std::vector<int32_t> roles;
    for (const AIProductionRequest& request : ai->productionRequests) {
        roles.push_back(request.role);
        EXPECT_EQ(request.value, -1);
    }
    EXPECT_EQ(roles, (std::vector<int32_t>{8, 7, 5, 7, 5}));
}

TEST_F(ThinkTest, PlatoonFillingCountsWhatIsQueued)
{
    first->kind = 2;
    ai->features = kAIRuns | kAIThinkStep | kAIFillGround;
    ai->controls = 0;
    ai->status = kAIEconomyRunning;
    world->tickCounter = 1;
    auto* attacking = new CPlatoon();
    attacking->platoonFlags |= 0x10;
    auto* reserve = new CPlatoon();
    ai->groups[CAIPlayer::kGround].Add(attacking);
    ai->groups[CAIPlayer::kGroundReserve].Add(reserve);
    attacking->Release();
    reserve->Release();
    ai->platoonSizes[0] = 2;

    struct Case
    {
        const char* name;
        int32_t ordered;
        int32_t requests;
        int32_t expected;
    } cases[] = {
        {"two places free, nothing queued", 0, 0, 1},
        {"one unit ordered", 1, 0, 1},
        {"two ordered cover the need", 2, 0, 0},
        {"a request exists: no second one", 0, 1, 1},
    };
    for (const Case& c : cases) {
        ai->orderedProductions.SetSize(0);
        ai->productionRequests.SetSize(0);
        for (int32_t i = 0; i < c.ordered; ++i) {
            AIProductionEntry entry;
            entry.role = 8;
            ai->orderedProductions.Add(entry);
        }
        for (int32_t i = 0; i < c.requests; ++i)
            ai->productionRequests.Add(AIProductionRequest{-1, 8});
        ai->Think(0);
        EXPECT_EQ(ai->productionRequests.GetSize(), c.expected) << c.name;
    }
    ai->status = 0;
    ai->productionRequests.SetSize(0);
    ai->orderedProductions.SetSize(0);
    ai->Think(0);
    EXPECT_TRUE(ai->productionRequests.IsEmpty()) << "nothing while the economy is not running";
}

// A unit that answers for one kind of support equipment (mode 1: the mask-2 kind, mode 2: the mask-4 kind).
class CSupportUnit : public CTestUnit
{
public:
    int32_t HasEquipmentMode1() override { return mode == 1; }
    int32_t HasEquipmentMode2() override { return mode == 2; }
    int32_t mode = 0;
};

// A new support unit of either kind joins only a platoon with neither kind. A side that ordered the mechanic kind
// (role 3) for a platoon that had a tanker made units that joined nothing, for ever, and they walled the factory's
// exit in; a platoon with neither kind gets one support unit ordered, not one of each role.
TEST_F(ThinkTest, SupportUnitsAreOrderedOnlyForPlatoonsThatCanTakeThem)
{
    first->kind = 2;
    ai->features = kAIRuns | kAIThinkStep | kAISupportUnits;
    ai->controls = 0;
    ai->status = kAIEconomyRunning;
    auto* platoon = new CPlatoon();
    ai->groups[CAIPlayer::kGround].Add(platoon);
    platoon->Release();
    auto* member = new CSupportUnit();
    member->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
    member->SetPlayer(firstPart);
    units.push_back(member);
    platoon->AddUnit(member);

    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t otherRoleQueued;
        int32_t expected;
    } cases[] = {
        {"a platoon with a tanker takes no mechanic", 1, 0, 0},
        {"a platoon with a mechanic takes no second one", 2, 0, 0},
        {"a platoon with neither gets one", 0, 0, 1},
        {"one of the other role on the way is enough", 0, 1, 1},
    };
    for (const Case& c : cases) {
        member->mode = c.mode;
        ai->productionRequests.SetSize(0);
        ai->orderedProductions.SetSize(0);
        for (int32_t i = 0; i < c.otherRoleQueued; ++i) {
            AIProductionEntry entry;
            entry.role = 4;
            ai->orderedProductions.Add(entry);
        }
        world->tickCounter = 15; // the role-3 step
        ai->Think(0);
        EXPECT_EQ(ai->productionRequests.GetSize() + ai->orderedProductions.GetSize(), c.expected) << c.name;
    }
    ai->productionRequests.SetSize(0);
    ai->orderedProductions.SetSize(0);
}

TEST_F(ThinkTest, HumanSideAssistancePhases)
{
    first->kind = 1;
    ai->features = kAIRuns | kAIHumanDesigns | kAIResearchCentres | kAIResearch | kAIRefitWeapons;
    ai->status = kAIEconomyRunning;
    RunTicks(0, 400);
    EXPECT_EQ(Log(), "25 DefendBase(0)\n75 RefitWeapons\n125 ResearchCentres\n125 ChooseResearch\n"
                     "225 DefendBase(0)\n275 RefitWeapons\n325 ResearchCentres\n325 ChooseResearch\n");
}

// A unit that notes how many script records existed when an order reached it.
class COrderWitness : public CTestUnit
{
public:
    COrderWitness() : CTestUnit(0x2C00101) {}
    int32_t ExecuteOrder(COrder*) override
    {
        recordsSeen.push_back(ScriptTestRecord().size());
        return 1;
    }
    std::vector<size_t> recordsSeen;
};

// Orders deferred by the last tick's events go out after the script's state tick of this one.
TEST_F(ThinkTest, TheScriptRunsBeforeTheDeferredOrders)
{
    const uint8_t guid[16] = {0x41, 0x49, 1};
    InstallScriptTestNatives();
    CModuleBuilder b;
    b.SetInstanceSize(8);
    const auto state = b.NewLabel();
    b.Bind(state);
    EmitCallNative1(b, kTestNativeRecord, 7);
    EmitReturn(b, 0, 0);
    b.AddState(state);
    CScriptImage image;
    ASSERT_TRUE(b.Finish(image)) << b.GetError();
    MountScriptFile("Scripts\\AIPlayers\\Order.eco", guid, image);
    CScriptModule* module = CScriptModule::LoadByGuid(guid);
    ASSERT_NE(module, nullptr);
    ai->SetScript(CScriptObject::Create(module, nullptr));
    module->Release();

    first->kind = 2;
    ai->features = kAIRuns | kAIThinkStep;
    ai->controls = 0;
    auto* unit = new COrderWitness;
    unit->flags |= kGameObjectInitialized | kGameObjectInPlay;
    units.push_back(unit);
    COrder* order = COrder::COrderWithCode(28);
    ai->DeferOrder(unit, order);
    order->Release();
    ScriptTestRecord().clear();
    world->tickCounter = 1;
    ai->Think(0);
    EXPECT_EQ(ScriptTestRecord(), std::vector<uint32_t>{7});
    EXPECT_EQ(unit->recordsSeen, std::vector<size_t>{1}) << "the order went out after the script ran";
    ai->Think(0);
    EXPECT_EQ(unit->recordsSeen.size(), 1u) << "once";
    EXPECT_EQ(log.front(), "1 Script");
    ai->SetScript(nullptr);
    UnmountScriptFiles();
}

} // namespace ai_think_test
