/*
 * Checks how a computer side queues buildings, turns the queue into construction orders and ties
 * each finished building back to its task. A task carries a key, with the kind in the high 16 bits
 * and a serial in the low 16. ExecuteBuildList copies that key into a pending construction, and
 * the building that enters the map at the pending cell takes it over, so a later ExecuteBuildList
 * can drop the task. Races 1 and 2 are shown sending an order to a builder unit, while race 3
 * works without one and is limited by construction points. The steps within a test share one
 * controller, so their order matters.
 */
#include "ai/ai.h"
#include "buildings/building_free_place.h"
#include "fixtures/building_fixture.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "script/runtime_natives.h"
#include "vehicles/order.h"
#include "world/path_regions.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ai_build_list_test {

// Buildings stand on one cell, except the race-3 factory whose body is 2 by 2.
CMesh* LoadBuildingMesh(const char* name)
{
    CMesh* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    mesh->points.assign(49, CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint});
    // The test is a substring search because the name comes from a record as a mesh path such as
    // Meshes\SELBBF. 0x8000 has a single bit set, for one cell; 0xCC00 has two bits in each of two
    // neighbouring hex digits, for the 2 by 2 body.
    for (uint32_t& word : mesh->footprint)
        word = std::string(name).find("SELBBF") != std::string::npos ? 0xCC00 : 0x8000;
    return mesh;
}

std::string BuildingRecord(const char* name, int type)
{
    // The record's name is repeated in its mesh path, which is how LoadBuildingMesh can tell one
    // building from another. The type argument goes into word 31 as decimal text.
    return std::string("record \"") + name + "\"\n" +
           ParTypeWords(0x10101, 82, (std::string("Meshes\\") + name).c_str(),
                        {{14, "500"}, {31, std::to_string(type)}});
}

// A unit that keeps the orders it is given.
class CWitnessUnit : public CTestUnit
{
public:
    explicit CWitnessUnit(uint32_t classId) : CTestUnit(classId) {}
    int32_t ExecuteOrder(COrder* order) override
    {
        // The order is copied by value, so a test can read its code and arguments after the
        // controller has finished with the original.
        orders.push_back(*order);
        return 1;
    }
    int32_t IsBusy() override { return busy; }
    std::vector<COrder> orders;
    int32_t busy = 0;
};

class BuildListTest : public BuildingTest
{
protected:
    // Adds one record per building type the tests name, grouped by race. AURBHQ gets a record here
    // but is left out of the buildable list in SetUp, so it can stand on the map and still be
    // refused as a task.
    std::string ExtraClasses() const override
    {
        std::string s = "class 1 3\n";
        s += BuildingRecord("AURBPP", 1) + BuildingRecord("AURBET", 3) + BuildingRecord("AURBRF", 10) +
             BuildingRecord("AURBBA", 5) + BuildingRecord("AURBRC", 12) + BuildingRecord("AURBHQ", 13);
        s += "class 2 3\n";
        s += BuildingRecord("KORBPP", 1) + BuildingRecord("KORBMI", 9) + BuildingRecord("KORBRE", 10);
        s += "class 3 3\n";
        s += BuildingRecord("SELBPP", 1) + BuildingRecord("SELBSB", 2) + BuildingRecord("SELBBA", 4) +
             BuildingRecord("SELBMR", 30) + BuildingRecord("SELBSR", 18) + BuildingRecord("SELBBF", 32) +
             BuildingRecord("SELBRC", 12) + BuildingRecord("SELBAB", 8) + BuildingRecord("SELBSD", 18);
        return s;
    }
    void SetUp() override
    {
        BuildingTest::SetUp();
        CMesh::SetLoader(&LoadBuildingMesh);
        first->kind = 2;
        first->race = 1;
        ai()->features = kAIRuns | kAIThinkStep;
        ai()->controls = 0;
        // Only types listed here may be built on world 0. AddingTasks relies on AURBHQ being
        // absent: kind 26 must be refused although its record exists.
        for (const char* name :
             {"AURBPP", "AURBET", "AURBRF", "AURBBA", "AURBRC", "KORBPP", "KORBMI", "KORBRE", "SELBPP", "SELBSB",
              "SELBBA", "SELBMR", "SELBSR", "SELBBF", "SELBRC", "SELBAB", "SELBSD"})
            CPlayerTechnology::SortedInsert(first->GetTechnology()->worldBuildings[0], ParDatabase().FindId(name));
        // Regions are worked out from the open edges, so the edges come first. Only cells 0 to 63
        // are covered; BuildersThatCannotBuild uses cell 100 as a place without a region.
        OpenAllEdges(0, 0, 64, 64, 0);
        UpdateRegions(0, 0, 64, 64, 0);
    }
    void TearDown() override
    {
        // The controller's lists are emptied while the units are still alive, because builders,
        // pending constructions and deferred orders can all refer to them. The fixture's own
        // references are dropped only after that.
        ai()->lists[CAIPlayer::kBuilders].SetSize(0);
        ai()->pendingConstructions.SetSize(0);
        ai()->deferredOrders.SetSize(0);
        for (CTestUnit* unit : units) {
            unit->flags &= ~kGameObjectInitialized;
            unit->Release();
        }
        ClearAllRegions();
        BuildingTest::TearDown();
    }
    CAIPlayer* ai() { return firstPart->GetController(); }
    CWitnessUnit* Builder(int x, int y, bool listed = true)
    {
        auto* unit = new CWitnessUnit(0x2C00101);
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        // A cell is 256 position units wide and 128 puts the unit in its middle: cell 30 gives 30
        // * 256 + 128 = 7808. The 16-bit cast limits x and y to cells 0 to 255.
        unit->position.x = uint16_t(x * 256 + 128);
        unit->position.y = uint16_t(y * 256 + 128);
        units.push_back(unit);
        if (listed)
            ai()->lists[CAIPlayer::kBuilders].Add(unit);
        return unit;
    }
    // A building of the side at the cell with the key (registration gives keys of its own; this one wins).
    CBuilding* Standing(const char* type, int x, int y, uint32_t key)
    {
        CBuilding* building = Enter(Make(type, firstPart), x, y);
        SetBuildKey(building, key);
        return building;
    }
    // Entering the map registers a building of the owner's race with its part; others are added here.
    CBuilding* Enter(CBuilding* building, int x, int y)
    {
        building->MoveToCell(x, y, 0, 0, 1);
        CObjectArray* listed = *firstPart->GetBuildingList();
        // The list may be null while the side has no buildings. The search keeps a building that
        // registered itself on entering from being added twice; a KORB type owned by a race 1
        // player, as in BaseCentre, is the sort that needs adding here.
        if (!listed || FindObject(*listed, building) < 0)
            firstPart->AddBuilding(building);
        return building;
    }
    std::vector<int32_t> TaskKinds()
    {
        std::vector<int32_t> kinds;
        // The kinds come out in list order, so comparing the vectors checks priority as well as
        // content.
        for (const AIBuildTask& task : ai()->buildList)
            kinds.push_back(task.kind);
        return kinds;
    }
    std::vector<CTestUnit*> units;
};

TEST_F(BuildListTest, TypeNamesPerRace)
{
    struct Case
    {
        int race, kind;
        const char* name;
    } cases[] = {{1, 1, "AURBPP"},   {2, 1, "KORBPP"}, {3, 1, "SELBPP"}, {1, 30, "AURBEN1"},
                 {2, 30, "KORBEN1"}, {3, 30, nullptr}, {1, 3, nullptr},  {3, 23, "SELBWC"},
                 {2, 24, "KORBSI"},  {1, 0, nullptr},  {1, 31, nullptr}};
    for (const Case& c : cases) {
        first->race = c.race;
        const char* name = ai()->GetBuildTypeName(c.kind);
        // A null name is turned into "none" on both sides, since building a std::string from a
        // null pointer is undefined. Kinds 0 and 31 try the values just outside 1 to 30.
        EXPECT_EQ(name ? std::string(name) : "none", c.name ? std::string(c.name) : "none")
            << "race " << c.race << " kind " << c.kind;
    }
}

TEST_F(BuildListTest, AddingTasks)
{
    CAIPlayer& controller = *ai();
    EXPECT_EQ(controller.AddBuildTask(11), 1);
    // Kind 11 is 0xB, and shifted left by 16 it gives 0xB0000 with serial 0. No place was passed,
    // so x stays -1.
    EXPECT_EQ(controller.buildList[0].key, 0xB0000u);
    EXPECT_EQ(controller.buildList[0].x, -1);
    EXPECT_EQ(controller.AddBuildTask(11), 1) << "a waiting task of the kind answers for it";
    EXPECT_EQ(controller.AddBuildTask(1), 1);
    EXPECT_EQ(controller.AddBuildTask(4), 1) << "kinds 1 and 4 count as one";
    EXPECT_EQ(TaskKinds(), (std::vector<int32_t>{11, 1}));
    EXPECT_EQ(controller.AddBuildTask(15, -1, -1, -1, 255), 1);
    EXPECT_EQ(TaskKinds(), (std::vector<int32_t>{11, 15, 1})) << "priority: position 1";
    // Kind 4 finds the waiting kind 1 task, since the two count as one. That task moves from
    // position 2 to position 1 and pushes 15 back; its stored kind remains 1.
    EXPECT_EQ(controller.AddBuildTask(4, -1, -1, -1, 255), 1);
    EXPECT_EQ(TaskKinds(), (std::vector<int32_t>{11, 1, 15})) << "a waiting task moves to position 1";
    EXPECT_EQ(controller.AddBuildTask(11, -1, -1, -1, 255), 1);
    EXPECT_EQ(TaskKinds(), (std::vector<int32_t>{11, 1, 15})) << "the first task stays first";

    // Refusals: a kind the race lacks, a type the side may not build on this world.
    EXPECT_EQ(controller.AddBuildTask(3), 0);
    EXPECT_EQ(controller.AddBuildTask(26), 0) << "AURBHQ is not buildable here";
    EXPECT_EQ(controller.buildList.GetSize(), 3);

    // Keys skip the serials buildings carry; an explicit key matches by key alone.
    Standing("AURBRF", 10, 10, 0x70000);
    // Serials 0 and 2 of kind 7 are now taken, so the next task without an explicit key gets
    // serial 1, not 3. Asking for 0x70005 then adds a second task of the same kind, and asking for
    // it again adds none: 3 + 1 + 1 = 5.
    Standing("AURBRF", 14, 10, 0x70002);
    EXPECT_EQ(controller.AddBuildTask(7), 1);
    EXPECT_EQ(controller.buildList[3].key, 0x70001u);
    EXPECT_EQ(controller.AddBuildTask(7, 0x70005), 1);
    EXPECT_EQ(controller.buildList[4].key, 0x70005u);
    EXPECT_EQ(controller.AddBuildTask(7, 0x70005), 1);
    EXPECT_EQ(controller.buildList.GetSize(), 5);

    // A task slot with priority in an empty list comes first.
    controller.buildList.SetSize(0);
    controller.InsertBuildTask(255).kind = 9;
    // Priority 0 appends and 255 inserts at position 1, or at 0 when the list is empty. So 9 comes
    // first, 8 goes behind it and 7 lands between them.
    controller.InsertBuildTask(0).kind = 8;
    controller.InsertBuildTask(255).kind = 7;
    EXPECT_EQ(TaskKinds(), (std::vector<int32_t>{9, 7, 8}));
}

TEST_F(BuildListTest, KeysOfAddedBuildings)
{
    CAIPlayer& controller = *ai();
    Standing("AURBPP", 5, 5, 0x10000);
    // A building of a pending construction takes its key.
    AIPendingConstruction pending;
    // The match is made by cell: the building must enter at exactly (20, 21) to take this key and
    // use up the record.
    pending.x = 20;
    pending.y = 21;
    pending.key = 0x10007;
    controller.pendingConstructions.Add(pending);
    CBuilding* ordered = Enter(Make("AURBPP", firstPart), 20, 21);
    EXPECT_EQ(GetBuildKey(ordered), 0x10007u);
    EXPECT_TRUE(controller.pendingConstructions.IsEmpty());

    // Others get the first free key of their type's kind; types without a kind get none.
    CBuilding* power = Make("AURBET", firstPart);
    firstPart->AddBuilding(power);
    EXPECT_EQ(GetBuildKey(power), 0x40000u);
    // Serials 0 and 7 of kind 1 are in use, so the lowest free one is 1. Together with this plant
    // that makes the three buildings counted below.
    CBuilding* plant = Make("AURBPP", firstPart);
    firstPart->AddBuilding(plant);
    EXPECT_EQ(GetBuildKey(plant), 0x10001u);
    CBuilding* hq = Make("AURBHQ", firstPart);
    firstPart->AddBuilding(hq);
    EXPECT_EQ(GetBuildKey(hq), 0u);
    EXPECT_EQ(controller.CountBuildingsOfKind(1), 3);
    EXPECT_EQ(controller.FindBuildingByKey(0x10001), plant);
    // The AURBHQ building does carry key 0, so a plain comparison of keys would return it. The
    // lookup has to treat 0 as meaning no key.
    EXPECT_EQ(controller.FindBuildingByKey(0), nullptr) << "0 is no key";

    // A side people play keys its buildings by type, pending constructions or not.
    first->kind = 1;
    controller.pendingConstructions.Add(pending);
    // The building enters at the pending cell, yet the record is ignored and stays. Serials 0, 1
    // and 7 are taken, which leaves 0x10002.
    CBuilding* human = Enter(Make("AURBPP", firstPart), 20, 21);
    EXPECT_EQ(GetBuildKey(human), 0x10002u);
    EXPECT_EQ(controller.pendingConstructions.GetSize(), 1);
}

TEST_F(BuildListTest, BaseCentre)
{
    CAIPlayer& controller = *ai();
    world->descriptor.slots[size_t(firstPart->index)] = LevelSlot{1, 20, 24};
    // The layer starts at -1 so that the check for 0 proves GetBaseCentre wrote it.
    int x = 0, y = 0, layer = -1;
    controller.GetBaseCentre(x, y, layer);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(20, 24)) << "the start position";
    EXPECT_EQ(layer, 0);
    // Buildings are added from the least to the most preferred. Each new one therefore has to win
    // by its type, although it was registered after the others.
    Standing("AURBRC", 40, 41, 0xF0000);
    controller.GetBaseCentre(x, y, layer);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(40, 41)) << "the first live building";
    Standing("KORBMI", 30, 31, 0x60000);
    controller.GetBaseCentre(x, y, layer);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(30, 31)) << "the first mine";
    Standing("AURBPP", 10, 11, 0x10000);
    controller.GetBaseCentre(x, y, layer);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 11)) << "the first power plant";
}

TEST_F(BuildListTest, ConstructionOrdersRaceOne)
{
    CAIPlayer& controller = *ai();
    Standing("AURBPP", 20, 20, 0x10000);
    CWitnessUnit* builder = Builder(30, 30);
    ASSERT_EQ(controller.AddBuildTask(11), 1);
    controller.ExecuteBuildList();
    ASSERT_EQ(builder->orders.size(), 1u);
    const COrder& order = builder->orders[0];
    EXPECT_EQ(order.code, 28);
    EXPECT_EQ(order.typeId, ParDatabase().FindId("AURBBA"));
    ASSERT_EQ(controller.pendingConstructions.GetSize(), 1);
    const AIPendingConstruction& pending = controller.pendingConstructions[0];
    EXPECT_EQ(pending.object, builder);
    EXPECT_EQ(pending.key, 0xB0000u);
    EXPECT_EQ(pending.x, order.args[0]);
    EXPECT_EQ(pending.y, order.args[1]);
    EXPECT_LE(std::abs(order.args[0] - 20) + std::abs(order.args[1] - 20), 8) << "placed around the base centre";

    controller.ExecuteBuildList();
    EXPECT_EQ(builder->orders.size(), 1u) << "the task waits for its construction";
    EXPECT_EQ(controller.buildList.GetSize(), 1);
    // The pending reference points into the array, and its record is removed when the building
    // enters. The coordinates are read before the call; the reference must not be used after it.
    CBuilding* factory = Enter(Make("AURBBA", firstPart), pending.x, pending.y);
    EXPECT_EQ(GetBuildKey(factory), 0xB0000u);
    controller.ExecuteBuildList();
    EXPECT_TRUE(controller.buildList.IsEmpty()) << "built: the task goes";
}

TEST_F(BuildListTest, BuildersThatCannotBuild)
{
    CAIPlayer& controller = *ai();
    CWitnessUnit* busy = Builder(30, 30);
    // Creation order is list order, so the busy unit is the first builder. This one shows that a
    // busy first builder holds the task back instead of passing it on.
    CWitnessUnit* idle = Builder(34, 30);
    busy->busy = 1;
    controller.AddBuildTask(11);
    controller.ExecuteBuildList();
    EXPECT_TRUE(busy->orders.empty());
    EXPECT_TRUE(idle->orders.empty()) << "only the first builder is asked";
    EXPECT_EQ(controller.buildList.GetSize(), 1) << "the task waits";

    // A builder outside every path region leaves the list; the next one builds.
    busy->busy = 0;
    // 100 * 256 is cell 100, beyond the 64 by 64 area that has regions. The unit only leaves the
    // builder list; the fixture still holds it, so its orders can be read afterwards.
    busy->position.x = 100 * 256;
    ASSERT_EQ(GetCellRegion(100, 30, 0, 0), nullptr);
    controller.ExecuteBuildList();
    EXPECT_TRUE(busy->orders.empty());
    EXPECT_EQ(idle->orders.size(), 1u);
    ASSERT_EQ(controller.lists[CAIPlayer::kBuilders].GetSize(), 1);
    EXPECT_EQ(controller.lists[CAIPlayer::kBuilders][0], idle);
}

TEST_F(BuildListTest, RetryCounterAndStartPoints)
{
    CAIPlayer& controller = *ai();
    Builder(30, 30);
    struct Case
    {
        // An idle builder is present, so it is the counter that stops construction. A positive
        // counter drops by one and takes the task with it, even on the step from 1 to 0; -2 also
        // loses the task and leaves 16.
        int32_t counter, after;
    } cases[] = {{3, 2}, {1, 0}, {-2, 16}};
    for (const Case& c : cases) {
        controller.retryCounters[11] = c.counter;
        controller.AddBuildTask(11);
        controller.ExecuteBuildList();
        EXPECT_TRUE(controller.buildList.IsEmpty()) << c.counter;
        EXPECT_EQ(controller.retryCounters[11], c.after) << c.counter;
        EXPECT_TRUE(controller.pendingConstructions.IsEmpty()) << c.counter;
    }

    // A refinery of serial n starts from the mine of serial n, serial 0 from the base centre.
    first->race = 2;
    controller.retryCounters[7] = 0;
    Standing("KORBPP", 24, 24, 0x10000);
    Standing("KORBMI", 40, 40, 0x60001);
    // The low half of the key picks the mine: 0x70001 pairs with mine 0x60001 at (40, 40). Serial
    // 2 has no mine and falls back to the base centre, the plant at (24, 24). The two starts are
    // 32 steps apart, so a limit of 6 cannot confuse them.
    struct Start
    {
        uint32_t key;
        int x, y;
    } starts[] = {{0x70001, 40, 40}, {0x70000, 24, 24}, {0x70002, 24, 24}};
    for (const Start& s : starts) {
        // Cleared on each round so that record 0 below belongs to this key.
        controller.pendingConstructions.SetSize(0);
        ASSERT_EQ(controller.AddBuildTask(7, int32_t(s.key)), 1);
        controller.ExecuteBuildList();
        ASSERT_EQ(controller.pendingConstructions.GetSize(), 1) << std::hex << s.key;
        const AIPendingConstruction& p = controller.pendingConstructions[0];
        EXPECT_LE(std::abs(p.x - s.x) + std::abs(p.y - s.y), 6) << std::hex << s.key;
        controller.buildList.SetSize(0);
    }
}

TEST_F(BuildListTest, RaceTwoPowerPlantPair)
{
    CAIPlayer& controller = *ai();
    first->race = 2;
    CWitnessUnit* builder = Builder(30, 30);
    // The key is left to the controller but the place is given, so the expected cell follows from
    // (40, 40) alone and not from a search around the base.
    ASSERT_EQ(controller.AddBuildTask(1, -1, 40, 40, 0), 1);
    controller.ExecuteBuildList();
    ASSERT_EQ(builder->orders.size(), 1u);
    EXPECT_EQ(builder->orders[0].args[0], 39) << "beside the place, to the left";
    EXPECT_EQ(builder->orders[0].args[1], 40);
    EXPECT_EQ(builder->orders[0].args[3], 0);
}

TEST_F(BuildListTest, RaceThreeConstructionPoints)
{
    CAIPlayer& controller = *ai();
    first->race = 3;
    for (int32_t kind : {1, 3, 5, 10, 15, 16, 25})
        ASSERT_EQ(controller.AddBuildTask(kind), 1) << kind;
    // Seven steps give each of the seven tasks a turn. Six cost one point each and reach the limit
    // of 6; the seventh would make 7 and is held back.
    for (int32_t step = 0; step < 7; ++step)
        controller.ExecuteBuildList();
    EXPECT_EQ(controller.pendingConstructions.GetSize(), 6) << "single-part constructions take one point each";
    EXPECT_EQ(controller.constructionPoints, 6);
    EXPECT_EQ(controller.buildList.GetSize(), 7) << "the seventh waits";
    for (const AIPendingConstruction& pending : controller.pendingConstructions)
        EXPECT_EQ(pending.object, nullptr) << "race 3 needs no builder";

    // The building of an ordered construction gives back three points.
    const AIPendingConstruction first = controller.pendingConstructions[0];
    CBuilding* built = Enter(Make("SELBPP", firstPart), first.x, first.y);
    EXPECT_EQ(GetBuildKey(built), first.key);
    EXPECT_EQ(controller.constructionPoints, 3) << "one in, three back";
    controller.ExecuteBuildList();
    EXPECT_EQ(controller.buildList.GetSize(), 6) << "a step that removes a built task ends there";
    EXPECT_EQ(controller.constructionPoints, 3);
    // The step before used its turn to remove the finished task, so only this one can start the
    // waiting construction: 3 + 1 = 4.
    controller.ExecuteBuildList();
    EXPECT_EQ(controller.constructionPoints, 4) << "the seventh goes now";

    // A construction of more than one part takes three points.
    controller.buildList.SetSize(0);
    ASSERT_EQ(controller.AddBuildTask(13), 1);
    controller.ExecuteBuildList();
    EXPECT_EQ(controller.constructionPoints, 4) << "4 + 3 is above 6";
    // Lowered by hand to the highest count that still leaves room: 3 + 3 = 6 is allowed, whereas 4
    // + 3 = 7 was not.
    controller.constructionPoints = 3;
    controller.ExecuteBuildList();
    EXPECT_EQ(controller.constructionPoints, 6);
}

// A draw of the lockstep generator above 12 (of 0..16) gives a lost construction up; otherwise it is retried.
TEST_F(BuildListTest, LostConstructions)
{
    CAIPlayer& controller = *ai();
    // Repeats the generator's step to predict its first draw: multiply, add, take 15 bits from bit
    // 16 up, then modulo 17. Seed 0 gives 2531011 >> 16 = 38, and 38 % 17 = 4, a retry. Seeds 1
    // and 2 give 7 and 11; seed 3 gives 48 % 17 = 14, the first to give up.
    const auto draw = [](uint32_t seed) { return int32_t(((seed * 214013u + 2531011u) >> 16) & 0x7FFF) % 17; };
    uint32_t giveUpSeed = 0, retrySeed = 0;
    while (draw(giveUpSeed) <= 12)
        ++giveUpSeed;
    while (draw(retrySeed) > 12)
        ++retrySeed;
    CWitnessUnit* builder = Builder(30, 30);
    CBuilding* host = Standing("AURBPP", 10, 10, 0x10000);

    struct Case
    {
        const char* name;
        int race;
        bool giveUp;
        // Passing a host building marks the loss as an add-on, so pendingAddOns is the list
        // affected; without one it is pendingConstructions.
        bool withObject;
        // Points are compared for race 3 only, so the 0 in the other rows is not checked. From 6,
        // a lost add-on gives back one point and a lost construction three; a retry gives back
        // none.
        int pendingLeft, addOnsLeft, points;
        int deferredCode; // 0: nothing deferred
        bool toBuilder;
    } cases[] = {
        {"add-on given up", 1, true, true, 1, 0, 0, 0, false},
        {"add-on retried", 1, false, true, 1, 1, 0, 249, false},
        {"construction given up", 1, true, false, 0, 1, 0, 0, false},
        {"construction retried by its builder", 1, false, false, 1, 1, 0, 28, true},
        {"race 3 add-on given up", 3, true, true, 1, 0, 5, 0, false},
        {"race 3 construction given up", 3, true, false, 0, 1, 3, 0, false},
        {"race 3 construction retried", 3, false, false, 1, 1, 6, 292, false},
    };
    for (const Case& c : cases) {
        first->race = c.race;
        controller.constructionPoints = 6;
        controller.pendingConstructions.SetSize(0);
        controller.pendingAddOns.SetSize(0);
        controller.deferredOrders.SetSize(0);
        AIPendingConstruction pending;
        pending.x = 12;
        pending.y = 13;
        pending.key = 0xB0000;
        // Both lists get a record for the same cell and key, so each row also shows that the other
        // list is left alone. This copy is made before the builder is set, so the add-on record
        // names no object.
        controller.pendingAddOns.Add(pending);
        if (c.race != 3) {
            builder->AddRef();
            pending.object = builder; // the record's own reference, released with it
        }
        controller.pendingConstructions.Add(pending);
        // Seeded right before the call, so that the first draw inside OnConstructionLost is the
        // one predicted above.
        GameRandomSeed() = c.giveUp ? giveUpSeed : retrySeed;
        controller.OnConstructionLost(12, 13, 0, 1, 77, c.withObject ? host : nullptr);
        EXPECT_EQ(controller.pendingConstructions.GetSize(), c.pendingLeft) << c.name;
        EXPECT_EQ(controller.pendingAddOns.GetSize(), c.addOnsLeft) << c.name;
        if (c.race == 3) {
            EXPECT_EQ(controller.constructionPoints, c.points) << c.name;
        }
        if (c.deferredCode == 0) {
            EXPECT_TRUE(controller.deferredOrders.IsEmpty()) << c.name;
            continue;
        }
        // This must be an ASSERT, since the next line reads element 0.
        ASSERT_EQ(controller.deferredOrders.GetSize(), 1) << c.name;
        const AIDeferredOrder& deferred = controller.deferredOrders[0];
        EXPECT_EQ(deferred.order->code, c.deferredCode) << c.name;
        EXPECT_EQ(deferred.order->typeId, 77) << c.name;
        EXPECT_EQ(deferred.order->args[0], 12) << c.name;
        EXPECT_EQ(deferred.order->args[3], 1) << c.name;
        // A retried add-on goes back to its host and a retried construction to the builder in its
        // record. For race 3 the deferred construction has no object.
        CRefPersistentObject* expected = c.withObject  ? static_cast<CRefPersistentObject*>(host)
                                         : c.toBuilder ? builder
                                                       : nullptr;
        EXPECT_EQ(deferred.object, expected) << c.name;
    }

    // A side people play draws nothing.
    first->kind = 1;
    GameRandomSeed() = 5;
    controller.OnConstructionLost(12, 13, 0, 1, 77, nullptr);
    // A single draw would have changed the seed, so finding 5 again shows that none was made.
    EXPECT_EQ(GameRandomSeed(), 5u);
}

} // namespace
