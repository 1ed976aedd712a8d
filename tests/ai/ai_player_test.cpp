/*
 * Checks a side's AI controller as an object: its defaults, the rules for its feature and control
 * bits, its lists as units and buildings come and go, and its saved bytes. The tests mostly write
 * state straight into the controller's fields, send a tick or event through one method, and read
 * the fields back. Steps that leave no field to read show in a log given to SetAIStepLog; it
 * points at a local vector, so it must be taken off before the test ends.
 */
#include "ai/ai.h"
#include "fixtures/building_fixture.h"
#include "fixtures/memory_archive.h"
#include "players/player.h"
#include "players/world_player.h"
#include "vehicles/order.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ai_player_test {

// Works on firstPart's controller, reached through ai(), and on that side's kind in first: 1 is a
// human side, 2 a computer side. State carries over between calls, so a test assigns the bits it
// depends on beforehand.
class AIPlayerTest : public BuildingTest
{
protected:
    CAIPlayer* ai() { return firstPart->GetController(); }
    void GiveStart(CWorldPlayer* part, bool has)
    {
        world->descriptor.slots[size_t(part->index)] = LevelSlot{has ? 1u : 0u, 20, 24};
    }
    // A unit of the side with the class, alive and in the world; the fixture releases it.
    CTestUnit* Unit(uint32_t classId = 0xC00101)
    {
        CTestUnit* unit = MakeUnit(firstPart, nullptr, classId);
        units.push_back(unit);
        return unit;
    }
    void TearDown() override
    {
        // Each entry stands for the one reference MakeUnit handed out, so a unit a test makes
        // itself must be added here too, and once.
        for (CTestUnit* unit : units) {
            unit->flags &= ~kGameObjectInitialized;
            unit->Release();
        }
        BuildingTest::TearDown();
    }
    std::vector<CTestUnit*> units;
};

std::vector<uint8_t> SavedBytes(CAIPlayer* ai)
{
    MemoryArchive bytes;
    bytes.Writer().WriteObject(ai);
    // The archive is turned to reading before its bytes are taken; they are copied out because the
    // archive ends with this function.
    bytes.Reader();
    return std::vector<uint8_t>(bytes.Bytes(), bytes.Bytes() + bytes.Size());
}

TEST_F(AIPlayerTest, ConstructionDefaults)
{
    auto* fresh = new CAIPlayer(firstPart);
    EXPECT_EQ(fresh->GetClassId(), 0x804u);
    EXPECT_EQ(fresh->features, 0xFFFFFFFFu);
    EXPECT_EQ(fresh->controls, 0xFFFFFFFFu);
    EXPECT_EQ(fresh->status, 0u);
    EXPECT_EQ(fresh->enemy, -1);
    EXPECT_EQ(fresh->constructionPoints, 0);
    EXPECT_EQ(fresh->attackPeriod, 200);
    // The field is signed 16-bit, so 0x8000 is held as -32768 and would not equal 32768 without
    // the cast.
    for (int16_t value : fresh->attackPoint)
        EXPECT_EQ(uint16_t(value), 0x8000u);
    for (int32_t size : fresh->platoonSizes)
        EXPECT_EQ(size, 10);
    for (int32_t counter : fresh->retryCounters)
        EXPECT_EQ(counter, 0);
    for (const CObjectArray& group : fresh->groups)
        EXPECT_TRUE(group.IsEmpty());
    EXPECT_EQ(fresh->GetScript(), nullptr);
    fresh->Release();
}

TEST_F(AIPlayerTest, SetFeaturesNeverTouchesBitsZeroTwoAndThree)
{
    // Bits 0, 2 and 3 together are 0xD, so switching everything on from zero gives 0xFFFFFFF2, and
    // switching everything off from all ones leaves 0xD. A mask of protected bits alone changes
    // nothing.
    struct Case
    {
        uint32_t before, mask;
        bool on;
        uint32_t after;
    } cases[] = {
        {0x0, 0xFFFFFFFF, true, 0xFFFFFFF2},
        {0xFFFFFFFF, 0xFFFFFFFF, false, 0x0000000D},
        {0x1, 0x1000, true, 0x1001},
        {0x1, 0x1, false, 0x1},
        {0x8, 0x8, false, 0x8},
        {0x0, 0x4, true, 0x0},
        {0x80000001, 0x80000000, false, 0x1},
    };
    for (const Case& c : cases) {
        ai()->features = c.before;
        ai()->SetFeatures(c.mask, c.on);
        EXPECT_EQ(ai()->features, c.after) << std::hex << c.before << " " << c.mask << " " << c.on;
    }
    // The owner's assistance flags arrive the same way: flag 1 switches research, bit 12.
    ai()->features = kAIRuns;
    firstPart->NotifyControllerFeature(1, 1);
    EXPECT_EQ(ai()->features, kAIRuns | kAIResearch);
    firstPart->NotifyControllerFeature(1, 0);
    EXPECT_EQ(ai()->features, kAIRuns);
}

// The first tick with bit 3 reinitialises; the think step of a computer side then depends on bit 20.
TEST_F(AIPlayerTest, FirstTickReinitialisation)
{
    // For a computer side with a start, bits 3 and 2 go and 0xFFFFFFFF becomes 0xFFFFFFF3. Without
    // a start bits 3 and 20 go, no think step runs and bit 2 stays, giving 0xFFEFFFF7. A human
    // side drops to bit 0 either way.
    struct Case
    {
        const char* name;
        int32_t kind;
        bool start;
        uint32_t features, controls;
    } cases[] = {
        {"human side with a start", 1, true, 0x1, 0x80000000},
        {"human side without a start", 1, false, 0x1, 0x80000000},
        // Its think step runs at once and recreates the platoon groups (bit 2).
        {"computer side with a start", 2, true, 0xFFFFFFF3, 0xFFFFFFFF},
        {"computer side without a start", 2, false, 0xFFEFFFF7, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        // Reinitialising clears the bit that asks for it, so each case needs a new controller. It
        // is built before the kind and start are set, which leaves Think to pick them up.
        auto* fresh = new CAIPlayer(firstPart);
        first->kind = c.kind;
        GiveStart(firstPart, c.start);
        fresh->Think(0);
        EXPECT_EQ(fresh->features, c.features) << c.name;
        EXPECT_EQ(fresh->controls, c.controls) << c.name;
        EXPECT_EQ(fresh->IsHumanController(), c.kind == 2 ? 0 : 1) << c.name;
        fresh->Release();
    }
}

TEST_F(AIPlayerTest, EdgeCasesOfTheObject)
{
    // Attached before the human side's tick, so finding the log empty further down covers that
    // tick as well as the first computer one.
    std::vector<std::string> log;
    SetAIStepLog(&log);
    world->tickCounter = 10;

    // A human side's controller keeps only bit 0, and the console may then switch assistance on.
    first->kind = 1;
    ai()->features = 0xFFFFFFFF;
    ai()->Think(0);
    EXPECT_EQ(ai()->features, kAIRuns);
    ai()->SetFeatures(kAIResourceBuildings, true);
    EXPECT_EQ(ai()->features, kAIRuns | kAIResourceBuildings);
    EXPECT_EQ(ai()->AcceptsAllianceRequests(), 1);

    // A computer side without a start position runs no think step until bit 20 comes back.
    first->kind = 2;
    GiveStart(firstPart, false);
    // Bit 3 is on again, so the next tick reinitialises and takes bit 20 away. The tick after that
    // finds bit 3 off, so bit 20 set by hand survives and the steps run.
    ai()->features = 0xFFFFFFFF;
    ai()->controls = 0;
    ai()->Think(0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ai()->AcceptsAllianceRequests(), 0);
    ai()->features |= kAIThinkStep;
    ai()->Think(0);
    EXPECT_FALSE(log.empty());
    SetAIStepLog(nullptr);

    // Removing a builder drops its pending construction, and one whose builder died earlier; a pending
    // construction without a builder stays.
    CTestUnit* builder = Unit(0x2C00101);
    CTestUnit* dead = Unit(0x2C00101);
    CTestUnit* other = Unit();
    dead->flags &= ~kGameObjectInPlay;
    for (CGameObject* object : {static_cast<CGameObject*>(builder), static_cast<CGameObject*>(dead),
                                static_cast<CGameObject*>(nullptr), static_cast<CGameObject*>(other)}) {
        AIPendingConstruction pending;
        pending.object = object;
        // Assigning the pointer counts no reference, so the record's own is added by hand.
        if (object)
            object->AddRef();
        // The key is the array size before the add: builder, dead, null and other get 0, 1, 2 and
        // 3. Removing builder takes 0 and 1 and leaves 2 and 3 in order.
        pending.key = uint32_t(ai()->pendingConstructions.GetSize());
        ai()->pendingConstructions.Add(pending);
    }
    ai()->OnUnitRemoved(builder);
    ASSERT_EQ(ai()->pendingConstructions.GetSize(), 2);
    EXPECT_EQ(ai()->pendingConstructions[0].key, 2u);
    EXPECT_EQ(ai()->pendingConstructions[1].object, other);

    // Forgetting a world keeps the objects that have no world, in order.
    CTestUnit* homeless = MakeUnit(nullptr, nullptr);
    units.push_back(homeless);
    for (CGameObject* object : {static_cast<CGameObject*>(homeless), static_cast<CGameObject*>(other)}) {
        ai()->targets.Add(object);
        ai()->lists[CAIPlayer::kScouts].Add(object);
    }
    COrder* order = COrder::COrderWithCode(7);
    // One order is deferred twice, for a unit in the world and for no unit; the record without a
    // unit is the one that stays.
    ai()->DeferOrder(other, order);
    ai()->DeferOrder(nullptr, order);
    order->Release();
    ai()->ForgetWorld(world);
    ASSERT_EQ(ai()->targets.GetSize(), 1);
    EXPECT_EQ(ai()->targets[0], homeless);
    ASSERT_EQ(ai()->lists[CAIPlayer::kScouts].GetSize(), 1);
    ASSERT_EQ(ai()->deferredOrders.GetSize(), 1);
    EXPECT_EQ(ai()->deferredOrders[0].object, nullptr);
    ai()->deferredOrders.SetSize(0);
    ai()->pendingConstructions.SetSize(0);
}

TEST_F(AIPlayerTest, HumanAndComputerSidesKeepTheirUnitListsApart)
{
    CTestUnit* factory = Unit(0x10101);
    CTestUnit* made = Unit();
    first->kind = 1;
    ai()->controls = kAIHumanSide;
    ai()->OnUnitAdded(made, nullptr);
    EXPECT_TRUE(ai()->lists[CAIPlayer::kHumanProduced].IsEmpty()) << "only units from a producer";
    ai()->OnUnitAdded(made, factory);
    // This replaces the human-side setting, so factory is turned away although a producer is
    // given, and the count stays at 1.
    ai()->controls = kAIRegisterUnits;
    ai()->OnUnitAdded(factory, factory);
    ASSERT_EQ(ai()->lists[CAIPlayer::kHumanProduced].GetSize(), 1) << "nothing while registration waits";
    // Controls still hold kAIRegisterUnits here: leaving the list does not wait for registration.
    ai()->OnUnitRemoved(made);
    EXPECT_TRUE(ai()->lists[CAIPlayer::kHumanProduced].IsEmpty());

    // A computer side's harvester leaves its list when it is removed.
    first->kind = 2;
    CTestUnit* harvester = Unit(0x4C00101);
    ai()->lists[CAIPlayer::kHarvesters].Add(harvester);
    ai()->OnUnitRemoved(harvester);
    EXPECT_TRUE(ai()->lists[CAIPlayer::kHarvesters].IsEmpty());
}

TEST_F(AIPlayerTest, AddOnClearsItsPendingAddOn)
{
    first->kind = 2;
    first->race = 3;
    // Three cells in one row, with the add-on placed on the middle one: the match by cell must
    // take 22 and leave 20 and 24 in order.
    for (int16_t x : {20, 22, 24}) {
        AIPendingConstruction pending;
        pending.x = x;
        pending.y = 30;
        ai()->pendingAddOns.Add(pending);
    }
    ai()->constructionPoints = 2;
    CBuilding* addOn = Place("Generator", firstPart, 22, 30);
    ai()->OnAddOnAdded(nullptr, addOn);
    ASSERT_EQ(ai()->pendingAddOns.GetSize(), 2);
    EXPECT_EQ(ai()->pendingAddOns[0].x, 20);
    EXPECT_EQ(ai()->pendingAddOns[1].x, 24);
    EXPECT_EQ(ai()->constructionPoints, 1);
}

// A lost factory takes its first ordered production with it; the base defence hears of the loss.
TEST_F(AIPlayerTest, LostFactoryDropsItsFirstOrderedProduction)
{
    std::vector<std::string> log;
    SetAIStepLog(&log);
    first->kind = 2;
    CBuilding* works = Place("Works", firstPart, 20, 20);
    CBuilding* yard = Place("Yard", firstPart, 30, 20);
    // The same factory stands first and last with yard between, so losing works once must leave
    // yard and then the second works entry.
    for (CBuilding* factory : {works, yard, works}) {
        AIProductionEntry entry;
        entry.factory = factory;
        factory->AddRef();
        entry.role = factory == yard ? 13 : 8;
        ai()->orderedProductions.Add(entry);
    }
    // A log line starts with the tick, hence the 7 in the expected text. The exact comparison also
    // shows that placing the buildings logged nothing.
    world->tickCounter = 7;
    ai()->OnBuildingRemoved(works);
    SetAIStepLog(nullptr);
    ASSERT_EQ(ai()->orderedProductions.GetSize(), 2);
    EXPECT_EQ(ai()->orderedProductions[0].factory, yard);
    EXPECT_EQ(ai()->orderedProductions[1].factory, works);
    EXPECT_EQ(log, std::vector<std::string>{"7 DefendBase(1)"});
    ai()->orderedProductions.SetSize(0);
}

// The saved form: fields in their stated order, records field by field; a save of what was loaded is the same
// bytes.
TEST_F(AIPlayerTest, SaveThenLoadGivesIdenticalBytes)
{
    auto* saved = new CAIPlayer();
    AIPendingConstruction pending;
    // The negative values here, and 70000 in a point below, would come back changed if a field
    // were saved without its sign or too narrow.
    pending.x = -2;
    pending.y = 300;
    pending.layer = 1;
    pending.key = 0x70001;
    saved->pendingConstructions.Add(pending);
    saved->pendingAddOns.Add(pending);
    AIProductionEntry entry;
    entry.role = 8;
    entry.design = 12;
    entry.value = 0x60000;
    saved->orderedProductions.Add(entry);
    COrder* order = COrder::COrderWithCode(28);
    order->args[0] = 5;
    // Three holders get the same order. After loading, two of them are compared by pointer, since
    // a copy for each holder could carry equal values and still be wrong.
    saved->lists[CAIPlayer::kAttackers].Add(order);
    saved->targets.Add(order);
    saved->DeferOrder(nullptr, order);
    order->Release();
    saved->constructionPoints = -3;
    saved->enemy = 4;
    saved->SetPoint(CAIPlayer::kAssemblePoints, 1, 40, 41, 0);
    saved->SetPoint(CAIPlayer::kAvoidPoints, 0, -1, 70000, 1);
    saved->features = 0x12345678;
    saved->controls = 0x80000004;
    AIBuildTask task;
    task.state = 1;
    task.kind = 7;
    task.key = 0x70000;
    task.wantedAddOns = 2;
    saved->buildList.Add(task);
    saved->productionRequests.Add(AIProductionRequest{7, 1});
    saved->platoonSizes[2] = 31;
    saved->status = 0x1F;
    saved->attackPoint[0] = 33;
    saved->targetKinds.Add(12);
    saved->retryCounters[32] = 16;
    saved->attackPeriod = 450;

    // This local hides the fixture's first, the side, for the rest of the test.
    const std::vector<uint8_t> first = SavedBytes(saved);
    MemoryArchive bytes;
    bytes.Writer().WriteObject(saved);
    CAIPlayer* back = nullptr;
    bytes.Reader().ReadObjectAs(back, CAIPlayer::kClassId);
    ASSERT_NE(back, nullptr);
    // Equal bytes would also result if a field were skipped in both saving and loading, so the
    // lines after this compare some values with what was put in.
    EXPECT_EQ(SavedBytes(back), first);
    EXPECT_EQ(back->pendingConstructions[0].y, 300);
    EXPECT_EQ(back->productionRequests[0].value, 7);
    EXPECT_EQ(back->productionRequests[0].role, 1);
    EXPECT_EQ(back->GetPoints(CAIPlayer::kAvoidPoints)[0], (AIPoint{-1, 70000, 1}));
    EXPECT_EQ(back->deferredOrders[0].order, back->targets[0]) << "one order, shared";
    back->Release();
    saved->Release();
}

TEST_F(AIPlayerTest, RecordLayouts)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    CPendingConstructionArray pending;
    AIPendingConstruction construction;
    // The two bytes of x differ, so 0x0102 shows the byte order as 2, 1; the key 0x00070002
    // likewise becomes 2, 0, 7, 0.
    construction.x = 0x0102;
    construction.y = -1;
    construction.layer = 1;
    construction.key = 0x00070002;
    pending.Add(construction);
    CProductionRequestArray requests;
    // The braces give value 16 and then role 4, while the saved bytes hold 4 ahead of 16: the
    // order in memory is not the saved order.
    requests.Add(AIProductionRequest{16, 4});
    CBuildTaskArray tasks;
    // Its x and y keep their defaults, which the expected bytes show as -1 in 32 bits each.
    AIBuildTask task;
    task.kind = 7;
    task.key = 0x70001;
    tasks.Add(task);

    const auto bytesOf = [](CStreamable& array) {
        MemoryArchive out;
        array.Save(out.Writer());
        out.Reader();
        return std::vector<uint8_t>(out.Bytes(), out.Bytes() + out.Size());
    };
    // Eight bytes precede the record in each array, the first being 1 for the one record added. A
    // pending construction then takes 4 for the reference, 3 times 2 for the coordinates and layer
    // and 4 for the key, 22 bytes in all.
    const Case cases[] = {
        {"pending construction: reference, three 16-bit values, key",
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0xFF, 0xFF, 1, 0, 2, 0, 7, 0}},
        {"production request: role first", {1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 16, 0, 0, 0}},
        {"build task: state, kind, key, reference, x, y, count, spare",
         {1, 0, 0, 0, 0,    0,    0,    0,    0,    0,    0,    0,    7, 0, 0, 0, 1, 0, 7, 0,
          0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Paired with cases by index while the loop counts cases, so both must grow together and in
    // the same order.
    CStreamable* arrays[] = {&pending, &requests, &tasks};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(bytesOf(*arrays[i]), cases[i].bytes) << cases[i].name;
}

} // namespace
