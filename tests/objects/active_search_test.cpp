/*
 * Places units around a scout and checks which one each search picks and in what order. Enemy
 * makes targets that the first side already sees, because unseen ones are passed over, and
 * RealBuilding adds buildings that are on the side's list but not on the map. The searches return
 * one best object, fill a list that is walked with a cursor, or step through nearby own buildings.
 * The list is also tested alone for sorting and for saving and loading.
 */
#include "buildings/building.h"
#include "fixtures/active_fixture.h"
#include "fixtures/memory_archive.h"
#include "objects/par_database.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"

#include <gtest/gtest.h>

#include <vector>

namespace active_search_test {

// A passive object that counts in the neutral presence slot.
class CTestPassive : public CMapObject
{
public:
    uint32_t GetClassId() const override { return 0x201; }
    int32_t IsNeutralPresence() override { return 1; }
};

// Owns the buildings and passives its tests create and releases them before the base fixture is
// torn down. Passives stand on the map and must be taken off it first; the buildings were not put
// on its grids.
class ActiveSearch : public ActiveTest
{
protected:
    void SetUp() override
    {
        ActiveTest::SetUp();
    }
    void TearDown() override
    {
        for (CBuilding* building : buildings)
            building->Release();
        for (CMapObject* p : passives) {
            p->RemoveFromMap(1);
            p->Release();
        }
        ActiveTest::TearDown();
    }

    // An enemy seen by the first side.
    CTestActive* Enemy(const char* type, int32_t x, int32_t y, uint32_t classId = 0xC00101)
    {
        CTestActive* enemy = Place(type, secondPart, x, y, classId);
        // Without this mark the searches skip the unit, as the one called hidden in the first test
        // shows.
        enemy->AddVisibleToQuiet(first->sideMask);
        return enemy;
    }
    // A building of the first side standing at the cell (not on the map's grids), switched on or off.
    CBuilding* RealBuilding(const char* type, int32_t x, int32_t y, bool on)
    {
        auto* building = new CBuilding;
        building->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(building->InitFromType(ParDatabase().FindId(type))) << type;
        building->SetPlayer(firstPart);
        // Cells are 256 units wide and 128 moves the position to the middle: cell 30 gives 7808.
        building->position = CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 2048};
        building->active = on ? 1 : 0;
        firstPart->AddBuilding(building);
        buildings.push_back(building);
        return building;
    }
    std::vector<CBuilding*> buildings;

    // Places a building on the map through the base fixture and also enters it in the side's list,
    // which Place alone is not relied on to do.
    CTestActive* OwnBuilding(const char* type, int32_t x, int32_t y)
    {
        CTestActive* building = Place(type, firstPart, x, y, 0x10101);
        firstPart->AddBuilding(building);
        return building;
    }

    std::vector<CMapObject*> passives;
};

TEST_F(ActiveSearch, CriteriaPickTheBestSeenCandidate)
{
    // The hidden unit is the closest of all, one cell away, so any search that ignored sight would
    // return it.
    CTestActive* scout = Place("Scout", firstPart, 20, 20);
    CTestActive* near = Enemy("Scout", 22, 20);
    CTestActive* weak = Enemy("Scout", 26, 20);
    CTestActive* hidden = Place("Scout", secondPart, 21, 20); // not seen
    CTestActive* disabled = Enemy("Runner", 20, 26);
    // Each candidate is made best for a different criterion: near is closest and has the most hit
    // points, weak has the fewest, and the runner alone is over its electronics threshold.
    weak->hitPoints = 30;
    near->hitPoints = 190;
    disabled->electronics = 150; // threshold 100: 50 over
    weak->electronics = 499;     // threshold 500: below, never picked
    // The third argument is the criterion: 1 nearest, 2 fewest hit points, 4 most hit points, 8
    // electronics over the threshold, 16 lowest share of hit points. 3 is not a sum of criteria
    // and finds nothing.
    EXPECT_EQ(scout->FindObjectsAround(15, 1, 1, 15, 3), near);
    EXPECT_EQ(scout->FindObjectsAround(15, 1, 2, 15, 3), weak);
    EXPECT_EQ(scout->FindObjectsAround(15, 1, 4, 15, 3), near) << "most hit points: 190 of 200";
    EXPECT_EQ(scout->FindObjectsAround(15, 1, 8, 15, 3), disabled);
    // Compares shares, not amounts: 30 of 200 is 15 percent, 190 of 200 is 95, and the runner is
    // at its full 100.
    EXPECT_EQ(scout->FindObjectsAround(15, 1, 16, 15, 3), weak) << "15 percent";
    EXPECT_EQ(scout->FindObjectsAround(15, 1, 3, 15, 3), nullptr) << "no such criterion";
    EXPECT_EQ(scout->FindObjectsAround(15, 2, 1, 15, 3), nullptr) << "allies asked: none";
    // 11 is 15 without bit 4, the bit that admits vehicles.
    EXPECT_EQ(scout->FindObjectsAround(11, 1, 1, 15, 3), nullptr) << "vehicles not admitted";
    EXPECT_EQ(scout->FindAllAround(0), near) << "same sector";
    (void)hidden;
    near->hitPoints = 200;
    weak->hitPoints = 200;
    // 100 is the runner's full value, so now all candidates are undamaged and criterion 16 has
    // nothing to choose.
    disabled->hitPoints = 100;
    EXPECT_EQ(scout->FindObjectsAround(15, 1, 16, 15, 3), nullptr) << "nobody damaged";
}

TEST_F(ActiveSearch, ClassesAndTheFirstFoundWinsTies)
{
    CTestActive* scout = Place("Scout", firstPart, 20, 20);
    CTestActive* left = Enemy("Scout", 18, 20);
    CTestActive* right = Enemy("Scout", 22, 20);
    EXPECT_EQ(scout->FindObjectsAround(15, 1, 1, 15, 2), left) << "equal distance: the first scanned";
    // Marks this unit as armed. The fourth argument filters on it, 2 for armed and 1 for unarmed,
    // with 15 above letting both through.
    right->equipmentFlags = 1;
    EXPECT_EQ(scout->FindObjectsAround(15, 1, 1, 2, 2), right) << "armed only";
    EXPECT_EQ(scout->FindObjectsAround(15, 1, 1, 1, 2), left) << "unarmed only";
}

TEST_F(ActiveSearch, AreaSearchFillsTheSharedList)
{
    CTestActive* scout = Place("Scout", firstPart, 20, 20);
    CTestActive* far = Enemy("Scout", 28, 20);
    CTestActive* near = Enemy("Scout", 21, 20);
    CTestActive* middle = Enemy("Depot", 24, 24, 0x10101);
    // Read before the search, so that the list's own reference can be counted as exactly one more.
    const int32_t references = near->refCount;
    scout->FindObjectsInArea(15, 1, 15, 3);
    EXPECT_EQ(scout->GetFoundCount(), 3);
    EXPECT_EQ(scout->NextFoundObject(), nullptr) << "the cursor stands at the end";
    // Sorting goes by distance: 1 cell for near, about 5.7 for middle and 8 for far, whatever
    // order they were created in. FirstFoundObject then has to set the cursor back to the start
    // before the walk.
    scout->SortFoundObjects();
    ASSERT_EQ(scout->FirstFoundObject(), 1);
    EXPECT_EQ(scout->NextFoundObject(), near);
    EXPECT_EQ(scout->NextFoundObject(), middle);
    EXPECT_EQ(scout->NextFoundObject(), far);
    EXPECT_EQ(scout->NextFoundObject(), nullptr);
    EXPECT_EQ(near->refCount, references + 1) << "the list holds its own reference";
    // 7 leaves out bit 8, so the depot is no longer admitted and the two vehicles remain.
    scout->FindObjectsInArea(7, 1, 15, 3);
    EXPECT_EQ(scout->GetFoundCount(), 2) << "a new search empties the last result";
    // The found objects stay referenced until the list is cleared or searched anew; after
    // clearing, near is back at its earlier count.
    scout->ClearFoundObjects();
    EXPECT_EQ(scout->GetFoundCount(), 0);
    EXPECT_EQ(scout->FirstFoundObject(), 0);
    EXPECT_EQ(near->refCount, references);
}

TEST_F(ActiveSearch, SortOrdersByDistance)
{
    CFoundObjectList list;
    // Contains equal distances (3 and 8 twice) and a 0; the order among equals is not checked.
    const int distances[] = {50, 3, 3, 99, 0, 17, 8, 8, 1, 42, 77, 5};
    for (int d : distances)
        list.Append(nullptr, d);
    list.Sort();
    for (int i = 1; i < list.GetSize(); ++i)
        EXPECT_LE(list[i - 1].distance, list[i].distance);
}

TEST_F(ActiveSearch, FoundListStreamForm)
{
    CTestActive* a = Make("Scout", firstPart);
    CFoundObjectList list;
    list.Append(a, 7);
    // An entry without an object must survive the round trip as an empty one, not be dropped.
    list.Append(nullptr, 9);
    MemoryArchive memory;
    // Stays set through both Save and Load, so that writing and reading agree on the form, and is
    // switched off afterwards because it is not local to this test.
    SetMissionFile(true, 0);
    ASSERT_TRUE(list.Save(memory.Writer()));
    CFoundObjectList loaded;
    EXPECT_TRUE(loaded.Load(memory.Reader()));
    SetMissionFile(false, 0);
    ASSERT_EQ(loaded.GetSize(), 2);
    EXPECT_EQ(loaded[0].distance, 7);
    EXPECT_NE(loaded[0].object, nullptr);
    EXPECT_EQ(loaded[1].object, nullptr);
    // The list holds the copy by its own reference alone (the saved count, which counted the test's, is not
    // taken): clearing the list lets it go.
    if (loaded[0].object) {
        EXPECT_EQ(loaded[0].object->refCount, 1);
    }
    loaded.Clear();

    MemoryArchive bad;
    CArchive& out = bad.Writer();
    // A negative first number must make Load fail and leave the list empty.
    out.WriteI32(-5).WriteI32(0);
    CFoundObjectList refused;
    EXPECT_FALSE(refused.Load(bad.Reader()));
    EXPECT_EQ(refused.GetSize(), 0);
}

TEST_F(ActiveSearch, ExtraSearchPrefersVehicles)
{
    // The building is nearest at 1 cell and the vehicles stand at 7 and 3, so kind has to win over
    // distance first, and distance decides among vehicles.
    CTestActive* scout = Place("Scout", firstPart, 20, 20);
    CTestActive* building = Enemy("Depot", 21, 20, 0x10101);
    CTestActive* farVehicle = Enemy("Scout", 27, 20);
    EXPECT_EQ(scout->FindAroundExtra(4, 3), farVehicle) << "a far vehicle over a near building";
    CTestActive* nearVehicle = Enemy("Scout", 23, 20);
    EXPECT_EQ(scout->FindAroundExtra(4, 3), nearVehicle) << "a near vehicle over a far one";
    EXPECT_EQ(scout->FindAroundExtra(0, 3), building) << "vehicles not admitted: the building stays";
    (void)building;
}

TEST_F(ActiveSearch, NextOwnObjectCyclesAmongTheNearOnes)
{
    CTestActive* scout = Place("Scout", firstPart, 20, 20);
    // Distances 10, 12 and 40 cells; the one switched off at 1 cell is passed over while others are on.
    CBuilding* a = RealBuilding("Depot", 30, 20, true);
    CBuilding* b = RealBuilding("Depot", 20, 32, true);
    CBuilding* c = RealBuilding("Depot", 60, 20, true);
    CBuilding* off = RealBuilding("Depot", 21, 21, false);
    // Closer than the depots that are on, but not returned for kind 5.
    OwnBuilding("Hall", 21, 20);
    EXPECT_EQ(scout->FindNearestOwnObject(5), a);
    std::vector<CGameObject*> picks;
    for (int i = 0; i < 4; ++i)
        picks.push_back(scout->FindNextOwnObject(5));
    // Two depots take turns; the one 40 cells away is too far to join the cycle.
    EXPECT_EQ(picks, std::vector<CGameObject*>({a, b, a, b}));
    EXPECT_EQ(scout->FindNextOwnObject(7), nullptr);
    // Switching depots off one after another moves the choice to b and, when none is on, to the
    // nearest of all, the one that was off from the start.
    a->active = 0;
    EXPECT_EQ(scout->FindNearestOwnObject(5), b) << "ready buildings first";
    b->active = c->active = 0;
    EXPECT_EQ(scout->FindNearestOwnObject(5), off) << "none ready: the nearest";
}

TEST_F(ActiveSearch, NearestMarkedPassive)
{
    CTestActive* scout = Place("Scout", firstPart, 20, 20);
    // The farther rock is made first, so returning passives[1] at 3 cells proves that distance
    // decides and not the order of creation.
    for (int x : {26, 23}) {
        auto* rock = new CTestPassive;
        rock->flags |= kGameObjectInitialized | kGameObjectInPlay;
        rock->InitFromType(ParDatabase().FindId("Rock"));
        rock->MoveToCell(x, 20, 0, 0, 1);
        passives.push_back(rock);
    }
    EXPECT_EQ(scout->FindNearestMarkedPassive(3), passives[1]);
    EXPECT_EQ(scout->FindObjectsAround(16, 0, 1, 15, 3), nullptr) << "word 21 bit 5 is not bit 1 or 2";
}

TEST_F(ActiveSearch, InsideTheMap)
{
    CTestActive* scout = Place("Scout", firstPart, 20, 20);
    // Cells 0 to 63 and layers 0 and 1 are inside; each refused call breaks one of these limits.
    EXPECT_TRUE(scout->IsInsideMap(0, 0, 0));
    EXPECT_TRUE(scout->IsInsideMap(63, 63, 1));
    EXPECT_FALSE(scout->IsInsideMap(64, 10, 0));
    EXPECT_FALSE(scout->IsInsideMap(10, 10, 2));
    EXPECT_FALSE(scout->IsInsideMap(-1, 10, 0));
}

} // namespace
