// The global, object and vehicle natives as scripts call them: distances and players, class tests by mask,
// locations and flag bits, the shared found-objects list, movement commands of a vehicle, and handles that
// name nothing.
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "fixtures/par_fixture.h"
#include "fixtures/rover_type.h"
#include "fixtures/script_fixture.h"
#include "fixtures/weapon_fixture.h"
#include "natives/natives_fixture.h"
#include "objectclasses/weapon.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "script/native_registration.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_type.h"
#include "vehicles/vehicle.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace object_natives_test {

// Runs each native straight from the native table with a hand-made argument list, so no script
// module has to be loaded. NativesTest registers the natives afresh before each test and takes
// them away after it.
class ObjectNatives : public NativesTest
{
protected:
    // VehicleCommandsAndCannons looks up "Rover" in the type database, which needs this source on
    // top of the fixture's own types.
    std::string ExtraTypes() const override { return RoverTypeSource(); }
    // Arguments travel as raw 32-bit words, as a script passes them, and their number must equal
    // the entry's argWords. The answer is turned back into a signed number so that -1 can be
    // compared directly.
    static int32_t Call(uint32_t index, std::vector<uint32_t> args = {})
    {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        EXPECT_TRUE(entry && entry->function);
        EXPECT_EQ(entry->argWords, args.size()) << index << " " << entry->name;
        return int32_t(entry->function(SScriptNativeCall{ScriptCpu(), index, args.data(), uint32_t(args.size())}));
    }
};

TEST_F(ObjectNatives, DistancesAndPlayers)
{
    // Differences of 3 and 4 give exactly 5. Differences of 4 and 4 give about 5.66 and must
    // answer 6, so the fraction is not simply cut off. The same pair reversed checks that a
    // negative difference, which wraps in unsigned words, does no harm.
    struct Case
    {
        uint32_t x1, y1, x2, y2;
        int32_t distance;
    } cases[] = {{0, 0, 3, 4, 5}, {0, 0, 4, 4, 6}, {4, 4, 0, 0, 6}, {7, 2, 7, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Call(0, {c.x1, c.y1, c.x2, c.y2}), c.distance) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;

    EXPECT_EQ(Call(1), 1) << "sides 0 and 1";
    // Slots 2 and 15 answer 0 just as the numbers 16 and -1 do. The -1 arrives as the word
    // 0xFFFFFFFF, so the native has to cope with both ends of the range.
    struct Slot
    {
        int32_t slot, present;
    } slots[] = {{0, 1}, {1, 1}, {2, 0}, {15, 0}, {16, 0}, {-1, 0}};
    for (const Slot& s : slots)
        EXPECT_EQ(Call(1236, {uint32_t(s.slot)}), s.present) << s.slot;

    CTestActive* unit = Place("Scout", firstPart, 10, 12);
    // From cell 10, 12 to cell 13, 16 the differences are 3 and 4, hence 5.
    EXPECT_EQ(Call(73, {H(unit), 13, 16}), 5) << "DistanceTo from the object's cell";
    // Player 0 is a real answer here, which is why a missing object has to answer -1 and not 0.
    EXPECT_EQ(Call(103, {H(unit)}), 0);
    EXPECT_EQ(Call(103, {0}), -1) << "no object: no player";
    EXPECT_EQ(Call(104, {H(unit)}), int32_t(first->sideMask));
}

// The class tests answer by masks: a kind passes the tests of its bases as well.
TEST_F(ObjectNatives, ClassTestsByMask)
{
    enum : uint32_t {
        kIsPassive = 92,
        kIs1C = 93,
        kIs8C = 94,
        kIs20C = 95,
        kIs4C = 96,
        kIs10C = 97,
        kIsBuilder = 98,
        kIsGroundVehicle = 100,
        kIsGroundObject = 101,
        kIsBuilding = 102,
    };
    const uint32_t tests[] = {kIsPassive,       kIs1C,           kIs8C,      kIs20C, kIs4C, kIs10C, kIsBuilder,
                              kIsGroundVehicle, kIsGroundObject, kIsBuilding};
    // A row names the tests its class id passes; the others must answer 0. For example 0x2C00101
    // holds all bits of 0xC00101 plus 0x2000000, so it passes the ground vehicle and ground object
    // tests as well as its own. No row passes kIsPassive, so that test is checked for its 0 answer
    // alone.
    struct Case
    {
        uint32_t classId;
        std::vector<uint32_t> passes;
    } cases[] = {
        {0x2C00101, {kIsBuilder, kIsGroundVehicle, kIsGroundObject}},
        {0x8C00101, {kIs8C, kIsGroundVehicle, kIsGroundObject}},
        {0x1C00101, {kIs1C, kIsGroundVehicle, kIsGroundObject}},
        {0x20C00101, {kIs20C, kIsGroundVehicle, kIsGroundObject}},
        {0x4C00101, {kIs4C, kIsGroundVehicle, kIsGroundObject}},
        {0x10C00101, {kIs10C, kIsGroundVehicle, kIsGroundObject}},
        {0xC00101, {kIsGroundVehicle, kIsGroundObject}},
        {0x10101, {kIsGroundObject, kIsBuilding}},
        {0x101, {}},
    };
    for (const Case& c : cases) {
        CTestActive* object = Make("Scout", firstPart, c.classId);
        // Running the whole list against each class, and not just the expected passes, also
        // catches a mask that is too wide.
        for (uint32_t test : tests) {
            const bool expected = std::find(c.passes.begin(), c.passes.end(), test) != c.passes.end();
            EXPECT_EQ(Call(test, {H(object)}), expected ? 1 : 0)
                << std::hex << c.classId << " native " << std::dec << test;
        }
    }
    for (uint32_t test : tests)
        EXPECT_EQ(Call(test, {0}), 0) << test;
}

TEST_F(ObjectNatives, LocationsFlagsAndHandlesThatNameNothing)
{
    CTestActive* unit = Place("Scout", firstPart, 10, 12);
    EXPECT_EQ(Call(4, {H(unit)}), 10);
    EXPECT_EQ(Call(3, {H(unit)}), 12);
    EXPECT_EQ(Call(2, {H(unit)}), 0);
    EXPECT_EQ(Call(53, {H(unit)}), 10);
    EXPECT_EQ(Call(52, {H(unit)}), 12);
    // The answer is the masked bit itself, here 2 and below 8 for the suspended flag, so a caller
    // must compare it with zero and not with 1.
    EXPECT_EQ(Call(57, {H(unit)}), 2) << "IsOnMap answers the flag bit";
    EXPECT_EQ(Call(56, {H(unit)}), 0);
    unit->flags |= kGameObjectSuspended;
    EXPECT_EQ(Call(56, {H(unit)}), 8);
    EXPECT_EQ(Call(55, {H(unit)}), 200);
    EXPECT_EQ(Call(1237, {H(unit)}), unit->orientation[0]);
    // Cleared first, so that finding the bit set afterwards can only come from native 1231.
    unit->flags &= ~kGameObjectChanged;
    Call(1231, {H(unit)});
    EXPECT_TRUE(unit->flags & kGameObjectChanged);

    // A made-up handle and the handle of an object that has died read as none.
    const uint32_t made_up = 0x00ABCDEF;
    // The handle has to be taken while the object lives. The object then leaves the fixture's list
    // before its release, so that the list keeps no pointer to a dead object.
    CTestActive* gone = Make("Scout", secondPart);
    const uint32_t stale = H(gone);
    made.erase(std::find(made.begin(), made.end(), gone));
    gone->Release();
    for (uint32_t handle : {made_up, stale}) {
        EXPECT_EQ(Call(4, {handle}), 0);
        EXPECT_EQ(Call(57, {handle}), 0);
        EXPECT_EQ(Call(103, {handle}), -1);
        // Here the first handle is good and only the second names nothing, so the native must
        // check its other argument too.
        EXPECT_EQ(Call(81, {H(unit), handle}), 0);
        EXPECT_EQ(Call(31, {handle}), 0);
    }
}

TEST_F(ObjectNatives, FoundObjectsListAndTargetSearches)
{
    // The two enemies stand 2 and 6 cells away in the same row, and the farther one gets fewer hit
    // points. Distance and hit points therefore pick different units, and a search using the wrong
    // measure shows at once.
    CTestActive* scout = Place("Scout", firstPart, 20, 20);
    CTestActive* near = Place("Scout", secondPart, 22, 20);
    CTestActive* weak = Place("Scout", secondPart, 26, 20);
    for (CTestActive* enemy : {near, weak})
        enemy->AddVisibleToQuiet(first->sideMask);
    weak->hitPoints = 30;

    EXPECT_EQ(uint32_t(Call(31, {H(scout)})), H(near)) << "FindNearestEnemy";
    EXPECT_EQ(uint32_t(Call(30, {H(scout), 15})), H(near)) << "FindNearestEnemyOfKind";
    EXPECT_EQ(uint32_t(Call(38, {H(scout), 15, 1, 2, 15})), H(weak)) << "FindTarget, fewest hit points";
    EXPECT_EQ(Call(81, {H(scout), H(near)}), 0) << "IsEnemy: only scripted objects answer";

    // The list keeps its contents and its reading place between calls: 37 fills it, 35 counts it,
    // and each call of 33 hands out the next object until 0 marks the end. The calls therefore
    // depend on their order, and 32 at the end leaves it empty again.
    Call(37, {H(scout), 15, 1, 15});
    EXPECT_EQ(Call(35, {H(scout)}), 2);
    Call(36, {H(scout)});
    ASSERT_EQ(Call(34, {H(scout)}), 1);
    EXPECT_EQ(uint32_t(Call(33, {H(scout)})), H(near));
    EXPECT_EQ(uint32_t(Call(33, {H(scout)})), H(weak));
    EXPECT_EQ(Call(33, {H(scout)}), 0) << "past the end";
    Call(32, {H(scout)});
    EXPECT_EQ(Call(35, {H(scout)}), 0);
    EXPECT_EQ(Call(34, {H(scout)}), 0);
}

TEST_F(ObjectNatives, VehicleCommandsAndCannons)
{
    OpenAllEdges(0, 0, 64, 64, 0);
    auto* vehicle = new CVehicle();
    ASSERT_TRUE(vehicle->InitFromType(ParDatabase().FindId("Rover")));
    vehicle->SetPlayer(firstPart);
    ASSERT_EQ(vehicle->MoveToCell(10, 10, 0, 0x40, 1), 1);
    vehicle->SetState(kCommandStateWaiting); // busy: a command stays pending
    vehicle->waitTicks = 100;
    const uint32_t v = H(vehicle);

    // Code and native number always add up to 74, as in 72 and 2 or 66 and 8. Each row uses its
    // own x, so a command left over from the row before cannot pass for the new one.
    struct Move
    {
        uint32_t native;
        int32_t x;
        uint16_t code;
    } moves[] = {{72, 20, 2}, {71, 21, 3}, {70, 22, 4}, {69, 23, 5}, {68, 24, 6}, {67, 25, 7}, {66, 26, 8}};
    for (const Move& m : moves) {
        Call(m.native, {v, uint32_t(m.x), 12, 0});
        ASSERT_TRUE(vehicle->IsCommandPending()) << m.native;
        EXPECT_EQ(vehicle->GetPendingCommand().code, m.code) << m.native;
        EXPECT_EQ(vehicle->GetPendingCommand().args[0], m.x) << m.native;
    }
    // The map is 64 cells wide, so x 70 is refused and the pending command still holds 26 from the
    // last row of the table.
    Call(72, {v, 70, 12, 0});
    EXPECT_EQ(vehicle->GetPendingCommand().args[0], 26) << "outside the map: unchanged";
    // Code 8 is already pending from native 66, so the fifth word arriving in args[6] is what
    // proves that this call took effect.
    Call(65, {v, 30, 12, 0, 5});
    EXPECT_EQ(vehicle->GetPendingCommand().code, 8);
    EXPECT_EQ(vehicle->GetPendingCommand().args[6], 5);
    Call(63, {v});
    EXPECT_EQ(vehicle->GetPendingCommand().code, 10) << "SetCommand10 stops";
    Call(61, {v, 64});
    EXPECT_EQ(vehicle->GetPendingCommand().code, 9);
    Call(91, {v, 7});
    EXPECT_EQ(vehicle->GetPendingCommand().code, 1) << "SetCommand1 waits";
    EXPECT_EQ(Call(88, {v}), 0) << "IsIdle with a command pending";

    EXPECT_EQ(Call(45, {v, 200, 10, 0}), 0) << "CanEnterCell outside the map";
    EXPECT_EQ(Call(39, {v, 20, 9, 0}), 32) << "GetDirectionTo a cell";
    // None of the moves above was carried out, they only replaced each other as the pending
    // command, so the destination is still the cell where the vehicle was put.
    EXPECT_EQ(Call(50, {v}), 10) << "GetDestinationX: the stop cell";
    EXPECT_EQ(Call(49, {v}), 10);

    // No weapons: every cannon native answers 0, whatever the number.
    EXPECT_EQ(Call(127, {v}), 0);
    // The numbers cover the first cannon, one further on, -1, which elsewhere means every cannon,
    // and the largest signed value. Natives 118 and 123 have no answer checked here; they only
    // have to return.
    for (uint32_t n : {0u, 3u, uint32_t(-1), 0x7FFFFFFFu}) {
        EXPECT_EQ(Call(113, {v, n}), 0);
        EXPECT_EQ(Call(121, {v, n, v}), 0);
        EXPECT_EQ(Call(124, {v, n}), 0);
        EXPECT_EQ(Call(116, {v, n}), 0);
        Call(118, {v, n});
        Call(123, {v, n, v, 1});
    }
    EXPECT_EQ(Call(111, {v}), 0);

    // The test made this vehicle itself and not through Place, so it also takes it off the map and
    // gives up the reference.
    vehicle->RemoveFromMap(1);
    vehicle->Release();
}

} // namespace

namespace object_natives_test {

// Needs the building world in place of the active-object one, so it repeats the native
// registration that NativesTest does. The natives go before the world in TearDown, the reverse of
// SetUp.
class BuildingLocationNatives : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
    }
    void TearDown() override
    {
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        BuildingTest::TearDown();
    }
    // For natives of one word: the address of the parameter serves as the argument array of length
    // 1.
    static int32_t Call(uint32_t index, uint32_t object)
    {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        return int32_t(entry->function(SScriptNativeCall{ScriptCpu(), index, &object, 1}));
    }
};

// Teleports and passages are entered at their entrance: their location is that cell, not their position.
TEST_F(BuildingLocationNatives, TeleportsAnswerTheirEntrance)
{
    CBuilding* teleport = Place("Teleport", firstPart, 10, 10);
    // A cell is 256 units wide, so the point at 512, 256 lies 2 cells across and 1 down: 10 + 2 =
    // 12 and 10 + 1 = 11. The factory gets the same mesh, which leaves the kind of building as the
    // reason for the different answers.
    GiveMesh(*teleport, 1, 1, 0, {{46, CPoint3{512, 256, 0}}});
    CBuilding* factory = Place("Factory", firstPart, 20, 20);
    GiveMesh(*factory, 1, 1, 0, {{46, CPoint3{512, 256, 0}}});
    const uint32_t t = ScriptHandles().FromObject(teleport), f = ScriptHandles().FromObject(factory);
    EXPECT_EQ(Call(4, t), 12) << "GetObjectLocationX";
    EXPECT_EQ(Call(3, t), 11) << "GetObjectLocationY";
    EXPECT_EQ(Call(53, t), 10) << "GetLocationX: the position itself";
    EXPECT_EQ(Call(4, f), 20) << "other buildings answer their position";
    EXPECT_EQ(Call(1234, t), 16) << "GetBuildingType";
    EXPECT_EQ(Call(102, t), 1) << "IsBuilding";
}

} // namespace

namespace object_natives_test {

class CannonNatives : public WeaponTest
{
protected:
    std::string ExtraTypes() const override { return WeaponTestTypes() + RoverTypeSource(); }
    void SetUp() override
    {
        WeaponTest::SetUp();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
    }
    void TearDown() override
    {
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        WeaponTest::TearDown();
    }
    static int32_t Call(uint32_t index, std::vector<uint32_t> args)
    {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        EXPECT_EQ(entry->argWords, args.size()) << index << " " << entry->name;
        return int32_t(entry->function(SScriptNativeCall{ScriptCpu(), index, args.data(), uint32_t(args.size())}));
    }
};

// Cannons by number: the one mounted answers, numbers past it answer 0, -1 reaches every cannon.
TEST_F(CannonNatives, CannonsByNumber)
{
    auto* vehicle = new CVehicle();
    ASSERT_TRUE(vehicle->InitFromType(ParDatabase().FindId("Rover")));
    vehicle->SetPlayer(firstPart);
    ASSERT_EQ(vehicle->MoveToCell(10, 10, 0, 0x40, 1), 1);
    CWeapon* weapon = MountWeapon(vehicle, "Cannon", 0);
    ASSERT_NE(weapon, nullptr);
    CTestActive* target = Place("Scout", secondPart, 12, 10);
    const uint32_t v = ScriptHandles().FromObject(vehicle), t = ScriptHandles().FromObject(target);

    EXPECT_EQ(Call(127, {v}), 1) << "GetCannonCount";
    // The script sees four times the weapon's own range, so the two values cannot be compared
    // without that factor.
    EXPECT_EQ(Call(124, {v, 0}), weapon->GetRange() * 4) << "GetCannonRange";
    EXPECT_EQ(Call(124, {v, 1}), 0);
    EXPECT_EQ(Call(121, {v, 0, t}), weapon->TestTarget(target)) << "GetCannonAngleToObject";
    EXPECT_EQ(Call(121, {v, 1, t}), 0);
    EXPECT_EQ(Call(121, {v, 0, 0}), 0) << "no object";
    Call(119, {v, uint32_t(-1), 1});
    EXPECT_EQ(weapon->autoFire, 1) << "SetCannonMode on every cannon";
    // Relies on the call before it having set mode 1: an ignored mode must leave that value
    // standing.
    Call(119, {v, uint32_t(-1), 2});
    EXPECT_EQ(weapon->autoFire, 1) << "mode 2 is ignored";
    // The missing cannon has to be tried before cannon 0 takes the same target, otherwise this
    // check could not tell the two calls apart.
    Call(123, {v, 5, t, 2});
    EXPECT_NE(weapon->target, target) << "cannon 5 does not exist";
    Call(123, {v, 0, t, 2});
    EXPECT_EQ(weapon->target, target) << "CannonFireAtObject";
    vehicle->RemoveFromMap(1);
    vehicle->Detach();
    vehicle->Release();
}

} // namespace
