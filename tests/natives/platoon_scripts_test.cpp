// The sample data's built-in platoon scripts, as the build made them: human and computer platoons load theirs
// by identity, with the platoon kind tag, and the script moves, attacks with and stops the platoon.
#include "fixtures/active_fixture.h"
#include "fixtures/mounted_file.h"
#include "fixtures/par_fixture.h"
#include "fixtures/script_fixture.h"
#include "natives/platoon_script_files.h"
#include "objects/par_database.h"
#include "script/native_registration.h"
#include "script/script_module.h"
#include "script/script_type.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/platoon.h"
#include "vehicles/unit_script.h"
#include "vehicles/vehicle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace platoon_scripts_test {

// A member that writes down its moves and what it fires at.
class CMember : public CTestActive
{
public:
    CMember() : CTestActive(kVehicleClassId) {}
    void MoveTo(int32_t x, int32_t y, int32_t z) override { moves.push_back({x, y, z}); }
    int32_t GetWeaponCount() override { return 1; }
    void FireAt(int32_t weapon, CGameObject* target, int32_t) override { fired.push_back({weapon, target}); }
    void StopFiring(int32_t weapon) override { stopped.push_back(weapon); }
    // The whole map is usable (places are held to it).
    int32_t GetLevelLeft() override { return 0; }
    int32_t GetLevelTop() override { return 0; }
    // The edges are inclusive: 0 to 63 covers the 64 by 64 world, so a target such as (31, 20) is
    // not pulled back by the bounds.
    int32_t GetLevelRight() override { return 63; }
    int32_t GetLevelBottom() override { return 63; }

    // Newest entry last, each {x, y, z}. The overrides just record and do not call the base, so a
    // member stays where it was put whatever the script orders.
    std::vector<std::vector<int32_t>> moves;
    std::vector<std::pair<int32_t, CGameObject*>> fired;
    std::vector<int32_t> stopped;
};

// Mounts both platoon scripts for a test and holds the references to the platoons and members made
// in it until TearDown.
class BuiltInPlatoonScripts : public ActiveTest
{
protected:
    // PlatoonWithMembers looks the "Heli" record up by name, so it has to be in the database
    // before a member is initialised from it.
    std::string ExtraTypes() const override
    {
        std::map<int, std::string> words = {{14, "200"}, {38, "24"}};
        for (int w = 31; w <= 36; ++w)
            words[w] = "40";
        return "class 1 5\nrecord \"Heli\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Rover", words);
    }
    void SetUp() override
    {
        // The base builds the session first. A skip raised here leaves out the test body, but
        // TearDown still runs, so the clean-up there must also cope with nothing having been made.
        ActiveTest::SetUp();
        if (!MountPlatoonScripts())
            GTEST_SKIP() << "the sample scripts were not built (no clang)";
    }
    void TearDown() override
    {
        // Objects go first, while the script files and natives their scripts use are still in
        // place; the session itself goes last.
        for (CGameObject* o : owned)
            o->Release();
        UnmountScriptFiles();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ActiveTest::TearDown();
    }
    // Builds a platoon of two members standing side by side and gives it the human (0) or computer
    // (1) script. The script is attached last, when both members have joined.
    CPlatoon* PlatoonWithMembers(int32_t computer)
    {
        auto* p = new CPlatoon;
        p->flags |= kGameObjectInitialized | kGameObjectInPlay;
        p->SetPlayer(firstPart);
        owned.push_back(p);
        for (int i = 0; i < 2; ++i) {
            auto* m = new CMember;
            m->flags |= kGameObjectInitialized | kGameObjectInPlay;
            EXPECT_TRUE(m->InitFromType(ParDatabase().FindId("Heli")));
            m->SetPlayer(firstPart);
            // A cell is 256 position units wide and 128 is its middle: member 0 stands at 10 * 256
            // + 128 = 2688, member 1 one cell further at 2944.
            m->position.x = uint16_t((10 + i) * 256 + 128);
            m->position.y = uint16_t(10 * 256 + 128);
            EXPECT_EQ(m->SetPlatoon(p, 1), 1);
            owned.push_back(m);
            members.push_back(m);
        }
        p->AttachScript(computer);
        return p;
    }
    // Gives up the test's reference once the platoon has been handed the order, so a caller must
    // not use `order` afterwards.
    static void Order(CPlatoon* p, COrder* order)
    {
        p->ExecuteOrder(order);
        order->Release();
    }

    // One reference per entry, released in TearDown; `members` below repeats some of these
    // pointers without a reference of its own.
    std::vector<CGameObject*> owned;
    std::vector<CMember*> members;
};

TEST_F(BuiltInPlatoonScripts, HumanAndComputerPlatoonsMoveAttackAndStop)
{
    for (int32_t computer : {0, 1}) {
        // The previous round's members stay in `owned`, so dropping them here just limits the
        // checks below to the new platoon.
        members.clear();
        CPlatoon* p = PlatoonWithMembers(computer);
        ASSERT_NE(p->script, nullptr) << computer;
        CScriptModule* module = p->script->GetModule();
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->KindTag(), 11u);
        // Byte 14 of the identity tells the two scripts apart: 0 in the first round, 1 in the
        // second.
        EXPECT_EQ(module->GetGuid()[14], uint8_t(computer));
        EXPECT_EQ(module->GetGuid()[15], 9);
        EXPECT_STREQ(module->GetCommandLabel(7), "Move");

        COrder* move = COrder::COrderWithCode(7);
        move->args[0] = 30;
        move->args[1] = 20;
        Order(p, move);
        EXPECT_EQ(p->target[0], 30) << computer;
        EXPECT_EQ(p->target[1], 20);
        EXPECT_NE(p->currentOrder, nullptr) << "the move stays the platoon's order";
        // Member 1 started one cell to the right of member 0, so with the target at (30, 20) its
        // last move must go to (31, 20).
        EXPECT_EQ(members[1]->moves.back(), (std::vector<int32_t>{31, 20, 0})) << "the second keeps its place";

        CTestActive* enemy = Place("Scout", secondPart, 40, 40);
        COrder* attack = COrder::COrderWithCode(8);
        attack->SetTarget(enemy);
        Order(p, attack);
        // Exact equality means one shot order per member, with -1 as the weapon index; the earlier
        // move must not have fired anything.
        for (CMember* m : members)
            EXPECT_EQ(m->fired, (std::vector<std::pair<int32_t, CGameObject*>>{{-1, enemy}})) << computer;

        Order(p, COrder::COrderWithCode(5));
        EXPECT_EQ(p->currentOrder, nullptr) << "a stop ends at once";
        // A single entry also shows that neither the move nor the attack before it sent a stop to
        // the members.
        for (CMember* m : members)
            EXPECT_EQ(m->stopped, (std::vector<int32_t>{-1}));
    }
}

} // namespace platoon_scripts_test
