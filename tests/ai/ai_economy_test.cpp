#include "ai/ai.h"
#include "fixtures/building_fixture.h"
#include "fixtures/memory_archive.h"
#include "objects/active.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "script/runtime_natives.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "vehicles/scripted_active.h"
#include "vehicles/supply_transporter.h"
#include "world/path_regions.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace ai_economy_test {

// Buildings of these tests stand on one cell.
CMesh* LoadOneCellMesh(const char* name)
{
    CMesh* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    mesh->points.assign(49, CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint});
    for (uint32_t& word : mesh->footprint)
        word = 0x8000;
    return mesh;
}

std::string Record(const char* name, int type)
{
    return std::string("record \"") + name + "\"\n" +
           ParTypeWords(0x10101, 82, (std::string("Meshes\\") + name).c_str(),
                        {{14, "500"}, {31, std::to_string(type)}});
}

class CEconomyAI : public CAIPlayer
{
public:
    using CAIPlayer::CAIPlayer;
    using CAIPlayer::DecideAttack;
    using CAIPlayer::KeepResearchCentres;
    using CAIPlayer::ManageFactories;
    using CAIPlayer::ManagePower;
    using CAIPlayer::ManageResources;
    using CAIPlayer::ManageRoleTwelveUnits;
    using CAIPlayer::ManageScouts;
    using CAIPlayer::ManageSupply;
};

// A unit that keeps the codes and targets of the orders it is given.
class COrderedUnit : public CTestUnit
{
public:
    explicit COrderedUnit(uint32_t classId) : CTestUnit(classId) {}
    int32_t ExecuteOrder(COrder* order) override
    {
        orders.emplace_back(order->code, order->GetTarget());
        return 1;
    }
    std::vector<std::pair<int32_t, CGameObject*>> orders;
};

// A scripted unit without a script that keeps the codes of the orders it is given.
class CScriptedCarrier : public CScriptedActive
{
public:
    int32_t ExecuteOrder(COrder* order) override
    {
        codes.push_back(order->code);
        return 1;
    }
    std::vector<int32_t> codes;
};

// A supply unit of the real class, which records its centre, keeping the codes of the orders it is given.
class CRecordingServicer : public CVehicle1C00101
{
public:
    int32_t ExecuteOrder(COrder* order) override
    {
        codes.push_back(order->code);
        return 1;
    }
    std::vector<int32_t> codes;
};

class CRecordingPlatoon : public CPlatoon
{
public:
    void ReceiveOrder(COrder* order) override { codes.push_back(order->code); }
    std::vector<int32_t> codes;
};

class EconomyTest : public BuildingTest
{
protected:
    std::string ExtraClasses() const override
    {
        return "class 1 3\n" + Record("AURBPP", 1) + Record("AURBRF", 10) + Record("AURBFO", 17) + Record("AURBAB", 8) +
               Record("AURBBA", 5) + Record("AURBFA", 6) + Record("AURBWB", 7) + Record("AURBRC", 12) + "class 2 3\n" +
               Record("KORBPP", 1) + Record("KORBMI", 9) + Record("KORBRE", 10) + "class 3 3\n" + Record("SELBPP", 1) +
               Record("SELBBA", 4);
    }
    void SetUp() override
    {
        BuildingTest::SetUp();
        CMesh::SetLoader(&LoadOneCellMesh);
        first->kind = 2;
        first->race = 1;
        second->kind = 1;
        second->race = 1;
        firstPart->controller->Release();
        ai = new CEconomyAI(firstPart);
        firstPart->controller = ai;
        ai->features = kAIRuns | kAIThinkStep;
        ai->controls = 0;
        for (const char* name : {"AURBPP", "AURBRF", "AURBFO", "AURBAB", "AURBBA", "AURBFA", "AURBWB", "AURBRC",
                                 "KORBPP", "KORBMI", "KORBRE", "SELBPP", "SELBBA"})
            CPlayerTechnology::SortedInsert(first->GetTechnology()->worldBuildings[0], ParDatabase().FindId(name));
    }
    void TearDown() override
    {
        for (auto& group : ai->groups)
            group.SetSize(0);
        for (auto& list : ai->lists)
            list.SetSize(0);
        for (auto& [part, building] : standing) {
            building->addOns.SetSize(0);
            part->RemoveBuilding(building);
            building->flags &= ~kGameObjectInitialized;
        }
        for (CTestUnit* unit : units) {
            unit->flags &= ~kGameObjectInitialized;
            unit->Release();
        }
        ClearAllRegions();
        BuildingTest::TearDown();
    }
    // Saves one controller and puts its loaded copy in its place. The side's part is not in this archive (a
    // session save holds it), so it is tied back by hand as the part's own load does; the lockstep generator is
    // not in saves either.
    static void MoveObjects(CObjectArray& from, CObjectArray& to)
    {
        to.SetSize(0);
        for (int32_t i = 0; i < from.GetSize(); ++i)
            to.Add(from[i]);
        from.SetSize(0);
    }
    CAIPlayer* SaveAndLoad(CAIPlayer* controller)
    {
        CWorldPlayer* part = controller->worldPlayer;
        EXPECT_TRUE(controller->pendingConstructions.IsEmpty() && controller->pendingAddOns.IsEmpty());
        // A lone save would copy the listed buildings and platoons, not refer to them: they stay with the world
        // here and are handed to the loaded copy, as a session load resolves them to the same objects.
        CObjectArray lists[CAIPlayer::kObjectLists], groups[CAIPlayer::kGroups], targets;
        for (int i = 0; i < CAIPlayer::kObjectLists; ++i)
            MoveObjects(controller->lists[i], lists[i]);
        for (int i = 0; i < CAIPlayer::kGroups; ++i)
            MoveObjects(controller->groups[i], groups[i]);
        MoveObjects(controller->targets, targets);
        const uint32_t seed = GameRandomSeed();
        controller->worldPlayer = nullptr;
        MemoryArchive bytes;
        bytes.Writer().WriteObject(controller);
        controller->worldPlayer = part;
        CAIPlayer* loaded = nullptr;
        bytes.Reader().ReadObjectAs(loaded, CAIPlayer::kClassId);
        EXPECT_NE(loaded, nullptr);
        if (!loaded)
            return controller;
        loaded->worldPlayer = part;
        for (int i = 0; i < CAIPlayer::kObjectLists; ++i)
            MoveObjects(lists[i], loaded->lists[i]);
        for (int i = 0; i < CAIPlayer::kGroups; ++i)
            MoveObjects(groups[i], loaded->groups[i]);
        MoveObjects(targets, loaded->targets);
        part->controller = loaded;
        controller->Release();
        GameRandomSeed() = seed;
        return loaded;
    }
    CBuilding* Stand(const char* type, CWorldPlayer* part, int x, int y, uint32_t key = 0)
    {
        CBuilding* building = Make(type, part);
        // Entering the map registers the building with its side.
        building->MoveToCell(x, y, 0, 0, 1);
        SetBuildKey(building, key);
        standing.emplace_back(part, building);
        return building;
    }
    CTestUnit* Unit(CWorldPlayer* part, uint32_t classId, int x, int y)
    {
        CTestUnit* unit = MakeUnit(part, nullptr, classId);
        unit->position.x = uint16_t(x * 256 + 128);
        unit->position.y = uint16_t(y * 256 + 128);
        units.push_back(unit);
        return unit;
    }
    // The build list as "kind:key:state" entries.
    std::vector<std::string> Tasks() const
    {
        std::vector<std::string> tasks;
        for (const AIBuildTask& task : ai->buildList)
            tasks.push_back(std::to_string(task.kind) + ":" + std::to_string(task.key >> 16) + "." +
                            std::to_string(task.key & 0xFFFF) + ":" + std::to_string(task.state));
        return tasks;
    }
    CEconomyAI* ai = nullptr;
    std::vector<CTestUnit*> units;
    std::vector<std::pair<CWorldPlayer*, CBuilding*>> standing;
};

// A side without harvesters asks for a single refinery (race 1) or mine (race 2) first.
TEST_F(EconomyTest, OneResourceBuildingBeforeHarvesters)
{
    ai->features |= kAIResourceBuildings;
    struct Case
    {
        const char* name;
        int32_t race;
        bool refinery;
        bool harvester;
        std::vector<std::string> tasks;
    } cases[] = {
        {"race 1, nothing yet: one refinery", 1, false, false, {"7:7.0:0"}},
        {"race 1, one refinery, no harvester: enough", 1, true, false, {}},
        {"race 1, one refinery and a harvester: a second", 1, true, true, {"7:7.1:0"}},
        {"race 2, nothing yet: a mine", 2, false, false, {"6:6.0:0"}},
    };
    CBuilding* refinery = nullptr;
    for (const Case& c : cases) {
        first->race = c.race;
        ai->buildList.SetSize(0);
        ai->lists[CAIPlayer::kHarvesters].SetSize(0);
        if (c.refinery && !refinery)
            refinery = Stand("AURBRF", firstPart, 20, 20, 0x70000);
        if (c.harvester)
            ai->lists[CAIPlayer::kHarvesters].Add(Unit(firstPart, 0x4C00101, 21, 21));
        ai->ManageResources();
        EXPECT_EQ(Tasks(), c.tasks) << c.name;
        EXPECT_EQ((ai->status & kAIResourcesComplete) != 0, c.tasks.empty()) << c.name;
    }
}

// Race 2 with three working mines and one refinery asks for one refinery a step, with priority, until refineries
// and those under construction reach the mines.
TEST_F(EconomyTest, RaceTwoRefineriesFollowTheMines)
{
    first->race = 2;
    ai->features |= kAIResourceBuildings;
    for (int i = 0; i < 3; ++i) {
        DetailGrid.At(10 + 10 * i, 11) = 50;
        Stand("KORBMI", firstPart, 10 + 10 * i, 10, 0x60000 + uint32_t(i))->workState = 0;
    }
    Stand("KORBRE", firstPart, 10, 30, 0x70000);
    ai->buildList.Add(AIBuildTask{});
    ai->buildList[0].kind = 16;
    ai->buildList[0].key = 0x100000;

    ai->ManageResources();
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"16:16.0:0", "7:7.1:0"}));
    EXPECT_EQ(ai->status & kAIResourcesComplete, 0u);
    ai->ManageResources();
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"16:16.0:0", "7:7.1:0"})) << "the waiting task is kept, not doubled";

    // The task turned into a construction under way: one more is asked for.
    ai->buildList.SetSize(1);
    AIPendingConstruction pending;
    pending.key = 0x70001;
    ai->pendingConstructions.Add(pending);
    ai->ManageResources();
    // Keys are taken from the buildings that stand, so the new task gets the pending one's key again.
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"16:16.0:0", "7:7.1:0"}));

    ai->buildList.SetSize(1);
    pending.key = 0x70002;
    ai->pendingConstructions.Add(pending);
    ai->ManageResources();
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"16:16.0:0"})) << "refineries and pending ones reach the mines";
    EXPECT_NE(ai->status & kAIResourcesComplete, 0u);
}

// The race 3 power step adds an add-on task for the first plant with room, or a new plant with its add-ons.
TEST_F(EconomyTest, RaceThreePowerAddOns)
{
    first->race = 3;
    ai->features |= kAIPower;
    CBuilding* plant = Stand("SELBPP", firstPart, 20, 20, 0x10000);
    std::vector<CBuilding*> addOns;
    for (int i = 0; i < 7; ++i)
        addOns.push_back(Make("SELBBA", firstPart));

    for (int i = 0; i < 6; ++i)
        plant->addOns.Add(addOns[size_t(i)]);
    ai->ManagePower();
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"1:1.0:1"}));
    EXPECT_EQ(ai->buildList[0].wantedAddOns, 7);
    EXPECT_EQ(ai->status & kAIPowerEnough, 0u);

    ai->buildList.SetSize(0);
    plant->addOns.Add(addOns[6]);
    ai->ManagePower();
    // Both with priority: the add-on task takes the empty list's first place, the plant the second.
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"1:1.1:1", "1:1.1:0"})) << "a new plant and its add-ons";
}

// The race 1 power step draws 3, 2 or 1 times by the number of plants, whatever kind comes of the draws.
TEST_F(EconomyTest, PowerDrawsByPlantCount)
{
    ai->features |= kAIPower;
    CBuilding* consumer = Stand("Consumer", firstPart, 30, 30);
    consumer->powerSwitch = 1;
    const int32_t expectedDraws[] = {3, 3, 2, 1};
    for (int32_t plants = 0; plants < 4; ++plants) {
        if (plants > 0)
            Stand("AURBPP", firstPart, 5 + 2 * plants, 5, 0x10000 + uint32_t(plants - 1));
        GameRandomSeed() = 777;
        uint32_t seed = 777;
        for (int i = 0; i < expectedDraws[plants]; ++i)
            seed = seed * 214013u + 2531011u;
        ai->ManagePower();
        EXPECT_EQ(GameRandomSeed(), seed) << plants << " plants";
    }
}

// After a launch the ground group holds by the base (63) while it stands within 5 cells of it, and presses on
// (62) when the attack point is nearer than the base.
TEST_F(EconomyTest, FollowUpCodes)
{
    OpenAllEdges(0, 0, 64, 64, 0);
    UpdateRegions(0, 0, 64, 64, 0);
    ai->features |= kAIAttack;
    ai->controls = kAIChooseEnemy;
    Stand("AURBPP", firstPart, 10, 12, 0x10000);
    Stand("AURBPP", secondPart, 50, 50);
    ai->platoonSizes[0] = 2;
    struct Case
    {
        int x, y;
        std::vector<int32_t> codes;
    } cases[] = {{10, 10, {7, 63}}, {45, 45, {7, 62}}};
    for (const Case& c : cases) {
        auto* platoon = new CRecordingPlatoon();
        CTestUnit* unit = Unit(firstPart, 0xC00101, c.x, c.y);
        platoon->AddUnit(unit);
        ai->groups[CAIPlayer::kGround].SetSize(0);
        ai->groups[CAIPlayer::kGround].Add(platoon);
        platoon->Release();
        ai->features |= kAIAllOutAttack;
        world->tickCounter = 50;
        ai->DecideAttack();
        EXPECT_EQ(platoon->codes, c.codes) << c.x;
        platoon->RemoveMember(unit);
    }
}

// An enemy beside a building is listed as an attacker, and with control bit 1 a defence building is asked for,
// keyed by its kind, at the building's cell.
TEST_F(EconomyTest, DefendNearKeysTheTaskByKind)
{
    first->AddEnemies(second->sideMask);
    ai->controls = kAIDefendAttacked;
    CBuilding* home = Stand("AURBRF", firstPart, 20, 20, 0x70000);
    CBuilding* intruder = Stand("AURBPP", secondPart, 22, 21);
    ai->DefendNear(home);
    ASSERT_EQ(ai->lists[CAIPlayer::kAttackers].GetSize(), 1);
    EXPECT_EQ(ai->lists[CAIPlayer::kAttackers][0], intruder);
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"20:0.20:0"}));
    EXPECT_EQ(ai->buildList[0].x, 20);
    EXPECT_EQ(ai->buildList[0].y, 20);
}

// Three computer sides think 2,000 ticks twice from one seed: the step logs (orders and requests included) and
// the per-tick state hashes agree, so every machine of a network game makes the same moves.
TEST_F(EconomyTest, ThreeSidesThinkTheSameTwice)
{
    CPlayer* third = CreatePlayer(2, 1, 0, 0, 0, "Third");
    second->kind = 2;
    third->kind = 2;
    CWorldPlayer* parts[] = {firstPart, secondPart, third->GetWorldPlayer(0)};
    for (int i = 0; i < 3; ++i) {
        Stand("AURBPP", parts[i], 10 + 15 * i, 10, 0x10000);
        Stand("AURBRF", parts[i], 12 + 15 * i, 10, 0x70000);
        Stand("Consumer", parts[i], 10 + 15 * i, 20);
    }
    auto run = [&](std::vector<std::string>& log, std::vector<uint64_t>& hashes, int32_t saveAt = -1) {
        GameRandomSeed() = 4242;
        std::vector<CAIPlayer*> controllers;
        for (CWorldPlayer* part : parts) {
            part->controller->Release();
            auto* controller = new CEconomyAI(part);
            controller->features = 0xFFFFFFF7u;
            controller->controls = 0x7E;
            part->controller = controller;
            controllers.push_back(controller);
        }
        ai = static_cast<CEconomyAI*>(controllers[0]);
        SetAIStepLog(&log);
        for (int32_t tick = 0; tick < 2000; ++tick) {
            if (tick == saveAt)
                for (size_t i = 0; i < controllers.size(); ++i)
                    controllers[i] = SaveAndLoad(controllers[i]);
            world->tickCounter = tick;
            uint64_t hash = 1469598103934665603ull;
            auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
            for (CAIPlayer* controller : controllers) {
                controller->Think(0);
                mix(controller->status);
                mix(uint32_t(controller->enemy));
                mix(uint32_t(controller->buildList.GetSize()));
                for (const AIBuildTask& task : controller->buildList)
                    mix(task.key);
                mix(uint32_t(controller->productionRequests.GetSize()));
            }
            mix(GameRandomSeed());
            hashes.push_back(hash);
        }
        SetAIStepLog(nullptr);
        for (CAIPlayer* controller : controllers)
            for (auto& group : controller->groups)
                group.SetSize(0);
    };
    std::vector<std::string> firstLog, secondLog;
    std::vector<uint64_t> firstHashes, secondHashes;
    run(firstLog, firstHashes);
    run(secondLog, secondHashes);
    EXPECT_FALSE(firstLog.empty());
    EXPECT_EQ(firstLog, secondLog);
    EXPECT_EQ(firstHashes, secondHashes);

    // A save at tick 1,000 and its load play on exactly as the run that was never saved.
    std::vector<std::string> loadedLog;
    std::vector<uint64_t> loadedHashes;
    run(loadedLog, loadedHashes, 1000);
    // The fixture's own controller is of the test's class again.
    parts[0]->controller->Release();
    ai = new CEconomyAI(firstPart);
    firstPart->controller = ai;
    EXPECT_EQ(loadedLog, firstLog);
    ASSERT_EQ(loadedHashes.size(), firstHashes.size());
    for (size_t tick = 1000; tick < firstHashes.size(); ++tick)
        ASSERT_EQ(loadedHashes[tick], firstHashes[tick]) << "tick " << tick;
}

// An idle scout is sent (order 82) to a cell within four of its own, two draws, kept inside a 10 by 10 level;
// a busy scout is left alone and costs no draw.
TEST_F(EconomyTest, IdleScoutsWanderInsideTheLevel)
{
    class CScout : public CTestUnit
    {
    public:
        CScout() : CTestUnit(0xC00101) {}
        int32_t ExecuteOrder(COrder* order) override
        {
            orders.push_back({order->code, order->args[0], order->args[1], order->args[2]});
            return 1;
        }
        int32_t IsBusy() override { return busy; }
        int32_t GetLevelLeft() override { return 0; }
        int32_t GetLevelTop() override { return 0; }
        int32_t GetLevelRight() override { return 9; }
        int32_t GetLevelBottom() override { return 9; }
        std::vector<std::array<int32_t, 4>> orders;
        int32_t busy = 0;
    };
    ai->status |= kAIEconomyRunning;
    ai->controls |= kAIFourScouts;
    struct Case {
        int x, y;
        int32_t busy;
    };
    // Several seeds, so the corner rows meet draws that point off the level.
    for (const Case& row : {Case{5, 5, 0}, Case{0, 0, 0}, Case{9, 9, 0}, Case{5, 5, 1}})
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        auto* scout = new CScout();
        scout->flags |= kGameObjectInitialized | kGameObjectInPlay;
        scout->position.x = uint16_t(row.x * 256 + 128);
        scout->position.y = uint16_t(row.y * 256 + 128);
        scout->busy = row.busy;
        ai->lists[CAIPlayer::kScouts].Add(scout);
        GameRandomSeed() = seed;
        int32_t dx = 0, dy = 0;
        if (!row.busy) {
            dx = (GameRandom() & 7) - 4;
            dy = (GameRandom() & 7) - 4;
        }
        const uint32_t after = GameRandomSeed();
        GameRandomSeed() = seed;
        ai->ManageScouts();
        EXPECT_EQ(GameRandomSeed(), after) << row.x << "," << row.y << " seed " << seed;
        if (row.busy) {
            EXPECT_TRUE(scout->orders.empty());
        } else {
            ASSERT_EQ(scout->orders.size(), 1u);
            EXPECT_EQ(scout->orders[0], (std::array<int32_t, 4>{82, std::clamp(row.x + dx, 0, 9),
                                                                  std::clamp(row.y + dy, 0, 9), 0}));
        }
        ai->lists[CAIPlayer::kScouts].SetSize(0);
        ai->productionRequests.SetSize(0);
        scout->flags &= ~(kGameObjectInitialized | kGameObjectInPlay);
        scout->Release();
    }
}

// Role-12 units: one per eight buildings (one with none), asked for only with a design of the role, and not
// again while one is queued.
TEST_F(EconomyTest, RoleTwelveUnitsFollowTheBuildings)
{
    ai->status |= kAIEconomyRunning;
    ai->features |= kAIRoleTwelveUnits;
    ai->ManageRoleTwelveUnits();
    EXPECT_TRUE(ai->productionRequests.IsEmpty()) << "no design of the role";
    first->GetAIAnalysis()->designs[12] = 0;
    ai->ManageRoleTwelveUnits();
    ASSERT_EQ(ai->productionRequests.GetSize(), 1);
    EXPECT_EQ(ai->productionRequests[0].role, 12);
    ai->ManageRoleTwelveUnits();
    EXPECT_EQ(ai->productionRequests.GetSize(), 1) << "one is queued already";
    ai->productionRequests.SetSize(0);
    ai->lists[CAIPlayer::kRoleTwelveUnits].Add(Unit(firstPart, 0xC00101, 5, 5));
    ai->ManageRoleTwelveUnits();
    EXPECT_TRUE(ai->productionRequests.IsEmpty()) << "one unit for fewer than eight buildings";
    for (int i = 0; i < 8; ++i)
        Stand("AURBPP", firstPart, 2 + 2 * i, 40, 0x10000 + uint32_t(i));
    ai->ManageRoleTwelveUnits();
    EXPECT_EQ(ai->productionRequests.GetSize(), 1) << "eight buildings want a second";
    ai->productionRequests.SetSize(0);
    ai->features &= ~uint32_t(kAIRoleTwelveUnits);
    ai->ManageRoleTwelveUnits();
    EXPECT_TRUE(ai->productionRequests.IsEmpty()) << "asking is off";
}

// Where a supply unit was sent is not saved. A unit that already carries the very order (code and building) is
// left on its trip when the controller meets it first, as after a load; any other order is replaced.
TEST_F(EconomyTest, SupplyUnitOnItsWayKeepsItsOrder)
{
    ai->features |= kAISupplyCentres | kAIOrderSupplyUnits | kAIAssignSupplyUnits;
    CBuilding* centre = Stand("AURBAB", firstPart, 30, 30, 0x100000);
    CBuilding* other = Stand("AURBPP", firstPart, 34, 30, 0x10000);
    struct Case {
        int32_t code;
        CBuilding* target;
        bool kept;
    };
    for (const Case& row : {Case{41, centre, true}, Case{41, other, false}, Case{22, centre, false}}) {
        auto* fresh = new CEconomyAI(firstPart);
        fresh->features = ai->features;
        fresh->controls = ai->controls;
        auto* unit = new CScriptedCarrier();
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay;
        COrder* order = COrder::COrderWithCode(uint16_t(row.code));
        order->SetTarget(row.target);
        unit->currentOrder = order;
        fresh->lists[CAIPlayer::kSupplyUnits].Add(unit);
        auto* platoon = new CPlatoon();
        platoon->AddUnit(Unit(firstPart, 0xC00101, 5, 5));
        fresh->groups[CAIPlayer::kGroundReserve].Add(platoon);
        platoon->Release();
        fresh->ManageSupply();
        fresh->ManageSupply();
        EXPECT_EQ(unit->codes, row.kept ? std::vector<int32_t>{} : std::vector<int32_t>{41})
            << "order " << row.code << ", sent once at most";
        fresh->lists[CAIPlayer::kSupplyUnits].SetSize(0);
        fresh->groups[CAIPlayer::kGroundReserve].SetSize(0);
        fresh->Release();
        unit->flags &= ~(kGameObjectInitialized | kGameObjectInPlay);
        unit->Release();
    }
}

// A supply unit that records its centre is sent while that differs from the centre the step picks, at every
// step, and not while it is the same, whatever the controller remembers.
TEST_F(EconomyTest, ASupplyUnitIsSentByTheCentreItRecords)
{
    ai->features |= kAISupplyCentres | kAIOrderSupplyUnits | kAIAssignSupplyUnits;
    auto* platoon = new CPlatoon();
    platoon->AddUnit(Unit(firstPart, 0xC00101, 5, 5));
    ai->groups[CAIPlayer::kGroundReserve].Add(platoon);
    platoon->Release();
    CBuilding* centre = Stand("AURBAB", firstPart, 30, 30, 0x100000);
    auto* unit = new CRecordingServicer();
    unit->flags |= kGameObjectInitialized | kGameObjectInPlay;
    ai->lists[CAIPlayer::kSupplyUnits].Add(unit);

    ai->ManageSupply();
    ai->ManageSupply();
    EXPECT_EQ(unit->codes, (std::vector<int32_t>{41, 41})) << "its record still names no centre";
    centre->AddRef();
    unit->homeCentre = centre;
    ai->ManageSupply();
    EXPECT_EQ(unit->codes.size(), 2u) << "it records this centre";

    ai->lists[CAIPlayer::kSupplyUnits].SetSize(0);
    ai->groups[CAIPlayer::kGroundReserve].SetSize(0);
    ReleaseRef(std::exchange(unit->homeCentre, nullptr));
    unit->flags &= ~(kGameObjectInitialized | kGameObjectInPlay);
    unit->Release();
}

// The supply step: one centre per 50 platoon units (rounded up), supply units asked for while fewer than two,
// and each supply unit sent to its centre once.
TEST_F(EconomyTest, SupplyCentresAndUnits)
{
    ai->features |= kAISupplyCentres | kAIOrderSupplyUnits | kAIAssignSupplyUnits;
    auto* platoon = new CPlatoon();
    for (int i = 0; i < 11; ++i)
        platoon->AddUnit(Unit(firstPart, 0xC00101, 5, 5));
    ai->groups[CAIPlayer::kGroundReserve].Add(platoon);
    platoon->Release();

    ai->ManageSupply();
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"16:16.0:0"}));
    EXPECT_EQ(ai->status & kAISupplyCentresEnough, 0u);
    EXPECT_TRUE(ai->productionRequests.IsEmpty()) << "no centre yet: no supply units";

    ai->buildList.SetSize(0);
    CBuilding* centre = Stand("AURBAB", firstPart, 30, 30, 0x100000);
    std::vector<COrderedUnit*> carriers;
    for (int i = 0; i < 2; ++i) {
        auto* unit = new COrderedUnit(0x1C00101);
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay;
        carriers.push_back(unit);
        units.push_back(unit);
        ai->lists[CAIPlayer::kSupplyUnits].Add(unit);
    }
    ai->ManageSupply();
    EXPECT_TRUE(Tasks().empty());
    EXPECT_NE(ai->status & kAISupplyCentresEnough, 0u);
    EXPECT_NE(ai->status & kAISupplyUnitsEnough, 0u) << "two supply units are enough";
    for (COrderedUnit* unit : carriers)
        EXPECT_EQ(unit->orders, (std::vector<std::pair<int32_t, CGameObject*>>{{41, centre}}));
    ai->ManageSupply();
    for (COrderedUnit* unit : carriers)
        EXPECT_EQ(unit->orders.size(), 1u) << "a unit already sent there is not sent again";

    ai->lists[CAIPlayer::kSupplyUnits].SetSize(1);
    ai->ManageSupply();
    ASSERT_EQ(ai->productionRequests.GetSize(), 1);
    EXPECT_EQ(ai->productionRequests[0].role, 6);
    EXPECT_EQ(ai->productionRequests[0].value, 16);
    EXPECT_EQ(ai->status & kAISupplyUnitsEnough, 0u);
}

// Factories and research centres follow the enemy's counts when enemy buildings are counted, else the defaults.
TEST_F(EconomyTest, FactoriesAndResearchCentresFollowTheEnemy)
{
    ai->features |= kAIGroundFactories | kAIFlyingFactories | kAIWaterFactories;
    ai->enemy = second->index;
    Stand("AURBBA", secondPart, 40, 40, 0xB0000);
    Stand("AURBBA", secondPart, 42, 40, 0xB0001);
    Stand("AURBFA", secondPart, 44, 40, 0xC0000);
    Stand("AURBWB", secondPart, 46, 40, 0xE0000);
    Stand("AURBRC", secondPart, 48, 40, 0xF0000);
    Stand("AURBRC", secondPart, 50, 40, 0xF0001);
    struct Case
    {
        const char* name;
        bool countEnemy;
        std::vector<std::string> tasks;
    } cases[] = {
        {"defaults: one ground and two flying factories, one centre", false, {"11:11.0:0", "12:12.0:0", "15:15.0:0"}},
        {"the enemy's counts: water factory and a centre too",
         true,
         {"11:11.0:0", "12:12.0:0", "14:14.0:0", "15:15.0:0"}},
    };
    for (const Case& c : cases) {
        ai->buildList.SetSize(0);
        ai->SetFeatures(kAICountEnemyBuildings, c.countEnemy);
        ai->ManageFactories();
        ai->KeepResearchCentres();
        EXPECT_EQ(Tasks(), c.tasks) << c.name;
    }
    // Two standing research centres match the enemy's two.
    Stand("AURBRC", firstPart, 10, 40, 0xF0000);
    Stand("AURBRC", firstPart, 12, 40, 0xF0001);
    ai->buildList.SetSize(0);
    ai->KeepResearchCentres();
    EXPECT_TRUE(Tasks().empty());
}

} // namespace
