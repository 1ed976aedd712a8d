// The game view's question at the end of a mission: the money the local side takes along when it can still raise
// some on the first world, and whether it is safe from enemies there.
#include "fixtures/selection_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace end_mission_question_test {

class EndMissionQuestion : public SelectionTest
{
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        for (const auto& [key, text] : kTexts)
            TheTranslationMap().Set(key, CString(text));
    }
    void TearDown() override
    {
        for (const auto& [key, text] : kTexts)
            TheTranslationMap().Set(key, CString(key));
        SelectionTest::TearDown();
    }
    // A building of the type that works, in the part's building list.
    CBuilding* Working(const char* type, CWorldPlayer* part, int x, int y)
    {
        CBuilding* building = Place(type, part, x, y);
        building->powerSwitch = 1;
        building->active = 1;
        AppendToOptional(part->buildings, building);
        return building;
    }
    std::string Question() const
    {
        CString out;
        view->FormatEndMissionQuestion(out);
        return out.c_str();
    }

    static constexpr std::pair<const char*, const char*> kTexts[] = {
        {"translateEndMissionQuestion", "End?"},
        {"translateEndMissionQuestionGoodResources", "End and take %d?"},
        {"translateEndMissionQuestionResourcesNotSecure", "End and risk %d?"},
    };
};

TEST_F(EndMissionQuestion, ItNamesTheMoneyTakenAlongAndWarnsWhileEnemiesRemain)
{
    first->race = 3;
    firstPart->money = 400;
    EXPECT_EQ(Question(), "End?") << "without a transport base the side raises nothing";
    CBuilding* base = Working("ResBase", firstPart, 20, 20);
    base->depositedMoney = 25;
    EXPECT_EQ(Question(), "End and take 425?") << "no enemy is left on the world";
    Working("Factory", secondPart, 40, 40);
    EXPECT_EQ(Question(), "End and risk 425?");
    first->race = 4;
    EXPECT_EQ(Question(), "End?") << "a race that raises no money";
}

} // namespace end_mission_question_test
