// The long-range weapon buildings of the sample data fire at points: a person's plasma control gets its plasma
// cannon through the command panel's add-on order and, once the cannon has charged, an attack order on a point
// hits what stands there, and the counter weapon of a building its wave reaches turns on the cannon; a computer
// side's control gets its cannons by itself and fires them at its enemy.
#include "ai/ai_player.h"
#include "buildings/building.h"
#include "objectclasses/weapon.h"
#include "objects/object_lines.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "shell/game_step.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace long_range_test {

class LongRange : public OutpostWorldTest
{
protected:
    static CBuilding* Make(int32_t x, int32_t y, int32_t slot, const char* type)
    {
        const std::string line = std::to_string(x) + ", " + std::to_string(y) + ", 0, 0, " + std::to_string(slot) +
                                 ", 100, 0, 0, -1 " + type;
        int32_t linkX = -1, linkY = -1, linkLayer = -1;
        return dynamic_cast<CBuilding*>(CreateObjectFromLineV3(line.c_str(), false, linkX, linkY, linkLayer));
    }
    static CWorldPlayer* Part(int32_t slot) { return GetSessionTables().players[slot]->GetWorldPlayer(0); }
    // A building order as the command panel queues it for the selected building.
    static void Order(CWorldPlayer* part, CBuilding* building, uint16_t code, int32_t x, int32_t y, int32_t quarter)
    {
        COrder* order = COrder::COrderWithCode(code);
        order->args[0] = uint8_t(x);
        order->args[1] = uint8_t(y);
        order->args[3] = uint8_t(quarter);
        CObjectArray selection;
        selection.Add(building);
        part->QueueOrder(order, selection);
        order->Release();
    }
    static CBuilding* Headquarters(CWorldPlayer* part)
    {
        for (CGameObject* object : Live(part->GetBuildingList()))
            if (auto* building = dynamic_cast<CBuilding*>(object); building && building->buildingType == kHeadquarters)
                return building;
        return nullptr;
    }
};

// The person's plasma control west of the outpost; the second race's headquarters in the north-east corner.
TEST_F(LongRange, APersonsStrikeFromTheCommandPanelHitsItsPoint)
{
    ASSERT_NO_FATAL_FAILURE(StartSkirmish(1, {{0, false, 1}, {2, true, 2}}));
    CWorldPlayer* person = Part(0);
    CBuilding* control = Make(25, 27, 0, "AURBPB");
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->buildingType, kPlasmaControl);
    CCommandList commands;
    control->BuildCommandList(commands);
    ASSERT_GE(commands.Find(249), 0) << "the panel offers a plasma cannon";
    EXPECT_LT(commands.Find(248), 0) << "no attack without a cannon";

    Order(person, control, 249, 26, 27, 0);
    CBuilding* cannon = nullptr;
    ASSERT_TRUE(StepUntil(20 * 60, [&] {
        cannon = control->addOns.GetSize() > 0 ? dynamic_cast<CBuilding*>(control->addOns[0]) : nullptr;
        return cannon != nullptr;
    })) << "the plasma cannon never stood";
    EXPECT_EQ(cannon->buildingType, kPlasmaCannonAddOn);
    EXPECT_EQ(cannon->GetPlayer(), person);
    commands.SetSize(0);
    control->BuildCommandList(commands);
    EXPECT_GE(commands.Find(248), 0) << "the panel offers the attack on a point";

    CBuilding* target = Headquarters(Part(2));
    ASSERT_NE(target, nullptr);
    const int32_t x = target->GetCellX(), y = target->GetCellY();
    const int16_t full = target->hitPoints;
    Order(person, control, 248, x, y, 0);
    ASSERT_TRUE(StepUntil(20 * 120, [&] { return target->hitPoints < full; }))
        << "the strike at " << x << "," << y << " never hit; the cannon is in state " << cannon->workState;
    EXPECT_EQ(cannon->targetSet, 0) << "the cannon fired";
    EXPECT_EQ(target->GetLastAttacker(), cannon) << "the cannon's strike hit it";
}

// A gun tower of the computer side's with a jamming device, a counter weapon (kind 2), among its guns: when the
// wave of the person's strike reaches the tower, the device turns on the cannon that fired.
TEST_F(LongRange, AStrikesWaveTurnsACounterWeaponOnTheCannonThatFired)
{
    ASSERT_NO_FATAL_FAILURE(StartSkirmish(1, {{0, false, 1}, {1, true, 1}}));
    // The computer side keeps the tower's parts as they are.
    Part(1)->GetController()->SetFeatures(kAIRefitWeapons, false);
    CWorldPlayer* person = Part(0);
    CBuilding* control = Make(25, 27, 0, "AURBPB");
    ASSERT_NE(control, nullptr);
    CBuilding* tower = Make(42, 38, 1, "AURRefitTower # AURJammer");
    ASSERT_NE(tower, nullptr);
    auto* jammer = dynamic_cast<CWeapon*>(tower->GetEquipment(0));
    ASSERT_NE(jammer, nullptr) << "the tower carries the device";
    ASSERT_TRUE(jammer->IsLaserSdi()) << "a counter weapon";
    Order(person, control, 249, 26, 27, 0);
    CBuilding* cannon = nullptr;
    ASSERT_TRUE(StepUntil(20 * 60, [&] {
        cannon = control->addOns.GetSize() > 0 ? dynamic_cast<CBuilding*>(control->addOns[0]) : nullptr;
        return cannon != nullptr;
    }));
    Order(person, control, 248, tower->GetCellX(), tower->GetCellY(), 0);
    const int16_t full = tower->hitPoints;
    ASSERT_TRUE(StepUntil(20 * 120, [&] { return tower->hitPoints < full; })) << "the strike never reached the tower";
    EXPECT_EQ(jammer->target, cannon) << "the device turned on the cannon whose bolt it was";
}

// A computer side of the first race given a plasma control: it grows cannons on it and fires them at its enemy,
// the person, whose headquarters is the target.
TEST_F(LongRange, AComputerSideFiresItsLongRangeWeapons)
{
    ASSERT_NO_FATAL_FAILURE(StartSkirmish(1, {{0, false, 1}, {1, true, 1}}));
    CBuilding* control = Make(45, 44, 1, "AURBPB");
    ASSERT_NE(control, nullptr);
    Part(1)->AddMoney(20000);
    CBuilding* target = Headquarters(Part(0));
    ASSERT_NE(target, nullptr);
    const int16_t full = target->hitPoints;
    int32_t tick = 0;
    const bool hit = StepUntil(20 * 240, [&] {
        ++tick;
        auto* shooter = dynamic_cast<CBuilding*>(target->GetLastAttacker());
        return target->hitPoints < full && shooter && shooter->hostBuilding == control;
    });
    std::printf("[ long range ] %d cannons, the headquarters hit by tick %d\n", control->addOns.GetSize(), tick);
    EXPECT_GE(control->addOns.GetSize(), 1) << "the side grew no cannon on its control";
    EXPECT_TRUE(hit) << "the side never fired at its enemy";
}

} // namespace long_range_test

#endif
