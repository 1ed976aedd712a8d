/*
 * Lets units look around on a small map and checks which sectors lose their fog and which enemies
 * become visible. UpdateByLayer does the looking; it uncovers sectors for the unit's side and its
 * allies and marks the enemies it finds. UpdateVisibility ends a period and ages those marks.
 * Sectors are 4 cells wide, so a unit at cell 18 stands in sector 4, and the Fog pictures use
 * sector coordinates. Time of day comes from the shared tick counter, which is why the fixture
 * sets it to daylight before each test.
 */
#include "fixtures/active_fixture.h"
#include "objects/record_field.h"
#include "players/active_player_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace active_sight_test {

class ActiveSight : public ActiveTest
{
protected:
    void SetUp() override
    {
        ActiveTest::SetUp();
        SetTimeOfDay(100);
    }
    // One unit of time is 64 ticks, so 100 stands for counter 6400.
    static void SetTimeOfDay(int32_t t) { GetSessionTables().tickCounter = uint32_t(t) * 64; }

    // One character per sector of the rectangle: '#' still covered for the side, '.' explored.
    static std::string Fog(int layer, uint16_t side, int left, int top, int right, int bottom)
    {
        std::string text;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                text += (UnexploredSectorMask(layer, x, y) & side) ? '#' : '.';
            text += '\n';
        }
        return text;
    }
};

TEST(CircleSpans, RowsOfTheDiscs)
{
    struct Case
    {
        int r, j, first, last;
    };
    // Column 32 is the centre, and a row reaches the whole part of sqrt(r*r - j*j) to each side: r
    // 5, j 3 gives 4, so 28 to 36. Radius 1 is the exception, with three full rows. Rows outside
    // the disc and radii outside 0 to 31 give 0 and -1, a span whose last lies before its first,
    // so a loop over it does nothing.
    const Case cases[] = {
        {0, 0, 32, 32}, {0, 1, 0, -1},    {1, -1, 31, 33},  {1, 0, 31, 33}, {1, 1, 31, 33},  {1, 2, 0, -1},
        {2, 0, 30, 34}, {2, 1, 31, 33},   {2, 2, 32, 32},   {5, 3, 28, 36}, {5, -5, 32, 32}, {5, 6, 0, -1},
        {31, 0, 1, 63}, {31, 31, 32, 32}, {31, -32, 0, -1}, {32, 0, 0, -1}, {-1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        const CircleSpan& span = CircleSpans(c.r, c.j);
        EXPECT_EQ(span.first, c.first) << c.r << ", " << c.j;
        EXPECT_EQ(span.last, c.last) << c.r << ", " << c.j;
    }
}

TEST_F(ActiveSight, ExplorationAndVisibilityOnAFixtureMap)
{
    // A scout of sight 3 in sector (4, 4); an ally of the first side shares what it uncovers.
    CPlayer* third = CreatePlayer(2, 1, 0, 0, 0, "Third");
    third->CoverWorld(world);
    // The alliance is entered on both sides before the scout looks.
    first->AddAllies(third->sideMask);
    third->AddAllies(first->sideMask);
    CTestActive* scout = Place("Scout", firstPart, 18, 18);
    CTestActive* nearEnemy = Place("Scout", secondPart, 26, 18);         // sector (6, 4): inside
    CTestActive* farEnemy = Place("Scout", secondPart, 18, 34);          // sector (4, 8): outside
    CTestActive* cornerEnemy = Place("Scout", secondPart, 29, 29);       // sector (7, 7): off the disc
    CTestActive* building = Place("Depot", secondPart, 18, 10, 0x10101); // sector (4, 2)
    scout->UpdateByLayer();
    // The disc of radius 3 around sector (4, 4): one sector in rows 1 and 7, five in the rows
    // between, and seven in row 4.
    const std::string expected = "##########\n"
                                 "####.#####\n"
                                 "##.....###\n"
                                 "##.....###\n"
                                 "#.......##\n"
                                 "##.....###\n"
                                 "##.....###\n"
                                 "####.#####\n"
                                 "##########\n";
    EXPECT_EQ(Fog(0, first->sideMask, 0, 0, 10, 9), expected);
    EXPECT_EQ(Fog(0, third->sideMask, 0, 0, 10, 9), expected) << "the ally's fog too";
    std::string covered;
    for (int row = 0; row < 9; ++row)
        covered += "##########\n";
    EXPECT_EQ(Fog(0, second->sideMask, 0, 0, 10, 9), covered) << "the enemy's fog stays";
    EXPECT_EQ(Fog(1, first->sideMask, 3, 3, 6, 6), "###\n###\n###\n") << "the surface scan leaves the tunnels";
    EXPECT_TRUE(nearEnemy->IsVisibleTo(first->sideMask));
    EXPECT_FALSE(farEnemy->IsVisibleTo(first->sideMask));
    EXPECT_FALSE(cornerEnemy->IsVisibleTo(first->sideMask));
    EXPECT_TRUE(building->IsVisibleTo(first->sideMask));
    // The mask holds the owner's side as well as the side that has just seen the unit.
    EXPECT_EQ(nearEnemy->visibilityMask, uint16_t(second->sideMask | first->sideMask));
    EXPECT_EQ(std::count(scout->voices.begin(), scout->voices.end(), 4), 1)
        << "the unit is called out, not the building";
    // Looking again in the same period finds the same enemy but must not call it out a second
    // time.
    scout->UpdateByLayer();
    EXPECT_EQ(std::count(scout->voices.begin(), scout->voices.end(), 4), 1) << "once per period";

    // The marks last one further period.
    nearEnemy->UpdateVisibility(0);
    EXPECT_TRUE(nearEnemy->IsVisibleTo(first->sideMask));
    EXPECT_EQ(nearEnemy->visibilityMask, second->sideMask);
    nearEnemy->UpdateVisibility(0);
    EXPECT_FALSE(nearEnemy->IsVisibleTo(first->sideMask));
}

TEST_F(ActiveSight, RangeOneIsASquareAndNightShortensSight)
{
    CTestActive* runner = Place("Runner", firstPart, 18, 18); // sight 1
    runner->UpdateByLayer();
    EXPECT_EQ(Fog(0, first->sideMask, 2, 2, 7, 7), "#####\n#...#\n#...#\n#...#\n#####\n");
    SetTimeOfDay(10);
    // Night takes one from the scout's 3 but does not bring a range of 1 down to 0.
    EXPECT_EQ(runner->GetSightRange(), 1);
    CTestActive* scout = Place("Scout", firstPart, 50, 50); // sight 3, at night 2
    scout->UpdateByLayer();
    EXPECT_EQ(Fog(0, first->sideMask, 9, 9, 16, 16), "#######\n###.###\n##...##\n#.....#\n##...##\n###.###\n#######\n");
}

TEST_F(ActiveSight, DarkUnitsAreSeenOnlyNearby)
{
    SetTimeOfDay(10);
    CTestActive* scout = Place("Scout", firstPart, 18, 18); // range 2 at night: 1024 units for dark units
    CTestActive* darkNear = Place("Scout", secondPart, 21, 18);
    CTestActive* darkFar = Place("Scout", secondPart, 24, 18);
    CTestActive* litFar = Place("Scout", secondPart, 18, 24);
    // Mode 2 is dark and 1 is lit. The dark units stand 768 and 1536 units away, on either side of
    // the limit of 1024. The lit unit is as far as the second one and is seen, so the light makes
    // the difference, not the range.
    darkNear->SetLightMode(2);
    darkFar->SetLightMode(2);
    litFar->SetLightMode(1);
    scout->UpdateByLayer();
    EXPECT_TRUE(darkNear->IsVisibleTo(first->sideMask));
    EXPECT_FALSE(darkFar->IsVisibleTo(first->sideMask));
    EXPECT_TRUE(litFar->IsVisibleTo(first->sideMask));
}

TEST_F(ActiveSight, HillsHideAndTheEndsAreNotTested)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 20);
    CTestActive* enemy = Place("Scout", secondPart, 16, 20);
    // A ridge across the straight line between the two units, halfway along it. The enemy is
    // within sight range, so nothing but the ridge can hide it.
    for (int y = 18; y < 23; ++y)
        HeightGrid.Set(13, y, 4000);
    EXPECT_FALSE(HasLineOfSight(scout->position.x, scout->position.y, scout->position.z, enemy->position.x,
                                enemy->position.y, enemy->position.z));
    scout->UpdateByLayer();
    EXPECT_FALSE(enemy->IsVisibleTo(first->sideMask));
    for (int y = 18; y < 23; ++y)
        HeightGrid.Set(13, y, 2048);
    // Terrain right under the two ends does not count.
    HeightGrid.Set(10, 20, 4000);
    HeightGrid.Set(16, 20, 4000);
    EXPECT_TRUE(HasLineOfSight(scout->position.x, scout->position.y, scout->position.z, enemy->position.x,
                               enemy->position.y, enemy->position.z));
    EXPECT_TRUE(HasLineOfSight(100, 100, 0, 100, 100, 0)) << "a point sees itself";
}

TEST_F(ActiveSight, UndergroundSeesTheNeighbouringSectorsAlongTunnels)
{
    CTestActive* miner = Place("Scout", firstPart, 20, 20, 0xC00101, 1);
    CTestActive* tunnelEnemy = Place("Scout", secondPart, 24, 20, 0xC00101, 1);
    CTestActive* walledEnemy = Place("Scout", secondPart, 20, 24, 0xC00101, 1);
    CTestActive* surfaceEnemy = Place("Scout", secondPart, 21, 20);
    // The tunnel runs along row 20 and joins the miner to one enemy; the other, just as far away
    // in y, has solid ground between.
    for (int x = 18; x < 28; ++x)
        CellGrid.At(x, 20) |= kCellTunnelLevel;
    miner->UpdateByLayer();
    EXPECT_TRUE(tunnelEnemy->IsVisibleTo(first->sideMask));
    EXPECT_FALSE(walledEnemy->IsVisibleTo(first->sideMask)) << "no tunnel between";
    EXPECT_FALSE(surfaceEnemy->IsVisibleTo(first->sideMask)) << "another layer";
    // Below ground the scout uncovers only the 3 by 3 block around its sector, although its range
    // on the surface is 3.
    EXPECT_EQ(Fog(1, first->sideMask, 3, 3, 8, 8), "#####\n#...#\n#...#\n#...#\n#####\n");
    EXPECT_EQ(Fog(0, first->sideMask, 4, 4, 7, 7), "###\n###\n###\n");
}

TEST_F(ActiveSight, DetailFieldsAreAnnouncedOnce)
{
    // A field in sector (10, 10) and one reaching from sector (12, 10) into (13, 10).
    DetailGrid.Set(41, 41, 5);
    DetailGrid.Set(51, 41, 5);
    DetailGrid.Set(52, 41, 5);
    firstPart->talksPlayed.clear();
    CTestActive* runner = Place("Runner", firstPart, 41, 41);
    runner->UpdateByLayer();
    EXPECT_EQ(std::count(firstPart->talksPlayed.begin(), firstPart->talksPlayed.end(), 21), 1);
    runner->UpdateByLayer();
    EXPECT_EQ(std::count(firstPart->talksPlayed.begin(), firstPart->talksPlayed.end(), 21), 1) << "explored already";
    // A local unit that hides the fixture's player of the same name for the rest of this test.
    CTestActive* second = Place("Runner", firstPart, 49, 41); // sector (12, 10): sees (11..13, 9..11)
    firstPart->talksPlayed.clear();
    second->UpdateByLayer();
    // Sector 12 is found first and announced; sector 13 continues the field found across its edge.
    EXPECT_EQ(std::count(firstPart->talksPlayed.begin(), firstPart->talksPlayed.end(), 21), 1);
}

TEST_F(ActiveSight, SightRangeTakesEquipmentAndLevelAndIsClamped)
{
    CTestActive* scout = Place("Scout", firstPart, 18, 18);
    EXPECT_EQ(scout->GetSightRange(), 3);
    scout->experienceLevel = 8;
    EXPECT_EQ(scout->GetSightRange(), 5) << "level 8 adds 2";
    auto* scope = new CTestActive(0x102);
    scout->SetEquipment(scope, -1, 0);
    scope->Release();
    EXPECT_EQ(scout->GetSightRange(), 5);
    // The level is already 8, so a boost adds nothing to the range.
    scout->SetMarker2(8);
    EXPECT_EQ(scout->GetSightRange(), 5);
    // A type asking for more than the circle table holds is held to 31.
    const_cast<CRecordField*>(scout->GetTypeRecord())->SetNumber(21, 40);
    EXPECT_EQ(scout->GetSightRange(), 31);
    scout->UpdateByLayer(); // must stay inside the table
    const_cast<CRecordField*>(scout->GetTypeRecord())->SetNumber(21, 3);
}

TEST_F(ActiveSight, DetectionAndSeenMasks)
{
    CTestActive* enemy = Place("Scout", secondPart, 26, 18);
    // Detection is recorded only for an object that is not lit: at 255 the call has no effect, at
    // 0 the same call sets the mark.
    enemy->SetAlpha(255);
    enemy->AddSeenBy(first->sideMask);
    EXPECT_EQ(enemy->IsSeenBy(first->sideMask), 0) << "lit objects are not detected";
    enemy->SetAlpha(0);
    enemy->AddSeenBy(first->sideMask);
    EXPECT_EQ(enemy->IsSeenBy(first->sideMask), 1);
    // A side that has already detected the unit gets 0 here, another side gets 1, and once any
    // side sees the unit openly the answer is 0 for the rest too.
    EXPECT_EQ(enemy->CanBeSeenBy(first->sideMask), 0);
    EXPECT_EQ(enemy->CanBeSeenBy(0x0004), 1);
    enemy->AddVisibleToQuiet(0x0004);
    EXPECT_EQ(enemy->CanBeSeenBy(0x0008), 0) << "seen by another side";
    // Detection marks age like visibility: the current mask moves to the previous one and starts
    // again at 0. The mark for 0x0004 now belongs to the last period, which is enough for
    // IsVisibleTo but not for IsVisibleToAll.
    enemy->UpdateVisibility(0);
    EXPECT_EQ(enemy->previousDetectionMask, first->sideMask);
    EXPECT_EQ(enemy->detectionMask, 0);
    EXPECT_EQ(enemy->IsVisibleToAll(0x0004), 0);
    EXPECT_TRUE(enemy->IsVisibleTo(0x0004));
}

} // namespace
