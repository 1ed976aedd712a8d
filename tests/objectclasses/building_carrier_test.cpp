// The building carrier: one carrier for a one-cell building, three around a larger one, lowering with the
// building, setting it down, flying away, giving up, the leader's hand-over, wall posts and the saved form.
#include "ai/ai_player.h"
#include "fixtures/memory_archive.h"
#include "fixtures/par_fixture.h"
#include "fixtures/service_craft_fixture.h"
#include "foundation/math_tables.h"
#include "objectclasses/building_carrier.h"
#include "objectclasses/object_link.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace building_carrier_test {

// Mesh point 45 of the carrier and of the buildings, in model space.
const CPoint3 kCraneHook{10, 20, 0};
// CPoint3 coordinates are unsigned 16-bit, so -30 is stored as 65506. Differences between hooks
// therefore have to be taken through int16_t; before any rotation the x difference to the crane's
// hook is -30 - 10 = -40.
const CPoint3 kBuildingHook{uint16_t(-30), 40, 300};

// Stands in for reading mesh files: it builds a mesh from the name alone. The prefix decides both
// the hook and the footprint, so a new test class gets its size and hook purely from how its mesh
// is named.
CMesh* LoadMesh(const char* name)
{
    CMesh* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    // The list must reach past index 45, the hook slot. Every entry starts as kNoMeshPoint, and a
    // rope mesh keeps it that way because neither branch below gives it a hook.
    mesh->points.assign(48, CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint});
    if (std::strcmp(name, "Meshes\\Crane") == 0)
        mesh->points[45] = kCraneHook;
    else if (std::strncmp(name, "Meshes\\Rope", 11) != 0)
        mesh->points[45] = kBuildingHook;
    // Buildings named "Big..." stand on two by two cells, the others on one.
    const bool big = std::strncmp(name, "Meshes\\Big", 10) == 0;
    // 0x0033 sets bits 0, 1, 4 and 5, a two by two block with four bits to a row, while 0x8000
    // sets a single bit. All directions get the same mask, so turning a building does not change
    // its size here.
    for (uint32_t& footprint : mesh->footprint)
        footprint = big ? 0x0033 : 0x8000;
    return mesh;
}

// A controller that keeps what it was asked.
class CQueryLog : public CAIPlayer
{
public:
    using CAIPlayer::CAIPlayer;
    // Answers 0 and only records the call. A test checks an empty log to show that a delivery went
    // through without the controller being asked, and an entry to show that it was told of a
    // failure.
    int32_t Query(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t typeId,
                  CGameObject* building) override
    {
        // Both lists grow in the same call, so queries[i] and buildings[i] describe the same
        // request. The building pointer is kept without a reference and is fit for comparison
        // only.
        queries.push_back({x, y, layer, direction, typeId});
        buildings.push_back(building);
        return 0;
    }
    std::vector<std::vector<int32_t>> queries;
    std::vector<CGameObject*> buildings;
};

// Adds a crane class, a rope class and a logging controller to the service craft world. Tests put
// each object they need to inspect later into `objects` with one reference, and TearDown gives
// those references back.
class BuildingCarrier : public ServiceCraftTest
{
protected:
    // Appends to the base fixture's classes instead of replacing them. The crane's record names
    // the rope by its record name, and its value 48 is the climb step that the descent and the
    // doubled 96 of the flight away are measured against.
    std::string ExtraClasses() const override
    {
        std::string s = ServiceCraftTest::ExtraClasses();
        s += "class 0 5\nrecord \"Rope\"\n" + ParTypeWords(0x2100401, 21, "Meshes\\Rope", {});
        s += "class 1 4\nrecord \"Crane\"\n" +
             ParTypeWords(0x1040101, 35, "Meshes\\Crane", {{14, "100"}, {31, "48"}, {33, "\"Rope\""}});
        return s;
    }
    // The base set-up has to run first, because it provides firstPart, whose controller is
    // replaced here.
    void SetUp() override
    {
        ServiceCraftTest::SetUp();
        CMesh::SetLoader(&LoadMesh);
        log = new CQueryLog(firstPart);
        // The part takes over the log's initial reference and its former controller is released.
        // `log` itself is just a borrowed pointer, usable while the part keeps this controller.
        ReleaseRef(std::exchange(firstPart->controller, log));
    }
    // Works in two passes because carriers, links and buildings point at one another: every object
    // is detached and taken off the map before the first reference is dropped. The base fixture
    // goes last, as the objects still use its world while they are being removed.
    void TearDown() override
    {
        for (CGameObject* object : objects) {
            object->Detach();
            if (object->flags & kGameObjectOnMap)
                object->RemoveFromMap(1);
        }
        for (CGameObject* object : objects)
            ReleaseRef(object);
        objects.clear();
        ServiceCraftTest::TearDown();
    }

    static int32_t Id(const char* name) { return ParDatabase().FindId(name); }

    // Creates a crane for the first side and leaves its reference in `objects`. The crane is not
    // on the map yet; StartDelivery puts it there when it succeeds.
    CActive1040101* Crane()
    {
        auto* crane = dynamic_cast<CActive1040101*>(CreateObjectOfType(Id("Crane"), firstPart, true));
        EXPECT_NE(crane, nullptr);
        objects.push_back(crane);
        return crane;
    }

    // Turns a model-space hook with the mesh code itself, using a throwaway mesh whose only real
    // point is 45. The position checks thus test how a carrier is aligned with its load, not the
    // rotation formula.
    static CPoint3 Hook(const CPoint3& model, uint8_t direction)
    {
        CMesh* mesh = new CMesh("Hook");
        mesh->points.assign(48, CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint});
        mesh->points[45] = model;
        CPoint3 out;
        CMesh::GetSlotTransformed(mesh, 45, direction, out);
        mesh->Release();
        return out;
    }

    // The carriers tick, leader first, until the leader leaves the map (at most `limit` ticks).
    static int RunToEnd(CActive1040101* leader, std::vector<CActive1040101*> sides = {}, int limit = 400)
    {
        // A result equal to `limit` can mean that the leader never left, so callers check the
        // in-play flag afterwards. Reading that flag after the leader has left needs a reference
        // held by the test.
        int ticks = 0;
        while (ticks < limit && (leader->flags & kGameObjectInPlay)) {
            leader->Tick(0);
            // The sides also tick in the round in which the leader leaves, because its flag is
            // looked at again only before the next round.
            for (CActive1040101* side : sides)
                side->Tick(0);
            ++ticks;
        }
        return ticks;
    }

    CQueryLog* log = nullptr;
    std::vector<CGameObject*> objects;
};

// The four values are two x, y pairs naming neighbouring wall posts; -1 throughout means that
// there is none to join.
const int32_t kNoExtra[4] = {-1, -1, -1, -1};

TEST_F(BuildingCarrier, OneCellBuildingHangsUnderItsCarrierAndLands)
{
    CActive1040101* crane = Crane();
    // Set by hand, since no build order runs here to count the site. The carrier takes one off
    // when it is done, which brings this to 0 at the end.
    first->sitesInProgress = 1;
    // StartDelivery returns the number of carriers sent, with 0 for a refusal.
    ASSERT_EQ(crane->StartDelivery(20, 20, 64, Id("Kiosk"), nullptr, kNoExtra), 1);
    auto* building = dynamic_cast<CBuilding*>(crane->carriedBuilding);
    ASSERT_NE(building, nullptr);
    // The crane clears carriedBuilding when it sets the building down, so the test needs its own
    // reference to look at the building afterwards.
    building->AddRef();
    objects.push_back(building);
    EXPECT_EQ(building->buildingType, uint32_t(kCarriedBuilding));
    EXPECT_EQ(crane->deliveryState, kCarrierLowering);
    EXPECT_EQ(crane->deliveryActive, 1);

    // A cell is 256 units wide and 128 reaches its centre, so cell 20 gives 20 * 256 + 128 = 5248.
    CPoint3 ground{20 * 256 + 128, 20 * 256 + 128, 0};
    // Cruise height is 4096 above the terrain but at most 7936. Over terrain of height 0 the crane
    // starts at 4096 and the building hangs 768 lower, at 3328.
    const int32_t cruise = std::min(GetTerrainHeight(ground) + 4096, 7936);
    EXPECT_EQ(building->position.z, cruise - 768);
    // The crane is shifted by the difference of the two turned hooks, so that its hook comes to
    // lie exactly above the building's while the building stays centred on the cell.
    const CPoint3 b = Hook(kBuildingHook, 64), c = Hook(kCraneHook, 64);
    EXPECT_EQ(crane->position.x, uint16_t(20 * 256 + 128 + int16_t(b.x) - int16_t(c.x))) << "hook over mesh point 45";
    EXPECT_EQ(crane->position.y, uint16_t(20 * 256 + 128 + int16_t(b.y) - int16_t(c.y)));
    EXPECT_EQ(crane->position.z, cruise);
    EXPECT_EQ(crane->flightTarget.z, crane->placementHeight + 768);
    auto* link = dynamic_cast<CObjectLink*>(crane->carrierLink);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->endA, crane);
    EXPECT_EQ(link->endB, building);

    // 48 a tick, carrier and building together; the dust starts within 30 of the placement height.
    int dustTick = -1;
    // The 200 ticks are a guard against a descent that never ends. Even from the 7936 cap down to
    // height 0 the building falls 7168, which takes 150 ticks at 48 each.
    for (int tick = 0; tick < 200 && crane->deliveryState == kCarrierLowering; ++tick) {
        const int32_t before = building->position.z;
        crane->Tick(0);
        // The tick that ends the descent is left out, as its step is cut short to stop exactly at
        // the placement height. A fall of 3328 is 69 full steps, 3312, and a last one of 16.
        if (crane->deliveryState == kCarrierLowering) {
            EXPECT_EQ(building->position.z, before - 48);
            EXPECT_EQ(int32_t(crane->position.z) - int32_t(building->position.z), 768);
        }
        // Catches the first tick with the flag set and checks both sides of the threshold. In a
        // fall of 3328 the heights left after ticks 68 and 69 are 64 and 16, so the dust starts on
        // the 69th.
        if (dustTick < 0 && crane->loweringStarted) {
            dustTick = tick;
            EXPECT_LE(int32_t(building->position.z) - crane->placementHeight, 30);
            EXPECT_GT(before - crane->placementHeight, 30);
        }
    }
    EXPECT_GE(dustTick, 0);
    EXPECT_EQ(crane->deliveryState, kCarrierSetDown);
    EXPECT_EQ(building->position.z, crane->placementHeight);
    // Reaching the ground and setting down are separate ticks: this one restores the building's
    // type, puts it on the map, drops the link and sends the crane away.
    crane->Tick(0);
    EXPECT_EQ(building->buildingType, 18u) << "set down with its own type";
    EXPECT_EQ(building->position.x >> 8, 20);
    EXPECT_NE(building->flags & kGameObjectOnMap, 0u);
    EXPECT_EQ(crane->carriedBuilding, nullptr);
    EXPECT_EQ(crane->carrierLink, nullptr);
    EXPECT_EQ(crane->deliveryState, kCarrierFlyingAway);
    EXPECT_EQ(crane->climbStep, 96) << "flies away at twice the record's climb step";

    RunToEnd(crane);
    EXPECT_EQ(crane->flags & kGameObjectInPlay, 0u);
    EXPECT_EQ(first->sitesInProgress, 0);
    // A delivery that succeeds does not trouble the controller.
    EXPECT_TRUE(log->queries.empty());
}

TEST_F(BuildingCarrier, ALargerBuildingTakesThreeCarriersAroundTheHook)
{
    CActive1040101* leader = Crane();
    first->sitesInProgress = 3;
    const uint8_t direction = 64;
    ASSERT_EQ(leader->StartDelivery(20, 20, direction, Id("Lab"), nullptr, kNoExtra), 3);
    CActive1040101* sides[2] = {dynamic_cast<CActive1040101*>(leader->sideCarriers[0]),
                                dynamic_cast<CActive1040101*>(leader->sideCarriers[1])};
    ASSERT_NE(sides[0], nullptr);
    ASSERT_NE(sides[1], nullptr);
    for (CActive1040101* side : sides) {
        side->AddRef();
        objects.push_back(side);
    }
    const CPoint3 b = Hook(kBuildingHook, direction), c = Hook(kCraneHook, direction);
    // The point where a single carrier would hang. The three carriers stand on a circle around it
    // instead.
    const int32_t px = 20 * 256 + 128 + int16_t(b.x) - int16_t(c.x);
    const int32_t py = 20 * 256 + 128 + int16_t(b.y) - int16_t(c.y);
    struct Bearing
    {
        CActive1040101* carrier;
        int32_t offset;
    };
    // A full turn is 256, so the offsets spread the carriers about a third of a turn apart. For
    // direction 64 the bearings are 128, 213 (from -43) and 42, with gaps of 85, 85 and 86. The
    // radius of 384 is one and a half cells.
    for (const Bearing& bearing : {Bearing{sides[0], 64}, Bearing{sides[1], -107}, Bearing{leader, -22}}) {
        const uint8_t a = uint8_t((direction + bearing.offset) & 255);
        EXPECT_EQ(bearing.carrier->position.x, uint16_t(int32_t(float(px) + 384.0f * CosTable[a])));
        EXPECT_EQ(bearing.carrier->position.y, uint16_t(int32_t(float(py) + 384.0f * SinTable[a])));
        EXPECT_EQ(bearing.carrier->position.z, leader->position.z);
    }
    // A side carrier has a state of its own and is not active: the leader runs the delivery. Its
    // link still ends at the leader's building, so each rope is drawn to the same load.
    EXPECT_EQ(sides[0]->deliveryState, kCarrierSide);
    EXPECT_EQ(sides[0]->deliveryActive, 0);
    auto* sideLink = dynamic_cast<CObjectLink*>(sides[0]->carrierLink);
    ASSERT_NE(sideLink, nullptr);
    EXPECT_EQ(sideLink->endB, leader->carriedBuilding);

    // Only the leader ticks here, so any change in the sides' height must come from it.
    for (int tick = 0; tick < 5; ++tick) {
        leader->Tick(0);
        EXPECT_EQ(sides[0]->position.z, leader->position.z) << "the leader moves its side carriers";
        EXPECT_EQ(sides[1]->position.z, leader->position.z);
    }
    RunToEnd(leader, {sides[0], sides[1]});
    for (CActive1040101* carrier : {leader, sides[0], sides[1]})
        EXPECT_EQ(carrier->flags & kGameObjectInPlay, 0u);
    EXPECT_EQ(first->sitesInProgress, 0) << "three carriers done";
}

TEST_F(BuildingCarrier, LosingASideCarrierGivesTheDeliveryUp)
{
    CActive1040101* leader = Crane();
    first->sitesInProgress = 3;
    ASSERT_EQ(leader->StartDelivery(20, 20, 0, Id("Lab"), nullptr, kNoExtra), 3);
    auto* building = dynamic_cast<CBuilding*>(leader->carriedBuilding);
    building->AddRef();
    objects.push_back(building);
    auto* side = dynamic_cast<CActive1040101*>(leader->sideCarriers[0]);
    side->AddRef();
    objects.push_back(side);
    leader->Tick(0);
    // The lost carrier is taken off the count at once, 3 to 2, but the leader notices the loss
    // only in its own next tick and is still lowering until then.
    side->Kill(0, 0);
    EXPECT_EQ(first->sitesInProgress, 2) << "one carrier gone";
    EXPECT_EQ(leader->deliveryState, kCarrierLowering);
    leader->Tick(0);
    EXPECT_EQ(leader->deliveryState, kCarrierFlyingAway) << "given up on the next tick";
    EXPECT_EQ(leader->carriedBuilding, nullptr);
    EXPECT_EQ(leader->sideCarriers[0], nullptr);
    EXPECT_EQ(building->workState, 34u) << "left to land by itself";
    EXPECT_EQ(building->baseHeight, leader->placementHeight);
    ASSERT_EQ(log->queries.size(), 1u) << "the controller hears of it";
    // The request repeats the order: cell, layer 0, direction 0 and type. The building is null
    // because no building ordered this delivery.
    EXPECT_EQ(log->queries[0], (std::vector<int32_t>{20, 20, 0, 0, Id("Lab")}));
    EXPECT_EQ(log->buildings[0], nullptr);
    // The surviving side carrier is still held by the leader. It needs a reference of the test's
    // own before the run, as it leaves the map together with the leader.
    auto* other = dynamic_cast<CActive1040101*>(leader->sideCarriers[1]);
    other->AddRef();
    objects.push_back(other);
    RunToEnd(leader, {other});
    EXPECT_EQ(first->sitesInProgress, 0);
}

TEST_F(BuildingCarrier, ASideCarrierLeadsTheOthersAwayWhenTheLeaderIsLost)
{
    CActive1040101* leader = Crane();
    first->sitesInProgress = 3;
    ASSERT_EQ(leader->StartDelivery(20, 20, 0, Id("Lab"), nullptr, kNoExtra), 3);
    auto* building = dynamic_cast<CBuilding*>(leader->carriedBuilding);
    building->AddRef();
    objects.push_back(building);
    CActive1040101* sides[2] = {dynamic_cast<CActive1040101*>(leader->sideCarriers[0]),
                                dynamic_cast<CActive1040101*>(leader->sideCarriers[1])};
    for (CActive1040101* side : sides) {
        side->AddRef();
        objects.push_back(side);
    }
    leader->Tick(0);
    leader->Tick(0);
    // Unlike the loss of a side carrier, this takes effect inside Kill: the building is let go and
    // the first side carrier is made leader without another tick.
    leader->Kill(0, 0);
    EXPECT_EQ(building->workState, 34u);
    EXPECT_EQ(sides[0]->deliveryState, kCarrierFlyingAway);
    EXPECT_EQ(sides[0]->deliveryActive, 1);
    EXPECT_EQ(sides[0]->sideCarriers[0], sides[1]) << "the second side carrier follows the new leader";
    EXPECT_EQ(sides[0]->climbStep, 96);
    EXPECT_EQ(sides[0]->placementHeight, leader->placementHeight);
    EXPECT_EQ(sides[0]->carrierLink, nullptr);
    EXPECT_EQ(leader->sideCarriers[0], nullptr);
    // The new leader is run as any other. The count falls from 3 to 0 through the killed carrier
    // and the two that fly away.
    RunToEnd(sides[0], {sides[1]});
    EXPECT_EQ(sides[1]->flags & kGameObjectInPlay, 0u);
    EXPECT_EQ(first->sitesInProgress, 0);
}

TEST_F(BuildingCarrier, ASiteThatIsNotFreeSendsNoCarrier)
{
    // The blocker's footprint is applied by hand so that its cell counts as taken when the crane
    // looks at the site.
    CBuilding* blocker = Place("Kiosk", firstPart, 30, 30);
    blocker->ApplyFootprint(4);
    CActive1040101* crane = Crane();
    EXPECT_EQ(crane->StartDelivery(30, 30, 64, Id("Kiosk"), nullptr, kNoExtra), 0);
    EXPECT_EQ(crane->carriedBuilding, nullptr);
    EXPECT_EQ(crane->flags & kGameObjectOnMap, 0u);
    ASSERT_EQ(log->queries.size(), 1u);
    EXPECT_EQ(log->queries[0], (std::vector<int32_t>{30, 30, 0, 64, Id("Kiosk")}));
    EXPECT_EQ(log->buildings[0], nullptr);

    // A wall post without an ordering building fails silently.
    CActive1040101* other = Crane();
    EXPECT_EQ(other->StartDelivery(30, 30, 0, Id("Tower"), nullptr, kNoExtra), 0);
    EXPECT_EQ(log->queries.size(), 1u);
}

TEST_F(BuildingCarrier, ASetDownWallPostJoinsThePostsItWasOrderedBeside)
{
    // Both posts stand three cells from the site at x 20, one on either side, and both are named
    // in the order. Ownership is the one difference that can decide which is joined.
    CBuilding* west = Place("Tower", firstPart, 17, 20);
    west->ApplyFootprint(4);
    CBuilding* foreign = Place("Tower", secondPart, 23, 20);
    foreign->ApplyFootprint(4);
    CActive1040101* crane = Crane();
    const int32_t extra[4] = {17, 20, 23, 20};
    ASSERT_EQ(crane->StartDelivery(20, 20, 0, Id("Tower"), nullptr, extra), 1);
    auto* post = dynamic_cast<CBuilding*>(crane->carriedBuilding);
    ASSERT_NE(post, nullptr);
    post->AddRef();
    objects.push_back(post);
    // Stops at the first flying-away tick, which is the one that set the post down, so the joining
    // has to have happened by then.
    for (int tick = 0; tick < 200 && crane->deliveryState != kCarrierFlyingAway; ++tick)
        crane->Tick(0);
    ASSERT_EQ(post->buildingType, uint32_t(kLaserWallTower));
    // Which of the two slots is used is left open; what counts is that the link is found from both
    // ends.
    const bool joined = post->linkObjects[0] == west || post->linkObjects[1] == west;
    EXPECT_TRUE(joined) << "joined to its own side's post";
    EXPECT_TRUE(west->linkObjects[0] == post || west->linkObjects[1] == post);
    EXPECT_NE(post->linkObjects[0], foreign) << "not to an enemy's post";
    EXPECT_NE(post->linkObjects[1], foreign);
}

TEST_F(BuildingCarrier, AnAddOnIsSetDownForTheBuildingThatOrderedIt)
{
    // A host whose body covers two by two cells at (20, 20), with the add-on's cell promised.
    CBuilding* host = Make("Ballistic", firstPart);
    CMesh* mesh = GiveMesh(*host, 1, 1, 0, {});
    // 0xCC00 sets bits 10, 11, 14 and 15, a two by two block in the opposite corner to that of
    // 0x0033.
    for (uint32_t& word : mesh->footprint)
        word = 0xCC00;
    host->singleCell = 0;
    host->MoveToCell(20, 20, 0, 64, 1);
    // The count and the cell list describe the same promise and must change together. Both are
    // checked again after the delivery and after the refusal.
    host->reservedAddOnCount = 1;
    host->reservedAddOnCells.Add(CPoint3{22, 20, 0});

    CActive1040101* crane = Crane();
    ASSERT_EQ(crane->StartDelivery(22, 20, 64, Id("Silo"), host, kNoExtra), 1);
    EXPECT_EQ(crane->hasOrderingBuilding, 1);
    auto* silo = dynamic_cast<CBuilding*>(crane->carriedBuilding);
    ASSERT_NE(silo, nullptr);
    silo->AddRef();
    objects.push_back(silo);
    for (int tick = 0; tick < 200 && crane->deliveryState != kCarrierFlyingAway; ++tick)
        crane->Tick(0);
    EXPECT_EQ(silo->hostBuilding, host);
    EXPECT_EQ(host->reservedAddOnCount, 0);
    EXPECT_EQ(host->reservedAddOnCells.GetSize(), 0);
    EXPECT_EQ(crane->orderingBuilding, nullptr);

    // A cell the host cannot take: no carrier, the promise goes and the controller hears of it.
    host->reservedAddOnCount = 1;
    // Cell 22 borders on the host's body at 20, but 25 lies apart from it, so the host cannot take
    // the add-on there.
    host->reservedAddOnCells.Add(CPoint3{25, 20, 0});
    CActive1040101* other = Crane();
    EXPECT_EQ(other->StartDelivery(25, 20, 64, Id("Silo"), host, kNoExtra), 0);
    EXPECT_EQ(host->reservedAddOnCount, 0);
    EXPECT_EQ(host->reservedAddOnCells.GetSize(), 0);
    ASSERT_EQ(log->queries.size(), 1u);
    EXPECT_EQ(log->queries[0], (std::vector<int32_t>{25, 20, 0, 64, Id("Silo")}));
    EXPECT_EQ(log->buildings[0], host) << "the ordering building itself, in a game without network ids too";
}

TEST_F(BuildingCarrier, TheSidesBuildRequestsReachTheCarrier)
{
    BuildTask task;
    task.x = 20;
    task.y = 20;
    task.direction = 64;
    task.buildingType = Id("Lab");
    CActive1040101* crane = Crane();
    // StartBuild passes on the carrier's own answer, so the larger building gives 3 here as it
    // does with StartDelivery.
    EXPECT_EQ(StartBuild(*crane, task), 3);
    EXPECT_EQ(crane->targetDirection, 64);
    EXPECT_NE(crane->sideCarriers[1], nullptr);
}

TEST_F(BuildingCarrier, SavedFormRoundTrips)
{
    // No owner part and no references: the saved form would carry the whole side with them.
    auto* crane = dynamic_cast<CActive1040101*>(CreateObjectByType(Id("Crane")));
    ASSERT_NE(crane, nullptr);
    objects.push_back(crane);
    // The fields get values that differ from one another, and the extra cells mix -1 with real
    // numbers, so a field that is skipped or read in the wrong order shows up.
    crane->deliveryState = kCarrierFlyingAway;
    crane->hasOrderingBuilding = 1;
    crane->deliveryActive = 1;
    crane->loweringStarted = 1;
    crane->placementHeight = 1234;
    crane->targetCellX = 40;
    crane->targetCellY = 41;
    crane->targetDirection = 192;
    const int32_t extra[4] = {3, 4, -1, 6};
    std::memcpy(crane->extraArguments, extra, sizeof extra);
    crane->climbStep = 96;
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(crane).IsUsable());
    CActive1040101* loaded = nullptr;
    saved.Reader().ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    objects.push_back(loaded);
    EXPECT_EQ(loaded->deliveryState, kCarrierFlyingAway);
    EXPECT_EQ(loaded->hasOrderingBuilding, 1);
    EXPECT_EQ(loaded->deliveryActive, 1);
    EXPECT_EQ(loaded->loweringStarted, 1);
    EXPECT_EQ(loaded->placementHeight, 1234);
    EXPECT_EQ(loaded->targetCellY, 41);
    EXPECT_EQ(loaded->targetDirection, 192);
    EXPECT_EQ(std::vector<int32_t>(loaded->extraArguments, loaded->extraArguments + 4),
              std::vector<int32_t>(extra, extra + 4));
    EXPECT_EQ(loaded->climbStep, 96);

    // A site off the map is refused.
    crane->targetCellX = 300;
    MemoryArchive bad;
    ASSERT_TRUE(bad.Writer().WriteObject(crane).IsUsable());
    CActive1040101* refused = nullptr;
    bad.Reader().ReadObjectAs(refused);
    EXPECT_EQ(refused, nullptr);
}

} // namespace
