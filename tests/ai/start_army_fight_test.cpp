// The person's start army on Outpost against an attack of the same cost, for every pair of races: the computer
// side's start units come at the person's as its platoon, and the person's stand where the game put them and fire
// back as their scripts have them. The person's guns destroy at least one attacker, and whoever is left standing has lost units too.
#include "sample_world_fixture.h"
#include "ai/ai_player.h"
#include "natives/player_natives.h"
#include "objectclasses/weapon.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "script/runtime_natives.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/game_start.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/scripted_active.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace start_army_fight_test {

class StartArmyFight : public FullSampleWorldTest,
                       public testing::WithParamInterface<std::tuple<int32_t, int32_t, uint32_t>>
{
protected:
    // Outpost as the set-up screen starts it with "Start units: Some": the person in the first slot, a computer
    // side in the second (its corner at 49,49).
    static void Start(int32_t personRace, int32_t computerRace, uint32_t seed)
    {
        ASSERT_NO_FATAL_FAILURE(StartSkirmish(1, {{0, false, personRace}, {1, true, computerRace}}, 1));
        GameRandomSeed() = seed;
        // The game type hands out the start units in its first steps.
        for (int32_t tick = 0; tick < 5; ++tick)
            GameStep(0);
    }

    static bool Alive(const CGameObject* object) { return (object->flags & kGameObjectOnMap) != 0; }
    // The side's live units that carry a gun.
    static std::vector<CGameObject*> Armed(CWorldPlayer* part)
    {
        std::vector<CGameObject*> found;
        CObjectArray** list = part->GetUnitList();
        if (list && *list)
            for (int32_t i = 0; i < (*list)->GetSize(); ++i)
                if (auto* unit = dynamic_cast<CGameObject*>((**list)[i]);
                    unit && Alive(unit) && dynamic_cast<CWeapon*>(unit->GetEquipment(0)))
                    found.push_back(unit);
        return found;
    }
    static int32_t Distance(const CGameObject* a, const CGameObject* b)
    {
        return std::max(std::abs(a->position.x - b->position.x), std::abs(a->position.y - b->position.y));
    }
    // The unit's price: its chassis and what is mounted in its slots.
    static int32_t Price(CGameObject* unit)
    {
        int32_t price = ParDatabase().GetRecordWord(unit->GetTypeId(), 4);
        for (int32_t slot = 0; slot < 4; ++slot)
            if (CGameObject* item = unit->GetEquipment(slot))
                price += ParDatabase().GetRecordWord(item->GetTypeId(), 4);
        return price;
    }
    // Each attacker without an order is sent at the nearest of the person's guns, as a computer platoon takes on
    // the nearest enemy.
    static void SendAttackers(const std::vector<CGameObject*>& attackers, const std::vector<CGameObject*>& targets)
    {
        for (CGameObject* unit : attackers) {
            auto* gun = dynamic_cast<CScriptedActive*>(unit);
            if (!gun || !Alive(unit) || gun->GetCurrentOrder() != nullptr)
                continue;
            CGameObject* nearest = nullptr;
            for (CGameObject* target : targets)
                if (Alive(target) && (!nearest || Distance(unit, target) < Distance(unit, nearest)))
                    nearest = target;
            if (!nearest)
                return;
            COrder* attack = COrder::COrderWithCode(8);
            attack->SetTarget(nearest);
            gun->ExecuteOrder(attack);
            attack->Release();
        }
    }
    static int32_t Living(const std::vector<CGameObject*>& units)
    {
        return int32_t(std::count_if(units.begin(), units.end(), [](const CGameObject* u) { return Alive(u); }));
    }
};

TEST_P(StartArmyFight, ThePersonsStartArmyDestroysAnAttackerAndTheWinnerTakesLosses)
{
    const auto [personRace, computerRace, seed] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(personRace, computerRace, seed));
    CWorldPlayer* person = GetSessionTables().players[0]->GetWorldPlayer(0);
    CWorldPlayer* computer = GetSessionTables().players[1]->GetWorldPlayer(0);
    // The side is sent its start army only after two minutes, and what it builds meanwhile would join the fight
    // (a third race side has a dozen raiders by then): with no money, the attack stays that of its start army.
    computer->SetMoney(0);
    const std::vector<CGameObject*> defenders = Armed(person);
    const std::vector<CGameObject*> attackers = Armed(computer);
    ASSERT_EQ(defenders.size(), 2u);
    ASSERT_EQ(attackers.size(), 2u);
    // Held, so that a destroyed unit can still be asked whether it is on the map.
    std::vector<CObjectHolder> held;
    for (const auto* group : {&defenders, &attackers})
        for (CGameObject* unit : *group)
            held.emplace_back(unit);
    int32_t defence = 0, attack = 0;
    for (CGameObject* unit : defenders)
        defence += Price(unit);
    for (CGameObject* unit : attackers)
        attack += Price(unit);
    EXPECT_LE(std::abs(defence - attack) * 10, std::max(defence, attack)) << "not an attack of equal cost";

    // The computer side's ground combat design is the one its start units carry (or a gun of the same figures):
    // the attack is of what it builds.
    CAIAnalysis* analysis = GetSessionTables().players[1]->GetAIAnalysis();
    ASSERT_NE(analysis, nullptr);
    analysis->RefreshAllDesigns();
    const CUnitDesign* design = GetSessionTables().players[1]->GetTechnology()->FindEntry(analysis->designs[8]);
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->chassis, attackers[0]->GetTypeId());
    for (int word : {4, 23, 29, 30, 31})
        EXPECT_EQ(ParDatabase().GetRecordWord(design->places[0].equipment, word),
                  ParDatabase().GetRecordWord(attackers[0]->GetEquipment(0)->GetTypeId(), word))
            << "gun word " << word;

    // The computer side sends its start units by itself, as a platoon; should it keep them home for two minutes,
    // they are sent.
    int32_t tick = 0;
    while (tick < 20 * 60 * 5 && Living(defenders) > 0 && Living(attackers) > 0) {
        if (tick >= 20 * 60 * 2 && tick % 20 == 0)
            SendAttackers(attackers, defenders);
        GameStep(0);
        ++tick;
    }
    std::printf("[ start army ] person race %d against computer race %d, seed %u (%d against %d): over at tick %d, "
                "person %d of 2 left, attackers %d of 2 left\n",
                personRace, computerRace, seed, defence, attack, tick, Living(defenders), Living(attackers));
    EXPECT_TRUE(Living(defenders) == 0 || Living(attackers) == 0) << "no side won in five minutes";
    EXPECT_LT(Living(attackers), 2) << "the person's start army destroyed no attacker";
    EXPECT_LT(Living(defenders) + Living(attackers), 2) << "the winner lost nothing";
    // A first kill makes a veteran, not a gun that outreaches every other (main's reached 26 cells).
    for (const auto* group : {&defenders, &attackers})
        for (CGameObject* unit : *group)
            if (Alive(unit)) {
                if (auto* gun = dynamic_cast<CWeapon*>(unit->GetEquipment(0))) {
                    EXPECT_LE(gun->GetRange() / 256, 8) << "the winner's gun reaches far out after its kill";
                }
            }
}

INSTANTIATE_TEST_SUITE_P(RacePairs, StartArmyFight,
                         testing::Combine(testing::Values(1, 2, 3), testing::Values(1, 2, 3),
                                          testing::Values(3u, 7u, 11u)),
                         [](const testing::TestParamInfo<std::tuple<int32_t, int32_t, uint32_t>>& info) {
                             return "Person" + std::to_string(std::get<0>(info.param)) + "Computer" +
                                    std::to_string(std::get<1>(info.param)) + "Seed" +
                                    std::to_string(std::get<2>(info.param));
                         });

} // namespace start_army_fight_test

#endif
