/*
 * Builds small worlds by hand and checks what the area operations do to them: killing, damaging,
 * uncovering and covering fog, and wiping out a side. Put writes a unit straight into the sector
 * list and the presence mask, so a test controls exactly what an operation finds there. The
 * fixture's units vector keeps a reference to every object the tests add to it until TearDown,
 * which lets a test read the flags of a unit that has already died. The income and opponent checks
 * reuse the same fixture but work on the lists of buildings and units of a world part instead of
 * the sector grids.
 */
#include "ai/ai_player.h"
#include "fixtures/building_fixture.h"
#include "objects/map_object.h"
#include "players/area_operations.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace area_operations_test {

// A unit that runs a piece of game code when it dies, as a unit script's death handler would.
class CDyingUnit : public CTestUnit
{
public:
    using CTestUnit::CTestUnit;
    void OnDestroy() override
    {
        // The member is emptied before the call, so an OnDestroy that comes again, even from
        // inside the running script, finds nothing to run.
        if (onDestroy)
            std::exchange(onDestroy, nullptr)();
    }
    std::function<void()> onDestroy;
};

class AreaOperations : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        // KillPlayerObjectsOnWorld takes no world argument and works on this session entry, so it
        // has to be set before a test calls it.
        GetSessionTables().currentWorld = world;
    }
    void TearDown() override
    {
        // These are the references the tests own; they go before the base fixture is torn down.
        for (CTestUnit* unit : units)
            unit->Release();
        units.clear();
        BuildingTest::TearDown();
    }

    // A unit of the part (none: no owner) at the cell's centre on the layer, in its sector's list and presence.
    CDyingUnit* Put(CWorldPlayer* part, int x, int y, int layer = 0, uint32_t classId = 0xC00101)
    {
        auto* unit = new CDyingUnit(classId);
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        if (part)
            unit->SetPlayer(part);
        // A cell is 256 position units wide, so cell 30 has its centre at 30 * 256 + 128 = 7808.
        // The layer sits above bit 13 of the height: layer 1 gives 8192.
        unit->position = CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), uint16_t(layer << 13)};
        unit->SetHitPoints(80);
        // The position has to be set by now, because the arguments do not name the unit's new
        // cell.
        SectorGridAdd(unit, -1, -1);
        // A sector is 4 by 4 cells, so cell 30 lies in sector 30 >> 2 = 7. The bit is ORed in to
        // keep other sides' presence, and an ownerless unit leaves the mask as it was.
        if (part)
            SectorMaskGrid.At(x >> 2, y >> 2) |= part->sideMask;
        units.push_back(unit);
        return unit;
    }

    static bool Alive(const CGameObject* unit) { return (unit->flags & kGameObjectInPlay) != 0; }

    std::vector<CTestUnit*> units;
};

TEST_F(AreaOperations, KillSelectsBySideLayerAndCellDistance)
{
    // Distance is the larger offset plus half the smaller, rounded down. With radius 4, offsets 3
    // and 2 give 3 + 1 = 4 and the unit dies, while 4 and 2 give 5 and it survives. With radius 5,
    // -3 and -4 give 4 + 1 = 5, still inside, but -4 and -4 give 6.
    struct Case
    {
        int radius;
        int dx, dy, layer;
        bool ownSide;
        bool dies;
    } cases[] = {
        {0, 0, 0, 0, true, true},    {0, 1, 0, 0, true, false},  {1, 1, 0, 0, true, true},  {1, 1, 1, 0, true, true},
        {1, 2, 1, 0, true, false},   {4, 4, 0, 0, true, true},   {4, 3, 2, 0, true, true},  {4, 4, 2, 0, true, false},
        {4, 0, 0, 1, true, false},   {4, 0, 0, 0, false, false}, {5, -5, 0, 0, true, true}, {5, -3, -4, 0, true, true},
        {5, -4, -4, 0, true, false},
    };
    for (const Case& c : cases) {
        CDyingUnit* target = Put(c.ownSide ? firstPart : secondPart, 30 + c.dx, 30 + c.dy, c.layer);
        WorldKillArea(world, firstPart->sideMask, 30, 30, 0, c.radius);
        EXPECT_EQ(!Alive(target), c.dies)
            << "radius " << c.radius << " at " << c.dx << "," << c.dy << " layer " << c.layer;
        // Every case uses the same centre, so a survivor is removed before the next target is
        // placed.
        if (Alive(target))
            target->Kill(0, 0);
    }
}

TEST_F(AreaOperations, SceneryBitSelectsPassiveObjectsAndSideFifteen)
{
    CDyingUnit* scenery = Put(nullptr, 12, 12, 0, 0x201);
    // Its sector presence is recorded under the side's old mask. It still dies later, so the
    // selection follows the owner's mask at the time of the kill.
    CDyingUnit* other = Put(secondPart, 13, 12);
    second->sideMask = 0x8000; // the side of index 15
    // The player and its world part each hold the mask, so both are changed here and both are put
    // back at the end.
    secondPart->sideMask = 0x8000;
    CDyingUnit* sideFifteen = Put(secondPart, 12, 13);
    // At distance 1 it is well inside radius 3, so only its side spares it.
    CDyingUnit* firstUnit = Put(firstPart, 11, 12);
    WorldKillArea(world, kAreaSelectsScenery, 12, 12, 0, 3);
    EXPECT_FALSE(Alive(scenery)) << "no side is present, yet the scenery bit visits the sector";
    EXPECT_FALSE(Alive(sideFifteen));
    EXPECT_FALSE(Alive(other)) << "it now belongs to side 15 too";
    EXPECT_TRUE(Alive(firstUnit));
    second->sideMask = 2;
    secondPart->sideMask = 2;
}

TEST_F(AreaOperations, DamageTakesAShareOfTheCurrentHitPoints)
{
    // The share is taken from the 80 points Put gives: 25 percent removes 20 and leaves 60. At 150
    // percent the loss of 120 exceeds what is there, and the result stops at 0.
    struct Case
    {
        int percent;
        int left; // hit points left; 0: destroyed
    } cases[] = {{0, 80}, {25, 60}, {50, 40}, {100, 0}, {150, 0}};
    for (const Case& c : cases) {
        CDyingUnit* unit = Put(firstPart, 40, 40);
        // Same cell, side and distance as the first unit, so only the layer can make the
        // difference.
        CDyingUnit* below = Put(firstPart, 40, 40, 1);
        WorldDamageArea(world, firstPart->sideMask, 40, 40, 0, 2, c.percent);
        EXPECT_EQ(unit->GetHP(), c.left) << c.percent << "%";
        EXPECT_EQ(Alive(unit), c.left > 0) << c.percent << "%";
        EXPECT_EQ(below->GetHP(), 80) << "the other layer is never touched";
        for (CDyingUnit* u : {unit, below})
            if (Alive(u))
                u->Kill(0, 0);
    }
}

// A script run by a dying unit may start another area operation before the first one is over; both must finish
// their own work and every object in them must be struck.
TEST_F(AreaOperations, KillsThatRunAreaOperationsAgainFinishBoth)
{
    CDyingUnit* first = Put(firstPart, 20, 20);
    CDyingUnit* neighbour = Put(firstPart, 21, 20);
    CDyingUnit* far = Put(firstPart, 50, 50);
    CDyingUnit* farNeighbour = Put(firstPart, 51, 50);
    CDyingUnit* sameSector = Put(firstPart, 22, 21);
    // Runs while the outer kill is still working through its sector. The first call strikes a
    // distant sector; the second, with radius 0, damages a unit in the very sector the outer call
    // is visiting.
    first->onDestroy = [this] {
        WorldKillArea(world, firstPart->sideMask, 50, 50, 0, 2);
        WorldDamageArea(world, firstPart->sideMask, 22, 21, 0, 0, 50);
    };
    // Reaches first, neighbour (distance 1) and sameSector (distance 2 + 1 / 2 = 2). The far pair
    // is out of range and can die only through the nested call.
    WorldKillArea(world, firstPart->sideMask, 20, 20, 0, 3);
    for (CDyingUnit* unit : {first, neighbour, far, farNeighbour, sameSector})
        EXPECT_FALSE(Alive(unit));
}

TEST_F(AreaOperations, ShowAndHideChangeOneLayerWithinTheSectorRadius)
{
    // Bits 1 and 2. Showing clears them, 0xFFFF becoming 0xFFF9, and hiding sets them; the other
    // bits must stay as they are.
    const uint16_t mask = 0x0006;
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            for (int layer = 0; layer < 2; ++layer)
                SectorFogMask(layer, row, column) = 0xFFFF;
    WorldShowArea(world, mask, 32, 32, 1, 6); // sector (8, 8), sector radius 2
    EXPECT_EQ(SectorFogMask(1, 8, 8), 0xFFF9);
    EXPECT_EQ(SectorFogMask(1, 8, 10), 0xFFF9);
    EXPECT_EQ(SectorFogMask(1, 9, 10), 0xFFF9) << "distance 2 + 1 / 2";
    EXPECT_EQ(SectorFogMask(1, 10, 10), 0xFFFF) << "distance 3";
    EXPECT_EQ(SectorFogMask(1, 8, 11), 0xFFFF);
    EXPECT_EQ(SectorFogMask(0, 8, 8), 0xFFFF) << "the surface stays covered";

    // Layer 0 is emptied first so that the bits set by hiding stand out.
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            SectorFogMask(0, row, column) = 0;
    // Cell (1, 1) lies in sector (0, 0). Sector (1, 1) is at distance 1 + 1 / 2 = 1 and is
    // covered, and the part of the circle with negative sectors must be skipped.
    WorldHideArea(world, mask, 1, 1, 0, 4); // clipped at the world's corner
    EXPECT_EQ(SectorFogMask(0, 0, 0), mask);
    EXPECT_EQ(SectorFogMask(0, 1, 1), mask);
    EXPECT_EQ(SectorFogMask(0, 0, 2), 0) << "beyond (1 + 4) >> 2";
    EXPECT_EQ(SectorFogMask(1, 0, 0), 0xFFFF);
}

TEST_F(AreaOperations, EliminatedSideLosesEverythingOnTheCurrentWorld)
{
    // Switched on beforehand so that its clearing by the elimination can be seen.
    firstPart->controller->features = CAIPlayer::kFeatureOn;
    // The two units stand near opposite corners and on different layers, so the kill has to span
    // the whole world; the enemy beside this one shows that it still goes by side.
    CDyingUnit* corner = Put(firstPart, 1, 1);
    CDyingUnit* tunnel = Put(firstPart, 62, 62, 1);
    CDyingUnit* enemy = Put(secondPart, 2, 1);
    KillPlayerObjectsOnWorld(first->index);
    EXPECT_FALSE(Alive(corner));
    EXPECT_FALSE(Alive(tunnel));
    EXPECT_TRUE(Alive(enemy));
    EXPECT_EQ(firstPart->controller->features & CAIPlayer::kFeatureOn, 0u) << "the elimination is announced once";
    KillPlayerObjectsOnWorld(16); // no such side: nothing happens
    GetSessionTables().currentWorld = nullptr;
    KillPlayerObjectsOnWorld(second->index);
    EXPECT_TRUE(Alive(enemy)) << "without a current world nothing is killed";
}

class IncomeChecks : public AreaOperations
{
protected:
    // Sets both the switch and the active state and enters the building in the part's list. That
    // list may still be null, and AppendToOptional copes with it.
    CBuilding* Working(const char* type, CWorldPlayer* part, int x, int y)
    {
        CBuilding* building = Place(type, part, x, y);
        building->powerSwitch = 1;
        building->active = 1;
        AppendToOptional(part->buildings, building);
        return building;
    }
    // The right and bottom edges are exclusive: 47 to 54 fills cells 47 to 53, exactly the reach
    // of a mine at 50.
    static void Resources(int left, int top, int right, int bottom, uint8_t value)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                DetailGrid.At(x, y) = value;
    }
};

TEST_F(IncomeChecks, MinesSharingCellsCountThemOnce)
{
    first->race = 2;
    Resources(0, 0, 64, 64, 1);
    Working("Mine", firstPart, 20, 20);
    int32_t count = 0;
    EXPECT_EQ(firstPart->CountMineResources(count), 49) << "a single mine counts its own 7 by 7 cells";
    EXPECT_EQ(count, 1);
    // The mines reach columns 17 to 23 and 21 to 27, together 17 to 27, which is 11 columns of 7
    // cells.
    Working("Mine", firstPart, 24, 20);
    EXPECT_EQ(firstPart->CountMineResources(count), 7 * 11) << "four columns overlap";
    EXPECT_EQ(count, 2);
    Working("Mine", firstPart, 1, 1); // clipped by the world's corner: 5 by 5 cells
    EXPECT_EQ(firstPart->CountMineResources(count), 7 * 11 + 25);
    CBuilding* dry = Working("Mine", firstPart, 50, 50);
    Resources(47, 47, 54, 54, 0);
    EXPECT_EQ(firstPart->CountMineResources(count), 7 * 11 + 25) << "an exhausted mine adds nothing";
    EXPECT_EQ(count, 3);
    dry->active = 0;
    // Three mines are still working, so the zeros that follow come from the race alone.
    first->race = 1;
    EXPECT_EQ(firstPart->CountMineResources(count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(IncomeChecks, IncomePotentialNeedsWhatTheRaceRaisesMoneyWith)
{
    // With 3 in each cell, the 49 cells of one mine hold 147.
    Resources(0, 0, 64, 64, 3);
    firstPart->money = 100;
    int32_t amount = -1;
    first->race = 2;
    Working("Mine", firstPart, 20, 20);
    CBuilding* base = Working("ResBase", firstPart, 30, 30);
    base->resources = 7;
    base->depositedMoney = 5;
    EXPECT_FALSE(firstPart->GetIncomePotential(amount)) << "no usable miner";
    EXPECT_EQ(amount, 0);
    CTestUnit* miner = MakeUnit(firstPart, nullptr, 0x10C00101);
    // The fixture's vector is for the release in TearDown; the part's own list, filled next, is
    // where the income check looks for a miner.
    units.push_back(miner);
    AppendToOptional(firstPart->units, miner);
    miner->electronics = kMaxElectronics;
    EXPECT_FALSE(firstPart->GetIncomePotential(amount)) << "a fully disabled miner is not usable";
    miner->electronics = 0;
    ASSERT_TRUE(firstPart->GetIncomePotential(amount));
    // 147 resources make 19 containers (8 each, one part-filled).
    EXPECT_EQ(amount, 19 * MoneyPerContainer() + 100 + 12);
    base->active = 0;
    EXPECT_FALSE(firstPart->GetIncomePotential(amount)) << "the transport base must work";
    base->active = 1;

    first->race = 3;
    // The amount stays at 19 containers, so only one reach is counted. Both buildings' cells
    // together would hold 294 and make 37.
    Working("MineBase", firstPart, 40, 40);
    ASSERT_TRUE(firstPart->GetIncomePotential(amount));
    EXPECT_EQ(amount, 19 * MoneyPerContainer() + 100 + 12);

    first->race = 4;
    EXPECT_FALSE(firstPart->GetIncomePotential(amount));
}

TEST_F(IncomeChecks, OpponentsAreGoneWhenTheirListsHoldNothingLive)
{
    CBuilding* enemyBase = Working("Factory", secondPart, 40, 40);
    CTestUnit* enemyUnit = MakeUnit(secondPart, nullptr);
    units.push_back(enemyUnit);
    AppendToOptional(secondPart->units, enemyUnit);
    EXPECT_FALSE(firstPart->AreOpponentsGone());
    // Clearing the flag makes the building count as gone without destroying it, so it can be
    // brought back further down.
    enemyBase->flags &= ~kGameObjectInitialized;
    EXPECT_FALSE(firstPart->AreOpponentsGone()) << "a unit is left";
    EXPECT_EQ(secondPart->buildings, nullptr) << "the emptied list is deleted";
    enemyUnit->flags &= ~kGameObjectInitialized;
    EXPECT_TRUE(firstPart->AreOpponentsGone());
    EXPECT_EQ(secondPart->units, nullptr);
    enemyBase->flags |= kGameObjectInitialized;
    enemyUnit->flags |= kGameObjectInitialized;
    // A mask of sides: 2 is the second side's bit. Its unit is live and listed again, so the
    // answer now rests on the alliance alone.
    first->allies = 2;
    first->enemies = 0;
    first->neutrals = 0;
    AppendToOptional(secondPart->units, enemyUnit);
    EXPECT_TRUE(firstPart->AreOpponentsGone()) << "allies are not opponents";
}

} // namespace
