/*
 * Checks a vehicle that plans a series of cells, lays a charge on its own cell and clears hostile
 * charges near it. The fixture compiles a sapper type and a charge type, then tracks the objects
 * it makes so that teardown can take them off the map and release them. Plans are tested by
 * starting one and stepping it until it runs out, first by direct calls and at the end through the
 * script natives. The other tests drive the laying states, clearing and uncovering, refilling of
 * the load, and a save and load. Types must be compiled before an object is made, since making one
 * looks its type up by name.
 */
#include "fixtures/active_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/native_call_fixture.h"
#include "fixtures/par_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "objectclasses/cell_watcher.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/sapper_vehicle.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "Sapper": load 3, reveal radius `radius`, lays "Charge" watchers; frames: rest 0, lower to 2, lowered 3,
// lift to 0.
std::string SapperTypes(int32_t chargeId, int32_t radius)
{
    // Only words 49 and 51 follow the parameters; the rest are fixed, and word 52 is the full load
    // of 3 that the ammunition tests count on.
    std::map<int, std::string> words = {{14, "200"}, {38, "0"}, {49, std::to_string(radius)},
                                        {51, std::to_string(chargeId)}, {52, "3"}, {53, "0"}, {54, "2"},
                                        {55, "3"}, {56, "0"}, {58, "-1"}};
    for (int w = 31; w <= 37; ++w)
        words[w] = "40";
    std::string s = "class 1 7\nrecord \"Charge\"\n" + ParTypeWords(0x801, 24, "Meshes\\Charge", {{23, "50"}});
    s += "class 1 1\nrecord \"Sapper\"\n" + ParTypeWords(0x8C00101, 59, "Meshes\\Sapper", words);
    return s;
}

class Sapper : public ActiveTest
{
protected:
    void SetUp() override
    {
        ActiveTest::SetUp();
        Recompile(0);
        BuildOrderDescriptors();
        scripts = new FakeUnitScripts();
        module = scripts->AddModule(1, FakeScriptProgram());
        OpenAllEdges(0, 0, 64, 64, 0);
    }
    void TearDown() override
    {
        // Every object is detached and off the map before the first reference is dropped in the
        // second loop. The scripts go only after that, because the sappers were given their
        // module.
        for (CGameObject* object : objects) {
            object->Detach();
            if (object->flags & kGameObjectOnMap)
                object->RemoveFromMap(1);
        }
        for (CGameObject* object : objects)
            ReleaseRef(object);
        objects.clear();
        delete scripts;
        ActiveTest::TearDown();
    }
    // The watcher type's id is only known once compiled, so the sapper's record is compiled a second time.
    void Recompile(int32_t radius)
    {
        // The first pass compiles with charge id 0 just to learn the real id. The database is then
        // cleared and the same records are compiled in the same order, so that the id found still
        // names the charge.
        CompileTestPar(TestParSource() + SapperTypes(0, radius), ParDatabase());
        const int32_t charge = ParDatabase().FindId("Charge");
        ParDatabase().Clear();
        CompileTestPar(TestParSource() + SapperTypes(charge, radius), ParDatabase());
    }

    // A negative x leaves the sapper off the map, which the save test uses. The creation reference
    // goes to the objects list, so a caller must not release it.
    CVehicle8C00101* Make(int32_t x, int32_t y, CWorldPlayer* owner = nullptr)
    {
        auto* sapper = new CVehicle8C00101();
        sapper->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(sapper->InitFromType(ParDatabase().FindId("Sapper")));
        sapper->SetPlayer(owner ? owner : firstPart);
        sapper->SetScript(module);
        objects.push_back(sapper);
        if (x >= 0) {
            EXPECT_EQ(sapper->MoveToCell(x, y, 0, 0, 1), 1);
        }
        return sapper;
    }

    static std::vector<std::pair<int, int>> Walk(CVehicle8C00101* sapper)
    {
        // A new plan already stands on its first cell, so that cell is recorded before the first
        // step. The walk uses the plan up; the bound of 200 ends a walk that would never finish.
        std::vector<std::pair<int, int>> cells{{sapper->GetPlanX(), sapper->GetPlanY()}};
        while (sapper->NextPlanCell() && cells.size() < 200)
            cells.emplace_back(sapper->GetPlanX(), sapper->GetPlanY());
        return cells;
    }

    // Marks the ground layer only in the grid, with no object behind it; that is enough for
    // planning to reject the cell.
    static void Occupy(int32_t x, int32_t y) { CellGrid.Set(x, y, WithCellOccupancy(CellGrid.Get(x, y), 0, 4)); }

    CCellWatcher* Charge(int32_t x, int32_t y, CWorldPlayer* owner)
    {
        auto* watcher = new CCellWatcher();
        watcher->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(watcher->InitFromType(ParDatabase().FindId("Charge")));
        watcher->MoveToCell(x, y, 0, 0, 1);
        watcher->SetOwner(owner);
        objects.push_back(watcher);
        return watcher;
    }

    FakeUnitScripts* scripts = nullptr;
    CScriptModule* module = nullptr;
    std::vector<CGameObject*> objects;
};

using Cells = std::vector<std::pair<int, int>>;

TEST_F(Sapper, AreaPlansWalkRowsFromTheNearestCorner)
{
    CVehicle8C00101* sapper = Make(5, 5);
    // The corners are given in reverse, yet the walk starts at (10, 10), the corner nearest to the
    // sapper at (5, 5). Each row then runs back against the one before, so every step goes to a
    // neighbouring cell.
    ASSERT_EQ(sapper->PlanAreaFull(14, 11, 0, 10, 10, 0), 1);
    EXPECT_EQ(sapper->walkState, 0);
    EXPECT_EQ(Walk(sapper), Cells({{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10},
                                   {14, 11}, {13, 11}, {12, 11}, {11, 11}, {10, 11}}));
    EXPECT_EQ(sapper->HasPlan(), 0) << "an exhausted walk ends the plan";

    // Every second cell of the same winding walk is taken, and the count carries over the turn:
    // after (14, 10) at index 4, index 5 at (14, 11) is skipped and index 6 is (13, 11).
    ASSERT_EQ(sapper->PlanAreaSpaced(10, 10, 0, 14, 11, 0), 1);
    EXPECT_EQ(Walk(sapper), Cells({{10, 10}, {12, 10}, {14, 10}, {13, 11}, {11, 11}}));

    // From below right of a tall area: by columns from (x2, y2), upwards.
    CVehicle8C00101* other = Make(30, 30);
    ASSERT_EQ(other->PlanAreaFull(20, 20, 0, 21, 23, 0), 1);
    EXPECT_EQ(other->walkState, 7);
    EXPECT_EQ(Walk(other), Cells({{21, 23}, {21, 22}, {21, 21}, {21, 20}, {20, 20}, {20, 21}, {20, 22}, {20, 23}}));

    Occupy(10, 10);
    Occupy(11, 10);
    ASSERT_EQ(sapper->PlanAreaFull(10, 10, 0, 11, 10, 0), 0) << "no acceptable cell: no plan";
    EXPECT_EQ(sapper->HasPlan(), 0);
    EXPECT_EQ(sapper->PlanAreaFull(-1, 10, 0, 11, 10, 0), 0);
    ASSERT_EQ(sapper->PlanAreaFull(12, 12, 0, 13, 12, 0), 1);
    EXPECT_EQ(sapper->PlanAreaFull(20, 20, 0, 21, 21, 0), 0) << "a plan already runs";
}

TEST_F(Sapper, RandomPatternSkipsAtMostThreeCells)
{
    CVehicle8C00101* sapper = Make(5, 5);
    ASSERT_EQ(sapper->PlanAreaRandom(10, 10, 0, 29, 19, 0), 1);
    // Index of each taken cell in walking order (rows alternate direction).
    auto order = [](int x, int y) { return (y - 10) * 20 + ((y - 10) % 2 == 0 ? x - 10 : 29 - x); };
    int last = order(sapper->GetPlanX(), sapper->GetPlanY());
    int calls = 0;
    bool skipped = false;
    while (sapper->NextPlanCell()) {
        const int now = order(sapper->GetPlanX(), sapper->GetPlanY());
        EXPECT_GE(now - last, 1);
        EXPECT_LE(now - last, 4);
        skipped = skipped || now - last > 1;
        last = now;
        ++calls;
    }
    EXPECT_TRUE(skipped);
    // Even at four cells a step, 200 cells take about 49 steps, so a count of 40 or less would
    // mean that the walk broke off early.
    EXPECT_GT(calls, 40);
}

TEST_F(Sapper, PointListsDropCellsThatCannotTakeACharge)
{
    CVehicle8C00101* sapper = Make(5, 5);
    Occupy(10, 12);
    ASSERT_EQ(sapper->PlanLine(10, 12, 0, 14, 12, 0), 1);
    EXPECT_EQ(sapper->IsPlanList(), 1);
    EXPECT_EQ(sapper->GetPlanX(), 11) << "the occupied first cell is dropped";
    // Unlike an area, a point is accepted while a list plan runs: it is appended, and the walk
    // reaches it after the line's four remaining cells.
    EXPECT_EQ(sapper->PlanPoint(20, 20, 0), 1);
    EXPECT_EQ(Walk(sapper), Cells({{11, 12}, {12, 12}, {13, 12}, {14, 12}, {20, 20}}));
    EXPECT_EQ(sapper->HasPlan(), 0);
    EXPECT_EQ(sapper->GetPlanX(), 5) << "without a plan: the vehicle's cell";

    Occupy(30, 30);
    EXPECT_EQ(sapper->PlanPoint(30, 30, 0), 0);
    EXPECT_EQ(sapper->HasPlan(), 0);
    EXPECT_EQ(sapper->PlanPoint(300, 30, 0), 0);
}

TEST_F(Sapper, LayingRunsItsStatesAndTheLastLoadCallsTheScript)
{
    CVehicle8C00101* sapper = Make(8, 8);
    EXPECT_EQ(sapper->GetAmmo(), 3) << "no weapons: the load";
    EXPECT_EQ(sapper->GetMaxAmmo(), 3);
    // With a single load left, one laying both empties the sapper and reaches the script call for
    // the last load.
    sapper->load = 1;
    sapper->LayObject();
    EXPECT_EQ(sapper->commandState, kSapperStateLowering);
    EXPECT_EQ(sapper->IsLaying(), 1);
    // A state is noted only when it changes, so the list shows the order of states and not how
    // many updates each one takes.
    std::vector<int32_t> states{sapper->commandState};
    for (int i = 0; i < 20 && sapper->commandState != 0; ++i) {
        sapper->Update();
        if (states.back() != sapper->commandState)
            states.push_back(sapper->commandState);
    }
    EXPECT_EQ(states, std::vector<int32_t>({10, 11, 12, 0}));
    EXPECT_EQ(sapper->load, 0);
    EXPECT_NE(EffectGrid.Get(8, 8) & 8, 0) << "a watcher lies on the cell";
    CGameObject* found = nullptr;
    ASSERT_EQ(FindCellWatcher(8, 8, 0, found), 1);
    EXPECT_EQ(static_cast<CCellWatcher*>(found)->GetOwner(), firstPart);
    // The sapper made this watcher itself, so the fixture does not know it yet; adding it here
    // lets teardown remove and release it.
    objects.push_back(found);
    const std::vector<std::string> calls = scripts->CallKeys(sapper);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "f2"), calls.end());

    // Two loads are given so that only the watcher on the cell can be the reason for refusing. The
    // next case turns this round, with a free cell and no load.
    sapper->load = 2;
    sapper->LayObject();
    EXPECT_EQ(sapper->commandState, 0) << "a watcher already lies here";
    sapper->load = 0;
    sapper->RemoveFromMap(1);
    sapper->MoveToCell(9, 8, 0, 0, 1);
    sapper->LayObject();
    EXPECT_EQ(sapper->commandState, 0) << "no load";
}

TEST_F(Sapper, ClearsHostileChargesAheadAndUncoversThemWithinItsRadius)
{
    CVehicle8C00101* sapper = Make(20, 20);
    sapper->orientation[kDirection] = 64; // towards +x
    CCellWatcher* hostile = Charge(21, 20, secondPart);
    CCellWatcher* own = Charge(21, 21, firstPart);
    CCellWatcher* diagonal = Charge(21, 19, secondPart);
    // The extra references keep the three charges alive while their flags are read after the
    // clearing.
    hostile->AddRef();
    own->AddRef();
    diagonal->AddRef();
    sapper->PreUpdate();
    EXPECT_EQ(hostile->flags & kGameObjectOnMap, 0u) << "the cell ahead";
    EXPECT_EQ(diagonal->flags & kGameObjectOnMap, 0u) << "the diagonal ahead";
    EXPECT_NE(own->flags & kGameObjectOnMap, 0u) << "a friendly charge stays";
    EXPECT_EQ(sapper->clearCountdown, 11);
    hostile->Release();
    own->Release();
    diagonal->Release();

    // Radius 0: its own sector only.
    CCellWatcher* near = Charge(22, 22, secondPart);
    CCellWatcher* far = Charge(25, 20, secondPart);
    near->visibilityMask = 0;
    far->visibilityMask = 0;
    sapper->AfterSightScan();
    EXPECT_EQ(near->visibilityMask & firstPart->friends, firstPart->friends);
    EXPECT_EQ(far->visibilityMask & firstPart->friends, 0);
}

// The load is the sapper's ammunition: it needs filling below its full load, and the refills of all and of
// supplied ammunition fill it; the refill of self-making weapons leaves it.
TEST_F(Sapper, ItsLoadIsRefilledAsAmmunition)
{
    CVehicle8C00101* sapper = Make(10, 10);
    sapper->load = 1;
    EXPECT_EQ(sapper->NeedsAmmunition(), 1);
    EXPECT_EQ(sapper->RegenerateAmmoUnlimited(), 0);
    EXPECT_EQ(sapper->load, 1);
    EXPECT_EQ(sapper->RegenerateAmmoLimited(), 1);
    EXPECT_EQ(sapper->load, 3);
    EXPECT_EQ(sapper->NeedsAmmunition(), 0);
    sapper->load = 0;
    EXPECT_EQ(sapper->RegenerateAmmo(), 1);
    EXPECT_EQ(sapper->load, 3);
    EXPECT_EQ(sapper->RegenerateAmmo(), 0) << "nothing missing";
}

TEST_F(Sapper, SavedFormRoundTrips)
{
    CVehicle8C00101* sapper = Make(-1, -1);
    sapper->player = nullptr;
    // The load of 7 lies above the type's full load of 3, so it can only come from the archive and
    // not from setting up the type. The negative frame step checks that the sign survives.
    sapper->load = 7;
    sapper->planKind = kSapperPlanList;
    sapper->clearCountdown = 4;
    sapper->framesLeft = 2;
    sapper->frameStep = -1;
    sapper->areaMin = CPoint3{1, 2, 0};
    sapper->areaMax = CPoint3{5, 6, 1};
    sapper->planCell = CPoint3{3, 4, 0};
    sapper->walkState = 6;
    sapper->planPoints.Add(CPoint3{9, 8, 0});
    sapper->planPoints.Add(CPoint3{10, 8, 0});
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(sapper).IsUsable());
    CVehicle8C00101* loaded = nullptr;
    saved.Reader().ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    objects.push_back(loaded);
    EXPECT_EQ(loaded->load, 7);
    EXPECT_EQ(loaded->planKind, kSapperPlanList);
    EXPECT_EQ(loaded->clearCountdown, 4);
    EXPECT_EQ(loaded->framesLeft, 2);
    EXPECT_EQ(loaded->frameStep, -1);
    EXPECT_EQ(loaded->areaMax.y, 6);
    EXPECT_EQ(loaded->planCell.y, 4);
    EXPECT_EQ(loaded->walkState, 6);
    ASSERT_EQ(loaded->planPoints.GetSize(), 2);
    EXPECT_EQ(loaded->planPoints[1].x, 10);
}

// The sapper's task natives walk its real plans: an area started through SetTaskMode1, its cells stepped and
// read, then cleared.
TEST_F(Sapper, ScriptNativesWalkTheSappersPlan)
{
    SScriptNativesGuard natives;
    CVehicle8C00101* sapper = Make(5, 5);
    sapper->load = 3;
    const uint32_t h = NativeHandle(sapper);
    EXPECT_EQ(CallNative(143, {h}), 0) << "HasTask";
    ASSERT_EQ(CallNative(149, {h, 14, 11, 0, 10, 10, 0}), 1) << "SetTaskMode1";
    EXPECT_EQ(sapper->planKind, kSapperPlanFull);
    EXPECT_EQ(CallNative(137, {h}), 1) << "IsTaskMode1";
    // The refused call must leave the running plan untouched, which the walk below confirms by
    // yielding the first area's cells.
    EXPECT_EQ(CallNative(148, {h, 20, 20, 0, 21, 21, 0}), 0) << "a task already runs";
    // Native 142 gives x and 141 gives y, so they are called in that order to build a cell pair.
    Cells walked{{CallNative(142, {h}), CallNative(141, {h})}};
    while (CallNative(139, {h}) && walked.size() < 20)
        walked.emplace_back(CallNative(142, {h}), CallNative(141, {h}));
    EXPECT_EQ(walked, Cells({{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10},
                             {14, 11}, {13, 11}, {12, 11}, {11, 11}, {10, 11}}));

    // The walk above has used up the area plan, so this point starts a new list plan instead of
    // meeting a running area.
    EXPECT_EQ(CallNative(145, {h, 20, 20, 0}), 1) << "AddTaskPoint";
    EXPECT_EQ(CallNative(134, {h}), 1) << "IsTaskMode4";
    EXPECT_EQ(CallNative(142, {h}), 20);
    CallNative(144, {h}); // ClearTask
    EXPECT_EQ(sapper->HasPlan(), 0);
    EXPECT_EQ(CallNative(151, {h}), 3) << "GetLoad";
    EXPECT_EQ(CallNative(152, {h}), 1) << "HasLoad";
}

} // namespace
