// Platoons: joining and leaving, leaders and merges, dissolving, orders through the platoon script, names,
// the saved form, the platoon move with its one shared search, formation operations, the member protocol and
// what scripts ask of a platoon and its members.
#include "buildings/building.h"
#include "buildings/building_services.h"
#include "fixtures/active_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/par_fixture.h"
#include "fixtures/path_map_fixture.h"
#include "fixtures/script_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "foundation/archive.h"
#include "foundation/string.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "objects/map_cells.h"
#include "objects/mode_table.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "script/script_image.h"
#include "script/script_module.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/path_budget.h"
#include "vehicles/platoon.h"
#include "vehicles/step_tables.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/path_search.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace platoon_test {

// A member stand-in that writes down the moves it is given and can be told it is moving.
class CMemberStandIn : public CTestActive
{
public:
    CMemberStandIn() : CTestActive(kVehicleClassId) {}
    void MoveTo(int32_t x, int32_t y, int32_t z) override { moves.push_back({x, y, z}); }
    int32_t IsMoving() override { return moving ? 1 : 0; }
    int32_t GetWeaponCount() override { return weapons; }
    // The fixed 7 tells a forwarded call from the platoon's own answer: the member table test
    // expects 7 for a valid index and 0 for the whole platoon or an index out of range.
    int32_t GetWeaponStateOf(int32_t) override { return 7; }
    CGameObject* GetLastAttacker() override { return attacker; }
    int32_t IsWaiting() override { return waiting ? 1 : 0; }
    // The target is dropped and just the weapon and the value are kept, so a test sees how a
    // member was told to fire but not at whom.
    void FireAt(int32_t weapon, CGameObject*, int32_t value) override { fired.push_back({weapon, value}); }
    // The usable range of the owner's world, as vehicles answer it.
    int32_t GetLevelLeft() override { return World() ? World()->left + World()->border + 1 : 0; }
    int32_t GetLevelTop() override { return World() ? World()->top + World()->border + 1 : 0; }
    // All four limits lie inside the border and are themselves usable cells: a place beyond the
    // right limit is held to exactly this value. Without a player there is no world, and each side
    // answers 0.
    int32_t GetLevelRight() override { return World() ? World()->right - World()->border - 1 : 0; }
    int32_t GetLevelBottom() override { return World() ? World()->bottom - World()->border - 1 : 0; }
    // Null as long as no player is set; the four level methods test for that before they read the
    // world's edges.
    CWorld* World() { return player ? player->GetWorld() : nullptr; }

    // One entry of {x, y, z} per call in the order the calls came, in cells, so back() is the
    // latest order and an empty list means the member was left alone.
    std::vector<std::vector<int32_t>> moves;
    std::vector<std::vector<int32_t>> fired;
    bool moving = false;
    bool waiting = false;
    int32_t weapons = 0;
    CGameObject* attacker = nullptr;
};

// Takes cell coordinates, so a caller with a world position shifts it right by 8 first.
int32_t Occupancy(int32_t x, int32_t y)
{
    return CellOccupancy(CellGrid.Get(x, y), 0);
}

class Platoons : public ActiveTest
{
protected:
    // The records must carry the very names that the tests later look up with FindId; the helpers
    // pass that id straight on to InitFromType and check its answer.
    std::string ExtraTypes() const override
    {
        std::string text = "class 1 5\n";
        // Terrain times (words 31 to 37) 8, 9, 10, 11, class 4 and 5 by kind, 0; movement word 38.
        auto type = [&](const char* name, int movement, int class4, int class5) {
            // Word 14 is the hit points: two rovers of 200 give the maximum of 400 that the status
            // test expects. A terrain time of 0 closes that class to the type, as class 4 is
            // closed to the rover.
            std::map<int, std::string> words = {{14, "200"},
                                                {31, "8"},
                                                {32, "9"},
                                                {33, "10"},
                                                {34, "11"},
                                                {35, std::to_string(class4)},
                                                {36, std::to_string(class5)},
                                                {37, "0"},
                                                {38, std::to_string(movement)}};
            text += std::string("record \"") + name + "\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Rover", words);
        };
        // Rover and amphibian can share a platoon, while ship and helicopter are refused by a
        // ground platoon. The amphibian's times for class 4 and 5 (12 and 6) differ from the
        // rover's (0 and 5), so a test can tell whose time the platoon took.
        type("Rover", 0, 0, 5);
        type("Amphibian", 8, 12, 6);
        type("Ship", 16, 0, 0);
        type("Heli", 24, 0, 0);
        text += "class 3 1\nrecord \"Gate\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Gate", {{14, "500"}, {31, "16"}});
        // Two platoon types with equal words. They differ in name alone, which lets the names test
        // give one of them a translation and leave the other without.
        text += "class 2 5\nrecord \"Squad\"\n" + ParTypeWords(0x20101, 49, "Meshes\\Rover", {}) + "record \"Wing\"\n" +
                ParTypeWords(0x20101, 49, "Meshes\\Rover", {});
        return text;
    }
    void SetUp() override
    {
        ActiveTest::SetUp();
        BuildOrderDescriptors();
        // The budgets are shared state outside the fixture. Starting afresh keeps searches made by
        // an earlier test from changing which searches this one may run.
        ResetPathBudgets();
        // 100 << 6 is 6400, and the tests that advance time count up from there.
        GetSessionTables().tickCounter = 100 << 6; // daytime
    }
    // Platoons are released first, then their members, then the shared map and script state, and
    // the base fixture comes last. A test that builds objects outside the two lists has to clean
    // them up itself.
    void TearDown() override
    {
        // A platoon that dissolved during the test is still in this list, and its reference is
        // what lets the test read its flags and tick it afterwards.
        for (CPlatoon* p : platoons)
            p->Release();
        platoons.clear();
        for (CActive* v : units) {
            if (v->flags & kGameObjectOnMap)
                v->RemoveFromMap(1);
            v->Release();
        }
        units.clear();
        ClearAllRegions();
        UnmountScriptFiles();
        ActiveTest::TearDown();
    }

    // Sets the initialised and in-play flags directly instead of calling Init, so the platoon has
    // no type or name until a test calls Init itself. The platoon is not added to the player's own
    // list here either; the owner test does that explicitly.
    CPlatoon* Platoon(CWorldPlayer* owner = nullptr)
    {
        auto* p = new CPlatoon;
        p->flags |= kGameObjectInitialized | kGameObjectInPlay;
        p->SetPlayer(owner ? owner : firstPart);
        platoons.push_back(p);
        return p;
    }
    CMemberStandIn* StandIn(const char* type, int32_t x, int32_t y, CWorldPlayer* owner = nullptr)
    {
        auto* v = new CMemberStandIn;
        v->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(v->InitFromType(ParDatabase().FindId(type))) << type;
        v->SetPlayer(owner ? owner : firstPart);
        // The centre of the cell: cell 10 becomes 10 * 256 + 128 = 2688, and 2688 >> 8 gives 10
        // again. The position has 16 bits, so cells above 255 would wrap.
        v->position.x = uint16_t(x * 256 + 128);
        v->position.y = uint16_t(y * 256 + 128);
        units.push_back(v);
        return v;
    }
    // Makes a real vehicle and puts it on the map, so it takes up its cell in the grid and drives
    // when updated.
    CVehicle* Vehicle(int32_t x, int32_t y, const char* type = "Rover")
    {
        auto* v = new CVehicle();
        EXPECT_TRUE(v->InitFromType(ParDatabase().FindId(type)));
        v->SetPlayer(firstPart);
        // The answer must be 1, so a cell that cannot take the vehicle is reported here and not as
        // a puzzling result later in the test. The player is set before the placing, and the
        // in-play flag after it.
        EXPECT_EQ(v->MoveToCell(x, y, 0, 0x40, 1), 1);
        v->flags |= kGameObjectInitialized | kGameObjectInPlay;
        units.push_back(v);
        return v;
    }
    // Opens the whole 64 by 64 area, draws the rows over its top left corner and then updates the
    // regions. The regions come last because they have to match the walls just drawn. An empty
    // list leaves the area open everywhere.
    void Map(const std::vector<std::string>& rows)
    {
        OpenAllEdges(0, 0, 64, 64, 0);
        if (!rows.empty())
            DrawPathMap(0, 0, rows);
        UpdateRegions(0, 0, 64, 64, 0);
    }
    // One step of the game for a single platoon: time, search budgets, vehicles, then the platoon,
    // which therefore already sees what its members did in this tick. Calling it for two platoons
    // would advance time twice, so the test with ten platoons has its own loop.
    void Tick(CPlatoon* platoon)
    {
        ++GetSessionTables().tickCounter;
        AdvancePathBudgets();
        for (CActive* v : units)
            if (auto* vehicle = dynamic_cast<CVehicle*>(v))
                vehicle->Update();
        platoon->Tick(0);
    }
    // The offsets in member order, so one comparison covers both the shape and who stands where in
    // the list. The leader's entry is {0, 0} until SwapMembers reorders the list.
    static std::vector<std::pair<int, int>> Offsets(const CPlatoon& p)
    {
        std::vector<std::pair<int, int>> out;
        for (const PlatoonMember& m : p.members)
            out.emplace_back(m.offset[0], m.offset[1]);
        return out;
    }

    std::vector<CPlatoon*> platoons;
    std::vector<CActive*> units;
};

// Joining, leaving and the leader.

TEST_F(Platoons, TheFirstMemberLeadsAndFixesTheKind)
{
    CPlatoon* p = Platoon();
    EXPECT_EQ(p->GetPlatoonType(), 0);
    // No member, no current one: the index is -1 and becomes 0 with the first join.
    EXPECT_EQ(p->currentIndex, -1);
    CMemberStandIn* lead = StandIn("Rover", 10, 12);
    ASSERT_EQ(lead->SetPlatoon(p, 1), 1);
    EXPECT_EQ(p->GetCurrentUnit(), lead);
    EXPECT_EQ(p->currentIndex, 0);
    EXPECT_EQ(Offsets(*p), (std::vector<std::pair<int, int>>{{0, 0}}));
    // The first member gives the platoon its place: target and waypoint both start on the leader's
    // cell (10, 12), so a platoon that has not been ordered anywhere counts as being at its goal.
    EXPECT_EQ(p->target[0], 10);
    EXPECT_EQ(p->waypoint[1], 12);
    EXPECT_TRUE(lead->flags & kVehicleInPlatoon);
    EXPECT_EQ(p->GetPlatoonType(), int32_t(kPlatoonGround));

    struct Case
    {
        const char* type;
        int joined;
    } cases[] = {{"Amphibian", 1}, {"Ship", 0}, {"Heli", 0}, {"Rover", 1}};
    for (const Case& c : cases) {
        CMemberStandIn* v = StandIn(c.type, 12, 11);
        EXPECT_EQ(v->SetPlatoon(p, 1), c.joined) << c.type;
        EXPECT_EQ(v->GetPlatoon(), c.joined ? p : nullptr) << c.type;
    }
    // The amphibian and the second rover both joined from (12, 11) with the leader at (10, 12): 12
    // - 10 = 2 and 11 - 12 = -1. Joining records where a member stands and does not spread members
    // out, so equal offsets are allowed. The refused ship and helicopter leave no entry.
    EXPECT_EQ(Offsets(*p), (std::vector<std::pair<int, int>>{{0, 0}, {2, -1}, {2, -1}}));
    // The smallest times of the members; class 4 is closed because the rover cannot enter it.
    EXPECT_EQ(p->terrainTimes[0], 8u);
    EXPECT_EQ(p->terrainTimes[4], 0u);
    // The smaller of the rover's 5 and the amphibian's 6.
    EXPECT_EQ(p->terrainTimes[5], 5u);
    // Member 1 is the amphibian, the first of the four cases and one that joined. The platoon's
    // class 4 is 0, so the amphibian gets its own 12 back, while class 5 is open and stays at the
    // shared 5.
    const uint32_t* times = p->GetTerrainTimesFor(p->members[1].unit);
    EXPECT_EQ(times[4], 12u) << "a closed class 4 or 5 falls back to the member's own time";
    EXPECT_EQ(times[5], 5u);

    CMemberStandIn* busy = StandIn("Rover", 14, 14);
    busy->moving = true;
    EXPECT_EQ(busy->SetPlatoon(p, 1), 0) << "a moving vehicle cannot join";
    EXPECT_EQ(p->GetUnitCount(), 3);
}

TEST_F(Platoons, RemovingTheLeaderRebasesTheFormation)
{
    CPlatoon* p = Platoon();
    CMemberStandIn* a = StandIn("Rover", 10, 10);
    CMemberStandIn* b = StandIn("Rover", 12, 10);
    CMemberStandIn* c = StandIn("Rover", 10, 13);
    for (CActive* v : {a, b, c})
        v->SetPlatoon(p, 1);
    p->RemoveUnit(a, 0, 0, 0);
    EXPECT_EQ(a->GetPlatoon(), nullptr);
    EXPECT_FALSE(a->flags & kVehicleInPlatoon);
    ASSERT_EQ(p->GetUnitCount(), 2);
    EXPECT_EQ(p->GetCurrentUnit(), b);
    // The next member in the list takes over. The new leader stands at (12, 10) and the other
    // member at (10, 13), so the latter's offset becomes (10 - 12, 13 - 10) = (-2, 3).
    EXPECT_EQ(Offsets(*p), (std::vector<std::pair<int, int>>{{0, 0}, {-2, 3}}));

    // A moving member stays unless forced; with defer it leaves on the first tick it stands.
    c->moving = true;
    // The answer is 0 although the request was noted: it tells whether the member left now, not
    // whether it will. The flag on the member carries the request to a later tick.
    EXPECT_EQ(p->RemoveUnit(c, 0, 0, 1), 0);
    EXPECT_EQ(p->GetUnitCount(), 2);
    EXPECT_TRUE(p->members[1].memberFlags & kMemberLeaveWhenStopped);
    p->Tick(0);
    EXPECT_EQ(p->GetUnitCount(), 2);
    c->moving = false;
    p->Tick(0);
    EXPECT_EQ(p->GetUnitCount(), 1);
    EXPECT_EQ(c->GetPlatoon(), nullptr);

    // MakeLeader keeps the shape, SwapMembers does not re-base.
    CMemberStandIn* d = StandIn("Rover", 15, 10);
    // The member that is left stands at (12, 10), so the new one at (15, 10) joins with offset (3,
    // 0).
    d->SetPlatoon(p, 1);
    p->MakeLeader(1);
    EXPECT_EQ(p->GetCurrentUnit(), d);
    // The new leader moves to slot 0 and its offset is subtracted from both members: (3, 0)
    // becomes (0, 0) and the old leader's (0, 0) becomes (-3, 0).
    EXPECT_EQ(Offsets(*p), (std::vector<std::pair<int, int>>{{0, 0}, {-3, 0}}));
    p->SwapMembers(0, 1);
    // The two entries trade slots and take their offsets along. Slot 0 now holds a current unit
    // with offset (-3, 0), so code after a swap must not assume that the leader's offset is zero.
    EXPECT_EQ(Offsets(*p), (std::vector<std::pair<int, int>>{{-3, 0}, {0, 0}}));
    p->SwapMembers(0, 2);
    EXPECT_EQ(p->GetCurrentUnit(), b) << "an index out of range changes nothing";
}

TEST_F(Platoons, HumanPlatoonsDissolveWhenEmptiedAndComputerOnesStay)
{
    CPlatoon* human = Platoon();
    CMemberStandIn* a = StandIn("Rover", 10, 10);
    a->SetPlatoon(human, 1);
    // Drops notices from before, so the comparison below fails on one notice too many as well as
    // on a missing one.
    firstPart->talksPlayed.clear();
    // Taking a vehicle off the map also takes it out of its platoon; no separate call to leave is
    // made here.
    a->RemoveFromMap(0);
    EXPECT_EQ(human->GetUnitCount(), 0);
    EXPECT_FALSE(human->flags & kGameObjectInPlay);
    EXPECT_EQ(firstPart->talksPlayed, std::vector<int32_t>{12}) << "the notice of an emptied platoon";
    // Tick answers 1 while the platoon goes on and 0 when it is finished. The in-play flag has
    // already fallen when the last member left; the tick comes after that.
    EXPECT_EQ(human->Tick(0), 0) << "its next tick dissolves it";

    // Whether an emptied platoon goes or stays depends on the kind of its player, so the kind is
    // set before the platoon is made.
    second->kind = 2; // a computer player
    CPlatoon* computer = Platoon(secondPart);
    CMemberStandIn* b = StandIn("Heli", 10, 10, secondPart);
    b->SetPlatoon(computer, 1);
    // Raised by hand to show that the mark of an order does not outlast the members, while the
    // kind bit does.
    computer->platoonFlags |= kPlatoonOrdered;
    computer->RemoveUnit(b, 1, 1, 0);
    EXPECT_TRUE(computer->flags & kGameObjectInPlay);
    EXPECT_EQ(computer->Tick(0), 1);
    EXPECT_EQ(computer->GetPlatoonType(), int32_t(kPlatoonAir)) << "the kind bit stays";
    EXPECT_FALSE(computer->platoonFlags & kPlatoonOrdered);
    // An empty platoon answers its target cell for its position and its cell.
    computer->MoveTo(20, 30, 0);
    EXPECT_EQ(computer->GetX(), 20 * 256 + 128);
    EXPECT_EQ(computer->GetPlatoonCellY(), 30);
    EXPECT_EQ(computer->GetDistanceTo(20, 30), 0);
}

TEST_F(Platoons, MergingMovesStandingMembersAndDissolvesTheOld)
{
    CPlatoon* from = Platoon();
    CPlatoon* into = Platoon();
    CMemberStandIn* a = StandIn("Rover", 10, 10);
    CMemberStandIn* b = StandIn("Rover", 11, 10);
    a->SetPlatoon(from, 1);
    b->SetPlatoon(from, 1);
    EXPECT_EQ(from->SetPlatoon(nullptr, 1), 0);
    EXPECT_EQ(from->SetPlatoon(from, 1), 0);
    EXPECT_EQ(from->GetUnitCount(), 2) << "a merge into none or itself changes nothing";
    // Set between joining and merging on purpose: a moving vehicle could not have joined in the
    // first place, and here it has to be one that cannot change platoons yet.
    b->moving = true;
    EXPECT_EQ(from->SetPlatoon(into, 1), 1);
    EXPECT_EQ(a->GetPlatoon(), into);
    EXPECT_EQ(b->GetPlatoon(), from) << "a moving member stays behind";
    // Out of play although it still has a member: the merge ends the old platoon at once, and
    // ticks run it down afterwards.
    EXPECT_FALSE(from->flags & kGameObjectInPlay);
    EXPECT_EQ(from->Tick(0), 1) << "the moving member keeps it alive";
    b->moving = false;
    // One tick does both: the member, now standing, is let go, and the platoon without members
    // answers 0.
    EXPECT_EQ(from->Tick(0), 0);
    EXPECT_EQ(b->GetPlatoon(), nullptr);
}

// Orders, script and names.

TEST_F(Platoons, OrdersRunThroughThePlatoonScript)
{
    FakeUnitScripts scripts;
    FakeScriptProgram program;
    // Event 44 is the one that answers 1, so order 44 is handled and stays current, while order 7
    // finds no handler, gets 0 and is finished at once.
    program.events[44] = [](CGameObject*, const std::vector<uint32_t>&) { return 1u; };
    uint8_t guid[16];
    GetBuiltInPlatoonScriptGuid(false, guid);
    EXPECT_EQ(guid[14], 0);
    EXPECT_EQ(guid[15], 9);
    // Registered under the same guid that AttachScript looks up for a human platoon, so the module
    // has to be in place before the script is attached.
    scripts.AddModuleWithGuid(guid, program, kScriptKindPlatoon);
    CPlatoon* p = Platoon();
    p->AttachScript(0);
    ASSERT_NE(p->script, nullptr);
    // Attaching runs one event of the script, before an order has been given.
    EXPECT_EQ(scripts.CallKeys(p), std::vector<std::string>{"e3"});

    COrder* wrong = COrder::COrderWithCode(125);
    EXPECT_EQ(p->ExecuteOrder(wrong), 0);
    EXPECT_EQ(p->currentOrder, nullptr);
    wrong->Release();

    COrder* lights = COrder::COrderWithCode(44);
    lights->args[0] = 2;
    EXPECT_EQ(p->ExecuteOrder(lights), 1);
    EXPECT_EQ(p->currentOrder, lights) << "a handled order stays current";
    // The order's argument reaches the script's event as its parameter.
    EXPECT_EQ(scripts.calls.back().args, std::vector<uint32_t>{2});
    // A handled order does not finish by itself when the event returns; it stays current until it
    // is ended.
    p->EndCurrentOrder(0);
    EXPECT_EQ(p->currentOrder, nullptr);
    COrder* unhandled = COrder::COrderWithCode(7);
    EXPECT_EQ(p->ExecuteOrder(unhandled), 0);
    EXPECT_EQ(p->currentOrder, nullptr) << "a 0 answer finishes the order at once";
    // The test made these orders and holds its own references, which it gives back whether or not
    // the platoon took the order.
    lights->Release();
    unhandled->Release();

    // The computer script differs in its last two bytes; a missing module leaves no script.
    uint8_t computer[16];
    GetBuiltInPlatoonScriptGuid(true, computer);
    EXPECT_EQ(computer[14], 1);
    EXPECT_EQ(std::memcmp(guid, computer, 14), 0);
    // No module is registered under the computer guid. Attaching drops the script that was running
    // even though no new one is found, unlike ChangeScript, which keeps the old script when it
    // refuses.
    p->AttachScript(1);
    EXPECT_EQ(p->script, nullptr);
}

TEST_F(Platoons, ChangeScriptTakesOnlyAPlatoonScript)
{
    FakeUnitScripts scripts;
    CScriptModule* running = scripts.AddModule(1, FakeScriptProgram(), kScriptKindPlatoon);
    CScriptModule* other = scripts.AddModule(2, FakeScriptProgram(), kScriptKindPlatoon);
    // Two things have to fit before a script is accepted: the kind given with the mounted file and
    // the kind of the module itself. This one is wrong in both, the next one in the module alone.
    CScriptModule* unitKind = scripts.AddModule(3, FakeScriptProgram(), 10);
    CScriptModule* lying = scripts.AddModule(4, FakeScriptProgram(), 10);
    MountScriptFile("Scripts\\Platoons\\a.eco", running->GetGuid(), CScriptImage(), 11);
    MountScriptFile("Scripts\\Platoons\\b.eco", other->GetGuid(), CScriptImage(), 11);
    MountScriptFile("Scripts\\Units\\c.eco", unitKind->GetGuid(), CScriptImage(), 10);
    MountScriptFile("Scripts\\Platoons\\d.eco", lying->GetGuid(), CScriptImage(), 11);
    CPlatoon* p = Platoon();
    ASSERT_EQ(p->ChangeScript(running->GetGuid()), 1);
    // The refusals come in a row while a valid script runs, so the comparison after them shows
    // that none of them replaced it.
    const uint8_t zero[16] = {};
    EXPECT_EQ(p->ChangeScript(zero), 0);
    EXPECT_EQ(p->ChangeScript(unitKind->GetGuid()), 0);
    EXPECT_EQ(p->ChangeScript(lying->GetGuid()), 0) << "a platoon file whose module is of another kind";
    // Changing to the script that already runs counts as success.
    EXPECT_EQ(p->ChangeScript(running->GetGuid()), 1);
    uint8_t guid[16];
    p->GetScriptGuid(guid);
    EXPECT_EQ(std::memcmp(guid, running->GetGuid(), 16), 0) << "the running script stays";
    EXPECT_EQ(p->ChangeScript(other->GetGuid()), 1);
    p->GetScriptGuid(guid);
    EXPECT_EQ(std::memcmp(guid, other->GetGuid(), 16), 0);
}

TEST_F(Platoons, DisplayNamesCountFromTwo)
{
    // The key is the word translate followed by the name of the type's record.
    TheTranslationMap().Set("translateSquad", CString("Squad"));
    CPlatoon* p = Platoon();
    const int32_t squad = ParDatabase().FindId("Squad");
    ASSERT_EQ(p->Init(squad, 0), 1);
    EXPECT_EQ(p->platoonFlags, uint32_t(kPlatoonInitialised));
    struct Case
    {
        // The number counts from 0, and the first platoon gets no suffix: 0 gives "Squad", 1 gives
        // "Squad 2". A platoon without a number has -1 and also shows the plain name.
        int32_t number;
        const char* name;
    } cases[] = {{-1, "Squad"}, {0, "Squad"}, {1, "Squad 2"}, {2, "Squad 3"}};
    for (const Case& c : cases) {
        p->SetTypeAndNumber(squad, c.number);
        CString name;
        p->GetDisplayName(name);
        EXPECT_STREQ(name.c_str(), c.name);
    }
    // The number is still the 2 of the last case and not the 5 passed here: an unknown type
    // refuses both values together.
    p->SetTypeAndNumber(0x7FFF0000, 5);
    EXPECT_EQ(p->number, 2) << "an unknown type changes nothing";
    // Number 4 would give a suffix of 5, but without a translation the whole name stays empty
    // instead of being just a number.
    p->SetTypeAndNumber(ParDatabase().FindId("Wing"), 4);
    CString name;
    p->GetDisplayName(name);
    EXPECT_STREQ(name.c_str(), "") << "no translation, no name";
}

TEST_F(Platoons, StatusTotalsReportsAndOwnerChange)
{
    CPlatoon* p = Platoon();
    CMemberStandIn* a = StandIn("Rover", 10, 10);
    CMemberStandIn* b = StandIn("Rover", 11, 10);
    a->SetPlatoon(p, 1);
    b->SetPlatoon(p, 1);
    // Both are below the maximum of 200 per rover, so the current total (50 + 100 = 150) and the
    // maximum (200 + 200 = 400) cannot be mistaken for each other.
    a->SetHitPoints(50);
    b->SetHitPoints(100);
    int32_t hp = 0, maxHp = 0, count = 0, ammo = 0;
    p->GetStatusTotals(hp, maxHp, count, ammo);
    EXPECT_EQ(hp, 150);
    EXPECT_EQ(maxHp, 400);
    EXPECT_EQ(count, 2);

    // The platoon must be in the first player's list for the change of owner to have something to
    // take out of it.
    firstPart->AddPlatoon(p);
    p->ChangePlayer(secondPart, 0);
    EXPECT_EQ(p->GetPlayer(), secondPart);
    EXPECT_EQ(a->GetPlayer(), secondPart);
    EXPECT_EQ(b->GetPlatoon(), p) << "members stay";
    // An absent list and an empty one both mean that the old owner has let go.
    EXPECT_TRUE(firstPart->platoons == nullptr || firstPart->platoons->GetSize() == 0);
    ASSERT_NE(secondPart->platoons, nullptr);
    EXPECT_EQ(secondPart->platoons->GetSize(), 1);
    // The change of owner put the platoon in this list, so it is taken out before TearDown
    // releases it.
    secondPart->RemovePlatoon(p);
}

// The saved form.

TEST_F(Platoons, TheSavedFormRoundTripsAndOldSavesHaveNoNumber)
{
    FakeUnitScripts scripts;
    CPlatoon* p = Platoon();
    ASSERT_EQ(p->Init(ParDatabase().FindId("Squad"), 0), 1);
    CVehicle* a = Vehicle(10, 10);
    CVehicle* b = Vehicle(12, 11);
    a->SetPlatoon(p, 1);
    b->SetPlatoon(p, 1);
    // The values set from here on differ from those the platoon got by itself, so a field that is
    // not saved, or is read in the wrong order, shows up in the comparisons.
    p->number = 3;
    p->path = MakePath({1, 1, 2}, kPathReachesGoal);
    p->target[0] = 40;
    p->waypoint[1] = 33;
    p->members[1].memberFlags = kMemberArrived | kMemberRetaken;
    p->members[1].savedOccupancy2 = 2;
    p->platoonFlags |= platoonKeepFormation;
    // The platoon's own form is under test; the side would bring the whole session into the archive.
    for (CActive* object : std::vector<CActive*>{p, a, b})
        object->player = nullptr;

    // Writes the object into the archive and reads it back as a new one, which the caller has to
    // release. The result is null if something other than a platoon comes back.
    auto load = [](MemoryArchive& archive, CPlatoon* from) {
        archive.Writer().WriteObject(from);
        CArchive& in = archive.Reader();
        CStreamable* loaded = nullptr;
        in.ReadObject(loaded, CPlatoon::kClassId);
        EXPECT_EQ(in.GetState(), 0);
        return dynamic_cast<CPlatoon*>(loaded);
    };
    // The test holds the copy alone, and the copy holds its members (their way back is not counted): they go
    // with it.
    auto drop = [](CPlatoon* copy) {
        EXPECT_EQ(copy->refCount, 1);
        for (const PlatoonMember& m : copy->members)
            EXPECT_EQ(m.unit->refCount, 1) << "the platoon's";
        copy->Release();
    };
    MemoryArchive first;
    CPlatoon* copy = load(first, p);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetUnitCount(), 2);
    // Membership is held on both sides, so the member's way back has to lead to the copy and not
    // to the platoon that was saved.
    EXPECT_EQ(copy->members[0].unit->GetPlatoon(), copy);
    EXPECT_EQ(copy->number, 3);
    EXPECT_EQ(copy->path, p->path);
    EXPECT_EQ(Offsets(*copy), Offsets(*p));
    EXPECT_EQ(copy->members[1].memberFlags, p->members[1].memberFlags);
    EXPECT_EQ(copy->members[1].savedOccupancy2, 2u);
    EXPECT_EQ(copy->platoonFlags, p->platoonFlags);
    EXPECT_EQ(copy->target[0], 40);
    EXPECT_EQ(copy->waypoint[1], 33);
    // The saved counts are the holders' (the original's include the test's lists): a copy saves the bytes its
    // own copy saves.
    MemoryArchive second;
    CPlatoon* again = load(second, copy);
    MemoryArchive third;
    CPlatoon* last = load(third, again);
    // The copies of the copies are compared, not the first archive, because the counts saved there
    // include the references held by the test's lists.
    EXPECT_EQ(std::vector<uint8_t>(third.Bytes(), third.Bytes() + third.Size()),
              std::vector<uint8_t>(second.Bytes(), second.Bytes() + second.Size()));
    drop(last);
    drop(again);
    drop(copy);

    // The version is session state that the reader consults.
    GetSessionTables().loadingSaveVersion = (13u << 24) | 0x5347;
    MemoryArchive old;
    CPlatoon* oldCopy = load(old, p);
    // Put back before the ASSERT, which leaves the test at once when it fails and would otherwise
    // leave the old version set for the tests that follow.
    GetSessionTables().loadingSaveVersion = 0;
    ASSERT_NE(oldCopy, nullptr);
    EXPECT_EQ(oldCopy->number, -1) << "a 0.13 save has no number";
    drop(oldCopy);
    // The pointers were cleared without going through SetPlayer and are put back the same way,
    // before TearDown takes the vehicles off the map.
    for (CActive* object : std::vector<CActive*>{p, a, b})
        object->player = firstPart;
}

// A damaged save gives a vehicle a platoon that does not list it: the platoon dies with the read, and the
// vehicle must not point at it.
TEST_F(Platoons, ALoadedVehicleForgetsAPlatoonThatDoesNotListIt)
{
    FakeUnitScripts scripts;
    CPlatoon* p = Platoon();
    ASSERT_EQ(p->Init(ParDatabase().FindId("Squad"), 0), 1);
    CVehicle* v = Vehicle(10, 10);
    // Sets the vehicle's side alone. The platoon's member list stays empty, which is just the
    // mismatch of the damaged save.
    v->SetPlatoonPointer(p);
    // The forms are under test; the side would bring the whole session into the archive.
    p->player = nullptr;
    v->player = nullptr;
    MemoryArchive saved;
    saved.Writer().WriteObject(v);
    // The original is put right again once it is written, so TearDown does not meet a vehicle that
    // points at a platoon without being listed in it.
    v->SetPlatoonPointer(nullptr);
    p->player = firstPart;
    v->player = firstPart;
    CArchive& in = saved.Reader();
    CVehicle* copy = nullptr;
    in.ReadObjectAs(copy);
    ASSERT_NE(copy, nullptr);
    // The mismatch is mended during the read and does not spoil the archive, so loading can go on
    // after it.
    EXPECT_TRUE(in.IsUsable());
    EXPECT_EQ(copy->GetPlatoon(), nullptr);
    // The test is the one holder left: the platoon that died with the read keeps no reference to
    // the vehicle.
    EXPECT_EQ(copy->refCount, 1);
    copy->Release();
}

// Movement and formation.

TEST_F(Platoons, AnAirPlatoonGoesStraightToItsPlacesWithoutASearch)
{
    CPlatoon* p = Platoon();
    CMemberStandIn* a = StandIn("Heli", 20, 20);
    CMemberStandIn* b = StandIn("Heli", 21, 20);
    CMemberStandIn* c = StandIn("Heli", 20, 21);
    for (CActive* v : {a, b, c})
        v->SetPlatoon(p, 1);
    // A path search changes the stamp, so an equal stamp after the move shows that none was made.
    const uint16_t stamp = GetSearchStamp();
    p->MoveTo(25, 25, 0);
    EXPECT_EQ(GetSearchStamp(), stamp);
    // Each member is sent to the target plus its offset: (0, 0), (1, 0) and (0, 1) around (25, 25)
    // give (25, 25), (26, 25) and (25, 26).
    EXPECT_EQ(a->moves, (std::vector<std::vector<int32_t>>{{25, 25, 0}}));
    EXPECT_EQ(b->moves, (std::vector<std::vector<int32_t>>{{26, 25, 0}}));
    EXPECT_EQ(c->moves, (std::vector<std::vector<int32_t>>{{25, 26, 0}}));
    EXPECT_EQ(p->target[0], 25);
    // Without a search there are no legs, so the waypoint is the target itself from the start.
    EXPECT_EQ(p->waypoint[1], 25);
    // Places beyond the usable range are held to it.
    p->MoveTo(p->GetLevelRight(), 10, 0);
    EXPECT_EQ(b->moves.back()[0], p->GetLevelRight());

    CPlatoon* empty = Platoon();
    empty->MoveTo(3, 4, 1);
    EXPECT_EQ(empty->target[1], 4);
    EXPECT_EQ(empty->waypoint[2], 1);
}

TEST_F(Platoons, TheSpeedTableAndTheSearchKind)
{
    CPlatoon* p = Platoon();
    // An amphibian alone, because its class 4 is open: the entries that depend on that class are
    // then not zero.
    StandIn("Amphibian", 5, 5)->SetPlatoon(p, 1);
    uint16_t speeds[16];
    p->BuildSpeedTable(speeds);
    // Holds the amphibian's times 8, 9, 10, 11, 12 and 6; the entries 24, 30 and 36 equal three
    // times its 8, 10 and 12.
    const uint16_t expected[16] = {8, 10, 24, 30, 9, 8, 11, 10, 12, 6, 36, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint16_t>(speeds, speeds + 16), std::vector<uint16_t>(expected, expected + 16));
    EXPECT_EQ(p->GetSearchKind(), 1) << "every member can use terrain class 4";
    EXPECT_EQ(p->GetAdjustedKind(0), 1);
    // The rover's time for class 4 is 0, which closes the class for the whole platoon, and the
    // search kind falls back to 0.
    StandIn("Rover", 6, 5)->SetPlatoon(p, 1);
    EXPECT_EQ(p->GetSearchKind(), 0);
    EXPECT_EQ(p->GetAdjustedKind(0), 0);
}

TEST_F(Platoons, AGroundPlatoonMovesInFormationOnOneSearch)
{
    Map({});
    CPlatoon* p = Platoon();
    std::vector<CVehicle*> six;
    // Two rows of three: members 0 to 2 stand at (10, 10) to (12, 10) and members 3 to 5 at (10,
    // 11) to (12, 11). Member 5 therefore joins with offset (2, 1).
    for (int i = 0; i < 6; ++i) {
        six.push_back(Vehicle(10 + i % 3, 10 + i / 3));
        ASSERT_EQ(six.back()->SetPlatoon(p, 1), 1) << i;
    }
    // The last member stands one cell off its place.
    p->members[5].offset[0] = 3;
    // The search must not take the platoon's own members for obstacles, so they are lifted from
    // the grid while it runs. The occupancy noted here is compared afterwards to see that each
    // cell got its old value back.
    std::vector<int32_t> before;
    for (CVehicle* v : six)
        before.push_back(Occupancy(v->position.x >> 8, v->position.y >> 8));
    const uint16_t stamp = GetSearchStamp();
    p->MoveTo(30, 20, 0);
    const uint16_t afterMove = GetSearchStamp();
    EXPECT_NE(afterMove, stamp) << "the platoon searched";
    for (size_t i = 0; i < six.size(); ++i)
        EXPECT_EQ(Occupancy(six[i]->position.x >> 8, six[i]->position.y >> 8), before[i]) << "restored " << i;
    EXPECT_GT(PathCount(p->path), 0);
    EXPECT_EQ(p->target[0], 30);
    // Twenty cells are more than one path holds: the first leg ends short of the target.
    EXPECT_LT(p->waypoint[0], 30);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(p->members[size_t(i)].memberFlags & kMemberFollowsPath) << i;
    EXPECT_FALSE(p->members[5].memberFlags & kMemberFollowsPath) << "off its place, it searches alone";

    // Members in formation take the shared path: the path with bit 58, and no search of their own.
    CRegionArray regions;
    // Member 1 stands on its place and still has its follow flag, so it qualifies for the shared
    // path.
    CVehicle* second = six[1];
    const uint64_t shared = p->GetPathForUnit(second, regions);
    EXPECT_EQ(shared, p->path | kPathOwn);
    EXPECT_FALSE(regions.IsEmpty());
    EXPECT_FALSE(p->members[1].memberFlags & kMemberFollowsPath) << "the shared path is handed out once";
    // One that may not follow gets nothing; its mates are lifted from the grid until it restores them.
    EXPECT_EQ(p->GetPathForUnit(six[5], regions), 0u);
    // Until RestoreOccupancy is called for the same member, the grid lacks its mates. A caller
    // that gets no shared path therefore has to restore after its own search, or the mates' cells
    // stay open to others.
    EXPECT_EQ(Occupancy(10, 10), 0);
    p->RestoreOccupancy(six[5]);
    EXPECT_EQ(Occupancy(10, 10), before[0]);
    // The call above used up the flag, and the rest of the test needs this member to follow the
    // path again.
    p->members[1].memberFlags |= kMemberFollowsPath;

    // Run the move to its end: everyone arrives at the leader's end cell plus the offset.
    for (int t = 0; t < 4000; ++t) {
        Tick(p);
        bool all = true;
        for (const PlatoonMember& m : p->members)
            all = all && (m.memberFlags & kMemberArrived);
        // Arrival alone is not the end, since members also arrive at the end of each leg. The move
        // is over when the waypoint has reached the target as well.
        if (all && !p->IsMoving() && p->waypoint[0] == p->target[0] && p->waypoint[1] == p->target[1])
            break;
    }
    for (size_t i = 0; i < six.size(); ++i) {
        // The places come from the offsets as they are now, so member 5, which began off its
        // place, ends at (33, 21) and not at (32, 21).
        EXPECT_EQ(six[i]->position.x >> 8, 30 + p->members[i].offset[0]) << i;
        EXPECT_EQ(six[i]->position.y >> 8, 20 + p->members[i].offset[1]) << i;
        EXPECT_TRUE(p->members[i].memberFlags & kMemberArrived) << i;
    }
}

TEST_F(Platoons, APathEndingOnATeleportGoesOnBeyondItsPartner)
{
    Map({});
    // Two linked gates: one standing in the way at (20, 10), its partner at (40, 30).
    std::vector<CBuilding*> gates;
    for (auto [x, y] : {std::pair{20, 10}, std::pair{40, 30}}) {
        auto* gate = new CBuilding;
        gate->flags |= kGameObjectInitialized | kGameObjectInPlay;
        ASSERT_TRUE(gate->InitFromType(ParDatabase().FindId("Gate")));
        gate->SetPlayer(firstPart);
        // Calls the base class version by name, which passes by whatever a building does of its
        // own when it is placed; the cell is then marked as a structure by hand.
        gate->CMapObject::MoveToCell(x, y, 0, 64, 1);
        SetCellOccupancy(kOccupancyStructure, x, y, 0, 0);
        gates.push_back(gate);
    }
    SetLinkedBuildingRaw(*gates[0], gates[1]);
    CPlatoon* p = Platoon();
    // Eight cells from the gate and on the same row, near enough for the first leg to reach it.
    CVehicle* lead = Vehicle(12, 10);
    CVehicle* mate = Vehicle(11, 10);
    lead->SetPlatoon(p, 1);
    mate->SetPlatoon(p, 1);
    // The platoon is told to the gate's cell, as a player clicks a teleport.
    p->MoveTo(20, 10, 0);
    EXPECT_EQ(p->target[0], 20);
    ASSERT_GT(PathCount(p->path), 0);
    // The leg goes on from the partner toward the target, at most three steps.
    EXPECT_GE(p->waypoint[0], 40 - 3);
    EXPECT_LE(p->waypoint[0], 40);
    EXPECT_GE(p->waypoint[1], 30 - 3);
    EXPECT_LE(p->waypoint[1], 30);
    // Everyone arrived there: the next tick starts the next leg, to the target.
    for (PlatoonMember& m : p->members)
        m.memberFlags |= kMemberArrived;
    const uint16_t stamp = GetSearchStamp();
    p->Tick(0);
    EXPECT_NE(GetSearchStamp(), stamp) << "the next leg searched again";
    // Starting a leg takes the arrival back, so the members have to report again at its end.
    EXPECT_FALSE(p->members[0].memberFlags & kMemberArrived);
    // The gates are not in the fixture's lists, so the test takes them off the map and releases
    // them itself.
    for (CBuilding* gate : gates) {
        gate->RemoveFromMap(1);
        gate->Release();
    }
}

TEST_F(Platoons, CanFollowPathStopsAtWallsAndBuildings)
{
    // The wall is the cell (4, 1); the vehicle is placed at (1, 0) in the open row above it.
    Map({"..........", "....#.....", ".........."});
    CPlatoon* p = Platoon();
    Vehicle(1, 0)->SetPlatoon(p, 1);
    EXPECT_EQ(p->CanFollowPath(0, 0, 1, 0, 0), 1) << "an empty path";
    EXPECT_EQ(p->CanFollowPath(0, MakePath({1, 1}), 1, 0, 0), 1);
    EXPECT_EQ(p->CanFollowPath(0, MakePath({1, 6}), 1, 0, 0), 1);
    // From (1, 0) three steps of 1 lead to (4, 0), and the step of 2 then goes down into (4, 1).
    EXPECT_EQ(p->CanFollowPath(0, MakePath({1, 1, 1, 2}), 1, 0, 0), 0) << "into the steep cell";
    // (3, 0) is where the path of two steps ends. The same path was accepted a few lines earlier,
    // so the building alone makes the difference.
    SetCellOccupancy(kOccupancyStructure, 3, 0, 0, 0);
    EXPECT_EQ(p->CanFollowPath(0, MakePath({1, 1}), 1, 0, 0), 0) << "into a building cell";
}

TEST_F(Platoons, TurnsGridsAndRetakenFormations)
{
    CPlatoon* p = Platoon();
    // The rows run 10, 11, 12, 10, 11, 12, which gives the offsets (0, 0), (1, 1), (2, 2), (3, 0),
    // (4, 1) and (5, 2): a shape that looks different after each quarter turn.
    for (int i = 0; i < 6; ++i)
        StandIn("Rover", 10 + i, 10 + (i * 7) % 3)->SetPlatoon(p, 1);
    const auto start = Offsets(*p);
    p->TurnFormation(64);
    // A turn by 64 maps (x, y) to (y, -x), so member 1 goes from (1, 1) to (1, -1). A full circle
    // is 256, which is why 64 and then 192 lead back to the start.
    EXPECT_EQ(p->members[1].offset[0], start[1].second);
    EXPECT_EQ(p->members[1].offset[1], -start[1].first);
    p->TurnFormation(192);
    EXPECT_EQ(Offsets(*p), start);
    p->TurnFormation(128);
    p->TurnFormation(128);
    EXPECT_EQ(Offsets(*p), start);
    p->TurnFormationByScript(70);
    p->TurnFormation(192);
    EXPECT_EQ(Offsets(*p), start) << "70 acts as 64";
    // A turn of 32 is less than a quarter and leaves the formation as it is.
    p->TurnFormationByScript(32);
    EXPECT_EQ(Offsets(*p), start);

    p->ArrangeInGrid();
    // Six members make a first row of four and a second row of two, in list order from the leader
    // on.
    EXPECT_EQ(Offsets(*p), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}}));
    // Arranging the grid changed the offsets but moved nobody, so the cells the members stand on
    // still give the starting formation.
    p->RetakeFormation(1);
    EXPECT_EQ(Offsets(*p), start);
    EXPECT_TRUE(p->members[3].memberFlags & kMemberRetaken);
    p->RetakeFormation(0);
    EXPECT_FALSE(p->members[3].memberFlags & kMemberRetaken);
}

TEST_F(Platoons, MembersWaitOnlyForMatesThatHaveNotArrived)
{
    CPlatoon* p = Platoon();
    CMemberStandIn* a = StandIn("Rover", 10, 10);
    CMemberStandIn* b = StandIn("Rover", 11, 10);
    CMemberStandIn* stranger = StandIn("Rover", 12, 10);
    a->SetPlatoon(p, 1);
    b->SetPlatoon(p, 1);
    EXPECT_EQ(p->MayWaitFor(a, stranger), 0);
    EXPECT_EQ(p->MayWaitFor(a, b), 1);
    // A positive answer has a side effect: the member that asked is marked as blocked, and the
    // tick acts on that mark.
    EXPECT_TRUE(p->members[0].memberFlags & kMemberBlocked);
    p->ReportArrived(b);
    EXPECT_EQ(p->MayWaitFor(a, b), 0) << "an arrived mate is gone around";
    // The tick stops a blocked member at its own cell.
    p->ReportArrived(a);
    p->members[0].memberFlags |= kMemberBlocked;
    // Takes back the second member's arrival, so that the platoon does not count as complete when
    // the blocked member is dealt with.
    p->members[1].memberFlags &= ~kMemberArrived;
    p->Tick(0);
    // Being sent to the cell it stands on is how the member is stopped. The tick also swaps the
    // blocked mark for the one saying that the platoon moved it.
    EXPECT_EQ(a->moves.back(), (std::vector<int32_t>{10, 10, 0}));
    EXPECT_TRUE(p->members[0].memberFlags & kMemberPlatoonMoved);
    EXPECT_FALSE(p->members[0].memberFlags & kMemberBlocked);
}

// "StopAndRegroup": the leader's cell becomes target and waypoint, and every other member is sent to its place
// around it, kept inside the level; an empty platoon is left as it is.
TEST_F(Platoons, StopAndRegroupGathersTheMembersAroundTheLeader)
{
    CPlatoon* empty = Platoon();
    empty->target[0] = empty->waypoint[0] = 7;
    empty->StopAndRegroup();
    EXPECT_EQ(empty->target[0], 7);

    CPlatoon* p = Platoon();
    CMemberStandIn* leader = StandIn("Rover", 20, 30);
    CMemberStandIn* right = StandIn("Rover", 25, 33);
    CMemberStandIn* far = StandIn("Rover", 40, 40);
    for (CMemberStandIn* v : {leader, right, far})
        ASSERT_EQ(v->SetPlatoon(p, 1), 1);
    // Overwrites the offset (5, 3) it got by joining, so its place at (21, 30) differs from the
    // cell it stands on and the order to go there can be seen.
    p->members[1].offset[0] = 1;
    p->members[1].offset[1] = 0;
    p->members[2].offset[0] = -100; // beyond the level's left edge: clamped to it
    p->members[2].offset[1] = 2;
    // Raised to show that regrouping clears it, and the target is set far away to show that it is
    // replaced.
    p->members[1].memberFlags |= kMemberPlatoonMoved;
    p->target[0] = p->waypoint[0] = 50;
    p->target[1] = p->waypoint[1] = 50;
    leader->moves.clear();
    right->moves.clear();
    far->moves.clear();
    p->StopAndRegroup();
    for (int32_t* point : {p->target, p->waypoint}) {
        EXPECT_EQ(point[0], 20);
        EXPECT_EQ(point[1], 30);
        EXPECT_EQ(point[2], 0);
    }
    EXPECT_TRUE(leader->moves.empty()) << "the leader stays where it stopped";
    ASSERT_EQ(right->moves.size(), 1u);
    EXPECT_EQ(right->moves[0], (std::vector<int32_t>{21, 30, 0}));
    EXPECT_FALSE(p->members[1].memberFlags & kMemberPlatoonMoved);
    ASSERT_EQ(far->moves.size(), 1u);
    // 20 - 100 = -80 lies outside the level and is held to its left limit, while y keeps its own
    // value of 30 + 2 = 32.
    EXPECT_EQ(far->moves[0], (std::vector<int32_t>{far->GetLevelLeft(), 32, 0}));
}

// The formation step: once every member has arrived at the target, a platoon that keeps its formation sends the
// members that stand off their places back to them (and only those); one that does not keep it leaves them.
TEST_F(Platoons, TheFormationStepSendsOnlyMembersOffTheirPlaces)
{
    Map({});
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keeps its formation" : "free formation");
        CPlatoon* p = Platoon();
        CMemberStandIn* leader = StandIn("Rover", 20, 20);
        CMemberStandIn* off = StandIn("Rover", 23, 20);
        CMemberStandIn* placed = StandIn("Rover", 20, 21);
        for (CMemberStandIn* v : {leader, off, placed})
            ASSERT_EQ(v->SetPlatoon(p, 1), 1);
        // The second member stands at (23, 20) but belongs at (21, 20); the third stands at (20,
        // 21), exactly on its place.
        p->members[1].offset[0] = 1;
        p->members[1].offset[1] = 0;
        p->members[2].offset[0] = 0;
        p->members[2].offset[1] = 1;
        for (int k = 0; k < 3; ++k) {
            // Target and waypoint are both the leader's cell (20, 20), so no further leg is due
            // and the tick gets as far as the formation step.
            p->target[k] = p->waypoint[k] = k < 2 ? 20 : 0;
        }
        if (keep)
            p->platoonFlags |= platoonKeepFormation;
        else
            p->platoonFlags &= ~platoonKeepFormation;
        for (CMemberStandIn* v : {leader, off, placed}) {
            v->moves.clear();
            p->ReportArrived(v);
        }
        p->Tick(0);
        EXPECT_TRUE(leader->moves.empty());
        EXPECT_TRUE(placed->moves.empty()) << "in its place";
        if (keep) {
            ASSERT_EQ(off->moves.size(), 1u);
            EXPECT_EQ(off->moves[0], (std::vector<int32_t>{21, 20, 0}));
            // Sent off again, it counts as under way until it reports its arrival.
            EXPECT_FALSE(p->members[1].memberFlags & kMemberArrived);
        } else {
            EXPECT_TRUE(off->moves.empty());
        }
    }
}

// What scripts ask.

TEST_F(Platoons, ScriptFlagsAndTheMemberTable)
{
    CPlatoon* p = Platoon();
    CMemberStandIn* a = StandIn("Rover", 10, 10);
    CMemberStandIn* b = StandIn("Rover", 11, 10);
    a->SetPlatoon(p, 1);
    b->SetPlatoon(p, 1);
    p->SetPlatoonFlags(0xFFFFFFFF, 1);
    // Of all the bits asked for, just the three in 0x70000000 show up beside the initialised and
    // ground flags; a script cannot raise others this way.
    EXPECT_EQ(p->platoonFlags, uint32_t(0x70000000 | kPlatoonInitialised | kPlatoonGround));
    p->SetPlatoonFlags(platoonHQDefense, 0);
    // Clearing one of the three leaves 0x30000000, so the other two are untouched.
    EXPECT_EQ(p->platoonFlags & 0x70000000u, 0x30000000u);

    a->weapons = 2;
    b->weapons = 3;
    CMemberStandIn* attacker = StandIn("Rover", 30, 30, secondPart);
    // The second member alone has an attacker, so asking the whole platoon shows that the search
    // goes on past a member without one.
    b->attacker = attacker;
    struct Case
    {
        // Index -1 means the whole platoon: the weapons add up to 2 + 3 = 5, both members fire,
        // and the state is 0 because there is no single answer. Indexes 2 and -2 name nobody and
        // give 0 or null without firing.
        int32_t index;
        int32_t weapons, state;
        CGameObject* lastAttacker;
        size_t firedA, firedB;
    } cases[] = {{-1, 5, 0, attacker, 1, 1},
                 {0, 2, 7, nullptr, 1, 0},
                 {1, 3, 7, attacker, 0, 1},
                 {2, 0, 0, nullptr, 0, 0},
                 {-2, 0, 0, nullptr, 0, 0}};
    for (const Case& c : cases) {
        a->fired.clear();
        b->fired.clear();
        EXPECT_EQ(p->MemberGetWeaponCount(c.index), c.weapons) << c.index;
        EXPECT_EQ(p->MemberGetWeaponState(c.index, 0), c.state) << c.index;
        EXPECT_EQ(p->MemberGetLastAttacker(c.index), c.lastAttacker) << c.index;
        p->MemberFireAt(c.index, 1, attacker, 4);
        EXPECT_EQ(a->fired.size(), c.firedA) << c.index;
        EXPECT_EQ(b->fired.size(), c.firedB) << c.index;
    }
    EXPECT_EQ(p->GetMember(1), b);
    EXPECT_EQ(p->GetMember(2), nullptr);
    EXPECT_EQ(p->HasMember(b), 1);
    EXPECT_EQ(p->HasMember(attacker), 0);
    p->SetMemberOffset(1, 4, -2);
    EXPECT_EQ(p->GetMemberOffsetX(1), 4);
    EXPECT_EQ(p->GetMemberOffsetY(1), -2);
    EXPECT_EQ(p->GetMemberOffsetX(7), 0);
    EXPECT_EQ(p->IsAnyMemberWaiting(), 0);
    b->waiting = true;
    EXPECT_EQ(p->IsAnyMemberWaiting(), 1);
    p->MemberSetLightMode(-1, 2);
    EXPECT_EQ(p->lightMode, 2);
    p->FireAllAt(attacker);
    // Firing with the whole platoon names no weapon and no value: both arrive as -1.
    EXPECT_EQ(a->fired.back(), (std::vector<int32_t>{-1, -1}));

    // The natives that take any object: none or a vehicle answers 0 and is left alone.
    EXPECT_EQ(GetPlatoonCellX(p), 10);
    EXPECT_EQ(GetPlatoonCellX(nullptr), 0);
    EXPECT_EQ(GetPlatoonLayer(nullptr), 0);
    EXPECT_EQ(IsAnyMemberWaiting(p), 1);
    EXPECT_EQ(IsAnyMemberWaiting(b), 0);
    MovePlatoon(b, 30, 30, 0);
    EXPECT_TRUE(b->moves.empty()) << "a vehicle is not moved as a platoon";
    MovePlatoon(p, 30, 30, 0);
    EXPECT_EQ(p->target[0], 30);
    b->attacker = nullptr;
}

TEST_F(Platoons, PointerShapesByKindTerrainAndWeapons)
{
    struct Case
    {
        const char* type;
        // Entries that are not listed are checked too, so a shape changed by mistake fails just
        // like one that is missing. The amphibian has the rover's entries plus 4 and 5.
        std::map<int, int> changed; // entry -> shape; every other entry keeps the view's default
    } cases[] = {
        {"Rover", {{1, 8}, {3, 8}, {6, 8}, {51, 8}, {19, 9}, {21, 9}, {23, 9}, {24, 9}, {25, 9}, {44, 9}}},
        {"Amphibian",
         {{1, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {51, 8}, {19, 9}, {21, 9}, {23, 9}, {24, 9}, {25, 9}, {44, 9}}},
        {"Heli", {{1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {51, 8}, {44, 9}}},
        {"Ship", {}},
    };
    for (const Case& c : cases) {
        CPlatoon* p = Platoon();
        StandIn(c.type, 10, 10)->SetPlatoon(p, 1);
        CModeTable table;
        const CModeTable defaults;
        p->FillModeTable(table);
        for (int entry = 0; entry < CModeTable::kEntries; ++entry) {
            auto it = c.changed.find(entry + 1); // the cases count entries from 1
            EXPECT_EQ(table.Get(entry), it == c.changed.end() ? defaults.Get(entry) : it->second)
                << c.type << " entry " << entry;
        }
    }
}

TEST_F(Platoons, AddVehicleTakesOnlyOwnVehiclesAndTellsTheSelection)
{
    CGameView view;
    // The view has to be known to the player and installed for notifications before the platoon is
    // selected, or joining and leaving would have nobody to tell.
    firstPart->SetView(&view);
    InstallPlayerNotifications(&view);
    CPlatoon* p = Platoon();
    CPlatoon* old = Platoon();
    CMemberStandIn* a = StandIn("Rover", 10, 10);
    a->SetPlatoon(old, 1);
    CMemberStandIn* foreign = StandIn("Rover", 11, 10, secondPart);
    // A vehicle of another player is refused without a message and keeps having no platoon; the
    // null after it is ignored in the same way.
    p->AddVehicle(foreign);
    EXPECT_EQ(foreign->GetPlatoon(), nullptr);
    p->AddVehicle(nullptr);
    // Selecting comes before the join, since the view is expected to mark a vehicle that enters a
    // platoon already selected.
    p->SetSelected(1, 0);
    p->AddVehicle(a);
    EXPECT_EQ(a->GetPlatoon(), p) << "it left its old platoon";
    EXPECT_EQ(old->GetUnitCount(), 0);
    EXPECT_TRUE(a->IsMarked80()) << "the view selected the new member";
    // Not a member, so nothing happens; the call must not disturb the member removed next.
    p->RemoveVehicle(foreign);
    p->RemoveVehicle(a);
    EXPECT_EQ(a->GetPlatoon(), nullptr);
    EXPECT_FALSE(a->IsMarked80()) << "leaving a selected platoon deselects";
    p->DissolvePlatoon();
    EXPECT_FALSE(p->flags & kGameObjectInPlay);
    // The view is a local object, so the player lets go of it before it is destroyed.
    firstPart->SetView(nullptr);
}

TEST_F(Platoons, FixedOrdersRunTwiceGiveTheSameState)
{
    // One whole run from building the map to cleaning up, reduced to a single number. It has to
    // leave nothing behind, because the second run starts from what the first one left.
    auto run = [this]() {
        // A wall in column 10 with a gap in row 2; below row 3 the map is open.
        Map({"..........#.........", "..........#.........", "....................", "..........#........."});
        std::vector<CPlatoon*> ten;
        for (int k = 0; k < 10; ++k) {
            CPlatoon* p = Platoon();
            for (int i = 0; i < 3; ++i)
                Vehicle(2 + i, 2 + 4 * k)->SetPlatoon(p, 1);
            // Platoon 0 starts in row 2 and goes to row 50, platoon 9 starts in row 38 and goes to
            // row 14. The routes cross, so the platoons get in each other's way and compete for
            // searches.
            p->MoveTo(40 + (k % 3), 50 - 4 * k, 0);
            ten.push_back(p);
        }
        for (int t = 0; t < 300; ++t) {
            ++GetSessionTables().tickCounter;
            AdvancePathBudgets();
            for (CActive* v : units)
                static_cast<CVehicle*>(v)->Update();
            for (CPlatoon* p : ten)
                p->Tick(0);
        }
        uint64_t hash = 1469598103934665603ull;
        // Each value is mixed into the result of those before it, so the order counts: equal
        // values on swapped members give a different number.
        auto mix = [&hash](uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
        for (CPlatoon* p : ten) {
            mix(p->path);
            for (const PlatoonMember& m : p->members) {
                mix(m.unit->position.x);
                mix(m.unit->position.y);
                mix(m.memberFlags);
            }
        }
        // The same cleanup as in TearDown, done here because the second run places its vehicles on
        // the same cells and Vehicle expects them to be free.
        for (CPlatoon* p : platoons)
            p->Release();
        platoons.clear();
        for (CActive* v : units) {
            if (v->flags & kGameObjectOnMap)
                v->RemoveFromMap(1);
            v->Release();
        }
        units.clear();
        ClearAllRegions();
        // Searches spent in the first run would otherwise leave the second with a different budget
        // and other paths.
        ResetPathBudgets();
        return hash;
    };
    const uint32_t tick = GetSessionTables().tickCounter;
    const uint64_t first = run();
    // Both runs begin at the same tick, so whatever depends on the counter sees the same values in
    // the same order.
    GetSessionTables().tickCounter = tick;
    EXPECT_EQ(run(), first);
}

} // namespace
