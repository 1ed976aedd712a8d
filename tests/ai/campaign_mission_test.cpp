// The first mission of the sample campaign "Outpost Watch", started as the race menu starts it: the warlords of
// the briefing are allied computer sides that play by a computer-player script, every side is paid its start money, and
// the mission ends by itself: with the warlords gone the person wins and both goals are achieved; with the
// person's side gone it loses and the goal of keeping the headquarters fails, as it does when only the
// headquarters falls.
#include "ai/ai_player.h"
#include "buildings/building.h"
#include "objects/game_object.h"
#include "players/area_operations.h"
#include "players/player.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "scene/mesh.h"
#include "script/script_module.h"
#include "script/script_type.h"
#include "shell/campaign_services.h"
#include "shell/game_step.h"
#include "shell/mission_script_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace campaign_mission_test {

class CampaignMission : public SampleWorldTest
{
protected:
    std::string SampleSteps() const override
    {
        return "parameters,levels,skirmish mission,scripts,campaign choice,computer-player scripts,unit scripts,meshes,"
               "race models";
    }
    std::vector<std::string> SampleFiles(const std::string& data) const override
    {
        std::vector<std::string> names = {"Terrains/Zezoz1.dat", "Levels/Outpost.lnd", "Levels/Outpost.mis",
                                          "Scripts/Campaigns/AUR/CampaignAUR.eco",
                                          "Scripts/Campaigns/OutpostMission.eco"};
        AddScriptAndMeshFiles(data, names);
        return names;
    }

    static CWorldPlayer* Side(int32_t slot)
    {
        CPlayer* player = GetSessionTables().players[slot];
        return player ? player->GetWorldPlayer(0) : nullptr;
    }
    // Every unit and building of the side leaves the world at once.
    static void Wipe(int32_t slot)
    {
        CWorldPlayer* part = Side(slot);
        for (CObjectArray** list : {part->GetUnitList(), part->GetBuildingList()})
            while (*list && (*list)->GetSize() > 0)
                static_cast<CGameObject*>((**list)[(*list)->GetSize() - 1])->Kill(0, 0);
    }
};

TEST_F(CampaignMission, TheWarlordsAreAlliedComputerSidesAndEverySideIsPaid)
{
    ASSERT_EQ(StartCampaign("AUR\\CampaignAUR"), 1);
    Step(3);
    CMissionScript* mission = GetSessionTables().worlds[0]->missionScript;
    ASSERT_NE(mission, nullptr);
    ASSERT_NE(mission->GetScript(), nullptr) << "the mission's script runs";
    ASSERT_NE(Side(0), nullptr);
    EXPECT_EQ(GetSessionTables().players[0]->kind, 1) << "the person";
    EXPECT_GE(Side(0)->GetMoney(), 20000) << "an account is empty until the mission pays it in";
    for (int32_t slot : {1, 2, 3}) {
        SCOPED_TRACE(slot);
        CPlayer* warlord = GetSessionTables().players[slot];
        ASSERT_NE(warlord, nullptr);
        EXPECT_EQ(warlord->kind, 2) << "played by the computer";
        EXPECT_EQ(warlord->race, slot) << "the race of the level's corner";
        EXPECT_NE(Side(slot)->GetController()->GetScript(), nullptr) << "it plays by a computer-player script";
        EXPECT_GT(Side(slot)->GetMoney(), 0);
        EXPECT_GT((*Side(slot)->GetBuildingList())->GetSize(), 0) << "its base stands in its corner";
        // One alliance against the person, so that no warlord spends its army on another.
        for (int32_t other : {1, 2, 3}) {
            if (other != slot) {
                EXPECT_NE(warlord->allies & GetSessionTables().players[other]->sideMask, 0) << "allied with " << other;
            }
        }
        EXPECT_EQ(warlord->allies & GetSessionTables().players[0]->sideMask, 0) << "not with the person";
    }
}

// Either sample computer-player script: a side that plays "Steady" gets a new unit when it has none, but not once
// its buildings are gone too, or it could never be beaten.
TEST_F(CampaignMission, TheMissionEndsInVictoryWhenTheWarlordsAreGoneAndInDefeatWhenTheOutpostFalls)
{
    struct Case
    {
        int32_t won;
        const char* computer;
    };
    for (const Case& c : {Case{1, "Raider"}, Case{1, "Steady"}, Case{0, "Raider"}}) {
        const int32_t won = c.won;
        SCOPED_TRACE(std::string(won ? "victory over " : "defeat by ") + c.computer);
        ASSERT_EQ(StartCampaign("AUR\\CampaignAUR"), 1);
        Step(20);
        for (int32_t slot : {1, 2, 3})
            ASSERT_EQ(Side(slot)->GetController()->LoadScript(c.computer), CAIPlayer::EScriptLoad::Loaded);
        Step(100);
        CMissionScript* mission = GetSessionTables().worlds[0]->missionScript;
        ASSERT_NE(mission, nullptr);
        ASSERT_EQ(mission->goals.GetSize(), 2);
        EXPECT_EQ(mission->goals[0].state, 0) << "nothing is decided yet";
        EXPECT_EQ(mission->goals[1].state, 0);
        if (won) {
            for (int32_t slot : {1, 2, 3})
                Wipe(slot);
        } else {
            Wipe(0);
        }
        Step(220);
        EXPECT_EQ(mission->result, won) << "the closing message's result";
        EXPECT_EQ(mission->goals[0].state, won ? 1 : 2) << "keep the headquarters standing";
        EXPECT_EQ(mission->goals[1].state, won ? 1 : 0) << "drive the warlords out";
        EmptySession();
    }
}

// A player reads "Keep the headquarters standing" literally: the mission is lost with the headquarters, though
// the person's vehicles still stand. A side that has had no finished headquarters yet (one it raises itself) has
// none to lose: it plays on.
TEST_F(CampaignMission, TheMissionIsLostWithTheHeadquarters)
{
    for (const bool hadOne : {true, false}) {
        SCOPED_TRACE(hadOne ? "headquarters destroyed" : "no headquarters at the first look");
        ASSERT_EQ(StartCampaign("AUR\\CampaignAUR"), 1);
        // The mission's first look comes a tick after the start.
        if (hadOne)
            Step(120);
        int32_t killed = 0;
        for (CGameObject* object : Live(Side(0)->GetBuildingList()))
            if (auto* building = dynamic_cast<CBuilding*>(object);
                building && building->buildingType == kHeadquarters) {
                building->Kill(0, 0);
                ++killed;
            }
        ASSERT_EQ(killed, 1) << "the outpost's headquarters";
        ASSERT_GT(Live(Side(0)->GetUnitList()).size(), 0u) << "the person's vehicles stand";
        CMissionScript* mission = GetSessionTables().worlds[0]->missionScript;
        ASSERT_NE(mission, nullptr);
        // The mission looks every 100 ticks.
        const bool lost = StepUntil(101, [&] { return mission->goals.GetSize() == 2 && mission->goals[0].state == 2; });
        ASSERT_EQ(mission->goals.GetSize(), 2);
        EXPECT_EQ(lost, hadOne) << "keep the headquarters standing";
        EXPECT_EQ(mission->result, hadOne ? 0 : 1) << "the closing message's result";
        EXPECT_EQ(mission->goals[1].state, 0) << "drive the warlords out";
        if (!hadOne) {
            Step(300);
            EXPECT_EQ(mission->goals[0].state, 0);
            EXPECT_EQ(mission->result, 1);
        }
        EmptySession();
    }
}

// The mission waits for everything of the warlords, as the game counts a side: its buildings and its units on
// the map. Late in the mission their harvesters work the fields in the valley, far from their corners, and a
// flier of the third race may still be setting a paid building down at the valley's edge; they keep their sides
// in the game after the bases fall. Destroyed where they stand, the mission is won.
TEST_F(CampaignMission, TheMissionIsWonWhenEverythingOfTheWarlordsIsDestroyedWhereItStands)
{
    ASSERT_EQ(StartCampaign("AUR\\CampaignAUR"), 1);
    Step(8000);
    CWorld* world = GetSessionTables().worlds[0];
    CMissionScript* mission = world->missionScript;
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->goals.GetSize(), 2);
    ASSERT_EQ(mission->goals[0].state, 0) << "the outpost still stands";
    const uint16_t warlords = uint16_t(~GetSessionTables().players[0]->friends & 0x7FFF);
    // What the game destroys around a cell: everything of the warlords within eight cells.
    const auto destroyAround = [&](CObjectArray** list) {
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (CGameObject* object : Live(list))
            cells.push_back({object->position.x >> 8, object->position.y >> 8});
        for (auto [x, y] : cells)
            WorldKillArea(world, warlords, x, y, 0, 8);
    };
    for (int32_t round = 0; round < 5; ++round) {
        for (int32_t slot : {1, 2, 3})
            destroyAround(Side(slot)->GetBuildingList());
        Step(1);
    }
    for (int32_t slot : {1, 2, 3})
        ASSERT_EQ(Live(Side(slot)->GetBuildingList()).size(), 0u) << "the bases of slot " << slot;
    Step(250);
    size_t left = 0;
    for (int32_t slot : {1, 2, 3})
        left += Live(Side(slot)->GetUnitList()).size();
    if (left > 0)
        EXPECT_EQ(mission->goals[1].state, 0) << left << " units of the warlords are still in the valley";
    // A building that a flier of the third race is still setting down joins its side's list once it stands,
    // which can be after a look that found nothing: only two empty looks 250 ticks apart, with no building of the
    // warlords still ordered, end the sweep.
    for (int32_t round = 0, emptyLooks = 0; round < 20 && emptyLooks < 2; ++round) {
        size_t standing = 0;
        for (int32_t slot : {1, 2, 3}) {
            standing += Live(Side(slot)->GetUnitList()).size() + Live(Side(slot)->GetBuildingList()).size();
            destroyAround(Side(slot)->GetUnitList());
            destroyAround(Side(slot)->GetBuildingList());
        }
        // Buildings the warlords ordered by air before their bases fell are still to come.
        size_t ordered = 0;
        for (int32_t slot : {1, 2, 3})
            ordered += GetSessionTables().players[slot]->constructionOrders.items.size() +
                       GetSessionTables().players[slot]->constructionsRunning.items.size();
        emptyLooks = standing == 0 && ordered == 0 ? emptyLooks + 1 : 0;
        Step(standing == 0 ? 250 : 100);
    }
    Step(250);
    std::string rest;
    for (int32_t slot : {1, 2, 3})
        for (CObjectArray** list : {Side(slot)->GetUnitList(), Side(slot)->GetBuildingList()})
            for (CGameObject* object : Live(list))
                rest += std::to_string(slot) + ": " + SampleTypeName(object) + " at " +
                        std::to_string(object->position.x >> 8) + "," + std::to_string(object->position.y >> 8) + "\n";
    EXPECT_EQ(rest, "") << "what the warlords still have";
    EXPECT_EQ(mission->result, 1) << "the closing message's result";
    EXPECT_EQ(mission->goals[0].state, 1);
    EXPECT_EQ(mission->goals[1].state, 1) << "drive the warlords out";
}

} // namespace campaign_mission_test

#endif
