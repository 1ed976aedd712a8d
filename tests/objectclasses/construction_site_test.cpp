#include "fixtures/active_fixture.h"
#include "fixtures/effect_fixture.h"
#include "fixtures/memory_archive.h"
#include "objectclasses/effect.h"
#include "objectclasses/passive.h"
#include "objectclasses/passive_services.h"
#include "objectclasses/passive_variant.h"
#include "objectclasses/piece_joining.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace construction_site_test {

int32_t Id(const char* name)
{
    return ParDatabase().FindId(name);
}

// Sites (word 8 names the effect of word 9; word 21 0x100 bridge piece, 0x2 joins neighbours), structures (word
// 4 cost, word 5 building time), and the effect a site makes when it starts rising.
std::string SiteTypes()
{
    std::string s = "class 0 6\n";
    s += "record \"Site\"\n" + ParTypeWords(0x10201, 24, "Meshes\\Site", {{8, "\"Puff\""}});
    s += "record \"BridgeSite\"\n" + ParTypeWords(0x10201, 24, "Meshes\\Site", {{21, "0x100"}});
    s += "record \"WallSite\"\n" + ParTypeWords(0x10201, 24, "Meshes\\Site", {{21, "0x2"}});
    s += "record \"Fence\"\n" + ParTypeWords(0x1, 21, "Meshes\\Fence", {{4, "1000"}, {5, "200"}, {14, "10"}});
    s += "record \"Quick\"\n" + ParTypeWords(0x1, 21, "Meshes\\Fence", {{4, "90"}, {5, "10"}, {14, "10"}});
    s += "record \"Instant\"\n" + ParTypeWords(0x1, 21, "Meshes\\Fence", {{4, "500"}, {5, "0"}, {14, "10"}});
    s += "record \"Puff\"\n" + ParTypeWords(0x20401, 23, "Meshes\\Puff", {{21, "5"}});
    // A bridge piece built at once, and a wall kind whose entries are its shapes (0 a post, 1 an end).
    s += "record \"Plank\"\n" +
         ParTypeWords(0x201, 24, "Meshes\\Deck", {{4, "500"}, {5, "0"}, {14, "10"}, {21, "0x100"}});
    s += "class 0 6\n";
    for (int k = 0; k < 6; ++k)
        s += "record \"Wall" + std::to_string(k) + "\"\n" +
             ParTypeWords(0x201, 24, "Meshes\\Wall", {{14, "10"}, {21, "2"}});
    return s;
}

class SiteTest : public ActiveTest
{
protected:
    std::string ExtraTypes() const override { return SiteTypes(); }
    void SetUp() override
    {
        ActiveTest::SetUp();
        mesh = CMesh::Get("Meshes\\Site");
        // Two cells side by side as the model stands (a quarter turn); turned back, one above the other with the
        // object's own cell the lower one. The height profile is read by quarter turn.
        mesh->footprint[0] = 0x8800 | (1u << 28);
        mesh->footprint[1] = 0xC000;
        mesh->heightProfile.assign(16, 0);
        mesh->heightProfile[3] = 100;
        mesh->heightProfile[7] = 200;
        mesh->heightProfile[0] = 30;
        mesh->heightProfile[1] = 40;
    }
    void TearDown() override
    {
        for (CPassiveVariant* site : sites) {
            if (site->flags & kGameObjectOnMap)
                site->RemoveFromMap(1);
            site->Release();
        }
        mesh->Release();
        ActiveTest::TearDown();
    }

    // A site of the type building a new structure, paid by the first side, put on the map at a cell.
    CPassiveVariant* Site(const char* siteType, const char* structureType, int32_t x, int32_t y, uint8_t direction = 0)
    {
        auto* site = dynamic_cast<CPassiveVariant*>(CreateObjectOfType(Id(siteType), nullptr, true));
        EXPECT_NE(site, nullptr);
        CGameObject* structure = CreateObjectByType(Id(structureType));
        EXPECT_NE(structure, nullptr);
        site->SetPayer(firstPart);
        site->SetVisibilityMask(0x0003);
        site->LinkTo(structure, 0, 0, 0, 0);
        structure->Release();
        site->MoveToCell(x, y, 0, direction, 1);
        sites.push_back(site);
        return site;
    }

    CMesh* mesh = nullptr;
    std::vector<CPassiveVariant*> sites;
};

TEST(SitePayment, TheStepSpreadsTheCostOverThePeriodsAndShortTimesPayAtOnce)
{
    struct Case
    {
        int32_t cost, time, step;
    };
    for (const Case& c : {Case{1000, 200, 101}, Case{1000, 0, 0}, Case{1000, 39, 1001}, Case{1000, 40, 501},
                          Case{90, 10, 91}, Case{90, 1, 91}, Case{90, 19, 91}, Case{90, 20, 91}, Case{0, 100, 1}})
        EXPECT_EQ(SitePaymentStep(c.cost, c.time), c.step) << c.cost << " over " << c.time;
}

TEST_F(SiteTest, ASiteRisesThenPaysItsPortionsAndWaitsForMoney)
{
    mesh->secondFrames = 3;
    firstPart->SetMoney(151);
    CPassiveVariant* site = Site("Site", "Fence", 10, 10);
    EXPECT_EQ(site->buildTime, 200);
    EXPECT_EQ(site->buildTicksLeft, 200);
    EXPECT_EQ(site->totalCost, 1000);
    EXPECT_EQ(site->paymentStep, 101);
    EXPECT_TRUE(site->stateFlags & 2);
    EXPECT_EQ(site->IsSpecialStructure(), 1);

    // Rising over the three frames of the second animation, with the effect at the first.
    std::vector<int> frames;
    for (int i = 0; i < 3; ++i) {
        site->Tick(0);
        frames.push_back(site->animation[1]);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(site->sitePhase, CPassiveVariant::kBuilding);
    EXPECT_TRUE(site->stateFlags & 32);
    EXPECT_EQ(ObjectsOnMap(CEffect::kClassId).size(), 1u);

    // The first building tick pays 101 and builds.
    site->Tick(0);
    EXPECT_EQ(site->amountPaid, 101);
    EXPECT_EQ(firstPart->GetMoney(), 50);
    EXPECT_EQ(site->buildTicksLeft, 199);
    // The next portion falls due after the countdown of 20: the 50 left are taken and the site waits.
    for (int i = 0; i < 20; ++i)
        site->Tick(0);
    EXPECT_EQ(site->buildTicksLeft, 179);
    site->Tick(0);
    EXPECT_EQ(site->amountPaid, 151);
    EXPECT_EQ(firstPart->GetMoney(), 0);
    EXPECT_EQ(site->waitingForMoney, 1);
    EXPECT_EQ(firstPart->talksPlayed, (std::vector<int32_t>{5})) << "the first side is of race 1";
    for (int i = 0; i < 30; ++i)
        site->Tick(0);
    EXPECT_EQ(site->buildTicksLeft, 179) << "no progress while waiting";
    // Money comes: the next payment takes a whole portion and the building goes on.
    firstPart->SetMoney(1000);
    for (int i = 0; i < 21 && site->waitingForMoney; ++i)
        site->Tick(0);
    EXPECT_EQ(site->waitingForMoney, 0);
    EXPECT_EQ(site->amountPaid, 252);
    EXPECT_EQ(site->buildTicksLeft, 178);
}

TEST_F(SiteTest, AFinishedSitePlacesItsStructureAndSinksAway)
{
    mesh->secondFrames = 2;
    mesh->actionFrames = 5;
    firstPart->SetMoney(10000);
    CPassiveVariant* site = Site("Site", "Quick", 20, 20, 64);
    EXPECT_EQ(site->paymentStep, 91) << "ten ticks: everything in one portion";
    CGameObject* fence = site->builtObject;
    fence->AddRef();
    site->Tick(0); // rising
    site->Tick(0); // the last rising frame: building starts
    EXPECT_EQ(site->sitePhase, CPassiveVariant::kBuilding);
    std::vector<int> progress;
    for (int i = 0; i < 10; ++i) {
        site->Tick(0);
        progress.push_back(site->animation[2]);
    }
    EXPECT_EQ(site->amountPaid, 90);
    EXPECT_EQ(firstPart->GetMoney(), 9910);
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 1, 2, 2, 2, 3, 3, 4, 0})) << "the last tick places and resets";
    EXPECT_EQ(site->sitePhase, CPassiveVariant::kFinished);
    EXPECT_TRUE(site->stateFlags & 4);
    EXPECT_FALSE(site->stateFlags & 32);
    EXPECT_TRUE(fence->flags & kGameObjectOnMap);
    EXPECT_EQ(fence->GetCellX(), 20);
    EXPECT_EQ(fence->GetCellY(), 20);
    EXPECT_EQ(fence->GetDirection(), 64);
    EXPECT_EQ(fence->GetVisibilityMask(), 0x0003);
    // The site sinks over its second animation and leaves; the structure keeps the cells.
    site->Tick(0);
    EXPECT_FALSE(site->flags & kGameObjectOnMap);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(20, 20), 0), 4);
    EXPECT_EQ(site->builtObject, nullptr) << "leaving the map lets the structure go";
    fence->RemoveFromMap(0);
    fence->Release();
}

TEST_F(SiteTest, ABuildingTimeOfZeroIsPaidInFullAtTheFirstPayment)
{
    firstPart->SetMoney(600);
    CPassiveVariant* site = Site("Site", "Instant", 30, 30);
    EXPECT_EQ(site->paymentStep, 0);
    site->Tick(0); // rising (one frame)
    site->Tick(0);
    EXPECT_EQ(site->amountPaid, 500);
    EXPECT_EQ(firstPart->GetMoney(), 100);
    EXPECT_EQ(site->sitePhase, CPassiveVariant::kFinished);
}

TEST_F(SiteTest, TheFootprintFloorsFollowTheHeightProfileTurnedByTheDirection)
{
    CPassiveVariant* site = Site("Site", "Fence", 10, 10, 0);
    EXPECT_EQ(site->position.z, 2048);
    EXPECT_EQ(FloorGrid.Get(0, 10, 10), 2048 + 30);
    EXPECT_EQ(FloorGrid.Get(0, 10, 9), 2048 + 40);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(10, 10), 0), 4);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(10, 9), 0), 4);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(11, 10), 0), 0);
    site->SetCellOccupancy(0, -1, -1, -1, -1);
    EXPECT_EQ(FloorGrid.Get(0, 10, 10), 2048);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(10, 9), 0), 0);

    // A quarter turn reads the profile by rows.
    CPassiveVariant* turned = Site("Site", "Fence", 40, 10, 64);
    EXPECT_EQ(FloorGrid.Get(0, 40, 10), 2048 + 30);
    EXPECT_EQ(FloorGrid.Get(0, 41, 10), 2048 + 40);
    (void)turned;

    // A bridge piece stands at its placement height and floors its cells there.
    auto* bridge = dynamic_cast<CPassiveVariant*>(CreateObjectOfType(Id("BridgeSite"), nullptr, true));
    ASSERT_NE(bridge, nullptr);
    sites.push_back(bridge);
    bridge->SetPlacement(2300, 2);
    bridge->MoveToCell(50, 50, 0, 0, 1);
    EXPECT_EQ(bridge->position.z, 2300);
    EXPECT_EQ(FloorGrid.Get(0, 50, 50), 2300);
    EXPECT_EQ(FloorGrid.Get(0, 50, 49), 2300);
}

TEST_F(SiteTest, BridgeAndWallSitesUseThePassivePlacements)
{
    firstPart->SetMoney(10000);
    auto* bridge = dynamic_cast<CPassiveVariant*>(CreateObjectOfType(Id("BridgeSite"), nullptr, true));
    ASSERT_NE(bridge, nullptr);
    sites.push_back(bridge);
    CGameObject* deck = CreateObjectByType(Id("Plank"));
    bridge->SetPayer(firstPart);
    bridge->SetPlacement(2300, 3);
    bridge->LinkTo(deck, 0, 0, 0, 0);
    bridge->MoveToCell(12, 13, 0, 128, 1);
    bridge->Tick(0);
    bridge->Tick(0);
    EXPECT_TRUE(deck->flags & kGameObjectOnMap);
    EXPECT_EQ(FormatBridgeLine(*deck, 0, 0), "bridge Plank 12, 13, 128, 2300, 3")
        << "placed at the site's cell and direction with its deck height and end code";
    deck->Release();

    // Two posts side by side that have not joined yet (the second was put down as a plain map object): the wall
    // site placed beside the second joins its neighbours, and the second becomes an end joining the first.
    auto* wall = dynamic_cast<CPassive*>(CreateObjectByType(Id("Wall0")));
    auto* post = dynamic_cast<CPassive*>(CreateObjectByType(Id("Wall0")));
    ASSERT_TRUE(wall && post);
    wall->MoveToCell(31, 34, 0, 0, 1);
    post->CMapObject::MoveToCell(32, 34, 0, 0, 1);
    ASSERT_EQ(post->GetTypeId(), Id("Wall0"));
    Site("WallSite", "Fence", 33, 34);
    EXPECT_EQ(post->GetTypeId(), Id("Wall1"));
    EXPECT_EQ(WallJoins(post->GetTypeId() & 0xFFFF, post->GetDirection() / 64), 8) << "joined to the wall at x - 1";
    for (CPassive* piece : {wall, post}) {
        piece->RemoveFromMap(1);
        piece->Release();
    }
}

TEST_F(SiteTest, ABridgeSiteLeavingTheMapSinksNobody)
{
    CPassiveVariant* bridge = Site("BridgeSite", "Fence", 14, 15);
    CTestActive* builder = Place("Scout", firstPart, 14, 15, 0xC00101);
    const int16_t hp = builder->GetHP();
    bridge->RemoveFromMap(0);
    EXPECT_EQ(builder->GetHP(), hp);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(14, 15), 0), 0);
}

TEST_F(SiteTest, TheSavedSiteComesBack)
{
    CPassiveVariant* site = Site("Site", "Fence", 10, 10);
    site->SetPlacement(1234, 7);
    site->waitingForMoney = 1;
    site->amountPaid = 300;
    site->payCountdown = 11;
    site->buildTicksLeft = 150;
    site->sitePhase = CPassiveVariant::kBuilding;
    // In a mission file the payer travels as its player number.
    SetMissionFile(true, 0);
    MemoryArchive archive;
    archive.Writer().WriteObject(site);
    CArchive& reader = archive.Reader();
    CPassiveVariant* copy = nullptr;
    reader.ReadObjectAs(copy);
    SetMissionFile(false, 0);
    ASSERT_TRUE(reader.IsUsable());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->payer, firstPart);
    ASSERT_NE(copy->builtObject, nullptr);
    EXPECT_EQ(copy->builtObject->GetTypeId(), Id("Fence"));
    EXPECT_EQ(copy->buildTicksLeft, 150);
    EXPECT_EQ(copy->buildTime, 200);
    EXPECT_EQ(copy->sitePhase, CPassiveVariant::kBuilding);
    EXPECT_EQ(copy->payCountdown, 11);
    EXPECT_EQ(copy->waitingForMoney, 1);
    EXPECT_EQ(copy->paymentStep, 101);
    EXPECT_EQ(copy->amountPaid, 300);
    EXPECT_EQ(copy->totalCost, 1000);
    EXPECT_EQ(copy->placementValue, 1234);
    EXPECT_EQ(copy->placementByte, 7);
    EXPECT_EQ(copy->endDirection, -1);
    EXPECT_EQ(ReleaseRef(copy), 0) << "the test's reference alone: the saved count is not taken";
}

TEST_F(SiteTest, ASavedSiteThatRaisesItselfIsRefused)
{
    CPassiveVariant* site = Site("Site", "Fence", 10, 10);
    site->AddRef();
    ReleaseRef(std::exchange(site->builtObject, static_cast<CGameObject*>(site)));
    SetMissionFile(true, 0);
    MemoryArchive archive;
    archive.Writer().WriteObject(site);
    CArchive& reader = archive.Reader();
    CPassiveVariant* copy = reinterpret_cast<CPassiveVariant*>(1);
    reader.ReadObjectAs(copy);
    SetMissionFile(false, 0);
    EXPECT_EQ(copy, nullptr);
    EXPECT_FALSE(reader.IsUsable());
    ReleaseRef(std::exchange(site->builtObject, nullptr));
}

} // namespace
