// A building as the receiver of order natives: it ignores a move, and its mounted weapons take the target of an
// attack; it keeps no order either way.
#include "buildings/building.h"
#include "fixtures/script_fixture.h"
#include "fixtures/weapon_fixture.h"
#include "natives/order_natives.h"
#include "objectclasses/weapon.h"
#include "objects/par_database.h"
#include "scene/text_console.h"
#include "script/native_registration.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_type.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"

#include <gtest/gtest.h>

#include <vector>

namespace order_natives_building_test {

constexpr uint32_t kCommandAttackOnPoint = 977;
constexpr uint32_t kCommandAttack = 978;
constexpr uint32_t kCommandMove = 979;

class BuildingOrderNatives : public WeaponTest
{
protected:
    // The order descriptors are built before the natives are registered, so they are ready when
    // the first order native runs.
    void SetUp() override
    {
        WeaponTest::SetUp();
        BuildOrderDescriptors();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
    }
    void TearDown() override
    {
        // Released here and not at the end of the test, because a failed ASSERT leaves the test
        // body early. It goes while the natives and the world still stand.
        if (building)
            building->Release();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        WeaponTest::TearDown();
    }
    // Returns nothing because the ASSERT macros leave the function with a plain return. A missing
    // native or a wrong number of words thus stops the call before the native runs.
    static void Call(uint32_t index, std::vector<uint32_t> words)
    {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        ASSERT_TRUE(entry && entry->function);
        ASSERT_EQ(entry->argWords, words.size());
        entry->function(SScriptNativeCall{ScriptCpu(), index, words.data(), uint32_t(words.size())});
    }

    CBuilding* building = nullptr;
};

TEST_F(BuildingOrderNatives, ABuildingIgnoresAMoveAndItsWeaponsTakeAnAttack)
{
    building = new CBuilding;
    building->flags |= kGameObjectInitialized;
    ASSERT_TRUE(building->InitFromType(ParDatabase().FindId("Depot")));
    building->SetPlayer(firstPart);
    building->InitForPlayer(-1);
    // The building gets its flags by hand and is not placed on a cell. The on-map bit matters: the
    // last part of the test takes it away again.
    building->flags |= kGameObjectInPlay | kGameObjectOnMap;
    CWeapon* weapon = MountWeapon(building, "Cannon", 0);
    ASSERT_NE(weapon, nullptr);
    CArmedActive* enemy = PlaceArmed("Scout", secondPart, 12, 10);
    const uint32_t b = ScriptHandles().FromObject(building);
    const uint32_t e = ScriptHandles().FromObject(enemy);
    // Both counts are taken after the setup, so any later difference comes from the orders alone.
    const uint16_t blocks = COrder::GetPool().GetBlocksInUse();
    const int32_t enemyRefs = enemy->refCount;

    // Emptied first, so that an empty last line afterwards means the move itself reported nothing.
    ClearTextConsole();
    Call(kCommandMove, {b, 12, 10, 0});
    EXPECT_EQ(weapon->target, nullptr);
    EXPECT_EQ(weapon->targetIsPoint, 0);
    EXPECT_EQ(COrder::GetPool().GetBlocksInUse(), blocks);
    EXPECT_EQ(LastConsoleLine(), "") << "an order the receiver has no use for is not reported";

    Call(kCommandAttack, {b, e});
    EXPECT_EQ(weapon->target, enemy) << "the building carries the attack out through its weapon";
    EXPECT_EQ(enemy->refCount, enemyRefs + 1) << "the weapon's reference; the order's is gone";
    EXPECT_EQ(COrder::GetPool().GetBlocksInUse(), blocks) << "the building keeps no order";
    EXPECT_EQ(building->refCount, 1);

    // Replaces the attack on the enemy by one on a cell. The point is held in 256ths of a cell, so
    // any x from 5120 to 5375 shifts down to cell 20.
    Call(kCommandAttackOnPoint, {b, 20, 21, 0});
    EXPECT_EQ(weapon->targetIsPoint, 1);
    EXPECT_EQ(weapon->targetPoint.x >> 8, 20);
    EXPECT_EQ(weapon->targetPoint.y >> 8, 21);
    EXPECT_EQ(COrder::GetPool().GetBlocksInUse(), blocks);

    // A building that has left the map does nothing with an attack.
    CArmedActive* other = PlaceArmed("Scout", secondPart, 14, 10);
    // A fresh enemy is used because the weapon has never aimed at it: an unchanged reference count
    // then shows that neither the weapon nor a leftover order holds it.
    const int32_t otherRefs = other->refCount;
    building->flags &= ~kGameObjectOnMap;
    Call(kCommandAttack, {b, ScriptHandles().FromObject(other)});
    EXPECT_NE(weapon->target, other);
    EXPECT_EQ(other->refCount, otherRefs);
    EXPECT_EQ(COrder::GetPool().GetBlocksInUse(), blocks);
}

} // namespace
