// Units and buildings in one game, on the real classes and a map that datakit made (its flat "Field" level read by
// the game's level reader): a factory's units drive out through its exit one after the other, a flier that lands
// on a supply centre is served there and flies on, a vehicle walks through linked teleports, a mission's object
// lines link their buildings, a building's busy weapon offers "Attack", and the order display shows a builder's
// site.
#include "buildings/building.h"
#include "fixtures/datakit_map_fixture.h"
#include "fixtures/level_fixture.h"
#include "fixtures/map_fixture.h"
#include "fixtures/placement_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "gameview/game_view_services.h"
#include "gameview/placement_view.h"
#include "objectclasses/weapon.h"
#include "objectclasses/weapon_state_services.h"
#include "objects/command_list.h"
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
#include "shell/mission_file.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/path_budget.h"
#include "vehicles/sapper_vehicle.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_stock_services.h"
#include "world/path_regions.h"
#include "world/placement.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_map_scenario_test {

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
    // "Hopper": a flier that cannot drive on any ground (terrain times 0 but for the air's).
    std::map<int, std::string> flier = {{14, "200"}, {37, "40"}, {38, "26"}};
    for (int w = 31; w <= 36; ++w)
        flier[w] = "0";
    s += "record \"Hopper\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Mover", flier);
    s += "record \"Charge\"\n" + ParTypeWords(0x201, 24, "Meshes\\Charge", {{4, "10"}, {21, "1"}});
    // "Turret": a building with the weapon "Blaster" in its first slot; "Dozer": a construction vehicle.
    s += "class 1 3\n";
    s += "record \"Turret\"\n" +
         ParTypeWords(0x10101, 82, "Meshes\\Turret", {{14, "500"}, {27, "1"}, {31, "18"}, {34, "\"Blaster\""}});
    s += "class 1 1\n";
    s += "record \"Blaster\"\n" + ParTypeWords(0x102, 37, "Meshes\\Blaster", {{16, "1"}, {26, "4"}});
    s += "class 1 7\n";
    s += "record \"Dozer\"\n" + ParTypeWords(0x2C00101, 82, "Meshes\\Dozer", {{14, "200"}});
    return s;
}

// Meshes whose footprint is one cell, as the buildings of a mission stand on the map.
CMesh* OneCellMesh(const char* name)
{
    CMesh* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    for (uint32_t& word : mesh->footprint)
        word = 0x8000u;
    return mesh;
}

class UnitsAndBuildings : public PlacementTest
{
protected:
    std::string ExtraClasses() const override { return MoverTypes(); }
    CWorld* NewWorld() override
    {
        UseTestOutputFolder();
        const std::string error = MountDatakitLevels(VANTREL_DATAKIT);
        EXPECT_EQ(error, "");
        return error.empty() ? LoadDatakitLevel("Field") : nullptr;
    }
    void SetUp() override
    {
        PlacementTest::SetUp();
        if (HasFatalFailure())
            return;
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
        PlacementTest::TearDown();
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

// A flier made in a factory leaves it through the same exit: the ground's terrain, which it cannot drive on, does
// not keep it inside (it did, and the factory waited for it for ever).
TEST_F(UnitsAndBuildings, AFactorysFlierLeavesThroughItsExit)
{
    const int32_t design = Design("Hopper", 10, 50);
    CBuilding* factory = Place("Factory", firstPart, 20, 20);
    CMesh* mesh = GiveMesh(*factory, 1, 1, 0, {{46, CPoint3{0, 0, 0}}, {47, CPoint3{0, 256, 0}}});
    for (uint32_t& quarter : mesh->footprint)
        quarter = 0x8000; // row 0, column 0: the own cell
    factory->ApplyFootprint(4);
    factory->destinationPoint = CPoint3{20, 26, 0};
    factory->EditProductionQueue(design, 1);

    CGameObject* flier = nullptr;
    bool let = false;
    for (int tick = 0; tick < 3000 && !let; ++tick) {
        Tick();
        factory->FactoryRoutine();
        if (factory->producedObject && !flier) {
            flier = factory->producedObject;
            flier->AddRef();
            units.push_back(flier);
        }
        if (flier)
            static_cast<CVehicle*>(flier)->Update();
        let = flier && factory->producedObject != flier;
    }
    ASSERT_NE(flier, nullptr) << "nothing was made";
    ASSERT_TRUE(static_cast<CVehicle*>(flier)->IsFlyer());
    ASSERT_TRUE(let) << "the factory still holds the flier; workState " << factory->workState;
    EXPECT_EQ(CellX(flier), 20);
    EXPECT_EQ(CellY(flier), 21) << "on the outer exit cell";
    EXPECT_EQ(flier->flags & kVehicleInBuilding, 0u) << "out of the building";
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
    centre->ApplyFootprint(4);                      // the flier came in over it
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

    flier->SetCommandAt(2, 30, 24, 0);
    for (int i = 0; i < 2000 && !(CellX(flier) == 30 && CellY(flier) == 24); ++i) {
        Tick();
        flier->Update();
    }
    EXPECT_EQ(CellX(flier), 30) << "it left the centre";
    EXPECT_EQ(CellY(flier), 24);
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
    EXPECT_TRUE(cameOut) << "at " << CellX(walker) << "," << CellY(walker) << " states " << gates[0]->workState << "/"
                         << gates[1]->workState;
    EXPECT_EQ(gates[0]->producedObject, nullptr);
    EXPECT_EQ(gates[1]->producedObject, nullptr);
}

// A mission on the sample level, read by the game's mission loader: its object lines make a power plant with its
// generator add-on (a second generator finds the plant full), three wall pieces linked in a row, and an
// accumulator, the kind the lines build complete, standing fully charged.
TEST_F(UnitsAndBuildings, AMissionsObjectLinesLinkTheirBuildings)
{
    CMesh::SetLoader(&OneCellMesh);
    const plat::Guid mission =
        WriteMissionOnDatakitLevel("Linked", "Field",
                                   {
                                       "30, 30, 0, 0, 0, 100, 0, 0, -1 Plant",
                                       "31, 30, 0, 0, 0, 100, 0, 0, -1, 30, 30, -1, -1 Generator",
                                       "29, 30, 0, 0, 0, 100, 0, 0, -1, 30, 30, -1, -1 Generator",
                                       "20, 40, 0, 0, 0, 100, 0, 0, -1, -1, -1, -1, -1 Wall",
                                       "21, 40, 0, 0, 0, 100, 0, 0, -1, 20, 40, -1, -1 Wall",
                                       "22, 40, 0, 0, 0, 100, 0, 0, -1, 21, 40, -1, -1 Wall",
                                       "40, 30, 0, 0, 0, 100, 0, 0, -1 Accu",
                                   });
    // The view lets go of the side's part on the world that the mission replaces.
    DestroyGameViewPlacement();
    placement = nullptr;
    SetGameViewCurrentPlayer(nullptr);
    // The sides stay through the change of world, as the sides of a game do.
    first->persistent = second->persistent = 1;
    ASSERT_EQ(LoadMission(mission, 15, 0, 0, -1), 1);
    world = GetSessionTables().worlds[0];
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->descriptor.levelGuid == DatakitLevelGuid("Field"));
    firstPart = first->GetWorldPlayer(0);
    auto at = [](int x, int y) {
        CMapObject* found = nullptr;
        GetObjectAtCell(x, y, 0, found);
        ReleaseRef(found); // the map holds it
        return dynamic_cast<CBuilding*>(found);
    };

    CBuilding* plant = at(30, 30);
    CBuilding* generator = at(31, 30);
    CBuilding* spare = at(29, 30);
    ASSERT_NE(plant, nullptr);
    ASSERT_NE(generator, nullptr);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(plant->GetPlayer(), firstPart);
    EXPECT_EQ(generator->hostBuilding, plant) << "the add-on joined its host";
    ASSERT_EQ(plant->addOns.GetSize(), 1);
    EXPECT_EQ(plant->addOns[0], generator);
    EXPECT_EQ(spare->hostBuilding, nullptr) << "the host takes one";

    CBuilding* walls[3] = {at(20, 40), at(21, 40), at(22, 40)};
    for (CBuilding* wall : walls)
        ASSERT_NE(wall, nullptr);
    auto linked = [](CBuilding* a, CBuilding* b) { return a->linkObjects[0] == b || a->linkObjects[1] == b; };
    EXPECT_TRUE(linked(walls[0], walls[1]));
    EXPECT_TRUE(linked(walls[1], walls[0]));
    EXPECT_TRUE(linked(walls[1], walls[2]));
    EXPECT_TRUE(linked(walls[2], walls[1]));
    EXPECT_FALSE(linked(walls[0], walls[2]));

    CBuilding* accu = at(40, 30);
    ASSERT_NE(accu, nullptr);
    EXPECT_GT(accu->energyCapacity, 0);
    EXPECT_EQ(accu->storedEnergy, accu->energyCapacity) << "built complete";
}

// The command panel of a building offers "Attack" while its weapon is busy, and not while the weapon is out of
// ammunition.
TEST_F(UnitsAndBuildings, ABusyWeaponOffersAttack)
{
    CBuilding* turret = Place("Turret", firstPart, 30, 30);
    auto* weapon = dynamic_cast<CWeapon*>(turret->equipment[0]);
    ASSERT_NE(weapon, nullptr) << "the type's weapon is mounted";
    auto offersAttack = [&] {
        CCommandList list;
        turret->BuildCommandList(list);
        return list.Find(8) >= 0;
    };
    weapon->state = kWeaponOutOfAmmo;
    EXPECT_FALSE(offersAttack());
    EXPECT_FALSE(HasBusyWeapon(*turret));
    for (uint8_t state : {kWeaponSearching, kWeaponAiming}) {
        weapon->state = state;
        EXPECT_TRUE(offersAttack()) << int(state);
        EXPECT_TRUE(HasBusyWeapon(*turret)) << int(state);
    }
}

// The order display of a selected construction vehicle shows the site it is to build until the site stands.
TEST_F(UnitsAndBuildings, TheOrderDisplayShowsABuildersSite)
{
    CMesh::SetLoader(&OneCellMesh);
    auto* builder = new CBuilderVehicle;
    builder->flags |= kGameObjectInitialized | kGameObjectInPlay;
    ASSERT_TRUE(builder->InitFromType(ParDatabase().FindId("Dozer")));
    builder->SetPlayer(firstPart);
    builder->position = CPoint3{10 * 256 + 128, 10 * 256 + 128, 2048};
    COrder* build = COrder::COrderWithCode(28);
    build->args[0] = 30;
    build->args[1] = 30;
    build->typeId = ParDatabase().FindId("Factory");
    builder->currentOrder = build; // the builder holds the order's reference
    builder->mode = kBuildBuilding;
    CBuilding* site = Make("Factory", firstPart);
    site->AddRef();
    builder->site = site;
    CObjectArray selection;
    selection.Add(builder);
    SelectObjects(selection);
    ASSERT_EQ(placement->GetOrderRecords().size(), 1u);
    EXPECT_EQ(DumpMarks(29, 29, 32, 31, 0), ".b.\n"
                                            ".9.\n")
        << "the site and its front";
    site->CMapObject::MoveToCell(30, 30, 0, 64, 1);
    placement->ApplyOrderDisplayChanges(placement->RefreshOrderDisplay());
    EXPECT_EQ(DumpMarks(29, 29, 32, 31, 0), "...\n"
                                            "...\n")
        << "the site stands: the vehicle works on it";
    CObjectArray none;
    SelectObjects(none);
    site->RemoveFromMap(1);
    builder->Release();
}

} // namespace

#endif
