// Each race's default tank, and the third race's start guns, take a move order the way a person gives it: selected
// in the game view, a left click on bare ground shows the move pointer and drives the unit there.
#include "gameview/game_view.h"
#include "natives/player_natives.h"
#include "objects/mode_table.h"
#include "players/player.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "shell/session_tables.h"
#include "vehicles/vehicle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace race_tank_orders_test {

class RaceTankOrders : public FullSampleWorldTest
{
};

// Showdown, where the person plays the third race: its own guns, then a tank of each race made for the person's
// side, are each selected alone and sent six cells east by a click on the ground.
TEST_F(RaceTankOrders, ASelectedTankOfEachRaceDrivesToTheClickedGround)
{
    ASSERT_NO_FATAL_FAILURE(StartSkirmish(13, {{0, false, 3}, {1, true, 2}}));
    CWorldPlayer* person = GetSessionTables().players[0]->GetWorldPlayer(0);
    ASSERT_NE(person, nullptr);
    CGameView* view = GetSessionTables().gameView;
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetCurrentPlayer(), person);

    struct Case
    {
        const char* chassis;
        const char* gun;
    };
    std::vector<std::pair<std::string, CGameObject*>> units;
    const std::vector<CGameObject*> own = Live(person->GetUnitList());
    ASSERT_FALSE(own.empty());
    units.emplace_back("the level's first gun", own.front());
    for (const Case& c : {Case{"AURUBU1", nullptr}, Case{"KORUBU1", nullptr}, Case{"SELUOB1", "SELSOB1"}}) {
        CGameObject* made = CreateUnitFromNames(person, nullptr, c.chassis, c.gun, nullptr, nullptr, nullptr, -1);
        ASSERT_NE(made, nullptr) << c.chassis;
        made->MoveToCell(10, 38 + 2 * int32_t(units.size()), 0, 0x40, 1);
        units.emplace_back(c.chassis, made);
    }
    Step(2);
    for (auto& [name, unit] : units) {
        SCOPED_TRACE(name);
        const int32_t fromX = unit->position.x >> 8, fromY = unit->position.y >> 8;
        const int32_t toX = fromX + 6, toY = fromY;
        view->RemoveFromSelection(nullptr);
        ASSERT_EQ(view->AddToSelection(unit, 1, 0), 1);
        view->RecomputeModeTable();
        EXPECT_EQ(GetClickAction(view->GetCellActionKind(toX, toY)).cellOrder, 7) << "the ground shows no move";
        view->ClickCell(toX, toY);
        const bool arrived = StepUntil(1500, [&] {
            return std::abs((unit->position.x >> 8) - toX) <= 1 && std::abs((unit->position.y >> 8) - toY) <= 1;
        });
        EXPECT_TRUE(arrived) << "from " << fromX << "," << fromY << " it stands at " << (unit->position.x >> 8) << ","
                             << (unit->position.y >> 8);
    }
    EmptySession();
}

// The person's guns as a band takes them, the way a player drags over them: the band holds all of them and
// nothing else, and a click on the ground sends them there.
TEST_F(RaceTankOrders, ABandOfTheThirdRacesGunsDrivesToTheClickedGround)
{
    ASSERT_NO_FATAL_FAILURE(StartSkirmish(13, {{0, false, 3}, {1, true, 2}}));
    CWorldPlayer* person = GetSessionTables().players[0]->GetWorldPlayer(0);
    CGameView* view = GetSessionTables().gameView;
    ASSERT_NE(view, nullptr);
    const std::vector<CGameObject*> own = Live(person->GetUnitList());
    Step(2);
    view->SelectInCellRect(8, 26, 18, 38, 0, 0);
    view->OnSelectionChanged(1, 0, 0);
    CObjectArray& selection = view->GetCurrentSelection();
    ASSERT_EQ(size_t(selection.GetSize()), own.size());
    for (int32_t i = 0; i < selection.GetSize(); ++i) {
        auto* object = dynamic_cast<CGameObject*>(selection[i]);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetPlayer(), person);
    }
    view->RecomputeModeTable();
    EXPECT_EQ(GetClickAction(view->GetCellActionKind(24, 32)).cellOrder, 7) << "the ground shows no move";
    view->ClickCell(24, 32);
    const bool near = StepUntil(2500, [&] {
        for (CGameObject* unit : own)
            if (std::abs((unit->position.x >> 8) - 24) > 3)
                return false;
        return true;
    });
    EXPECT_TRUE(near) << "the band did not reach the clicked ground";
    EmptySession();
}

} // namespace race_tank_orders_test

#endif
