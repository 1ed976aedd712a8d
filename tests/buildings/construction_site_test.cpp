/*
 * Drives construction sites tick by tick through ConstructionSiteRoutine and checks what they pay,
 * how they level the ground and what they leave behind. StartConstruction ties a site to the
 * finished building. The site then goes through workState 19 (opening animation), 20 (building)
 * and 22 (closing animation), and skips 19 and 22 when it has no such animation. Money comes from
 * firstPart, so a test sets its purse to let a site work or stall. Tests overwrite price, time and
 * step only after StartConstruction, which fills them in itself.
 */
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "objectclasses/effect.h"
#include "objects/par_database.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace construction_site_test {

class ConstructionSite : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        // Enough for the sites of a test to pay in full, so a site stalls only where a test lowers
        // the money itself.
        firstPart->money = 100000;
    }
    // A site on the map at (20, 20), started on a new building of the type to stand at (20, 20) facing 64.
    CBuilding* Site(const char* siteType, const char* objectType, CBuilding** object = nullptr)
    {
        CBuilding* site = Place(siteType, firstPart, 20, 20);
        site->active = 1;
        CBuilding* built = Make(objectType, firstPart);
        // The place is given in whole cells, while an object's position counts 256 to a cell. That
        // is why the tests shift position by 8 before they compare.
        site->StartConstruction(built, CPoint3{20, 20, 0}, 64, 0, 0);
        if (object)
            *object = built;
        return site;
    }
    // Runs the site's routine until it finishes or `limit` ticks pass; answers the ticks and the instalments
    // (tick, amount) it paid.
    int Run(CBuilding* site, int limit, std::vector<std::pair<int, int32_t>>* paid = nullptr)
    {
        int tick = 0;
        // A site without a closing animation ends by leaving the map, one with such an animation
        // by entering state 22. Either stops the count, so the closing ticks are not part of the
        // answer.
        while (tick < limit && (site->flags & kGameObjectOnMap) && site->workState != 22) {
            const int32_t before = firstPart->money;
            site->ConstructionSiteRoutine();
            // Counted before the payment is noted, so the first call of the routine is tick 1.
            ++tick;
            if (paid && firstPart->money != before)
                paid->emplace_back(tick, before - firstPart->money);
        }
        return tick;
    }
    int Talks(int32_t talk) const
    {
        return int(std::count(firstPart->talksPlayed.begin(), firstPart->talksPlayed.end(), talk));
    }
};

TEST_F(ConstructionSite, InstalmentsFollowPriceAndTime)
{
    struct Case
    {
        // The steps fit price x 20 / time + 1, held to the price: 1000 x 20 / 400 + 1 = 51 and 250
        // x 20 / 420 + 1 = 12, while 1000 over 20 ticks would give 1001 and stays 1000.
        int32_t price, time, step;
        std::vector<std::pair<int, int32_t>> firstPayments;
        std::pair<int, int32_t> lastPayment;
        int finishes;
    };
    // Instalments fall due every 21 ticks from tick 1. In the first case 19 payments of 51 make
    // 969, so the twentieth, at tick 1 + 19 x 21 = 400, takes the remaining 31. In the second,
    // four of 201 make 804 and tick 85 takes 196.
    const Case cases[] = {
        {1000, 400, 51, {{1, 51}, {22, 51}, {43, 51}}, {400, 31}, 400},
        {1000, 100, 201, {{1, 201}, {22, 201}, {43, 201}, {64, 201}}, {85, 196}, 100},
        {1000, 20, 1000, {{1, 1000}}, {1, 1000}, 20},
        {1000, 0, 1000, {{1, 1000}}, {1, 1000}, 1},
        // The build time runs out with 10 unpaid; the next due instalment takes it and the site finishes.
        {250, 420, 12, {{1, 12}}, {421, 10}, 421},
    };
    for (const Case& c : cases) {
        CBuilding* built = nullptr;
        CBuilding* site = Site("Site", "Hut", &built);
        EXPECT_EQ(site->workState, 20u) << "no opening animation";
        EXPECT_EQ(site->totalCost, 1000);
        EXPECT_EQ(site->remainsDelay, 400);
        site->totalCost = c.price;
        // workCounter is the time left and counts down; remainsDelay keeps the full time. Both are
        // set together so that the site starts with none of its time used.
        site->workCounter = site->remainsDelay = c.time;
        site->paymentStep = CBuilding::InstalmentStep(c.price, c.time);
        EXPECT_EQ(site->paymentStep, c.step) << c.time;
        const int32_t money = firstPart->money;
        std::vector<std::pair<int, int32_t>> paid;
        EXPECT_EQ(Run(site, 1000, &paid), c.finishes) << c.time;
        EXPECT_EQ(money - firstPart->money, c.price);
        ASSERT_GE(paid.size(), c.firstPayments.size());
        EXPECT_TRUE(std::equal(c.firstPayments.begin(), c.firstPayments.end(), paid.begin())) << c.time;
        EXPECT_EQ(paid.back(), c.lastPayment) << c.time;
        // The counter is not reset between the cases, so only the first pass shows it rising from
        // its starting value.
        EXPECT_EQ(firstPart->counters.Word(5) > 0, true) << "money category 5 for a building";
        // Finished without a closing animation: the site has gone and the building stands in its place.
        EXPECT_FALSE(site->flags & kGameObjectOnMap);
        EXPECT_EQ(site->baseBuilding, nullptr);
        EXPECT_TRUE(built->flags & kGameObjectOnMap);
        EXPECT_EQ(built->position.x >> 8, 20);
        EXPECT_EQ(built->position.y >> 8, 20);
        EXPECT_EQ(built->orientation[kDirection], 64);
    }
}

TEST_F(ConstructionSite, ShortMoneyStopsTheClockUntilMoneyComes)
{
    CBuilding* site = Site("Site", "Hut");
    // Less than the 51 due on the first tick, so the instalment can be met only in part.
    firstPart->money = 30;
    site->ConstructionSiteRoutine();
    EXPECT_EQ(firstPart->money, 0) << "what there was is taken";
    EXPECT_EQ(site->amountPaid, 30);
    EXPECT_EQ(site->waitingForMoney, 1);
    EXPECT_EQ(Talks(4), 1);
    EXPECT_EQ(site->workCounter, 400) << "the build time waits";
    // These are ticks 2 to 21, which lie between two due instalments. The next is due on tick 22,
    // the first call after the money arrives.
    for (int tick = 0; tick < 20; ++tick)
        site->ConstructionSiteRoutine();
    EXPECT_EQ(site->workCounter, 400);
    firstPart->money = 10000;
    firstPart->worldRole = 1;
    site->ConstructionSiteRoutine(); // due again: 51 more
    // 30 + 51: the 21 that were short the first time are not added to the next instalment.
    EXPECT_EQ(site->amountPaid, 81);
    EXPECT_EQ(site->waitingForMoney, 0);
    EXPECT_EQ(site->workCounter, 399);
    firstPart->money = 0;
    // A full interval: the last of these 21 ticks is tick 43, when the next instalment falls due
    // and finds no money.
    for (int tick = 0; tick < 21; ++tick)
        site->ConstructionSiteRoutine();
    EXPECT_EQ(Talks(5), 1) << "the base world's talk";
}

TEST_F(ConstructionSite, LevellingMovesTheGroundByAtMostItsStep)
{
    CBuilding* site = Site("Site", "Hut");
    site->levelGround = 1;
    // Left, top, right and bottom, with the right and bottom cells outside. Cells 19 to 21 are
    // levelled, and their corner points reach to 22.
    site->footprintRect[0] = 19, site->footprintRect[1] = 19, site->footprintRect[2] = 22, site->footprintRect[3] = 22;
    site->baseHeight = 1000;
    // For a site under construction this field holds the most a height point may move in one tick.
    site->destroyArgs = 64;
    HeightGrid.At(20, 20) = 1100;
    HeightGrid.At(21, 19) = 990;
    HeightGrid.At(22, 20) = 1300; // the corner point on the rectangle's right edge
    HeightGrid.At(23, 20) = 1500; // outside the rectangle
    firstPart->money = 0;
    site->ConstructionSiteRoutine();
    EXPECT_EQ(HeightGrid.Get(20, 20), 1100) << "no levelling while the money is short";
    for (int tick = 0; tick < 20; ++tick)
        site->ConstructionSiteRoutine();
    // The 21 ticks so far brought no money in, and the next call is tick 22, when an instalment is
    // due. It pays and levels in the same tick.
    firstPart->money = 100000;
    site->ConstructionSiteRoutine();
    // 1100 is 100 too high and comes down by the full 64. The point at 990 is only 10 off and goes
    // straight to 1000.
    EXPECT_EQ(HeightGrid.Get(20, 20), 1036);
    EXPECT_EQ(HeightGrid.Get(21, 19), 1000);
    EXPECT_EQ(FloorGrid[0].Get(20, 20), 1036);
    site->ConstructionSiteRoutine();
    EXPECT_EQ(HeightGrid.Get(20, 20), 1000);
    // Two levelling ticks: 1300 - 2 x 64 = 1172.
    EXPECT_EQ(HeightGrid.Get(22, 20), 1172) << "the cells' far corner points are levelled too";
    EXPECT_EQ(HeightGrid.Get(23, 20), 1500);

    // A shipyard's site leaves its water cells alone.
    CBuilding* pier = Place("Site", firstPart, 40, 40);
    // The 1 after the facing asks for levelling, so levelGround is not set by hand as it was for
    // the first site.
    pier->StartConstruction(Make("Pier", firstPart), CPoint3{40, 40, 0}, 64, 1, 0);
    pier->footprintRect[0] = 40, pier->footprintRect[1] = 40, pier->footprintRect[2] = 42, pier->footprintRect[3] = 41;
    pier->baseHeight = 1000;
    // More than the 300 the ground has to rise, so a single tick shows the whole result.
    pier->destroyArgs = 500;
    // Replaces only the low four bits, which hold the cell's terrain kind, and keeps the rest of
    // the cell.
    CellGrid.At(41, 40) = (CellGrid.Get(41, 40) & ~0xFu) | 8;
    HeightGrid.At(40, 40) = HeightGrid.At(41, 40) = 700;
    pier->ConstructionSiteRoutine();
    EXPECT_EQ(HeightGrid.Get(40, 40), 1000);
    EXPECT_EQ(HeightGrid.Get(41, 40), 700) << "water";
}

TEST_F(ConstructionSite, ClosingAnimationPlacesTheObjectThenHandsItOver)
{
    CBuilding* built = nullptr;
    CBuilding* site = Place("DomeSite", firstPart, 20, 20);
    // The mesh must be there before StartConstruction, which picks the opening state 19 because
    // the site has an animation to play.
    GiveMesh(*site, 1, 12, 0);
    site->active = 1;
    built = Make("Hut", firstPart);
    site->StartConstruction(built, CPoint3{20, 20, 0}, 128, 0, 0);
    EXPECT_EQ(site->workState, 19u);
    EXPECT_EQ(site->stateFlags & 2, 2);
    int opening = 0;
    while (site->workState == 19 && opening < 50) {
        site->ConstructionSiteRoutine();
        ++opening;
    }
    EXPECT_EQ(opening, 8) << "opened at frame 8";
    site->workCounter = site->remainsDelay = 30;
    site->totalCost = 90;
    // The first instalment covers the whole price, so the 30 ticks alone decide when the building
    // is done.
    site->paymentStep = 90;
    const int building = Run(site, 100);
    EXPECT_EQ(building, 30);
    EXPECT_EQ(site->workState, 22u);
    EXPECT_EQ(AnimationFrame(*site, 1), 8) << "the closing starts at frame 8";
    // Of the two bits in the mask, 4 must be set and 32 clear.
    EXPECT_EQ(site->stateFlags & 36, 4);
    EXPECT_TRUE(built->flags & kGameObjectOnMap);
    EXPECT_EQ(built->buildingType, uint32_t(kPlainAddOn)) << "a plain building while the site closes";
    EXPECT_EQ(built->orientation[kDirection], 128);
    int closing = 0;
    while ((site->flags & kGameObjectOnMap) && closing < 50) {
        site->ConstructionSiteRoutine();
        ++closing;
    }
    EXPECT_EQ(closing, 4) << "frames 8 to 11";
    EXPECT_EQ(built->buildingType, 18u) << "its own type again";
    EXPECT_EQ(built->workHandler, WorkRoutineOfType(18));
}

TEST_F(ConstructionSite, ProgressFrameAndDamageCarryOver)
{
    CBuilding* site = Place("FrameSite", firstPart, 20, 20);
    CMesh* mesh = GiveMesh(*site, 3, 5, 0);
    mesh->actionFrames = 4;
    site->active = 1;
    CBuilding* built = Make("Hut", firstPart);
    site->StartConstruction(built, CPoint3{20, 20, 0}, 64, 0, 0);
    EXPECT_EQ(site->workState, 19u) << "opening with the first animation";
    for (int tick = 0; tick < 3; ++tick)
        site->ConstructionSiteRoutine();
    EXPECT_EQ(site->workState, 20u);
    site->workCounter = site->remainsDelay = 8;
    site->totalCost = 8;
    site->paymentStep = 8;
    // The loss is checked as a share: half of the site's points must become half of the building's
    // own maximum, whatever the two maxima are.
    site->hitPoints = int16_t(site->maxHitPoints / 2);
    std::vector<int> frames;
    for (int tick = 0; tick < 7; ++tick) {
        site->ConstructionSiteRoutine();
        frames.push_back(AnimationFrame(*site, 1));
    }
    // After the first tick 7 are left, giving 1 x 4 / 8 = 0; after the second 2 x 4 / 8 = 1; after
    // the seventh 7 x 4 / 8 = 3. Fractions are dropped.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 3, 3})) << "(8 - left) x 4 / 8";
    site->ConstructionSiteRoutine();
    EXPECT_EQ(site->workState, 22u);
    EXPECT_EQ(built->hitPoints, built->maxHitPoints / 2) << "the site's damage carries over";
}

// The dust effects in a sector, counted by their direction (the cell side they stand on).
std::map<int, int> DustBySide(int sx, int sy)
{
    std::map<int, int> sides;
    ForEachInSector(sx, sy, [&](CGameObject* object) {
        // A quarter turn is 64, so the quotient is the side: 0 top, 1 right, 2 bottom, 3 left.
        // Sides without dust get no entry, so comparing maps also proves that no dust stands
        // elsewhere.
        if (dynamic_cast<CEffect*>(object) && object->GetTypeId() == ParDatabase().FindId("Flash"))
            ++sides[object->orientation[kDirection] / 64];
        return true;
    });
    return sides;
}

TEST_F(ConstructionSite, SideDustFollowsTheSplitOfTheBody)
{
    // A 2 by 2 body: spans of 1 split after the first column and row.
    struct Case
    {
        int x, y, open, side;
        std::map<int, int> edges;
    };
    // Each case has its own place because the count takes in a whole sector of 4 by 4 cells, where
    // dust from an earlier case would be counted again.
    const Case cases[] = {
        {20, 20, 1, 0, {{0, 2}, {1, 1}, {3, 1}}}, // the whole top, the upper half of both flanks
        {40, 20, 0, 1, {{1, 2}, {0, 1}, {2, 1}}}, // the whole right, the right half of top and bottom
        {20, 40, 1, 2, {{2, 2}, {1, 1}, {3, 1}}},
    };
    for (const Case& c : cases) {
        CBuilding* site = Place("DomeSite", firstPart, c.x, c.y);
        // Four bits to a row from the top bit down: 0xCC00 sets columns 0 and 1 of rows 0 and 1.
        GiveMesh(*site, 1, 1, 0)->footprint[1] = 0xCC00;
        site->SpawnSideDust(c.open, c.side);
        EXPECT_EQ(DustBySide(c.x / 4, c.y / 4), c.edges) << c.side;
    }
    CBuilding* plain = Place("Site", firstPart, 40, 40);
    GiveMesh(*plain, 1, 1, 0)->footprint[1] = 0xCC00;
    plain->SpawnSideDust(1, 0);
    EXPECT_TRUE(DustBySide(10, 10).empty()) << "a site without dust";
}

TEST_F(ConstructionSite, APassageSiteStartsThePartnerBelow)
{
    CBuilding* site = Place("Site", firstPart, 20, 20);
    CBuilding* top = Make("PassageTop", firstPart);
    site->StartConstruction(top, CPoint3{20, 20, 0}, 64, 1, 0);
    EXPECT_EQ(site->pairedPassage, 1u);
    EXPECT_EQ(top->pairedPassage, 1u);
    auto* second = dynamic_cast<CBuilding*>(site->linkedBuilding);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->buildingType, uint32_t(kConstructionSite));
    EXPECT_EQ(second->linkedBuilding, site);
    auto* deep = dynamic_cast<CBuilding*>(second->baseBuilding);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->GetTypeId(), ParDatabase().FindId("PassageDeep"));
    // The finished halves are linked to each other while both are still being built, apart from
    // the link between the two sites.
    EXPECT_EQ(top->linkedBuilding, deep);
    EXPECT_EQ(deep->linkedBuilding, top);
    EXPECT_EQ(second->baseCell, (CPoint3{20, 20, 1}));
    EXPECT_EQ(second->levelGround, 1u);
    EXPECT_EQ(second->linkedBuilding, site) << "the second site starts no third";
    // The links hold each other; let go of them so every object goes.
    second->AddRef();
    // The second site and the deep passage were made by StartConstruction, not by this test. The
    // extra counts keep both alive while the loop clears the links, since it still calls them
    // after their partners have let go.
    deep->AddRef();
    for (CBuilding* building : {site, second, top, deep})
        building->SetLinkedBuilding(nullptr);
    second->Release();
    deep->Release();
}

} // namespace
