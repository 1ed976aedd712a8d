// The order display: records that follow the selection, their targets' marks, the periodic refresh, the third
// side's construction list and the saved form.
#include "fixtures/placement_fixture.h"
#include "fixtures/player_fixture.h"
#include "foundation/memory_stream.h"
#include "gameview/placement_view.h"
#include "objects/par_source.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/vehicle_work_queries.h"
#include "world/placement.h"
#include "world/placement_marks.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace order_display_test {

// What the fake vehicle classes answer, per unit.
struct UnitWork
{
    COrder* current = nullptr; // not counted: the test keeps the orders alive
    std::vector<CPoint3> remaining;
    bool hasWorkCell = false;
    CPoint3 workCell;
    bool hasTaskPoint = false;
    CPoint3 taskPoint;
    int32_t sweepMode = 0;
    bool hasA = false, hasB = false;
    CPoint3 pointA, pointB;
    CGameObject* carried = nullptr;
    bool siteReady = false;
};
// Keyed by the unit's address and global, so that the handlers below need no captures.
std::map<const CGameObject*, UnitWork> g_work;

// Looks up without inserting. A unit the test gave no work answers null, which the handlers turn
// into "nothing to show".
UnitWork* WorkOf(const CGameObject& unit)
{
    auto found = g_work.find(&unit);
    return found == g_work.end() ? nullptr : &found->second;
}

// Builds the set of answers the order display asks vehicles for. A handler that returns false
// leaves its output untouched, so a test switches a point on or off by its flag alone.
VehicleWorkHandlers FakeHandlers()
{
    VehicleWorkHandlers h;
    h.isBuildSiteReady = [](CGameObject& v) { return WorkOf(v) && WorkOf(v)->siteReady; };
    h.getRemainingCells = [](CGameObject& v, CPoint3Array& out) {
        UnitWork* w = WorkOf(v);
        if (!w || w->remaining.empty())
            return false;
        for (const CPoint3& cell : w->remaining)
            out.Add(cell);
        return true;
    };
    h.getWorkCell = [](CGameObject& v, CPoint3& out) {
        UnitWork* w = WorkOf(v);
        if (!w || !w->hasWorkCell)
            return false;
        out = w->workCell;
        return true;
    };
    h.getTaskPoint = [](CGameObject& v, CPoint3& out, int32_t& mode) {
        UnitWork* w = WorkOf(v);
        if (!w || !w->hasTaskPoint)
            return false;
        out = w->taskPoint;
        mode = w->sweepMode;
        return true;
    };
    h.getPointA = [](CGameObject& v, CPoint3& out) {
        UnitWork* w = WorkOf(v);
        if (!w || !w->hasA)
            return false;
        out = w->pointA;
        return true;
    };
    h.getPointB = [](CGameObject& v, CPoint3& out) {
        UnitWork* w = WorkOf(v);
        if (!w || !w->hasB)
            return false;
        out = w->pointB;
        return true;
    };
    h.getCarriedObject = [](CGameObject& v) { return WorkOf(v) ? WorkOf(v)->carried : nullptr; };
    h.getCurrentOrder = [](CGameObject& v) { return WorkOf(v) ? WorkOf(v)->current : nullptr; };
    return h;
}

class OrderDisplayTest : public PlacementTest
{
protected:
    std::string ExtraClasses() const override
    {
        return "class 1 7\nrecord \"Dozer\"\n" + ParTypeWords(0x2C00101, 82, "Meshes\\Dozer", {{14, "200"}});
    }
    void SetUp() override
    {
        PlacementTest::SetUp();
        g_work.clear();
        // The fakes go in after the base SetUp, so nothing installed there can replace them.
        SetVehicleWorkHandlers(FakeHandlers());
        BuildOrderDescriptors();
    }
    void TearDown() override
    {
        // The selection and the placement go first, while the orders and units their records refer
        // to are still alive. The work table holds plain addresses and is emptied after the units
        // are released.
        CObjectArray none;
        SelectObjects(none);
        DestroyGameViewPlacement();
        for (COrder* order : orders)
            order->Release();
        for (CTestUnit* unit : units)
            unit->Release();
        g_work.clear();
        PlacementTest::TearDown();
    }

    CTestUnit* Unit(uint32_t classId, CWorldPlayer* owner, int x = 10, int y = 10)
    {
        CTestUnit* unit = MakeUnit(owner, nullptr, classId);
        // Puts the unit in the middle of its cell: cell 10 becomes 10 * 256 + 128 = 2688. The
        // coordinates are 16 bits wide, so cells must stay below 256.
        unit->position = CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 2048};
        units.push_back(unit);
        return unit;
    }
    COrder* Order(uint16_t code, CPoint3 a, CPoint3 b = {}, CGameObject* target = nullptr)
    {
        COrder* order = COrder::COrderWithCode(code);
        // The two points are stored as single bytes, a in arguments 0 to 2 and b in 3 to 5, so
        // each coordinate must fit in a byte. The order stays in the list until TearDown releases
        // it.
        order->args[0] = uint8_t(a.x);
        order->args[1] = uint8_t(a.y);
        order->args[2] = uint8_t(a.z);
        order->args[3] = uint8_t(b.x);
        order->args[4] = uint8_t(b.y);
        order->args[5] = uint8_t(b.z);
        order->SetTarget(target);
        orders.push_back(order);
        return order;
    }
    void Select(std::initializer_list<CRefPersistentObject*> objects)
    {
        // Replaces the whole selection; an empty list deselects everything.
        CObjectArray list;
        for (CRefPersistentObject* object : objects)
            list.Add(object);
        SelectObjects(list);
    }
    // One periodic refresh with its changes applied.
    void Refresh() { placement->ApplyOrderDisplayChanges(placement->RefreshOrderDisplay()); }

    std::vector<CTestUnit*> units;
    std::vector<COrder*> orders;
};

TEST_F(OrderDisplayTest, ACombatVehicleShowsItsOrdersOnlyWithTheExtendedDisplay)
{
    CTestUnit* enemy = Unit(0xc00101, secondPart, 34, 33);
    CTestUnit* tank = Unit(0xc00101, firstPart);
    COrder* move = Order(7, {30, 31, 0});
    COrder* attack = Order(8, {}, {}, enemy);
    // The move order is both the current order and the first in the queue, yet the record has two
    // targets, not three: it must not be counted twice.
    g_work[tank].current = move;
    tank->orderQueue.Add(move);
    tank->orderQueue.Add(attack);
    tank->queueIndex = 0;

    // The extended display is on to begin with, so the first toggle switches it off and the second
    // one switches it on again while the tank stays selected.
    placement->ToggleExtendedOrderDisplay();
    EXPECT_FALSE(placement->IsExtendedOrderDisplayOn());
    Select({tank});
    EXPECT_TRUE(placement->GetOrderRecords().empty()) << "a combat vehicle needs the extended display";

    placement->ToggleExtendedOrderDisplay();
    ASSERT_EQ(placement->GetOrderRecords().size(), 1u);
    EXPECT_EQ(placement->GetOrderRecords()[0].targets.size(), 2u);
    // The dump starts at cell (29, 30), so the 'a' in its second row is the move's goal (30, 31)
    // and the 'u' in the last row is the enemy at (34, 33).
    EXPECT_EQ(DumpMarks(29, 30, 36, 34, 0), ".......\n"
                                            ".a.....\n"
                                            ".......\n"
                                            ".....u.\n");
    // The attacked unit drives on: its mark follows at the next refresh.
    enemy->position.x = uint16_t(35 * 256);
    Refresh();
    EXPECT_EQ(DumpMarks(29, 33, 37, 34, 0), "......u.\n");

    Select({});
    EXPECT_TRUE(placement->GetOrderRecords().empty());
    EXPECT_EQ(DumpMarks(29, 30, 37, 34, 0), "........\n........\n........\n........\n");
}

TEST_F(OrderDisplayTest, AnAssemblyPointHidesWhileANewOneIsPlaced)
{
    CBuilding* factory = PlaceOneCell("Factory", 40, 40);
    Select({factory});
    ASSERT_EQ(placement->GetOrderRecords().size(), 1u);
    EXPECT_EQ(GetCellMarkAt(40, 40, 0), kMarkAssembly);

    // While the placement runs, the stored assembly mark is taken off and only the one at the
    // cursor is shown. Finishing drops the cursor's mark and brings the stored one back.
    ASSERT_TRUE(BeginOrderPlacement(251));
    EXPECT_EQ(GetCellMarkAt(40, 40, 0), 0) << "hidden while the new point follows the cursor";
    placement->Update(42, 41, 0, 0, -1);
    EXPECT_EQ(GetCellMarkAt(42, 41, 0), kMarkAssembly);
    EXPECT_EQ(placement->Finish(42, 41, 0), 1);
    EXPECT_EQ(GetCellMarkAt(42, 41, 0), 0);
    EXPECT_EQ(GetCellMarkAt(40, 40, 0), kMarkAssembly) << "back after the click";

    // The placement's tick (the game view's, here the stand-in's without a view) follows the entry point.
    factory->MoveToCell(44, 40, 0, 64, 3);
    // The refresh is periodic and does not come with each tick, so enough ticks are run for one to
    // fall due.
    for (int i = 0; i < 12; ++i)
        TickGameViewPlacement();
    EXPECT_EQ(GetCellMarkAt(40, 40, 0), 0);
    EXPECT_EQ(GetCellMarkAt(44, 40, 0), kMarkAssembly);
}

TEST_F(OrderDisplayTest, AWallLineLosesItsPassedCellsAndEndsWithItsWork)
{
    CTestUnit* builder = Unit(0x2c00101, firstPart);
    COrder* wall = Order(31, {20, 24, 0}, {26, 24, 0});
    COrder* ditch = Order(29, {20, 27, 0}, {23, 27, 0});
    // A reference into a std::map stays valid when other entries are added, so changes made
    // through it reach the handlers later on.
    UnitWork& work = g_work[builder];
    work.current = wall;
    for (uint16_t x = 20; x <= 26; ++x)
        work.remaining.push_back(CPoint3{x, 24, 1});
    work.hasWorkCell = true;
    work.workCell = CPoint3{20, 24, 0};
    builder->orderQueue.Add(wall);
    builder->orderQueue.Add(ditch);
    builder->queueIndex = 0;
    CellGrid.Set(22, 27, 9); // water: no ditch there

    Select({builder});
    EXPECT_EQ(DumpMarks(19, 24, 28, 28, 0), ".kkkkkkk.\n"
                                            ".........\n"
                                            ".........\n"
                                            ".iiji....\n");
    // The builder has reached cell 22, so cells 20 and 21 count as passed and lose their marks,
    // leaving the five from 22 to 26.
    work.workCell = CPoint3{22, 24, 0};
    Refresh();
    EXPECT_EQ(DumpMarks(19, 24, 28, 25, 0), "...kkkkk.\n");
    // Without a work cell the current order's target ends, even though the list of remaining cells
    // is still filled.
    work.hasWorkCell = false;
    Refresh();
    EXPECT_EQ(DumpMarks(19, 24, 28, 25, 0), ".........\n") << "no work cell: the target goes";
    EXPECT_EQ(DumpMarks(19, 27, 28, 28, 0), ".iiji....\n") << "the queued ditch stays";
}

TEST_F(OrderDisplayTest, AQueueWithoutIndexShowsItsOrdersOnlyWhenItRepeats)
{
    struct Case
    {
        uint32_t flags;
        int32_t index;
        size_t targets;
    };
    // An index of -1 shows the queue only when it repeats, and -2 shows it all. An index of 1
    // shows the orders from there on: with three queued, the last two.
    const Case cases[] = {{kQueueRepeat, -1, 3}, {0, -1, 0}, {0, -2, 3}, {0, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CTestUnit* unit = Unit(0xc00101, firstPart);
        for (uint8_t i = 0; i < 3; ++i)
            unit->orderQueue.Add(Order(7, {uint16_t(20 + i), 30, 0}));
        unit->queueFlags = c.flags;
        unit->queueIndex = c.index;
        Select({unit});
        // A record exists even when the queue gives no targets at all, as in the second case.
        ASSERT_EQ(placement->GetOrderRecords().size(), 1u);
        EXPECT_EQ(placement->GetOrderRecords()[0].targets.size(), c.targets);
        EXPECT_EQ(placement->GetOrderRecords()[0].cyclic, c.flags ? 1 : 0);
        // Deselects before the next unit is made, so that each case starts without records.
        Select({});
    }
}

TEST_F(OrderDisplayTest, AQueueThatMovesOnRefreshesItsTargets)
{
    CTestUnit* unit = Unit(0xc00101, firstPart);
    COrder* first = Order(7, {20, 30, 0});
    COrder* second = Order(7, {22, 30, 0});
    unit->orderQueue.Add(first);
    unit->orderQueue.Add(second);
    unit->queueIndex = 0;
    g_work[unit].current = first;
    Select({unit});
    EXPECT_EQ(DumpMarks(19, 30, 24, 31, 0), ".a.a.\n");
    // The first order is done: the second becomes current.
    unit->queueIndex = 1;
    g_work[unit].current = second;
    Refresh();
    EXPECT_EQ(DumpMarks(19, 30, 24, 31, 0), "...a.\n");
    ASSERT_EQ(placement->GetOrderRecords()[0].targets.size(), 1u);
    EXPECT_EQ(placement->GetOrderRecords()[0].targets[0].mode, kRoleCurrent);
    // Idle, then a new current order without a queue.
    unit->orderQueue.SetSize(0);
    unit->queueIndex = -1;
    g_work[unit].current = nullptr;
    Refresh();
    EXPECT_EQ(DumpMarks(19, 30, 24, 31, 0), ".....\n");
    // The queue stays empty, so this mark can only come from asking the unit for its current
    // order.
    g_work[unit].current = Order(7, {21, 30, 0});
    Refresh();
    EXPECT_EQ(DumpMarks(19, 30, 24, 31, 0), "..a..\n");
}

TEST_F(OrderDisplayTest, TaskPointsAndCarriedObjectsWithTheExtendedDisplay)
{
    CTestUnit* lifter = Unit(0x10c00101, firstPart);
    CTestUnit* harvester = Unit(0x4c00101, firstPart);
    CTestUnit* carrier = Unit(0xc00101, firstPart);
    CTestUnit* load = Unit(0x101, nullptr, 33, 20);
    g_work[lifter] = UnitWork{};
    g_work[lifter].hasA = g_work[lifter].hasB = true;
    g_work[lifter].pointA = CPoint3{20, 20, 0};
    g_work[lifter].pointB = CPoint3{22, 20, 0};
    g_work[harvester].hasA = g_work[harvester].hasB = true;
    // Point A of the harvester is shown only where there is resource. Cell 25 has none, so the
    // first dump has a mark for its point B at 27 but nothing at 25.
    g_work[harvester].pointA = CPoint3{25, 20, 0}; // no resource there
    g_work[harvester].pointB = CPoint3{27, 20, 0};
    g_work[carrier].carried = load;
    DetailGrid.Set(29, 20, 5);
    Select({lifter, harvester, carrier});
    EXPECT_EQ(DumpMarks(19, 20, 35, 21, 0), ".a.a....a.....u.\n");
    // Resource appears under the harvester's new point A; the lifter loses point B.
    g_work[harvester].pointA = CPoint3{29, 20, 0};
    g_work[lifter].hasB = false;
    Refresh();
    EXPECT_EQ(DumpMarks(19, 20, 35, 21, 0), ".a......a.v...u.\n");
    // The load is put down.
    g_work[carrier].carried = nullptr;
    Refresh();
    EXPECT_EQ(DumpMarks(19, 20, 35, 21, 0), ".a......a.v.....\n");
}

TEST_F(OrderDisplayTest, TheThirdSideShowsItsConstructionList)
{
    // With this race the player's construction list is shown even when nothing is selected; a
    // single record holds the running and the ordered entries together.
    first->race = 3;
    auto entry = [&](int x, const char* type, bool running) {
        COrder* order = Order(28, {uint16_t(x), 25, 0});
        order->typeId = TypeIdOf(type);
        CPlayerCommandRecord record;
        record.order = order;
        // The record gets a reference of its own, because the one kept in the orders list is
        // released by TearDown.
        order->AddRef();
        record.worldPlayer = firstPart;
        (running ? first->constructionsRunning : first->constructionOrders).items.push_back(record);
    };
    entry(25, "Wall", true);
    entry(27, "Wall", false);
    // Makes cell (27, 25) occupied. The ordered wall there fails the cell test and shows 'l',
    // while the running wall at 25 shows 'k'.
    CellGrid.Set(27, 25, WithCellOccupancy(0, 0, 1));
    Select({});
    ASSERT_EQ(placement->GetOrderRecords().size(), 1u);
    EXPECT_EQ(placement->GetOrderRecords()[0].kind, COrderDisplayRecord::kConstruction);
    EXPECT_EQ(placement->GetConstructionCount(), 2);
    EXPECT_EQ(DumpMarks(24, 25, 29, 26, 0), ".k.l.\n") << "running: possible; ordered: the cell test";

    // Added without a new selection: the refresh has to notice the longer list by itself, and
    // likewise the emptied one further down.
    entry(29, "Wall", false);
    Refresh();
    EXPECT_EQ(placement->GetConstructionCount(), 3);
    EXPECT_EQ(DumpMarks(24, 25, 30, 26, 0), ".k.l.k\n");
    first->constructionOrders.items.clear();
    Refresh();
    EXPECT_EQ(DumpMarks(24, 25, 30, 26, 0), ".k....\n");

    // Under the fog a possible wall shows its bad mark.
    Cover(25, 25, 0);
    // Switching the display off and on builds the marks anew, so the wall at (25, 25) is judged
    // again with the cover now in place.
    placement->ToggleOrderDisplay();
    placement->ToggleOrderDisplay();
    EXPECT_EQ(DumpMarks(24, 25, 30, 26, 0), ".l....\n");
    first->constructionsRunning.items.clear();
}

// Meshes whose footprint is one cell, for the building sites of construction orders.
CMesh* OneCellMesh(const char* name)
{
    CMesh* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    // Gives each footprint word the same value, so the result does not depend on which of them is
    // read.
    for (uint32_t& word : mesh->footprint)
        word = 0x8000u;
    return mesh;
}

TEST_F(OrderDisplayTest, ABuildingSiteShowsUntilTheSiteIsReady)
{
    CMesh::SetLoader(&OneCellMesh);
    CTestUnit* builder = Unit(0x2c00101, firstPart);
    COrder* build = Order(28, {30, 30, 0});
    build->typeId = TypeIdOf("Factory");
    // The 1 lands in argument 3 and turns the site. The first building shows its front above it at
    // (30, 29), this one shows it to the right at (35, 30).
    COrder* second = Order(28, {34, 30, 0}, {1, 0, 0});
    second->typeId = TypeIdOf("Factory");
    CellGrid.Set(34, 30, WithCellOccupancy(0, 0, 1));
    g_work[builder].current = build;
    builder->orderQueue.Add(build);
    builder->orderQueue.Add(second);
    builder->queueIndex = 0;
    Select({builder});
    ASSERT_EQ(placement->GetOrderRecords().size(), 1u);
    EXPECT_EQ(DumpMarks(29, 29, 36, 31, 0), ".b.....\n"
                                            ".9...6c\n")
        << "a free site passes, an occupied one fails; each shows its front";
    // Only the current order's site is concerned; the queued one at (34, 30) keeps its marks.
    g_work[builder].siteReady = true;
    Refresh();
    EXPECT_EQ(DumpMarks(29, 29, 36, 31, 0), ".......\n"
                                            ".....6c\n");
}

// With the vehicle classes' own answers: a construction vehicle whose site is not yet on the map shows it, and
// stops showing it once the site stands.
TEST_F(OrderDisplayTest, ARealBuildersSiteShowsUntilItStands)
{
    // Puts the vehicle classes' own handlers back in place of the fakes, so the answers come from
    // the builder's fields set below.
    SetVehicleWorkHandlers(installedWork);
    CMesh::SetLoader(&OneCellMesh);
    auto* builder = new CBuilderVehicle;
    builder->flags |= kGameObjectInitialized | kGameObjectInPlay;
    ASSERT_TRUE(builder->InitFromType(TypeIdOf("Dozer")));
    builder->SetPlayer(firstPart);
    builder->position = CPoint3{10 * 256 + 128, 10 * 256 + 128, 2048};
    COrder* build = Order(28, {30, 30, 0});
    build->typeId = TypeIdOf("Factory");
    // The builder's currentOrder takes a reference of its own, next to the one in the orders list.
    // The site is treated the same way below.
    build->AddRef();
    builder->currentOrder = build;
    builder->mode = kBuildBuilding;
    CBuilding* site = Make("Factory", firstPart);
    site->AddRef();
    builder->site = site;
    Select({builder});
    ASSERT_EQ(placement->GetOrderRecords().size(), 1u);
    EXPECT_EQ(DumpMarks(29, 29, 32, 31, 0), ".b.\n"
                                            ".9.\n")
        << "the site and its front";
    // The qualified call runs the base class's move and bypasses an override in CBuilding. It is
    // enough to put the site on the map, which is what the display asks about.
    site->CMapObject::MoveToCell(30, 30, 0, 64, 1);
    Refresh();
    EXPECT_EQ(DumpMarks(29, 29, 32, 31, 0), "...\n"
                                            "...\n")
        << "the site stands: the vehicle works on it";
    // Deselected here because this builder is not in the units list and is released before
    // TearDown runs.
    CObjectArray none;
    SelectObjects(none);
    site->RemoveFromMap(1);
    builder->Release();
    // The mesh loader is global, so the one that reads files is put back for later tests.
    CMesh::SetLoader(&CMesh::LoadMeshFile);
}

TEST_F(OrderDisplayTest, ForgettingAWorldDropsItsRecords)
{
    CBuilding* factory = PlaceOneCell("Factory", 40, 40);
    Select({factory});
    ASSERT_EQ(placement->GetOrderRecords().size(), 1u);
    // The factory stays selected; its record must go because its world is forgotten, not because
    // the selection changed.
    placement->ForgetWorld(world);
    EXPECT_TRUE(placement->GetOrderRecords().empty());
}

// The saved form written field by field, as a saved game holds it.
void WriteSavedPlacement(CStream& s, int32_t viewRight = 30)
{
    // The calls must keep the order and width in which CPlacement::Load reads them, since nothing
    // in the stream names a field. Lists start with their element count.
    s.WriteI32(4).WriteU8(7).WriteU8(3).WriteI32(0).WriteI32(1).WriteU8(5).WriteI32(27).WriteI32(28);
    WriteObjectRef(s, nullptr); // world player
    s.WriteU8(3);
    s.WriteU32(2).WriteI32(8); // cells
    s.WriteU16(20).WriteU16(21).WriteU16(1).WriteU16(21).WriteU16(21).WriteU16(0);
    s.WriteU16(20).WriteU16(21).WriteU16(0); // A
    s.WriteU16(24).WriteU16(23).WriteU16(0); // B
    s.WriteU8(1);
    WriteTypeName(s, TypeIdOf("Factory"));
    s.WriteI32(0);
    WriteObjectRef(s, nullptr); // held object
    s.WriteI32(2);
    WriteObjectRef(s, nullptr); // building
    // The view rectangle; its third value is the parameter, so a test can store a right edge far
    // beyond the map.
    s.WriteI32(1).WriteI32(2).WriteI32(viewRight).WriteI32(40);
    s.WriteI32(1).WriteU32(1).WriteI32(4); // power overlay and entries
    s.WriteU16(30).WriteU16(30).WriteU16(0).WriteI32(2).WriteI32(4);
    s.WriteI32(0).WriteI32(1).WriteI32(0);
    s.WriteU32(1).WriteI32(4); // records
    s.WriteI32(1).WriteI32(2);
    WriteObjectRef(s, nullptr);
    s.WriteI32(0).WriteI32(2).WriteI32(0);
    s.WriteU32(1).WriteI32(4); // targets
    CMoveTarget target;
    target.kind = kTargetPoint;
    target.mode = kRoleQueued;
    target.params[5] = 10;
    target.targetPoint = CPoint3{22, 30, 0};
    // The target writes itself, so this part follows the class's own Save and not a layout spelled
    // out here.
    target.Save(s);
    s.WriteI32(3); // construction count
}

TEST_F(OrderDisplayTest, TheSavedFormRoundTrips)
{
    void* block = nullptr;
    int32_t size = 0;
    {
        // The stream allocates the block and updates pointer and size. It is closed and leaves its
        // scope before the block is read, and the block is freed by hand at the end.
        CMemoryStream out(&block, &size, kStreamWrite);
        WriteSavedPlacement(out);
        ASSERT_TRUE(out.Close());
    }
    CPlacement loaded;
    {
        CMemoryStream in(&block, &size, kStreamRead);
        ASSERT_TRUE(loaded.Load(in));
    }
    EXPECT_EQ(loaded.GetKind(), kPlaceArea);
    EXPECT_EQ(loaded.GetState(), 3);
    EXPECT_EQ(loaded.GetRotation(), 2);
    EXPECT_EQ(loaded.GetCells().GetSize(), 2);
    ASSERT_EQ(loaded.GetPowerEntries().size(), 1u);
    EXPECT_EQ(loaded.GetPowerEntries()[0].outer, 4);
    EXPECT_TRUE(loaded.IsOrderDisplayOn());
    EXPECT_FALSE(loaded.IsExtendedOrderDisplayOn());
    ASSERT_EQ(loaded.GetOrderRecords().size(), 1u);
    EXPECT_EQ(loaded.GetOrderRecords()[0].shown, 2);
    ASSERT_EQ(loaded.GetOrderRecords()[0].targets.size(), 1u);
    EXPECT_EQ(loaded.GetOrderRecords()[0].targets[0].targetPoint, (CPoint3{22, 30, 0}));
    EXPECT_EQ(loaded.GetConstructionCount(), 3);
    EXPECT_EQ(loaded.GetViewRect()[3], 40);

    void* again = nullptr;
    int32_t againSize = 0;
    {
        CMemoryStream out(&again, &againSize, kStreamWrite);
        ASSERT_TRUE(loaded.Save(out));
        ASSERT_TRUE(out.Close());
    }
    ASSERT_EQ(againSize, size);
    // Compared with the hand-written bytes, not with a second save, so an error made alike in Load
    // and Save would still show.
    EXPECT_EQ(std::memcmp(again, block, size_t(size)), 0) << "written back byte for byte";

    // Every shorter form fails without a crash and leaves the stream marked.
    for (int32_t cut = 0; cut < size; cut += 7) {
        // The same block is offered with a smaller size, at 0, 7, 14 and so on, so the ends fall
        // inside different fields.
        int32_t shortSize = cut;
        CMemoryStream in(&block, &shortSize, kStreamRead);
        CPlacement partial;
        EXPECT_FALSE(partial.Load(in)) << cut;
    }
    std::free(again);
    std::free(block);

    // A view rectangle beyond the map (it drives whole-rectangle loops) is kept to the map.
    block = nullptr;
    size = 0;
    {
        CMemoryStream out(&block, &size, kStreamWrite);
        // A right edge of 1 << 30 loads without failing but is held to 255, the last cell of a
        // 256-cell map.
        WriteSavedPlacement(out, 1 << 30);
        ASSERT_TRUE(out.Close());
    }
    {
        CMemoryStream in(&block, &size, kStreamRead);
        CPlacement far;
        ASSERT_TRUE(far.Load(in));
        EXPECT_EQ(far.GetViewRect()[2], 255);
    }
    std::free(block);
}

} // namespace
