// The platoon natives as a platoon script calls them: the formation and flags, members by index with the -1
// forms, and handles that name nothing or an object that is not a platoon.
#include "fixtures/active_fixture.h"
#include "fixtures/par_fixture.h"
#include "fixtures/rover_type.h"
#include "objects/par_database.h"
#include "script/native_registration.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_type.h"
#include "vehicles/platoon.h"
#include "vehicles/vehicle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platoon_natives_test {

// A member that writes down what its cannons are told.
class CMember : public CTestActive
{
public:
    // The vehicle class id is passed on because this is a CTestActive and not a CVehicle.
    CMember() : CTestActive(kVehicleClassId) {}
    int32_t GetWeaponCount() override { return weapons; }
    // Weapon 0 reads 7 whatever `weapons` says, so a state of 0 in the tests means that no member
    // was asked.
    int32_t GetWeaponStateOf(int32_t weapon) override { return weapon == 0 ? 7 : 0; }
    CGameObject* GetLastAttacker() override { return attacker; }
    void ClearLastAttacker() override { attacker = nullptr; }
    void SetWeaponMode(int32_t weapon, int32_t mode) override { modes.push_back({weapon, mode}); }
    // The target is reduced to 1 or 0, so a row compares as plain numbers and holds on to no
    // object.
    void FireAt(int32_t weapon, CGameObject* target, int32_t value) override
    {
        fired.push_back({weapon, target ? 1 : 0, value});
    }

    int32_t weapons = 0;
    // A bare pointer without a reference; the object behind it must outlive its use here.
    CGameObject* attacker = nullptr;
    std::vector<std::pair<int32_t, int32_t>> modes;
    std::vector<std::vector<int32_t>> fired;
};

// A platoon of three members in a row at cells (10, 20), (11, 20) and (12, 20), with 1, 2 and 3
// weapons. The differing counts show which member a native asked.
class PlatoonNatives : public ActiveTest
{
protected:
    std::string ExtraTypes() const override { return RoverTypeSource(); }
    void SetUp() override
    {
        ActiveTest::SetUp();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
        platoon = new CPlatoon;
        platoon->flags |= kGameObjectInitialized | kGameObjectInPlay;
        platoon->SetPlayer(firstPart);
        for (int i = 0; i < 3; ++i) {
            auto* m = new CMember;
            m->flags |= kGameObjectInitialized | kGameObjectInPlay;
            EXPECT_TRUE(m->InitFromType(ParDatabase().FindId("Rover")));
            m->SetPlayer(firstPart);
            // A cell is 256 units wide and 128 is its middle: member 0 gets 10 * 256 + 128 = 2688,
            // and 2688 / 256 is cell 10 again.
            m->position.x = uint16_t((10 + i) * 256 + 128);
            m->position.y = uint16_t(20 * 256 + 128);
            m->weapons = i + 1;
            ASSERT_EQ(m->SetPlatoon(platoon, 1), 1);
            members.push_back(m);
        }
    }
    void TearDown() override
    {
        // The platoon goes while its members still live. The fixture then drops the reference it
        // kept to each of them.
        platoon->Release();
        for (CMember* m : members)
            m->Release();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ActiveTest::TearDown();
    }
    // Null becomes 0, the word for no object.
    static uint32_t H(CStreamable* object) { return object ? ScriptHandles().FromObject(object) : 0; }
    // Takes the words complete, receiver first, so a test can pass a handle that is not the
    // platoon's.
    static int32_t Call(uint32_t index, std::vector<uint32_t> args)
    {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        EXPECT_TRUE(entry && entry->function);
        EXPECT_EQ(entry->argWords, args.size()) << index << " " << entry->name;
        // The word is read back as signed, so an offset of -2 arrives as -2 and not as 4294967294.
        return int32_t(entry->function(SScriptNativeCall{ScriptCpu(), index, args.data(), uint32_t(args.size())}));
    }
    // Puts the platoon's handle before the arguments, so P(295) sends one word and P(292, {2})
    // two. The list is taken by value, and the insertion leaves the caller's own alone.
    int32_t P(uint32_t index, std::vector<uint32_t> args = {})
    {
        args.insert(args.begin(), H(platoon));
        return Call(index, args);
    }
    // A copy in member order, which a test can keep and compare after further calls.
    std::vector<std::pair<int, int>> Offsets() const
    {
        std::vector<std::pair<int, int>> out;
        for (const PlatoonMember& m : platoon->members)
            out.emplace_back(m.offset[0], m.offset[1]);
        return out;
    }

    CPlatoon* platoon = nullptr;
    std::vector<CMember*> members;
};

// Lets a negative number stand in a brace list of uint32_t, where a plain -1 would be a narrowing
// error. W(-1) is 0xFFFFFFFF.
uint32_t W(int32_t v)
{
    return uint32_t(v);
}

TEST_F(PlatoonNatives, FormationFlagsAndOffsets)
{
    EXPECT_EQ(P(295), 3);
    EXPECT_EQ(P(285), int32_t(kPlatoonGround));
    EXPECT_EQ(Offsets(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));

    // A quarter turn: (x, y) becomes (y, -x); 70 acts as 64 (angle & 0xe0).
    P(293, {2, W(3), W(-2)});
    // 293 has just set member 2 to (3, -2); 292 reads the x back and 291 the y.
    EXPECT_EQ(P(292, {2}), 3);
    EXPECT_EQ(P(291, {2}), -2);
    // Member 1 goes from (1, 0) to (0, -1) and member 2 from (3, -2) to (-2, -3).
    P(287, {64});
    EXPECT_EQ(Offsets(), (std::vector<std::pair<int, int>>{{0, 0}, {0, -1}, {-2, -3}}));
    // Turns add up, since each works on the offsets the last one left: (-2, -3) becomes (-3, 2).
    // 70 & 0xe0 is 64, a quarter turn again.
    P(287, {70});
    EXPECT_EQ(Offsets(), (std::vector<std::pair<int, int>>{{0, 0}, {-1, 0}, {-3, 2}}));

    // Only the three platoon bits move, whatever the mask.
    const uint32_t before = platoon->platoonFlags;
    // The mask covers 31 bits, yet only those of 0x70000000 may be set. The next call clears them,
    // and getting `before` back relies on their having been clear at the start.
    P(288, {0x7FFFFFFF, 1});
    EXPECT_EQ(platoon->platoonFlags, before | 0x70000000u);
    P(288, {0xFFFFFFFF, 0});
    EXPECT_EQ(platoon->platoonFlags, before);
    EXPECT_EQ(P(285), int32_t(kPlatoonGround)) << "the formation is the low three bits";

    // Bad indexes read 0 and change nothing; swaps need both indexes valid.
    const auto offsets = Offsets();
    // Just below the range, one past the last member, far outside, and the lowest int32_t. -1 is a
    // bad index to these natives, though others take it for the whole platoon.
    for (int32_t bad : {-1, 3, 1000, int32_t(0x80000000)}) {
        EXPECT_EQ(P(292, {W(bad)}), 0) << bad;
        EXPECT_EQ(P(291, {W(bad)}), 0) << bad;
        EXPECT_EQ(P(294, {W(bad)}), 0) << bad;
        P(293, {W(bad), 9, 9});
        P(286, {0, W(bad)});
        P(290, {W(bad)});
    }
    EXPECT_EQ(Offsets(), offsets);
    // The swap exchanges the units, so index 2 now answers with the member that came first.
    // Numbers in `members` no longer match the platoon's from here on.
    P(286, {0, 2});
    EXPECT_EQ(platoon->members[0].unit, members[2]);
    EXPECT_EQ(P(294, {2}), int32_t(H(members[0])));
    EXPECT_EQ(P(289, {H(members[1])}), 1);
    EXPECT_EQ(P(289, {0}), 0);
}

TEST_F(PlatoonNatives, MembersByIndexAndTheMinusOneForms)
{
    CTestActive* enemy = Place("Scout", secondPart, 40, 40);
    // Member 0 has no attacker, so the -1 form must look past it to find one.
    members[1]->attacker = enemy;
    members[2]->attacker = enemy;
    // For -1 the weapons sum to 1 + 2 + 3 = 6, while 320 has no such form and gives 0. Index 3 is
    // one past the end, and -2 shows that -1 alone means all.
    struct Case
    {
        int32_t index;
        int32_t cannons; // 321: -1 sums
        int32_t state;   // 320, cannon 0
        bool attacker;   // 299: -1 gives the first one found
        size_t modesSet; // 313 and 349 reach every member for -1
    } cases[] = {
        {-1, 6, 0, true, 3}, {0, 1, 7, false, 1}, {1, 2, 7, true, 1}, {3, 0, 0, false, 0}, {-2, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        // Emptied for each case, since the count below adds up whatever all three members
        // recorded.
        for (CMember* m : members)
            m->modes.clear();
        EXPECT_EQ(P(321, {W(c.index)}), c.cannons) << c.index;
        EXPECT_EQ(P(320, {W(c.index), 0}), c.state) << c.index;
        EXPECT_EQ(P(299, {W(c.index)}), c.attacker ? int32_t(H(enemy)) : 0) << c.index;
        P(313, {W(c.index), 2, 1});
        size_t set = 0;
        for (CMember* m : members)
            set += m->modes.size();
        EXPECT_EQ(set, c.modesSet) << c.index;
    }

    // 349 takes the mode as its third word, as 313 does.
    members[0]->modes.clear();
    P(349, {0, 4, 1});
    EXPECT_EQ(members[0]->modes, (std::vector<std::pair<int32_t, int32_t>>{{4, 1}}));

    // Clearing with -1 reaches every member; the platoon then finds no attacker.
    P(298, {W(-1)});
    EXPECT_EQ(P(299, {W(-1)}), 0);
    for (CMember* m : members)
        EXPECT_EQ(m->attacker, nullptr);

    // One call makes each member fire once, with -1 for both the weapon and the value.
    P(350, {H(enemy)});
    for (CMember* m : members)
        EXPECT_EQ(m->fired, (std::vector<std::vector<int32_t>>{{-1, 1, -1}}));
    EXPECT_EQ(P(347), 0) << "the first member's experience level";
}

// Handles that name nothing, a member vehicle or another object: every native answers 0 and does nothing.
TEST_F(PlatoonNatives, OnlyAPlatoonHandleReachesThePlatoon)
{
    const uint32_t before = platoon->platoonFlags;
    const auto offsets = Offsets();
    // No object, a live object of the wrong kind, and a word never given out as a handle. Call is
    // used because P would put the platoon's own handle first.
    for (uint32_t handle : {0u, H(members[0]), 0xDEADBEEFu}) {
        EXPECT_EQ(Call(295, {handle}), 0);
        EXPECT_EQ(Call(321, {handle, W(-1)}), 0);
        // These arguments would change the flags, the offsets and the modes if they got through,
        // so the comparisons below would notice.
        Call(288, {handle, 0x70000000, 1});
        Call(287, {handle, 64});
        Call(313, {handle, W(-1), 0, 1});
    }
    EXPECT_EQ(platoon->platoonFlags, before);
    EXPECT_EQ(Offsets(), offsets);
    for (CMember* m : members)
        EXPECT_TRUE(m->modes.empty());

    // Cells from the script reach the path search and the cannons unchecked here: they check them themselves.
    P(307, {5000, W(-7), 9});
    EXPECT_EQ(P(296, {0, 0, 5000, W(-7), 9}), 0);
    EXPECT_EQ(P(314, {0, 0, 5000, W(-7), 9}), 0);
    P(316, {W(-1), 0, 5000, W(-7), 9, 1});
    // From (10, 20) to (13, 24) is 3 across and 4 down. The distance is the longer side plus half
    // the shorter in whole numbers: 4 + 1 = 5.
    EXPECT_EQ(P(337, {13, 24}), 4 + 3 / 2) << "from the first member's cell (10, 20)";
}

} // namespace
