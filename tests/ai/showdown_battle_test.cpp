// The "Showdown" skirmish of the sample data, played as a person plays it: the person's guns are sent, one target
// at a time, at the nearest of the computer side's units and buildings. The person wins, but not without losses.
#include "sample_world_fixture.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/game_start.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/scripted_active.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace showdown_battle_test {

class ShowdownBattle : public FullSampleWorldTest
{
protected:
    // The person (the third race) in the first slot, the computer (the second race) in the second.
    static void Start() { StartSkirmish(13, {{0, false, 3}, {1, true, 2}}); }

    static int32_t Distance(const CGameObject* a, const CGameObject* b)
    {
        return std::max(std::abs(a->position.x - b->position.x), std::abs(a->position.y - b->position.y));
    }
};

TEST_F(ShowdownBattle, ThePersonWinsButLosesUnits)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CWorldPlayer* person = GetSessionTables().players[0]->GetWorldPlayer(0);
    CWorldPlayer* computer = GetSessionTables().players[1]->GetWorldPlayer(0);
    ASSERT_NE(person, nullptr);
    ASSERT_NE(computer, nullptr);
    const size_t start = Live(person->GetUnitList()).size();
    ASSERT_GE(start, 4u);

    int32_t tick = 0;
    auto enemies = [&] {
        std::vector<CGameObject*> all = Live(computer->GetUnitList());
        for (CGameObject* building : Live(computer->GetBuildingList()))
            all.push_back(building);
        return all;
    };
    while (tick < 20 * 60 * 10 && !Live(person->GetUnitList()).empty() && !enemies().empty()) {
        // Every second the person sends each idle gun at the enemy nearest to it.
        if (tick % 20 == 0) {
            const std::vector<CGameObject*> targets = enemies();
            for (CGameObject* unit : Live(person->GetUnitList())) {
                auto* gun = dynamic_cast<CScriptedActive*>(unit);
                if (!gun || gun->GetCurrentOrder() != nullptr)
                    continue;
                CGameObject* nearest = nullptr;
                for (CGameObject* target : targets)
                    if (!nearest || Distance(unit, target) < Distance(unit, nearest))
                        nearest = target;
                COrder* attack = COrder::COrderWithCode(8);
                attack->SetTarget(nearest);
                gun->ExecuteOrder(attack);
                attack->Release();
            }
        }
        GameStep(0);
        ++tick;
    }
    const size_t left = Live(person->GetUnitList()).size();
    std::printf("[ showdown ] over at tick %d: the person has %zu of %zu units, the computer %zu objects\n", tick,
                left, start, enemies().size());
    EXPECT_TRUE(enemies().empty()) << "the person did not win in ten minutes";
    EXPECT_GE(left, 1u);
    EXPECT_LT(left, start) << "the person won without a loss";
}

} // namespace showdown_battle_test

#endif
