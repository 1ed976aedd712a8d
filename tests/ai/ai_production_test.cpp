/*
 * Exercises a computer side's production from both ends: requests that become factory orders, and
 * new units that are filed into lists or platoons. The fixture builds its own building, equipment
 * and chassis records, gives every platoon group two empty platoons, and makes units and factories
 * that record their orders. Tests set up queues, designs and platoons by hand, call
 * ProcessProductionRequests, OnUnitAdded or ChoosePlatoon directly, then read the recorded orders
 * and the controller's lists. The controller, platoons and factories are shared state within a
 * test, so later steps often depend on what earlier ones left behind.
 */
#include "ai/ai.h"
#include "fixtures/building_fixture.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/design_lists.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ai_production_test {

// A unit that keeps its orders and reports the support modes it is given.
class CWitnessUnit : public CTestUnit
{
public:
    explicit CWitnessUnit(uint32_t classId) : CTestUnit(classId) {}
    int32_t ExecuteOrder(COrder* order) override
    {
        // Keeps a copy rather than the pointer, so a test can read the codes and arguments after
        // the caller has finished with its order object.
        orders.push_back(*order);
        return 1;
    }
    // Each mode answers for one bit of the mask: 2, 4 and 8 for modes 1, 2 and 3. A unit with
    // modes 8 therefore reports mode 3 and nothing else.
    int32_t HasEquipmentMode1() override { return (modes & 2) != 0; }
    int32_t HasEquipmentMode2() override { return (modes & 4) != 0; }
    int32_t HasEquipmentMode3() override { return (modes & 8) != 0; }
    std::vector<COrder> orders;
    // Set by hand and independent of the equipment array. A support unit counts as support for its
    // platoon only after the test has set this mask.
    int32_t modes = 0;
};

// Records orders without carrying them out, so taking an order does not make the factory busy
// here; the tests change workState themselves.
class CWitnessFactory : public CBuilding
{
public:
    int32_t ExecuteOrder(COrder* order) override
    {
        orders.push_back(*order);
        return 1;
    }
    std::vector<COrder> orders;
};

class ProductionTest : public BuildingTest
{
protected:
    std::string ExtraClasses() const override
    {
        std::string s = "class 1 3\n";
        // The first element names std::pair so that the element type of the braced list can be
        // deduced; the bare braces after it rely on that.
        for (auto [name, type] :
             {std::pair{"AURBBA", 5}, {"AURBFA", 6}, {"AURBWB", 7}, {"AURBRF", 10}, {"AURBCF", 32}})
            s += std::string("record \"") + name + "\"\n" +
                 ParTypeWords(0x10101, 82, (std::string("Meshes\\") + name).c_str(),
                              {{14, "500"}, {31, std::to_string(type)}});
        s += "class 1 1\n";
        s += "record \"Aid8\"\n" + ParTypeWords(0x802, 31, "Meshes\\Aid8", {{19, "8"}});
        s += "record \"Aid4\"\n" + ParTypeWords(0x802, 31, "Meshes\\Aid4", {{19, "4"}});
        s += "class 1 4\n";
        // Flyer and Glider differ in entry 38 alone, apart from their names: 24 is expected to
        // join a flying platoon, 48 to join none.
        s += "record \"Flyer\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Flyer", {{38, "24"}});
        s += "record \"Glider\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Glider", {{38, "48"}});
        // Tank and Gunship are the military pair. Gunship has the same 24 in entry 38 as the civil
        // Flyer, so a factory choice made by movement instead of by the civil flag would fail the
        // test.
        s += "record \"Tank\"\n" + ParTypeWords(0x8C00101, 59, "Meshes\\Tank", {{38, "0"}, {50, "\"Aid8\""}});
        s += "record \"Gunship\"\n" +
             ParTypeWords(0x8C00101, 59, "Meshes\\Gunship", {{38, "24"}, {50, "\"Aid8\""}});
        return s;
    }
    void SetUp() override
    {
        // Has to come first, because the lines below already use the player and the controller it
        // sets up.
        BuildingTest::SetUp();
        first->kind = 2;
        first->race = 1;
        ai()->features = kAIRuns | kAIThinkStep;
        ai()->controls = 0;
        for (int32_t g = 0; g < CAIPlayer::kGroups; ++g)
            for (int i = 0; i < 2; ++i) {
                auto* platoon = new CPlatoon;
                ai()->groups[g].Add(platoon);
                // The group holds the platoon once it has been added, so the creator's reference
                // is given up here.
                platoon->Release();
            }
    }
    void TearDown() override
    {
        // Units leave their platoons while those platoons still exist; emptying the groups first
        // could leave a unit pointing at a platoon that is gone.
        for (CTestUnit* unit : units)
            if (CPlatoon* platoon = unit->GetPlatoon())
                platoon->RemoveUnit(unit, 1, 0, 0);
        for (CObjectArray& group : ai()->groups)
            group.SetSize(0);
        // Entries refer to factories, so the queue is emptied before the factories are released
        // below.
        ai()->orderedProductions.SetSize(0);
        for (CTestUnit* unit : units) {
            // Unit() set this flag by hand, so it is taken back by hand before the unit is
            // released.
            unit->flags &= ~kGameObjectInitialized;
            unit->Release();
        }
        for (CBuilding* factory : factories)
            factory->Release();
        BuildingTest::TearDown();
    }
    CAIPlayer* ai() { return firstPart->GetController(); }
    // The cast is unchecked and the index must lie within the group. The result is null for an
    // entry that was set to null.
    CPlatoon* Platoon(int32_t group, int32_t index) { return static_cast<CPlatoon*>(ai()->groups[group][index]); }
    // The type record and the class id are chosen separately, so a test can vary the class while
    // the chassis stays the same. The fixture keeps the unit and releases it in TearDown; callers
    // must not release it.
    CWitnessUnit* Unit(const char* type, uint32_t classId = 0xC00101)
    {
        auto* unit = new CWitnessUnit(classId);
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        unit->typeId = ParDatabase().FindId(type);
        unit->typeRecord = ParDatabase().GetRecord(unit->typeId);
        unit->SetPlayer(firstPart);
        // Gives 7808, the middle of cell 30 at 256 position units to a cell. The harvester test
        // relies on this place when it puts a resource at cell 33, 30.
        unit->position.x = 30 * 256 + 128;
        unit->position.y = 30 * 256 + 128;
        units.push_back(unit);
        return unit;
    }
    // Fills a platoon with n units of its own.
    void Man(CPlatoon* platoon, int n, int32_t modes = 0)
    {
        for (int i = 0; i < n; ++i) {
            CWitnessUnit* unit = Unit("Rover");
            unit->modes = modes;
            // A failed assertion leaves only this helper, not the calling test, which would then
            // go on with fewer units than it asked for.
            ASSERT_EQ(unit->JoinPlatoon(platoon, 1), 1);
        }
    }
    CWitnessFactory* Factory(const char* type)
    {
        auto* factory = new CWitnessFactory;
        factory->flags |= kGameObjectInitialized | kGameObjectInPlay;
        // EXPECT is used because the ASSERT macros need a function that returns void, and this one
        // returns the factory.
        EXPECT_TRUE(factory->InitFromType(ParDatabase().FindId(type))) << type;
        factory->SetPlayer(firstPart);
        factory->InitForPlayer(-1);
        // Active with work state 0 is what the tests treat as idle. Tests make a factory
        // unavailable by changing either value or by setting the suspended flag.
        factory->active = 1;
        factory->workState = 0;
        // The order of these calls is the order of the player's building list, which decides
        // between several able factories.
        firstPart->AddBuilding(factory);
        factories.push_back(factory);
        return factory;
    }
    // A design of the chassis made the design of the role.
    int32_t GiveDesign(int32_t role, const char* chassis)
    {
        CUnitDesign design;
        design.chassis = ParDatabase().FindId(chassis);
        const int32_t number = first->GetTechnology()->AddDesign(design);
        // Replaces any earlier design of the role, so a loop can point the same role at one
        // chassis after another.
        first->GetAIAnalysis()->designs[role] = number;
        return number;
    }
    std::vector<CTestUnit*> units;
    std::vector<CBuilding*> factories;
};

TEST_F(ProductionTest, RequestsGoToIdleFactories)
{
    CAIPlayer& controller = *ai();
    CWitnessFactory* military = Factory("AURBFA");
    CWitnessFactory* busy = Factory("AURBBA");
    CWitnessFactory* ground = Factory("AURBBA");
    busy->workState = 3;
    // The first field is a value carried along with the request, the second is the role. The 7 of
    // the next request turns up again in entry.value once a factory has been ordered to work.
    controller.productionRequests.Add(AIProductionRequest{-1, 8});
    controller.productionRequests.Add(AIProductionRequest{7, 1});
    controller.ProcessProductionRequests();
    ASSERT_EQ(controller.productionRequests.GetSize(), 2) << "no role has a design: both wait";

    // Only role 1 gets a design, so the second pass must serve the later request and step over the
    // earlier one for role 8.
    const int32_t design = GiveDesign(1, "Rover");
    ASSERT_NE(design, -1);
    ASSERT_NE(first->GetTechnology()->FindEntry(design), nullptr);
    controller.ProcessProductionRequests();
    ASSERT_EQ(controller.productionRequests.GetSize(), 1);
    EXPECT_EQ(controller.productionRequests[0].role, 8) << "the request without a design stays";
    EXPECT_TRUE(military->orders.empty()) << "a civil design goes to a civil factory";
    EXPECT_TRUE(busy->orders.empty()) << "a working factory takes nothing";
    ASSERT_EQ(ground->orders.size(), 1u);
    EXPECT_EQ(ground->orders[0].code, 261);
    EXPECT_EQ(ground->orders[0].args[0], 1);
    EXPECT_EQ(ground->orders[0].args[1], 1);
    EXPECT_EQ(ground->orders[0].value, design);
    ASSERT_EQ(controller.orderedProductions.GetSize(), 1);
    const AIProductionEntry& entry = controller.orderedProductions[0];
    EXPECT_EQ(entry.factory, ground);
    EXPECT_EQ(entry.role, 1);
    EXPECT_EQ(entry.design, design);
    EXPECT_EQ(entry.value, 7);

    // Unpowered or suspended factories take nothing either.
    ground->active = 0;
    // Work state 0 leaves the suspended flag as the one thing that keeps this factory from taking
    // the order.
    busy->workState = 0;
    busy->flags |= kGameObjectSuspended;
    controller.productionRequests.Add(AIProductionRequest{-1, 1});
    controller.ProcessProductionRequests();
    // The old request for role 8 and the new one for role 1. The military factory is still idle
    // but cannot make the civil design.
    EXPECT_EQ(controller.productionRequests.GetSize(), 2);
}

// The design's civil flag (0x20) chooses civil or combined factories, whatever the movement; military designs, land
// or air, go to military or combined factories; a factory that cannot make the design is never chosen, so a request
// waits rather than leave a dead entry in a factory's queue.
TEST_F(ProductionTest, TheCivilFlagChoosesTheFactory)
{
    CAIPlayer& controller = *ai();
    struct Case
    {
        const char* chassis;
        bool civil;
    };
    for (const Case& c : {Case{"Rover", true}, Case{"Flyer", true}, Case{"Tank", false}, Case{"Gunship", false}}) {
        SCOPED_TRACE(c.chassis);
        const int32_t design = GiveDesign(1, c.chassis);
        const uint32_t flags = uint32_t(GetDesignCategory(*first->GetTechnology()->FindEntry(design)));
        EXPECT_EQ((flags & 0x20) != 0, c.civil) << "the design's civil flag";
        // In list order: a shipyard, the factory of the other kind, that of the design's kind, a combined one.
        CWitnessFactory* yard = Factory("AURBWB");
        CWitnessFactory* other = Factory(c.civil ? "AURBFA" : "AURBBA");
        CWitnessFactory* own = Factory(c.civil ? "AURBBA" : "AURBFA");
        CWitnessFactory* combined = Factory("AURBCF");
        controller.productionRequests.Add(AIProductionRequest{1, 1});
        controller.ProcessProductionRequests();
        EXPECT_EQ(controller.productionRequests.GetSize(), 0);
        EXPECT_EQ(own->orders.size(), 1u);
        EXPECT_TRUE(combined->orders.empty()) << "the first able factory in the list takes it";
        // Recording the first order left this factory idle, so it is made busy by hand to push the
        // next request on to the combined one.
        own->workState = 3;
        controller.productionRequests.Add(AIProductionRequest{1, 1});
        controller.ProcessProductionRequests();
        EXPECT_EQ(combined->orders.size(), 1u) << "the combined factory makes both kinds";
        // With both able factories busy the request waits rather than go to a factory that cannot make it.
        combined->workState = 3;
        controller.productionRequests.Add(AIProductionRequest{1, 1});
        controller.ProcessProductionRequests();
        EXPECT_EQ(controller.productionRequests.GetSize(), 1) << "it waits";
        EXPECT_TRUE(other->orders.empty()) << "never the other kind";
        EXPECT_TRUE(yard->orders.empty()) << "never the shipyard";
        // A leftover request for role 1 would be served with the next case's design and upset its
        // counts.
        controller.productionRequests.SetSize(0);
        for (CWitnessFactory* factory : {yard, other, own, combined})
            factory->workState = 1; // busy from here on: the next case brings its own
    }
}

TEST_F(ProductionTest, NewUnitsAreFiledByClass)
{
    CAIPlayer& controller = *ai();
    CWitnessFactory* factory = Factory("AURBBA");
    CWitnessFactory* other = Factory("AURBBA");
    CBuilding* refinery = Make("AURBRF", firstPart);
    firstPart->AddBuilding(refinery);
    // The key equals ordered.value below; this match is how the new harvester finds its refinery.
    SetBuildKey(refinery, 7);
    DetailGrid.At(33, 30) = 4;
    AIProductionEntry ordered;
    // The queue entry holds the factory through a plain pointer, so its reference is added by
    // hand.
    factory->AddRef();
    ordered.factory = factory;
    ordered.value = 7;
    controller.orderedProductions.Add(ordered);

    CWitnessUnit* builder = Unit("Rover", 0x2C00101);
    // This factory has no entry, so the one ordered from the first factory must survive until the
    // harvester arrives.
    controller.OnUnitAdded(builder, other);
    ASSERT_EQ(controller.lists[CAIPlayer::kBuilders].GetSize(), 1);
    EXPECT_EQ(controller.orderedProductions.GetSize(), 1) << "a factory without an entry removes nothing";

    CWitnessUnit* harvester = Unit("Rover", 0x4C00101);
    controller.OnUnitAdded(harvester, factory);
    EXPECT_EQ(controller.lists[CAIPlayer::kHarvesters].GetSize(), 1);
    ASSERT_EQ(harvester->orders.size(), 2u);
    EXPECT_EQ(harvester->orders[0].code, 13) << "to the nearest resource";
    EXPECT_EQ(harvester->orders[0].args[0], 33);
    EXPECT_EQ(harvester->orders[0].args[1], 30);
    EXPECT_EQ(harvester->orders[1].code, 24) << "to the refinery whose key the request named";
    EXPECT_EQ(harvester->orders[1].GetTarget(), refinery);
    EXPECT_TRUE(controller.orderedProductions.IsEmpty()) << "the factory's entry is done";

    // Each unit is a Rover and only the class id changes, so the chassis cannot be what picks the
    // list.
    for (auto [classId, list] : {std::pair{0x20C00101u, CAIPlayer::kRoleTwelveUnits},
                                 {0x8C00101u, CAIPlayer::kScouts},
                                 {0x1C00101u, CAIPlayer::kSupplyUnits}}) {
        controller.OnUnitAdded(Unit("Rover", classId), nullptr);
        EXPECT_EQ(controller.lists[list].GetSize(), 1) << std::hex << classId;
    }
    EXPECT_EQ(controller.SumPlatoonUnits(CAIPlayer::kGround), 0) << "none of those joins a platoon";

    // A unit whose movement is beyond the flying kinds stays out of every platoon.
    controller.OnUnitAdded(Unit("Glider"), nullptr);
    for (int32_t g = 0; g < CAIPlayer::kGroups; ++g)
        EXPECT_EQ(controller.SumPlatoonUnits(g), 0);
    controller.OnUnitAdded(Unit("Flyer"), nullptr);
    // The sum accepts either the group or its reserve, because the choice between them is tested
    // elsewhere.
    EXPECT_EQ(controller.SumPlatoonUnits(CAIPlayer::kFlying) + controller.SumPlatoonUnits(CAIPlayer::kFlyingReserve),
              1);
}

TEST_F(ProductionTest, ChoosingAPlatoon)
{
    CAIPlayer& controller = *ai();
    for (int i = 0; i < 2; ++i) {
        auto* platoon = new CPlatoon;
        controller.groups[CAIPlayer::kGround].Add(platoon);
        platoon->Release();
    }
    // Four ground platoons; the limit is 3.
    struct Case
    {
        const char* name;
        // Units per platoon, then who is attacking, then the expected index. With {1, 2, 0, 0}
        // platoons 0 and 1 are manned and below 3, so the later one, 1, wins; if 1 is attacking,
        // the choice falls back to 0.
        int counts[4];
        bool attacking[4];
        int32_t expected;
    } cases[] = {
        {"all empty: the first", {0, 0, 0, 0}, {}, 0},
        {"the last that has units", {1, 2, 0, 0}, {}, 1},
        {"full ones do not qualify", {3, 1, 3, 0}, {}, 1},
        {"an attacking platoon is passed over", {1, 2, 0, 0}, {false, true}, 0},
        {"all full", {3, 3, 3, 3}, {}, -1},
        {"only attacking ones left: the second pass", {3, 1, 3, 3}, {false, true, false, false}, 1},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            CPlatoon* platoon = Platoon(CAIPlayer::kGround, i);
            // Platoons are reused from case to case, so each is emptied first. The removed units
            // stay in the fixture's list until TearDown.
            while (platoon->GetUnitCount() > 0)
                platoon->RemoveUnit(platoon->GetMember(0), 1, 0, 0);
            Man(platoon, c.counts[i]);
            platoon->platoonFlags = c.attacking[i] ? platoon->platoonFlags | 0x10 : platoon->platoonFlags & ~0x10u;
        }
        EXPECT_EQ(controller.ChoosePlatoon(CAIPlayer::kGround, 3), c.expected) << c.name;
    }
    // SetUp made platoons 0 and 1, so index 2 grows the group by a null entry. The answer is -1
    // even though the two real platoons are empty.
    controller.groups[CAIPlayer::kWater].SetAtGrow(2, nullptr);
    EXPECT_EQ(controller.ChoosePlatoon(CAIPlayer::kWater, 3), -1) << "a missing platoon entry";
}

TEST_F(ProductionTest, CombatUnitsJoinGroupOrReserve)
{
    CAIPlayer& controller = *ai();
    // A limit of 2 for the ground group, which the test expects to hold for its reserve as well.
    controller.platoonSizes[0] = 2;
    controller.SetPoint(CAIPlayer::kAssemblePoints, 0, 10, 11, 0);
    // The two points differ in each number, so the order's arguments show which platoon's point
    // was used.
    controller.SetPoint(CAIPlayer::kAssemblePoints, 1, 20, 21, 1);
    Man(Platoon(CAIPlayer::kGround, 0), 2);
    Man(Platoon(CAIPlayer::kGroundReserve, 0), 1);

    // Platoon 1 of the group has fewer units than the reserve's choice: the unit joins it and assembles there.
    CWitnessUnit* unit = Unit("Rover");
    controller.OnUnitAdded(unit, nullptr);
    EXPECT_EQ(unit->GetPlatoon(), Platoon(CAIPlayer::kGround, 1));
    ASSERT_EQ(unit->orders.size(), 1u);
    EXPECT_EQ(unit->orders[0].code, 7);
    EXPECT_EQ(unit->orders[0].args[0], 20);
    EXPECT_EQ(unit->orders[0].args[1], 21);
    EXPECT_EQ(unit->orders[0].args[2], 1);

    // With the group full the reserve takes the unit (no assembling); with both full it stays unplaced.
    Man(Platoon(CAIPlayer::kGround, 1), 1);
    CWitnessUnit* second = Unit("Rover");
    controller.OnUnitAdded(second, nullptr);
    EXPECT_EQ(second->GetPlatoon(), Platoon(CAIPlayer::kGroundReserve, 0));
    EXPECT_TRUE(second->orders.empty());
    Man(Platoon(CAIPlayer::kGroundReserve, 1), 2);
    CWitnessUnit* third = Unit("Rover");
    controller.OnUnitAdded(third, nullptr);
    EXPECT_EQ(third->GetPlatoon(), nullptr);

    // Formation places follow the member index.
    const CPlatoon* joined = Platoon(CAIPlayer::kGroundReserve, 0);
    ASSERT_EQ(joined->GetUnitCount(), 2);
    for (int32_t i = 0; i < joined->GetUnitCount(); ++i) {
        // Four places to a row: members 0 and 1 stand at (0, 0) and (1, 0), and a member 5 would
        // stand at (1, 1). The two members here reach only the first row.
        EXPECT_EQ(joined->GetMemberEntry(i).offset[0], i % 4);
        EXPECT_EQ(joined->GetMemberEntry(i).offset[1], i / 4);
    }
}

TEST_F(ProductionTest, SupportUnits)
{
    CAIPlayer& controller = *ai();
    const auto supportUnit = [&](const char* equipment) {
        CWitnessUnit* unit = Unit("Rover");
        // The fitted record carries the mask in entry 19, 8 for Aid8 and 4 for Aid4, while the
        // unit's own modes stay 0 until a test sets them.
        unit->equipment[0] = MakeUnit(nullptr, equipment, 0x802);
        return unit;
    };
    // Mask 8: a manned group platoon without one that is not attacking, else a manned reserve platoon.
    Man(Platoon(CAIPlayer::kGround, 0), 1, 8);
    Man(Platoon(CAIPlayer::kGround, 1), 1);
    Man(Platoon(CAIPlayer::kGroundReserve, 1), 1);
    CWitnessUnit* medic = supportUnit("Aid8");
    controller.OnUnitAdded(medic, nullptr);
    EXPECT_EQ(medic->GetPlatoon(), Platoon(CAIPlayer::kGround, 1));
    // Makes ground platoon 1 count as having this support, so the next such unit has to look
    // elsewhere.
    medic->modes = 8;
    CWitnessUnit* second = supportUnit("Aid8");
    controller.OnUnitAdded(second, nullptr);
    EXPECT_EQ(second->GetPlatoon(), Platoon(CAIPlayer::kGroundReserve, 1)) << "every manned group platoon has one";
    second->modes = 8;
    Platoon(CAIPlayer::kGround, 0)->platoonFlags |= 0x10;
    // Swaps the platoon's one supporting member for a plain unit. Ground platoon 1 and reserve
    // platoon 1 are already served, which leaves this attacking platoon as the manned one without
    // support.
    Platoon(CAIPlayer::kGround, 0)->RemoveUnit(Platoon(CAIPlayer::kGround, 0)->GetMember(0), 1, 0, 0);
    Man(Platoon(CAIPlayer::kGround, 0), 1);
    CWitnessUnit* third = supportUnit("Aid8");
    controller.OnUnitAdded(third, nullptr);
    EXPECT_EQ(third->GetPlatoon(), Platoon(CAIPlayer::kGround, 0))
        << "no manned one is free: a group platoon without one, attacking or not, before the reserve";
    Platoon(CAIPlayer::kGround, 0)->platoonFlags &= ~0x10u;
    // Takes the unit out of its platoon, so ground platoon 0 is back to one plain member for the
    // checks below.
    third->JoinPlatoon(nullptr, 1);

    // Masks 4 and 2 prefer the reserve.
    CWitnessUnit* repair = supportUnit("Aid4");
    controller.OnUnitAdded(repair, nullptr);
    EXPECT_EQ(repair->GetPlatoon(), Platoon(CAIPlayer::kGroundReserve, 1));
    // Reserve platoon 1 is now served for mask 4 and reserve platoon 0 is empty, so the next unit
    // has to turn to the ground group.
    repair->modes = 4;
    CWitnessUnit* another = supportUnit("Aid4");
    controller.OnUnitAdded(another, nullptr);
    EXPECT_EQ(another->GetPlatoon(), Platoon(CAIPlayer::kGround, 0)) << "a manned group platoon without one";
}

} // namespace
