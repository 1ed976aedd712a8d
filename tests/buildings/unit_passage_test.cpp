// Units and buildings in one game, on the real classes: a factory's units drive out through its exit one after the
// other, and a flier that lands on a supply centre is served there.
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "fixtures/map_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "objects/record_types.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/path_budget.h"
#include "vehicles/sapper_vehicle.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_stock_services.h"
#include "world/path_regions.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace unit_passage_test {

// "Mover": a ground vehicle of terrain time 40 everywhere. "Refiller": a flier of the stock-carrying class whose
// stock type is "Charge" (price 10), 8 full.
std::string MoverTypes()
{
    std::map<int, std::string> words = {{14, "200"}, {38, "0"}};
    for (int w = 31; w <= 37; ++w)
        words[w] = "40";
    std::string s = "class 1 6\n";
    s += "record \"Mover\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Mover", words);
    words[38] = "26";
    words[50] = "\"Charge\"";
    words[52] = "8";
    s += "record \"Refiller\"\n" + ParTypeWords(0x8C00101, 60, "Meshes\\Refiller", words);
    s += "record \"Charge\"\n" + ParTypeWords(0x201, 24, "Meshes\\Charge", {{4, "10"}, {21, "1"}});
    return s;
}

class UnitsAndBuildings : public BuildingTest
{
protected:
    std::string ExtraClasses() const override { return MoverTypes(); }
    void SetUp() override
    {
        BuildingTest::SetUp();
        OpenAllEdges(0, 0, 64, 64, 0);
        UpdateRegions(0, 0, 64, 64, 0);
        ResetPathBudgets();
        GetSessionTables().tickCounter = 100 << 6; // daytime
        firstPart->money = 100000;
        first->unitsLimitEnabled = 0;
        scripts = new FakeUnitScripts(true);
        BuildOrderDescriptors();
        // The unit script's move order (7): drive to the cell.
        FakeScriptProgram program;
        program.events[7] = [](CGameObject* owner, const std::vector<uint32_t>& args) -> uint32_t {
            auto* unit = dynamic_cast<CScriptedActive*>(owner);
            if (!unit || args.size() < 3)
                return 0;
            unit->SetCommandAt(2, int32_t(args[0]), int32_t(args[1]), int32_t(args[2]));
            return 1;
        };
        module = scripts->AddModule(1, program, ScriptKindForClass(0xC00101, false, false));
    }
    void TearDown() override
    {
        for (CGameObject* unit : units) {
            if (unit->flags & kGameObjectOnMap)
                unit->RemoveFromMap(1);
            unit->Release();
        }
        units.clear();
        ClearAllRegions();
        BuildingTest::TearDown();
        delete scripts;
    }

    // A civil design of the chassis, made in `ticks` for `price`.
    int32_t Design(const char* chassis, int32_t ticks, int32_t price)
    {
        CUnitDesign design;
        design.number = 1;
        design.chassis = ParDatabase().FindId(chassis);
        design.scriptIdentity[0] = 0x5C;
        design.scriptIdentity[15] = 1;
        design.further[0] = 0x21;
        design.further[1] = ticks;
        design.further[2] = price;
        first->GetTechnology()->designLists[CPlayerTechnology::kCivilDesigns].designs.push_back(design);
        return design.number;
    }

    void Tick()
    {
        ++GetSessionTables().tickCounter;
        AdvancePathBudgets();
    }

    static int32_t CellX(const CGameObject* o) { return o->position.x >> 8; }
    static int32_t CellY(const CGameObject* o) { return o->position.y >> 8; }
    static int32_t Occupancy(int32_t x, int32_t y) { return CellOccupancy(CellGrid.Get(x, y), 0); }

    FakeUnitScripts* scripts = nullptr;
    CScriptModule* module = nullptr;
    std::vector<CGameObject*> units;
};

// A factory without a door: its inner exit on its own cell, its outer exit on the cell south of it, just outside
// its one cell of footprint.
TEST_F(UnitsAndBuildings, AFactorysUnitsDriveOutOneAfterTheOther)
{
    const int32_t design = Design("Mover", 10, 50);
    CBuilding* factory = Place("Factory", firstPart, 20, 20);
    CMesh* mesh = GiveMesh(*factory, 1, 1, 0, {{46, CPoint3{0, 0, 0}}, {47, CPoint3{0, 256, 0}}});
    for (uint32_t& quarter : mesh->footprint)
        quarter = 0x8000; // row 0, column 0: the own cell
    factory->ApplyFootprint(4);
    ASSERT_EQ(Occupancy(20, 20), 4);
    factory->destinationPoint = CPoint3{20, 26, 0};
    for (int i = 0; i < 3; ++i)
        factory->EditProductionQueue(design, 1);

    // Where each unit stood when the factory let it go, and whether it was still inside then.
    std::vector<CPoint3> leftAt;
    CGameObject* passing = nullptr;
    for (int tick = 0; tick < 3000 && !(factory->workState == 0 && !factory->producedObject && units.size() == 3);
         ++tick) {
        Tick();
        factory->FactoryRoutine();
        if (factory->producedObject && factory->producedObject != passing) {
            passing = factory->producedObject;
            ASSERT_EQ(std::count(units.begin(), units.end(), passing), 0);
            passing->AddRef();
            units.push_back(passing);
        }
        for (CGameObject* unit : units)
            static_cast<CVehicle*>(unit)->Update();
        if (passing && factory->producedObject != passing) {
            leftAt.push_back(CPoint3{uint16_t(CellX(passing)), uint16_t(CellY(passing)), 0});
            passing = nullptr;
        }
    }
    ASSERT_EQ(units.size(), 3u) << "workState " << factory->workState;
    ASSERT_EQ(leftAt.size(), 3u) << "each unit was let go";
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(leftAt[i].x, 20);
        EXPECT_EQ(leftAt[i].y, 21) << "on the outer exit cell";
        auto* unit = static_cast<CVehicle*>(units[i]);
        EXPECT_EQ(unit->flags & kVehicleInBuilding, 0u) << "out of the building";
        EXPECT_NE(unit->flags & kGameObjectOnMap, 0u);
    }
    EXPECT_EQ(factory->workState, 0u) << "idle after the third";
    EXPECT_EQ(factory->productionQueue.GetSize(), 0);
    EXPECT_EQ(factory->producedObject, nullptr);
}

// A flier sent to re-arm lands on a supply centre, waits while the centre is switched off, is served (its stock
// bought from the centre owner's money) once it is on, and is free to go again.
TEST_F(UnitsAndBuildings, AFlierIsServedAtASupplyCentre)
{
    CBuilding* centre = Place("Supply", firstPart, 20, 20);
    CMesh* mesh = GiveMesh(*centre, 1, 1, 0); // no exit point: the exit is the centre's own cell
    for (uint32_t& quarter : mesh->footprint)
        quarter = 0x8000; // row 0, column 0: the own cell
    centre->active = 0;
    centre->position.z = uint16_t(HeightGrid.Get(20, 20)); // standing on the ground: its exit is there too
    auto* flier = dynamic_cast<CVehicle*>(CreateObjectOfType(ParDatabase().FindId("Refiller"), firstPart, true));
    ASSERT_NE(flier, nullptr);
    units.push_back(flier);
    flier->SetScript(module);
    ASSERT_EQ(flier->MoveToCell(20, 20, 0, 0, 1), 1);
    centre->ApplyFootprint(4); // the flier came in over it
    static_cast<CVehicle8C00101*>(flier)->load = 0; // used up
    ASSERT_EQ(GetVehicleStock(*flier), 0);

    flier->SetCommand(12);
    ASSERT_EQ(flier->GetState(), 4) << "it lands on the centre's exit";
    for (int i = 0; i < 1000 && flier->GetState() == 4; ++i)
        flier->Update();
    ASSERT_EQ(flier->GetState(), 6) << "docked";
    for (int i = 0; i < 100; ++i)
        flier->Update();
    EXPECT_EQ(flier->GetState(), 6) << "a centre switched off keeps it waiting";
    EXPECT_EQ(GetVehicleStock(*flier), 0);

    const int32_t money = firstPart->GetMoney();
    centre->active = 1;
    for (int i = 0; i < 100 && flier->GetState() == 6; ++i)
        flier->Update();
    EXPECT_EQ(flier->GetState(), 0) << "served and free to go";
    EXPECT_EQ(GetVehicleStock(*flier), 8) << "its stock is full";
    EXPECT_EQ(firstPart->GetMoney(), money - 8 * 10);
}

// A vehicle whose goal is a teleport's cell walks in through its exit, is handed to the linked teleport and walks
// out of that one's exit, the building's rule leading each step.
TEST_F(UnitsAndBuildings, AVehicleWalksThroughALinkedTeleport)
{
    std::vector<CBuilding*> gates;
    for (int x : {20, 40}) {
        CBuilding* gate = Place("Teleport", firstPart, x, 20);
        CMesh* mesh = GiveMesh(*gate, 1, 1, 0, {{46, CPoint3{0, 0, 0}}, {47, CPoint3{0, 256, 0}}});
        for (uint32_t& quarter : mesh->footprint)
            quarter = 0x8000; // row 0, column 0: the own cell
        gate->ApplyFootprint(4);
        gate->active = 1;
        gates.push_back(gate);
    }
    gates[0]->SetLinkedBuilding(gates[1]);
    gates[1]->destinationPoint = CPoint3{40, 25, 0};

    auto* walker = dynamic_cast<CVehicle*>(CreateObjectOfType(ParDatabase().FindId("Mover"), firstPart, true));
    ASSERT_NE(walker, nullptr);
    units.push_back(walker);
    walker->SetScript(module);
    ASSERT_EQ(walker->MoveToCell(20, 23, 0, 0, 1), 1);
    walker->SetCommandAt(2, 20, 20, 0); // drive onto the teleport

    bool wasInside = false, cameOut = false;
    for (int tick = 0; tick < 2000 && !cameOut; ++tick) {
        Tick();
        walker->Update();
        for (CBuilding* gate : gates)
            gate->TransitRoutine();
        wasInside = wasInside || gates[0]->producedObject == walker;
        cameOut = wasInside && CellX(walker) == 40 && CellY(walker) == 21 && !(walker->flags & kVehicleInBuilding);
    }
    EXPECT_TRUE(wasInside) << "the first teleport took it in";
    EXPECT_TRUE(cameOut) << "at " << CellX(walker) << "," << CellY(walker) << " states " << gates[0]->workState
                         << "/" << gates[1]->workState;
    EXPECT_EQ(gates[0]->producedObject, nullptr);
    EXPECT_EQ(gates[1]->producedObject, nullptr);
}

} // namespace
